// The sectioned tool bar: geometry, grid, sections, orientation, docking, editing mode and the
// stored layout.

#include <gtest/gtest.h>

#include <QWindow>
#include <QtTest/QTest>

#include "TestUtil.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "widgets/Placemnt.h"
#include "widgets/SpeedBar.h"

namespace {
// Owns a 400x300 parent with one bar on it, plus a message target that records each
// CM_SPEEDBARCHANGED notice as a code/subject pair so tests can check what the bar told its setup
// window.
struct BarFixture {
    QWidget parent;
    TSpeedBar* bar;
    TMessageTarget setup;
    std::vector<std::pair<intptr_t, intptr_t>> notices;  // code, subject
    BarFixture() {
        parent.resize(400, 300);
        bar = new TSpeedBar(&parent);
        // The handler only sees messages once a test passes setup to SetSetupWindow; until then
        // notices stays empty.
        setup.OnMessage = [this](TMessage& m) {
            if (m.Msg == CM_SPEEDBARCHANGED) notices.emplace_back(m.WParam, m.LParam);
        };
        // Showing the parent lets isVisible() on buttons and real mouse delivery reflect the bar's
        // own state.
        parent.show();
    }
    // Items are parented to the form, not the bar, so a test can check whether the bar itself
    // deletes them; AddItem alone leaves the item hidden until PlaceItem gives it a spot.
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

// Bar height 29 is the button height 23 plus the vertical offset 3 on each side.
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
    // Flat buttons lower the minimum offset to 1, and SetBtnOffsetHorz clamps up to that minimum
    // rather than storing 0.
    f.bar->SetOptions(f.bar->Options() | sbFlatBtns);
    EXPECT_EQ(f.bar->MinButtonsOffset(), 1);
    f.bar->SetBtnOffsetHorz(0);
    EXPECT_EQ(f.bar->BtnOffsetHorz(), 1);  // never below the minimum
}

// The table fixes the step for sample lengths: 24 and 32 give 8 and 12 gives 4, while 23, 7, 1 and
// 2 fall back to 1.
TEST(SpeedBar, GridStepsFollowTheButtonLength) {
    struct Row {
        int length, step;
    };
    for (Row r : {Row{24, 8}, Row{32, 8}, Row{23, 1}, Row{7, 1}, Row{12, 4}, Row{1, 1}, Row{2, 1}})
        EXPECT_EQ(TSpeedBar::GridStep(r.length), r.step) << r.length;
    BarFixture f;
    // Along the bar the step comes from GridStep(24) = 8; across it the step is the whole button
    // height 23, not GridStep(23).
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
    // Halfway cases use banker's rounding, so 1.5 goes up to 2 but 0.5 goes down to 0.
    f.bar->PlaceItem(item, 3 + 12, 3);  // 1.5 rounds to even: 2
    EXPECT_EQ(item->Left(), 3 + 16);
    f.bar->PlaceItem(item, 3 + 4, 3);  // 0.5 rounds to even: 0
    EXPECT_EQ(item->Left(), 3);
}

// A drop at x 500 lies past the 400-pixel bar, so PlaceItem returns false and hides both the item
// and its button.
TEST(SpeedBar, DropOutsideTheClientAreaHidesTheItem) {
    BarFixture f;
    TSpeedItem* item = f.NewItem("Open");
    f.bar->PlaceItem(item, 11, 3);
    EXPECT_TRUE(item->Visible());
    EXPECT_FALSE(f.bar->PlaceItem(item, 500, 3));
    EXPECT_FALSE(item->Visible());
    EXPECT_FALSE(item->Button()->isVisible());
}

// Duplicate captions get " (n)" appended in the order they are added; SearchSection matches
// case-sensitively, so "edit" finds nothing.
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
    // Renaming a section to a caption already in use throws instead of renumbering it.
    EXPECT_THROW(f.bar->Sections(2)->SetCaption("Edit"), ESpeedbarError);
    // Out-of-range section or item indexes, including negative ones, yield null or a count of 0
    // rather than throwing.
    EXPECT_EQ(f.bar->Sections(9), nullptr);
    EXPECT_EQ(f.bar->Items(0, 5), nullptr);
    EXPECT_EQ(f.bar->ItemsCount(-1), 0);
}

