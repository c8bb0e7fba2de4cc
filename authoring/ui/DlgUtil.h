#pragma once
// Small pieces shared by the authoring dialogs: the standard buttons, the help topic through the
// main window, field text in the program's 8-bit text, and browsing for a file name.

#include <functional>
#include <string>

class QDialog;
class QPushButton;
class QWidget;
class QComboBox;
class QLineEdit;

// OK accepts, Cancel rejects, Help (when given) opens the topic through the main window.
void WireDialogButtons(QDialog* dialog, QPushButton* ok, QPushButton* cancel, QPushButton* help = nullptr,
                       const char* helpTopic = nullptr);
// Opens a help topic through the main window's help, when it has one.
void OpenHelpTopic(const std::string& topic);

std::string FieldText(const QLineEdit* edit);
std::string FieldText(const QComboBox* combo);
void SetFieldText(QLineEdit* edit, const std::string& text);
void SetFieldText(QComboBox* combo, const std::string& text);

// The filter of the designers' picture choosers: GIF, JPEG, PNG and BMP pictures, or all files.
extern const char* const kPictureFileFilter;
// An open dialog with the filter; true and the chosen file's full name (as the system gives it,
// letter case kept) on OK. initialDir may be empty.
bool BrowseForFile(const std::string& title, const std::string& filter, const std::string& initialDir,
                   std::string& fileName);
// The close question of a window with unsaved changes (Yes, No, Cancel): Yes runs save. True
// when the window may close: after No, or after a save that succeeded; Cancel and a cancelled or
// failed save keep it open.
bool MayCloseAfterSaveQuestion(const std::string& question, const std::function<bool()>& save);
// Centres the dialog over the main window when the settings ask for it.
void CenterOverMainWindow(QWidget* dialog);
// Centres the dialog as above and shows it modally; true when it closed with OK.
bool RunCentered(QDialog& dialog);
