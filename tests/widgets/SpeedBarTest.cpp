// The sectioned tool bar: geometry, grid, sections, orientation, docking and editing mode.

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "platform/Win1252.h"
#include "widgets/SpeedBar.h"

namespace {
struct BarFixture {
    QWidget parent;
    TSpeedBar* bar;
    TMessageTarget setup;
    std::vector<std::pair<intptr_t, intptr_t>> notices;  // code, subject
    BarFixture() {
        parent.resize(400, 300);
        bar = new TSpeedBar(&parent);
        setup.OnMessage = [this](TMessage& m) {
            if (m.Msg == CM_SPEEDBARCHANGED) notices.emplace_back(m.WParam, m.LParam);
        };
        parent.show();
    }
    TSpeedItem* NewItem(const std::string& name, int section = 0) {
        auto* item = new TSpeedItem(&parent);
        item->setObjectName(ToQString(name));
        bar->AddItem(section, item);
        return item;
    }
    std::vector<intptr_t> Codes() const {
        std::vector<intptr_t> out;
        for (auto& n : notices) out.push_back(n.first);
        return out;
    }
};
}  // namespace

TEST(SpeedBar, NewBarHasTheDefaultGeometry) {
    BarFixture f;
    EXPECT_EQ(f.bar->BtnWidth(), 24);
    EXPECT_EQ(f.bar->BtnHeight(), 23);
    EXPECT_EQ(f.bar->BtnOffsetHorz(), 3);
    EXPECT_EQ(f.bar->BtnOffsetVert(), 3);
    EXPECT_EQ(f.bar->height(), 29);
    EXPECT_EQ(f.bar->Options(), sbAllowDrag | sbGrayedBtns);
    EXPECT_EQ(f.bar->Align(), alTop);
    EXPECT_EQ(f.bar->geometry(), QRect(0, 0, 400, 29));
    f.bar->SetOptions(f.bar->Options() | sbFlatBtns);
    EXPECT_EQ(f.bar->MinButtonsOffset(), 1);
    f.bar->SetBtnOffsetHorz(0);
    EXPECT_EQ(f.bar->BtnOffsetHorz(), 1);  // never below the minimum
}

TEST(SpeedBar, GridStepsFollowTheButtonLength) {
    struct Row {
        int length, step;
    };
    for (Row r : {Row{24, 8}, Row{32, 8}, Row{23, 1}, Row{7, 1}, Row{12, 4}, Row{1, 1}, Row{2, 1}})
        EXPECT_EQ(TSpeedBar::GridStep(r.length), r.step) << r.length;
    BarFixture f;
    EXPECT_EQ(f.bar->GridStepX(), 8);
    EXPECT_EQ(f.bar->GridStepY(), 23);
    f.bar->SetBtnWidth(23);
    EXPECT_EQ(f.bar->GridStepX(), 1);
}

TEST(SpeedBar, DropsSnapToTheGrid) {
    BarFixture f;
    TSpeedItem* item = f.NewItem("Open");
    EXPECT_FALSE(item->Visible());
    EXPECT_TRUE(f.bar->PlaceItem(item, 3 + 13, 3 + 30));  // 13 / 8 = 1.625 rounds to 2
    EXPECT_EQ(QPoint(item->Left(), item->Top()), QPoint(3 + 16, 3 + 23));
    EXPECT_TRUE(item->Visible());
    EXPECT_TRUE(item->Button()->isVisible());
    f.bar->PlaceItem(item, 3 + 12, 3);  // 1.5 rounds to even: 2
    EXPECT_EQ(item->Left(), 3 + 16);
    f.bar->PlaceItem(item, 3 + 4, 3);  // 0.5 rounds to even: 0
    EXPECT_EQ(item->Left(), 3);
}

TEST(SpeedBar, DropOutsideTheClientAreaHidesTheItem) {
    BarFixture f;
    TSpeedItem* item = f.NewItem("Open");
    f.bar->PlaceItem(item, 11, 3);
    EXPECT_TRUE(item->Visible());
    EXPECT_FALSE(f.bar->PlaceItem(item, 500, 3));
    EXPECT_FALSE(item->Visible());
    EXPECT_FALSE(item->Button()->isVisible());
}

