#pragma once
// Pictures drawn for the program: the application icon, the splash and about pictures, the
// tip-of-the-day bulb and the tool-bar glyphs.

#include <QIcon>
#include <QPixmap>
#include <QString>

QIcon VelmoraIcon();
QPixmap SplashPicture();
QPixmap AboutPicture();
QPixmap TipBulbPicture();

// A tool-bar glyph for a button's component name (a lettered glyph for names without one).
QIcon ToolGlyph(const QString& componentName);
