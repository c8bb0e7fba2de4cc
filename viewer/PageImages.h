#pragma once
// Pictures of the preview: the format from the first bytes, the transparent colour of GIF and
// PNG files, decoding through the platform's picture layer into a drawable picture, masks
// (white where transparent), the error and placeholder pictures, and the image cache that keeps
// decoded pictures across documents and viewers.
//
// A still picture is an opaque QImage (RGB32) whose transparency is a separate mask of the same
// size (Format_Mono, index 1 = white = transparent), or, for a picture with an alpha channel
// (PNG, and the like through the platform's decoders), a premultiplied ARGB32 image drawn with
// that alpha. Animated GIFs are PageGif::TGIFImage.
// Every decoder refuses a picture above MaxPageImageSide a side or PageMaxPixels in all; a
// picture that cannot be read gives null (the page then shows the error picture).

#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"
#include "PageGif.h"
#include "PageDecode.h"

// Kinds from the first bytes: 0 unknown, 1 BMP, 2 GIF87a (any "GIF8" not followed by '9'),
// 3 GIF89a, 4 PNG, 5 JPEG.
enum { ikUnknown = 0, ikBMP = 1, ikGIF87 = 2, ikGIF89 = 3, ikPNG = 4, ikJPEG = 5 };
int KindOfImage(TPageBytes start);
// The first 11 bytes of the file; 0 when it cannot be read.
int KindOfImageFile(const std::string& fileName);

// The transparent colour of a GIF89a: the graphic control extension right after the global
// colour table (or right after the screen descriptor when the file has no global table), with
// its transparency bit set; the colour is the global table's entry (black without a table).
bool GetGifTransparentColor(TPageBytes data, TColor& color);
// PNG transparency: an indexed PNG whose tRNS gives the first palette entry an alpha below 127;
// the colour is that entry. The chunk walk stops at IDAT, IEND or the end of the data.
bool GetPngTransparentColor(TPageBytes data, TColor& color);

// Screen depth class: 4, 8 or 24 (from the primary screen; tests may set it).
int ColorBits();
void SetColorBits(int bits);
// The renderer's 256-entry palette: system colours at 0..9 and 249..255, a 6x6x6 cube at
// 10..224 (levels 55, 115, 165, 205, 235, 255, white left out), greys 135..250 at 225..248.
const std::vector<TColor>& ThePalette();

using TImagePtr = std::shared_ptr<QImage>;

// On screens of more than 8 bits the picture itself; otherwise its colours mapped onto
// ThePalette (alpha kept). Null stays null.
TImagePtr ConvertImage(TImagePtr image);
// Decodes a picture. With clearColor clNone a picture with alpha keeps it (premultiplied
// ARGB32); otherwise its clear pixels take clearColor and the result is opaque.
TImagePtr LoadImageFromBytes(TPageBytes data, bool convert, TColor clearColor = clNone);
TImagePtr LoadImageFromFile(const std::string& fileName, bool convert, TColor clearColor = clNone);
// A mask white where the picture has the colour (without colorValid: its bottom-left pixel's).
TImagePtr GetImageMask(const QImage& image, bool colorValid, TColor color);
// transparent comes in as 1 when the page asked for transparency (TRANSP), else 0, and goes
// out as the kind: 0 none, 1 corner colour, 2 GIF transparent colour, 3 PNG transparency.
// The file form takes GIF and PNG transparency only from the matching extension.
TImagePtr GetImageAndMaskFromFile(const std::string& fileName, int& transparent, TImagePtr& mask);
TImagePtr GetImageAndMaskFromStream(TPageBytes data, int& transparent, TImagePtr& mask);

// The picture with alpha: clear where the mask is white.
QImage MaskedImage(const QImage& image, const QImage& mask);
// Draws image at (x, y) stretched to w x h, transparent where mask is white; nothing on a
// monochrome device.
void FinishTransparentBitmap(TCanvas& canvas, const QImage& image, const QImage& mask, int x, int y, int w, int h);

// The 16x16 pictures: shown for a picture that cannot be loaded (with its mask), and while a
// picture is delayed.
const TImagePtr& ErrorBitmap();
const TImagePtr& ErrorBitmapMask();
const TImagePtr& DefBitmap();

// One cached picture.
struct TBitmapItem {
    int AccessCount = 0;      // document loads since it was last used; 0 when used
    int UsageCount = 0;       // images of live documents using it
    uint8_t Transp = 0;       // 0 none, 1 corner colour, 2 GIF transparent colour, 3 PNG transparency
    TImagePtr Bitmap;         // a still picture, or
    std::shared_ptr<PageGif::TGIFImage> GIF;   // an animated one
    TImagePtr Mask;
};

// The shared image cache: keys (the source upper-cased and trimmed) in sorted order.
class TStringBitmapList {
public:
    int MaxCache = 4;

    int Count() const { return static_cast<int>(FItems.size()); }
    const std::string& Strings(int i) const { return FItems[static_cast<size_t>(i)].first; }
    TBitmapItem& Objects(int i) { return *FItems[static_cast<size_t>(i)].second; }
    // -1 when absent.
    int IndexOf(const std::string& key) const;
    // Adds (or replaces) the entry; its UsageCount goes up by one.
    int AddObject(const std::string& key, std::unique_ptr<TBitmapItem> item);
    // Entry i is used: AccessCount 0, UsageCount + 1.
    TBitmapItem& GetImage(int i);
    void IncUsage(const std::string& key);
    void DecUsage(const std::string& key);
    // Before every document load: every entry's AccessCount + 1; entries no page uses that
    // were not used for more than MaxCache loads are freed.
    void BumpAndCheck();
    // Frees the unused entries older than n loads; MaxCache := n.
    void SetCacheCount(int n);
    // Frees every entry no page uses.
    void PurgeCache();
    void Clear() { FItems.clear(); }

private:
    std::vector<std::pair<std::string, std::unique_ptr<TBitmapItem>>> FItems;
};

// The one cache shared by every viewer.
TStringBitmapList& ImageCache();
