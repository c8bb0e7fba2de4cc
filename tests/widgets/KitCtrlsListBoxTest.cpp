// The list boxes: radio mode, toggling by mouse and keys, disabled items, states carried through
// sorting and moves, the settings round trip, the horizontal extent and the index errors.

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QtTest/QTest>

#include "TestUtil.h"
#include "platform/IniFiles.h"
#include "platform/SysUtils.h"
#include "widgets/AppUtils.h"
#include "widgets/KitCtrls.h"
#include "widgets/Placemnt.h"

namespace {

// Builds a visible 200x200 check list box on a form so that ItemRect and mouse positions are real.
// Loaded() runs after the items are added; radio mode checks item 0 only at that point.
struct ListFixture {
    QWidget form;
    TKitCheckListBox* list;
    explicit ListFixture(std::initializer_list<const char*> items, TCheckKind kind = ckCheckBoxes) {
        form.setObjectName(QStringLiteral("TestForm"));
        form.resize(300, 300);
        list = new TKitCheckListBox(&form);
        list->setObjectName(QStringLiteral("Checks"));
        list->setGeometry(0, 0, 200, 200);
        list->SetCheckKind(kind);
        for (const char* s : items) list->Items().Add(s);
        list->Loaded();
        form.show();
    }
    // A click in the check column of an item.
    void ClickCheck(int i) {
        const QRect r = list->ItemRect(i);
        // Clicks at half the check column's width from the item's left edge, at the item's
        // vertical centre, so the click lands on the check rather than on the text.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.left() + list->CheckColumnWidth() / 2, r.center().y()));
    }
    void Key(int i, char ch) {
        // The key goes to whichever row is current, so the row is made current first.
        list->setCurrentRow(i);
        QTest::keyClick(list, ch);
    }
    // Collects State(i) as ints so that a whole list can be compared in one EXPECT_EQ against cb*
    // values.
    std::vector<int> States() const {
        std::vector<int> out;
        for (int i = 0; i < list->count(); ++i) out.push_back(list->State(i));
        return out;
    }
};

}  // namespace

TEST(KitCheckListBox, RadioModeChecksItemZeroAfterLoadingAndKeepsOneChecked) {
    ListFixture f({"a", "b", "c"}, ckRadioButtons);
    EXPECT_EQ(f.States(), (std::vector<int>{cbChecked, cbUnchecked, cbUnchecked}));
    EXPECT_EQ(f.list->CheckedIndex(), 0);
    f.ClickCheck(0);  // the checked item stays checked
    EXPECT_EQ(f.list->CheckedIndex(), 0);
    // Unchecking the only checked item in radio mode is refused, because it would leave nothing
    // checked.
    f.list->SetChecked(0, false);
    EXPECT_TRUE(f.list->Checked(0));
    f.list->SetAllowGrayed(true);  // no effect in radio mode
    // Clicking item 2 moves the single check from item 0 to item 2.
    f.ClickCheck(2);
    EXPECT_EQ(f.States(), (std::vector<int>{cbUnchecked, cbUnchecked, cbChecked}));
    f.list->SetState(1, cbGrayed);  // reads as unchecked, checks nothing
    EXPECT_EQ(f.list->CheckedIndex(), 2);
    int clicks = 0;
    f.list->OnClickCheck = [&](TObject*) { ++clicks; };
    f.Key(1, '-');  // '+' and '-' change nothing in radio mode, but still report
    f.Key(1, '+');
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(f.list->CheckedIndex(), 2);
    // Space on the current row checks it, which moves the check from 2 to 1.
    f.Key(1, ' ');
    EXPECT_EQ(f.list->CheckedIndex(), 1);
}

TEST(KitCheckListBox, TogglingCyclesThroughGrayedAndReportsEachChange) {
    ListFixture f({"one", "two"});
    f.list->SetAllowGrayed(true);
    std::vector<int> changed;
    int clicks = 0;
    f.list->OnStateChange = [&](TObject*, int i) { changed.push_back(i); };
    f.list->OnClickCheck = [&](TObject*) { ++clicks; };
    std::vector<int> seen;
    for (int n = 0; n < 3; ++n) {
        f.ClickCheck(1);
        seen.push_back(f.list->State(1));
    }
    // With AllowGrayed, each click moves unchecked to grayed, grayed to checked and checked back
    // to unchecked.
    EXPECT_EQ(seen, (std::vector<int>{cbGrayed, cbChecked, cbUnchecked}));
    f.list->SetAllowGrayed(false);
    f.Key(0, ' ');
    EXPECT_EQ(f.list->State(0), cbChecked);
    // Four clicks are counted: three mouse toggles and one Space.
    EXPECT_EQ(clicks, 4);
    // OnStateChange reports the changed index each time: item 1 three times, then item 0.
    EXPECT_EQ(changed, (std::vector<int>{1, 1, 1, 0}));
    f.list->SetState(0, cbChecked);  // no change: no event
    EXPECT_EQ(changed.size(), 4u);
    // A click beside the check column selects without toggling.
    const QRect r = f.list->ItemRect(1);
    // Five pixels in from the item's right edge is outside the check column, so the click selects
    // row 1 and leaves its state alone.
    QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 5, r.center().y()));
    EXPECT_EQ(f.list->State(1), cbUnchecked);
    EXPECT_EQ(f.list->ItemIndex(), 1);
}

