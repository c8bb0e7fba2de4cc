/*
 * Checks that the reader's first symbol for a bold-tag buffer is BSy.
 */
#include <gtest/gtest.h>

#include "viewer/HtmlReader.h"

TEST(Reader, Smoke) {
    THtmlReader r;
    std::string s = "<b>x</b>";
    r.SetSourceBuffer(s.data(), (int)s.size());
    r.Start();
    r.NextSymbol();
    EXPECT_EQ(r.Sy, BSy);
}
