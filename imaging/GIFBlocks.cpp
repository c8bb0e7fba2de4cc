/*
 * Reads a GIF stream into a header with its global colour map and a list of sub-images, and writes
 * the same structure back. Each sub-image holds the extension blocks that come before its
 * descriptor, plus its own descriptor, local map and pixel indices. Extension classes are chosen
 * through two registries: one keyed by label, one keyed by application identifier. The newest
 * registration wins. TGIFImage owns the frames and the painters that play them, and stops every
 * painter before it changes the frames, the screen size or the whole image. It builds a bitmap of
 * the first frame on demand, guarded by FPaintLock, and drops it when the screen or palette
 * changes.
 */
#include "GIFBlocks.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <unordered_map>

#include "GIFCoder.h"
#include "GIFPainter.h"
#include "GIFRender.h"

namespace gifblocks {

namespace {
// A stream that yields fewer than n bytes throws, so a truncated file fails here instead of
// leaving fields half read; n <= 0 reads nothing.
void ReadExact(TStream& s, void* buf, int64_t n) {
    if (n > 0 && s.Read(buf, n) != n) throw GIFException("Premature end of data");
}
uint8_t ReadU8(TStream& s) {
    uint8_t b;
    ReadExact(s, &b, 1);
    return b;
}
// Little-endian: the bytes 0x34, 0x12 give 0x1234, the order PutU16 writes.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void PutU16(std::string& out, uint16_t v) {
    out += char(v & 0xFF);
    out += char(v >> 8);
}
void Write(TStream& s, const std::string& bytes) { s.WriteBuffer(bytes.data(), int64_t(bytes.size())); }

// Data sub-blocks up to the zero-length block, each as one string.
std::vector<std::string> ReadSubBlocks(TStream& s) {
    std::vector<std::string> blocks;
    for (;;) {
        // Each sub-block starts with its length byte, and a length of 0 ends the sequence, so a
        // lone terminator gives an empty vector.
        const uint8_t len = ReadU8(s);
        if (len == 0) return blocks;
        std::string b(len, '\0');
        ReadExact(s, b.data(), len);
        blocks.push_back(std::move(b));
    }
}
// Each string cut into sub-blocks of at most 255 bytes, then the zero-length block.
std::string SubBlocks(const std::vector<std::string>& strings) {
    std::string out;
    for (const std::string& str : strings)
        for (size_t at = 0; at < str.size(); at += 255) {
            // Strings are cut separately and never joined: a 600-byte string gives blocks of 255,
            // 255 and 90. An empty string adds nothing. The terminator is always written.
            const size_t n = std::min<size_t>(255, str.size() - at);
            out += char(n);
            out.append(str, at, n);
        }
    out += '\0';
    return out;
}

// ---- registries ----

std::vector<std::pair<uint8_t, TExtensionFactory>>& ExtensionRegistry() {
    // Built on first use. RegisterExtension appends here and lookups run from the end, so a later
    // factory for a label takes precedence over the built-in one.
    static std::vector<std::pair<uint8_t, TExtensionFactory>> list = {
        {0x01, [] { return std::make_unique<TGIFTextExtension>(); }},
        {0xF9, [] { return std::make_unique<TGIFGraphicControlExtension>(); }},
        {0xFE, [] { return std::make_unique<TGIFCommentExtension>(); }},
        {0xFF, [] { return std::make_unique<TGIFUnknownAppExtension>(); }},
    };
    return list;
}
std::vector<std::pair<std::string, TAppExtensionFactory>>& AppExtensionRegistry() {
    // Identifiers are compared with the 11 bytes read from the stream, so only an identifier of
    // exactly 11 characters can ever match.
    static std::vector<std::pair<std::string, TAppExtensionFactory>> list = {
        {"NETSCAPE2.0", [] { return std::make_unique<TGIFAppExtNSLoop>(); }},
    };
    return list;
}

// The extension after '!': its label, its class's block.
std::unique_ptr<TGIFExtension> ReadExtension(TStream& s, TGIFImage& image) {
    // Callers seek back over the introducer before calling, so it is read and checked here.
    if (ReadU8(s) != '!') throw GIFException("Invalid extension introducer");
    const uint8_t label = ReadU8(s);
    // Label 0xFF always takes this branch, and the application registry, not the label registry,
    // picks the class.
    if (label == 0xFF) {
        uint8_t size = ReadU8(s);
        if (size < 10) throw GIFException("Unsupported Application Extension block size");
        if (size == 10) image.Warning(1, "Unsupported Application Extension block size");
        char id[11];
        ReadExact(s, id, 11);
        // Leaves the stream just after the declared block: size 14 skips 3 more bytes, and size 10
        // steps back 1, so the 11-byte identifier then holds the first data byte.
        if (size != 11) s.Seek(int64_t(size) - 11, soFromCurrent);
        const std::string ident(id, 11);
        std::unique_ptr<TGIFApplicationExtension> ext;
        const auto& apps = AppExtensionRegistry();
        // An unregistered identifier falls back to TGIFUnknownAppExtension, which keeps the raw
        // sub-blocks so they can be written back unchanged.
        for (auto it = apps.rbegin(); it != apps.rend() && !ext; ++it)
            if (it->first == ident) ext = it->second();
        if (!ext) ext = std::make_unique<TGIFUnknownAppExtension>();
        ext->Identifier = ident;
        ext->LoadData(s, image);
        return ext;
    }
    std::unique_ptr<TGIFExtension> ext;
    const auto& exts = ExtensionRegistry();
    for (auto it = exts.rbegin(); it != exts.rend() && !ext; ++it)
        if (it->first == label) ext = it->second();
    // An unregistered label other than 0xFF aborts the whole load.
    if (!ext) throw GIFException("Unknown extension type");
    if (ext->Label() != label) throw GIFException("Internal error: Extension Instance does not match Extension Label");
    ext->LoadFromStream(s, image);
    return ext;
}

// Writes exactly the given number of triplets. Entries past the map's count are value-initialised
// colours, so a 5-colour map written as 8 entries gets 3 padding triplets.
std::string ColorMapBytes(const TGIFColorMap& map, int entries) {
    std::string out;
    out.reserve(size_t(entries) * 3);
    for (int i = 0; i < entries; ++i) {
        const TGIFColor c = i < map.Count() ? map.Colors(i) : TGIFColor{};
        out += char(c.Red);
        out += char(c.Green);
        out += char(c.Blue);
    }
    return out;
}

// Sorts a map by the use of its indices in counted, most used first; the pixels of every
// sub-image in users and their transparent indexes move along. Trims unused entries when trim.
bool OptimizeMap(TGIFColorMap& map, const TGIFSubImage& counted, const std::vector<TGIFSubImage*>& users, bool trim,
                 std::vector<TGIFColor>& data) {
    // Maps of 0 or 1 entries are left as they are, and the function answers false; any larger map
    // is marked Optimized even when its order stays.
    const int n = map.Count();
    if (n <= 1) return false;
    map.Optimized = true;
    std::vector<int64_t> counts(size_t(n), 0);
    // Only the pixels of counted are tallied; indices at or beyond the map size are ignored.
    for (uint8_t p : counted.Data)
        if (p < n) ++counts[p];
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // stable_sort keeps the old order among equal counts. For example, counts {5, 9, 0} give order
    // {1, 0, 2}.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return counts[size_t(a)] > counts[size_t(b)]; });
    bool changed = false;
    for (int i = 0; i < n; ++i) changed |= order[size_t(i)] != i;
    if (!changed) return true;
    std::vector<TGIFColor> sorted(static_cast<size_t>(n));
    uint8_t inverse[256];
    // inverse starts as the identity, so pixel values outside the map keep their value. With order
    // {1, 0, 2} it becomes 0→1, 1→0, 2→2.
    for (int i = 0; i < 256; ++i) inverse[i] = uint8_t(i);
    for (int i = 0; i < n; ++i) {
        sorted[size_t(i)] = data[size_t(order[size_t(i)])];
        inverse[order[size_t(i)]] = uint8_t(i);
    }
    // Callers pass the map's own storage as data, so this reorders the map in place.
    data = std::move(sorted);
    for (TGIFSubImage* sub : users) {
        for (uint8_t& p : sub->Data) p = inverse[p];
        if (auto* gce = sub->GraphicControlExtension(); gce && gce->Transparent())
            gce->TransparentColorIndex = inverse[gce->TransparentColorIndex];
    }
    // Trimming keeps the leading entries that counted uses, and at least one. That is sound only
    // when counted is the sole user, since counts come from it alone.
    if (trim) {
        int keep = 0;
        while (keep < n && counts[size_t(order[size_t(keep)])] > 0) ++keep;
        data.resize(size_t(std::max(keep, 1)));
    }
    return true;
}
}  // namespace

