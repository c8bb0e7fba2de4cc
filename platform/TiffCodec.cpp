// The TIFF reader over libtiff, reading from memory; the library's messages are kept with the
// handle and never printed.

#include <tiffio.h>

#include <cstdarg>
#include <cstring>
#include <vector>

#include "ImageCodecs.h"

namespace {

// One in-memory source per open handle. Data is the whole file, Pos is the read position that
// TiffRead and TiffSeek share, and Error keeps the first message the library reports, for the
// exception text.
struct TTiffSource {
    TByteSpan Data;
    uint64_t Pos = 0;
    char Error[200] = {0};
};

tmsize_t TiffRead(thandle_t h, void* buf, tmsize_t size) {
    auto* s = static_cast<TTiffSource*>(h);
    // At or past the end a read returns 0 bytes; otherwise at most the bytes left are copied, so a
    // short read tells the library the data ended.
    if (size <= 0 || s->Pos >= s->Data.size()) return 0;
    uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(size), s->Data.size() - s->Pos);
    std::memcpy(buf, s->Data.data() + s->Pos, n);
    s->Pos += n;
    return static_cast<tmsize_t>(n);
}
// The handle is opened read-only, so a write reports nothing written, and close has nothing to
// release because the bytes belong to the caller.
tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t TiffSeek(thandle_t h, toff_t off, int whence) {
    auto* s = static_cast<TTiffSource*>(h);
    uint64_t base = whence == SEEK_CUR ? s->Pos : whence == SEEK_END ? s->Data.size() : 0;
    uint64_t p = base + off;   // off is unsigned; negative moves wrap and are refused below
    // Example: from Pos 10 with SEEK_CUR and off = -20, p wraps to a value above the size, so -1
    // is returned and Pos is left unchanged. Seeking exactly to the end is allowed.
    if (p > s->Data.size()) return static_cast<toff_t>(-1);
    s->Pos = p;
    return p;
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<TTiffSource*>(h)->Data.size(); }
// Returning 0 refuses memory mapping, so the library reads only through TiffRead.
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

int TiffError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    auto* s = static_cast<TTiffSource*>(user);
    // Only the first message is kept, and vsnprintf cuts it to fit Error; returning 1 marks the
    // message as handled.
    if (s->Error[0] == 0) {
        std::vsnprintf(s->Error, sizeof s->Error, fmt, ap);
        (void)module;
    }
    return 1;
}
int TiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Opens the first directory; raises with the library's message.
TIFF* Open(TTiffSource& src) {
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opts, TiffError, &src);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, TiffWarning, &src);
    // Caps any single allocation inside the library at four bytes per pixel of the largest allowed
    // picture plus 4096, so a header claiming a huge size fails here.
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(MaxPicturePixels) * 4 + 4096);
    // The mode "rm" opens for reading and tells the library not to memory-map the data.
    TIFF* tif = TIFFClientOpenExt("memory", "rm", &src, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                                  TiffUnmap, opts);
    TIFFOpenOptionsFree(opts);
    // src.Error holds the handler's message, or stays empty when the library reported none.
    if (!tif) throw EInvalidGraphic(Fmt("TIFF image is not valid: %s", src.Error));
    return tif;
}

struct TTiffCloser {
    TIFF* T;
    // Closes the handle on every way out of the readers, including the exceptions raised after
    // Open succeeded.
    ~TTiffCloser() { TIFFClose(T); }
};

// Every strip (or tile) has data, and that data lies inside the file: a picture without pixel
// data is refused before anything is allocated for its pixels.
void CheckPixelData(TIFF* tif, uint64_t fileSize) {
    // A picture is stored either in strips or in tiles, and the count comes from whichever layout
    // it uses.
    const uint32_t count = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    if (count == 0) throw EInvalidGraphic("TIFF image is not valid: no pixel data");
    for (uint32_t i = 0; i < count; ++i) {
        int err = 0;
        const uint64_t offset = TIFFGetStrileOffsetWithErr(tif, i, &err);
        const uint64_t bytes = err ? 0 : TIFFGetStrileByteCountWithErr(tif, i, &err);
        // Comparing bytes with fileSize - offset instead of offset + bytes avoids overflow: offset
        // 100 and 50 bytes in 120 bytes of data fail because 50 > 20.
        if (err || bytes == 0 || offset > fileSize || bytes > fileSize - offset)
            throw EInvalidGraphic("TIFF image is not valid: no pixel data");
    }
}

}  // namespace

