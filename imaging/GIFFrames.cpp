/*
 * Implements the frame-list GIF image: a TGIFImage holds its frames and a TGIFData (global colour
 * table, bits per pixel, colour resolution, aspect ratio, comment) that copies of the image share
 * until one of them calls MutableData. ReadBytes and ReadFile parse a file into frames that keep
 * their image data still compressed as a shared TGIFItem. TGIFFrame::Bitmap decodes that item on
 * first use. Encode compresses a frame that has only a bitmap. WriteFile encodes every frame first
 * and then writes the file back from the items. Frame setters call back into the owner to grow the
 * logical screen or raise the version to 89a.
 */
#include "GIFFrames.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "AniFile.h"
#include "KitGraph.h"
#include "platform/GifLzw.h"
#include "platform/Win1252.h"
#include "platform/ImageCodecs.h"

namespace giflist {

// When true, a frame whose data stops early is kept and marked corrupt, and Bitmap passes the flag
// on to ReadGIFData. When false, ReadFile raises "Stream read error" for such a frame.
bool TolerateCorruptData = true;

namespace {

const char* const SNoData = "No GIF Data to write";
const std::string SLoopNetscape = "NETSCAPE2.0";
const std::string SLoopAnimExts = "ANIMEXTS1.0";
// Indexed by an extension's Kind in WriteFile, so entry k must be the label of kind k.
constexpr uint8_t ExtensionLabels[4] = {0xF9, 0x01, 0xFF, 0xFE};

// Being noreturn lets callers end a branch with Fail, as Bitmap does when it leaves rowBits unset.
[[noreturn]] void Fail(const std::string& message) { throw EInvalidGraphicOperation(message); }

// Reads over the file's bytes; a short fixed-size read raises EReadError.
struct TReader {
    // A reference: the string must outlive the reader.
    const std::string& Data;
    size_t Pos = 0;
    bool AtEnd() const { return Pos >= Data.size(); }
    size_t Left() const { return Data.size() - Pos; }
    // Compares against Left rather than adding to Pos, so a huge n cannot wrap around.
    void Need(size_t n) const {
        if (n > Left()) throw EReadError("Stream read error");
    }
    uint8_t U8() {
        Need(1);
        return uint8_t(Data[Pos++]);
    }
    uint16_t U16() {
        Need(2);
        // Little-endian: low byte first.
        const uint16_t v = uint16_t(uint8_t(Data[Pos]) | uint8_t(Data[Pos + 1]) << 8);
        Pos += 2;
        return v;
    }
    std::string Bytes(size_t n) {
        Need(n);
        std::string s = Data.substr(Pos, n);
        Pos += n;
        return s;
    }
    // The next block byte; ';' at the end of the data.
    uint8_t Next() { return AtEnd() ? ';' : U8(); }
};

// Smallest n of at least 1 with 2^n >= count. For example 5 gives 3, 256 gives 8, and 0 or 1 give
// 1.
int BitsFor(int count) {
    int n = 1;
    while ((1 << n) < count) ++n;
    return n;
}

// A short table raises EReadError through Bytes. Entries past count are zeroed so later code sees
// a defined value.
void ReadTable(TReader& r, TGIFColorTable& table, int count) {
    const std::string bytes = r.Bytes(size_t(count) * 3);
    table.Count = count;
    table.Colors.fill(0);
    std::memcpy(table.Colors.data(), bytes.data(), bytes.size());
}

void WriteTable(std::string& out, const TGIFColorTable& table) {
    // A GIF table can only be described by a power-of-two size, so the write is padded to
    // 2^BitsFor(Count) entries. For example Count 5 writes 8 entries (24 bytes); entries 5 to 7
    // come from whatever Colors holds there.
    const int entries = 1 << BitsFor(table.Count);
    out.append(reinterpret_cast<const char*>(table.Colors.data()), size_t(entries) * 3);
}

// Sub-blocks up to a zero-length block or the end of the data (a block running past the end is
// cut there).
std::vector<std::string> ReadSubBlocks(TReader& r) {
    // Unlike TReader's fixed reads, a length byte that runs past the end does not raise. The block
    // is cut to the bytes left.
    std::vector<std::string> blocks;
    while (!r.AtEnd()) {
        const uint8_t n = r.U8();
        if (n == 0) break;
        blocks.push_back(r.Bytes(std::min<size_t>(n, r.Left())));
    }
    return blocks;
}

// Each string as one sub-block of at most 255 bytes (empty ones skipped), then the terminator.
void WriteSubBlocks(std::string& out, const std::vector<std::string>& blocks) {
    for (const std::string& s : blocks) {
        if (s.empty()) continue;
        const size_t n = std::min<size_t>(s.size(), 255);
        out.push_back(char(n));
        out.append(s, 0, n);
    }
    out.push_back(0);
}

// Writes the low 16 bits little-endian; higher bits are dropped.
void Put16(std::string& out, uint32_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}

// The weights add up to 256, so the shift keeps the result within 0..255. White gives 255*256>>8 =
// 255.
uint8_t Grey(TColor c) { return uint8_t((77 * GetRValue(c) + 150 * GetGValue(c) + 29 * GetBValue(c)) >> 8); }
TColor GreyColor(TColor c) {
    const uint8_t g = Grey(c);
    return RGB(g, g, g);
}

void GreyTable(TGIFColorTable& table) {
    for (int i = 0; i < table.Count; ++i) table.SetColor(i, GreyColor(table.Color(i)));
}

// The index of a transparent colour in a table: the remembered index while its entry still holds
// the colour, else the first entry of that colour (-1 when none).
int TransparentIndexIn(const TGIFColorTable& table, TColor colour, int remembered) {
    // The remembered index comes first because a table can hold the same colour more than once,
    // and IndexOf only finds the first.
    if (remembered >= 0 && remembered < table.Count && table.Color(remembered) == colour) return remembered;
    return table.IndexOf(colour);
}

}  // namespace

// ---------------------------------------------------------------------------------- colour table

void TGIFColorTable::SetColor(int i, TColor c) {
    // Entries are stored as consecutive red, green, blue bytes at i*3.
    Colors[size_t(i) * 3] = uint8_t(GetRValue(c));
    Colors[size_t(i) * 3 + 1] = uint8_t(GetGValue(c));
    Colors[size_t(i) * 3 + 2] = uint8_t(GetBValue(c));
}

int TGIFColorTable::IndexOf(TColor c) const {
    for (int i = 0; i < Count; ++i)
        if (Color(i) == (c & 0xFFFFFF)) return i;
    return -1;
}

// ----------------------------------------------------------------------------------------- frame

TGIFFrame::TGIFFrame(const TGIFFrame& o, TGIFImage* owner)
    : Interlaced(o.Interlaced),
      Extensions(o.Extensions),
      FOwner(owner),
      FBitmap(o.FBitmap ? std::make_unique<TBitmap>(*o.FBitmap) : nullptr),
      FItem(o.FItem),
      FOrigin(o.FOrigin),
      FCorrupt(o.FCorrupt),
      FGrayscale(o.FGrayscale),
      FTransparentColor(o.FTransparentColor),
      FTransparentIndex(o.FTransparentIndex),
      FAnimateInterval(o.FAnimateInterval),
      FDisposalMethod(o.FDisposalMethod),
      FLocalColors(o.FLocalColors) {}

// The local table is used only when the frame is flagged for one and has an item. Otherwise the
// owner's global table is used. A frame without an owner falls back to its item's table, or to an
// empty static table.
const TGIFColorTable& TGIFFrame::ColorTable() const {
    static const TGIFColorTable none;
    if (FLocalColors && FItem) return FItem->ColorTable;
    if (FOwner) return FOwner->Data().ColorTable;
    return FItem ? FItem->ColorTable : none;
}

// Each comment extension contributes its sub-blocks as lines, with an empty line between
// extensions.
TStringList TGIFFrame::Comment() const {
    TStringList lines;
    bool first = true;
    for (const TExtension& ext : Extensions) {
        if (ext.Kind != ekComment) continue;
        if (!first) lines.Add("");
        first = false;
        for (const std::string& s : ext.SubBlocks) lines.Add(s);
    }
    return lines;
}

void TGIFFrame::SetComment(const TStringList& lines) {
    // Every comment extension is replaced by one extension holding all the lines. An empty list
    // just removes them.
    std::erase_if(Extensions, [](const TExtension& e) { return e.Kind == ekComment; });
    if (lines.Count() == 0) return;
    TExtension ext;
    ext.Kind = ekComment;
    ext.SubBlocks = lines.ToVector();
    Extensions.push_back(std::move(ext));
    // Comment extensions need 89a.
    if (FOwner) FOwner->RaiseVersion(2);
}

// A decoded or assigned bitmap is preferred over the item's header size, so the result can change
// once a bitmap is set.
int TGIFFrame::Width() const { return FBitmap ? FBitmap->Width() : FItem ? FItem->Width : 0; }
int TGIFFrame::Height() const { return FBitmap ? FBitmap->Height() : FItem ? FItem->Height : 0; }

// Decodes lazily: the bitmap is built from the item on the first call and kept in the mutable
// FBitmap, so later calls return the same object.
TBitmap& TGIFFrame::Bitmap() const {
    if (FBitmap) return *FBitmap;
    if (!HasData()) {
        // Without data or bitmap, an empty bitmap is made and kept, so the reference stays valid.
        FBitmap = std::make_unique<TBitmap>();
        return *FBitmap;
    }
    const TGIFItem& item = *FItem;
    const int bpp = item.BitsPerPixel;
    int rowBits;
    // Pixel format by code size: 1 bit gives pf1bit, 2..4 give pf4bit, 5..8 give pf8bit. For
    // example bpp 3 gives a 4-bit bitmap with a 16-entry palette.
    if (bpp == 1) rowBits = 1;
    else if (bpp >= 2 && bpp <= 4) rowBits = 4;
    else if (bpp >= 5 && bpp <= 8) rowBits = 8;
    else Fail("Wrong number of colors; must be a power of 2");
    // Checked before the bitmap is allocated.
    CheckPictureSize(item.Width, item.Height);
    auto b = std::make_unique<TBitmap>(item.Width, item.Height, rowBits == 1 ? pf1bit : rowBits == 4 ? pf4bit : pf8bit);
    // Palette slots past the table's count stay mid grey (0x808080).
    std::vector<TColor> palette(size_t(1) << rowBits, TColor(0x808080));
    const TGIFColorTable& table = ColorTable();
    for (int i = 0; i < table.Count && i < int(palette.size()); ++i) palette[size_t(i)] = table.Color(i);
    b->SetPalette(std::move(palette));
    size_t pos = 0;
    bool corrupt = false;
    const TProgressEvent progress = FOwner ? FOwner->OnProgress : TProgressEvent();
    ReadGIFData(AsBytes(item.Data), pos, TGIFGeometry{item.Width, item.Height, rowBits, bpp}, Interlaced,
                TGIFRows::Of(*b), progress, TolerateCorruptData, corrupt);
    // Once set, the corrupt flag stays set.
    FCorrupt = FCorrupt || corrupt;
    FBitmap = std::move(b);
    return *FBitmap;
}

// The compressed item is dropped, so the next Encode compresses this bitmap. The frame no longer
// uses a local table and forgets its remembered transparent index.
void TGIFFrame::SetBitmap(const TBitmap& bitmap) {
    FBitmap = std::make_unique<TBitmap>(bitmap);
    FItem.reset();
    FLocalColors = false;
    FCorrupt = false;
    FTransparentIndex = -1;
    if (FOwner) FOwner->GrowScreen(*this);
}

void TGIFFrame::SetOrigin(TPoint origin) {
    FOrigin = origin;
    if (FOwner) FOwner->GrowScreen(*this);
}

// A non-zero delay, transparency or disposal needs a graphic control extension, so the image is
// raised to 89a. Going back to the default does not lower the version.
void TGIFFrame::SetAnimateInterval(uint32_t ms) {
    FAnimateInterval = ms;
    if (ms != 0 && FOwner) FOwner->RaiseVersion(2);
}

void TGIFFrame::SetTransparentColor(TColor c) {
    FTransparentColor = c;
    if (c != clNone && FOwner) FOwner->RaiseVersion(2);
}

void TGIFFrame::SetDisposalMethod(uint8_t method) {
    FDisposalMethod = method;
    if (method != 0 && FOwner) FOwner->RaiseVersion(2);
}

// Does nothing when the frame already has data, so frames read from a file are written back with
// their original bytes.
void TGIFFrame::Encode() {
    if (HasData()) return;
    if (!FBitmap || FBitmap->Empty()) Fail(SNoData);
    TBitmap b = *FBitmap;
    if (b.PixelFormat() != pf1bit && b.PixelFormat() != pf4bit && b.PixelFormat() != pf8bit) {
        // Pictures that are not 1-, 4- or 8-bit are reduced to 8-bit first. The reduced picture
        // also replaces the frame's bitmap.
        const TColorMappingMethod method = FGrayscale ? cmGrayscale : DefaultMappingMethod;
        auto reduced = ReduceBitmapToStream(b, pf8bit, method);
        b.LoadFromStream(*reduced);
        if (method == cmGrayscale) FGrayscale = true;
        *FBitmap = b;
    }
    const int bits = BitsOfPixelFormat(b.PixelFormat());
    if (bits != 1 && bits != 4 && bits != 8) Fail("GIF image encoding error");
    auto item = std::make_shared<TGIFItem>();
    // The table always has 2^bits entries: 2, 16 or 256. Palette entries the bitmap lacks are
    // filled with black.
    item->ColorTable.Count = std::min(256, 1 << bits);
    for (int i = 0; i < item->ColorTable.Count; ++i)
        item->ColorTable.SetColor(i, i < int(b.Palette().size()) ? b.Palette()[size_t(i)] : clBlack);
    // Count is a power of two here, so this is exactly bits: 2 gives 1, 16 gives 4, 256 gives 8.
    item->BitsPerPixel = BitsFor(item->ColorTable.Count);
    item->Width = b.Width();
    item->Height = b.Height();
    const TProgressEvent progress = FOwner ? FOwner->OnProgress : TProgressEvent();
    WriteGIFData(item->Data, TGIFGeometry{b.Width(), b.Height(), bits, bits}, Interlaced, TGIFRows::Of(b), progress);
    FLocalColors = true;
    // The first frame encoded into an image without a global table donates its table as the global
    // one and then refers to it instead of a local copy. MutableData detaches the shared data
    // first.
    if (FOwner && FOwner->Data().ColorTable.Count == 0) {
        TGIFData& data = FOwner->MutableData();
        data.ColorTable = item->ColorTable;
        data.BitsPerPixel = item->BitsPerPixel;
        data.ColorResolution = item->BitsPerPixel;
        FLocalColors = false;
    }
    FItem = std::move(item);
    if (FOwner) FOwner->GrowScreen(*this);
}

// ----------------------------------------------------------------------------------------- image

TGIFImage::TGIFImage() : FData(std::make_shared<TGIFData>()) {}

// The fresh data only gives FData a value before the assignment, which then shares other's data.
TGIFImage::TGIFImage(const TGIFImage& other) : TGraphic(other), FData(std::make_shared<TGIFData>()) {
    *this = other;
}

TGIFImage& TGIFImage::operator=(const TGIFImage& o) {
    if (&o == this) return *this;
    TGraphic::operator=(o);
    // Shared, not copied: MutableData copies it before the first edit.
    FData = o.FData;
    FVersion = o.FVersion;
    BackgroundColor = o.BackgroundColor;
    Looping = o.Looping;
    FRepeatCount = o.FRepeatCount;
    FScreenWidth = o.FScreenWidth;
    FScreenHeight = o.FScreenHeight;
    PaletteModified = o.PaletteModified;
    FFrames.clear();
    // Frames are copied with this image as owner. Their compressed items are shared and their
    // bitmaps are copied.
    for (const auto& f : o.FFrames) FFrames.push_back(std::make_unique<TGIFFrame>(*f, this));
    FFrameIndex = o.FFrameIndex;
    return *this;
}

TGIFImage::~TGIFImage() = default;

// Copy-on-write: the data is duplicated only while another image also holds it, so an edit never
// reaches a copy.
TGIFData& TGIFImage::MutableData() {
    if (FData.use_count() > 1) FData = std::make_shared<TGIFData>(*FData);
    return *FData;
}

// Does not call Changed; each caller does that once its own work is done.
void TGIFImage::ResetState() {
    FFrames.clear();
    FData = std::make_shared<TGIFData>();
    FVersion = 0;
    FFrameIndex = -1;
    FScreenWidth = FScreenHeight = 0;
    BackgroundColor = clNone;
    Looping = false;
    FRepeatCount = 1;
    PaletteModified = false;
}

void TGIFImage::Clear() {
    ResetState();
    Changed();
}

// The screen only grows. The clamp keeps the result between the current size and 65535. For
// example, a width of 100 and a frame at X 50 with width 80 gives 130; the same frame in a
// 200-wide screen leaves 200.
void TGIFImage::GrowScreen(const TGIFFrame& f) {
    FScreenWidth = uint16_t(std::clamp<int64_t>(int64_t(f.FOrigin.X) + f.Width(), FScreenWidth, 65535));
    FScreenHeight = uint16_t(std::clamp<int64_t>(int64_t(f.FOrigin.Y) + f.Height(), FScreenHeight, 65535));
}

// Out-of-range indexes raise EListError. DeleteFrame and MoveFrame call this only for that check.
TGIFFrame& TGIFImage::Frames(int i) const {
    if (i < 0 || i >= Count()) throw EListError(Fmt("List index out of bounds (%d)", i));
    return *FFrames[size_t(i)];
}

// Clamped into -1..Count()-1, so an image without frames gets -1.
void TGIFImage::SetFrameIndex(int index) { FFrameIndex = std::clamp(index, -1, Count() - 1); }

void TGIFImage::SetComment(const TStringList& comment) {
    MutableData().Comment.Assign(comment);
    Changed();
}

// The current frame's size, not the logical screen's. This decodes the frame if it has not been
// decoded yet.
int TGIFImage::Width() const {
    return FFrameIndex >= 0 ? FFrames[size_t(FFrameIndex)]->Bitmap().Width() : 0;
}

int TGIFImage::Height() const {
    return FFrameIndex >= 0 ? FFrames[size_t(FFrameIndex)]->Bitmap().Height() : 0;
}

// The size follows the frames; both setters raise.
void TGIFImage::SetWidth(int) { Fail("Cannot change the Size of a GIF image"); }
void TGIFImage::SetHeight(int) { Fail("Cannot change the Size of a GIF image"); }

std::vector<TColor> TGIFImage::Palette() const {
    return FFrameIndex >= 0 ? FFrames[size_t(FFrameIndex)]->Bitmap().Palette() : std::vector<TColor>();
}

bool TGIFImage::Empty() const {
    if (FFrames.empty()) return true;
    // With no current frame, the first frame decides.
    const TGIFFrame& f = *FFrames[size_t(std::max(FFrameIndex, 0))];
    return !f.HasBitmap() && !f.HasData();
}

bool TGIFImage::IsTransparent() const {
    // The graphic's Transparent property must be on, and at least one frame must have a
    // transparent colour.
    if (!Transparent) return false;
    return std::any_of(FFrames.begin(), FFrames.end(), [](const auto& f) { return f->TransparentColor() != clNone; });
}

TBitmap TGIFImage::ToBitmap() const {
    if (FFrames.empty()) return TBitmap();
    return FFrames[size_t(std::max(FFrameIndex, 0))]->Bitmap();
}

// Draws only the current frame, stretched over rect.
void TGIFImage::Draw(QPainter& painter, const TRect& rect) const {
    if (FFrameIndex < 0 || rect.IsEmpty()) return;
    const TGIFFrame& f = *FFrames[size_t(FFrameIndex)];
    const TBitmap& b = f.Bitmap();
    if (b.Empty()) return;
    QImage image = b.ToQImage();
    if (IsTransparent() && f.TransparentColor() != clNone) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        const QRgb key = ToQColor(f.TransparentColor() & 0xFFFFFF).rgb();
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((row[x] | 0xFF000000u) == (key | 0xFF000000u)) row[x] = 0;
        }
    }
    painter.drawImage(ToQRect(rect), image);
}

