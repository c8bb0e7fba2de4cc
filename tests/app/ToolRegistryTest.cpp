#include "AppFixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/AuthoringTools.h"
#include "app/ToolRegistry.h"

// The registry unit hands the main window the real tools: a style sheet opened from the main
// window comes up in the style sheet editor, with its rules loaded.
TEST_F(AppFixture, TheRegisteredStyleSheetEditorOpensACssFile) {
    RegisterTools();
    ASSERT_TRUE(AuthoringTools().CreateCSSEditor);
    program.Write("site.css", "BODY { color : red }\r\n");
    TMainForm& main = Start();
    EXPECT_TRUE(main.OpenStyleSheetFile(program.Path() + "site.css", false));
    QWidget* editor = main.MDIClient()->findChild<QWidget*>(QStringLiteral("CSSEditor"));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(Shown().empty());
    AuthoringTools() = TAuthoringTools{};
}
