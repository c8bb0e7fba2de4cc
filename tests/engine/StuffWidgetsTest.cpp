#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

#include "TestUtil.h"
#include "engine/Setup.h"
#include "engine/pickers/StuffWidgets.h"
#include "platform/Registry.h"

TEST(StuffWidgetsTest, CenterDialogOverCentresOnlyWhenTheSettingIsOn) {
    TFreshConfig cfg;
    QWidget form, dialog;
    form.setGeometry(100, 200, 400, 300);
    dialog.setGeometry(0, 0, 100, 50);
    CenterDialogOver(&dialog, &form);  // on by default
    const QRect f = form.frameGeometry(), d = dialog.frameGeometry();
    EXPECT_EQ(d.left(), f.left() + f.width() / 2 - d.width() / 2);
    EXPECT_EQ(d.top(), f.top() + f.height() / 2 - d.height() / 2);

    TRegIniFile(Setup::GetRegistryKeyPath()).WriteBool("Settings", "CenterDialogs", false);
    dialog.move(5, 6);
    CenterDialogOver(&dialog, &form);
    EXPECT_EQ(dialog.frameGeometry().topLeft(), QPoint(5, 6));
}

// A dialog whose size still comes from its layout (never shown, never resized) is centred at the
// size it will show with, not at the default size it has before its layout first runs.
TEST(StuffWidgetsTest, CenterDialogOverCentresANewDialogAtItsLaidOutSize) {
    TFreshConfig cfg;
    QWidget form, dialog;
    form.setGeometry(0, 0, 1200, 800);
    auto* layout = new QHBoxLayout(&dialog);
    layout->addWidget(new QLabel(QString(120, QLatin1Char('x'))));
    CenterDialogOver(&dialog, &form);
    const QRect d = dialog.frameGeometry();
    EXPECT_GE(d.width(), dialog.sizeHint().width());
    EXPECT_EQ(d.left(), 600 - d.width() / 2);
}