TEST(SpeedBar, SectionCaptionsAreMadeUnique) {
    BarFixture f;
    for (int i = 0; i < 3; ++i) {
        auto* s = new TSpeedbarSection(f.bar);
        s->SetCaption("Edit");
        f.bar->AddSection(s);
    }
    EXPECT_EQ(f.bar->Sections(0)->Caption(), "Edit");
    EXPECT_EQ(f.bar->Sections(1)->Caption(), "Edit (1)");
    EXPECT_EQ(f.bar->Sections(2)->Caption(), "Edit (2)");
    EXPECT_EQ(f.bar->SearchSection("edit"), -1);
    EXPECT_EQ(f.bar->SearchSection("Edit (2)"), 2);
    EXPECT_THROW(f.bar->Sections(2)->SetCaption("Edit"), ESpeedbarError);
    EXPECT_EQ(f.bar->Sections(9), nullptr);
    EXPECT_EQ(f.bar->Items(0, 5), nullptr);
    EXPECT_EQ(f.bar->ItemsCount(-1), 0);
}

TEST(SpeedBar, ItemsJoinSectionsAndAreFoundByName) {
    BarFixture f;
    TSpeedItem* a = f.NewItem("OpenButton");  // no sections yet: one with an empty caption
    ASSERT_EQ(f.bar->SectionCount(), 1);
    EXPECT_EQ(f.bar->Sections(0)->Caption(), "");
    auto* s = new TSpeedbarSection(f.bar);
    s->SetCaption("Format");
    f.bar->AddSection(s);
    TSpeedItem* b = f.NewItem("BoldButton", 7);  // clamped to the last section
    EXPECT_EQ(b->Section(), 1);
    EXPECT_EQ(b->SectionName(), "Format");
    EXPECT_EQ(f.bar->FindItemByName("boldbutton"), b);
    int sec = -1, pos = -1;
    EXPECT_TRUE(f.bar->FindItem(a, sec, pos));
    EXPECT_EQ(sec, 0);
    f.bar->AddItem(1, a);  // already on the bar: moves
    EXPECT_EQ(f.bar->ItemsCount(1), 2);
    f.bar->RemoveItem(b);
    EXPECT_EQ(b->SpeedBar(), nullptr);
    EXPECT_EQ(b->Section(), -1);
    delete b;
    f.bar->DeleteSection(1);
    EXPECT_EQ(f.bar->SectionCount(), 1);
}

TEST(SpeedBar, AddItemHandlerMayChooseTheSection) {
    BarFixture f;
    for (auto c : {"A", "B"}) {
        auto* s = new TSpeedbarSection(f.bar);
        s->SetCaption(c);
        f.bar->AddSection(s);
    }
    f.bar->OnAddItem = [](TSpeedItem* item) { item->SetSection(1); };
    TSpeedItem* item = f.NewItem("X", 0);
    EXPECT_EQ(item->Section(), 1);
}

TEST(SpeedBar, AutoPositionRefusesClientAlign) {
    BarFixture f;
    try {
        f.bar->SetAlign(alClient);
        FAIL() << "no error";
    } catch (const ESpeedbarError& e) {
        EXPECT_EQ(e.Message, "Cannot set this property value while Position is bpAuto");
    }
    EXPECT_EQ(f.bar->Align(), alTop);
    EXPECT_THROW(f.bar->SetAlign(alNone), ESpeedbarError);
    f.bar->SetPosition(bpCustom);
    f.bar->SetAlign(alClient);
    EXPECT_EQ(f.bar->Align(), alClient);
}

