/*
 * Detects a picture's format from its first bytes and finds GIF and PNG transparent colours by
 * walking their headers. It decodes through DecodePagePicture and maps colours onto ThePalette on
 * screens of 8 bits or fewer. GetImageAndMaskFrom* choose the transparency kind, and
 * FinishImageAndMask decodes with clear pixels filled so the mask catches them, converting only
 * after masking. The stock pictures and the screen depth are built once, on first use. The cache
 * is a vector kept sorted by key, searched by binary search and freed by its two counts.
 */
#include "PageImages.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstring>

#include "PageSubs.h"
#include "platform/Classes.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

// ---- sniffing and transparency ------------------------------------------------------------

int KindOfImage(TPageBytes s) {
    // Any "GIF8" start is a GIF, and only a fifth byte '9' makes it GIF89, so "GIF87a" or exactly
    // four bytes give ikGIF87; short input gives ikUnknown without reading past the end.
    if (s.size() >= 4 && s[0] == 'G' && s[1] == 'I' && s[2] == 'F' && s[3] == '8')
        return s.size() >= 5 && s[4] == '9' ? ikGIF89 : ikGIF87;
    if (s.size() >= 2 && s[0] == 'B' && s[1] == 'M') return ikBMP;
    if (s.size() >= 4 && s[0] == 0x89 && s[1] == 'P' && s[2] == 'N' && s[3] == 'G') return ikPNG;
    if (s.size() >= 2 && s[0] == 0xFF && s[1] == 0xD8) return ikJPEG;
    return ikUnknown;
}

int KindOfImageFile(const std::string& fileName) {
    QFile f(PathToQ(fileName));
    if (!f.open(QIODevice::ReadOnly)) return ikUnknown;
    // A shorter file gives fewer bytes, and the size checks in KindOfImage then give ikUnknown.
    const QByteArray head = f.read(11);
    return KindOfImage(TPageBytes(reinterpret_cast<const uint8_t*>(head.constData()), static_cast<size_t>(head.size())));
}

bool GetGifTransparentColor(TPageBytes data, TColor& color) {
    // 790 bytes cover the largest case: the 13-byte header plus a 256-entry table end at 781, and
    // the extension's seven bytes end at 788.
    if (data.size() > 790) data = data.first(790);
    if (KindOfImage(data) != ikGIF89 || data.size() < 13) return false;
    // Byte 10 is the screen descriptor's packed field: bit 7 flags a global table, and low bits s
    // give 2^(s+1) entries, e.g. 7 gives 256 entries, 768 bytes.
    const bool hasTable = (data[10] & 0x80) != 0;
    const size_t n = hasTable ? size_t(1) << ((data[10] & 7) + 1) : 0;
    const size_t t = 13 + 3 * n;
    if (t + 7 > data.size()) return false;
    // The extension must follow the table at once: 0x21 0xF9 open a graphic control block, bit 0
    // of t+3 is the transparency flag, and t+6 holds the index.
    if (data[t] != 0x21 || data[t + 1] != 0xF9 || !(data[t + 3] & 1)) return false;
    const size_t index = data[t + 6];
    // An index past the table, or any index with no global table (n 0), still counts as
    // transparent, with black as its colour.
    color = index < n ? RGB(data[13 + index * 3], data[14 + index * 3], data[15 + index * 3]) : clBlack;
    return true;
}

