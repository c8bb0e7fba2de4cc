/*
 * Turns the class library's cursor numbers into QCursor values: zero and negative numbers map to
 * fixed Qt shapes, positive ones to cursors registered at run time. SetScreenCursor applies a
 * number to the whole application through Qt's override-cursor stack, keeping at most one entry of
 * its own there.
 */
#include "Cursors.h"

#include <QApplication>
#include <QWidget>
#include <map>

namespace {
std::map<TCursor, QCursor>& Registered() {
    // A function-local static, built on first call, so RegisterCursor works whenever it is first
    // called.
    static std::map<TCursor, QCursor> m;
    return m;
}
TCursor gScreenCursor = crDefault;
}  // namespace

QCursor CursorFor(TCursor c) {
    // Positive numbers are the program's own; one never registered falls back to the arrow.
    if (c > 0) {
        auto it = Registered().find(c);
        return it != Registered().end() ? it->second : QCursor(Qt::ArrowCursor);
    }
    // crSize shares -22 with crSizeAll and so gets the size-all shape; crArrow and crDefault reach
    // the default arrow.
    switch (c) {
        case crNone: return QCursor(Qt::BlankCursor);
        case crCross: return QCursor(Qt::CrossCursor);
        case crIBeam: return QCursor(Qt::IBeamCursor);
        case crSizeNESW: return QCursor(Qt::SizeBDiagCursor);
        case crSizeNS: return QCursor(Qt::SizeVerCursor);
        case crSizeNWSE: return QCursor(Qt::SizeFDiagCursor);
        case crSizeWE: return QCursor(Qt::SizeHorCursor);
        case crUpArrow: return QCursor(Qt::UpArrowCursor);
        case crHourGlass: case crSQLWait: return QCursor(Qt::WaitCursor);
        case crDrag: case crMultiDrag: return QCursor(Qt::DragCopyCursor);
        case crNoDrop: case crNo: return QCursor(Qt::ForbiddenCursor);
        case crHSplit: return QCursor(Qt::SplitHCursor);
        case crVSplit: return QCursor(Qt::SplitVCursor);
        case crAppStart: return QCursor(Qt::BusyCursor);
        case crHelp: return QCursor(Qt::WhatsThisCursor);
        case crHandPoint: return QCursor(Qt::PointingHandCursor);
        case crSizeAll: return QCursor(Qt::SizeAllCursor);
        default: return QCursor(Qt::ArrowCursor);
    }
}

void RegisterCursor(TCursor c, const QCursor& cursor) { Registered()[c] = cursor; }

void SetWidgetCursor(QWidget* w, TCursor c) {
    if (!w) return;
    if (c == crDefault)
        w->unsetCursor();
    else
        w->setCursor(CursorFor(c));
}

TCursor ScreenCursor() { return gScreenCursor; }

void SetScreenCursor(TCursor c) {
    // Returning on an equal number keeps each push paired with one restore.
    if (c == gScreenCursor) return;
    // Only a QApplication has override cursors; without one the number is still recorded.
    bool app = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    // Pops the earlier override before pushing the new one, so the stack never holds more than one
    // entry from here.
    if (app && gScreenCursor != crDefault) QApplication::restoreOverrideCursor();
    gScreenCursor = c;
    if (app && c != crDefault) QApplication::setOverrideCursor(CursorFor(c));
}