void TGIFImage::Assign(const TGraphic& source) {
    // A GIF source is copied by assignment and shares its data. A bitmap source replaces
    // everything with a single frame.
    if (const auto* gif = dynamic_cast<const TGIFImage*>(&source)) {
        *this = *gif;
        Changed();
    } else if (const auto* bitmap = dynamic_cast<const TBitmap*>(&source)) {
        ResetState();
        AddFrame(*bitmap);
    } else {
        TGraphic::Assign(source);
    }
}

// The new data and the frame copy are made before ResetState, because frame may be one of this
// image's own frames, which ResetState destroys.
void TGIFImage::Assign(const TGIFFrame& frame) {
    std::shared_ptr<TGIFData> data = std::make_shared<TGIFData>();
    // Only the global table and bits per pixel come from the frame's owner; its comment,
    // background and looping do not.
    if (frame.Owner()) data->ColorTable = frame.Owner()->Data().ColorTable, data->BitsPerPixel = frame.Owner()->Data().BitsPerPixel;
    auto copy = std::make_unique<TGIFFrame>(frame, this);
    ResetState();
    FData = std::move(data);
    FFrames.push_back(std::move(copy));
    FVersion = frame.Owner() ? std::max(1, frame.Owner()->Version()) : 1;
    FFrameIndex = 0;
    GrowScreen(*FFrames[0]);
    Changed();
}

