// The main window and the style sheet editors among its windows: New and Open Style Sheet,
// and Save, Save As and Save All reaching them as they reach documents.

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "AppFixture.h"
#include "app/AuthoringTools.h"
#include "app/Childwin.h"
#include "authoring/ui/cssform.h"

namespace {

// Each test gets a CSS editor factory so the main window's style sheet commands make TCSSEditor
// windows; the destructor clears the registry so later tests start without it.
struct StyleSheets : AppFixture {
    TTempDir docs;
    StyleSheets() {
        AuthoringTools().CreateCSSEditor = [](QWidget* owner, const std::string& fileName) -> QWidget* {
            auto* editor = new TCSSEditor(owner);
            // An empty name gives a blank sheet; any other name is loaded from that file.
            if (!fileName.empty()) editor->LoadFromFile(fileName);
            return editor;
        };
    }
    ~StyleSheets() override { AuthoringTools() = TAuthoringTools(); }

    // Null when no subwindow is active or when the active one holds a document rather than a style
    // sheet editor.
    TCSSEditor* ActiveEditor() {
        QMdiSubWindow* sub = form->MDIClient()->currentSubWindow();
        return sub ? qobject_cast<TCSSEditor*>(sub->widget()) : nullptr;
    }
    bool Enabled(const char* name) {
        // Menu states are refreshed before an item is read, so the answer reflects the active
        // window as it is now.
        form->UpdateMenuItems();
        return form->Item(QString::fromLatin1(name))->isEnabled();
    }
};

}  // namespace

TEST_F(StyleSheets, NewAndOpenStyleSheetMakeEditors) {
    docs.Write("site.css", "H1 { color: red }\r\n");
    Start();
    form->Item(QStringLiteral("StyleSheet1"))->trigger();
    TCSSEditor* fresh = ActiveEditor();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->FileName(), "");

    script.Answer(TDialogAnswer::Accepted(docs.File("site.css")));
    form->Item(QStringLiteral("OpenStyleSheet1"))->trigger();
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Caption, "Open Style Sheet");
    ASSERT_EQ(form->MDIClient()->subWindowList().size(), 2);
    EXPECT_EQ(qobject_cast<TCSSEditor*>(form->MDIClient()->subWindowList().last()->widget())->FileName(),
              docs.File("site.css"));

    // The file was never written, so the open fails with a message and the window count stays at
    // two.
    script.Answer(TDialogAnswer::Accepted(docs.File("gone.css")));
    form->OpenStyleSheet1Click();
    EXPECT_EQ(Shown().back(), "MessageDlg: File not found: " + docs.File("gone.css"));
    EXPECT_EQ(form->MDIClient()->subWindowList().size(), 2);
}

TEST_F(StyleSheets, SaveAndSaveAllReachStyleSheetEditors) {
    docs.Write("site.css", "H1 { color: red }\r\n");
    docs.Write("page.htm", "<P>text\n");
    Start();
    form->OpenDocument(docs.File("page.htm"), false);
    TMDIChild* doc = form->ActiveDocumentWindow();
    doc->InsertPlain("new ");
    ASSERT_TRUE(form->OpenStyleSheetFile(docs.File("site.css"), false));
    // The last subwindow is the sheet just opened; activating it makes the Save commands act on
    // the sheet and not on the document.
    form->MDIClient()->setActiveSubWindow(form->MDIClient()->subWindowList().last());
    TCSSEditor* named = ActiveEditor();
    ASSERT_NE(named, nullptr);
    // An unchanged style sheet: nothing to save, but Save As and Save All are there.
    EXPECT_FALSE(Enabled("FileSaveItem"));
    EXPECT_TRUE(Enabled("FileSaveAsItem"));
    EXPECT_TRUE(Enabled("SaveAll1"));
    named->AddSelector("P");
    EXPECT_TRUE(Enabled("FileSaveItem"));
    form->FileSaveItemClick();
    EXPECT_FALSE(named->Modified());
    EXPECT_NE(docs.Read("site.css").find("P {"), std::string::npos) << docs.Read("site.css");
    // Save As writes the sheet under the chosen name.
    script.Answer(TDialogAnswer::Accepted(docs.File("copy.css")));
    form->FileSaveAsItemClick();
    EXPECT_EQ(named->FileName(), docs.File("copy.css"));
    EXPECT_NE(docs.Read("copy.css").find("H1"), std::string::npos);

    // Save All: the document, the named sheet and a new one that asks for its name.
    named->AddSelector("EM");
    form->StyleSheet1Click();
    ActiveEditor()->AddSelector("STRONG");
    // Earlier entries are cleared so the check below sees only Save All's dialogs; the document
    // and the named sheet already have names, so the one answer goes to the new sheet.
    script.Shown.clear();
    script.Answer(TDialogAnswer::Accepted(docs.File("new.css")));
    form->SaveAll1Click();
    EXPECT_EQ(Shown(), std::vector<std::string>{"Save: Save Style Sheet"});
    EXPECT_FALSE(doc->Modified());
    // The document is saved as edited, with "new " inserted before its first line.
    EXPECT_EQ(docs.Read("page.htm"), "new <P>text\n");
    EXPECT_NE(docs.Read("copy.css").find("EM {"), std::string::npos);
    EXPECT_NE(docs.Read("new.css").find("STRONG {"), std::string::npos);
    // With everything saved, Save is disabled again for the active new sheet.
    EXPECT_FALSE(Enabled("FileSaveItem"));
}
