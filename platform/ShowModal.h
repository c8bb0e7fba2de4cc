#pragma once
// Runs a form modally and gives its modal result (mrOk for an accepted dialog, mrCancel for a
// rejected one, or the value the form ended with). While a TDialogScript is active the form's
// loop is not run: the call is recorded (Kind "ShowModal", Caption the window title, Text the
// object name) and answered with the next scripted result, so that tests never block.

#include <QDialog>

int ShowModal(QDialog& dialog);
