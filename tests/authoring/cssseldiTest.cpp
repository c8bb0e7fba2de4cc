/*
 * Tests the new-selector dialog. SetSelectors fills the element combo and gathers class and ID
 * names from the given selectors. Each mode has a radio button that enables only that mode's
 * combo, and SelectorText joins the element with the mode's part, which the preview label also
 * shows.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "authoring/ui/cssseldi.h"

namespace {
std::vector<std::string> Items(QComboBox* c) {
    std::vector<std::string> out;
    for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i).toStdString());
    return out;
}
}  // namespace

TEST(CSSSelDialog, OffersElementsClassesIDsAndPseudoClasses) {
    TCSSSelDialog d;
    EXPECT_EQ(d.windowTitle(), "New Selector");
    TStringList sel{"P.note", "H1", "DIV#main", ".warn"};
    d.SetSelectors(sel);
    // The element list has 91 names, from A to VAR, and the contextual combo offers the same
    // count.
    ASSERT_EQ(d.SelectorsCombo()->count(), 91);
    EXPECT_EQ(d.SelectorsCombo()->itemText(0), "A");
    EXPECT_EQ(d.SelectorsCombo()->itemText(90), "VAR");
    EXPECT_EQ(d.ModeCombo(TCSSSelDialog::smContextual)->count(), 91);
    // Class names come from "P.note" and ".warn" and ID names from "DIV#main"; H1 adds neither.
    EXPECT_EQ(Items(d.ModeCombo(TCSSSelDialog::smClass)), (std::vector<std::string>{"warn", "note"}));
    EXPECT_EQ(Items(d.ModeCombo(TCSSSelDialog::smID)), (std::vector<std::string>{"main"}));
    EXPECT_EQ(Items(d.ModeCombo(TCSSSelDialog::smPseudo)),
              (std::vector<std::string>{"link", "visited", "active", "first-line", "first-letter"}));
    EXPECT_TRUE(d.ModeRadio(TCSSSelDialog::smSimple)->isChecked());
    for (auto m : {TCSSSelDialog::smClass, TCSSSelDialog::smID, TCSSSelDialog::smContextual, TCSSSelDialog::smPseudo})
        EXPECT_FALSE(d.ModeCombo(m)->isEnabled());
    d.ModeRadio(TCSSSelDialog::smID)->click();
    EXPECT_TRUE(d.ModeCombo(TCSSSelDialog::smID)->isEnabled());
    EXPECT_FALSE(d.ModeCombo(TCSSSelDialog::smClass)->isEnabled());
    // SelectorText stays empty until a combo is edited, even after the mode changes.
    EXPECT_EQ(d.SelectorText(), "");  // nothing changed yet
}

TEST(CSSSelDialog, SelectorTextPerMode) {
    const struct {
        TCSSSelDialog::TMode Mode;
        const char* Other;
        const char* Selector;
    } cases[] = {{TCSSSelDialog::smSimple, "", "P"},
                 {TCSSSelDialog::smClass, "note", "P.note"},
                 {TCSSSelDialog::smID, "intro", "P#intro"},
                 {TCSSSelDialog::smContextual, "EM", "P EM"},
                 {TCSSSelDialog::smPseudo, "first-line", "P:first-line"}};
    for (const auto& c : cases) {
        TCSSSelDialog d;
        d.SetSelectors(TStringList{});
        d.ModeRadio(c.Mode)->click();
        // A mode with no combo of its own is passed over by the null check.
        if (QComboBox* other = d.ModeCombo(c.Mode)) other->setEditText(QString::fromLatin1(c.Other));
        d.SelectorsCombo()->setCurrentText("P");
        EXPECT_EQ(d.SelectorText(), c.Selector);
        // Each mode has its own separator: "." for class, "#" for ID, " " for contextual and ":"
        // for pseudo; the label appends two blanks and "{ ... }".
        EXPECT_EQ(d.PreviewLabel()->text().toStdString(), std::string(c.Selector) + "  { ... }");
    }
}

TEST(CSSSelDialog, RealDialogOKGivesTheBuiltSelector) {
    TCSSSelDialog d;
    d.SetSelectors(TStringList{"P.note"});
    // The timer runs once exec has started, so the clicks happen in the modal loop and OK closes
    // it with Accepted.
    QTimer::singleShot(0, &d, [&d] {
        d.ModeRadio(TCSSSelDialog::smClass)->click();
        d.SelectorsCombo()->setCurrentText("DIV");
        // Index 0 of the class combo is "note", the only class given.
        d.ModeCombo(TCSSSelDialog::smClass)->setCurrentIndex(0);
        d.OKBtn()->click();
    });
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_EQ(d.SelectorText(), "DIV.note");
}
