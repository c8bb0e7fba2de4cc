#pragma once
// The image library interface of the picture control: one call per picture format that fills a
// TBitmap from a file, file information, bitmaps from the program's resources, and the two
// message-text formats (.SCM, .CMS) that the control shows as scrolling banners.
//
// Library results: 1 or more is success; below 1 an error code whose text is LibraryMessageText.
// A failing call shows that text and the reader's own reason in an error box (through the
// dialog seam) unless showErrors is false, leaves the bitmap empty and answers False.
//
// The colour depth and dither arguments are accepted for every call; pictures are delivered in
// their own depth (see ImageCodecs.h), which a true-colour screen shows as they are.

#include <cstdint>
#include <string>

#include "Classes.h"
#include "Graphics.h"

class QWidget;

constexpr int16_t ilSuccess = 1;
constexpr int16_t ilCannotOpen = -1;      // the file cannot be read
constexpr int16_t ilUnknownFormat = -2;   // not a picture of a known format
constexpr int16_t ilDamaged = -3;         // the picture's data are damaged
constexpr int16_t ilTooLarge = -4;        // above MaxPicturePixels
constexpr int16_t ilWrongFormat = -5;     // the file holds a picture of another format

// The library's text for a code ("" for a success code).
std::string LibraryMessageText(int16_t code);
// Shows the library's text for the code in an error box with an OK button.
void ShowLibraryMessage(int16_t code);

// (file name, depth, dither flag, callback, var bitmap): decode the file as the named format.
bool LoadBMP(const std::string& fileName, int depth, int dither, const TProgressEvent& callback, TBitmap& bitmap,
             bool showErrors = true);
bool LoadJPEG(const std::string& fileName, int depth, int dither, const TProgressEvent& callback, TBitmap& bitmap,
              bool showErrors = true);
bool LoadGIF(const std::string& fileName, int depth, int dither, const TProgressEvent& callback, TBitmap& bitmap,
             bool showErrors = true);
bool LoadPCX(const std::string& fileName, int depth, int dither, const TProgressEvent& callback, TBitmap& bitmap,
             bool showErrors = true);
bool LoadPNG(const std::string& fileName, int depth, int dither, const TProgressEvent& callback, TBitmap& bitmap,
             bool showErrors = true);
bool LoadTIFF(const std::string& fileName, int depth, int dither, const TProgressEvent& callback, TBitmap& bitmap,
              bool showErrors = true);

// Type name ("BMP", "JPG", "GIF", "PCX", "PNG", "TIF"; at most 5 characters), a description (at
// most 25 characters), width, height, bits per pixel and two further numbers (0).
bool GetImageInfo(const std::string& fileName, std::string& typeName, std::string& secondName, int& width,
                  int& height, int& bitsPerPixel, int& info4, int& info5, bool showErrors = true);

// A bitmap of the program's resources: the file "<name>.bmp" under the Qt search-path prefix
// "bitmaps" (":/bitmaps" is always searched). A name that reads as a decimal number names the
// resource by its number. Only the program's own module (an empty module name) has resources;
// anything else, or a missing or damaged resource, answers False.
bool LoadResBitmap(const std::string& moduleName, const std::string& resourceName, QWidget* window,
                   TBitmap& bitmap);
// The file-name part after the last '/', at most 64 characters, cut before its first '.'.
std::string ResourceNameOf(const std::string& path);

// The field of the .SCM format between tag and nextTag (both searched from the start of text);
// False (value unchanged) unless both are found; empty when nextTag stands before tag.
bool GetTaggedField(std::string& value, const std::string& text, const std::string& tag,
                    const std::string& nextTag);
// .SCM: one scrolling message. False when the file does not exist. A number field that is not a
// number raises EConvertError.
bool ReadScrollMessage(const std::string& fileName, TFont& font, int& speed, std::string& text, TColor& background);
// .CMS: a list of messages (line 9 on) after seven lines of settings. False when the file does
// not exist; fewer than eight lines raise EStringListError "List index out of bounds (<n>)".
bool ReadMessageList(const std::string& fileName, TFont& font, int& speed, TStringList& list, TColor& background);
