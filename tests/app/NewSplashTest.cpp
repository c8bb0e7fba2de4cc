// The splash window shown while the main window is made.

#include <QLabel>
#include <QScreen>
#include <cstdlib>

#include "AppFixture.h"
#include "app/NewSplash.h"

TEST(SplashBox, IsCentredOnTheScreenAndShownAtOnce) {
    TNewSplashBox splash;
    splash.ShowAndPaint();
    EXPECT_TRUE(splash.isVisible());
    EXPECT_FALSE(splash.Image1()->pixmap().isNull());
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    const QRect screen = splash.screen()->geometry();
    EXPECT_LE(std::abs(splash.geometry().center().x() - screen.center().x()), 1);
}
