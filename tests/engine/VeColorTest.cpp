/*
 * Tests a text and background colour pair made with default colours. Setting the colour it already
 * has sends no OnChange, while setting a different one clears UseDefault and notifies. Turning
 * UseDefault back on restores the defaults, and Assign copies another pair's colours.
 */
#include <gtest/gtest.h>

#include "engine/VeColor.h"

TEST(EditorSupportTest, ColoursClearUseDefaultOnlyForOtherValuesAndNotify) {
    TVeColors c(clHighlightText, clHighlight);
    int notified = 0;
    c.OnChange = [&] { ++notified; };
    c.SetTextColor(clHighlightText);
    EXPECT_EQ(notified, 0);
    c.SetTextColor(clRed);
    EXPECT_FALSE(c.UseDefault());
    EXPECT_EQ(notified, 1);
    c.SetUseDefault(true);
    EXPECT_EQ(c.TextColor(), clHighlightText);
    EXPECT_EQ(notified, 2);
    TVeColors d(clBlack, clWhite);
    d.SetBackColor(clBlue);
    c.Assign(d);
    EXPECT_EQ(c.BackColor(), clBlue);
    EXPECT_EQ(c.TextColor(), clBlack);
}