TEST(SpeedBar, LeftAlignTransposesButtonsAndTellsTheSetupWindow) {
    BarFixture f;
    TSpeedItem* a = f.NewItem("A");
    TSpeedItem* b = f.NewItem("B");
    f.bar->PlaceItem(a, 3, 3);
    f.bar->PlaceItem(b, 3 + 24, 3);
    f.bar->SetSetupWindow(&f.setup);
    f.notices.clear();
    f.bar->SetAlign(alLeft);
    EXPECT_EQ(f.bar->Orientation(), boVertical);
    EXPECT_EQ(f.bar->BtnWidth(), 23);
    EXPECT_EQ(f.bar->BtnHeight(), 24);
    EXPECT_EQ(f.bar->GridStepX(), 23);
    EXPECT_EQ(f.bar->GridStepY(), 8);
    EXPECT_EQ(b->Button()->geometry(), QRect(3, 27, 23, 24));
    EXPECT_EQ(f.bar->geometry(), QRect(0, 0, 29, 300));
    EXPECT_EQ(f.Codes(), std::vector<intptr_t>{SBR_BTNSIZECHANGED});
    f.bar->SetAlign(alBottom);
    EXPECT_EQ(b->Button()->geometry(), QRect(27, 3, 24, 23));
    EXPECT_EQ(f.bar->geometry(), QRect(0, 271, 400, 29));
}

TEST(SpeedBar, DockDragStartsAfterFivePixelsAndDocksAtTheNearestEdge) {
    BarFixture f;
    int changed = 0;
    f.bar->OnPosChanged = [&](TObject*) { ++changed; };
    QTest::mousePress(f.bar, Qt::LeftButton, {}, QPoint(200, 10));
    QTest::mouseMove(f.bar, QPoint(204, 10));
    EXPECT_FALSE(f.bar->Dragging());
    QTest::mouseMove(f.bar, QPoint(205, 10));
    EXPECT_TRUE(f.bar->Dragging());
    QTest::mouseMove(f.bar, QPoint(10, 150));  // near the left edge of the parent
    EXPECT_EQ(f.bar->AlignForPoint(QPoint(10, 150)), alLeft);
    QTest::mouseRelease(f.bar, Qt::LeftButton, {}, QPoint(10, 150));
    EXPECT_FALSE(f.bar->Dragging());
    EXPECT_EQ(f.bar->Align(), alLeft);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(f.bar->geometry(), QRect(0, 0, 29, 300));
}

TEST(SpeedBar, RefusedEdgeKeepsTheBarWhereItIs) {
    BarFixture f;
    f.bar->OnApplyAlign = [](TObject*, TAlign a, bool& apply) { apply = a != alBottom; };
    QTest::mousePress(f.bar, Qt::LeftButton, {}, QPoint(200, 10));
    QTest::mouseMove(f.bar, QPoint(200, 290));
    QTest::mouseRelease(f.bar, Qt::LeftButton, {}, QPoint(200, 290));
    EXPECT_EQ(f.bar->Align(), alTop);
}

TEST(SpeedBar, EdgesAreChosenByTheDiagonalsAndOutlinesSkipEarlierBars) {
    BarFixture f;
    EXPECT_EQ(f.bar->AlignForPoint(QPoint(200, 5)), alTop);
    EXPECT_EQ(f.bar->AlignForPoint(QPoint(395, 150)), alRight);
    EXPECT_EQ(f.bar->AlignForPoint(QPoint(200, 295)), alBottom);
    auto* status = new QWidget(&f.parent);
    status->resize(400, 20);
    SetAlign(status, alBottom);
    EXPECT_EQ(f.bar->DockRect(alLeft), QRect(0, 0, 29, 280));  // above the status line
    EXPECT_EQ(f.bar->DockRect(alBottom), QRect(0, 251, 400, 29));
}

TEST(SpeedBar, EditingModeEnablesButtonsAndDragsThem) {
    BarFixture f;
    f.bar->SetOptions(f.bar->Options() | sbFlatBtns);
    TSpeedItem* item = f.NewItem("Save");
    f.bar->PlaceItem(item, 1, 1);
    item->SetEnabled(false);
    EXPECT_FALSE(item->Button()->isEnabled());
    EXPECT_TRUE(item->Button()->Flat());
    int customized = 0;
    f.bar->OnCustomize = [&](TObject*) { ++customized; };
    f.bar->SetSetupWindow(&f.setup);
    EXPECT_TRUE(item->Button()->isEnabled());
    EXPECT_FALSE(item->Button()->Flat());
    // Drag the button 40 pixels right: it lands on the grid.
    TSpeedbarButton* b = item->Button();
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(b, QPoint(45, 5));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(45, 5));
    EXPECT_EQ(QPoint(item->Left(), item->Top()), QPoint(43, 3));  // 3 + 40 snaps to 3 + 5 x 8
    EXPECT_TRUE(item->Visible());
    ASSERT_FALSE(f.notices.empty());
    EXPECT_EQ(f.notices.back(), std::make_pair(intptr_t(SBR_BTNSELECT), reinterpret_cast<intptr_t>(item)));
    // Drag it off the bar: it is hidden and the setup window hears of it.
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(b, QPoint(5, 100));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 100));
    EXPECT_FALSE(item->Visible());
    EXPECT_EQ(f.notices.back().first, SBR_CHANGED);
    f.bar->SetSetupWindow(nullptr);
    EXPECT_EQ(customized, 1);
    EXPECT_FALSE(item->Button()->isEnabled());
    EXPECT_TRUE(item->Button()->Flat());
}

