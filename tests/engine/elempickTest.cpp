/*
 * Tests the attribute menus and the element picker dialog against small tables. BuildAttributeMenu
 * replaces a menu's items with the attributes that apply to an element. Attributes with known
 * values get a submenu whose clicks report attribute and value, and the others report the
 * attribute alone. TElementPicker builds a start tag from the chosen element, adds attributes
 * chosen from its menu, and keeps an end tag only for elements that are not Empty.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "TestUtil.h"
#include "engine/attrtab.h"
#include "engine/elemtab.h"
#include "engine/pickers/elempick.h"
#include "engine/pickers/tagmenu.h"
#include "platform/Win1252.h"

namespace {

// A has HREF and TARGET through inclusive rows, and FONT has SIZE and FACE. The exclusive CLASS
// row admits every element except BR. BR is Empty.
struct PickerTables : ::testing::Test {
    void SetUp() override {
        dir.Write("elements.txt", "A\t\t\tAnchor\nBR\tE\t\tLine break\nFONT\t\tD\tFont\n");
        dir.Write("attributes.txt", "HREF\t+\tA\t%URI;\n"
                                    "TARGET\t+\tA\t%FrameTarget;\n"
                                    "SIZE\t+\tFONT\tCDATA\n"
                                    "FACE\t+\tFONT\tCDATA\n"
                                    "CLASS\t\tBR\tCDATA\n");
        ASSERT_TRUE(LoadElementTable(dir.File("elements.txt")));
        ASSERT_TRUE(LoadAttributeTable(dir.File("attributes.txt")));
    }
    TTempDir dir;
};

// Returns the first action whose text matches exactly, or nullptr.
QAction* FindAction(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

QStringList Texts(QMenu* menu) {
    QStringList t;
    for (QAction* a : menu->actions()) t << a->text();
    return t;
}

}  // namespace

// The value callback gets attribute and value, and the attribute callback gets a bare attribute
// name.
TEST_F(PickerTables, TheAttributeMenuOffersValuesAndBareAttributes) {
    QMenu menu;
    std::vector<std::string> clicks;
    auto onValue = [&](const std::string& a, const std::string& v) { clicks.push_back(a + "=" + v); };
    auto onAttr = [&](const std::string& a) { clicks.push_back(a); };
    // This stale item must be gone after the build.
    menu.addAction("stale");
    BuildAttributeMenu(&menu, "a", onValue, onAttr);
    // The order follows the attribute table. CLASS appears because its exclusive row does not list
    // A.
    EXPECT_EQ(Texts(&menu), (QStringList{"HREF", "TARGET", "CLASS"}));
    QAction* target = FindAction(&menu, "TARGET");
    ASSERT_TRUE(target && target->menu());
    // %FrameTarget; gives the four fixed frame-target values.
    EXPECT_EQ(Texts(target->menu()), (QStringList{"_blank", "_self", "_parent", "_top"}));
    FindAction(target->menu(), "_top")->trigger();
    FindAction(&menu, "HREF")->trigger();
    EXPECT_EQ(clicks, (std::vector<std::string>{"TARGET=_top", "HREF"}));

    BuildAttributeMenu(&menu, "FONT", onValue, onAttr);  // rebuilt: the old items are gone
    QAction* size = FindAction(&menu, "SIZE");
    ASSERT_TRUE(size && size->menu());
    EXPECT_EQ(size->menu()->actions().size(), 21);
    qsizetype submenus = 0;
    for (QAction* a : menu.actions()) submenus += a->menu() ? 1 : 0;
    // The count of direct child menus equals the current submenus, so the submenus of the first
    // build were deleted.
    EXPECT_EQ(menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(), submenus);  // old ones freed
}

// Each menu holds 25 fonts followed by a "More" submenu with the rest. So 60 fonts split into 25,
// 25 and 10.
TEST(TagMenuTest, FontsComeTwentyFiveAtATimeWithMoreForTheRest) {
    QMenu menu;
    std::vector<std::string> fonts;
    for (int i = 1; i <= 60; ++i) fonts.push_back("Font " + std::to_string(i) + (i == 60 ? " & Co" : ""));
    std::string chosen;
    AddFontValueItems(&menu, "FACE", fonts, [&](const std::string& a, const std::string& v) { chosen = a + "=" + v; });
    ASSERT_EQ(menu.actions().size(), 26);
    EXPECT_EQ(menu.actions()[0]->text(), "Font 1");
    QMenu* more = menu.actions()[25]->menu();
    ASSERT_TRUE(more);
    EXPECT_EQ(menu.actions()[25]->text(), "More");
    ASSERT_EQ(more->actions().size(), 26);
    EXPECT_EQ(more->actions()[0]->text(), "Font 26");
    QMenu* last = more->actions()[25]->menu();
    ASSERT_TRUE(last);
    ASSERT_EQ(last->actions().size(), 10);
    // Qt reads "&" in action text as a shortcut marker, so the label doubles it. The callback
    // still gets the font name unchanged.
    EXPECT_EQ(last->actions()[9]->text(), "Font 60 && Co");
    last->actions()[9]->trigger();
    EXPECT_EQ(chosen, "FACE=Font 60 & Co");
}

// With the picker, choosing an element rewrites the tag text, and attribute clicks insert
// NAME="value" before the closing ">".
TEST_F(PickerTables, ThePickerBuildsTheTagOfTheChosenElement) {
    TElementPicker picker;
    EXPECT_EQ(picker.windowTitle(), "HTML Elements");
    picker.SelectElement(0);
    EXPECT_EQ(picker.TagText(), "<A>");
    EXPECT_EQ(picker.StartTag, "<A>");
    EXPECT_EQ(picker.EndTag, "</A>");

    picker.AttributesButtonClick();
    QMenu* menu = picker.AttributeMenu();
    FindAction(menu, "HREF")->trigger();
    // A bare attribute is inserted with empty quotes.
    EXPECT_EQ(picker.TagText(), "<A HREF=\"\">");
    FindAction(FindAction(menu, "TARGET")->menu(), "_blank")->trigger();
    EXPECT_EQ(picker.TagText(), "<A HREF=\"\" TARGET=\"_blank\">");
    menu->hide();

    // Accepting takes the start tag from the text as typed. The end tag still comes from the
    // chosen element.
    picker.SetTagText("<A HREF=\"x.htm\">");  // typed by hand
    picker.accept();
    EXPECT_EQ(picker.result(), 1);
    EXPECT_EQ(picker.StartTag, "<A HREF=\"x.htm\">");
    EXPECT_EQ(picker.EndTag, "</A>");
}

// BR is Empty in the table, so it gets no end tag.
TEST_F(PickerTables, AnElementWithoutClosingTagGivesNoEndTag) {
    TElementPicker picker;
    picker.SelectElement(1);
    EXPECT_EQ(picker.StartTag, "<BR>");
    EXPECT_EQ(picker.EndTag, "");
    picker.AttrClick("CLASS");
    EXPECT_EQ(picker.TagText(), "<BR CLASS=\"\">");
    // StartTag already follows each change to the tag text, so rejecting the dialog does not undo
    // it.
    picker.reject();
    EXPECT_EQ(picker.StartTag, "<BR CLASS=\"\">");
}

TEST_F(PickerTables, AttributesWithoutASelectionOrTagChangeNothing) {
    TElementPicker picker;
    // With no element chosen, only attributes from exclusive rows are offered, because no
    // inclusive row can admit an empty name.
    picker.AttributesButtonClick();  // no element: the attributes that refuse none
    EXPECT_EQ(Texts(picker.AttributeMenu()), (QStringList{"CLASS"}));
    picker.AttributeMenu()->hide();
    // With no tag text, attribute and value clicks leave the text empty.
    picker.AttrClick("CLASS");
    picker.ValueClick("CLASS", "x");
    EXPECT_EQ(picker.TagText(), "");
}
