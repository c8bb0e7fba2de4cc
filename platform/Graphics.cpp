/*
 * Implements the bitmap, font, graphic and picture types of the platform layer on top of Qt.
 * TBitmap keeps its pixels in one zero-filled byte vector of top-down rows padded to 4 bytes. Rows
 * hold 1, 4 or 8 bit palette indices, or blue, green, red and optional alpha bytes. The pixel
 * accessors decode this packing, and the QImage conversions map it to and from Qt formats.
 * File-backed images keep their original bytes next to the decoded bitmap, and TPicture owns one
 * graphic, created by file extension from a registry, and forwards the graphic's change and
 * progress events.
 */
#include "Graphics.h"

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <map>

#include "ImageCodecs.h"
#include "Jpeg.h"
#include "Win1252.h"

void CheckPictureSize(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0)
        throw EInvalidGraphic(Fmt("Image has an invalid size (%lld x %lld)", static_cast<long long>(width),
                                  static_cast<long long>(height)));
    // Each side and their product are checked in 64 bits. Example: 0 x 5 is invalid, and both
    // sides at the cap are refused by the product test.
    if (width > MaxPicturePixels || height > MaxPicturePixels || width * height > MaxPicturePixels)
        throw EPictureTooLarge(Fmt("Image too large (%lld x %lld pixels)", static_cast<long long>(width),
                                  static_cast<long long>(height)));
}

// ---------------------------------------------------------------------------------------- TFont

int TFont::Size() const { return -MulDiv(Height, 72, 96); }
// A negative Height is a pixel height at 96 dpi: 12 points gives Height -16, and Size turns -16
// back into 12.
void TFont::SetSize(int points) { Height = -MulDiv(points, 96, 72); }

QFont TFont::ToQFont() const {
    QFont f(ToQString(Name));
    // Qt takes a positive pixel size, so the sign is dropped and at least 1 pixel is used.
    f.setPixelSize(std::max(1, std::abs(Height)));
    f.setBold(Style & fsBold);
    f.setItalic(Style & fsItalic);
    f.setUnderline(Style & fsUnderline);
    f.setStrikeOut(Style & fsStrikeOut);
    if (Pitch == fpFixed) f.setFixedPitch(true);
    return f;
}

int BitsOfPixelFormat(TPixelFormat pf) {
    switch (pf) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf24bit: return 24;
    case pf32bit: return 32;
    }
    // Any value outside the listed formats counts as 24 bits.
    return 24;
}

// ------------------------------------------------------------------------------------- TGraphic

void TGraphic::Assign(const TGraphic& source) {
    // This base version refuses every source; the graphic types that support assignment do so in
    // their own Assign.
    throw EConvertError(Fmt("Cannot assign a %s to a %s", source.ClassName(), ClassName()));
}

void TGraphic::LoadFromFile(const std::string& fileName) {
    TMemoryStream s(ReadFileBytes(fileName));
    LoadFromStream(s);
}

void TGraphic::SaveToFile(const std::string& fileName) const {
    TMemoryStream s;
    SaveToStream(s);
    WriteFileAtomic(fileName, s.Data());
}

void TGraphic::Changed() {
    // Handlers get a null sender, and nothing happens when no handler is set.
    if (OnChange) OnChange(nullptr);
}

void TGraphic::Progress(TProgressStage stage, uint8_t percent, const std::string& msg) {
    if (OnProgress) OnProgress(nullptr, stage, percent, msg);
}

// -------------------------------------------------------------------------------------- TBitmap

TBitmap::TBitmap(int width, int height, TPixelFormat pf) : FPixelFormat(pf) {
    // The palette is set before SetSize, since SetSize leaves the palette alone.
    FPalette = DefaultPalette(pf);
    SetSize(width, height);
}

void TBitmap::Allocate() {
    // Rows are padded to 4 bytes: width 10 at 1 bit gives (10 + 31) / 32 * 4 = 4 bytes. The data
    // are refilled with zeros, so every resize loses the pixels.
    FRowBytes = ((FWidth * BitsOfPixelFormat(FPixelFormat) + 31) / 32) * 4;
    FBits.assign(static_cast<size_t>(FRowBytes) * static_cast<size_t>(FHeight), 0);
}

