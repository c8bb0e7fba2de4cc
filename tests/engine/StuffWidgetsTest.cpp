#include <gtest/gtest.h>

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
