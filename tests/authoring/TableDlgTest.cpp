/*
 * Tests the Table Designer, which edits a table's HTML in a text editor with a live preview. The
 * tests cover moving the caret between cells, the property dialogs that rewrite table, row and
 * cell tags, and the buttons that wrap the selection in tags. DesignTable first asks for a size
 * when it gets no table text, and hands back the final text only when OK is pressed. The
 * TableDesigner fixture points the settings' config folder at a temporary folder, so histories and
 * settings from real use are never read.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QSpinBox>
#include <QTest>
#include <QUrl>

#include "DialogDriver.h"
#include "authoring/ui/TableDlg.h"
#include "engine/Setup.h"
#include "engine/editor/htmledit.h"
#include "platform/Registry.h"
#include "viewer/PageObjects.h"
#include "viewer/PageSubs.h"
#include "ui_TableDlg.h"

namespace {

// The first table of the preview's document; null when there is none.
ThtmlTable* PreviewTable(TPageViewer* viewer) {
    // Only the top level of the section list is searched, so a table nested inside another element
    // would not be found.
    TSectionList& list = viewer->SectionList();
    for (int i = 0; i < list.Count(); ++i)
        if (auto* t = dynamic_cast<ThtmlTable*>(list[i])) return t;
    return nullptr;
}

// The text from the caret on, up to the line's end.
std::string AtCaret(TTableDlg& d) {
    std::string line;
    const TParaPos c = d.Editor()->Caret();
    line = d.Editor()->Store().ParaText(c.Para);
    // Caret positions start at 1, so position 1 returns the whole paragraph.
    return line.substr(static_cast<size_t>(c.Pos - 1));
}

void SetSize(QWidget* w, int rows, int cols) {
    w->findChild<QSpinBox*>("RowSpinEdit")->setValue(rows);
    w->findChild<QSpinBox*>("ColSpinEdit")->setValue(cols);
}

// Settings and the link histories in fresh folders.
struct TableDesigner : ::testing::Test {
    // cfg and dir are built before this body runs, so the Config Dir entry can name a folder that
    // already exists.
    TableDesigner() { TRegIniFile(Setup::GetRegistryKeyPath()).WriteString("Settings", "Config Dir", dir.Path()); }
    TFreshConfig cfg;
    TTempDir dir;
};

}  // namespace

TEST_F(TableDesigner, ANewTwoByTwoTableShowsInTheLivePreviewAndComesBackOnOK) {
    TRealDialogs real;
    // The designer's handler is set up while the size dialog is shown, before its OK button opens
    // the designer.
    WhenModal([](QWidget* size) {
        EXPECT_EQ(size->windowTitle(), "Table Size");
        SetSize(size, 2, 2);
        size->findChild<QCheckBox*>("RowHeadingsCheck")->setChecked(true);
        WhenModal(
            [](QWidget* w) {
                auto* d = qobject_cast<TTableDlg*>(w);
                ASSERT_NE(d, nullptr);
                EXPECT_EQ(d->windowTitle(), "Table Designer");
                ThtmlTable* t = PreviewTable(d->Preview());
                ASSERT_NE(t, nullptr);
                ASSERT_EQ(t->Rows.size(), 2u);
                EXPECT_EQ(t->Rows[0]->Cells.size(), 2u);
                EXPECT_TRUE(t->Border);
                // The caret stands in the first cell, and the preview knows its marker.
                EXPECT_EQ(AtCaret(*d), " </TH>");
                EXPECT_TRUE(d->Preview()->PositionTo("tyrkq"));
                Click(d, "OKButton");
            },
            size);
        Click(size, "OKBtn");
    });
    std::string result;
    ASSERT_TRUE(DesignTable(nullptr, "", result));
    // The third argument matches the row-headings box ticked above, which is why the first cell is
    // a TH.
    EXPECT_EQ(result, NewTableText(2, 2, true, false, ""));
}

TEST_F(TableDesigner, CancellingTheDesignerGivesNothing) {
    TRealDialogs real;
    // Button1 cancels the designer. DesignTable then returns false and leaves the result string as
    // it was.
    WhenModal([](QWidget* w) { Click(w, "Button1"); });
    std::string result = "kept";
    EXPECT_FALSE(DesignTable(nullptr, "<TABLE>\n<TR><TD>a</TD></TR>\n</TABLE>", result));
    EXPECT_EQ(result, "kept");
}

TEST_F(TableDesigner, KeysAndButtonsMoveBetweenCellsWithAttributes) {
    TTableDlg d;
    d.SetTableText("<TABLE>\n<TR><TD ALIGN=left>a</TD><TH ROWSPAN=2>b</TH></TR>\n<TR><td>c</td></TR>\n</TABLE>");
    d.show();
    EXPECT_EQ(AtCaret(d), "a</TD><TH ROWSPAN=2>b</TH></TR>");
    // Tab goes to the next cell, Down to the cell in the next row, and Backtab and PrevCell go
    // back. Each move leaves the caret at the start of that cell's content.
    QTest::keyClick(d.Editor(), Qt::Key_Tab);
    EXPECT_EQ(AtCaret(d), "b</TH></TR>");
    QTest::keyClick(d.Editor(), Qt::Key_Down);
    EXPECT_EQ(AtCaret(d), "c</td></TR>");
    QTest::keyClick(d.Editor(), Qt::Key_Backtab);
    EXPECT_EQ(AtCaret(d), "b</TH></TR>");
    Click(&d, "PrevCell");
    EXPECT_EQ(AtCaret(d), "a</TD><TH ROWSPAN=2>b</TH></TR>");
    EXPECT_TRUE(d.Preview()->PositionTo("tyrkq"));
    // Right over a tag skips it whole; Left back over it as well.
    d.Editor()->MoveCaretToPara(2, 21, false, false);
    ASSERT_EQ(AtCaret(d), "</TD><TH ROWSPAN=2>b</TH></TR>");
    QTest::keyClick(d.Editor(), Qt::Key_Right);
    EXPECT_EQ(AtCaret(d), "<TH ROWSPAN=2>b</TH></TR>");
    QTest::keyClick(d.Editor(), Qt::Key_Left);
    EXPECT_EQ(AtCaret(d), "</TD><TH ROWSPAN=2>b</TH></TR>");
}

TEST_F(TableDesigner, CellPropertiesOfATHCellKeepItsOtherAttributes) {
    TTableDlg d;
    d.SetTableText("<TABLE>\n<TR><TD WIDTH=5>x</TD><TH ROWSPAN=2 ALIGN=right>y</TH></TR>\n</TABLE>");
    // The caret moves to the TH cell, so the properties apply to it and not to the TD before it.
    d.NextCellClick();
    WithRealDialog(
        [](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "RowColDialog");
            SetEdit(w, "WidthEdit", "40");
            SetEdit(w, "ColorEdit", "#ff0000");
            Click(w, "OKBtn");
        },
        [&] { d.CellPropButtonClick(); });
    // The new attributes are quoted and placed first, the existing ROWSPAN and ALIGN follow
    // unchanged, and the TD keeps its WIDTH.
    EXPECT_EQ(d.TableText(),
              "<TABLE>\n<TR><TD WIDTH=5>x</TD><TH WIDTH=\"40\" BGCOLOR=\"#ff0000\" ROWSPAN=2 ALIGN=right>y</TH></TR>\n"
              "</TABLE>");
}

TEST_F(TableDesigner, TablePropertiesRewriteTheTagAndTheCaption) {
    TTableDlg d;
    d.SetTableText(NewTableText(1, 2, false, false, ""));
    WithRealDialog(
        [](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Table Properties");
            SetEdit(w, "TableCaptionEdit", "Prices");
            SetEdit(w, "BorderWidthEdit", "3");
            SetEdit(w, "CellPaddingEdit", "4");
            Click(w, "OKBtn");
        },
        [&] { d.DocPropButtonClick(); });
    // Border and padding go in as quoted attributes, and the caption follows the TABLE tag on the
    // same line.
    EXPECT_EQ(d.TableText().substr(0, d.TableText().find('\n')),
              "<TABLE BORDER=\"3\" CELLPADDING=\"4\"><CAPTION>Prices</CAPTION>");
    // The caret moved on to the second cell, and the preview shows the caption.
    EXPECT_EQ(AtCaret(d), " </TD>");
    ThtmlTable* t = PreviewTable(d.Preview());
    ASSERT_NE(t, nullptr);
    EXPECT_NE(t->Caption, nullptr);
}

TEST_F(TableDesigner, FontLinkAndWrapButtonsWrapTheSelection) {
    TTableDlg d;
    d.SetTableText("<TABLE>\n<TR><TD>word</TD></TR>\n</TABLE>");
    // "<TR><TD>" is 8 characters long, so positions 9 to 13 of paragraph 2 select "word", with the
    // end not included.
    const auto selectWord = [&] { d.Editor()->SelectParaRange(TParaPos{2, 9}, TParaPos{2, 13}, false); };
    selectWord();
    WithRealDialog(
        [](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Font");
            w->findChild<QSpinBox*>("SizeEdit")->setValue(-2);
            Click(w, "OKBtn");
        },
        [&] { d.FontButtonClick(); });
    // A size of -2 is written as a relative size, with its sign.
    EXPECT_EQ(d.Editor()->Store().ParaText(2), "<TR><TD><FONT SIZE=\"-2\">word</FONT></TD></TR>");

    d.SetTableText("<TABLE>\n<TR><TD>word</TD></TR>\n</TABLE>");
    selectWord();
    WithRealDialog(
        [](QWidget* w) {
            SetCombo(w, "URLCombo", "http://example.org/");
            Click(w, "OKBtn");
        },
        [&] { d.LinkButtonClick(); });
    EXPECT_EQ(d.Editor()->Store().ParaText(2), "<TR><TD><A HREF=\"http://example.org/\">word</A></TD></TR>");

    // Without a selection the pair goes in with the caret between.
    d.SetTableText("<TABLE>\n<TR><TD></TD></TR>\n</TABLE>");
    Click(&d, "BoldButton");
    // The caret is left between the new B tags.
    EXPECT_EQ(AtCaret(d), "</B></TD></TR>");
    // The line break goes in at the caret, inside the bold pair.
    Click(&d, "LineBreakButton");
    EXPECT_EQ(d.Editor()->Store().ParaText(2), "<TR><TD><B><BR></B></TD></TR>");
}

TEST_F(TableDesigner, ANestedTableIsIndentedAndItsCaptionIsItsOwn) {
    TTableDlg d;
    d.SetTableText("<TABLE BORDER><CAPTION>Outer</CAPTION>\n<TR><TD>x</TD></TR>\n</TABLE>");
    WithRealDialog(
        [](QWidget* w) {
            SetSize(w, 1, 1);
            Click(w, "OKBtn");
        },
        [&] { d.TableButtonClick(); });
    // The inner table goes in at the caret, before "x", indented by five blanks, and the caret
    // moves into its only cell.
    EXPECT_EQ(d.TableText(), "<TABLE BORDER><CAPTION>Outer</CAPTION>\n<TR><TD>\n     <TABLE BORDER>\n     <TR>\n"
                             "        <TD> </TD>\n     </TR>\n\n     </TABLE>x</TD></TR>\n</TABLE>");
    EXPECT_EQ(AtCaret(d), " </TD>");
    WithRealDialog(
        [](QWidget* w) {
            SetEdit(w, "TableCaptionEdit", "Inner");
            Click(w, "OKBtn");
        },
        [&] { d.DocPropButtonClick(); });
    EXPECT_NE(d.TableText().find("<CAPTION>Outer</CAPTION>"), std::string::npos);
    EXPECT_NE(d.TableText().find("     <TABLE BORDER><CAPTION>Inner</CAPTION>"), std::string::npos);
}

TEST_F(TableDesigner, TheImageButtonRefusesASelectionThatIsNoImageTag) {
    TTableDlg d;
    d.SetTableText("<TABLE>\n<TR><TD>word</TD></TR>\n</TABLE>");
    d.Editor()->SelectParaRange(TParaPos{2, 9}, TParaPos{2, 13}, false);
    TDialogScript script;
    script.AnswerButton(mrOk);
    d.ImageButtonClick();
    // The refusal shows as a single message box, which the script has answered with OK.
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Text, "Selected text is not an Image tag.");

    // An IMG tag is edited: the chosen file replaces SRC, the rest stays.
    d.SetTableText("<TABLE>\n<TR><TD><IMG SRC=\"a.gif\" ALT=\"A\"></TD></TR>\n</TABLE>");
    // Positions 9 to 34 cover the 25 characters of the IMG tag.
    d.Editor()->SelectParaRange(TParaPos{2, 9}, TParaPos{2, 34}, false);
    script.Answer(TDialogAnswer::Accepted("/srv/Pics/B.GIF"));
    d.ImageButtonClick();
    // Only SRC is replaced, with the chosen path as given. ALT stays as it was.
    EXPECT_EQ(d.Editor()->Store().ParaText(2), "<TR><TD><IMG SRC=\"/srv/Pics/B.GIF\" ALT=\"A\"></TD></TR>");
}

TEST_F(TableDesigner, PreviewPicturesComeFromFileURLsWithTheirCaseKept) {
    QImage red(12, 12, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(dir.Path() + "My Pic.PNG")));
    // The file name holds a blank, so the file URL carries "%20", and the preview has to decode it
    // to find the picture.
    const std::string url = QUrl::fromLocalFile(QString::fromStdString(dir.Path() + "My Pic.PNG")).toEncoded().toStdString();
    ASSERT_NE(url.find("%20"), std::string::npos);
    TTableDlg d;
    d.resize(600, 500);
    d.show();
    // The preview counts as showing the picture when any pixel of the top-left 300 by 150 area is
    // exactly red.
    const auto hasRed = [&] {
        const QImage shot = d.Preview()->PaintClip(QRect(0, 0, 300, 150));
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) == qRgb(255, 0, 0)) return true;
        return false;
    };
    d.SetTableText("<TABLE>\n<TR><TD><IMG SRC=\"" + url + "\"></TD></TR>\n</TABLE>");
    EXPECT_TRUE(hasRed());
    d.SetTableText("<TABLE>\n<TR><TD><IMG SRC=\"" + dir.Path() + "my pic.png\"></TD></TR>\n</TABLE>");
    // The lower-case name names a different file where file names are case-sensitive, so no
    // picture is drawn.
    EXPECT_FALSE(hasRed());  // another name on this system
}

TEST_F(TableDesigner, RowPropertiesEditTheRowTag) {
    TTableDlg d;
    d.SetTableText("<TABLE>\n<TR ALIGN=center><TD>x</TD></TR>\n</TABLE>");
    WithRealDialog(
        [](QWidget* w) {
            // Rows take no width, so that field is switched off for a row.
            EXPECT_FALSE(w->findChild<QLineEdit*>("WidthEdit")->isEnabled());
            SetEdit(w, "HeightEdit", "30");
            Click(w, "OKBtn");
        },
        [&] { d.RowPropButtonClick(); });
    // HEIGHT is placed first in quotes, and the row's own ALIGN stays after it.
    EXPECT_EQ(d.Editor()->Store().ParaText(2), "<TR HEIGHT=\"30\" ALIGN=center><TD>x</TD></TR>");
}
