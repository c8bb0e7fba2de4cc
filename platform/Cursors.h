#pragma once
// Cursors by number, as the class library numbers them, mapped to Qt's cursors. Numbers above 0
// are the program's own (RegisterCursor); the kit registers crKitHand and crKitDragHand at
// start-up (a pointing and a grabbing hand, taken from Qt's own shapes).

#include <QCursor>
#include <cstdint>

class QWidget;

using TCursor = int16_t;

constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSize = -22,
                  crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10,
                  crHourGlass = -11, crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15,
                  crMultiDrag = -16, crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20,
                  crHandPoint = -21, crSizeAll = -22;

// The Qt cursor of a number; crDefault and unknown numbers give the arrow.
QCursor CursorFor(TCursor c);
// Gives a number a cursor of the program's own (replacing an earlier one).
void RegisterCursor(TCursor c, const QCursor& cursor);
// Sets a widget's cursor by number (crDefault unsets it, so the parent's shows).
void SetWidgetCursor(QWidget* w, TCursor c);

// The screen cursor (the class library's Screen.Cursor): crDefault lets each widget show its own;
// any other number overrides every widget's cursor until it is set back to crDefault.
TCursor ScreenCursor();
void SetScreenCursor(TCursor c);
