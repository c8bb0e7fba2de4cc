#pragma once
// Program-wide paths and dialog state: the working folder, the settings key, the program and
// configuration folders, the Tidy library name, the file-dialog filters, the folder last used
// for images, and the colour picker that keeps the user's custom colours. Folders end in '/'.

#include <string>

#include "platform/Types.h"

namespace Setup {

extern std::string WorkingDir;        // ends in '/' after the first GetWorkingDir
extern std::string FileDialogFilter;  // document open and save dialogs
extern std::string ImageDlgFilter;    // image open dialogs
extern std::string ImageDir;          // where the user last chose an image

// Flags read at start-up and by the preferences dialog, used by the tag commands.
extern bool UseActualCharacters;
extern bool NewlineAfterTitle;

extern const char* const kDefaultFileDialogFilter;
extern const char* const kDefaultImageDlgFilter;

// WorkingDir, with '/' appended to the variable itself first when it lacks one.
std::string GetWorkingDir();
// Stores the path unchanged and makes it the process's current folder (a failure is not
// reported here: the main window checks the folder itself).
void SetWorkingDir(const std::string& path);
// "Software\Korvanel\Velmora Pro\3.0"
std::string GetRegistryKeyPath();
// The folder of the running program.
std::string GetProgramDir();
// "Config Dir" of section "Settings" (default: the program folder); the program folder when
// that folder does not exist.
std::string GetConfigDir();
// "TidyDLL" of section "Files", default "TIDY32".
std::string GetTidyLibraryPath();
// Lets the user choose a colour. On OK: colour and its HTML text, and section "CustomColors"
// rewritten from the dialog's custom colours. On cancel: text empty, nothing written.
bool PickColor(TColor& color, std::string& colorText);

// How a picked colour is written in HTML; the text utilities install the full rule (colour
// names when the setting asks for them). Default: "#rrggbb" in lower case.
using ColorTextFn = std::string (*)(TColor);
void SetColorTextFunction(ColorTextFn fn);

}  // namespace Setup
