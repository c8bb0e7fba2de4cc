/*
 * Exercises the imagemap editor. Shapes are placed by API calls or by mouse clicks with a chosen
 * tool, then resized and moved by dragging and edited through each shape's popup menu. The editor
 * turns them into MAP and AREA lines on OK, or shows those lines in its source view. A picture
 * saved into a temp folder gives the panel its size. That size limits where shapes can be moved.
 * Drag and MenuItem are local helpers for a full left-button drag and for finding a popup action
 * by its object name.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>

#include "DialogDriver.h"
#include "authoring/ui/MapEdit.h"
#include "ui_MapEditor.h"
#include "ui_MapURLedit.h"

namespace {

// Presses at from, moves by the offset and releases at the end point, all in the widget's own
// coordinates, so the shape sees a complete drag.
void Drag(QWidget* w, QPoint from, QPoint by) {
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    QTest::mouseMove(w, from + by);
    QTest::mouseRelease(w, Qt::LeftButton, {}, from + by);
}

// Returns nullptr when no action has that object name, which the test checks before it triggers
// the action.
QAction* MenuItem(TSShape* shape, const char* name) {
    for (QAction* a : shape->PopupMenu()->actions())
        if (a->objectName() == name) return a;
    return nullptr;
}

}  // namespace

TEST(MapEditor, ShapesDrawnWithTheMouseGiveTheirAreas) {
    TTempDir dir;
    QImage picture(200, 150, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(QString::fromStdString(dir.File("pic.png"))));

    TMapEditor editor;
    editor.Preload(dir.File("pic.png"), "nav", "");
    // This rectangle is shape 0, and it is written out as COORDS "5,6,15,26" in the first AREA
    // line.
    editor.DrawRectangle(15, 26, 5, 6, "r.htm", "");
    std::vector<std::string> lines;
    ASSERT_TRUE(WithRealDialog(
        [&](QWidget* w) {
            ASSERT_EQ(w, &editor);
            EXPECT_EQ(w->windowTitle(), "Imagemap Editor");
            EXPECT_EQ(editor.ui->backPanel->size(), QSize(200, 150));
            QTest::mouseClick(editor.ui->MapImage, Qt::LeftButton, {}, QPoint(50, 40));  // no tool yet
            // The click made without a tool added nothing, so only the rectangle drawn beforehand
            // is present.
            EXPECT_EQ(editor.Shapes().size(), 1u);
            QTest::mouseClick(editor.ui->SquareButton, Qt::LeftButton);
            EXPECT_EQ(editor.ui->MapImage->cursor().shape(), Qt::CrossCursor);
            QTest::mouseClick(editor.ui->MapImage, Qt::LeftButton, {}, QPoint(20, 30));
            QTest::mouseClick(editor.ui->MapImage, Qt::LeftButton, {}, QPoint(100, 60));  // the tool stays
            // The tool stays selected, so the two clicks add two squares, at indices 1 and 2.
            ASSERT_EQ(editor.Shapes().size(), 3u);
            TSShape* square = editor.Shapes()[1];
            // The new square starts at the click point with a size of 65 by 65.
            EXPECT_EQ(square->geometry(), QRect(20, 30, 65, 65));
            // Its right edge, dragged 10 pixels on: a square stays square.
            QTest::mouseMove(square, QPoint(62, 30));
            // At x=62, near the right edge of the 65-wide square, the cursor shows horizontal
            // resizing.
            EXPECT_EQ(square->cursor().shape(), Qt::SizeHorCursor);
            Drag(square, QPoint(62, 30), QPoint(10, 3));
            // The width goes from 65 to 75 and the height follows it. The 3-pixel vertical part of
            // the drag has no effect.
            EXPECT_EQ(square->geometry(), QRect(20, 30, 75, 75));
            // Its inside moves it; not past the picture's top left.
            Drag(square, QPoint(30, 30), QPoint(-100, -5));
            // Moving by -100,-5 from 20,30 would give -80,25, so x is held at 0 while y becomes
            // 25.
            EXPECT_EQ(square->geometry(), QRect(0, 25, 75, 75));
            // A deleted shape stays in Shapes(), so the circle drawn next is at index 3, and the
            // deleted square writes no AREA line.
            editor.Shapes()[2]->DeleteClick();

            QTest::mouseClick(editor.ui->CircleButton, Qt::LeftButton);
            // With the circle tool, a click on backPanel also places a shape.
            QTest::mouseClick(editor.ui->backPanel, Qt::LeftButton, {}, QPoint(10, 20));
            TSShape* circle = editor.Shapes()[3];
            Drag(circle, QPoint(64, 40), QPoint(-34, 0));  // 31 across
            // The box of 31 by 31 at 10,20 is written out as centre 25,35 with radius 15.
            EXPECT_EQ(circle->geometry(), QRect(10, 20, 31, 31));
            Click(w, "OKBtn");
        },
        [&] { return editor.Execute(lines); }));
    // The square at 0,25 with side 75 ends at 75,100. An empty URL still writes HREF="".
    const std::vector<std::string> expected = {
        "<MAP NAME=\"nav\">",
        "    <AREA SHAPE=\"rect\" COORDS=\"5,6,15,26\" HREF=\"r.htm\">",
        "    <AREA SHAPE=\"rect\" COORDS=\"0,25,75,100\" HREF=\"\">",
        "    <AREA SHAPE=\"circle\" COORDS=\"25,35,15\" HREF=\"\">",
        "</MAP>",
    };
    EXPECT_EQ(lines, expected);
}

// Edit URL opens the Enter URL dialog filled with the shape's URL. OK stores the URL and target
// and updates the tooltip, while Cancel changes nothing.
TEST(MapEditor, EditURLThroughItsDialogAndDelete) {
    TMapEditor editor;
    TSShape* circle = editor.DrawCircle(25, 35, 15, "old.htm", "");
    TSShape* rect = editor.DrawRectangle(0, 0, 10, 10, "gone.htm", "");
    editor.show();
    ASSERT_NE(MenuItem(circle, "EditURL1"), nullptr);
    EXPECT_EQ(MenuItem(circle, "EditURL1")->text(), "Edit URL");
    EXPECT_EQ(MenuItem(circle, "Delete1")->text(), "Delete");
    WithRealDialog(
        [](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Enter URL");
            EXPECT_EQ(w->findChild<QComboBox*>("URLCombo")->currentText(), "old.htm");
            SetCombo(w, "URLCombo", "new.htm");
            SetEdit(w, "TargetEdit", "main");
            Click(w, "OKBtn");
        },
        [&] { MenuItem(circle, "EditURL1")->trigger(); return 0; });
    EXPECT_EQ(circle->URL, "new.htm");
    EXPECT_EQ(circle->Target, "main");
    EXPECT_EQ(circle->toolTip(), "new.htm");
    WithRealDialog([](QWidget* w) { Click(w, "CancelBtn"); },
                   [&] { MenuItem(circle, "EditURL1")->trigger(); return 0; });
    EXPECT_EQ(circle->URL, "new.htm");
    // Delete hides the rectangle, and the source view below has no AREA line for it.
    MenuItem(rect, "Delete1")->trigger();
    EXPECT_TRUE(rect->isHidden());

    // With the image check on, the source starts with an IMG tag built from the path and "#" plus
    // the map name. The default URL adds a default AREA line just before </MAP>.
    editor.ui->ImageCheck->setChecked(true);
    editor.ui->PathEdit->setText("map.gif");
    editor.ui->MapName->setText("m");
    editor.ui->DefaultUrl->setText("index.htm");
    // View Source puts the text in place of the scroll box. A second click swaps them back and
    // restores the caption.
    Click(&editor, "ViewButton");
    EXPECT_EQ(editor.ui->ViewButton->text(), "Hide Source");
    EXPECT_TRUE(editor.ui->MapText->isVisible());
    EXPECT_FALSE(editor.ui->ScrollBox->isVisible());
    // The circle's target adds Target="main" after HREF. The shapes written out on OK had no
    // target and got no such attribute.
    EXPECT_EQ(editor.ui->MapText->toPlainText().toStdString(),
              "<IMG SRC=\"map.gif\" USEMAP=\"#m\">\n"
              "<MAP NAME=\"m\">\n"
              "    <AREA SHAPE=\"circle\" COORDS=\"25,35,15\" HREF=\"new.htm\" Target=\"main\">\n"
              "<AREA SHAPE=\"default\" HREF=\"index.htm\">\n"
              "</MAP>\n");
    Click(&editor, "ViewButton");
    EXPECT_EQ(editor.ui->ViewButton->text(), "View Source");
    EXPECT_FALSE(editor.ui->MapText->isVisible());
    EXPECT_TRUE(editor.ui->ScrollBox->isVisible());
}

// Choosing a.png in the Open box loads the picture and sizes the panel to 40 by 30. A file that
// cannot be read shows one message box, answered here with OK. The earlier picture stays on the
// panel, but the failing file still becomes the image path.
TEST(MapEditor, PictureFromTheImageButtonAndOneThatCannotBeRead) {
    TTempDir dir;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString(dir.File("a.png"))));
    dir.Write("bad.jpg", "not a picture");
    TMapEditor editor;
    {
        TDialogScript script;
        script.Answer(TDialogAnswer::Accepted(dir.File("a.png")));
        Click(&editor, "ImageButton");
        ASSERT_EQ(script.Shown.size(), 1u);
        EXPECT_EQ(script.Shown[0].Kind, "Open");
    }
    EXPECT_EQ(editor.ImagePath(), dir.File("a.png"));
    EXPECT_EQ(editor.ui->backPanel->size(), QSize(40, 30));
    TDialogScript script;
    script.Answer(TDialogAnswer::Button(mrOk));
    editor.LoadImage(dir.File("bad.jpg"));
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Kind, "MessageDlg");
    EXPECT_EQ(editor.ui->backPanel->size(), QSize(40, 30));  // the last picture stays
    EXPECT_EQ(editor.ImagePath(), dir.File("bad.jpg"));      // the map still names it
}
