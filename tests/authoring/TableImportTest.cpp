/*
 * Tests the table-import dialog, both through the real Qt dialog and by calling its helpers
 * directly. A scripted run checks the refusals for a missing file name or type, a browse that
 * fills the name and picks CSV, and an attribute menu that writes into the table tag. The choice
 * the dialog returns then carries the file, the type, the table tag and the cell tags. A second
 * test checks file-type guessing and how attributes are set in a row tag.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QRadioButton>

#include "DialogDriver.h"
#include "authoring/ui/TableImport.h"
#include "engine/attrtab.h"
#include "ui_TableImportDlg.h"

TEST(TableImportDlg, GuardsBrowseGuessAndTags) {
    // The attribute table is loaded first because the Table button's menu is built from it;
    // without it the BORDER entry below would not be found.
    ASSERT_TRUE(LoadAttributeTable(SourceDir() + "/data/attributes.txt"));
    TTempDir dir;
    // Comma-separated content in a file ending in .txt, so the CSV choice after browsing must come
    // from reading the content, not from the extension.
    dir.Write("prices.txt", "name,price\r\nfish,5\r\n");
    TTableImportChoice choice;
    ASSERT_TRUE(WithRealDialog(
        [&](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Import Table");
            EXPECT_EQ(w->findChild<QLineEdit*>("OddRowsEdit")->text(), "<TR>");
            EXPECT_EQ(w->findChild<QLineEdit*>("HeaderEdit")->text(), "<TH>");
            {
                TDialogScript script;
                Click(w, "OKBtn");
                SetEdit(w, "Edit1", "typed.csv");
                Click(w, "OKBtn");  // no type checked yet: a typed name guesses nothing
                ASSERT_EQ(script.Shown.size(), 2u);
                EXPECT_EQ(script.Shown[0].Text, "File name must be specified.");
                EXPECT_EQ(script.Shown[1].Text, "File type must be specified.");
                EXPECT_EQ(script.Shown[1].Type, mtError);
                EXPECT_TRUE(w->isVisible());
                // The next file dialog opened in the script is answered as if the user picked
                // prices.txt, so Button1's browse fills Edit1 without a real file dialog.
                script.Answer(TDialogAnswer::Accepted(dir.File("prices.txt")));
                Click(w, "Button1");
                EXPECT_EQ(script.Shown.back().Caption, "Import Table");
            }
            EXPECT_EQ(w->findChild<QLineEdit*>("Edit1")->text().toStdString(), dir.File("prices.txt"));
            EXPECT_TRUE(w->findChild<QRadioButton*>("CSVRadio")->isChecked());
            // The Table button's menu sets an attribute in the table tag.
            auto* dlg = static_cast<TTableImportDlg*>(w);
            // The menu holds one entry per attribute, each with a submenu of values; the loops
            // find BORDER and then its value "2".
            QMenu* menu = dlg->AttributeMenu(dlg->ui->TableEdit);
            QAction* border = nullptr;
            for (QAction* a : menu->actions())
                if (a->text() == "BORDER") border = a;
            ASSERT_TRUE(border && border->menu());
            QAction* two = nullptr;
            for (QAction* a : border->menu()->actions())
                if (a->text() == "2") two = a;
            ASSERT_NE(two, nullptr);
            two->trigger();
            EXPECT_EQ(dlg->ui->TableEdit->text(), "<TABLE BORDER=\"2\">");
            // Clicking the header check turns the header row off, so the choice reports no header
            // and an empty HeaderTag.
            Click(w, "TableHeaderCheck");
            Click(w, "OKBtn");
        },
        [&] { return AskTableImport(nullptr, choice); }));
    EXPECT_EQ(choice.FileName, dir.File("prices.txt"));
    EXPECT_TRUE(choice.Csv);
    EXPECT_FALSE(choice.Header);
    EXPECT_EQ(choice.HeaderTag, "");  // no header row: the first line gets data cells
    EXPECT_EQ(choice.TableTag, "<TABLE BORDER=\"2\">");
    EXPECT_EQ(choice.DataTag, "<TD>");
}

TEST(TableImportDlg, TypeGuessAndAttributeValues) {
    TTempDir dir;
    dir.Write("tabs.csv", "a,b\tc\n");
    dir.Write("words.txt", "plain words\n");
    TTableImportDlg dlg;
    // The file holds both a comma and a tab; the guess comes out as TSV.
    dlg.GuessFileType(dir.File("tabs.csv"));
    EXPECT_TRUE(dlg.ui->TSVRadio->isChecked());
    dlg.GuessFileType(dir.File("words.txt"));  // neither: unchanged
    // A file that does not exist also leaves the last guess in place, so TSV stays checked.
    dlg.GuessFileType(dir.File("missing.csv"));
    EXPECT_TRUE(dlg.ui->TSVRadio->isChecked());
    EXPECT_FALSE(dlg.Choice().Csv);

    // Each call appends a NAME="value" pair to the tag in the edit. With the flag false and an
    // empty value the attribute is still written, as ALIGN="".
    TTableImportDlg::SetTagAttribute(dlg.ui->OddRowsEdit, "BGCOLOR", "silver", true);
    TTableImportDlg::SetTagAttribute(dlg.ui->OddRowsEdit, "ALIGN", "", false);
    EXPECT_EQ(dlg.ui->OddRowsEdit->text(), "<TR BGCOLOR=\"silver\" ALIGN=\"\">");
}
