/*
 * Exercises TCustomButtonBar, which loads caption and tag-text records from a CUSTOM.HTB file into
 * a column of TCustButton widgets, inserts their texts through the main window's Insert service
 * when clicked, and writes the records back. BarFixture writes the file with CustomButtonFileBytes
 * and creates the bar as a child of a plain widget, so Qt's parent ownership deletes it with the
 * fixture; FileName has to be set before LoadButtons. The tests cover damaged and oversized files,
 * the management and remove dialogs, and the per-button editor.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPlainTextEdit>
#include <memory>

#include "DialogDriver.h"
#include "RecordingServices.h"
#include "authoring/ui/CustButtons.h"
#include "platform/SysUtils.h"
#include "ui_CustomButtonEditor.h"
#include "ui_CustomButtonRemoveDlg.h"

namespace {

struct BarFixture : ::testing::Test {
    TTempDir dir;
    QWidget main;
    TCustomButtonBar* bar = nullptr;

    // Writes whole records in the file's own format, so a test can append or cut bytes to make a
    // damaged file.
    void WriteButtons(const std::vector<TCustomButtonRecord>& records) {
        dir.Write("CUSTOM.HTB", CustomButtonFileBytes(records));
    }
    void Load() {
        bar = new TCustomButtonBar(&main);
        bar->FileName = dir.File("CUSTOM.HTB");
        bar->LoadButtons();
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> out;
        for (TCustButton* b : bar->Buttons()) out.push_back(b->Caption());
        return out;
    }
};

}  // namespace

TEST_F(BarFixture, LoadStacksNamesAndClicks) {
    WriteButtons({{"Bold", "<B>", "</B>"}, {"Rule", "<HR>\r\n<P>", ""}, {"Close only", "", "</DIV>"}});
    TDialogScript script;
    Load();
    EXPECT_TRUE(script.Shown.empty());
    const std::vector<TCustButton*> b = bar->Buttons();
    ASSERT_EQ(b.size(), 3u);
    // The bar is 100 wide; each button is 96 by 21, inset 2, and stacked 23 apart, so button i
    // sits at y = 23 * i (0, 23, 46).
    EXPECT_EQ(bar->width(), 100);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b[i]->objectName(), QString("CustomButton%1").arg(i + 1));
        // Names and Tags count from 1 in file order.
        EXPECT_EQ(b[i]->Tag, i + 1);
        EXPECT_EQ(b[i]->geometry(), QRect(2, 23 * i, 96, 21));
    }
    TRecordingServices services;
    // Only the Insert service is offered; a start text with an end text goes in as a pair, a start
    // alone goes in at the cursor with CR LF turned to LF, and an end alone is still a pair with
    // an empty start.
    services.Provided = {TMainService::Insert};
    for (TCustButton* button : b) button->Click();
    EXPECT_EQ(services.Inserted,
              (std::vector<std::string>{"pair:<B>|</B>", "at:<HR>\n<P>", "pair:|</DIV>"}));

    // A missing file gives an empty bar, quietly.
    TCustomButtonBar empty;
    empty.FileName = dir.File("none.htb");
    empty.LoadButtons();
    EXPECT_TRUE(empty.Buttons().empty());
    EXPECT_TRUE(script.Shown.empty());
}

TEST_F(BarFixture, DamagedFileIsReportedAndKeptUntilTheUserAgrees) {
    WriteButtons({{"One", "<1>", ""}, {"Two", "<2>", ""}});
    // Appends only the first 200 bytes of a third record, which stops inside its 256-byte caption
    // field.
    std::string bytes = dir.Read("CUSTOM.HTB") + CustomButtonRecordBytes({"Three", "<3>", ""}).substr(0, 200);
    dir.Write("CUSTOM.HTB", bytes);
    TDialogScript script;
    Load();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"One", "Two"}));  // the cut record makes no button
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Type, mtError);
    EXPECT_NE(script.Shown[0].Text.find("could not be read in full"), std::string::npos);

    EXPECT_FALSE(bar->SaveButtonsConfirmed());  // nothing changed: nothing asked, nothing written
    EXPECT_EQ(script.Shown.size(), 1u);
    bar->AddButton("New");
    script.AnswerButton(mrNo);
    // After a change, saving a damaged file asks first; No leaves the file's bytes as loaded, the
    // cut record included.
    EXPECT_FALSE(bar->SaveButtonsConfirmed());
    EXPECT_EQ(script.Shown.back().Type, mtConfirmation);
    EXPECT_EQ(dir.Read("CUSTOM.HTB"), bytes);
    script.AnswerButton(mrYes);
    EXPECT_TRUE(bar->SaveButtonsConfirmed());
    // Yes rewrites the file with the records that were read plus the new one, so the cut third
    // record is lost.
    EXPECT_EQ(dir.Read("CUSTOM.HTB"), CustomButtonFileBytes({{"One", "<1>", ""}, {"Two", "<2>", ""}, {"New", "", ""}}));
    EXPECT_TRUE(bar->SaveButtonsConfirmed());  // the file is whole now: saved without asking
    // Three messages in all: the load error and the two confirmations.
    EXPECT_EQ(script.Shown.size(), 3u);
}

TEST_F(BarFixture, LoadTakesFiftyAndAFailedSaveIsReported) {
    std::vector<TCustomButtonRecord> records;
    for (int i = 0; i < 60; ++i) records.push_back({"B" + IntToStr(i), "", ""});
    WriteButtons(records);
    TDialogScript script;
    Load();
    // Of 60 records only 50 load and the counter stops at 50, with a warning that more were in the
    // file.
    EXPECT_EQ(bar->Buttons().size(), 50u);
    EXPECT_EQ(bar->Counter(), 50);
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Type, mtWarning);

    bar->FileName = dir.File("missing/CUSTOM.HTB");
    // A path in a missing folder makes the save fail, reported by an error message and a false
    // result.
    EXPECT_FALSE(bar->SaveButtons());
    EXPECT_EQ(script.Shown.back().Type, mtError);
    EXPECT_NE(script.Shown.back().Text.find("could not be saved"), std::string::npos);
}

TEST_F(BarFixture, ManagementDialogNewRemoveAndSaveOnClose) {
    WriteButtons({{"One", "<1>", ""}, {"Two", "<2>", ""}, {"Three", "<3>", "</3>"}});
    Load();
    const int result = WithRealDialog(
        [&](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Custom Buttons");
            auto* list = w->findChild<QListWidget*>("ListBox1");
            ASSERT_EQ(list->count(), 3);
            list->setCurrentRow(1);
            Click(w, "RemoveButton");
            ASSERT_EQ(list->count(), 2);
            EXPECT_EQ(list->currentRow(), 1);  // the same place: now "Three"
            list->setCurrentRow(1);
            Click(w, "RemoveButton");
            EXPECT_EQ(list->currentRow(), 0);  // the last was removed: the one before
            {
                TDialogScript script;
                script.Answer(TDialogAnswer::Accepted(""));
                Click(w, "NewButton");
                ASSERT_EQ(script.Shown.size(), 1u);
                EXPECT_EQ(script.Shown[0].Caption, "New Custom Button");
                EXPECT_EQ(script.Shown[0].Text, "Button Text:");
            }
            EXPECT_EQ(list->item(1)->text(), "Button 4");  // an empty caption gets the default
            EXPECT_EQ(list->currentRow(), 1);
            Click(w, "CloseButton");
        },
        [&] { return ShowCustomButtonDialog(&main); });
    // Closing gives mrOk and saves the bar, so the file then holds only the remaining records.
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"One", "Button 4"}));
    // The new button takes number 4 after the three loaded ones, though only two remain, and fills
    // the second slot at y 23.
    EXPECT_EQ(bar->Buttons()[1]->objectName(), "CustomButton4");
    EXPECT_EQ(bar->Buttons()[1]->y(), 23);
    EXPECT_EQ(dir.Read("CUSTOM.HTB"), CustomButtonFileBytes({{"One", "<1>", ""}, {"Button 4", "", ""}}));
}

TEST_F(BarFixture, RemovingRestacksAndKeepsNames) {
    WriteButtons({{"One", "", ""}, {"Two", "", ""}, {"Three", "", ""}});
    Load();
    TCustomButtonRemoveDlg dlg(bar);
    dlg.ui->ListBox1->setCurrentRow(1);
    dlg.RemoveButtonClick();
    const std::vector<TCustButton*> b = bar->Buttons();
    ASSERT_EQ(b.size(), 2u);
    // Removal restacks positions but keeps each button's name and Tag, so the third button stays
    // CustomButton3 with Tag 3 while moving up to y 23.
    EXPECT_EQ(b[1]->objectName(), "CustomButton3");
    EXPECT_EQ(b[1]->Tag, 3);
    EXPECT_EQ(b[1]->y(), 23);
    EXPECT_EQ(bar->AddButton("")->Caption(), "Button 4");  // numbers are never reused
}

TEST_F(BarFixture, EditorDialogChangesCaptionAndTexts) {
    WriteButtons({{"Old", "<B>", "</B>"}});
    Load();
    TCustButton* b = bar->Buttons()[0];
    EXPECT_TRUE(WithRealDialog(
        [](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Edit Custom Button: Old");
            EXPECT_EQ(w->findChild<QLineEdit*>("CaptionEdit")->text(), "Old");
            // The editor opens with the caption in its title and edit and the closing text in
            // Memo2.
            EXPECT_EQ(w->findChild<QPlainTextEdit*>("Memo2")->toPlainText(), "</B>");
            SetEdit(w, "CaptionEdit", "Box");
            w->findChild<QPlainTextEdit*>("Memo")->setPlainText("<DIV>\n<P>");
            w->findChild<QPlainTextEdit*>("Memo2")->clear();
            Click(w, "OKBtn");
        },
        [&] { return b->Edit(); }));
    EXPECT_EQ(b->Caption(), "Box");
    EXPECT_EQ(b->GetStartTag(), "<DIV>\r\n<P>");  // stored with CR LF, as the file keeps it
    EXPECT_EQ(b->GetEndTag(), "");
    ASSERT_TRUE(bar->SaveButtons());
    EXPECT_EQ(dir.Read("CUSTOM.HTB"), CustomButtonFileBytes({{"Box", "<DIV>\r\n<P>", ""}}));
}
