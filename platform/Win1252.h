#pragma once
// Text in this program is 8-bit Windows-1252: std::string holds bytes, one character a byte.
// These are the only conversions between that text and Qt's QString, and the only letter-case
// tables: the locale is never consulted.

#include <QString>
#include <string>
#include <string_view>

// Windows-1252 bytes to a QString. Every byte maps to one UTF-16 unit; the five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to U+0081 etc., so that
// every byte survives a round trip.
QString ToQString(std::string_view text);
// A QString to Windows-1252; a character that has no byte becomes '?'.
std::string FromQString(const QString& text);
// One Unicode code point to its Windows-1252 byte; false when there is none.
bool UnicodeToWin1252(char32_t cp, unsigned char& out);
char32_t Win1252ToUnicode(unsigned char b);

// Windows-1252 letter case (accented letters included: é <-> É, š <-> Š, ÿ <-> Ÿ).
unsigned char AnsiUpCase(unsigned char c);
unsigned char AnsiLowCase(unsigned char c);
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);
// ASCII-only letter case, as the class library's UpperCase/LowerCase.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// Comparisons without regard to Windows-1252 letter case: <0, 0, >0.
int AnsiCompareText(std::string_view a, std::string_view b);
bool AnsiSameText(std::string_view a, std::string_view b);
// ASCII-only case-free comparison, as the class library's CompareText/SameText.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// Case-sensitive comparison by byte value.
int CompareStr(std::string_view a, std::string_view b);

// File paths are not text: they are the system's bytes (UTF-8 on this system) and cross to Qt
// only through these two.
QString PathToQ(const std::string& path);
std::string PathFromQ(const QString& path);