void TGIFImage::Assign(const TAnimatedCursorImage& cursor) {
    ResetState();
    // Each icon is drawn over this background on a 24-bit canvas, so its transparent parts take
    // the background colour.
    BackgroundColor = ColorToRGB(clWindow);
    for (int i = 0; i < cursor.Count(); ++i) {
        const TIcon* icon = cursor.Icons(i);
        if (!icon) continue;
        TBitmap picture(icon->Width(), icon->Height(), pf24bit);
        QImage canvas = picture.ToQImage().convertToFormat(QImage::Format_RGB32);
        canvas.fill(ToQColor(BackgroundColor));
        {
            QPainter p(&canvas);
            p.drawImage(0, 0, icon->ToBitmap().ToQImage());
        }
        const int index = AddFrame(TBitmap::FromQImage(canvas));
        // The rate is multiplied by 100/6 in 64-bit arithmetic. For example 10 gives 166.
        FFrames[size_t(index)]->SetAnimateInterval(uint32_t(uint64_t(cursor.Frames(i).JiffRate) * 100 / 6));
    }
    SetFrameIndex(Count() > 0 ? 0 : -1);
    Changed();
}

int TGIFImage::AddFrame(const TGraphic& value) {
    auto frame = std::make_unique<TGIFFrame>(this);
    // The bitmap is set before the frame is added to the list, so GrowScreen sees the screen as it
    // was.
    frame->SetBitmap(value.ToBitmap());
    FFrames.push_back(std::move(frame));
    // A second frame makes the image an animation and needs 89a.
    RaiseVersion(Count() > 1 ? 2 : 1);
    FFrameIndex = Count() - 1;
    Changed();
    return FFrameIndex;
}