// Appended without a lock. The newest factory for a label is the one ReadExtension uses.
void RegisterExtension(uint8_t label, TExtensionFactory factory) {
    ExtensionRegistry().emplace_back(label, std::move(factory));
}

// As with labels, the latest factory for an identifier wins.
void RegisterAppExtension(const std::string& identifier, TAppExtensionFactory factory) {
    AppExtensionRegistry().emplace_back(identifier, std::move(factory));
}

// ---- colour map ----

int TGIFColorMap::Add(TGIFColor c) {
    // A colour already present returns its index, so the map never stores a duplicate through Add.
    const int i = IndexOf(c);
    if (i >= 0) return i;
    if (Count() >= 256) throw GIFException("Color table overflow");
    // FCapacity only tracks a rounded size: below 16 it becomes 16, otherwise the next multiple of
    // 32 above Count, capped at 256. Count 16 gives 32, and Count 40 gives 64.
    if (Count() >= FCapacity) FCapacity = FCapacity < 16 ? 16 : std::min(256, (Count() / 32 + 1) * 32);
    FData.push_back(c);
    return Count() - 1;
}

int TGIFColorMap::IndexOf(TGIFColor c) const {
    // An optimized map is searched from the front, where the most used entries sit; other maps are
    // searched from the back, so with duplicates the last match is returned.
    if (Optimized) {
        for (int i = 0; i < Count(); ++i)
            if (FData[size_t(i)] == c) return i;
    } else {
        for (int i = Count() - 1; i >= 0; --i)
            if (FData[size_t(i)] == c) return i;
    }
    return -1;
}