void TBitmap::SetSize(int width, int height) {
    // Only 0 x 0 skips the check, so an empty bitmap is allowed but a single zero side throws.
    if (width != 0 || height != 0) CheckPictureSize(width, height);
    FWidth = width;
    FHeight = height;
    Allocate();
}

// Only the indexed formats get a palette; 24 and 32 bits get an empty one.
std::vector<TColor> TBitmap::DefaultPalette(TPixelFormat pf) {
    std::vector<TColor> p;
    switch (pf) {
    case pf1bit:
        p = {clBlack, clWhite};
        break;
    case pf4bit:
        p = {clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray,
             clSilver, clRed, clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite};
        break;
    case pf8bit:
        // The 16 colours, a 6 x 6 x 6 cube and greys.
        p = DefaultPalette(pf4bit);
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b) p.push_back(RGB(r * 51, g * 51, b * 51));
        // Indices 232 to 255 become greys from 8 to 238 in steps of 10.
        while (p.size() < 256) {
            int v = static_cast<int>((p.size() - 232) * 10 + 8);
            p.push_back(RGB(v, v, v));
        }
        break;
    default:
        break;
    }
    return p;
}

void TBitmap::SetPalette(std::vector<TColor> palette) {
    // The palette is cut to 2, 16 or 256 entries. For 24 and 32 bits the limit is 0, so any
    // palette is dropped.
    size_t max = FPixelFormat <= pf8bit ? size_t(1) << BitsOfPixelFormat(FPixelFormat) : 0;
    if (palette.size() > max) palette.resize(max);
    FPalette = std::move(palette);
    Changed();
}

uint8_t* TBitmap::ScanLine(int y) {
    // Both the const and non-const versions throw for a row outside 0 to Height - 1.
    if (y < 0 || y >= FHeight) throw EInvalidGraphic("Scan line index out of range");
    return FBits.data() + static_cast<size_t>(y) * static_cast<size_t>(FRowBytes);
}

const uint8_t* TBitmap::ScanLine(int y) const { return const_cast<TBitmap*>(this)->ScanLine(y); }

int TBitmap::PixelIndex(int x, int y) const {
    const uint8_t* row = ScanLine(y);
    if (x < 0 || x >= FWidth) throw EInvalidGraphic("Pixel index out of range");
    switch (FPixelFormat) {
    case pf1bit: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    // An even column sits in the high nibble and an odd column in the low nibble; the 24 and 32
    // bit formats give 0.
    case pf4bit: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case pf8bit: return row[x];
    default: return 0;
    }
}

void TBitmap::SetPixelIndex(int x, int y, int index) {
    uint8_t* row = ScanLine(y);
    if (x < 0 || x >= FWidth) throw EInvalidGraphic("Pixel index out of range");
    switch (FPixelFormat) {
    case pf1bit: {
        uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        row[x >> 3] = static_cast<uint8_t>((index & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
        break;
    }
    case pf4bit:
        if (x & 1) row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0) | (index & 0x0F));
        else row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0F) | ((index & 0x0F) << 4));
        break;
    case pf8bit: row[x] = static_cast<uint8_t>(index); break;
    default: break;
    }
}

TColor TBitmap::Pixel(int x, int y) const {
    const uint8_t* row = ScanLine(y);
    if (x < 0 || x >= FWidth) throw EInvalidGraphic("Pixel index out of range");
    if (FPixelFormat <= pf8bit) {
        int i = PixelIndex(x, y);
        // Indices past the end of the palette read as black.
        return i < static_cast<int>(FPalette.size()) ? FPalette[i] : clBlack;
    }
    // Direct-colour pixels are stored blue, green, red, with alpha fourth in 32 bits.
    const uint8_t* p = row + x * (FPixelFormat == pf24bit ? 3 : 4);
    return RGB(p[2], p[1], p[0]);
}

uint8_t TBitmap::Alpha(int x, int y) const {
    // Without the alpha flag, every pixel counts as opaque. The flag is set in this file only
    // together with pf32bit, whose fourth byte holds the alpha.
    if (!FHasAlpha) return 255;
    return ScanLine(y)[x * 4 + 3];
}