void TGIFImage::DeleteFrame(int index) {
    // Called only for its bounds check.
    Frames(index);
    FFrames.erase(FFrames.begin() + index);
    // Re-clamps the current index, which may now be past the end.
    SetFrameIndex(FFrameIndex);
    Changed();
}

// Both indexes are checked against the list before it changes. The current frame becomes the moved
// one.
void TGIFImage::MoveFrame(int curIndex, int newIndex) {
    Frames(curIndex);
    Frames(newIndex);
    auto f = std::move(FFrames[size_t(curIndex)]);
    FFrames.erase(FFrames.begin() + curIndex);
    FFrames.insert(FFrames.begin() + newIndex, std::move(f));
    FFrameIndex = newIndex;
    Changed();
}

void TGIFImage::EncodeAllFrames() {
    // Frames that already have data are skipped by Encode.
    for (auto& f : FFrames) f->Encode();
}

void TGIFImage::DecodeAllFrames() {
    for (auto& f : FFrames) f->Decode();
}

// Compressed frames get grey colour tables, and their bitmaps are dropped so the next Bitmap call
// decodes with grey colours. Frames that only have a bitmap are reduced to grey pixels. Frames
// already grey are skipped.
void TGIFImage::Grayscale(bool forceEncoding) {
    if (FFrames.empty()) Fail(SNoData);
    for (auto& fp : FFrames) {
        TGIFFrame& f = *fp;
        if (f.FGrayscale) continue;
        if (f.HasData()) {
            // The transparent colour follows its entry of the frame's table.
            const TGIFColorTable& table = f.ColorTable();
            if (f.FTransparentColor != clNone) {
                // Looked up before any table turns grey, while the colour can still be found.
                const int i = TransparentIndexIn(table, f.FTransparentColor, f.FTransparentIndex);
                f.FTransparentColor = i < 0 ? clNone : GreyColor(table.Color(i));
                if (i >= 0) f.FTransparentIndex = i;
            }
            if (f.FLocalColors && f.FItem->ColorTable.Count > 0) {
                // The item is copied before it is changed, because copies of the image may share
                // it.
                auto item = std::make_shared<TGIFItem>(*f.FItem);
                GreyTable(item->ColorTable);
                f.FItem = std::move(item);
            }
            // Frames using the global table also lose their bitmap; that table turns grey at the
            // end.
            f.FBitmap.reset();
        } else if (f.FBitmap && !f.FBitmap->Empty()) {
            auto reduced = ReduceBitmapToStream(*f.FBitmap, pf8bit, cmGrayscale);
            TBitmap grey;
            grey.LoadFromStream(*reduced);
            f.FBitmap = std::make_unique<TBitmap>(std::move(grey));
            if (f.FTransparentColor != clNone) f.FTransparentColor = GreyColor(f.FTransparentColor);
            f.FTransparentIndex = -1;
            f.FGrayscale = true;
            if (forceEncoding) f.Encode();
        }
        f.FGrayscale = true;
    }
    TGIFData& data = MutableData();
    if (BackgroundColor != clNone) {
        // The background takes the grey of its table entry when the table holds it.
        const int i = data.ColorTable.IndexOf(BackgroundColor);
        BackgroundColor = GreyColor(i >= 0 ? data.ColorTable.Color(i) : BackgroundColor);
    }
    GreyTable(data.ColorTable);
    PaletteModified = true;
    Changed();
}