void TGIFColorMap::Clear() {
    FData.clear();
    FCapacity = 0;
    Optimized = false;
}

// The smallest n of at least 1 with 2^n >= Count: 2 colours give 1, 3 give 2, 129 to 256 give 8.
// An empty map gives 0.
int TGIFColorMap::BitsPerPixel() const {
    if (FData.empty()) return 0;
    int n = 1;
    while ((1 << n) < Count()) ++n;
    return n;
}

// data must hold count * 3 bytes in red, green, blue order.
void TGIFColorMap::SetTriplets(const uint8_t* data, int count) {
    FData.resize(size_t(count));
    for (int i = 0; i < count; ++i) FData[size_t(i)] = {data[i * 3], data[i * 3 + 1], data[i * 3 + 2]};
    FCapacity = count;
}

std::vector<TColor> TGIFColorMap::PaletteColors() const {
    std::vector<TColor> p;
    for (const TGIFColor& c : FData) p.push_back(RGB(c.Red, c.Green, c.Blue));
    return p;
}

// count comes from 2 << (packed & 7), so it is between 2 and 256.
void ReadColorMap(TStream& s, TGIFColorMap& map, int count) {
    std::vector<uint8_t> bytes(size_t(count) * 3);
    ReadExact(s, bytes.data(), int64_t(bytes.size()));
    map.SetTriplets(bytes.data(), count);
}

// ---- extensions ----

void TGIFTextExtension::LoadFromStream(TStream& s, TGIFImage&) {
    // Byte 0 is the block size (12), and it is not checked. Bytes 1 to 12 hold the text grid
    // fields.
    uint8_t b[13];
    ReadExact(s, b, 13);
    Left = U16(b + 1);
    Top = U16(b + 3);
    GridWidth = U16(b + 5);
    GridHeight = U16(b + 7);
    CellWidth = b[9];
    CellHeight = b[10];
    ForegroundColorIndex = b[11];
    BackgroundColorIndex = b[12];
    Text = ReadSubBlocks(s);
}

void TGIFTextExtension::SaveToStream(TStream& s) const {
    // Label 0x01 and block size 12 are fixed; the text follows as sub-blocks.
    std::string out = "!\x01\x0C";
    PutU16(out, Left);
    PutU16(out, Top);
    PutU16(out, GridWidth);
    PutU16(out, GridHeight);
    out += char(CellWidth);
    out += char(CellHeight);
    out += char(ForegroundColorIndex);
    out += char(BackgroundColorIndex);
    Write(s, out + SubBlocks(Text));
}

TGIFGraphicControlExtension::~TGIFGraphicControlExtension() {
    // The back pointer is cleared only when the sub-image points at this extension, so destroying
    // a second graphic control extension leaves the first in place.
    if (SubImage && SubImage->FGraphicControl == this) SubImage->FGraphicControl = nullptr;
}

void TGIFGraphicControlExtension::LoadFromStream(TStream& s, TGIFImage&) {
    // The bytes are the block size, packed flags, a 2-byte delay, the transparent index, and the
    // terminator; only the middle four are used.
    uint8_t b[6];
    ReadExact(s, b, 6);
    Packed = b[1];
    Delay = U16(b + 2);
    TransparentColorIndex = b[4];
}

void TGIFGraphicControlExtension::SaveToStream(TStream& s) const {
    std::string out = "!\xF9\x04";
    out += char(Packed);
    PutU16(out, Delay);
    out += char(TransparentColorIndex);
    // The zero-length block that ends the extension.
    out += '\0';
    Write(s, out);
}

// SubImage is not copied; AddExtension sets it when the clone is attached.
std::unique_ptr<TGIFExtension> TGIFGraphicControlExtension::Clone() const {
    auto c = std::make_unique<TGIFGraphicControlExtension>();
    c->Packed = Packed;
    c->Delay = Delay;
    c->TransparentColorIndex = TransparentColorIndex;
    return c;
}

void TGIFCommentExtension::LoadFromStream(TStream& s, TGIFImage&) { Text = ReadSubBlocks(s); }
void TGIFCommentExtension::SaveToStream(TStream& s) const { Write(s, std::string("!\xFE") + SubBlocks(Text)); }

void TGIFApplicationExtension::LoadFromStream(TStream& s, TGIFImage& image) {
    // Reached only through a registration of another class for the label: the block is read
    // as an application block would be.
    const uint8_t size = ReadU8(s);
    if (size < 10) throw GIFException("Unsupported Application Extension block size");
    char id[11];
    ReadExact(s, id, 11);
    // Same positioning as in ReadExtension: the stream ends up right after the declared block
    // size.
    if (size != 11) s.Seek(int64_t(size) - 11, soFromCurrent);
    Identifier.assign(id, 11);
    LoadData(s, image);
}