TEST(SpeedBar, ItemsJoinSectionsAndAreFoundByName) {
    BarFixture f;
    // Adding to an empty bar creates a section with an empty caption to hold the item.
    TSpeedItem* a = f.NewItem("OpenButton");  // no sections yet: one with an empty caption
    ASSERT_EQ(f.bar->SectionCount(), 1);
    EXPECT_EQ(f.bar->Sections(0)->Caption(), "");
    auto* s = new TSpeedbarSection(f.bar);
    s->SetCaption("Format");
    f.bar->AddSection(s);
    // Section index 7 is past the end, so the item lands in the last section, index 1.
    TSpeedItem* b = f.NewItem("BoldButton", 7);  // clamped to the last section
    EXPECT_EQ(b->Section(), 1);
    EXPECT_EQ(b->SectionName(), "Format");
    // Name lookup ignores case.
    EXPECT_EQ(f.bar->FindItemByName("boldbutton"), b);
    int sec = -1, pos = -1;
    EXPECT_TRUE(f.bar->FindItem(a, sec, pos));
    EXPECT_EQ(sec, 0);
    // AddItem on an item the bar already holds moves it to the new section, leaving section 1 with
    // two items.
    f.bar->AddItem(1, a);  // already on the bar: moves
    EXPECT_EQ(f.bar->ItemsCount(1), 2);
    // RemoveItem detaches the item (no bar, section -1) but does not delete it, hence the explicit
    // delete.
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
    // OnAddItem runs after the requested section is set, so the section it assigns wins over the 0
    // passed to AddItem.
    f.bar->OnAddItem = [](TSpeedItem* item) { item->SetSection(1); };
    TSpeedItem* item = f.NewItem("X", 0);
    EXPECT_EQ(item->Section(), 1);
}

// With the default bpAuto position only the edge aligns are allowed; alClient and alNone throw and
// leave Align unchanged. Switching to bpCustom lifts the restriction.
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
    // Going vertical swaps button width and height (24x23 to 23x24), swaps the grid steps, and
    // transposes item positions, so B at (27,3) moves to (3,27). The setup window gets a single
    // SBR_BTNSIZECHANGED notice.
    f.bar->SetAlign(alLeft);
    EXPECT_EQ(f.bar->Orientation(), boVertical);
    EXPECT_EQ(f.bar->BtnWidth(), 23);
    EXPECT_EQ(f.bar->BtnHeight(), 24);
    EXPECT_EQ(f.bar->GridStepX(), 23);
    EXPECT_EQ(f.bar->GridStepY(), 8);
    EXPECT_EQ(b->Button()->geometry(), QRect(3, 27, 23, 24));
    // Docked left the bar is 29 wide and spans the parent's full 300 height.
    EXPECT_EQ(f.bar->geometry(), QRect(0, 0, 29, 300));
    EXPECT_EQ(f.Codes(), std::vector<intptr_t>{SBR_BTNSIZECHANGED});
    f.bar->SetAlign(alBottom);
    // Returning to a horizontal edge transposes positions back, and bottom alignment puts the bar
    // at y 300 - 29 = 271.
    EXPECT_EQ(b->Button()->geometry(), QRect(27, 3, 24, 23));
    EXPECT_EQ(f.bar->geometry(), QRect(0, 271, 400, 29));
}

