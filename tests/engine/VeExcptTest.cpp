/*
 * Checks the editor's exception types. Each fixed-message class carries its own text.
 * EEditorError::FromCode turns a numeric code into its text and keeps the code in ErrorCode. Every
 * type can be caught through the EVeException base.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/VeExcpt.h"

TEST(EditorSupportTest, ExceptionsCarryTheEditorsMessages) {
    EXPECT_EQ(EInvalidLineOrPara().Message, "Invalid line or paragraph index");
    EXPECT_EQ(EInvalidLineOrCol().Message, "Invalid line or column");
    EXPECT_EQ(EInvalidFixedFont().Message, "Invalid font assignment. Font must be a fixed font");
    EXPECT_EQ(EInvalidFontParam().Message, "Invalid font assignemnt. Font must be a TFont or TVeFixedFont");
    EXPECT_EQ(ENoControllerAssigned().Message, "No Controller assigned");
    EXPECT_EQ(ETableNotFound().Message, "Command table not found or command table index out of range");
    // Code 7 stands for any code outside the listed ones: it gets the generic text but still keeps
    // 7 in ErrorCode.
    const std::pair<uint16_t, const char*> codes[] = {
        {263, "insufficient memory for requested operation"},
        {264, "Region is too large (> 64K)"},
        {265, "Current operation will exceed the maximum number of allowed paragraphs"},
        {266, "Cannot join paragraphs. New paragraph size exceeds maximum paragraph size"},
        {267, "Current operation will exceed the maximum editor text size"},
        {268, "Current operation will exceed the maximum paragraph size"},
        {7, "Unknown Error condition"},
    };
    for (auto [code, text] : codes) {
        EEditorError e = EEditorError::FromCode(code);
        EXPECT_EQ(e.Message, text);
        EXPECT_EQ(e.ErrorCode, code);
    }
    // The catch names only the base class, so reaching SUCCEED shows that EInvalidLineOrPara
    // derives from EVeException.
    try {
        throw EInvalidLineOrPara();
    } catch (const EVeException& e) {
        SUCCEED();
    }
}
