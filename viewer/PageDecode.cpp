/*
 * Checks a picture's size before and after decoding it through the platform layer, and returns it
 * as a 32-bit ARGB QImage. It also passes GIF pixel budgets and GIF LZW decoding through to that
 * layer, turning its own argument forms into the platform's geometry and row structures.
 */
#include "PageDecode.h"

#include "platform/GifLzw.h"
#include "platform/ImageCodecs.h"
#include "platform/SysUtils.h"

const int64_t PageMaxPixels = MaxPicturePixels;

QImage DecodePagePicture(TPageBytes data, TPageDecodeKind kind, int maxSide, bool& hasAlpha) {
    // The size in the file's header is checked before DecodeImage runs, so an oversized picture
    // fails without being decoded.
    const TImageInfo info = ReadImageInfo(data);
    if (info.Width > maxSide || info.Height > maxSide)
        throw EInvalidGraphic(Fmt("Image too large (%d x %d pixels)", info.Width, info.Height));
    // The switch maps each kind one to one; BMP is only the starting value.
    TImageKind k = TImageKind::BMP;
    switch (kind) {
    case TPageDecodeKind::BMP: k = TImageKind::BMP; break;
    case TPageDecodeKind::GIF: k = TImageKind::GIF; break;
    case TPageDecodeKind::PNG: k = TImageKind::PNG; break;
    case TPageDecodeKind::JPEG: k = TImageKind::JPEG; break;
    }
    const TBitmap bitmap = DecodeImage(k, data);
    // The decoded bitmap is checked again, because the header can disagree with the data; an empty
    // result raises the same error.
    if (bitmap.Empty() || bitmap.Width() > maxSide || bitmap.Height() > maxSide)
        throw EInvalidGraphic(Fmt("Image too large (%d x %d pixels)", bitmap.Width(), bitmap.Height()));
    hasAlpha = bitmap.HasAlpha();
    return bitmap.ToQImage().convertToFormat(QImage::Format_ARGB32);
}

int64_t PageGifPixelBudget(size_t fileBytes) { return GIFPixelBudget(fileBytes); }

void DecodeGifPixels(TPageBytes data, size_t& pos, int width, int height, int colorBits, bool interlaced, uint8_t* rows) {
    // The code size byte is checked only when pos is still inside the data.
    if (pos < data.size() && (data[pos] < 2 || data[pos] > 9))
        throw EInvalidGraphicOperation("GIF code size not in range 2 to 9");
    TGIFGeometry g{width, height, 8, colorBits};
    TGIFRows r{rows, width};
    bool corrupt = false;
    ReadGIFData(data, pos, g, interlaced, r, nullptr, true, corrupt);
}