TEST(SpeedBar, DockDragStartsAfterFivePixelsAndDocksAtTheNearestEdge) {
    BarFixture f;
    int changed = 0;
    f.bar->OnPosChanged = [&](TObject*) { ++changed; };
    // A press and a 4-pixel move do not start the dock drag; the 5th pixel does.
    QTest::mousePress(f.bar, Qt::LeftButton, {}, QPoint(200, 10));
    QTest::mouseMove(f.bar, QPoint(204, 10));
    EXPECT_FALSE(f.bar->Dragging());
    QTest::mouseMove(f.bar, QPoint(205, 10));
    EXPECT_TRUE(f.bar->Dragging());
    QTest::mouseMove(f.bar, QPoint(10, 150));  // near the left edge of the parent
    EXPECT_EQ(f.bar->AlignForPoint(QPoint(10, 150)), alLeft);
    // Releasing docks the bar at the edge AlignForPoint picks for the drop point and fires
    // OnPosChanged once.
    QTest::mouseRelease(f.bar, Qt::LeftButton, {}, QPoint(10, 150));
    EXPECT_FALSE(f.bar->Dragging());
    EXPECT_EQ(f.bar->Align(), alLeft);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(f.bar->geometry(), QRect(0, 0, 29, 300));
}

TEST(SpeedBar, RefusedEdgeKeepsTheBarWhereItIs) {
    BarFixture f;
    // OnApplyAlign can veto an edge by clearing apply; a drop near the bottom is then refused and
    // the bar stays at the top.
    f.bar->OnApplyAlign = [](TObject*, TAlign a, bool& apply) { apply = a != alBottom; };
    QTest::mousePress(f.bar, Qt::LeftButton, {}, QPoint(200, 10));
    QTest::mouseMove(f.bar, QPoint(200, 290));
    QTest::mouseRelease(f.bar, Qt::LeftButton, {}, QPoint(200, 290));
    EXPECT_EQ(f.bar->Align(), alTop);
}

TEST(SpeedBar, EdgesAreChosenByTheDiagonalsAndOutlinesSkipEarlierBars) {
    BarFixture f;
    // Points near the middle of an edge map to that edge; the regions are bounded by the parent's
    // diagonals.
    EXPECT_EQ(f.bar->AlignForPoint(QPoint(200, 5)), alTop);
    EXPECT_EQ(f.bar->AlignForPoint(QPoint(395, 150)), alRight);
    EXPECT_EQ(f.bar->AlignForPoint(QPoint(200, 295)), alBottom);
    auto* status = new QWidget(&f.parent);
    status->resize(400, 20);
    // A 20-high status line already aligned to the bottom shrinks the dock areas: the left strip
    // ends at 300 - 20 = 280 and the bottom strip sits just above it at 280 - 29 = 251.
    SetAlign(status, alBottom);
    EXPECT_EQ(f.bar->DockRect(alLeft), QRect(0, 0, 29, 280));  // above the status line
    EXPECT_EQ(f.bar->DockRect(alBottom), QRect(0, 251, 400, 29));
}

TEST(SpeedBar, EditingModeEnablesButtonsAndDragsThem) {
    BarFixture f;
    f.bar->SetOptions(f.bar->Options() | sbFlatBtns);
    TSpeedItem* item = f.NewItem("Save");
    // PlaceItem raises (1,1) to the offsets: (1 - 3) / 8 rounds to 0 steps, giving (3,3).
    f.bar->PlaceItem(item, 1, 1);
    item->SetEnabled(false);
    EXPECT_FALSE(item->Button()->isEnabled());
    EXPECT_TRUE(item->Button()->Flat());
    int customized = 0;
    f.bar->OnCustomize = [&](TObject*) { ++customized; };
    // Attaching a setup window enters editing mode: buttons are enabled even for a disabled item
    // and lose their flat look so they can be grabbed.
    f.bar->SetSetupWindow(&f.setup);
    EXPECT_TRUE(item->Button()->isEnabled());
    EXPECT_FALSE(item->Button()->Flat());
    // Drag the button 40 pixels right: it lands on the grid.
    TSpeedbarButton* b = item->Button();
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(b, QPoint(45, 5));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(45, 5));
    // The button moves 40 pixels from (3,3); 40 / 8 is exactly 5 steps, so it lands at x 43 and
    // the setup window is told which item is selected, with the item pointer as the subject.
    EXPECT_EQ(QPoint(item->Left(), item->Top()), QPoint(43, 3));  // 3 + 40 snaps to 3 + 5 x 8
    EXPECT_TRUE(item->Visible());
    ASSERT_FALSE(f.notices.empty());
    EXPECT_EQ(f.notices.back(), std::make_pair(intptr_t(SBR_BTNSELECT), reinterpret_cast<intptr_t>(item)));
    // Drag it off the bar: it is hidden and the setup window hears of it.
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    // y 100 is below the 29-high bar, so the drop hides the item and the last notice is
    // SBR_CHANGED.
    QTest::mouseMove(b, QPoint(5, 100));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 100));
    EXPECT_FALSE(item->Visible());
    EXPECT_EQ(f.notices.back().first, SBR_CHANGED);
    // Leaving editing mode fires OnCustomize once and restores the disabled, flat state of the
    // item's button.
    f.bar->SetSetupWindow(nullptr);
    EXPECT_EQ(customized, 1);
    EXPECT_FALSE(item->Button()->isEnabled());
    EXPECT_TRUE(item->Button()->Flat());
}