// Picks the smallest squared RGB distance; ties keep the lower index, and an exact match stops the
// search. An empty palette gives 0.
int TBitmap::NearestIndex(TColor c) const {
    int best = 0;
    int bestDist = INT32_MAX;
    for (size_t i = 0; i < FPalette.size(); ++i) {
        int dr = GetRValue(FPalette[i]) - GetRValue(c), dg = GetGValue(FPalette[i]) - GetGValue(c),
            db = GetBValue(FPalette[i]) - GetBValue(c);
        int d = dr * dr + dg * dg + db * db;
        if (d < bestDist) {
            bestDist = d;
            best = static_cast<int>(i);
            if (d == 0) break;
        }
    }
    return best;
}

void TBitmap::SetPixel(int x, int y, TColor c, uint8_t alpha) {
    uint8_t* row = ScanLine(y);
    if (x < 0 || x >= FWidth) throw EInvalidGraphic("Pixel index out of range");
    if (FPixelFormat <= pf8bit) {
        // Indexed formats take the nearest palette colour, and alpha is dropped. Alpha is stored
        // only for 32 bits.
        SetPixelIndex(x, y, NearestIndex(c));
        return;
    }
    uint8_t* p = row + x * (FPixelFormat == pf24bit ? 3 : 4);
    p[0] = static_cast<uint8_t>(GetBValue(c));
    p[1] = static_cast<uint8_t>(GetGValue(c));
    p[2] = static_cast<uint8_t>(GetRValue(c));
    if (FPixelFormat == pf32bit) p[3] = alpha;
}

void TBitmap::SetPixelFormat(TPixelFormat pf) {
    if (pf == FPixelFormat) return;
    // The old pixels are kept in a copy, because SetSize below clears the buffer.
    TBitmap old = *this;
    FPixelFormat = pf;
    // The old palette is kept only when both formats are indexed and it fits. Going from 4 to 8
    // bits with 16 colours keeps it, while going from 8 to 4 bits with 256 colours takes the
    // default 16.
    FPalette = (pf <= pf8bit && old.FPixelFormat <= pf8bit &&
                old.FPalette.size() <= (size_t(1) << BitsOfPixelFormat(pf)))
                   ? old.FPalette
                   : DefaultPalette(pf);
    SetSize(old.FWidth, old.FHeight);
    FHasAlpha = pf == pf32bit && old.FHasAlpha;
    for (int y = 0; y < FHeight; ++y)
        for (int x = 0; x < FWidth; ++x) {
            // With the same palette, the indices are copied unchanged. Otherwise each pixel is
            // mapped through its colour, which for an indexed target means the nearest palette
            // entry.
            if (pf <= pf8bit && old.FPixelFormat <= pf8bit && FPalette == old.FPalette)
                SetPixelIndex(x, y, old.PixelIndex(x, y));
            else
                SetPixel(x, y, old.Pixel(x, y), pf == pf32bit ? old.Alpha(x, y) : 255);
        }
    Changed();
}

// Compares colour and alpha, not the format, so a 4-bit and a 24-bit bitmap showing the same
// colours are equal.
bool TBitmap::SamePixels(const TBitmap& other) const {
    if (FWidth != other.FWidth || FHeight != other.FHeight) return false;
    for (int y = 0; y < FHeight; ++y)
        for (int x = 0; x < FWidth; ++x)
            if (Pixel(x, y) != other.Pixel(x, y) || Alpha(x, y) != other.Alpha(x, y)) return false;
    return true;
}

void TBitmap::Assign(const TGraphic& source) {
    *this = source.ToBitmap();
    Changed();
}

void TBitmap::LoadFromStream(TStream& stream) {
    // Everything from the current position to the end is taken as the BMP data. On a decode error
    // the bitmap is left unchanged, because it is replaced only after decoding.
    std::string bytes = stream.ReadString(stream.Size() - stream.Position());
    Progress(psStarting, 0);
    TBitmap loaded = DecodeBMP(AsBytes(bytes));
    *this = std::move(loaded);
    Progress(psEnding, 100);
    Changed();
}

void TBitmap::SaveToStream(TStream& stream) const { stream.WriteString(EncodeBMP(*this)); }

