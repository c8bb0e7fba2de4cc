/*
 * GetEditorStr returns the text for a known string ID and empty text for an unknown one.
 * TpsStringResource opens a named table and throws ETpsStringResourceError for an unknown table or
 * ID.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/SRMgr.h"

TEST(EditorSupportTest, StringTablesAreFoundByNameAndId) {
    EXPECT_EQ(GetEditorStr(SCommandNameBase + 0), "ccNone");
    EXPECT_EQ(GetEditorStr(SCommandNameBase + 75), "ccWordRight");
    EXPECT_EQ(GetEditorStr(STableDefault), "Default");
    EXPECT_EQ(GetEditorStr(1), "");
    TpsStringResource reader("SRMGR_STRINGS", true);
    EXPECT_EQ(reader.GetString(3), "String resource not found: %s");
    EXPECT_THROW(reader.GetString(99), ETpsStringResourceError);
    EXPECT_THROW(TpsStringResource("NO_SUCH"), ETpsStringResourceError);
}
