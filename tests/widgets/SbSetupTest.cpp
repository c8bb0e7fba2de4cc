// The tool bar's setup window, driven as a user would: opened through Customize, buttons dragged
// from its list with the mouse, closed.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest/QTest>

#include "engine/MainServices.h"
#include "platform/Win1252.h"
#include "widgets/SbSetup.h"
#include "widgets/SpeedBar.h"

namespace {

// A form at the screen's top-left with a bar: section "File" holds Open (on the bar at 3,3)
// and Save (not on it); section "Edit" holds Cut. A second form with another bar lies over the
// right half of the first bar, and the setup window over its right end.
struct SetupFixture {
    // Both forms own the widgets created on them. Open is placed on the bar at 3,3 while Save and
    // Cut stay off it, which the drag tests rely on.
    QWidget form, otherForm;
    TSpeedBar* bar;
    TSpeedBar* other;
    TSpeedItem *open, *save, *cut;
    // Counts OnCustomize calls. One window session ending in OK yields exactly one.
    int customized = 0;
    SetupFixture() {
        form.setGeometry(0, 0, 400, 120);
        // otherForm spans x 150 to 350, over the right half of the 400-wide bar, so a drop at bar
        // x 45 mapped through it hits the other bar instead.
        otherForm.setGeometry(150, 0, 200, 100);
        bar = new TSpeedBar(&form);
        bar->setObjectName("Bar");
        other = new TSpeedBar(&otherForm);
        auto* file = new TSpeedbarSection(&form);
        file->SetCaption("File");
        bar->AddSection(file);
        auto* edit = new TSpeedbarSection(&form);
        edit->SetCaption("Edit");
        bar->AddSection(edit);
        open = NewItem("Open", 0);
        save = NewItem("Save", 0);
        cut = NewItem("Cut", 1);
        bar->PlaceItem(open, 3, 3);
        bar->OnCustomize = [this](TObject*) { ++customized; };
        form.show();
        otherForm.show();
    }
    ~SetupFixture() {
        // Deletes a window still open, then runs deferred deletes so a window closed with a
        // delayed delete cannot outlive the forms it refers to.
        if (TSpeedbarSetupWindow* w = Window()) delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TSpeedItem* NewItem(const std::string& name, int section) {
        auto* item = new TSpeedItem(&form);
        item->setObjectName(ToQString(name));
        item->SetCaption(name);
        // The hint is "Name|Name the document", which is the string the tests compare Hint()
        // against.
        item->SetHint(name + "|" + name + " the document");
        bar->AddItem(section, item);
        return item;
    }
    // FindFor returns the setup window attached to this bar, or null when none is open.
    TSpeedbarSetupWindow* Window() const { return TSpeedbarSetupWindow::FindFor(bar); }
    TSpeedbarSetupWindow* Open(int helpContext = 0) {
        bar->Customize(helpContext);
        TSpeedbarSetupWindow* w = Window();
        // Moving the window to 360,10 lets it overlap the right end of the bar, as one drop case
        // needs.
        if (w) w->move(360, 10);
        return w;
    }
    // Drags the list's row with the mouse so that the drag image's top-left lands on the screen
    // point.
    static void Drag(TSpeedbarSetupWindow* w, int row, const QPoint& screenTarget) {
        TKitDrawGrid* list = w->ButtonsList();
        // Presses 5 pixels into the row, in the list's own coordinates.
        const QPoint press(5, list->CellRect(0, row).top() + 5);
        QTest::mousePress(list, Qt::LeftButton, {}, press);
        // The release point is the target plus the image size, because the image's top-left trails
        // the cursor by that size. Without an image the size is zero and the cursor lands on the
        // target itself.
        const QPoint size = w->DragImage() ? QPoint(w->DragImage()->width(), w->DragImage()->height()) : QPoint();
        const QPoint release = list->mapFromGlobal(screenTarget + size);
        QTest::mouseMove(list, release);
        QTest::mouseRelease(list, Qt::LeftButton, {}, release);
    }
};

// Runs deferred deletes so a QPointer to a closed window becomes null.
void DeleteClosedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Claims only the Help service and records each topic asked for; every other service does nothing.
class RecordingServices : public TMainServices {
public:
    std::vector<std::string> Topics;
    bool Provides(TMainService s) const override { return s == TMainService::Help; }
    TSetupManager* SetupManager() override { return nullptr; }
    TVeHtmlEditor* ActiveEditor() override { return nullptr; }
    void InsertAtCaret(const std::string&) override {}
    void InsertTagPair(const std::string&, const std::string&) override {}
    void OpenDocument(const std::string&, bool) override {}
    void OpenInBrowser(const std::string&) override {}
    void ShowHelpTopic(const std::string& topic) override { Topics.push_back(topic); }
    void GotoEditorPosition(TVeHtmlEditor*, int, int) override {}
    void ShowFileAndFind(const std::string&, const std::string&) override {}
};

}  // namespace

TEST(SpeedbarSetupWindow, CustomizeBringsUpOneWindowAndClosingEndsEditing) {
    SetupFixture f;
    TSpeedbarSetupWindow* w = f.Open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Customize Speedbar");
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(w->isModal());
    // The width is fixed at 421. The height may grow only as far as the wrapped instructions need,
    // so the hint label is at least as tall as heightForWidth at its width.
    EXPECT_EQ(w->width(), 421);
    EXPECT_GE(w->height(), 262) << "taller only when the instructions need more lines";
    EXPECT_GE(w->HintLabel()->height(), w->HintLabel()->heightForWidth(w->HintLabel()->width()));
    EXPECT_EQ(w->findChild<QLabel*>("CategoriesLabel")->text(), "&Categories:");
    EXPECT_EQ(w->findChild<QLabel*>("ButtonsLabel")->text(), "&Available buttons:");
    EXPECT_EQ(w->HintLabel()->text(), "To add command buttons, drag and drop buttons onto the SpeedBar. To remove "
                                      "command buttons, drag them off of the SpeedBar.");
    EXPECT_EQ(w->CloseBtn()->text(), "OK");
    // A help context of 0 hides the Help button. The Customize(7) below shows it.
    EXPECT_FALSE(w->HelpBtn()->isVisible()) << "no help context";
    EXPECT_TRUE(f.bar->Editing());
    EXPECT_EQ(w->SectionList()->RowCount(), 2);
    EXPECT_EQ(w->CurrentSection(), 0);
    // The first section, File, lists Open and Save, and the first row's hint is shown.
    EXPECT_EQ(w->ButtonsList()->RowCount(), 2);
    EXPECT_EQ(w->Hint(), "Open|Open the document");

    // A second Customize, with the window minimised, brings the same window back.
    w->showMinimized();
    // With a window already open, Customize restores it from minimised and applies the new help
    // context instead of opening a second window.
    f.bar->Customize(7);
    EXPECT_EQ(f.Window(), w);
    EXPECT_FALSE(w->isMinimized());
    EXPECT_TRUE(w->HelpBtn()->isVisible());
    RecordingServices services;
    // The recording services are installed only around the click and then unset, so the stack
    // object is not left registered.
    SetMainServices(&services);
    QTest::mouseClick(w->HelpBtn(), Qt::LeftButton);
    SetMainServices(nullptr);
    EXPECT_EQ(services.Topics, std::vector<std::string>{TSpeedbarSetupWindow::HelpTopic});

    QPointer<TSpeedbarSetupWindow> alive(w);
    QTest::mouseClick(w->CloseBtn(), Qt::LeftButton);
    EXPECT_FALSE(f.bar->Editing());
    // Two Customize calls still give only one OnCustomize by the time OK closes the window and
    // editing ends.
    EXPECT_EQ(f.customized, 1);
    EXPECT_EQ(f.Window(), nullptr);
    DeleteClosedWindows();
    EXPECT_TRUE(alive.isNull()) << "freed on close";
}

TEST(SpeedbarSetupWindow, SelectingASectionListsItsButtonsAndNoticesRefillTheLists) {
    SetupFixture f;
    TSpeedbarSetupWindow* w = f.Open();
    // Clicking row 1 of the section list selects Edit, whose only button is Cut.
    QTest::mouseClick(w->SectionList(), Qt::LeftButton, {}, w->SectionList()->CellRect(0, 1).center());
    EXPECT_EQ(w->CurrentSection(), 1);
    EXPECT_EQ(w->ButtonsList()->RowCount(), 1);
    EXPECT_EQ(w->ItemAt(0), f.cut);
    EXPECT_EQ(w->Hint(), "Cut|Cut the document");
    // The bar tells of a new button in the shown section.
    f.NewItem("Paste", 1);
    EXPECT_EQ(w->CurrentSection(), 1);
    EXPECT_EQ(w->ButtonsList()->RowCount(), 2);
    // And of a new section.
    auto* help = new TSpeedbarSection(&f.form);
    help->SetCaption("Help");
    f.bar->AddSection(help);
    EXPECT_EQ(w->SectionList()->RowCount(), 3);
    EXPECT_EQ(w->CurrentSection(), 1);
}

// Through the mouse: a button not on the bar is dragged from the list onto it.
TEST(SpeedbarSetupWindow, DraggingAHiddenButtonOntoTheBarShowsIt) {
    SetupFixture f;
    TSpeedbarSetupWindow* w = f.Open();
    ASSERT_EQ(w->ItemAt(1), f.save);
    TKitDrawGrid* list = w->ButtonsList();
    const QPoint press(5, list->CellRect(0, 1).top() + 5);
    QTest::mousePress(list, Qt::LeftButton, {}, press);
    // Pressing alone starts the drag and, for a button off the bar, builds a 24 by 23 image.
    ASSERT_TRUE(w->Dragging());
    ASSERT_NE(w->DragImage(), nullptr);
    EXPECT_EQ(w->DragImage()->size(), QSize(24, 23));
    // Clicking another row while dragging does not select it.
    bool canSelect = true;
    // Called directly as the grid would before changing rows: while dragging, the answer is no.
    w->ButtonsListSelectCell(list, 0, 0, canSelect);
    EXPECT_FALSE(canSelect);
    // The image's top-left follows the cursor less the image's size; dropped at bar (45, 13) it
    // snaps to (43, 3).
    const QPoint target = f.bar->mapToGlobal(QPoint(45, 13));
    // QTest wants list coordinates, so the screen point is the target plus the image size, mapped
    // back into the list.
    const QPoint release = list->mapFromGlobal(target + QPoint(24, 23));
    QTest::mouseMove(list, release);
    EXPECT_TRUE(w->DragImage()->isVisible());
    EXPECT_EQ(w->DragImage()->pos(), target);
    QTest::mouseRelease(list, Qt::LeftButton, {}, release);
    // Releasing ends the drag and discards the image. Save becomes visible at the snapped spot
    // while the bar stays in editing mode.
    EXPECT_FALSE(w->Dragging());
    EXPECT_EQ(w->DragImage(), nullptr);
    EXPECT_TRUE(f.save->Visible());
    EXPECT_EQ(QPoint(f.save->Left(), f.save->Top()), QPoint(43, 3));
    EXPECT_TRUE(f.bar->Editing());
}

TEST(SpeedbarSetupWindow, DropsThatPlaceNothing) {
    struct Row {
        const char* name;
        int row;                                        // 0 Open (on the bar), 1 Save (not on it)
        // Gives where the image's top-left should land. For row 0 it goes unused, because that
        // case is driven by hand.
        std::function<QPoint(SetupFixture&)> target;  // screen point for the image's top-left
    };
    const std::vector<Row> rows = {
        {"a button already on the bar", 0, [](SetupFixture& f) { return f.bar->mapToGlobal(QPoint(45, 3)); }},
        {"onto another bar in front of it", 1, [](SetupFixture& f) { return f.other->mapToGlobal(QPoint(45, 3)); }},
        {"onto the bar's form below the bar", 1, [](SetupFixture& f) { return f.form.mapToGlobal(QPoint(45, 80)); }},
        {"onto the desktop", 1, [](SetupFixture&) { return QPoint(20, 140); }},
        {"onto the setup window where it covers the bar", 1,
         [](SetupFixture& f) { return f.Window()->mapToGlobal(QPoint(10, 5)); }},
    };
    // Each case gets a fresh fixture, so a drop that went wrong cannot change the next case.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetupFixture f;
        TSpeedbarSetupWindow* w = f.Open();
        if (row.row == 0) {
            // Open is already on the bar, so its drag has no image. The cursor shows forbidden
            // while moving and returns to the arrow on release.
            QTest::mousePress(w->ButtonsList(), Qt::LeftButton, {}, QPoint(5, 5));
            EXPECT_TRUE(w->Dragging());
            EXPECT_EQ(w->DragImage(), nullptr) << "no image for a button on the bar";
            QTest::mouseMove(w->ButtonsList(), QPoint(30, 40));
            EXPECT_EQ(w->ButtonsList()->cursor().shape(), Qt::ForbiddenCursor);
            QTest::mouseRelease(w->ButtonsList(), Qt::LeftButton, {}, QPoint(30, 40));
            EXPECT_EQ(w->ButtonsList()->cursor().shape(), Qt::ArrowCursor);
        } else {
            SetupFixture::Drag(w, row.row, row.target(f));
        }
        // After every case nothing moved: Open is still visible at 3,3 and Save is still hidden.
        EXPECT_FALSE(w->Dragging());
        EXPECT_EQ(QPoint(f.open->Left(), f.open->Top()), QPoint(3, 3));
        EXPECT_TRUE(f.open->Visible());
        EXPECT_FALSE(f.save->Visible());
    }
}

