/*
 * Gives an icon to show and a size to lay it out by, using the application style's standard
 * desktop icon and large-icon size when the given icon has no images.
 */
#include "ClipIcon.h"

#include <QApplication>
#include <QStyle>

namespace ClipIcon {

QIcon MakeIconHandle(const QIcon& icon) {
    // An icon that is null or has no available sizes is replaced.
    if (icon.isNull() || icon.availableSizes().isEmpty()) return QApplication::style()->standardIcon(QStyle::SP_DesktopIcon);
    return icon;
}

void GetIconSize(const QIcon& icon, int& width, int& height) {
    const auto sizes = icon.availableSizes();
    if (!sizes.isEmpty() && sizes.first().isValid()) {
        width = sizes.first().width();
        height = sizes.first().height();
        return;
    }
    int s = QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
    width = height = s;
}

}  // namespace ClipIcon