void TGIFApplicationExtension::SaveToStream(TStream& s) const {
    // The identifier is padded with zero bytes or cut to 11, matching the fixed block size 0x0B
    // written before it.
    std::string id = Identifier;
    id.resize(11, '\0');
    Write(s, "!\xFF\x0B" + id);
    SaveData(s);
}

void TGIFUnknownAppExtension::LoadData(TStream& s, TGIFImage&) { Blocks = ReadSubBlocks(s); }
void TGIFUnknownAppExtension::SaveData(TStream& s) const { Write(s, SubBlocks(Blocks)); }

void TGIFAppExtNSLoop::LoadData(TStream& s, TGIFImage&) {
    uint8_t b[5];
    ReadExact(s, b, 5);
    // Only the sub-block form length 3, id 1, loop count, terminator is accepted.
    if (b[0] != 3 || b[1] != 1 || b[4] != 0) throw GIFException("Invalid GIF data");
    Loops = U16(b + 2);
}

void TGIFAppExtNSLoop::SaveData(TStream& s) const {
    std::string out = "\x03\x01";
    PutU16(out, Loops);
    out += '\0';
    Write(s, out);
}

// ---- sub-image ----

TGIFSubImage::TGIFSubImage(const TGIFSubImage& o, TGIFImage* image)
    : ColorMap(o.ColorMap), Left(o.Left), Top(o.Top), Width(o.Width), Height(o.Height), Packed(o.Packed),
      Data(o.Data), FImage(image) {
    // Clones go through AddExtension, so the copy's graphic control pointer refers to its own
    // clone, not to o's.
    for (const auto& e : o.Extensions) AddExtension(e->Clone());
}

// Back pointers are cleared before the extensions are destroyed, so a graphic control destructor
// does not write into this sub-image while it is being torn down.
TGIFSubImage::~TGIFSubImage() {
    FGraphicControl = nullptr;
    for (auto& e : Extensions) e->SubImage = nullptr;
    Extensions.clear();
}

TGIFExtension* TGIFSubImage::AddExtension(std::unique_ptr<TGIFExtension> ext) {
    ext->SubImage = this;
    // Only the first graphic control extension becomes FGraphicControl; later ones are only
    // stored.
    if (auto* gce = dynamic_cast<TGIFGraphicControlExtension*>(ext.get()); gce && !FGraphicControl)
        FGraphicControl = gce;
    Extensions.push_back(std::move(ext));
    return Extensions.back().get();
}

const TGIFColorMap& TGIFSubImage::ActiveColorMap() const {
    // The local map wins when it has entries or when there is no owning image; otherwise the
    // global map is used.
    return ColorMap.Count() > 0 || !FImage ? ColorMap : FImage->Header.ColorMap;
}

void TGIFSubImage::Assign(const TBitmap& source) {
    const TBitmap* bmp = &source;
    TBitmap reduced;
    if (source.PixelFormat() == pf24bit || source.PixelFormat() == pf32bit) {
        // Pictures of more than 256 colours are reduced to the 8-bit form first.
        std::unordered_map<TColor, int> seen;
        // Counting stops once 257 distinct colours are seen, which is enough to know a reduction
        // is needed.
        for (int y = 0; y < source.Height() && seen.size() <= 256; ++y)
            for (int x = 0; x < source.Width() && seen.size() <= 256; ++x) seen.emplace(source.Pixel(x, y), 0);
        if (seen.size() > 256) {
            reduced = source;
            reduced.SetPixelFormat(pf8bit);
            bmp = &reduced;
        }
    }
    // The width and height must fit the descriptor's 16-bit fields.
    if (bmp->Width() > 65535 || bmp->Height() > 65535) throw GIFException("Invalid GIF data");
    ColorMap.Clear();
    Width = uint16_t(bmp->Width());
    Height = uint16_t(bmp->Height());
    // One index byte per pixel, row-major.
    Data.assign(size_t(Width) * Height, 0);
    // Caches colour → index so Add, with its linear IndexOf, runs once per distinct colour. More
    // than 256 distinct colours make Add throw.
    std::unordered_map<TColor, uint8_t> index;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const TColor c = bmp->Pixel(x, y);
            auto it = index.find(c);
            if (it == index.end())
                it = index.emplace(c, uint8_t(ColorMap.Add({uint8_t(GetRValue(c)), uint8_t(GetGValue(c)),
                                                            uint8_t(GetBValue(c))}))).first;
            Data[size_t(y) * Width + size_t(x)] = it->second;
        }
}

TBitmap TGIFSubImage::Bitmap() const {
    // An empty frame gives an empty bitmap.
    if (Width == 0 || Height == 0) return TBitmap();
    TBitmap b(Width, Height, pf8bit);
    std::vector<TColor> palette = ActiveColorMap().PaletteColors();
    // With no map at all, a single black entry gives the 8-bit bitmap a palette.
    if (palette.empty()) palette = {clBlack};
    b.SetPalette(palette);
    for (int y = 0; y < Height && !Data.empty(); ++y)
        std::memcpy(b.ScanLine(y), Data.data() + size_t(y) * Width, Width);
    return b;
}

bool TGIFSubImage::OptimizeColorMap() {
    // The frame's own pixels are counted and it is the only user, so unused entries can be
    // trimmed.
    return OptimizeMap(ColorMap, *this, {this}, true, ColorMap.FData);
}