TEST(KitCheckListBox, DisabledItemsIgnoreClicksSpacePlusAndMinus) {
    struct Input {
        const char* name;
        std::function<void(ListFixture&)> act;
    } inputs[] = {{"click", [](ListFixture& f) { f.ClickCheck(1); }},
                  {"space", [](ListFixture& f) { f.Key(1, ' '); }},
                  {"plus", [](ListFixture& f) { f.Key(1, '+'); }},
                  {"minus", [](ListFixture& f) { f.Key(1, '-'); }}};
    // Four inputs times two starting states give eight fresh fixtures, so nothing carries over
    // from one input to the next.
    for (const Input& in : inputs) {
        for (TCheckBoxState start : {cbUnchecked, cbChecked}) {
            ListFixture f({"enabled", "disabled"});
            f.list->SetState(1, start);
            f.list->SetEnabledItem(1, false);
            in.act(f);
            EXPECT_EQ(f.list->State(1), start) << in.name;
        }
    }
    // The enabled item next to it follows '+' and '-'.
    ListFixture f({"enabled", "disabled"});
    f.list->SetEnabledItem(1, false);
    f.Key(1, '+');
    // The '+' sent while disabled row 1 is current still checks enabled item 0 and leaves item 1
    // unchecked.
    EXPECT_EQ(f.States(), (std::vector<int>{cbChecked, cbUnchecked}));
    f.list->ApplyState(cbGrayed, false);  // not only the enabled ones
    EXPECT_EQ(f.States(), (std::vector<int>{cbGrayed, cbGrayed}));
}

TEST(KitCheckListBox, SortingMovingAndExchangingCarryStatesEnabledFlagsAndData) {
    ListFixture f({"pear", "Apple", "banana"});
    int data = 7;
    f.list->Items().SetObjects(0, &data);
    f.list->SetState(0, cbChecked);
    f.list->SetState(2, cbGrayed);
    f.list->SetEnabledItem(2, false);
    // Before sorting: pear checked and holding data, Apple unchecked, banana grayed and disabled.
    // State, enabled flag and object must move with each string.
    f.list->SetSorted(true);
    EXPECT_EQ(f.list->Items().ToVector(), (std::vector<std::string>{"Apple", "banana", "pear"}));
    EXPECT_EQ(f.States(), (std::vector<int>{cbUnchecked, cbGrayed, cbChecked}));
    EXPECT_FALSE(f.list->EnabledItem(1));
    EXPECT_EQ(f.list->Items().Objects(2), &data);
    // With sorting on, "cherry" goes in between banana and pear at index 2, and it starts
    // unchecked.
    EXPECT_EQ(f.list->Items().Add("cherry"), 2);  // sorted in
    EXPECT_EQ(f.list->State(2), cbUnchecked);
    f.list->SetSorted(false);
    // Move(3, 0) turns Apple, banana, cherry, pear into pear, Apple, banana, cherry. Exchange(1,
    // 3) then swaps Apple and cherry, and each state follows its string.
    f.list->Items().Move(3, 0);
    f.list->Items().Exchange(1, 3);
    EXPECT_EQ(f.list->Items().ToVector(), (std::vector<std::string>{"pear", "cherry", "banana", "Apple"}));
    EXPECT_EQ(f.States(), (std::vector<int>{cbChecked, cbUnchecked, cbGrayed, cbUnchecked}));
    EXPECT_EQ(f.list->Items().Objects(0), &data);
}