// -------------------------------------------------------------------------------------- reading

void TGIFImage::LoadFromStream(TStream& stream) {
    // The rest of the stream is taken as one GIF file.
    ReadBytes(stream.ReadString(stream.Size() - stream.Position()), true);
}

// A 4-byte length, read in host byte order, is checked against what the stream holds before
// anything is read.
void TGIFImage::ReadData(TStream& stream) {
    uint32_t count = 0;
    stream.ReadBuffer(&count, 4);
    if (int64_t(count) > stream.Size() - stream.Position()) throw EReadError("Stream read error");
    ReadBytes(stream.ReadString(count), true);
}

// Mirrors ReadData: the length, then the file bytes.
void TGIFImage::WriteData(TStream& stream) const {
    const std::string file = WriteFile();
    const uint32_t count = uint32_t(file.size());
    stream.WriteBuffer(&count, 4);
    stream.WriteString(file);
}

// On an error, the frames read so far stay, the first becomes current, Changed runs and the
// exception goes on. decodeFirst decodes the first frame only after a successful read.
void TGIFImage::ReadBytes(const std::string& bytes, bool decodeFirst) {
    ResetState();
    try {
        Progress(psStarting, 0);
        ReadFile(bytes);
        Progress(psEnding, 100);
    } catch (...) {
        SetFrameIndex(Count() > 0 ? 0 : -1);
        Changed();
        throw;
    }
    SetFrameIndex(Count() > 0 ? 0 : -1);
    if (decodeFirst && Count() > 0) FFrames[0]->Decode();
    Changed();
}

