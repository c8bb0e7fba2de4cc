/*
 * Drives the form designer window with simulated mouse clicks: tools drop controls on the creation
 * area, controls are dragged, resized and edited through their right-click property dialogs, and
 * the generated form HTML, source view and preview are checked. Each designer test runs with a
 * fresh configuration and the shipped JavaScript folder. Modal dialogs are answered by callbacks
 * queued with WhenModal while TRealDialogs is in scope.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>

#include "DialogDriver.h"
#include "authoring/ui/FormDesigner.h"
#include "authoring/ui/TableDlg.h"
#include "ui_FormDesigner.h"
#include "ui_PageViewerDlg.h"
#include "ui_TablePreview.h"

namespace {

// Controls are dropped on, and clicked relative to, the widget inside the CreationArea scroll
// area, not the scroll area itself.
QWidget* Canvas(TFormDesigner& d) { return d.ui->CreationArea->widget(); }

// Presses a tool and clicks the creation area at a point: the control dropped there.
TFDItem* Drop(TFormDesigner& d, const char* tool, QPoint at) {
    Click(&d, tool);
    QTest::mouseClick(Canvas(d), Qt::LeftButton, {}, at);
    // The dropped control is taken to be the last one added; nullptr means the click dropped
    // nothing.
    return d.Controls().empty() ? nullptr : d.Controls().back();
}

// A right click on a control, with its property dialog driven by act.
void RightClick(TFDItem* item, std::function<void(QWidget*)> act) {
    // With TRealDialogs in scope the right click opens the actual property dialog, which act
    // drives and closes.
    TRealDialogs real;
    WhenModal(std::move(act));
    QTest::mouseClick(item->Widget(), Qt::RightButton, {}, QPoint(3, 3));
}

struct FormDesigner : ::testing::Test {
    FormDesigner() {
        // The shipped function folder lets the Input dialog offer verification functions such as
        // CheckEmail.
        d.JsDir = SourceDir() + "/data/js/";
        // Showing the window makes the controls visible, which the delete check relies on through
        // isVisible.
        d.show();
    }
    TFreshConfig cfg;
    TFormDesigner d;
};

}  // namespace

TEST_F(FormDesigner, ControlsDropWhereClickedWithCountedNamesAndDefaultCaptions) {
    TFDItem* r1 = Drop(d, "RadioButtonButton", {20, 100});
    TFDItem* r2 = Drop(d, "RadioButtonButton", {20, 130});
    ASSERT_TRUE(r1 && r2);
    EXPECT_EQ(r1->Widget()->pos(), QPoint(20, 100));
    EXPECT_EQ(r1->Data.Caption, "Radio Button");
    // The counters are shared by every designer of the run: the second follows the first.
    ASSERT_EQ(r1->Data.Name.substr(0, 5), "radio");
    // Names are a kind prefix plus a counter, "radio" and two digits for seven characters, so only
    // the step of one between r1 and r2 is checked, not the numbers themselves.
    EXPECT_EQ(std::stoi(r2->Data.Name.substr(5)), std::stoi(r1->Data.Name.substr(5)) + 1);
    EXPECT_EQ(r1->Data.Name.size(), 7u);
    TFDItem* s = Drop(d, "SubmitButton", {20, 10});
    EXPECT_EQ(s->Data.Name, "Submit");
    EXPECT_EQ(s->Data.Value, "Submit");
    // The tool is released after one drop: another click drops nothing.
    QTest::mouseClick(Canvas(d), Qt::LeftButton, {}, QPoint(300, 300));
    // The third click added nothing and DummyButton is the checked one, so no drop tool stays
    // active.
    EXPECT_EQ(d.Controls().size(), 3u);
    EXPECT_TRUE(d.ui->DummyButton->isChecked());
}

TEST_F(FormDesigner, DraggingMovesAControlAndItsEdgeResizesAText) {
    TFDItem* c = Drop(d, "CheckBoxButton", {10, 10});
    QWidget* w = c->Widget();
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(w, QPoint(45, 65));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(45, 65));
    // Pressing at (5,5) and releasing at (45,65) moves the control by (40,60): from (10,10) to
    // (50,70).
    EXPECT_EQ(w->pos(), QPoint(50, 70));

    TFDItem* t = Drop(d, "EditButton", {10, 200});
    QWidget* e = t->Widget();
    const int width = e->width();
    // A press 3 pixels inside the right edge grabs the edge rather than the body: moving 40 pixels
    // right widens the text by 40 and leaves its position alone.
    QTest::mousePress(e, Qt::LeftButton, {}, QPoint(width - 3, 5));
    QTest::mouseMove(e, QPoint(width + 37, 5));
    QTest::mouseRelease(e, Qt::LeftButton, {}, QPoint(width + 37, 5));
    EXPECT_EQ(e->width(), width + 40);
    EXPECT_EQ(e->pos(), QPoint(10, 200));
}

TEST_F(FormDesigner, PropertyDialogsSetFieldsAndDeleteHidesTheControl) {
    TFDItem* input = Drop(d, "EditButton", {10, 60});
    RightClick(input, [](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Input Properties");
        SetEdit(w, "Name", "email");
        SetEdit(w, "Size", "abc");  // not a number: left out
        w->findChild<QCheckBox*>("Required")->setChecked(true);
        auto* fn = w->findChild<QComboBox*>("VerifyFunction");
        EXPECT_FALSE(fn->isEditable());  // only listed functions
        fn->setCurrentText("CheckEmail");
        Click(w, "OKBtn");
    });
    EXPECT_EQ(input->Data.Name, "email");
    // The Size that did not parse stays 0 rather than failing the dialog.
    EXPECT_EQ(input->Data.Size, 0);
    EXPECT_EQ(input->Data.VerifyFunction, "CheckEmail");
    EXPECT_TRUE(input->Data.Required);

    TFDItem* hidden = Drop(d, "HiddenButton", {10, 10});
    RightClick(hidden, [](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Hidden Text");
        SetEdit(w, "Value", "v1");
        Click(w, "OKBtn");
    });
    EXPECT_EQ(hidden->Data.Value, "v1");

    TFDItem* area = Drop(d, "MemoButton", {10, 120});
    RightClick(area, [](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "TextArea Properties");
        SetEdit(w, "RowsEdit", "5");
        SetEdit(w, "ColumnsEdit", "20");
        Click(w, "OKBtn");
    });
    // The text area is sized from its columns and rows at 9 and 13 pixels each: 20 columns and 5
    // rows give 180 by 65.
    EXPECT_EQ(area->Widget()->size(), QSize(20 * 9, 5 * 13));

    TFDItem* select = Drop(d, "SelectButton", {10, 300});
    RightClick(select, [](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Select Properties");
        w->findChild<QPlainTextEdit*>("Memo1")->setPlainText("Red\nGreen");
        Click(w, "OKBtn");
    });
    EXPECT_EQ(select->Data.Lines, (std::vector<std::string>{"Red", "Green"}));

    TFDItem* gone = Drop(d, "CheckBoxButton", {10, 400});
    RightClick(gone, [](QWidget* w) { Click(w, "DeleteButton"); });
    // Delete only hides: the control stays in the list with Visible false, and generation then
    // skips it.
    EXPECT_FALSE(gone->Data.Visible);
    EXPECT_FALSE(gone->Widget()->isVisible());

    d.ui->FormName->setText("Reg");
    d.ui->JscriptCheckBox->setChecked(true);
    // Lines come out by Top: hidden at 10, input at 60, textarea at 120, select at 300; the
    // deleted checkbox at 400 writes nothing. The JavaScript box adds onSubmit to the FORM line
    // and CheckEmail's text after the form. The hidden control's counted name is unknown, so only
    // its line's start is compared.
    ASSERT_TRUE(d.GenerateFormHTML());
    const std::vector<std::string>& l = d.Lines;
    ASSERT_GE(l.size(), 10u);
    EXPECT_EQ(l[0], "<FORM Name=\"Reg\"  onSubmit=\"return Validate();\">");
    EXPECT_EQ(l[1].substr(0, 22), "<INPUT TYPE=\"hidden\" N");  // Top 10
    EXPECT_EQ(l[2], "<INPUT TYPE=\"text\" onBlur=\"CheckEmail(this);\" NAME=\"email\"><P>");  // Top 60
    EXPECT_EQ(l[3].substr(0, 9), "<TEXTAREA");  // Top 120
    for (const std::string& line : l) EXPECT_EQ(line.find("checkbox"), std::string::npos);  // deleted
    EXPECT_NE(std::find(l.begin(), l.end(), "function CheckEmail(field)"), l.end());
}

TEST_F(FormDesigner, SourceAndPreviewShowTheGeneratedForm) {
    Drop(d, "ResetButton", {10, 10});
    {
        TRealDialogs real;
        WhenModal([](QWidget* w) {
            auto* p = qobject_cast<TTablePreview*>(w);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->windowTitle(), "Form Designer: Source");
            // The source view shows the generated lines joined by newlines.
            EXPECT_EQ(p->ui->Memo1->toPlainText(),
                      "<FORM Name=\"Untitled\" >\n<INPUT TYPE=\"reset\" NAME=\"Reset\" VALUE=\"Reset\">\n</FORM>");
            Click(w, "OKBtn");
        });
        Click(&d, "SourceButton");
    }
    {
        TRealDialogs real;
        WhenModal([](QWidget* w) {
            auto* p = qobject_cast<TPageViewerDlg*>(w);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->windowTitle(), "Preview");
            // The preview is expected to have parsed the form into at least one section.
            EXPECT_GT(p->ui->PageViewer1->SectionList().Count(), 0);
            Click(w, "OKBtn");
        });
        Click(&d, "PreviewButton");
    }
    // Clear All removes the controls from the list, not just hides them.
    Click(&d, "ClearAllButton");
    EXPECT_TRUE(d.Controls().empty());
}

TEST(FormDesignerEntry, OKGivesTheLinesAndCancelNothing) {
    TFreshConfig cfg;
    TRealDialogs real;
    WhenModal([](QWidget* w) {
        auto* d = qobject_cast<TFormDesigner*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Form Designer");
        // An empty form name gives a bare FORM tag, so OK hands back only the two form lines.
        d->ui->FormName->setText("");
        Click(w, "OKButton");
    });
    std::vector<std::string> lines;
    ASSERT_TRUE(DesignForm(nullptr, lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"<FORM>", "</FORM>"}));
    WhenModal([](QWidget* w) { Click(w, "CancelButton"); });
    // The vector is emptied first so the check shows that Cancel writes nothing into it.
    lines.clear();
    EXPECT_FALSE(DesignForm(nullptr, lines));
    EXPECT_TRUE(lines.empty());
}