QImage TBitmap::ToQImage() const {
    if (Empty()) return QImage();
    QImage img;
    switch (FPixelFormat) {
    case pf32bit:
        // Rows are copied byte for byte. Without the alpha flag, the fourth byte is forced to 0xFF
        // so that Qt sees every pixel as opaque.
        img = QImage(FWidth, FHeight, FHasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        for (int y = 0; y < FHeight; ++y) {
            std::memcpy(img.scanLine(y), ScanLine(y), static_cast<size_t>(FWidth) * 4);
            if (!FHasAlpha) {
                uint8_t* p = img.scanLine(y);
                for (int x = 0; x < FWidth; ++x) p[x * 4 + 3] = 0xFF;
            }
        }
        return img;
    case pf24bit:
        img = QImage(FWidth, FHeight, QImage::Format_RGB32);
        for (int y = 0; y < FHeight; ++y) {
            const uint8_t* s = ScanLine(y);
            auto* d = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < FWidth; ++x) d[x] = qRgb(s[x * 3 + 2], s[x * 3 + 1], s[x * 3]);
        }
        return img;
    default: {
        // Indexed bitmaps always become 8-bit indexed images, with a table of 2^bits entries in
        // which missing palette entries are black.
        img = QImage(FWidth, FHeight, QImage::Format_Indexed8);
        QList<QRgb> table;
        for (int i = 0; i < (1 << BitsOfPixelFormat(FPixelFormat)); ++i) {
            TColor c = i < static_cast<int>(FPalette.size()) ? FPalette[i] : clBlack;
            table.push_back(qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
        img.setColorTable(table);
        for (int y = 0; y < FHeight; ++y) {
            uint8_t* d = img.scanLine(y);
            for (int x = 0; x < FWidth; ++x) d[x] = static_cast<uint8_t>(PixelIndex(x, y));
        }
        return img;
    }
    }
}

TBitmap TBitmap::FromQImage(const QImage& image) {
    TBitmap b;
    if (image.isNull()) return b;
    bool alpha = image.hasAlphaChannel();
    // The format is set before SetSize so that Allocate uses its bits per pixel; the alpha flag is
    // set after the buffer exists.
    b.FPixelFormat = alpha ? pf32bit : pf24bit;
    b.SetSize(image.width(), image.height());
    b.FHasAlpha = alpha;
    // The conversion guarantees one QRgb per pixel, whatever the source format.
    QImage src = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < b.FHeight; ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        uint8_t* d = b.ScanLine(y);
        for (int x = 0; x < b.FWidth; ++x) {
            if (alpha) {
                d[x * 4] = static_cast<uint8_t>(qBlue(s[x]));
                d[x * 4 + 1] = static_cast<uint8_t>(qGreen(s[x]));
                d[x * 4 + 2] = static_cast<uint8_t>(qRed(s[x]));
                d[x * 4 + 3] = static_cast<uint8_t>(qAlpha(s[x]));
            } else {
                d[x * 3] = static_cast<uint8_t>(qBlue(s[x]));
                d[x * 3 + 1] = static_cast<uint8_t>(qGreen(s[x]));
                d[x * 3 + 2] = static_cast<uint8_t>(qRed(s[x]));
            }
        }
    }
    return b;
}

void TBitmap::Draw(QPainter& painter, const TRect& rect) const {
    if (Empty() || rect.IsEmpty()) return;
    // The image is scaled to fill rect.
    painter.drawImage(ToQRect(rect), ToQImage());
}

// ----------------------------------------------------------------------------------- TFileImage

void TFileImage::SaveToStream(TStream& stream) const { stream.WriteString(FData); }

void TFileImage::Loaded(std::string data, TBitmap image) {
    FImage = std::move(image);
    FData = std::move(data);
    Changed();
}

// ---------------------------------------------------------------------------------------- TIcon

void TIcon::LoadFromStream(TStream& stream) {
    // Unlike the decoded images, this load reports no progress.
    std::string bytes = stream.ReadString(stream.Size() - stream.Position());
    TBitmap image = DecodeICO(AsBytes(bytes));
    Loaded(std::move(bytes), std::move(image));
}

// ------------------------------------------------------------------------------- TDecodedImage

void TDecodedImage::LoadFromStream(TStream& stream) {
    std::string bytes = stream.ReadString(stream.Size() - stream.Position());
    Progress(psStarting, 0);
    TBitmap image = DecodeImage(AsBytes(bytes));
    Progress(psEnding, 100);
    Loaded(std::move(bytes), std::move(image));
}

// ------------------------------------------------------------------------------------- TPicture

namespace {
struct TFileFormat {
    std::string Description;
    TGraphicFactory Factory;
};

std::map<std::string, TFileFormat>& Formats() {
    // Built once, on first use. Keys are lower-case extensions without a dot, and several keys can
    // share one factory.
    static std::map<std::string, TFileFormat> formats = [] {
        std::map<std::string, TFileFormat> f;
        f["bmp"] = {"Bitmaps", [] { return std::make_unique<TBitmap>(); }};
        f["ico"] = {"Icons", [] { return std::make_unique<TIcon>(); }};
        f["jpg"] = {"JPEG Image File", [] { return std::make_unique<TJPEGImage>(); }};
        f["jpeg"] = {"JPEG Image File", [] { return std::make_unique<TJPEGImage>(); }};
        f["jpe"] = {"JPEG Image File", [] { return std::make_unique<TJPEGImage>(); }};
        auto decoded = [] { return std::make_unique<TDecodedImage>(); };
        f["gif"] = {"CompuServe GIF Image", decoded};
        f["png"] = {"Portable Network Graphics", decoded};
        f["pcx"] = {"ZSoft PCX Image", decoded};
        f["tif"] = {"Tagged Image File", decoded};
        f["tiff"] = {"Tagged Image File", decoded};
        return f;
    }();
    return formats;
}

std::string ExtKey(std::string ext) {
    // Example: ".JPG" becomes "jpg".
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    return AnsiLowerCase(ext);
}
}  // namespace

void TPicture::RegisterFileFormat(const std::string& extension, const std::string& description,
                                  TGraphicFactory factory) {
    // Registering an extension that is already known replaces its description and factory.
    Formats()[ExtKey(extension)] = {description, std::move(factory)};
}

void TPicture::UnregisterFileFormat(const std::string& extension) { Formats().erase(ExtKey(extension)); }

bool TPicture::IsRegisteredExtension(const std::string& extension) {
    return Formats().count(ExtKey(extension)) != 0;
}

std::string TPicture::GraphicFilter() {
    std::string s;
    // Entries come in key order. Each adds a pair such as "Bitmaps (*.bmp)|*.bmp|", including a
    // trailing separator after the last one.
    for (const auto& [ext, f] : Formats()) s += f.Description + " (*." + ext + ")|*." + ext + "|";
    return s;
}

void TPicture::Changed() {
    if (OnChange) OnChange(nullptr);
}

void TPicture::Hook() {
    if (!FGraphic) return;
    // The picture is the owner of the graphic, and these handlers replace any the graphic had, so
    // its changes and progress reach the picture's own handlers.
    FGraphic->OnChange = [this](TObject*) { Changed(); };
    FGraphic->OnProgress = [this](TObject* s, TProgressStage st, uint8_t p, const std::string& m) {
        if (OnProgress) OnProgress(s, st, p, m);
    };
}

// The picture gets its own clone, and a null graphic clears it.
void TPicture::SetGraphic(const TGraphic* graphic) { SetGraphic(graphic ? graphic->Clone() : nullptr); }

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) {
    FGraphic = std::move(graphic);
    Hook();
    Changed();
}