// The mouse as the window system delivers it: after the press every move and the release go to
// the widget that took the press, for as long as it stays on screen.
TEST(SpeedBar, AButtonDraggedWithTheRealMouseKeepsItUntilTheDrop) {
    // Events are sent to the top-level window and routed by Qt, so the button must keep the mouse
    // grab through moves and the release.
    BarFixture f;
    TSpeedItem* item = f.NewItem("Save");
    f.bar->PlaceItem(item, 1, 1);
    f.bar->SetSetupWindow(&f.setup);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.parent));
    QWindow* window = f.parent.windowHandle();
    // Recomputed per drag because the button moves after each drop.
    auto grip = [&] { return item->Button()->mapTo(&f.parent, QPoint(5, 5)); };
    auto drag = [&](QPoint to) {
        const QPoint from = grip();
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        // The midpoint move makes the drag pass through intermediate positions as a real mouse
        // would.
        QTest::mouseMove(window, from + (to - from) / 2);
        QTest::mouseMove(window, to);
        QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    };
    drag(grip() + QPoint(40, 0));
    EXPECT_EQ(QPoint(item->Left(), item->Top()), QPoint(43, 3));
    EXPECT_TRUE(item->Visible());
    EXPECT_TRUE(item->Button()->isVisible());
    // y 250 in parent coordinates is well below the bar, so the drop hides the item.
    drag(QPoint(grip().x(), 250));  // off the bar
    EXPECT_FALSE(item->Visible());
    EXPECT_EQ(f.notices.back().first, SBR_CHANGED);
    f.bar->SetSetupWindow(nullptr);
}

// The resize zone is the strip along the bar's free edge, here near y 29, and only exists while
// sbAllowResize is set and a setup window is attached.
TEST(SpeedBar, ResizeEdgeWorksOnlyWhileCustomizing) {
    BarFixture f;
    f.bar->SetOptions(f.bar->Options() | sbAllowResize);
    EXPECT_FALSE(f.bar->InResizeZone(QPoint(100, 27)));
    f.bar->SetSetupWindow(&f.setup);
    EXPECT_TRUE(f.bar->InResizeZone(QPoint(100, 27)));
    EXPECT_FALSE(f.bar->InResizeZone(QPoint(100, 10)));
    QTest::mousePress(f.bar, Qt::LeftButton, {}, QPoint(100, 27));
    // The new thickness counts whole rows past the two offsets: (60 - 6) div 23 = 2, so the height
    // becomes 2 * 23 + 6 = 52 while the bar stays at the top.
    QTest::mouseMove(f.bar, QPoint(100, 60));  // (60 - 6) div 23 = 2 rows
    QTest::mouseRelease(f.bar, Qt::LeftButton, {}, QPoint(100, 60));
    EXPECT_EQ(f.bar->height(), 2 * 23 + 6);
    EXPECT_EQ(f.bar->Align(), alTop);
}

