#pragma once
// The window helpers of the utilities: centring dialogs.

class QWidget;

// Only when the setting CenterDialogs is on: centres Dialog over Form (outer frames).
void CenterDialogOver(QWidget* Dialog, QWidget* Form);
// Centres Form on its screen.
void CenterOnScreen(QWidget* Form);
