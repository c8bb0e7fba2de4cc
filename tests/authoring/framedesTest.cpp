/*
 * Drives the frame designer, a wizard whose first pages split a drawing area into rows or columns
 * with mouse clicks and whose finish page edits each frame's source, name and options.
 * GenerateLines turns the split parts into nested FrameSet lines. Parts are found as child
 * Tframepanel widgets and ordered by position. Most tests use a shown, resized designer so the
 * parts get real sizes.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTest>

#include "DialogDriver.h"
#include "authoring/ui/framedes.h"
#include "ui_FrameDesigner.h"

namespace {

// The parts directly inside parent, ordered as seen (top to bottom, then left to right).
std::vector<Tframepanel*> Parts(QWidget* parent) {
    std::vector<Tframepanel*> out;
    for (QObject* o : parent->children())
        if (auto* f = qobject_cast<Tframepanel*>(o)) out.push_back(f);
    std::sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    return out;
}

// Clicks at the widget's centre; on a split page this adds a part, and on the finish page it
// selects a frame.
void ClickIn(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2)); }

// Selects the frame by clicking it, then replaces the name field's text, which the designer stores
// on the selected frame.
void Name(TFrameDesigner& d, QWidget* frame, const char* name) {
    ClickIn(frame);
    d.ui->FName->clear();
    QTest::keyClicks(d.ui->FName, name);
}

struct ShownDesigner {
    TFrameDesigner D;
    // Showing at a fixed size and processing events lets layout give the frame area its real size
    // before any split.
    ShownDesigner() {
        D.resize(700, 460);
        D.show();
        QApplication::processEvents();
    }
    // The rows or the other direction's radio button is set before Next1 leaves the first page.
    void Start(bool rows) {
        (rows ? D.ui->RowButton : D.ui->RadioButton2)->setChecked(true);
        Click(&D, "Next1");
        QApplication::processEvents();
    }
};

}  // namespace

TEST(FrameDesigner, OneRowSplitThroughTheDialog) {
    std::vector<std::string> lines;
    int top = 0, whole = 0;
    ASSERT_TRUE(WithRealDialog(
        [&](QWidget* w) {
            auto* d = qobject_cast<TFrameDesigner*>(w);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(w->windowTitle(), "Frame Designer");
            EXPECT_FALSE(d->ui->FrameSurface->isVisible());
            Click(w, "Next1");  // rows are the default
            QApplication::processEvents();
            ASSERT_TRUE(d->ui->rowpanel->isVisible());
            ClickIn(d->ui->FrameArea);
            const std::vector<Tframepanel*> parts = Parts(d->ui->FrameArea);
            // The first click in the area makes two parts: a top row RowHeight high and the
            // remainder below it.
            ASSERT_EQ(parts.size(), 2u);
            EXPECT_EQ(parts[0]->height(), TFrameDesigner::RowHeight);
            EXPECT_EQ(parts[1]->y(), TFrameDesigner::RowHeight);  // the rest fills what is left
            top = parts[0]->height();
            whole = d->ui->FrameArea->height();
            Click(w, "Next2");
            ASSERT_TRUE(d->ui->ColPanel->isVisible());
            Click(w, "Next3");  // the second direction may stay unsplit
            ASSERT_TRUE(d->ui->FinishPanel->isVisible());
            ClickIn(parts[0]);
            EXPECT_EQ(d->Selected(), parts[0]);
            QTest::keyClicks(d->ui->FURL, "top.htm");
            QTest::keyClicks(d->ui->FName, "banner");
            EXPECT_EQ(parts[0]->toolTip(), "Frame Source = top.htm");
            ClickIn(parts[1]);
            // Selecting another frame shows that frame's own empty fields, and selecting the first
            // again shows its stored name.
            EXPECT_EQ(d->ui->FURL->text(), "");
            ClickIn(parts[0]);
            EXPECT_EQ(d->ui->FName->text(), "banner");
            Click(w, "Finish");
        },
        [&] { return DesignFrameset(nullptr, lines); }));
    ASSERT_GT(whole, 100);
    // This is an integer percentage of the area height. For example, a 41-pixel top in a 410-pixel
    // area gives 10, and the second frame gets 100 - 10 = 90, so the two shares always sum to 100.
    const int share = top * 100 / whole;
    const std::vector<std::string> expected = {
        "<FrameSet Rows=\"" + std::to_string(share) + "%," + std::to_string(100 - share) + "%\">",
        "    <FRAME SRC = \"top.htm\" NAME=\"banner\">",
        "    <FRAME SRC = \"\">",
        "</FRAMESET>",
        "<NOFRAMES>",
        "<!-- Add code here for browsers that do not support frames -->",
        "</NOFRAMES>",
    };
    EXPECT_EQ(lines, expected);
}

TEST(FrameDesigner, NextWithoutASplitInTheFirstDirectionShowsTheError) {
    for (bool rows : {true, false}) {
        ShownDesigner s;
        s.Start(rows);
        QWidget* page = rows ? s.D.ui->rowpanel : s.D.ui->ColPanel;
        TDialogScript script;
        // The error message box is answered IDOK, and the page must not change.
        script.AnswerButton(IDOK);
        Click(&s.D, rows ? "Next2" : "Next3");
        ASSERT_EQ(script.Shown.size(), 1u);
        EXPECT_EQ(script.Shown[0].Text, "You must create a frame to continue ");
        EXPECT_EQ(script.Shown[0].Caption, "Error!");
        EXPECT_TRUE(page->isVisible());
        EXPECT_FALSE(s.D.ui->FinishPanel->isVisible());
    }
}

TEST(FrameDesigner, NestedSplitIsWrittenInVisualOrder) {
    ShownDesigner s;
    TFrameDesigner& d = s.D;
    s.Start(true);
    ClickIn(d.ui->FrameArea);
    ClickIn(Parts(d.ui->FrameArea)[1]);  // any click splits the area itself
    std::vector<Tframepanel*> rows = Parts(d.ui->FrameArea);
    // After two splits the remaining part comes last: rows[2] is what is left below the two fixed
    // rows.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1]->y(), TFrameDesigner::RowHeight);  // a new row goes below the earlier ones
    Click(&d, "Next2");
    ClickIn(rows[1]);
    // Two clicks in the middle row split it into three columns.
    ClickIn(rows[1]);
    const std::vector<Tframepanel*> cols = Parts(rows[1]);
    ASSERT_EQ(cols.size(), 3u);
    Click(&d, "Next3");
    ASSERT_TRUE(d.ui->FinishPanel->isVisible());
    Name(d, rows[0], "a");
    Name(d, cols[0], "b1");
    Name(d, cols[1], "b2");
    Name(d, cols[2], "b3");
    Name(d, rows[2], "c");
    ClickIn(rows[1]);  // a split part is no frame of its own
    // Clicking a split part leaves the selection alone, so the options set below still apply to
    // frame "c".
    EXPECT_EQ(d.Selected(), rows[2]);
    d.ui->MarginWidthEdit->setValue(2);
    d.ui->ScrollCombo->setCurrentIndex(2);
    d.ui->NoResizeCheck->setChecked(true);

    const int h = d.ui->FrameArea->height(), w = rows[1]->width();
    // The expected shares take each fixed row as 41 pixels and each fixed column as 50, and the
    // last part gets the rest. With h = 410, a and b are 10 and the last row is 80.
    const int a = 41 * 100 / h, b = 41 * 100 / h, c1 = 50 * 100 / w, c2 = 50 * 100 / w;
    const std::vector<std::string> expected = {
        "<FrameSet Rows=\"" + std::to_string(a) + "%," + std::to_string(b) + "%," + std::to_string(100 - a - b) +
            "%\">",
        "    <FRAME SRC = \"\" NAME=\"a\">",
        "    <FrameSet Cols=\"" + std::to_string(c1) + "%," + std::to_string(c2) + "%," +
            std::to_string(100 - c1 - c2) + "%\">",
        "        <FRAME SRC = \"\" NAME=\"b1\">",
        "        <FRAME SRC = \"\" NAME=\"b2\">",
        "        <FRAME SRC = \"\" NAME=\"b3\">",
        "    </FRAMESET>",
        "    <FRAME SRC = \"\" NAME=\"c\" MARGINWIDTH=\"2\" NORESIZE SCROLLING=\"NO\">",
        "</FRAMESET>",
        "<NOFRAMES>",
        "<!-- Add code here for browsers that do not support frames -->",
        "</NOFRAMES>",
    };
    // The nested FrameSet takes the middle row's place one indent deeper, and options appear only
    // on the frame that set them.
    EXPECT_EQ(d.GenerateLines(), expected);

    // View Source swaps the drawing surface for the source memo and relabels the button; a second
    // click swaps them back.
    Click(&d, "ViewSourceButton");
    EXPECT_TRUE(d.ui->SourceMemo->isVisible());
    EXPECT_FALSE(d.ui->FrameSurface->isVisible());
    EXPECT_EQ(d.ui->ViewSourceButton->text(), "Hide Source");
    EXPECT_EQ(d.ui->SourceMemo->toPlainText().split('\n')[1], "    <FRAME SRC = \"\" NAME=\"a\">");
    Click(&d, "ViewSourceButton");
    EXPECT_TRUE(d.ui->FrameSurface->isVisible());
    EXPECT_EQ(d.ui->ViewSourceButton->text(), "View Source");
}

TEST(FrameDesigner, DraggingABarSizesItsPartWithinTheArea) {
    ShownDesigner s;
    s.Start(false);
    ClickIn(s.D.ui->FrameArea);
    Tframepanel* col = Parts(s.D.ui->FrameArea)[0];
    QWidget* bar = nullptr;
    for (QObject* o : col->children())
        if (auto* w = qobject_cast<TCustomPanel*>(o); w && !qobject_cast<Tframepanel*>(o)) bar = w;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->width(), TFrameDesigner::SplitterSize);
    EXPECT_EQ(bar->x(), col->width() - TFrameDesigner::SplitterSize);  // along the right edge
    EXPECT_EQ(bar->cursor().shape(), Qt::SplitHCursor);
    const int whole = s.D.ui->FrameArea->width();
    const struct {
        int Dx, Width;
    } drags[] = {{30, 80}, {-1000, TFrameDesigner::SplitterSize}, {5000, whole - TFrameDesigner::SplitterSize}};
    for (const auto& drag : drags) {
        const QPoint start(3, 10);
        QTest::mousePress(bar, Qt::LeftButton, {}, start);
        QTest::mouseMove(bar, start + QPoint(drag.Dx, 0));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, start + QPoint(drag.Dx, 0));
        EXPECT_EQ(col->width(), drag.Width) << drag.Dx;
    }
    // A full area takes no further part.
    EXPECT_EQ(s.D.Split(s.D.ui->FrameArea, false), nullptr);
}

TEST(FrameDesigner, ClearRemovesOnlyTheOneDirection) {
    ShownDesigner s;
    TFrameDesigner& d = s.D;
    s.Start(true);
    ClickIn(d.ui->FrameArea);
    Click(&d, "Next2");
    Tframepanel* top = Parts(d.ui->FrameArea)[0];
    ClickIn(top);
    ASSERT_EQ(Parts(top).size(), 2u);
    // Clear2 removes only the column split inside the top row; Clear1 then removes the rows,
    // leaving nothing to generate.
    Click(&d, "Clear2");
    EXPECT_TRUE(Parts(top).empty());
    EXPECT_EQ(Parts(d.ui->FrameArea).size(), 2u);
    Click(&d, "Clear1");
    EXPECT_TRUE(Parts(d.ui->FrameArea).empty());
    EXPECT_TRUE(d.GenerateLines().empty());
}