// The hint has a short part before '|' and a long part after it. A plain caption replaces only the
// short part; a caption with '|' replaces the whole hint.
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
    // Once the hint's short part no longer equals the caption, caption changes leave the hint
    // alone. The button's tooltip shows the short part and its status tip the long part.
    item.SetHint("Other|x");  // out of step now
    item.SetCaption("Get");
    EXPECT_EQ(item.Hint(), "Other|x");
    EXPECT_EQ(FromQString(item.Button()->toolTip()), "Other");
    EXPECT_EQ(FromQString(item.Button()->statusTip()), "x");
}

// A rename carries the caption along only while the caption equals the old name.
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
    // A direct ButtonClick and a real mouse click both reach the handler; the item must be placed
    // first so its button is shown and can take the click.
    item->ButtonClick();
    f.bar->PlaceItem(item, 3, 3);
    QTest::mouseClick(item->Button(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 2);
}

TEST(SpeedBar, DisablingTheBarDisablesItsButtons) {
    BarFixture f;
    TSpeedItem* item = f.NewItem("Go");
    f.bar->PlaceItem(item, 3, 3);
    // Enabling or disabling the bar passes through to its buttons.
    f.bar->setEnabled(false);
    EXPECT_FALSE(item->Button()->isEnabled());
    f.bar->setEnabled(true);
    EXPECT_TRUE(item->Button()->isEnabled());
}

// Deleting the bar sends SBR_DESTROYED as its only notice and deletes its items even though the
// form is their Qt parent.
TEST(SpeedBar, DestroyingTheBarTellsTheSetupWindowAndFreesItsItems) {
    auto f = std::make_unique<BarFixture>();
    QPointer<TSpeedItem> item = f->NewItem("Go");
    f->bar->SetSetupWindow(&f->setup);
    f->notices.clear();
    delete f->bar;
    EXPECT_EQ(f->Codes(), std::vector<intptr_t>{SBR_DESTROYED});
    EXPECT_TRUE(item.isNull());
}

// ---- Layout storage ----

namespace {
// A bar named "Bar" on a form, with items A, B and C shown at the first three grid places, and a
// store of either kind.
struct LayoutFixture : BarFixture {
    // Each fixture starts from a fresh configuration and temporary directory so stores from one
    // test cannot leak into another.
    TFreshConfig config;
    TTempDir dir;
    std::unique_ptr<TIniFile> ini;
    std::unique_ptr<TRegIniFile> reg;
    TSpeedItem *a, *b, *c;
    int posChanged = 0;
    explicit LayoutFixture(bool registry) {
        if (registry)
            reg = std::make_unique<TRegIniFile>("Software\\Test\\Bars");
        else
            ini = std::make_unique<TIniFile>(dir.File("bars.ini"));
        bar->setObjectName("Bar");
        a = NewItem("A");
        b = NewItem("B");
        c = NewItem("C");
        // Items sit one button width apart from the offset: 3, 3 + 24 and 3 + 48.
        bar->PlaceItem(a, 3, 3);
        bar->PlaceItem(b, 27, 3);
        bar->PlaceItem(c, 51, 3);
        bar->OnPosChanged = [this](TObject*) { ++posChanged; };
    }
    // Wraps whichever store the fixture created so the same test code drives both kinds.
    TIniObject Store() const { return reg ? TIniObject(reg.get()) : TIniObject(ini.get()); }
    // For this fixture the expected section name is QWidgetBar.
    std::string Section() const { return AppUtils::GetDefaultSection(bar); }
    // "-" marks a key that is absent from the store.
    std::string Read(const std::string& name) const { return AppUtils::IniReadString(Store(), Section(), name, "-"); }
    void Write(const std::vector<std::pair<std::string, std::string>>& values) {
        // Erasing first leaves the section holding exactly the values given.
        AppUtils::IniEraseSection(Store(), Section());
        for (auto& [name, value] : values) AppUtils::IniWriteString(Store(), Section(), name, value);
    }
    static QPoint At(const TSpeedItem* item) { return QPoint(item->Left(), item->Top()); }
};

class SpeedBarLayout : public ::testing::TestWithParam<bool> {};
}  // namespace