void TGIFSubImage::LoadFromStream(TStream& s) {
    TGIFImage& image = *FImage;
    for (;;) {
        uint8_t b;
        // End of stream before a descriptor leaves a sub-image holding only the extensions read so
        // far.
        if (s.Read(&b, 1) != 1) return;
        if (b == '!') {
            s.Seek(-1, soFromCurrent);
            AddExtension(ReadExtension(s, image));
            continue;
        }
        if (b != ',') {
            // No descriptor follows: the block loop deals with the byte.
            s.Seek(-1, soFromCurrent);
            return;
        }
        break;
    }
    uint8_t d[9];
    ReadExact(s, d, 9);
    Left = U16(d);
    Top = U16(d + 2);
    Width = U16(d + 4);
    Height = U16(d + 6);
    Packed = d[8];
    ColorMap.Clear();
    if (Packed & 0x80) {
        // 2 << n entries: n = 0 gives 2 and n = 7 gives 256.
        ReadColorMap(s, ColorMap, 2 << (Packed & 7));
        // Bit 0x20 is the sorted flag, kept as Optimized so saving writes it back.
        ColorMap.Optimized = Packed & 0x20;
    }
    Decode(*this, s);
}

void TGIFSubImage::SaveToStream(TStream& s) const {
    // Extensions come first. An empty sub-image writes only them, which is how extensions after
    // the last frame survive a round trip.
    for (const auto& e : Extensions) e->SaveToStream(s);
    if (Empty()) return;
    const int bpp = ColorMap.BitsPerPixel();
    // The interlace bit stays in both forms: the data is written in the order it announces.
    const uint8_t packed = ColorMap.Count() > 0
                               ? uint8_t(0x80 | (Packed & 0x40) | (ColorMap.Optimized ? 0x20 : 0) | (bpp - 1))
                               : uint8_t(Packed & 0x58);
    std::string out = ",";
    PutU16(out, Left);
    PutU16(out, Top);
    PutU16(out, Width);
    PutU16(out, Height);
    out += char(packed);
    // Padded to a power of two: 5 colours give bpp 3 and 8 entries.
    if (ColorMap.Count() > 0) out += ColorMapBytes(ColorMap, 1 << bpp);
    Write(s, out);
    Encode(*this, s);
}

// ---- image ----

TGIFImage::TGIFImage() : Clock(std::make_shared<TSystemGIFClock>()) {}

// The base and the shared clock are copied here, and the assignment copies the rest.
TGIFImage::TGIFImage(const TGIFImage& o) : TGraphic(o), Clock(o.Clock) {
    *this = o;
}

TGIFImage& TGIFImage::operator=(const TGIFImage& o) {
    if (this == &o) return *this;
    // Painters read the frame list, so they are stopped before it is replaced.
    StopPainters();
    TGraphic::operator=(o);
    Header = o.Header;
    DrawOptions = o.DrawOptions;
    ThreadPriority = o.ThreadPriority;
    // Cleared so the palette is worked out again from the copied maps.
    FPalette.clear();
    BackgroundColor = o.BackgroundColor;
    FImages.clear();
    // Copies take this image as owner, so their global-map and warning calls reach this image.
    for (const auto& sub : o.FImages) FImages.push_back(std::make_unique<TGIFSubImage>(*sub, this));
    return *this;
}

TGIFImage::~TGIFImage() {
    StopPainters();
}

// Also drops the offscreen buffer and the first-frame bitmap, so the next Play and
// FirstFrameBitmap start fresh.
void TGIFImage::StopPainters() {
    for (auto& p : FPainters) p->Stop();
    FPainters.clear();
    FBuffered.reset();
    FBufferedFor = nullptr;
    DropFirstFrame();
}