bool GetPngTransparentColor(TPageBytes data, TColor& color) {
    if (KindOfImage(data) != ikPNG) return false;
    auto be32 = [&](size_t p) {
        return (uint32_t(data[p]) << 24) | (uint32_t(data[p + 1]) << 16) | (uint32_t(data[p + 2]) << 8) | data[p + 3];
    };
    int colorType = -1;
    bool havePalette = false;
    TColor candidate = clBlack;
    // Chunks start after the 8-byte signature; each is a length, a type, the body and a 4-byte
    // CRC, hence the step of length + 12.
    size_t pos = 8;
    while (pos + 8 <= data.size()) {
        const uint64_t length = be32(pos);
        const std::string type(reinterpret_cast<const char*>(data.data() + pos + 4), 4);
        const size_t body = pos + 8;
        // Each body read is checked against both the declared length and have, what really follows
        // the header, so a false length cannot lead the reads past the end.
        const uint64_t have = data.size() - body;
        if (type == "IEND" || type == "IDAT") break;
        if (type == "IHDR") {
            if (length < 13 || have < 13) return false;
            // Only colour type 3 (indexed) goes on; a PLTE or tRNS before IHDR is passed over
            // because colorType is still -1.
            colorType = data[body + 9];
            if (colorType != 3) return false;
        } else if (type == "PLTE" && colorType == 3) {
            if (length < 3 || have < 3) return false;
            candidate = RGB(data[body], data[body + 1], data[body + 2]);
            havePalette = true;
        } else if (type == "tRNS" && colorType == 3) {
            if (length < 1 || have < 1) return false;
            // The first tRNS byte is palette entry 0's alpha: 126 or less means transparent, and a
            // tRNS with no PLTE before it is passed over.
            if (havePalette && data[body] < 127) {
                color = candidate;
                return true;
            }
        }
        // length is 64-bit, so length + 12 cannot wrap; an IHDR (length 13) at 8 moves pos to 33,
        // while a length beyond what is left stops the walk.
        if (length + 12 > data.size() - pos) break;   // the next chunk would start past the end
        pos += static_cast<size_t>(length) + 12;
    }
    return false;
}

// ---- screen and palette -------------------------------------------------------------------

namespace {

int& ColorBitsVar() {
    // Runs once, on the first call of ColorBits or SetColorBits; without a QGuiApplication or a
    // primary screen the depth is taken as 24.
    static int bits = [] {
        int depth = 24;
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            if (QScreen* s = app->primaryScreen()) depth = s->depth();
        // Below 5 gives 4, 16 and up gives 24, and 8 as well as 5..7 and 9..15 give 8.
        return depth < 5 ? 4 : depth == 8 ? 8 : depth >= 16 ? 24 : 8;
    }();
    return bits;
}

}  // namespace

int ColorBits() { return ColorBitsVar(); }
void SetColorBits(int bits) { ColorBitsVar() = bits; }

const std::vector<TColor>& ThePalette() {
    static const std::vector<TColor> palette = [] {
        // The screen's static colours: the first ten and the last ten entries.
        static const TColor low[10] = {RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),   RGB(128, 128, 0),
                                       RGB(0, 0, 128),     RGB(128, 0, 128),   RGB(0, 128, 128), RGB(192, 192, 192),
                                       RGB(192, 220, 192), RGB(166, 202, 240)};
        static const TColor high[10] = {RGB(255, 251, 240), RGB(160, 160, 164), RGB(128, 128, 128), RGB(255, 0, 0),
                                        RGB(0, 255, 0),     RGB(255, 255, 0),   RGB(0, 0, 255),     RGB(255, 0, 255),
                                        RGB(0, 255, 255),   RGB(255, 255, 255)};
        std::vector<TColor> p(256, clBlack);
        for (int i = 0; i < 10; ++i) {
            p[static_cast<size_t>(i)] = low[i];
            p[static_cast<size_t>(246 + i)] = high[i];
        }
        static const int levels[6] = {55, 115, 165, 205, 235, 255};
        // Blue varies fastest: (55,55,55) lands at 10, (55,55,115) at 11; white, the last triple,
        // is left out, so 215 entries end at 224.
        size_t k = 10;
        for (int r : levels)
            for (int g : levels)
                for (int b : levels)
                    if (!(r == 255 && g == 255 && b == 255)) p[k++] = RGB(r, g, b);
        // This runs after the system colours are placed, so entries 246..248 end as greys 240, 245
        // and 250, and the high system colours remain only at 249..255.
        for (int i = 1; i <= 24; ++i) p[static_cast<size_t>(224 + i)] = RGB(130 + 5 * i, 130 + 5 * i, 130 + 5 * i);
        return p;
    }();
    return palette;
}

// ---- decoding -----------------------------------------------------------------------------

