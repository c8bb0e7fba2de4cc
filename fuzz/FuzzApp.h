#pragma once
// A widget application on the offscreen platform, made once, for the fuzz targets whose readers
// take a window.

#include <QApplication>

inline void FuzzWidgetApp() {
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
}
