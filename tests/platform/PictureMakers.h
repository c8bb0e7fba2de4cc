/*
 * Builds small test pictures in memory: a seeded random bitmap, and whole GIF, PNG and TIFF files
 * returned as byte strings. The GIF header is assembled by hand, with AppendU16 supplying its
 * little-endian 16-bit fields, and WriteGIFData codes the pixels. PNG goes through libpng, and
 * TIFF through libtiff via a file on disk. Tests can write the result to disk or hand it straight
 * to a decoder.
 */
#pragma once
// Small pictures made in code for the picture tests: with our writers, libpng and libtiff.

#include <png.h>
#include <tiffio.h>

#include <random>
#include <string>
#include <vector>

#include "platform/GifLzw.h"
#include "platform/Graphics.h"
#include "platform/ImageCodecs.h"
#include "platform/SysUtils.h"

// A bitmap of the format with a deterministic pseudo-random content (palette included).
inline TBitmap RandomBitmap(int w, int h, TPixelFormat pf, unsigned seed = 1, bool alpha = false) {
    // Seeding mt19937 and drawing in a fixed order makes each size, format, seed and alpha choice
    // give the same bitmap on every run.
    std::mt19937 rng(seed);
    TBitmap b(w, h, pf);
    // Palette formats get a table of 1 << bits entries, e.g. 16 for 4-bit, and each pixel picks an
    // index below that size; other formats take direct colours.
    if (pf <= pf8bit) {
        std::vector<TColor> pal;
        // Masking to 24 bits keeps only the three colour bytes of each palette entry.
        for (int i = 0; i < (1 << BitsOfPixelFormat(pf)); ++i) pal.push_back(static_cast<TColor>(rng() & 0xFFFFFF));
        b.SetPalette(pal);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) b.SetPixelIndex(x, y, static_cast<int>(rng() % pal.size()));
    } else {
        // Without alpha every pixel gets 255 and no number is drawn for it, so the colour sequence
        // differs from the alpha case for the same seed.
        b.SetHasAlpha(alpha);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                b.SetPixel(x, y, static_cast<TColor>(rng() & 0xFFFFFF), alpha ? static_cast<uint8_t>(rng()) : 255);
    }
    return b;
}

inline void AppendU16(std::string& s, unsigned v) {
    // Low byte first: 300 (0x012C) appends 0x2C, then 0x01.
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// A one-frame GIF89a with the frame's table as the global table (or a local one), optional
// transparency and interlace, LZW-coded by our encoder.
inline std::string MakeGif(const TBitmap& frame, bool interlaced = false, int transparent = -1, bool localTable = false,
                           int screenW = -1, int screenH = -1, int left = 0, int top = 0) {
    int bits = BitsOfPixelFormat(frame.PixelFormat());
    // The table always has 1 << bits entries; slots past the bitmap's own palette are padded with
    // black.
    int tableBits = bits;
    std::string table;
    for (int i = 0; i < (1 << tableBits); ++i) {
        TColor c = i < static_cast<int>(frame.Palette().size()) ? frame.Palette()[i] : 0;
        table.push_back(static_cast<char>(GetRValue(c)));
        table.push_back(static_cast<char>(GetGValue(c)));
        table.push_back(static_cast<char>(GetBValue(c)));
    }
    std::string s = "GIF89a";
    // A negative screen size means the frame's own size; a larger one lets tests place the frame
    // inside the screen with left and top.
    AppendU16(s, static_cast<unsigned>(screenW < 0 ? frame.Width() : screenW));
    AppendU16(s, static_cast<unsigned>(screenH < 0 ? frame.Height() : screenH));
    // With a global table this packs its presence flag and its size as bits - 1, so 8 bits gives
    // 0x87; with a local table the screen declares none.
    s.push_back(static_cast<char>(localTable ? 0 : 0x80 | (tableBits - 1)));
    s.push_back(0);
    s.push_back(0);
    if (!localTable) s += table;
    // A negative index writes no transparency block; otherwise the given index is stored after the
    // delay field of 10.
    if (transparent >= 0) {
        s += "\x21\xF9\x04\x01";
        AppendU16(s, 10);
        s.push_back(static_cast<char>(transparent));
        s.push_back(0);
    }
    s.push_back(',');
    AppendU16(s, static_cast<unsigned>(left));
    AppendU16(s, static_cast<unsigned>(top));
    AppendU16(s, static_cast<unsigned>(frame.Width()));
    AppendU16(s, static_cast<unsigned>(frame.Height()));
    // The image descriptor carries the interlace flag and, for a local table, the same presence
    // and size packing as the screen.
    s.push_back(static_cast<char>((interlaced ? 0x40 : 0) | (localTable ? 0x80 | (tableBits - 1) : 0)));
    if (localTable) s += table;
    TBitmap copy = frame;
    TGIFGeometry g{frame.Width(), frame.Height(), bits, tableBits};
    // The LZW data follows the descriptor and its table; tableBits equals the pixel bit depth
    // here.
    WriteGIFData(s, g, interlaced, TGIFRows::Of(copy), nullptr);
    // ';' closes the stream after the single frame.
    s.push_back(';');
    return s;
}

// A PNG written by libpng from 8-bit rows of the given colour type.
inline std::string MakePng(int w, int h, int colorType, int depth, const std::vector<std::vector<uint8_t>>& rows,
                           const std::vector<png_color>& palette = {}, const std::vector<uint8_t>& trns = {},
                           bool interlaced = false) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng hands each output chunk to this callback, which appends it to out through the io
    // pointer.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep d, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(d), n);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), depth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // PLTE and tRNS are written only when given, so truecolour and grey images need neither.
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!trns.empty()) png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
    png_write_info(png, info);
    std::vector<png_bytep> ptrs;
    // Rows must already be packed for the given depth and colour type; libpng takes them as they
    // are.
    for (auto& r : rows) ptrs.push_back(const_cast<png_bytep>(r.data()));
    // For Adam7 interlacing, png_write_image writes every pass from these same full rows.
    png_write_image(png, ptrs.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A TIFF written by libtiff into a file and read back: 8-bit samples, spp 3 (RGB) or 4 (RGBA,
// unassociated alpha), or 1 with a palette when colormap is given.
inline std::string MakeTiff(const std::string& path, int w, int h, int spp, const std::vector<uint8_t>& samples,
                            const std::vector<uint16_t>* colormap = nullptr, int bps = 8) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(h));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(bps));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(spp));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // One strip holds all rows, so the whole image is LZW-coded in a single run.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(h));
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    if (colormap) {
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        // The colormap vector holds red, green and blue runs of n entries each, in that order,
        // which is how libtiff takes the three arrays.
        size_t n = colormap->size() / 3;
        TIFFSetField(t, TIFFTAG_COLORMAP, colormap->data(), colormap->data() + n, colormap->data() + 2 * n);
    } else {
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    }
    // A fourth sample is marked as unassociated alpha.
    if (spp == 4) {
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    // The row size rounds bits up to whole bytes: w 5, spp 1, bps 4 gives (20 + 7) / 8 = 3 bytes,
    // and samples must hold h such rows.
    size_t rowBytes = (static_cast<size_t>(w) * spp * bps + 7) / 8;
    for (int y = 0; y < h; ++y)
        TIFFWriteScanline(t, const_cast<uint8_t*>(samples.data() + rowBytes * y), static_cast<uint32_t>(y), 0);
    TIFFClose(t);
    // Once TIFFClose has finished the file, its bytes are read back; the file itself stays at
    // path.
    return ReadFileBytes(path);
}