TImagePtr ConvertImage(TImagePtr image) {
    // On deep screens the same pointer comes back, not a copy.
    if (!image || ColorBits() > 8) return image;
    QList<QRgb> table;
    for (TColor c : ThePalette()) table.push_back(qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    const QImage straight = image->convertToFormat(image->hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QImage mapped = straight.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither | Qt::AvoidDither);
    if (!image->hasAlphaChannel()) return std::make_shared<QImage>(mapped.convertToFormat(QImage::Format_RGB32));
    // The colours mapped, the alpha kept.
    QImage out = mapped.convertToFormat(QImage::Format_ARGB32);
    // The indexed image has no alpha, so each pixel takes its mapped colour and the alpha kept in
    // straight.
    for (int y = 0; y < out.height(); ++y) {
        auto* d = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* s = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        for (int x = 0; x < out.width(); ++x) d[x] = qRgba(qRed(d[x]), qGreen(d[x]), qBlue(d[x]), qAlpha(s[x]));
    }
    return std::make_shared<QImage>(out.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

TImagePtr LoadImageFromBytes(TPageBytes data, bool convert, TColor clearColor) {
    TPageDecodeKind kind;
    // An unrecognised signature gives null before any decoding is tried.
    switch (KindOfImage(data)) {
    case ikBMP: kind = TPageDecodeKind::BMP; break;
    case ikGIF87: case ikGIF89: kind = TPageDecodeKind::GIF; break;
    case ikPNG: kind = TPageDecodeKind::PNG; break;
    case ikJPEG: kind = TPageDecodeKind::JPEG; break;
    default: return nullptr;
    }
    try {
        bool alpha = false;
        // Decoding is limited to MaxPageImageSide a side and reports in alpha whether the picture
        // has an alpha channel; any std::exception here gives null.
        QImage q = DecodePagePicture(data, kind, MaxPageImageSide, alpha);
        if (alpha && clearColor == clNone) {
            // Drawn with its alpha channel: clear and partly clear pixels show what is under them.
            auto image = std::make_shared<QImage>(q.convertToFormat(QImage::Format_ARGB32_Premultiplied));
            return convert ? ConvertImage(image) : image;
        }
        // fill matters only when the picture has alpha and clearColor is given: fully clear pixels
        // take it, partly clear ones keep their colour channels, and every pixel is made opaque.
        const QRgb fill = clearColor == clNone ? qRgb(0, 0, 0)
                                               : qRgb(GetRValue(clearColor), GetGValue(clearColor), GetBValue(clearColor));
        for (int y = 0; y < q.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(q.scanLine(y));
            for (int x = 0; x < q.width(); ++x) {
                if (alpha && qAlpha(line[x]) == 0) line[x] = fill;
                line[x] |= 0xFF000000u;
            }
        }
        auto image = std::make_shared<QImage>(q.convertToFormat(QImage::Format_RGB32));
        return convert ? ConvertImage(image) : image;
    } catch (const std::exception&) {
        return nullptr;
    }
}

TImagePtr LoadImageFromFile(const std::string& fileName, bool convert, TColor clearColor) {
    std::string bytes;
    try {
        bytes = ReadFileBytes(fileName);
    } catch (const std::exception&) {
        return nullptr;
    }
    return LoadImageFromBytes(PageBytes(bytes), convert, clearColor);
}

TImagePtr GetImageMask(const QImage& image, bool colorValid, TColor color) {
    if (image.isNull()) return nullptr;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // Both the key and each pixel have alpha forced opaque, so only the colour decides; without
    // colorValid the key is the pixel at (0, height - 1).
    const QRgb key = colorValid ? qRgb(GetRValue(color), GetGValue(color), GetBValue(color)) | 0xFF000000u
                                : rgb.pixel(0, rgb.height() - 1) | 0xFF000000u;
    auto mask = std::make_shared<QImage>(rgb.width(), rgb.height(), QImage::Format_Mono);
    if (mask->isNull()) return nullptr;
    mask->setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // Index 0 (black) means opaque; the loop sets 1 (white) for transparent pixels.
    mask->fill(0);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if ((line[x] | 0xFF000000u) == key) mask->setPixel(x, y, 1);
    }
    return mask;
}

static TImagePtr FinishImageAndMask(TPageBytes data, int& transparent, TImagePtr& mask, TColor keyColor) {
    // Kind 1 keeps alpha and keys the mask on the corner colour; kinds 2 and 3 fill clear pixels
    // with the key so the mask takes them in. Masking before ConvertImage builds the mask on the
    // true colours, not palette-mapped ones that could match the key.
    if (transparent != 0) {
        TImagePtr raw = LoadImageFromBytes(data, false, transparent == 1 ? clNone : keyColor);
        if (!raw) return nullptr;
        mask = transparent == 1 ? GetImageMask(*raw, false, 0) : GetImageMask(*raw, true, keyColor);
        if (!mask) return nullptr;
        return ConvertImage(raw);
    }
    return LoadImageFromBytes(data, true);
}

TImagePtr GetImageAndMaskFromFile(const std::string& fileName, int& transparent, TImagePtr& mask) {
    // mask is cleared first so every null return leaves it null; transparent keeps its incoming 0
    // or 1 unless a GIF or PNG colour is found.
    mask = nullptr;
    if (!FileExists(fileName)) return nullptr;
    std::string bytes;
    try {
        bytes = ReadFileBytes(fileName);
    } catch (const std::exception&) {
        return nullptr;
    }
    const TPageBytes data = PageBytes(bytes);
    const std::string ext = LowerCase(ExtractFileExt(fileName));
    TColor key = clNone;
    // The extension is compared lower-cased, so ".GIF" counts, but GIF data named .png is never
    // tested for GIF transparency.
    if (ext == ".gif" && GetGifTransparentColor(data, key))
        transparent = 2;
    else if (ext == ".png" && GetPngTransparentColor(data, key))
        transparent = 3;
    return FinishImageAndMask(data, transparent, mask, key);
}

TImagePtr GetImageAndMaskFromStream(TPageBytes data, int& transparent, TImagePtr& mask) {
    mask = nullptr;
    // With no name to go by, both transparency tests run and their signature checks decide.
    if (data.size() < 20) return nullptr;
    TColor key = clNone;
    if (GetGifTransparentColor(data, key))
        transparent = 2;
    else if (GetPngTransparentColor(data, key))
        transparent = 3;
    return FinishImageAndMask(data, transparent, mask, key);
}

QImage MaskedImage(const QImage& image, const QImage& mask) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    // Only the overlap of the two sizes is masked; pixels outside it keep the image's colour and
    // alpha.
    const int w = std::min(out.width(), mask.width()), h = std::min(out.height(), mask.height());
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x)
            if (mask.pixelIndex(x, y) == 1) line[x] = 0;
    }
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void FinishTransparentBitmap(TCanvas& canvas, const QImage& image, const QImage& mask, int x, int y, int w, int h) {
    if (canvas.Monochrome()) return;
    canvas.DrawImage(MaskedImage(image, mask), TRect{x, y, x + w, y + h});
}