INSTANTIATE_TEST_SUITE_P(Stores, SpeedBarLayout, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Registry" : "IniFile"; });

TEST_P(SpeedBarLayout, SavesShownStoredItemsAndRestoresThem) {
    LayoutFixture f(GetParam());
    EXPECT_EQ(f.Section(), "QWidgetBar");
    // B is not Stored, so it is skipped and the saved buttons are numbered without a gap: A is
    // Button1, C is Button2, and Count is 2.
    f.b->Stored = false;
    f.bar->SaveToIni(f.Store());
    // alTop is saved as Position 1 and the thickness 29 as Width.
    EXPECT_EQ(f.Read("Position"), "1");
    EXPECT_EQ(f.Read("Width"), "29");
    EXPECT_EQ(f.Read("Version"), "0");
    EXPECT_EQ(f.Read("PixelsPerInch"), IntToStr(TSpeedBar::ScreenPixelsPerInch()));
    EXPECT_EQ(f.Read("BtnWidth"), "24");
    EXPECT_EQ(f.Read("BtnHeight"), "23");
    EXPECT_EQ(f.Read("Button1"), "A,3,3");
    EXPECT_EQ(f.Read("Button2"), "C,51,3");
    EXPECT_EQ(f.Read("Button3"), "-");
    EXPECT_EQ(f.Read("Count"), "2");
    if (f.ini) {
        TStringList names;
        f.ini->ReadSection(f.Section(), names);
        // The ini file keeps keys in the order they were written.
        EXPECT_EQ(names.CommaText(), "Position,Width,Version,PixelsPerInch,BtnWidth,BtnHeight,Button1,Button2,Count");
    }
    // Moved and hidden since: the load puts everything back where it was saved.
    f.bar->PlaceItem(f.a, 99, 3);
    f.c->SetVisible(false);
    // Loading restores saved positions and makes saved items visible; B, which has no entry, stays
    // hidden. The align is unchanged, so OnPosChanged does not fire.
    f.bar->LoadFromIni(f.Store(), f.Section());
    EXPECT_EQ(LayoutFixture::At(f.a), QPoint(3, 3));
    EXPECT_TRUE(f.a->Visible());
    EXPECT_TRUE(f.c->Visible());
    EXPECT_EQ(LayoutFixture::At(f.c), QPoint(51, 3));
    EXPECT_FALSE(f.b->Visible()) << "an item missing from the store stays hidden";
    EXPECT_EQ(f.posChanged, 0);
}

TEST_P(SpeedBarLayout, RestoresTheDockEdgeAndThickness) {
    LayoutFixture f(GetParam());
    f.bar->SetOptions(f.bar->Options() | sbAllowResize);
    f.bar->SetAlign(alLeft);
    f.bar->resize(52, f.bar->height());
    f.bar->SaveToIni(f.Store());
    // alLeft is saved as Position 3, and the 52-pixel width as the thickness.
    EXPECT_EQ(f.Read("Position"), "3");
    EXPECT_EQ(f.Read("Width"), "52");
    f.bar->SetAlign(alTop);
    // The align changes back to left during the load, so OnPosChanged fires once.
    f.bar->LoadFromIni(f.Store(), f.Section());
    EXPECT_EQ(f.bar->Align(), alLeft);
    EXPECT_EQ(f.bar->width(), 52);
    EXPECT_EQ(f.posChanged, 1);
}

// Stores written by hand, each loaded into the fixture's bar (A, B, C at (3,3), (27,3), (51,3);
// align alTop; Version 0).
TEST(SpeedBarLayoutLoad, HandWrittenStores) {
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> values;
        std::function<void(TSpeedBar*)> prepare;
        TAlign align;
        int posChanged;
        std::function<void(LayoutFixture&)> check;
    };
    const std::string ppi = IntToStr(TSpeedBar::ScreenPixelsPerInch());
    // Picks a density guaranteed to differ from the screen's, for the row that checks a store
    // written at another density.
    const std::string otherPpi = TSpeedBar::ScreenPixelsPerInch() == 120 ? "96" : "120";
    auto onlyA = [](QPoint at) {
        return [at](LayoutFixture& f) {
            EXPECT_TRUE(f.a->Visible());
            EXPECT_EQ(LayoutFixture::At(f.a), at);
            EXPECT_FALSE(f.b->Visible());
            EXPECT_FALSE(f.c->Visible());
        };
    };
    auto untouched = [](LayoutFixture& f) {
        for (TSpeedItem* item : {f.a, f.b, f.c}) EXPECT_TRUE(item->Visible());
        EXPECT_EQ(LayoutFixture::At(f.b), QPoint(27, 3));
    };
    // Each row gives its store values, an optional change made to the bar before loading, the
    // align and OnPosChanged count expected afterwards, and a check on the items.
    const std::vector<Row> rows = {
        {"a stored position 0 on an auto-positioned bar is passed over and the rest loads",
         {{"Position", "0"}, {"PixelsPerInch", ppi}, {"Button1", "A,27,3"}, {"Count", "1"}}, nullptr, alTop, 0,
         onlyA({27, 3})},
        {"a stored position 5 likewise", {{"Position", "5"}, {"PixelsPerInch", ppi}, {"Button1", "A,27,3"}, {"Count", "1"}},
         nullptr, alTop, 0, onlyA({27, 3})},
        {"a position that is no align at all likewise",
         {{"Position", "77"}, {"PixelsPerInch", ppi}, {"Button1", "A,27,3"}, {"Count", "1"}}, nullptr, alTop, 0,
         onlyA({27, 3})},
        {"a custom-positioned bar takes alNone",
         {{"Position", "0"}, {"PixelsPerInch", ppi}, {"Count", "0"}}, [](TSpeedBar* b) { b->SetPosition(bpCustom); },
         alNone, 1, untouched},
        {"without sbAllowDrag the position is not read",
         {{"Position", "2"}, {"PixelsPerInch", ppi}}, [](TSpeedBar* b) { b->SetOptions(sbGrayedBtns); }, alTop, 0,
         untouched},
        {"another density changes at most the align and no item",
         {{"Position", "2"}, {"PixelsPerInch", otherPpi}, {"Button1", "A,27,3"}, {"Count", "1"}}, nullptr, alBottom, 1,
         untouched},
        {"an older version is ignored by a newer bar",
         {{"Version", "1"}, {"Position", "2"}, {"PixelsPerInch", ppi}, {"Button1", "A,27,3"}, {"Count", "1"}},
         [](TSpeedBar* b) { b->SetVersion(2); }, alTop, 0, untouched},
        {"a bar of version 0 takes any version",
         {{"Version", "5"}, {"PixelsPerInch", ppi}, {"Button1", "A,27,3"}, {"Count", "1"}}, nullptr, alTop, 0,
         onlyA({27, 3})},
        {"coordinates below the offsets are raised to them",
         {{"PixelsPerInch", ppi}, {"Button1", "A,0,0"}, {"Count", "1"}}, nullptr, alTop, 0, onlyA({3, 3})},
        {"coordinates that are no numbers keep the item's own",
         {{"PixelsPerInch", ppi}, {"Button1", "A x,y"}, {"Count", "1"}}, nullptr, alTop, 0, onlyA({3, 3})},
        {"Count 0 leaves every item as it was", {{"PixelsPerInch", ppi}, {"Button1", "A,27,3"}, {"Count", "0"}},
         nullptr, alTop, 0, untouched},
        {"unknown names and empty values are skipped",
         {{"PixelsPerInch", ppi}, {"Button1", "Gone,27,3"}, {"Button2", ""}, {"Button3", "a , 75 , 3"}, {"Count", "3"}},
         nullptr, alTop, 0, onlyA({75, 3})},
        {"a thickness below one row of buttons is passed over",
         {{"PixelsPerInch", ppi}, {"Width", "5"}}, [](TSpeedBar* b) { b->SetOptions(b->Options() | sbAllowResize); },
         alTop, 0, [](LayoutFixture& f) { EXPECT_EQ(f.bar->height(), 29); }},
        {"a thickness beyond the parent is cut to it",
         {{"PixelsPerInch", ppi}, {"Width", "100000"}}, [](TSpeedBar* b) { b->SetOptions(b->Options() | sbAllowResize); },
         alTop, 0, [](LayoutFixture& f) { EXPECT_EQ(f.bar->height(), 300); }},
        {"a damaged count reads no further than the values stored",
         {{"PixelsPerInch", ppi}, {"Button1", "A,27,3"}, {"Count", "2147483647"}}, nullptr, alTop, 0, onlyA({27, 3})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row runs on a fresh ini-backed fixture so rows do not affect each other.
        LayoutFixture f(false);
        if (row.prepare) row.prepare(f.bar);
        // Reset after prepare so that changes prepare makes, such as SetPosition, are not counted.
        f.posChanged = 0;
        f.Write(row.values);
        // The load must tolerate every damaged or foreign value without throwing.
        EXPECT_NO_THROW(f.bar->LoadFromIni(f.Store(), f.Section()));
        EXPECT_EQ(f.bar->Align(), row.align);
        EXPECT_EQ(f.posChanged, row.posChanged);
        row.check(f);
    }
}

TEST_P(SpeedBarLayout, FormStorageSavesAndRestoresTheBarWithItsForm) {
    const bool registry = GetParam();
    TFreshConfig config;
    TTempDir dir;
    // Both forms use the same file or key and the section Root, so the second form reads what the
    // first one saved.
    auto makeStorage = [&](QWidget* form) {
        auto* storage = new TFormStorage(form);
        storage->SetUseRegistry(registry);
        storage->SetIniFileName(registry ? "Software\\Test" : dir.File("form.ini"));
        storage->SetIniSection("Root");
        return storage;
    };
    auto makeBar = [](QWidget* form, TFormPlacement* storage) {
        auto* bar = new TSpeedBar(form);
        bar->setObjectName("Bar");
        for (const char* name : {"A", "B"}) {
            auto* item = new TSpeedItem(form);
            item->setObjectName(name);
            bar->AddItem(0, item);
            bar->PlaceItem(item, name[0] == 'A' ? 3 : 27, 3);
        }
        // SetIniStorage makes the bar save and load its layout with the form's storage, under a
        // section nested inside Root.
        bar->SetIniStorage(storage);
        return bar;
    };
    {
        QWidget form;
        form.resize(300, 200);
        TSpeedBar* bar = makeBar(&form, makeStorage(&form));
        form.show();
        bar->FindItemByName("A")->SetVisible(false);
        // Closing the form saves its layout, with A hidden.
        form.close();
    }
    QWidget form;
    form.resize(300, 200);
    TSpeedBar* bar = makeBar(&form, makeStorage(&form));
    // Nothing for a bar without a name.
    auto* unnamed = new TSpeedBar(&form);
    // A bar with no object name shares the storage but writes nothing: no Count appears under
    // Root\QWidget.
    unnamed->SetIniStorage(bar->IniStorage());
    form.show();
    // The second form's show loads the saved layout, so A is hidden and B visible.
    EXPECT_FALSE(bar->FindItemByName("A")->Visible());
    EXPECT_TRUE(bar->FindItemByName("B")->Visible());
    TIniObject store;
    std::unique_ptr<TIniFile> ini;
    std::unique_ptr<TRegIniFile> reg;
    if (registry)
        store = (reg = std::make_unique<TRegIniFile>("Software\\Test")).get();
    else
        store = (ini = std::make_unique<TIniFile>(dir.File("form.ini"))).get();
    // Only B was visible when saved, so it is Button1.
    EXPECT_EQ(AppUtils::IniReadString(store, "Root\\QWidgetBar", "Button1", ""), "B,27,3");
    EXPECT_EQ(AppUtils::IniReadInteger(store, "Root\\QWidget", "Count", -1), -1);
}
