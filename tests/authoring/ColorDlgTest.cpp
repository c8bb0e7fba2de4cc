/*
 * Checks TCSSColorDlg, which shows one colour as three 0..255 scroll bars and four notation texts
 * (#rgb, #rrggbb, rgb() with numbers, rgb() with percentages), keeping bars and texts in step, and
 * opens on the notation the given text uses. EditCSSColor runs it modally and returns the checked
 * notation's text on OK.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

#include "authoring/krvcss.h"
#include "authoring/ui/ColorDlg.h"
#include "platform/Dialogs.h"

namespace {
// Returns the index of the checked notation radio, or -1 when none is checked.
int Checked(const TCSSColorDlg& d) {
    for (int i = 0; i < 4; ++i)
        if (d.NotationRadio(i)->isChecked()) return i;
    return -1;
}
}  // namespace

TEST(CSSColorDlg, OpensOnTheTextsFormAndValue) {
    const struct {
        const char* Text;
        int Notation;
    } cases[] = {{"#abc", 0}, {"#aabbcc", 1}, {"rgb(1, 2, 3)", 2}, {"rgb(1%, 2%, 3%)", 3}, {"red", 1}, {"", 1}};
    for (const auto& c : cases) {
        TCSSColorDlg d;
        d.SetColor(c.Text, CSSToColor(c.Text));
        EXPECT_EQ(Checked(d), c.Notation) << c.Text;
    }
    TCSSColorDlg d;
    d.SetColor("#abc", CSSToColor("#abc"));
    // "#abc" doubles each digit: aa is 170, bb is 187 and cc is 204.
    EXPECT_EQ(d.Bar(0)->value(), 170);
    EXPECT_EQ(d.Bar(1)->value(), 187);
    EXPECT_EQ(d.Bar(2)->value(), 204);
    EXPECT_EQ(d.NotationEdit(0)->text(), "#abc");
    EXPECT_EQ(d.NotationEdit(1)->text(), "#aabbcc");
    EXPECT_EQ(d.NumberEdit(1)->text(), "187");
    EXPECT_EQ(d.ColorText(), "#abc");
    EXPECT_EQ(d.Bar(0)->singleStep(), 16);  // "#rgb" moves a digit at a time
    d.NotationRadio(2)->click();
    // The integer notation steps by one, with a page step of 16.
    EXPECT_EQ(d.Bar(0)->singleStep(), 1);
    EXPECT_EQ(d.Bar(0)->pageStep(), 16);
    EXPECT_EQ(d.ColorText(), "rgb(170, 187, 204)");
}

TEST(CSSColorDlg, PercentNotation) {
    TCSSColorDlg d;
    d.SetColor("white", CSSToColor("white"));
    EXPECT_EQ(d.NotationEdit(3)->text(), "rgb(100%, 100%, 100%)");
    d.SetColor("maroon", CSSToColor("maroon"));
    // Maroon's red channel 128 gives 128/255, about 50.2%, shown rounded as 50%.
    EXPECT_EQ(d.NotationEdit(3)->text(), "rgb(50%, 0%, 0%)");
}

TEST(CSSColorDlg, LockMovesTheOtherBarsWhileTheyStayInside) {
    TCSSColorDlg d;
    d.SetColor("rgb(10, 100, 250)", RGB(10, 100, 250));
    d.LockBox()->setChecked(true);
    // With the lock on, bar 0 going from 10 to 20 adds 10 to the others: 100 becomes 110, but 250
    // would become 260, so that bar stays.
    d.Bar(0)->setValue(20);
    EXPECT_EQ(d.Bar(1)->value(), 110);
    EXPECT_EQ(d.Bar(2)->value(), 250);  // 260 is outside 0..255
    EXPECT_EQ(d.NotationEdit(2)->text(), "rgb(20, 110, 250)");
    d.Bar(0)->setValue(10);  // back down: 100 again; 240 lies inside
    EXPECT_EQ(d.Bar(1)->value(), 100);
    EXPECT_EQ(d.Bar(2)->value(), 240);
    d.LockBox()->setChecked(false);
    // Unlocked, moving bar 0 leaves the others where they are.
    d.Bar(0)->setValue(0);
    EXPECT_EQ(d.Bar(1)->value(), 100);
}

// The real dialog in its own modal loop: the user moves a bar and presses OK.
TEST(CSSColorDlg, RealDialogAcceptsTheCheckedNotation) {
    TCSSColorDlg d;
    d.SetColor("#102030", CSSToColor("#102030"));
    // The zero-delay timer fires only once exec has started its modal loop, so the bar change and
    // OK click happen inside the running dialog.
    QTimer::singleShot(0, &d, [&d] {
        d.Bar(2)->setValue(255);
        d.OKBtn()->click();
    });
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    // The dialog opened in #rrggbb, so the result keeps that form with blue now ff.
    EXPECT_EQ(d.ColorText(), "#1020ff");
}

TEST(CSSColorDlg, EditCSSColorGivesTheTextOnOK) {
    TDialogScript script;
    script.AnswerButton(mrOk);
    script.AnswerButton(mrCancel);
    std::string result = "unchanged";
    // "RED" is read as a colour name regardless of case and returned in #rrggbb form; the Cancel
    // answer then gives false and leaves result as it was.
    EXPECT_TRUE(EditCSSColor("RED", result));
    EXPECT_EQ(result, "#ff0000");
    EXPECT_FALSE(EditCSSColor("#abc", result));
    EXPECT_EQ(result, "#ff0000");
    ASSERT_EQ(script.Shown.size(), 2u);
    EXPECT_EQ(script.Shown[0].Kind, "ShowModal");
}