// ---- the error and placeholder pictures ---------------------------------------------------

namespace {

struct TStockPictures {
    TImagePtr Error, ErrorMask, Def;
    TStockPictures() {
        // A sheet with a red cross; the mask leaves out the corners around the sheet.
        Error = std::make_shared<QImage>(16, 16, QImage::Format_RGB32);
        Error->fill(qRgb(255, 255, 255));
        ErrorMask = std::make_shared<QImage>(16, 16, QImage::Format_Mono);
        ErrorMask->setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        // The mask starts all white (transparent); the sheet x 2..13, y 1..14 is set to 0, so only
        // the margins around it stay clear.
        ErrorMask->fill(1);
        for (int y = 1; y < 15; ++y)
            for (int x = 2; x < 14; ++x) {
                ErrorMask->setPixel(x, y, 0);
                const bool edge = x == 2 || x == 13 || y == 1 || y == 14;
                Error->setPixel(x, y, edge ? qRgb(128, 128, 128) : qRgb(255, 255, 255));
            }
        for (int i = 0; i < 8; ++i) {
            Error->setPixel(4 + i, 4 + i, qRgb(255, 0, 0));
            Error->setPixel(11 - i, 4 + i, qRgb(255, 0, 0));
        }
        // A grey sheet for a picture still to come.
        Def = std::make_shared<QImage>(16, 16, QImage::Format_RGB32);
        Def->fill(qRgb(192, 192, 192));
        for (int i = 0; i < 16; ++i) {
            Def->setPixel(i, 0, qRgb(255, 255, 255));
            Def->setPixel(0, i, qRgb(255, 255, 255));
            Def->setPixel(i, 15, qRgb(128, 128, 128));
            Def->setPixel(15, i, qRgb(128, 128, 128));
        }
    }
};

const TStockPictures& Stock() {
    // Built on first use and kept for the program's life, so the references ErrorBitmap and the
    // others return stay valid.
    static const TStockPictures s;
    return s;
}

}  // namespace