TImageInfo ReadTIFFInfo(TByteSpan data) {
    TTiffSource src;
    src.Data = data;
    TIFF* tif = Open(src);
    TTiffCloser closer{tif};
    // Width and height stay 0 when their tags are missing and go to CheckPictureSize unchanged;
    // the sample tags fall back to the format's defaults.
    uint32_t w = 0, h = 0;
    uint16_t bps = 1, spp = 1;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    CheckPictureSize(w, h);
    // Bits per pixel is bits per sample times samples, e.g. 8 × 3 = 24 for RGB.
    return TImageInfo{TImageKind::TIFF, static_cast<int>(w), static_cast<int>(h), bps * spp, "Tagged Image File"};
}

TBitmap DecodeTIFF(TByteSpan data) {
    TTiffSource src;
    src.Data = data;
    TIFF* tif = Open(src);
    TTiffCloser closer{tif};
    uint32_t w = 0, h = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h))
        throw EInvalidGraphic("TIFF image is not valid: no image size");
    CheckPictureSize(w, h);
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    // Only the first extra sample decides alpha; any other kind of extra sample gives a 24-bit
    // picture.
    bool alpha = TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount > 0 && extra &&
                 (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA);
    char emsg[1024] = {0};
    // TIFFRGBAImageOK checks that the library can convert this photometric and sample layout to
    // RGBA, and fills emsg when it cannot.
    if (!TIFFRGBAImageOK(tif, emsg)) throw EInvalidGraphic(Fmt("TIFF image is not valid: %s", emsg));
    // This runs before the raster is allocated, so a picture whose strips are missing or lie
    // beyond the data fails before w × h words are allocated.
    CheckPixelData(tif, data.size());
    std::vector<uint32_t> raster(static_cast<size_t>(w) * h);
    // ORIENTATION_TOPLEFT puts row 0 at the top of the raster; the final 1 stops at the first
    // error instead of filling in what it can.
    if (!TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 1))
        throw EInvalidGraphic(Fmt("TIFF image is not valid: %s", src.Error[0] ? src.Error : "cannot read the pixels"));
    TBitmap b(static_cast<int>(w), static_cast<int>(h), alpha ? pf32bit : pf24bit);
    b.SetHasAlpha(alpha);
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* d = b.ScanLine(static_cast<int>(y));
        const uint32_t* s = raster.data() + static_cast<size_t>(y) * w;
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t p = s[x];
            // TIFFGetR and the others pick the bytes out of the packed ABGR word.
            int r = TIFFGetR(p), g = TIFFGetG(p), bl = TIFFGetB(p), a = TIFFGetA(p);
            if (alpha) {
                // The library delivers premultiplied colour.
                if (a > 0 && a < 255) r = r * 255 / a, g = g * 255 / a, bl = bl * 255 / a;
                // Example: r = 64 at a = 128 becomes 64 × 255 / 128 = 127. Fully transparent and
                // fully opaque pixels are left as they are, and the min calls clamp a channel that
                // exceeded its alpha.
                uint8_t* px = d + x * 4;
                px[0] = static_cast<uint8_t>(std::min(bl, 255));
                px[1] = static_cast<uint8_t>(std::min(g, 255));
                px[2] = static_cast<uint8_t>(std::min(r, 255));
                px[3] = static_cast<uint8_t>(a);
            } else {
                // Scan lines store blue, green, red in that order: three bytes per pixel here,
                // four with alpha.
                uint8_t* px = d + x * 3;
                px[0] = static_cast<uint8_t>(bl);
                px[1] = static_cast<uint8_t>(g);
                px[2] = static_cast<uint8_t>(r);
            }
        }
    }
    return b;
}
