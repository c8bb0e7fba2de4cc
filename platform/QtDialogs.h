#pragma once
// The Qt dialogs behind the dialog functions of Dialogs.h, and the window they are centred over.

class QWidget;

// Puts the Qt dialogs behind the dialog functions (the application object does this).
void InstallQtDialogs();

// The window dialogs are centred over (the main window sets it).
void SetDialogParent(QWidget* parent);
QWidget* DialogParent();