const TImagePtr& ErrorBitmap() { return Stock().Error; }
const TImagePtr& ErrorBitmapMask() { return Stock().ErrorMask; }
const TImagePtr& DefBitmap() { return Stock().Def; }

// ---- the cache ----------------------------------------------------------------------------

int TStringBitmapList::IndexOf(const std::string& key) const {
    // Binary search needs FItems sorted by key; AddObject keeps that order by inserting at the
    // lower bound.
    auto it = std::lower_bound(FItems.begin(), FItems.end(), key, [](const auto& e, const std::string& k) { return e.first < k; });
    return it != FItems.end() && it->first == key ? static_cast<int>(it - FItems.begin()) : -1;
}

int TStringBitmapList::AddObject(const std::string& key, std::unique_ptr<TBitmapItem> item) {
    // Replacing a key destroys the old item and its counts. Entries after an insertion shift by
    // one, so indices kept from before any add or erase go stale.
    item->UsageCount += 1;
    auto it = std::lower_bound(FItems.begin(), FItems.end(), key, [](const auto& e, const std::string& k) { return e.first < k; });
    if (it != FItems.end() && it->first == key) {
        it->second = std::move(item);
    } else {
        it = FItems.emplace(it, key, std::move(item));
    }
    return static_cast<int>(it - FItems.begin());
}

TBitmapItem& TStringBitmapList::GetImage(int i) {
    TBitmapItem& item = Objects(i);
    item.AccessCount = 0;
    item.UsageCount += 1;
    return item;
}

void TStringBitmapList::IncUsage(const std::string& key) {
    const int i = IndexOf(key);
    if (i >= 0) Objects(i).UsageCount += 1;
}

void TStringBitmapList::DecUsage(const std::string& key) {
    const int i = IndexOf(key);
    // There is no floor: extra decrements go below zero, which the freeing tests (UsageCount < 1)
    // treat as unused.
    if (i >= 0) Objects(i).UsageCount -= 1;
}

void TStringBitmapList::BumpAndCheck() {
    // Walks from the end so an erase does not shift entries still to be visited; with MaxCache 4,
    // an unused entry survives four bumps and goes on the fifth, at AccessCount 5.
    for (int i = Count() - 1; i >= 0; --i) {
        TBitmapItem& item = Objects(i);
        item.AccessCount += 1;
        if (item.AccessCount > MaxCache && item.UsageCount < 1) FItems.erase(FItems.begin() + i);
    }
}

void TStringBitmapList::SetCacheCount(int n) {
    for (int i = Count() - 1; i >= 0; --i) {
        const TBitmapItem& item = Objects(i);
        // Nothing is bumped here: only entries already past n loads go, so lowering n can free
        // entries BumpAndCheck would have kept.
        if (item.AccessCount > n && item.UsageCount < 1) FItems.erase(FItems.begin() + i);
    }
    MaxCache = n;
}

void TStringBitmapList::PurgeCache() {
    // Age is ignored: every entry with UsageCount 0 or below goes.
    for (int i = Count() - 1; i >= 0; --i)
        if (Objects(i).UsageCount < 1) FItems.erase(FItems.begin() + i);
}

TStringBitmapList& ImageCache() {
    static TStringBitmapList cache;
    return cache;
}
