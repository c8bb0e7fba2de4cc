#include "StuffWidgets.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "engine/Setup.h"
#include "platform/Registry.h"

void CenterDialogOver(QWidget* Dialog, QWidget* Form) {
    if (!Dialog || !Form) return;
    TRegIniFile ini(Setup::GetRegistryKeyPath(), KEY_READ);
    if (!ini.ReadBool("Settings", "CenterDialogs", true)) return;
    // A dialog not yet shown has the default size until its layout first runs: centre it at the
    // size it will show with.
    if (!Dialog->isVisible() && !Dialog->testAttribute(Qt::WA_Resized)) Dialog->adjustSize();
    const QRect f = Form->frameGeometry();
    const QRect d = Dialog->frameGeometry();
    Dialog->move(f.left() + f.width() / 2 - d.width() / 2, f.top() + f.height() / 2 - d.height() / 2);
}

void CenterOnScreen(QWidget* Form) {
    if (!Form) return;
    QScreen* screen = Form->screen() ? Form->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect s = screen->geometry();
    const QRect f = Form->frameGeometry();
    Form->move(s.left() + s.width() / 2 - f.width() / 2, s.top() + s.height() / 2 - f.height() / 2);
}