TGIFPainter* TGIFImage::Play(QImage& canvas, const TRect& rect, TNotifyEvent onPaint) {
    if (FImages.empty()) return nullptr;
    // A single frame, or animation switched off, is drawn at once. onPaint then gets nullptr and
    // no painter is returned.
    if (FImages.size() == 1 || !(DrawOptions & goAnimate)) {
        QPainter p(&canvas);
        DrawSubImage(p, rect, *this, *FImages.front(), DrawOptions & goTransparent, DitherInForce(DrawOptions));
        if (onPaint) onPaint(nullptr);
        return nullptr;
    }
    const bool buffered = DrawOptions & goBuffered;
    // A running painter for the same target is reused. Buffered play compares the recorded canvas
    // and rect; unbuffered play compares the painter's own target and requires that no buffer
    // exists.
    for (auto& p : FPainters) {
        const bool same = buffered ? FBufferedFor == &canvas && FBufferedRect == rect
                                   : !FBuffered && p->Canvas() == &canvas && p->Rect() == rect;
        if (p->Running() && same) return p.get();
    }
    // Otherwise every painter stops, so at most one plays at a time.
    StopPainters();
    QImage* target = &canvas;
    TRect targetRect = rect;
    if (buffered && Header.Width > 0 && Header.Height > 0) {
        // The picture under the animation is where it starts from, as on the canvas itself.
        const QRect area = ToQRect(rect).intersected(canvas.rect());
        QImage under = area.isEmpty() ? QImage() : canvas.copy(area).convertToFormat(QImage::Format_RGB32);
        FBuffered = std::make_unique<QImage>(
            under.isNull() ? QImage(Header.Width, Header.Height, QImage::Format_RGB32)
                           : under.scaled(Header.Width, Header.Height, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        if (under.isNull()) FBuffered->fill(ToQColor(ColorToRGB(clWindow)));
        FBufferedFor = &canvas;
        FBufferedRect = rect;
        target = FBuffered.get();
        targetRect = Rect(0, 0, Header.Width, Header.Height);
    }
    auto painter = std::make_unique<TGIFPainter>(*this, *target, targetRect, DrawOptions, Clock);
    painter->OnPaint = std::move(onPaint);
    TGIFPainter* raw = painter.get();
    FPainters.push_back(std::move(painter));
    raw->Start();
    // An unbuffered painter that stopped at once is removed and nothing is returned.
    if (!raw->Running() && !FBuffered) {
        StopPainters();
        return nullptr;
    }
    if (!raw->Running()) return nullptr;   // a buffered synchronous play: its picture stays
    if (FBuffered) return raw;             // buffered: the caller shows the picture as it comes
    while (raw->Running() && !raw->FirstFrameDrawn()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return raw;
}

void TGIFImage::Warning(int severity, const std::string& message) {
    if (OnWarning) OnWarning(nullptr, severity, message);
}

void TGIFImage::ProgressAt(TStream& s, TProgressStage stage, const std::string& msg) {
    if (!OnProgress) return;
    const int64_t size = s.Size();
    // For example, position 300 of 1200 gives 25. An unknown or empty size reports 0.
    Progress(stage, uint8_t(size > 0 ? std::clamp<int64_t>(s.Position() * 100 / size, 0, 100) : 0), msg);
}

void TGIFImage::Clear() {
    StopPainters();
    FImages.clear();
    FPalette.clear();
    Header.ColorMap.Clear();
    Header.Height = 0;
    Header.Info = 0;
    Changed();
}

// The signature is compared without regard to case; the three version bytes are not checked.
void TGIFImage::ReadHeader(TStream& s) {
    uint8_t h[13];
    ReadExact(s, h, 6);
    std::string sig(reinterpret_cast<char*>(h), 3);
    for (char& c : sig) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (sig != "GIF") throw GIFException("Invalid GIF signature");
    ReadExact(s, h + 6, 7);
    Header.Width = U16(h + 6);
    Header.Height = U16(h + 8);
    Header.Info = h[10];
    Header.BackgroundColorIndex = h[11];
    Header.AspectRatio = h[12];
    Header.ColorMap.Clear();
    if (Header.Info & 0x80) {
        // Bits 0 to 2 give the global map size as 2 << n; bit 0x08 is its sorted flag.
        ReadColorMap(s, Header.ColorMap, 2 << (Header.Info & 7));
        Header.ColorMap.Optimized = Header.Info & 0x08;
    }
}

void TGIFImage::LoadFromStream(TStream& s) {
    Clear();
    ProgressAt(s, psStarting, "Loading...");
    ReadHeader(s);
    for (;;) {
        uint8_t b;
        if (s.Read(&b, 1) != 1) break;
        // Zero bytes between blocks are skipped.
        if (b == 0) continue;
        if (b == ';') {
            s.Seek(-1, soFromCurrent);
            break;
        }
        if (b != '!' && b != ',') {
            Warning(1, "Unknown GIF block type");
            s.Seek(-1, soFromCurrent);
            break;
        }
        s.Seek(-1, soFromCurrent);
        // Each '!' or ',' starts a sub-image, which reads extensions up to and including its
        // descriptor.
        auto sub = std::make_unique<TGIFSubImage>(this);
        sub->LoadFromStream(s);
        // The screen grows to hold each loaded frame, with no warning.
        FitScreen(*sub, false);
        FImages.push_back(std::move(sub));
        ProgressAt(s, psRunning, "Loading...");
    }
    uint8_t t;
    // Reaching the end with no trailer is accepted; any other byte there warns.
    if (s.Read(&t, 1) == 1 && t != ';') Warning(1, "Invalid Image trailer");
    ProgressAt(s, psEnding, "Loading...");
    Changed();
}

void TGIFImage::WriteHeader(TStream& s) const {
    const int version = Version();
    // With no frames, Version is 0, so an empty image cannot be saved.
    if (version == 0) throw GIFException("Unsupported GIF version");
    const int bpp = BitsPerPixel();
    // Both fields come from the largest map in the image. For bpp 8, the resolution 7 and size 7
    // give 0x77.
    uint8_t info = uint8_t(((ColorResolution() << 4) & 0x70) | ((bpp - 1) & 7));
    if (Header.ColorMap.Count() > 0) info |= 0x80;
    if (Header.ColorMap.Optimized) info |= 0x08;
    std::string out = version == 1 ? "GIF87a" : "GIF89a";
    PutU16(out, Header.Width);
    PutU16(out, Header.Height);
    out += char(info);
    out += char(Header.BackgroundColorIndex);
    out += char(Header.AspectRatio);
    // The global map is written at the size the packed byte announces.
    if (Header.ColorMap.Count() > 0) out += ColorMapBytes(Header.ColorMap, 2 << (info & 7));
    Write(s, out);
}

void TGIFImage::SaveToStream(TStream& s) const {
    // Progress reporting is not const, so the const save reaches it through a cast.
    auto* self = const_cast<TGIFImage*>(this);
    self->ProgressAt(s, psStarting, "Saving...");
    WriteHeader(s);
    for (const auto& sub : FImages) {
        sub->SaveToStream(s);
        self->ProgressAt(s, psRunning, "Saving...");
    }
    Write(s, ";");
    self->ProgressAt(s, psEnding, "Saving...");
}

void TGIFImage::FitScreen(const TGIFSubImage& sub, bool warn) {
    const int right = sub.Left + sub.Width, bottom = sub.Top + sub.Height;
    // A frame inside the screen changes nothing.
    if (right <= Header.Width && bottom <= Header.Height) return;
    // The cached first frame is sized to the screen, so it is dropped before the screen grows.
    DropFirstFrame();
    // The screen holds at least every frame: frames are placed relative to it.
    Header.Width = uint16_t(std::min(65535, std::max<int>(Header.Width, right)));
    Header.Height = uint16_t(std::min(65535, std::max<int>(Header.Height, bottom)));
    // Loading passes false; Add passes true and so warns.
    if (warn) {
        Warning(1, "Image exceeds Logical Screen size");
        Changed();
    }
}

int TGIFImage::Add(const TBitmap& bitmap) {
    auto sub = std::make_unique<TGIFSubImage>(this);
    sub->Assign(bitmap);
    std::lock_guard lock(FPaintLock);   // a playing painter reads the frame list
    FImages.push_back(std::move(sub));
    FitScreen(*FImages.back(), true);
    // The first frame added drops any cached bitmap of an earlier empty state.
    if (Count() == 1) DropFirstFrame();
    return Count() - 1;
}

int TGIFImage::Add(const TGIFSubImage& source) {
    std::lock_guard lock(FPaintLock);
    FImages.push_back(std::make_unique<TGIFSubImage>(source, this));
    FitScreen(*FImages.back(), true);
    if (Count() == 1) DropFirstFrame();
    return Count() - 1;
}

void TGIFImage::Delete(int i) {
    // Painters stop before the list shrinks.
    StopPainters();
    FImages.erase(FImages.begin() + i);
    Changed();
}

void TGIFImage::SetWidth(int w) {
    for (const auto& sub : FImages)
        if (sub->Left + sub->Width > w) throw GIFException("Image width too small for contained frames");
    StopPainters();
    Header.Width = uint16_t(w);
    Changed();
}

void TGIFImage::SetHeight(int h) {
    for (const auto& sub : FImages)
        if (sub->Top + sub->Height > h) throw GIFException("Image height too small for contained frames");
    StopPainters();
    Header.Height = uint16_t(h);
    Changed();
}

int TGIFImage::Version() const {
    int v = 0;
    // The highest version any frame needs; 0 with no frames.
    for (const auto& sub : FImages) v = std::max(v, sub->GetVersion());
    return v;
}

int TGIFImage::BitsPerPixel() const {
    int bpp = Header.ColorMap.BitsPerPixel();
    for (const auto& sub : FImages) bpp = std::max(bpp, sub->ColorMap.BitsPerPixel());
    return bpp;
}

int TGIFImage::ColorResolution() const { return BitsPerPixel() - 1; }

bool TGIFImage::OptimizeGlobalColorMap() {
    if (FImages.empty()) return false;
    // Every frame drawn through the global map has its pixels moved, not only the counted one.
    std::vector<TGIFSubImage*> users;
    // Frames with a local map keep their own indices; only those drawn through the global map are
    // remapped.
    for (const auto& sub : FImages)
        if (sub->ColorMap.Count() == 0) users.push_back(sub.get());
    // Counts come from the first frame only, so trimming is allowed only with a single frame,
    // where no other frame can use an entry it leaves unused.
    const bool r = OptimizeMap(Header.ColorMap, *FImages.front(), users, FImages.size() == 1, Header.ColorMap.FData);
    Changed();
    return r;
}

std::vector<TColor> TGIFSubImage::Palette() const {
    // Dithering overrides both maps. A frame with no local map asks the image.
    if (DitherInForce(FImage->DrawOptions)) return DitherPalette();
    if (ColorMap.Count() == 0) return FImage->Palette();
    return ColorMap.PaletteColors();
}

TGIFColor TGIFSubImage::ColorOf(int index) const {
    const TGIFColorMap& map = ActiveColorMap();
    // An out-of-range index warns and yields a value-initialised colour.
    if (index < 0 || index >= map.Count()) {
        FImage->Warning(1, "Invalid color index");
        return {};
    }
    return map.Colors(index);
}

void TGIFSubImage::SetTransparentColorIndex(int index) {
    const TGIFColorMap& map = ActiveColorMap();
    // With an empty active map any index is accepted; otherwise an out-of-range index warns and
    // becomes 0.
    if (map.Count() > 0 && (index < 0 || index >= map.Count())) {
        FImage->Warning(1, "Invalid color index");
        index = 0;
    }
    // A graphic control extension is created when missing, and bit 1 of Packed marks transparency.
    if (!FGraphicControl) AddExtension(std::make_unique<TGIFGraphicControlExtension>());
    FGraphicControl->Packed |= 1;
    FGraphicControl->TransparentColorIndex = uint8_t(index);
}

namespace {
// Set while an image's palette is being worked out: a request made meanwhile has no map to go by.
thread_local bool tlMakingPalette = false;
}  // namespace

std::vector<TColor> TGIFImage::Palette() const {
    // The first frame's palette comes first, then the cached palette, dithering, and the global
    // map, which is cached.
    if (FFirstFrame && !FFirstFrame->Palette().empty()) return FFirstFrame->Palette();
    if (!FPalette.empty()) return FPalette;
    if (DitherInForce(DrawOptions)) return DitherPalette();
    if (Header.ColorMap.Count() > 0) return FPalette = Header.ColorMap.PaletteColors();
    // A first frame with no local map asks this image back. The flag turns that second request
    // into this exception instead of endless recursion.
    if (tlMakingPalette || FImages.empty()) throw GIFException("No global or local color table defined");
    tlMakingPalette = true;
    try {
        std::vector<TColor> p = FImages.front()->Palette();
        tlMakingPalette = false;
        return p;
    } catch (...) {
        // The flag is reset on both paths, so a failed request does not block later ones on this
        // thread.
        tlMakingPalette = false;
        throw;
    }
}

void TGIFImage::SetPalette(const std::vector<TColor>& palette) {
    // Setting the same non-empty palette again does nothing.
    if (!FPalette.empty() && palette == FPalette) return;
    // The cached first frame keeps its own palette, so a different palette makes it stale.
    if (FFirstFrame && FFirstFrame->Palette() != palette) DropFirstFrame();
    FPalette = palette;
    Changed();
}

void TGIFImage::DropFirstFrame() {
    std::lock_guard lock(FPaintLock);
    FFirstFrame.reset();
}

const TBitmap& TGIFImage::FirstFrameBitmap() const {
    std::lock_guard lock(FPaintLock);
    // Built on first use under the lock and kept until DropFirstFrame.
    if (!FFirstFrame) FFirstFrame = std::make_unique<TBitmap>(MakeFirstFrame());
    return *FFirstFrame;
}

void TGIFImage::LoadFromClipboardFormat(unsigned) {
    throw GIFException("Clipboard operations not supported for GIF objects");
}

void TGIFImage::SaveToClipboardFormat(unsigned&) const {
    throw GIFException("Clipboard operations not supported for GIF objects");
}

TBitmap TGIFImage::ToBitmap() const {
    if (FImages.empty() || Header.Width == 0 || Header.Height == 0) return TBitmap();
    return FirstFrameBitmap();
}

TBitmap TGIFImage::MakeFirstFrame() const {
    if (FImages.empty() || Header.Width == 0 || Header.Height == 0) return TBitmap();
    const TGIFSubImage& first = *FImages.front();
    // A frame covering the whole screen is its own first-frame bitmap.
    if (first.Left == 0 && first.Top == 0 && first.Width == Header.Width && first.Height == Header.Height)
        return first.Bitmap();
    TBitmap screen(Header.Width, Header.Height, pf8bit);
    std::vector<TColor> palette = first.ActiveColorMap().PaletteColors();
    if (palette.empty()) palette = {clBlack};
    screen.SetPalette(palette);
    for (int y = 0; y < first.Height && first.Top + y < Header.Height && !first.Data.empty(); ++y) {
        // Columns past the screen are cut: screen width 100, Left 80 and Width 40 copy 20 bytes
        // per row.
        const int n = std::min<int>(first.Width, Header.Width - first.Left);
        if (n > 0) std::memcpy(screen.ScanLine(first.Top + y) + first.Left, first.Data.data() + size_t(y) * first.Width, size_t(n));
    }
    return screen;
}

void TGIFImage::Draw(QPainter& painter, const TRect& rect) const {
    // The first frame in its place; playing an animation is the painter's.
    if (FImages.empty()) return;
    // Only the first frame is drawn; animation goes through Play.
    DrawSubImage(painter, rect, *this, *FImages.front(), DrawOptions & goTransparent, DitherInForce(DrawOptions));
}

void TGIFImage::Assign(const TGraphic& source) {
    if (const auto* gif = dynamic_cast<const TGIFImage*>(&source)) {
        *this = *gif;
        Changed();
        return;
    }
    Clear();
    // The screen starts at 0 × 0, so adding the single frame makes FitScreen grow it to the
    // frame's size, with its warning.
    Header.Width = Header.Height = 0;
    if (const auto* bmp = dynamic_cast<const TBitmap*>(&source)) {
        Add(*bmp);
    } else {
        Add(source.ToBitmap());
    }
    Changed();
}

}  // namespace gifblocks
