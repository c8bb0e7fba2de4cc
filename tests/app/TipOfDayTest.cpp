// The tip of the day dialog.

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "AppFixture.h"
#include "app/TipOfDay.h"
#include "engine/SetupMgr.h"

namespace {

// NextTip returns -1 when the key is absent, so "never written" can be told apart from any stored
// number.
struct TipDialog : AppFixture {
    TSetupManager setup{Setup::GetRegistryKeyPath()};
    std::string Tip(const TTipOfTheDayDlg& d) { return d.TipText()->toPlainText().toStdString(); }
    int NextTip() { return Ini().ReadInteger("Tips", "NextTip", -1); }
};

}  // namespace

// With no stored number, tip 1 is shown, 2 is stored as the next tip, and the startup box starts
// checked.
TEST_F(TipDialog, WithoutNextTipTheFirstTipIsShownAndTwoComesNext) {
    TTipOfTheDayDlg d(setup);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Today's Tip"));
    EXPECT_EQ(Tip(d), "Right-click on an HTML tag to easily add or edit attributes.");
    EXPECT_EQ(NextTip(), 2);
    EXPECT_TRUE(d.CheckBox1()->isChecked());
}

// A stored 8 is past the seven tips, so the dialog wraps to tip 1 and then stores 2.
TEST_F(TipDialog, NextTipEightWrapsToTheFirstTip) {
    Ini().WriteInteger("Tips", "NextTip", 8);
    TTipOfTheDayDlg d(setup);
    EXPECT_EQ(Tip(d), TipString(1));
    EXPECT_EQ(NextTip(), 2);
}

// Starting from 6: Next shows tip 7, the next Next wraps to tip 1, and the stored number follows
// as 2.
TEST_F(TipDialog, NextTipButtonWalksTheCycle) {
    Ini().WriteInteger("Tips", "NextTip", 6);
    TTipOfTheDayDlg d(setup);
    EXPECT_EQ(Tip(d), TipString(6));
    EXPECT_NE(Tip(d).find("editor windowto bring up"), std::string::npos);
    d.NextButton()->click();
    EXPECT_EQ(Tip(d), "Use the Cascading Style Sheet Editor to create common style sheets to use on your web site.");
    d.NextButton()->click();
    EXPECT_EQ(Tip(d), TipString(1));
    EXPECT_EQ(NextTip(), 2);
}

// TipString counts from 1 to 7. Numbers outside that range, such as 0 or 8, give an empty string.
TEST_F(TipDialog, TheTipsAreTheSevenTexts) {
    EXPECT_EQ(TipString(5), "Use Ctrl+Q then [key] for QuickKeys");
    EXPECT_EQ(TipString(4), "You can hold down the Shift key when inserting the paragraph <P> and Heading <Hn> tags.");
    EXPECT_EQ(TipString(0), "");
    EXPECT_EQ(TipString(8), "");
}

// Rejecting the dialog leaves both the setting and the ini value at "1". Only OK writes the box,
// storing "0" for unchecked.
TEST_F(TipDialog, OnlyOkWritesTheStartupCheckBox) {
    {
        TTipOfTheDayDlg d(setup);
        d.CheckBox1()->setChecked(false);
        d.reject();  // closed without OK
    }
    EXPECT_TRUE(setup.ShowTipsAtStartup());
    EXPECT_EQ(Ini().ReadString("Settings", "ShowTipsAtStartup", ""), "1");
    TTipOfTheDayDlg d(setup);
    EXPECT_EQ(d.OKButton()->text(), QStringLiteral("&OK"));
    EXPECT_EQ(d.NextButton()->text(), QStringLiteral("&Next Tip"));
    d.CheckBox1()->setChecked(false);
    d.OKButton()->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(setup.ShowTipsAtStartup());
    EXPECT_EQ(Ini().ReadString("Settings", "ShowTipsAtStartup", ""), "0");
}