TEST(KitCheckListBox, StatesGoToTheStoreAndComeBack) {
    TTempDir dir;
    const std::string ini = dir.File("states.ini");
    {
        ListFixture f({"a", "b", "c"});
        auto* placement = new TFormPlacement(&f.form);
        placement->SetIniFileName(ini);
        placement->SetIniSection("Main");
        f.list->SetIniStorage(placement);
        f.list->SetState(1, cbChecked);
        f.list->SetState(2, cbGrayed);
        // The file does not exist yet; restoring from it must leave the states set above, which
        // the saved Item2 value then shows.
        placement->RestoreFormPlacement();
        placement->SaveFormPlacement();
        // The list's values sit in a subsection named after the placement's section, a backslash
        // and the list's default section.
        const std::string section = "Main\\" + AppUtils::GetDefaultSection(f.list);
        TIniFile file(ini);
        EXPECT_EQ(file.ReadString(section, "Count", ""), "3");
        // Item2 holds the stored value of the grayed third item.
        EXPECT_EQ(file.ReadString(section, "Item2", ""), "2");
    }
    struct Case {
        std::initializer_list<const char*> items;
        TCheckKind kind;
        std::vector<int> states;
    } cases[] = {
        {{"a", "b", "c", "d"}, ckCheckBoxes, {cbUnchecked, cbChecked, cbGrayed, cbUnchecked}},
        {{"a", "b"}, ckCheckBoxes, {cbUnchecked, cbChecked}},  // at most the items there are
        // Radio mode stops after the first checked item.
        {{"a", "b", "c"}, ckRadioButtons, {cbUnchecked, cbChecked, cbUnchecked}},
    };
    for (const Case& c : cases) {
        ListFixture f(c.items, c.kind);
        // The placement is created with the form as its parent, so it is deleted with the
        // fixture's form.
        auto* placement = new TFormPlacement(&f.form);
        placement->SetIniFileName(ini);
        placement->SetIniSection("Main");
        f.list->SetIniStorage(placement);
        placement->RestoreFormPlacement();
        EXPECT_EQ(f.States(), c.states) << c.items.size() << " " << c.kind;
    }
}

TEST(KitCustomListBox, TheHorizontalExtentFollowsTheWidestItem) {
    QWidget form;
    auto* list = new TKitCustomListBox(&form);
    list->setGeometry(0, 0, 100, 100);
    list->SetAutoScroll(true);
    list->Items().Add("short");
    std::string wide;
    while (list->fontMetrics().horizontalAdvance(QString::fromStdString(wide)) < 300) wide += "W";
    list->Items().Add(wide);
    form.show();
    // The extent is checked only after the queued events have been processed.
    QCoreApplication::processEvents();
    EXPECT_GE(list->HorizontalExtent(), 300);
    EXPECT_GT(list->horizontalScrollBar()->maximum(), 0);
    list->Items().Delete(1);
    QCoreApplication::processEvents();
    // With only "short" left, the extent shrinks below the list's width and the horizontal scroll
    // range drops to zero.
    EXPECT_LT(list->HorizontalExtent(), 100);
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    list->Items().Add(wide);
    list->SetAutoScroll(false);
    QCoreApplication::processEvents();
    // With auto scroll off, the extent is 0 even though the wide item is back.
    EXPECT_EQ(list->HorizontalExtent(), 0);
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
}

TEST(KitCustomListBox, IndexesOutsideTheItemsAreReported) {
    QWidget form;
    auto* list = new TKitCustomListBox(&form);
    list->setGeometry(0, 0, 100, 200);
    list->Items().Add("a");
    list->Items().Add("b");
    form.show();
    try {
        list->Items().Get(5);
        ADD_FAILURE() << "no error";
    } catch (const EListError& e) {
        // The message carries the bad index, here 5 for a two-item list.
        EXPECT_STREQ(e.what(), "List index out of bounds (5)");
    }
    EXPECT_THROW(list->Selected(-1), EListError);
    EXPECT_THROW(list->Items().Insert(3, "x"), EListError);
    const QRect second = list->ItemRect(1);
    EXPECT_EQ(list->ItemAtPos(second.center(), true), 1);
    const QRect below = list->ItemRect(2);
    // ItemRect(2), one past the last item, still gives the row just below item 1, while
    // ItemRect(3) is empty.
    EXPECT_EQ(below.top(), second.bottom() + 1);
    EXPECT_TRUE(list->ItemRect(3).isEmpty());
    EXPECT_EQ(list->ItemAtPos(below.center(), true), -1);
    // The second argument decides that case: true returns -1 for the point below the items, while
    // false returns the count, 2.
    EXPECT_EQ(list->ItemAtPos(below.center(), false), 2);
    EXPECT_EQ(list->ItemAtPos(QPoint(-5, 5), false), -1);
    // IndexOf ignores case: "B" finds "b".
    EXPECT_EQ(list->Items().IndexOf("B"), 1);
}

TEST(KitCheckListBox, EachKindDrawsItsCheck) {
    for (TCheckKind kind : {ckCheckBoxes, ckRadioButtons, ckCheckMarks}) {
        ListFixture f({"on", "off"}, kind);
        f.list->SetState(0, cbChecked);
        f.list->SetState(1, cbUnchecked);
        // The viewport is grabbed, and the check columns of the checked and unchecked rows are
        // compared.
        const QImage shot = f.list->viewport()->grab().toImage();
        const int w = f.list->CheckColumnWidth();
        auto column = [&](int i) {
            const QRect r = f.list->ItemRect(i);
            return shot.copy(QRect(r.left(), r.top(), w, r.height()));
        };
        EXPECT_NE(column(0), column(1)) << kind;
        // The item width must cover the check column plus the width of "onx", more than the
        // caption "on" alone.
        EXPECT_GE(f.list->GetItemWidth(0), w + f.list->fontMetrics().horizontalAdvance(QStringLiteral("onx")));
    }
}
