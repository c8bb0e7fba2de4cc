/*
 * Picks a picture's kind from its first bytes and hands the data to that format's decoder or
 * header reader. BMP headers are read here; the other formats' header readers come from their own
 * files. Data of no known kind raises `"Unknown picture format"`.
 */
#include "ImageCodecs.h"

#include <cstring>

#include "ByteReader.h"

// Header readers of the format files.
TImageInfo ReadGIFInfo(TByteSpan data);
TImageInfo ReadPCXInfo(TByteSpan data);
TImageInfo ReadPNGInfo(TByteSpan data);
TImageInfo ReadTIFFInfo(TByteSpan data);
TImageInfo ReadJPEGInfo(TByteSpan data);

TImageKind SniffImageKind(TByteSpan d) {
    // Every check is bounded by the data's length, so short data simply matches nothing.
    auto starts = [&](const char* s, size_t n) { return d.size() >= n && std::memcmp(d.data(), s, n) == 0; };
    if (starts("BM", 2)) return TImageKind::BMP;
    // The letters "GIF" match in either case; only '8' is taken as the fourth byte.
    if (d.size() >= 4 && (d[0] == 'G' || d[0] == 'g') && (d[1] == 'I' || d[1] == 'i') &&
        (d[2] == 'F' || d[2] == 'f') && d[3] == '8')
        return TImageKind::GIF;
    if (d.size() >= 2 && d[0] == 0xFF && d[1] == 0xD8) return TImageKind::JPEG;
    if (starts("\x89PNG", 4)) return TImageKind::PNG;
    if (starts("II*\0", 4) || starts("MM\0*", 4)) return TImageKind::TIFF;
    // PCX: 0x0A, then a version of at most 5 and an encoding of at most 1. It is tested last
    // because its signature is the loosest.
    if (d.size() >= 3 && d[0] == 0x0A && d[1] <= 5 && d[2] <= 1) return TImageKind::PCX;
    return TImageKind::Unknown;
}

const char* ImageKindName(TImageKind kind) {
    switch (kind) {
    case TImageKind::BMP: return "BMP";
    case TImageKind::GIF: return "GIF";
    case TImageKind::JPEG: return "JPG";
    case TImageKind::PNG: return "PNG";
    case TImageKind::PCX: return "PCX";
    case TImageKind::TIFF: return "TIF";
    // `TImageKind::Unknown` gives the empty string.
    default: return "";
    }
}

TBitmap DecodeImage(TByteSpan data) { return DecodeImage(SniffImageKind(data), data); }

TBitmap DecodeImage(TImageKind kind, TByteSpan data) {
    switch (kind) {
    case TImageKind::BMP: return DecodeBMP(data);
    case TImageKind::GIF: return DecodeGIF(data);
    case TImageKind::JPEG: return DecodeJPEG(data);
    case TImageKind::PNG: return DecodePNG(data);
    case TImageKind::PCX: return DecodePCX(data);
    case TImageKind::TIFF: return DecodeTIFF(data);
    default: throw EInvalidGraphic("Unknown picture format");
    }
}

namespace {
TImageInfo ReadBMPInfo(TByteSpan data) {
    TByteReader r(data, "Bitmap pixel data is truncated");
    if (r.Left() < 2 || data[0] != 'B' || data[1] != 'M') throw EInvalidGraphic("Bitmap image is not valid");
    // Skips the 14-byte file header; the information header's size field follows.
    r.Seek(14);
    uint32_t size = r.U32LE();
    int64_t w, h;
    int bits;
    // A 12-byte core header holds 16-bit unsigned sides; longer headers hold signed 32-bit sides.
    if (size == 12) {
        w = r.U16LE();
        h = r.U16LE();
        r.U16LE();
        bits = r.U16LE();
    } else {
        w = r.I32LE();
        h = r.I32LE();
        r.U16LE();
        bits = r.U16LE();
    }
    // A negative height marks a top-down bitmap; only its magnitude counts.
    if (h < 0) h = -h;
    // Checked before the cast, so both sides fit an `int`.
    CheckPictureSize(w, h);
    return TImageInfo{TImageKind::BMP, static_cast<int>(w), static_cast<int>(h), bits, "Windows bitmap"};
}
}  // namespace

TImageInfo ReadImageInfo(TByteSpan data) {
    switch (SniffImageKind(data)) {
    case TImageKind::BMP: return ReadBMPInfo(data);
    case TImageKind::GIF: return ReadGIFInfo(data);
    case TImageKind::JPEG: return ReadJPEGInfo(data);
    case TImageKind::PNG: return ReadPNGInfo(data);
    case TImageKind::PCX: return ReadPCXInfo(data);
    case TImageKind::TIFF: return ReadTIFFInfo(data);
    default: throw EInvalidGraphic("Unknown picture format");
    }
}
