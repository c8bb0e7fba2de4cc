#pragma once
// Icon handles at the icon's real size, their measurement, and the clipboard format for icons.

#include <functional>
#include <memory>
#include <string>

#include "platform/Graphics.h"

// What an icon handle holds: the colour image and its mask (1 bit, 1 = transparent). A
// monochrome icon has no colour image and a mask of twice the height (the AND rows over the XOR
// rows).
struct TIconHandleData {
    TBitmap Color;
    TBitmap Mask;
};
using HICON = std::shared_ptr<const TIconHandleData>;

// The system's icon size (32 x 32).
constexpr int SystemIconSize = 32;

// The private clipboard format of icons.
inline constexpr const char* IconClipboardFormat = "application/x-velmora-icon";

// The screen's planes x bits per pixel; tests replace it. By default the primary screen's depth
// (24 without a screen).
extern std::function<int()> ScreenColorBits;

// The colour image's size; else the mask's width and half its height; else, and for no handle,
// the system icon size.
void GetIconSize(const HICON& icon, int& width, int& height);

// A new handle from the icon's file image: a file of type 0 gives the system's application
// icon; any type other than 1 the icon's own picture; type 1 the entry that suits the screen
// (below) at its own size. The colour count of the screen is 1 shl (planes x bits) as a 16-bit
// number, 0 for 24 bits and more. An entry's value is its colour count and reserved bytes as a
// 16-bit number: the first entry whose value equals the screen's is taken; otherwise the entry
// of the largest value not above the screen's (the first of equals); else entry 0.
// A damaged image raises EInvalidGraphic; an empty icon raises EOutOfResources "Out of system
// resources".
HICON MakeIconHandle(const TIcon& icon);

// Icons through the clipboard under IconClipboardFormat (the .ico file bytes), beside the
// picture as an image for other programs. Pasting answers false when the clipboard holds no
// icon, and raises as TIcon::LoadFromStream for damaged data.
void CopyIconToClipboard(const TIcon& icon);
bool PasteIconFromClipboard(TIcon& icon);