void TGIFImage::ReadFile(const std::string& bytes) {
    TReader r{bytes};
    const std::string signature = r.Bytes(3);
    // The signature is compared case-insensitively; the version must be exactly 87a or 89a.
    if (AnsiLowerCase(signature) != "gif") Fail("Unknown GIF version");
    const std::string version = r.Bytes(3);
    if (version == "87a") FVersion = 1;
    else if (version == "89a") FVersion = 2;
    else Fail("Unknown GIF version");
    // ResetState has just made this data, so nothing else shares it and it is written directly.
    TGIFData& data = *FData;
    FScreenWidth = r.U16();
    FScreenHeight = r.U16();
    const uint8_t packed = r.U8();
    const uint8_t background = r.U8();
    data.AspectRatio = r.U8();
    // The low three bits give the table size and bits 4..6 the colour resolution. For example
    // packed 0xF7 gives 8 and 8, with a 256-entry global table.
    data.BitsPerPixel = (packed & 7) + 1;
    data.ColorResolution = ((packed & 0x70) >> 4) + 1;
    if (packed & 0x80) {
        ReadTable(r, data.ColorTable, 1 << data.BitsPerPixel);
        // A background index outside the table leaves BackgroundColor at clNone.
        if (background < data.ColorTable.Count) BackgroundColor = data.ColorTable.Color(background);
    }
    // The limits every GIF reader of the program applies.
    const int64_t budget = GIFPixelBudget(bytes.size());
    int64_t pixels = 0;
    std::vector<TExtension> gathered;
    uint8_t b = r.Next();
    // Runs until a zero byte or ';'. Next also returns ';' at the end of the data, so a file
    // without a trailer still ends cleanly.
    while (b != 0 && b != ';') {
        while (b == '!') {
            TExtension ext;
            const uint8_t label = r.U8();
            switch (label) {
            case 0xF9: {
                ext.Kind = ekGraphicControl;
                // These six bytes run through the block's terminator: size, packed, delay low and
                // high, index, terminator. So no sub-blocks follow.
                const std::string fixed = r.Bytes(6);
                std::memcpy(ext.Data.data(), fixed.data(), 6);
                break;
            }
            case 0xFE: ext.Kind = ekComment; break;
            case 0x01: ext.Kind = ekPlainText; break;
            case 0xFF: ext.Kind = ekApplication; break;
            // Any other label aborts the whole read.
            default: Fail(Fmt("Unrecognized extension block: %.2x", label));
            }
            if (ext.Kind == ekPlainText || ext.Kind == ekApplication) {
                // The block size byte plus its fixed part: 12 bytes for plain text, 11 for an
                // application block's identifier and code.
                const size_t n = ext.Kind == ekPlainText ? 13 : 12;
                const std::string fixed = r.Bytes(n);
                std::memcpy(ext.Data.data(), fixed.data(), n);
            }
            if (ext.Kind != ekGraphicControl) ext.SubBlocks = ReadSubBlocks(r);
            if (ext.Kind == ekPlainText) {
                // Plain text is not kept, and the extensions gathered before it are dropped with
                // it.
                gathered.clear();
            } else if (ext.Kind == ekApplication) {
                const std::string id(reinterpret_cast<const char*>(ext.Data.data()) + 1, 11);
                // Only a loop block is taken: its first sub-block is at least 3 bytes and starts
                // with 1. Other application extensions are not kept.
                if ((id == SLoopNetscape || id == SLoopAnimExts) && !ext.SubBlocks.empty() &&
                    ext.SubBlocks[0].size() >= 3 && ext.SubBlocks[0][0] == 1) {
                    Looping = true;
                    SetRepeatCount(uint16_t(uint8_t(ext.SubBlocks[0][1]) | uint8_t(ext.SubBlocks[0][2]) << 8));
                }
            } else {
                // Graphic control and comment extensions wait for the next frame.
                gathered.push_back(std::move(ext));
            }
            b = r.Next();
        }
        if (b == ',') {
            auto frame = std::make_unique<TGIFFrame>(this);
            auto item = std::make_shared<TGIFItem>();
            // The global code size is the default; a local table replaces it.
            item->BitsPerPixel = data.BitsPerPixel;
            frame->Extensions = std::move(gathered);
            gathered.clear();
            frame->FOrigin.X = r.U16();
            frame->FOrigin.Y = r.U16();
            item->Width = r.U16();
            item->Height = r.U16();
            const uint8_t fp = r.U8();
            frame->Interlaced = fp & 0x40;
            if (fp & 0x80) {
                frame->FLocalColors = true;
                item->BitsPerPixel = (fp & 7) + 1;
                ReadTable(r, item->ColorTable, 1 << item->BitsPerPixel);
            }
            // A zero width or height takes the screen's.
            if (item->Width == 0) item->Width = FScreenWidth;
            if (item->Height == 0) item->Height = FScreenHeight;
            const int64_t area = int64_t(item->Width) * item->Height;
            pixels += area;
            // Both each frame and the running total of all frames must stay within the budget.
            if (area > budget || pixels > budget)
                throw EPictureTooLarge(Fmt("Image too large (%d x %d pixels)", item->Width, item->Height));
            // The data as read; a sub-block cut by the end of the data keeps the bytes there are,
            // its length byte saying so, and the frame is corrupt.
            item->Data.push_back(char(r.U8()));
            bool corrupt = true;
            while (!r.AtEnd()) {
                const uint8_t n = r.U8();
                if (n == 0) {
                    corrupt = false;
                    break;
                }
                const size_t have = std::min<size_t>(n, r.Left());
                // Zero means the length byte was the file's last byte.
                if (have == 0) break;
                item->Data.push_back(char(have));
                item->Data += r.Bytes(have);
                if (have < n) break;
            }
            // A terminator is always appended, so the stored data is well formed even when the
            // file was cut.
            item->Data.push_back(0);
            if (corrupt && !TolerateCorruptData) Fail("Stream read error");
            frame->FCorrupt = corrupt;
            frame->FItem = item;
            // Taken only after FItem is set, since ColorTable depends on it and on FLocalColors.
            const TGIFColorTable& table = frame->ColorTable();
            for (const TExtension& ext : frame->Extensions) {
                if (ext.Kind != ekGraphicControl) continue;
                const uint8_t gp = ext.Data[1];
                const uint32_t delay = ext.Data[2] | ext.Data[3] << 8;
                const int index = ext.Data[4];
                // A transparent index outside the table gives no transparency. When several
                // graphic controls precede a frame, the last one sets transparency and disposal,
                // and the longest delay is kept.
                if ((gp & 1) && index < table.Count) {
                    frame->FTransparentColor = table.Color(index);
                    frame->FTransparentIndex = index;
                } else {
                    frame->FTransparentColor = clNone;
                    frame->FTransparentIndex = -1;
                }
                // Hundredths of a second to milliseconds: a delay of 5 gives 50.
                frame->FAnimateInterval = std::max(frame->FAnimateInterval, delay * 10);
                frame->FDisposalMethod = uint8_t((gp & 0x1C) >> 2);
            }
            FFrames.push_back(std::move(frame));
            Progress(psRunning, uint8_t(r.Pos * 100 / bytes.size()));
            // Zero bytes between blocks are skipped. A zero at the very end ends the outer loop.
            do b = r.Next();
            while (b == 0 && !r.AtEnd());
            // Any other byte after a frame ends the read without an error.
            if (b != '!' && b != ',' && b != ';') break;
        } else {
            // Comments not followed by a frame become the image comment, unless one was already
            // read. A graphic control gathered here is dropped.
            if (data.Comment.Count() == 0) {
                std::string text;
                for (const TExtension& ext : gathered) {
                    if (ext.Kind != ekComment) continue;
                    if (!text.empty()) text += "\r\n\r\n";
                    for (size_t i = 0; i < ext.SubBlocks.size(); ++i) text += (i ? "\r\n" : "") + ext.SubBlocks[i];
                }
                if (!text.empty()) data.Comment.SetText(text);
            }
            // A stray byte here, unlike after a frame, fails the read.
            if (b != 0 && b != ';') Fail("Stream read error");
        }
    }
}

