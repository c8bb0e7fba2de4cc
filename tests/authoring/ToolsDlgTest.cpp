/*
 * Tests the tool list editor against the stored configuration: tools are written with
 * WriteToolItems, edited through the list dialog and its properties dialog, and read back both as
 * raw Tools keys and through ReadToolItems. Each test starts from a TFreshConfig so that tools
 * stored earlier do not leak in.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <QRadioButton>

#include "DialogDriver.h"
#include "authoring/ui/ToolsDlg.h"
#include "engine/Setup.h"
#include "platform/Registry.h"
#include "ui_ToolPropDlg.h"

namespace {

void StoreTools(const std::vector<TToolItem>& tools) { WriteToolItems(tools); }

std::string ToolValue(const std::string& name) {
    return TRegIniFile(Setup::GetRegistryKeyPath()).ReadString("Tools", name, "<none>");
}

}  // namespace

TEST(ToolsDlg, EditsTheListAndWritesItOnClose) {
    TFreshConfig config;
    StoreTools({{"Viewer", "/usr/bin/eog", "/tmp", ""},
                {"Broken", "", "", "%f"},  // no program: dropped when read
                {"Check", "/usr/bin/tidy", "", "%f"},
                {"Browse", "/usr/bin/firefox", "", "%u"}});
    const int result = WithRealDialog(
        [](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Tool Options");
            auto* list = w->findChild<QListWidget*>("ListBox1");
            // Four tools were stored, but "Broken" has no program, so three are listed.
            ASSERT_EQ(list->count(), 3);
            EXPECT_EQ(list->item(1)->text(), "Check");
            // Edit through the real properties dialog: it shows the stored parameter.
            list->setCurrentRow(2);
            // The handler is set before the click because the properties dialog runs modally
            // inside the EditButton handler.
            WhenModal(
                [](QWidget* p) {
                    EXPECT_EQ(p->windowTitle(), "Tool Properties");
                    // The stored "%u" parameter is what selects this radio button.
                    EXPECT_TRUE(p->findChild<QRadioButton*>("CurrentFileURLRadio")->isChecked());
                    SetEdit(p, "TitleEdit", "Firefox");
                    Click(p, "NoParamsRadio");
                    Click(p, "OKBtn");
                },
                w);
            Click(w, "EditButton");
            EXPECT_EQ(list->item(2)->text(), "Firefox");
            list->setCurrentRow(0);
            Click(w, "DeleteButton");
            EXPECT_EQ(list->count(), 2);
            Click(w, "CloseButton");
        },
        [] {
            return ShowToolsDlg(nullptr);
        });
    EXPECT_EQ(result, mrOk);
    // After Viewer is deleted the list is Check then Firefox, so indices 0 and 1 hold them;
    // NoParamsRadio left Firefox with an empty parameter.
    EXPECT_EQ(ToolValue("Count"), "2");
    EXPECT_EQ(ToolValue("Title0"), "Check");
    EXPECT_EQ(ToolValue("Param0"), "%f");
    EXPECT_EQ(ToolValue("Title1"), "Firefox");
    EXPECT_EQ(ToolValue("Param1"), "");
    EXPECT_EQ(ToolValue("Program1"), "/usr/bin/firefox");
    EXPECT_EQ(ToolValue("Title3"), "Browse");  // values past the count stay, unread
    ASSERT_EQ(ReadToolItems().size(), 2u);
}

TEST(ToolsDlg, PropertiesDialogParamsAndBrowse) {
    TFreshConfig config;
    TToolPropDlg dlg;
    // Each parameter form, none, "%f" and "%u", must come back unchanged through the radio
    // buttons.
    for (const char* param : {"", "%f", "%u"}) {
        dlg.SetItem({"T", "/bin/p", "/w", param});
        EXPECT_EQ(dlg.Item().Param, param);
    }
    TDialogScript script;
    script.Answer(TDialogAnswer::Accepted("/usr/local/bin/validate"));
    dlg.BrowseButtonClick();
    EXPECT_EQ(dlg.Item().Program, "/usr/local/bin/validate");
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Kind, "Open");

    // A tool added with no program is written, and dropped the next time the list is read.
    TToolsDlg tools;
    // One mrOk answer closes the properties dialog with its fields empty, so the added tool has no
    // program.
    script.AnswerButton(mrOk);  // the properties dialog, left empty
    tools.AddButtonClick();
    EXPECT_EQ(tools.Tools().size(), 1u);
    tools.done(mrOk);
    EXPECT_EQ(ToolValue("Count"), "1");
    EXPECT_TRUE(ReadToolItems().empty());
}
