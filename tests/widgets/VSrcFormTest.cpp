/*
 * Checks the source-view window: its caption, its Close button and its read-only memo. Single-byte
 * lines are shown converted to Unicode yet read back as the same bytes, and setting an empty list
 * empties it. Close hides a window that is shown.
 */
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/Classes.h"
#include "widgets/VSrcForm.h"

TEST(VSrcForm, ShowsItsLinesUnderTheCaptionViewSource) {
    TVSrcForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("View Source"));
    EXPECT_EQ(form.Button1()->text(), QStringLiteral("Close"));
    EXPECT_TRUE(form.Memo1()->isReadOnly());
    TStringList lines;
    lines.Add("P.note { color: red }");
    lines.Add("H1 { content: \"\x80 \xE9\" }");  // Windows-1252 euro sign and e-acute
    form.SetLines(lines);
    EXPECT_EQ(form.Memo1()->toPlainText(), QString::fromUtf8("P.note { color: red }\nH1 { content: \"€ é\" }"));
    EXPECT_EQ(form.Lines(), (std::vector<std::string>{"P.note { color: red }", "H1 { content: \"\x80 \xE9\" }"}));
    form.SetLines(std::vector<std::string>{});
    EXPECT_TRUE(form.Lines().empty());
}

TEST(VSrcForm, CloseButtonClosesTheWindow) {
    TVSrcForm form;
    form.show();
    ASSERT_TRUE(form.isVisible());
    form.Button1()->click();
    EXPECT_FALSE(form.isVisible());
}