// -------------------------------------------------------------------------------------- writing

void TGIFImage::SaveToStream(TStream& stream) const { stream.WriteString(WriteFile()); }

// Encoding all frames first changes this image, even though the method is const. Every frame then
// has an item, which the screen size and data writes below rely on.
std::string TGIFImage::WriteFile() const {
    if (FFrames.empty()) Fail(SNoData);
    // Frames made from pictures are compressed now: the saved image keeps their data.
    const_cast<TGIFImage*>(this)->EncodeAllFrames();
    const TGIFData& data = *FData;
    int version = std::max(FVersion, 1);
    // An image comment needs 89a.
    if (!data.Comment.Text().empty() && data.Comment.Count() > 0) version = 2;

    // Each frame's extensions as written: the graphic control made or brought up to date, empty
    // comments left out.
    std::vector<std::vector<TExtension>> extensions(FFrames.size());
    for (size_t i = 0; i < FFrames.size(); ++i) {
        const TGIFFrame& f = *FFrames[i];
        const TGIFColorTable& table = f.ColorTable();
        const int transparent =
            f.FTransparentColor == clNone ? -1 : TransparentIndexIn(table, f.FTransparentColor, f.FTransparentIndex);
        bool control = false;
        for (const TExtension& ext : f.Extensions) {
            // A comment whose sub-blocks are all empty would write only a terminator, so it is
            // left out.
            if (ext.Kind == ekComment &&
                std::all_of(ext.SubBlocks.begin(), ext.SubBlocks.end(), [](const std::string& s) { return s.empty(); }))
                continue;
            extensions[i].push_back(ext);
            if (ext.Kind == ekGraphicControl) control = true;
        }
        // A graphic control is put first when the frame's settings need one and it has none.
        if (!control && (f.FAnimateInterval != 0 || f.FTransparentColor != clNone || f.FDisposalMethod != 0)) {
            TExtension gce;
            gce.Kind = ekGraphicControl;
            gce.Data[0] = 4;
            extensions[i].insert(extensions[i].begin(), gce);
        }
        for (TExtension& ext : extensions[i]) {
            if (ext.Kind != ekGraphicControl) continue;
            // Milliseconds to hundredths, capped at 65535: 100 ms gives 10.
            const uint32_t delay = std::min<uint32_t>(f.FAnimateInterval / 10, 65535);
            ext.Data[0] = 4;
            // Disposal (bits 2..4) and the transparency flag (bit 0) are replaced; bits 1 and 5..7
            // are kept from the block as read.
            ext.Data[1] = uint8_t((ext.Data[1] & ~0x1D) | ((f.FDisposalMethod & 7) << 2) | (transparent >= 0 ? 1 : 0));
            ext.Data[2] = uint8_t(delay & 0xFF);
            ext.Data[3] = uint8_t(delay >> 8);
            ext.Data[4] = uint8_t(transparent >= 0 ? transparent : 0);
            ext.Data[5] = 0;
        }
        if (!extensions[i].empty()) version = 2;
    }

    std::string out = "GIF";
    out += version == 2 ? "89a" : "87a";
    // The screen size written is recomputed from the frames, not taken from FScreenWidth. A frame
    // at X 10 that is 20 wide gives 30.
    int screenW = 0, screenH = 0;
    for (const auto& f : FFrames) {
        screenW = std::max(screenW, f->FOrigin.X + f->FItem->Width);
        screenH = std::max(screenH, f->FOrigin.Y + f->FItem->Height);
    }
    Put16(out, uint32_t(std::min(screenW, 65535)));
    Put16(out, uint32_t(std::min(screenH, 65535)));
    if (data.ColorTable.Count > 0) {
        const int bits = BitsFor(data.ColorTable.Count);
        // Colour resolution and table size are both written as bits-1. For example 16 colours give
        // 0x80|0x30|3 = 0xB3. The stored ColorResolution is not used.
        out.push_back(char(0x80 | (bits - 1) << 4 | (bits - 1)));
        // A background colour missing from the table is written as index 0.
        const int background = BackgroundColor == clNone ? 0 : data.ColorTable.IndexOf(ColorToRGB(BackgroundColor));
        out.push_back(char(std::max(0, background)));
    } else {
        out.push_back(0);
        out.push_back(0);
    }
    out.push_back(char(data.AspectRatio));
    if (data.ColorTable.Count > 0) WriteTable(out, data.ColorTable);
    // Written only when looping and there is more than one frame. It holds the introducer, label
    // and block size 11, then the identifier, then a 3-byte sub-block (1 followed by the repeat
    // count), then the terminator.
    if (Looping && FFrames.size() > 1) {
        out += "!\xFF\x0B";
        out += SLoopNetscape;
        out += "\x03\x01";
        Put16(out, FRepeatCount);
        out.push_back(0);
    }
    for (size_t i = 0; i < FFrames.size(); ++i) {
        const TGIFFrame& f = *FFrames[i];
        for (const TExtension& ext : extensions[i]) {
            out.push_back('!');
            out.push_back(char(ExtensionLabels[ext.Kind]));
            // The fixed part of each kind, as read by ReadFile. Comments have none.
            const size_t fixed = ext.Kind == ekGraphicControl ? 6 : ext.Kind == ekPlainText ? 13 : ext.Kind == ekApplication ? 12 : 0;
            out.append(reinterpret_cast<const char*>(ext.Data.data()), fixed);
            if (ext.Kind != ekGraphicControl) WriteSubBlocks(out, ext.SubBlocks);
        }
        const TGIFItem& item = *f.FItem;
        out.push_back(',');
        Put16(out, uint32_t(f.FOrigin.X));
        Put16(out, uint32_t(f.FOrigin.Y));
        Put16(out, uint32_t(item.Width));
        Put16(out, uint32_t(item.Height));
        // A local table is written only when the frame uses one and it has entries; otherwise the
        // frame refers to the global table.
        const bool local = f.FLocalColors && item.ColorTable.Count > 0;
        out.push_back(char((local ? 0x80 | (BitsFor(item.ColorTable.Count) - 1) : 0) | (f.Interlaced ? 0x40 : 0)));
        if (local) WriteTable(out, item.ColorTable);
        // Minimum code size, sub-blocks and terminator, exactly as read or encoded.
        out += item.Data;
    }
    // The image comment goes after every frame, just before the trailer.
    if (data.Comment.Count() > 0) {
        out += "!\xFE";
        WriteSubBlocks(out, data.Comment.ToVector());
    }
    out.push_back(';');
    return out;
}

