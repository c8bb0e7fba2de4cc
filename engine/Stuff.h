#pragma once
// Text and file utilities shared by the main window, the document windows and the authoring
// tools: HTML colour names and texts, tag text helpers, file URLs, small file operations,
// replacing text in a file, a list of links to the files that hold a text, and the hook that
// opens the help contents. Settings they honour (UseColorNames, LowerCaseTags) are read from
// section "Settings" of the settings key on each call.
//
// Linking this unit installs ColorToHtml as the colour picker's text rule
// (Setup::SetColorTextFunction); the main window may install it again explicitly.

#include <functional>
#include <memory>
#include <string>

#include "platform/Classes.h"
#include "platform/Types.h"

// The 16 HTML colour names ("aqua" .. "yellow") with their values (red in the low byte).
struct THtmlColorName {
    const char* Name;
    TColor Value;
};
extern const THtmlColorName HtmlColorNames[16];

// The value of one of the 16 names (letter case ignored); 0 for any other text.
TColor ColorFromName(const std::string& Name);
// The name whose value equals Color exactly; empty when none.
std::string ColorToHtmlName(TColor Color);
// The name when the setting UseColorNames is on and the colour has one; otherwise "#rrggbb" in
// lower-case hexadecimal of the colour converted to RGB.
std::string ColorToHtml(TColor Color);
// The colour of a name; otherwise characters 2-3, 4-5 and 6-7 read as hexadecimal red, green
// and blue (the first character is not looked at; an unreadable pair counts 0). Never fails.
TColor HtmlToColor(const std::string& S);

// When the setting LowerCaseTags is on, a copy of S with the text of its tags lowered (letters
// A..Z only), quoted values and a leading "<!" declaration (up to a double quote in it) kept as
// written; otherwise S unchanged.
std::string LowerCaseTags(const std::string& S);
// The same, in place on zero-terminated text; returns P.
char* LowerCaseTagsPChar(char* P);
// S without every run from "<" to the next ">" inclusive (an unclosed "<" drops the rest).
std::string StripTags(const std::string& S);
// From the first "<" up to the first blank, line break or ">" (or the end), the letters and "/"
// taken, other characters skipped, upper-cased: "<TABLE BORDER=1>" gives "TABLE".
std::string GetTagName(const std::string& TagText);
// The double-quoted value after the first occurrence of Attr in TagText (letter case ignored):
// after Attr the next "=", then the next double quote; the text up to the next double quote or
// the end. Empty when Attr does not occur or no quoted value follows.
std::string ExtractAttrValue(const std::string& TagText, const std::string& Attr);
// S unchanged when it holds "http:", "https:", "ftp:", "gopher:", "news:" or "mailto:";
// otherwise the file URL of S made absolute ("file://" + the absolute path, percent-encoded
// where a URL needs it).
std::string FileNameToUrl(const std::string& S);

// The size of a file in bytes; raises EFOpenError when it cannot be opened.
int64_t GetFileSizeOf(const std::string& FileName);
// Creates the file, or truncates it to 0 bytes; raises EFCreateError on failure.
void CreateEmptyFile(const std::string& FileName);
// Writes Dest as Source without every run from "<" to the next ">"; raises EFOpenError or
// EFCreateError. Dest is replaced atomically.
void StripTagsFromFile(const std::string& Source, const std::string& Dest);

// Replaces every occurrence of Find by Replace in each line of a file (letter case ignored
// unless MatchCase); a backslash followed by "n" in Replace becomes the line's own line end.
// Each line keeps its line end and its full length; the search goes on after each inserted
// text, so a Replace that holds Find is inserted once per occurrence. The file is rewritten
// atomically, and only when something was replaced; the number replaced is added to Count.
// Nothing happens when Find or Replace is empty. A file that cannot be read or written is
// reported with "Error opening file: " + the name + ": " + the reason, and left whole.
void ReplaceInFile(const std::string& FileName, const std::string& Find, const std::string& Replace,
                   int& Count, bool MatchCase);

// For each file matching Mask (a folder and a wildcard file name) that holds Text in a line
// (letter case matters), adds "<A HREF=\"folder+name\">title</A><BR>" to Strings, the title
// taken from the first line holding "<TITLE>" (between "<TITLE>" and "</TITLE>" on that line).
// The file name is escaped for HTML. Adds "Not found" when nothing was added.
void BuildFileSearchIndex(const std::string& Mask, const std::string& Text, TStrings& Strings);

// Each non-empty text before a ","; the text after the last "," is not added.
std::unique_ptr<TStringList> SplitCommaList(const std::string& S);

// Runs the main window's help-contents command; does nothing until the main window sets it.
extern std::function<void()> ShowHelpContentsHook;
void ShowHelpContents();
