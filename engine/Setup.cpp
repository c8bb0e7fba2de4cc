/*
 * Holds program-wide folder and dialog state as namespace globals and reads paths from the
 * settings key. Each function that needs settings opens its own TRegIniFile on the key path for
 * that call. The rule that turns a colour into text is a replaceable function pointer.
 */
#include "Setup.h"

#include <unistd.h>

#include "platform/Dialogs.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"

namespace Setup {

std::string WorkingDir;
std::string FileDialogFilter;
std::string ImageDlgFilter;
std::string ImageDir;
bool UseActualCharacters = false;
bool NewlineAfterTitle = false;

const char* const kDefaultFileDialogFilter =
    "HTML files (*.htm, *.html)|*.html;*.htm|CSS files (*.css)|*.css|Project files (*.prj)|*.prj|"
    "Text files (*.txt)|*.txt|All files (*.*)|*.*|";
const char* const kDefaultImageDlgFilter =
    "Images (*.gif,*.jpg,*.png)|*.gif;*.jpg;*.png|GIF Images (*.gif)|*.gif|JPEG Images (*.jpg)|*.jpg|"
    "PNG Images (*.png)|*.png";

namespace {
// Example: red 255, green 128 and blue 0 give "#ff8000".
std::string DefaultColorText(TColor c) {
    TColor v = ColorToRGB(c);
    return Fmt("#%02x%02x%02x", GetRValue(v), GetGValue(v), GetBValue(v));
}
ColorTextFn gColorText = DefaultColorText;
}  // namespace

// A null function restores the default, so gColorText is never null.
void SetColorTextFunction(ColorTextFn fn) { gColorText = fn ? fn : DefaultColorText; }

std::string GetWorkingDir() {
    // Appends to the stored variable, so the slash stays there; an empty folder becomes "/".
    if (WorkingDir.empty() || WorkingDir.back() != '/') WorkingDir += '/';
    return WorkingDir;
}

void SetWorkingDir(const std::string& path) {
    WorkingDir = path;
    SetCurrentDir(path);
}

std::string GetRegistryKeyPath() { return "Software\\Korvanel\\Velmora Pro\\3.0"; }

std::string GetProgramDir() {
    char buf[4096];
    // readlink adds no terminator, so only the first n bytes are used. On failure the current
    // folder is returned instead.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return IncludeTrailingPathDelimiter(GetCurrentDir());
    return ExtractFilePath(std::string(buf, static_cast<size_t>(n)));
}

std::string GetConfigDir() {
    TRegIniFile ini(GetRegistryKeyPath());
    std::string dir = ini.ReadString("Settings", "Config Dir", GetProgramDir());
    if (!DirectoryExists(dir)) dir = GetProgramDir();
    return IncludeTrailingPathDelimiter(dir);
}

std::string GetTidyLibraryPath() {
    TRegIniFile ini(GetRegistryKeyPath());
    return ini.ReadString("Files", "TidyDLL", "TIDY32");
}

bool PickColor(TColor& color, std::string& colorText) {
    colorText.clear();
    std::vector<std::string> custom;
    {
        TRegIniFile ini(GetRegistryKeyPath());
        TStringList lines;
        ini.ReadSectionValues("CustomColors", lines);
        custom = lines.ToVector();
    }
    TColor chosen = color;
    if (!ColorDialog(chosen, custom)) return false;
    color = chosen;
    colorText = gColorText(color);
    TRegIniFile ini(GetRegistryKeyPath());
    // Each custom colour line has the form "name=value", and lines without '=' are skipped.
    // Entries are only written, so names no longer in the list stay in the section.
    for (const auto& line : custom) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        ini.WriteString("CustomColors", line.substr(0, eq), line.substr(eq + 1));
    }
    return true;
}

}  // namespace Setup
