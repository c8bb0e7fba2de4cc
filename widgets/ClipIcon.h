#pragma once
// The least the menus need of the imaging tools' icon helpers.

#include <QIcon>

namespace ClipIcon {
// An icon with no images gives the system's default application icon; otherwise the icon
// itself (shared, so the caller may drop it after measuring).
QIcon MakeIconHandle(const QIcon& icon);
// The icon's size: its first image's size, or the standard icon size when it has none.
void GetIconSize(const QIcon& icon, int& width, int& height);
}  // namespace ClipIcon