TEST(SpeedbarSetupWindow, ListRowsFollowTheButtonHeight) {
    SetupFixture f;
    // A button height of 32 gives list rows of 34. With a 96 dpi screen, asserted below, both
    // viewports are 170, five rows. Section rows are sized by the font instead.
    f.bar->SetBtnHeight(32);
    TSpeedbarSetupWindow* w = f.Open();
    ASSERT_EQ(TSpeedBar::ScreenPixelsPerInch(), 96);
    EXPECT_EQ(w->ButtonsList()->RowHeight(0), 34);
    EXPECT_EQ(w->ButtonsListArea()->viewport()->height(), 170) << "5 rows of 34";
    EXPECT_EQ(w->SectionListArea()->viewport()->height(), 170);
    EXPECT_EQ(w->SectionList()->RowHeight(0), w->fontMetrics().height() + 2);
    // More buttons than rows: the list scrolls to the row the keys reach.
    for (int i = 0; i < 8; ++i) f.NewItem("More" + std::to_string(i), 0);
    ASSERT_EQ(w->ButtonsList()->RowCount(), 10);
    EXPECT_EQ(w->ButtonsList()->height(), 340);
    for (int i = 0; i < 9; ++i) QTest::keyClick(w->ButtonsList(), Qt::Key_Down);
    EXPECT_EQ(w->ButtonsList()->Row(), 9);
    EXPECT_EQ(w->ButtonsListArea()->verticalScrollBar()->value(), 340 - 170);
    EXPECT_EQ(w->Hint(), "More7|More7 the document");
    // The bar tells of a new button size: rows of 25, 7 of them.
    f.bar->SetBtnHeight(23);
    EXPECT_EQ(w->ButtonsList()->RowHeight(0), 25);
    EXPECT_EQ(w->ButtonsListArea()->viewport()->height(), 175);
}

TEST(SpeedbarSetupWindow, ABarDestroyedWhileTheWindowIsOpenClosesIt) {
    SetupFixture f;
    QPointer<TSpeedbarSetupWindow> w = f.Open();
    ASSERT_FALSE(w.isNull());
    // Deleting the bar hides the window and clears its bar pointer; the window itself goes once
    // deferred deletes run. f.bar is cleared so the fixture no longer refers to the deleted bar.
    delete f.bar;
    f.bar = nullptr;
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->SpeedBar(), nullptr);
    DeleteClosedWindows();
    EXPECT_TRUE(w.isNull());
}