// ------------------------------------------------------------------------------------ clipboard

bool TGIFImage::LoadFromClipboardFormat() {
    // The program's GIF format is preferred over a plain image. Returns false when the clipboard
    // holds neither.
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime) return false;
    if (mime->hasFormat(GIFClipboardFormat)) {
        const QByteArray bytes = mime->data(GIFClipboardFormat);
        uint32_t length = 0;
        if (bytes.size() < 4) throw EReadError("Stream read error");
        std::memcpy(&length, bytes.constData(), 4);
        // The 4-byte length, read in host byte order, must fit inside the bytes that follow it.
        if (int64_t(length) > bytes.size() - 4) throw EReadError("Stream read error");
        // The first frame is not decoded here.
        ReadBytes(std::string(bytes.constData() + 4, length), false);
        return true;
    }
    if (mime->hasImage()) {
        Assign(TBitmap::FromQImage(qvariant_cast<QImage>(mime->imageData())));
        return true;
    }
    return false;
}

// A picture is always offered when there is one. The GIF bytes are added only when every frame
// already has data, so WriteFile has nothing to encode. The clipboard takes ownership of mime.
void TGIFImage::SaveToClipboardFormat() const {
    auto* mime = new QMimeData;
    const TBitmap picture = ToBitmap();
    if (!picture.Empty()) mime->setImageData(picture.ToQImage());
    if (!FFrames.empty() && std::all_of(FFrames.begin(), FFrames.end(), [](const auto& f) { return f->HasData(); })) {
        const std::string file = WriteFile();
        const uint32_t length = uint32_t(file.size());
        QByteArray bytes(reinterpret_cast<const char*>(&length), 4);
        bytes.append(file.data(), qsizetype(file.size()));
        mime->setData(GIFClipboardFormat, bytes);
    }
    QGuiApplication::clipboard()->setMimeData(mime);
}

void RegisterGIFImage() {
    // The factory makes this frame-list image for "gif" files.
    TPicture::RegisterFileFormat("gif", "CompuServe GIF Image", [] { return std::make_unique<TGIFImage>(); });
}

void UnregisterGIFImage() {
    // Registers "gif" again, this time with a factory that makes a TDecodedImage.
    TPicture::RegisterFileFormat("gif", "CompuServe GIF Image", [] { return std::make_unique<TDecodedImage>(); });
}

}  // namespace giflist