TEST(SpeedBar, ResizeEdgeWorksOnlyWhileCustomizing) {
    BarFixture f;
    f.bar->SetOptions(f.bar->Options() | sbAllowResize);
    EXPECT_FALSE(f.bar->InResizeZone(QPoint(100, 27)));
    f.bar->SetSetupWindow(&f.setup);
    EXPECT_TRUE(f.bar->InResizeZone(QPoint(100, 27)));
    EXPECT_FALSE(f.bar->InResizeZone(QPoint(100, 10)));
    QTest::mousePress(f.bar, Qt::LeftButton, {}, QPoint(100, 27));
    QTest::mouseMove(f.bar, QPoint(100, 60));  // (60 - 6) div 23 = 2 rows
    QTest::mouseRelease(f.bar, Qt::LeftButton, {}, QPoint(100, 60));
    EXPECT_EQ(f.bar->height(), 2 * 23 + 6);
    EXPECT_EQ(f.bar->Align(), alTop);
}

TEST(SpeedItem, HintFollowsTheCaptionShortPart) {
    TSpeedItem item;
    item.SetCaption("Open");
    EXPECT_EQ(item.Hint(), "Open|");
    item.SetHint("Open|Opens a file");
    item.SetCaption("Load");
    EXPECT_EQ(item.Hint(), "Load|Opens a file");
    item.SetCaption("Read|Reads a file");
    EXPECT_EQ(item.Hint(), "Read|Reads a file");
    item.SetCaption("Fetch|");
    item.SetHint("Other|x");  // out of step now
    item.SetCaption("Get");
    EXPECT_EQ(item.Hint(), "Other|x");
    EXPECT_EQ(FromQString(item.Button()->toolTip()), "Other");
    EXPECT_EQ(FromQString(item.Button()->statusTip()), "x");
}

TEST(SpeedItem, RenamingCarriesACaptionEqualToTheName) {
    TSpeedItem item;
    item.SetName("SpeedItem1");
    item.SetCaption("SpeedItem1");
    item.SetName("OpenItem");
    EXPECT_EQ(item.Caption(), "OpenItem");
    item.SetCaption("Open");
    item.SetName("Other");
    EXPECT_EQ(item.Caption(), "Open");
}

TEST(SpeedItem, ButtonClickRunsTheClickHandler) {
    BarFixture f;
    TSpeedItem* item = f.NewItem("Go");
    int clicks = 0;
    item->SetOnClick([&](TObject*) { ++clicks; });
    item->ButtonClick();
    f.bar->PlaceItem(item, 3, 3);
    QTest::mouseClick(item->Button(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 2);
}

TEST(SpeedBar, DisablingTheBarDisablesItsButtons) {
    BarFixture f;
    TSpeedItem* item = f.NewItem("Go");
    f.bar->PlaceItem(item, 3, 3);
    f.bar->setEnabled(false);
    EXPECT_FALSE(item->Button()->isEnabled());
    f.bar->setEnabled(true);
    EXPECT_TRUE(item->Button()->isEnabled());
}

TEST(SpeedBar, DestroyingTheBarTellsTheSetupWindowAndFreesItsItems) {
    auto f = std::make_unique<BarFixture>();
    QPointer<TSpeedItem> item = f->NewItem("Go");
    f->bar->SetSetupWindow(&f->setup);
    f->notices.clear();
    delete f->bar;
    EXPECT_EQ(f->Codes(), std::vector<intptr_t>{SBR_DESTROYED});
    EXPECT_TRUE(item.isNull());
}