TBitmap& TPicture::Bitmap() {
    // When the graphic is not a TBitmap, it is replaced by its bitmap conversion, or by an empty
    // bitmap, and the original graphic is discarded without a change event.
    auto* b = dynamic_cast<TBitmap*>(FGraphic.get());
    if (!b) {
        auto nb = std::make_unique<TBitmap>(FGraphic ? FGraphic->ToBitmap() : TBitmap());
        b = nb.get();
        FGraphic = std::move(nb);
        Hook();
    }
    return *b;
}

void TPicture::LoadFromFile(const std::string& fileName) {
    std::string ext = ExtKey(ExtractFileExt(fileName));
    auto it = Formats().find(ext);
    if (it == Formats().end()) throw EInvalidGraphic(Fmt("Unknown picture file extension (.%s)", ext.c_str()));
    std::unique_ptr<TGraphic> g = it->second.Factory();
    // Progress during the load goes straight to the picture's handler, because Hook runs only in
    // SetGraphic afterwards. If loading throws, the current graphic stays.
    g->OnProgress = OnProgress;
    g->LoadFromFile(fileName);
    SetGraphic(std::move(g));
}

void TPicture::SaveToFile(const std::string& fileName) const {
    // With no graphic, no file is written.
    if (FGraphic) FGraphic->SaveToFile(fileName);
}

// The source's graphic is cloned; a null source, or one without a graphic, clears the picture.
void TPicture::Assign(const TPicture* source) { SetGraphic(source ? source->Graphic() : nullptr); }
