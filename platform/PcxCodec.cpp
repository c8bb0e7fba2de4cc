// The PCX (ZSoft) reader.

#include "ByteReader.h"
#include "ImageCodecs.h"

namespace {

const char* const STruncated = "PCX data is truncated";
const char* const SInvalid = "PCX header is not valid";

struct TPcxHeader {
    int Width = 0, Height = 0, Bits = 0, Planes = 0, BytesPerLine = 0;
    bool Rle = true;
    std::vector<TColor> Ega;
};

// Reads the fixed 128-byte header. The maker byte must be 0x0A, the version at most 5, and the
// encoding 0 (raw) or 1 (run-length).
TPcxHeader ReadHeader(TByteSpan data) {
    TByteReader r(data, STruncated);
    r.Need(128);
    TPcxHeader h;
    uint8_t maker = r.U8(), version = r.U8(), encoding = r.U8();
    if (maker != 0x0A || version > 5 || encoding > 1) throw EInvalidGraphic(SInvalid);
    h.Rle = encoding == 1;
    h.Bits = r.U8();
    int xmin = r.U16LE(), ymin = r.U16LE(), xmax = r.U16LE(), ymax = r.U16LE();
    r.Skip(4);
    for (int i = 0; i < 16; ++i) {
        uint8_t rd = r.U8(), g = r.U8(), b = r.U8();
        h.Ega.push_back(RGB(rd, g, b));
    }
    r.Skip(1);
    h.Planes = r.U8();
    h.BytesPerLine = r.U16LE();
    if (xmax < xmin || ymax < ymin) throw EInvalidGraphic(SInvalid);
    // Bounds are inclusive: xmin 0 and xmax 639 give a width of 640.
    h.Width = xmax - xmin + 1;
    h.Height = ymax - ymin + 1;
    bool known = (h.Planes == 1 && (h.Bits == 1 || h.Bits == 2 || h.Bits == 4 || h.Bits == 8)) ||
                 (h.Bits == 1 && h.Planes >= 2 && h.Planes <= 4) || (h.Bits == 8 && h.Planes == 3);
    if (!known) throw EInvalidGraphic(Fmt("PCX format of %d bits in %d planes is not supported", h.Bits, h.Planes));
    CheckPictureSize(h.Width, h.Height);
    // Each plane's line must hold the width's bits: 640 pixels at 1 bit need (640+7)/8 = 80 bytes.
    if (h.BytesPerLine < (h.Width * h.Bits + 7) / 8) throw EInvalidGraphic(SInvalid);
    return h;
}

}  // namespace

TImageInfo ReadPCXInfo(TByteSpan data) {
    TPcxHeader h = ReadHeader(data);
    return TImageInfo{TImageKind::PCX, h.Width, h.Height, h.Bits * h.Planes, "ZSoft PCX image"};
}

TBitmap DecodePCX(TByteSpan data) {
    TPcxHeader h = ReadHeader(data);
    TByteReader r(data, STruncated);
    r.Seek(128);
    // All planes of one line, one after another: 80 bytes in 4 planes make 320.
    const size_t lineBytes = static_cast<size_t>(h.BytesPerLine) * h.Planes;
    std::vector<uint8_t> line(lineBytes);
    const bool rgb = h.Bits == 8 && h.Planes == 3;
    // 1 bit in 1 plane is 1-bit; 2 bits or 1 bit in 2 to 4 planes is 4-bit; 8 bits in 1 plane is
    // 8-bit; 8 bits in 3 planes is 24-bit.
    TPixelFormat pf = rgb ? pf24bit : h.Bits * h.Planes == 1 ? pf1bit : h.Bits * h.Planes <= 4 ? pf4bit : pf8bit;
    TBitmap b(h.Width, h.Height, pf);
    if (pf == pf8bit) {
        // The 256 colours follow the pixel data: a 0x0C byte and 768 bytes at the file's end.
        if (data.size() < 128 + 769 || data[data.size() - 769] != 0x0C)
            throw EInvalidGraphic("PCX palette is missing");
        std::vector<TColor> pal;
        const uint8_t* p = data.data() + data.size() - 768;
        for (int i = 0; i < 256; ++i) pal.push_back(RGB(p[i * 3], p[i * 3 + 1], p[i * 3 + 2]));
        b.SetPalette(std::move(pal));
    } else if (pf == pf4bit) {
        // Takes only the header colours the depth can index: 1 << (1*3) = 8 for 1 bit in 3 planes.
        b.SetPalette(std::vector<TColor>(h.Ega.begin(), h.Ega.begin() + (1 << (h.Bits * h.Planes))));
    }
    int runLeft = 0;
    uint8_t runValue = 0;
    for (int y = 0; y < h.Height; ++y) {
        // Runs may carry over from one line to the next.
        for (size_t i = 0; i < lineBytes; ++i) {
            if (!h.Rle) {
                line[i] = r.U8();
                continue;
            }
            if (runLeft == 0) {
                uint8_t v = r.U8();
                // With both top bits set, the low six bits are a count: 0xC3 0x55 yields three
                // 0x55 bytes.
                if ((v & 0xC0) == 0xC0) {
                    runLeft = v & 0x3F;
                    runValue = r.U8();
                } else {
                    runLeft = 1;
                    runValue = v;
                }
                // A 0xC0 count writes nothing; --i makes the loop fill the same index again
                // (unsigned wrap-around undoes itself at 0).
                if (runLeft == 0) {   // a run of nothing
                    --i;
                    continue;
                }
            }
            line[i] = runValue;
            --runLeft;
        }
        uint8_t* d = b.ScanLine(y);
        const int bpl = h.BytesPerLine;
        if (h.Planes == 1 && (h.Bits == 1 || h.Bits == 8 || h.Bits == 4)) {
            std::copy_n(line.data(), (h.Width * h.Bits + 7) / 8, d);
        } else if (h.Planes == 1 && h.Bits == 2) {
            // Four pixels per byte, high bits first: x=5 reads byte 1, shifted right by 4.
            for (int x = 0; x < h.Width; ++x) b.SetPixelIndex(x, y, (line[x >> 2] >> (6 - 2 * (x & 3))) & 3);
        } else if (rgb) {
            for (int x = 0; x < h.Width; ++x) {
                // The red, green and blue planes follow each other; red goes to byte 2 because
                // scan lines are blue-green-red.
                d[x * 3 + 2] = line[x];
                d[x * 3 + 1] = line[bpl + x];
                d[x * 3] = line[2 * bpl + x];
            }
        } else {   // 1 bit in 2 to 4 planes
            for (int x = 0; x < h.Width; ++x) {
                int v = 0;
                // Plane p supplies bit p of the palette index.
                for (int p = 0; p < h.Planes; ++p) v |= ((line[p * bpl + (x >> 3)] >> (7 - (x & 7))) & 1) << p;
                b.SetPixelIndex(x, y, v);
            }
        }
    }
    return b;
}
