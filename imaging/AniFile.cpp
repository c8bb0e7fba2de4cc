/*
 * Reads RIFF "ACON" animated cursors into a list of frames, each owning its own icon.
 * LoadFromStream walks the chunks with a bounds-checked cursor (TChunks). The "anih" header
 * creates one empty frame per declared frame, with its sequence number and the default rate.
 * "rate" and "seq " chunks then overwrite those values in order. "icon" sub-chunks of a "fram"
 * list are decoded by ReadIcon and copied into the frames whose Seq matches their position. Frames
 * still without an icon are dropped at the end, so after a load every frame has one, and
 * FrameStrip and AssignTo dereference icons without checking. Copies go through Assign, which
 * deep-copies each frame.
 */
#include "AniFile.h"

#include <QPainter>
#include <algorithm>
#include <cstring>

#include "IcoList.h"
#include "KitGraph.h"
#include "platform/Dialogs.h"
#include "platform/ImageCodecs.h"

namespace {

// Every structural failure of the file raises this one EReadError message.
[[noreturn]] void ReadError() { throw EReadError("Stream read error"); }

// A cursor over the file's bytes: reads never pass the end.
struct TChunks {
    // A reference, so the string must outlive the cursor; here it is the local copy made in
    // LoadFromStream.
    const std::string& Data;
    size_t Pos = 0;
    size_t Left() const { return Data.size() - Pos; }
    // Takes 64 bits so a padded 32-bit size (up to 0x100000000) is compared without wrapping.
    bool Has(uint64_t n) const { return n <= Left(); }
    // Id and U32 do no bounds check of their own; every caller has already called Has for at least
    // the bytes they read.
    std::string Id() {
        std::string s = Data.substr(Pos, 4);
        Pos += 4;
        return s;
    }
    uint32_t U32() {
        uint32_t v = 0;
        std::memcpy(&v, Data.data() + Pos, 4);
        Pos += 4;
        return v;
    }
    // Moves on by n bytes; false (at the end) when fewer are left.
    bool Skip(uint64_t n) {
        // On a shortfall the cursor jumps to the end, so the outer Has(8) loop stops too.
        if (!Has(n)) {
            Pos = Data.size();
            return false;
        }
        Pos += size_t(n);
        return true;
    }
    // The first value of a chunk of the given size (fewer bytes when the chunk is shorter,
    // the rest zero); false when the data ends first.
    bool FirstValue(uint32_t size, uint32_t& value) {
        // Example: a chunk of size 2 copies two bytes into the low end, and the upper bytes stay
        // zero; size 0 leaves value 0 and moves nothing.
        const uint32_t take = std::min<uint32_t>(size, 4);
        if (!Has(take)) return false;
        value = 0;
        std::memcpy(&value, Data.data() + Pos, take);
        Pos += take;
        return true;
    }
};

// RIFF pads odd data to an even length: 7 gives 8, 8 stays 8, and 0xFFFFFFFF gives 0x100000000 in
// 64 bits.
uint64_t Padded(uint32_t size) { return uint64_t(size) + (size & 1); }

// At most 255 bytes of a text chunk, up to its first NUL.
std::string InfoText(const std::string& data, size_t at, uint32_t size) {
    // The caller has checked that size bytes exist at at; the 255 cap comes before the NUL cut.
    std::string s = data.substr(at, std::min<uint32_t>(size, 255));
    const size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
}

}  // namespace

void TIconFrame::Assign(const TIconFrame& other) {
    if (&other == this) return;
    // Deep copy, so two frames never share one TIcon.
    Icon = other.Icon ? std::make_unique<TIcon>(*other.Icon) : nullptr;
    IsIcon = other.IsIcon;
    TagHeader = other.TagHeader;
    HotSpot = other.HotSpot;
    JiffRate = other.JiffRate;
    Seq = other.Seq;
}

void TAnimatedCursorImage::Clear() {
    FFrames.clear();
    Title.clear();
    Creator.clear();
    Header = TAniHeader{};
    IconColors = 0;
}

void TAnimatedCursorImage::Assign(const TAnimatedCursorImage* source) {
    if (source == this) return;
    // Clear runs before the null test, so Assign(nullptr) leaves an empty image.
    Clear();
    if (!source) return;
    Header = source->Header;
    Title = source->Title;
    Creator = source->Creator;
    IconColors = source->IconColors;
    for (const auto& f : source->FFrames) FFrames.push_back(std::make_unique<TIconFrame>(*f));
}

// data is taken by value because a cursor's type word is patched to 1 in this copy, so the icon
// loader accepts it. For type 2, each directory entry's Planes and BitCount fields are taken as
// the hot spot, and the last entry wins. For icons, the hot spot is replaced by the centre of the
// loaded image. Any loader Exception becomes false.
bool TAnimatedCursorImage::ReadIcon(std::string data, TIconFrame& frame) {
    if (data.size() < 6) return false;
    frame.HotSpot = {0, 0};
    const int type = uint8_t(data[2]) | uint8_t(data[3]) << 8;
    frame.IsIcon = type == 1;
    if (type == 2) data[2] = 1;
    try {
        if (type == 1 || type == 2) {
            const TByteSpan bytes = AsBytes(data);
            const TIconDirectory dir = ReadIconDirectory(bytes);
            for (const TIconDirEntry& e : dir.Entries) {
                // The second test is written as a subtraction so that offset plus size cannot
                // overflow; one entry outside the data rejects the whole frame.
                if (e.ImageOffset > bytes.size() || e.BytesInRes > bytes.size() - e.ImageOffset) return false;
                if (e.BytesInRes >= 16) {
                    // Bytes 14–15 of a bitmap info header are its bit count: 1 gives 2 colours, 4
                    // gives 16, 8 gives 256, and any other count gives 0, so it never raises
                    // IconColors.
                    const int bits = bytes[e.ImageOffset + 14] | bytes[e.ImageOffset + 15] << 8;
                    const uint16_t colours = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
                    IconColors = std::max(IconColors, colours);
                }
                frame.HotSpot = {e.Planes, e.BitCount};
            }
        }
        auto icon = std::make_unique<TIcon>();
        TMemoryStream s(std::move(data));
        icon->LoadFromStream(s);
        if (frame.IsIcon) frame.HotSpot = {icon->Width() / 2, icon->Height() / 2};
        frame.Icon = std::move(icon);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

void TAnimatedCursorImage::LoadFromStream(TStream& stream) {
    const std::string data = stream.ReadString(stream.Size() - stream.Position());
    // An empty rest returns before Clear, so the current frames stay.
    if (data.empty()) return;
    TChunks r{data};
    // Twelve bytes: "RIFF", its size (ignored), "ACON". Clear comes only after this check, so a
    // stream that is not ACON raises and leaves the old content.
    if (!r.Has(12) || r.Id() != "RIFF") ReadError();
    r.U32();
    if (r.Id() != "ACON") ReadError();
    Clear();
    // The index of the frame that the next "rate" or "seq " chunk fills. They keep counting past
    // the frame count, so surplus chunks are ignored.
    size_t rateCount = 0, seqCount = 0;
    while (r.Has(8)) {
        const std::string id = r.Id();
        const uint32_t size = r.U32();
        // Kept so that a LIST can resume exactly after its declared size.
        const size_t chunkStart = r.Pos;
        if (id == "anih") {
            // The header is at most its 36 bytes, whatever the chunk's size says.
            const uint32_t take = std::min<uint32_t>(size, sizeof(TAniHeader));
            if (!r.Has(take)) break;
            Header = TAniHeader{};
            std::memcpy(&Header, data.data() + r.Pos, take);
            r.Pos += take;
            r.Skip(Padded(size) - take);
            // Bit 0 of flags is the icon flag; the header is already stored when this raises.
            if (!(Header.flags & 1) || Header.cSteps == 0) ReadError();
            // Every frame that can take an icon needs a chunk of at least 8 bytes in the file.
            const uint32_t frames = uint32_t(std::min<uint64_t>(Header.cFrames, data.size() / 8));
            for (uint32_t i = 0; i < frames; ++i) {
                auto f = std::make_unique<TIconFrame>();
                f->Seq = int32_t(i);
                f->JiffRate = Header.jifRate;
                FFrames.push_back(std::move(f));
            }
        } else if (id == "rate" || id == "seq ") {
            uint32_t value = 0;
            if (!r.FirstValue(size, value)) break;
            // Skips the rest of the chunk and its pad: size 5 skips 6 − 4 = 2 bytes, size 4 skips
            // 0.
            r.Skip(Padded(size) - std::min<uint32_t>(size, 4));
            size_t& counter = id == "rate" ? rateCount : seqCount;
            if (counter < FFrames.size()) {
                if (id == "rate") FFrames[counter]->JiffRate = value;
                else FFrames[counter]->Seq = int32_t(value);
            }
            ++counter;
        } else if (id == "LIST") {
            if (!r.Has(4)) break;
            const std::string type = r.Id();
            // Signed, so sub-chunks that claim more than the list holds drive it negative and end
            // the loop.
            int64_t remaining = int64_t(Padded(size)) - 4;
            if (type == "fram") {
                int32_t iconNo = 0;
                while (remaining >= 8 && r.Has(8)) {
                    std::array<uint8_t, 8> tag;
                    // The raw eight header bytes are taken before Id and U32 advance past them.
                    std::memcpy(tag.data(), data.data() + r.Pos, 8);
                    const std::string sub = r.Id();
                    const uint32_t subSize = r.U32();
                    remaining -= 8;
                    if (sub == "icon") {
                        if (!r.Has(subSize)) break;
                        TIconFrame read;
                        // A damaged icon ends this list; later icons in it are not read.
                        if (!ReadIcon(data.substr(r.Pos, subSize), read)) break;
                        read.TagHeader = tag;
                        bool placed = false;
                        // The icon numbered iconNo goes into every frame whose Seq equals it, so
                        // several steps can show one icon. Seq and rate are saved and restored
                        // because Assign would overwrite them.
                        for (auto& f : FFrames)
                            if (f->Seq == iconNo) {
                                const int32_t seq = f->Seq;
                                const uint32_t rate = f->JiffRate;
                                f->Assign(read);
                                f->Seq = seq;
                                f->JiffRate = rate;
                                placed = true;
                            }
                        // An icon that no frame refers to is appended with Seq −1 and the header's
                        // rate.
                        if (!placed) {
                            auto f = std::make_unique<TIconFrame>(read);
                            f->Seq = -1;
                            f->JiffRate = Header.jifRate;
                            FFrames.push_back(std::move(f));
                        }
                        ++iconNo;
                    }
                    remaining -= int64_t(Padded(subSize));
                    if (!r.Skip(Padded(subSize))) break;
                }
            } else if (type == "INFO") {
                while (remaining >= 8 && r.Has(8)) {
                    const std::string sub = r.Id();
                    const uint32_t subSize = r.U32();
                    remaining -= 8;
                    if (sub == "INAM" || sub == "IART") {
                        // The text is taken only if it lies both inside the list and inside the
                        // data.
                        if (remaining < int64_t(subSize) || !r.Has(subSize)) break;
                        (sub == "INAM" ? Title : Creator) = InfoText(data, r.Pos, subSize);
                    }
                    remaining -= int64_t(Padded(subSize));
                    if (!r.Skip(Padded(subSize))) break;
                }
            }
            // The next chunk follows the whole list, however far its reading got.
            r.Pos = chunkStart;
            if (!r.Skip(Padded(size))) break;
        } else if (!r.Skip(Padded(size))) {
            break;
        }
    }
    // Erases backwards so the indices still to visit stay valid; this removes header frames that
    // no icon filled.
    for (int i = Count() - 1; i >= 0; --i)
        if (!FFrames[size_t(i)]->Icon) FFrames.erase(FFrames.begin() + i);
    // cSteps is replaced by the number of frames actually kept.
    Header.cSteps = uint32_t(FFrames.size());
    if (FFrames.empty()) ReadError();
}

void TAnimatedCursorImage::SaveToStream(TStream&) {
    MessageDlg("Function not yet implemented", mtInformation, mbOK);
    Abort();
}

void TAnimatedCursorImage::LoadFromFile(const std::string& fileName) {
    TFileStream s(fileName, fmOpenRead);
    LoadFromStream(s);
}

void TAnimatedCursorImage::AssignTo(TIcon& dest) const {
    dest = FFrames.empty() ? TIcon() : *FFrames[0]->Icon;
}

TBitmap TAnimatedCursorImage::FrameStrip(TColor background, bool vertical, bool reduce) const {
    if (FFrames.empty()) return TBitmap();
    // Every cell takes the first frame's size. Example: five 32 × 32 frames side by side make a
    // 160 × 32 strip; the size is checked in 64 bits before allocating.
    const int w = FFrames[0]->Icon->Width(), h = FFrames[0]->Icon->Height();
    const int n = Count();
    CheckPictureSize(int64_t(vertical ? w : w * int64_t(n)), int64_t(vertical ? h * int64_t(n) : h));
    QImage strip(vertical ? w : w * n, vertical ? h * n : h, QImage::Format_RGB32);
    strip.fill(ToQColor(ColorToRGB(background)));
    {
        QPainter p(&strip);
        for (int i = 0; i < n; ++i)
            if (const TIcon* icon = FFrames[size_t(i)]->Icon.get())
                p.drawImage(vertical ? 0 : i * w, vertical ? i * h : 0, icon->ToBitmap().ToQImage());
    }
    TBitmap b = TBitmap::FromQImage(strip);
    if (reduce) {
        // The colour target is at least 16: IconColors 2 or 0 gives 16, and 256 gives 256.
        auto s = ReduceBitmapToColors(b, std::max<int>(IconColors, 16));
        b.LoadFromStream(*s);
    }
    return b;
}

void TAnimatedCursorImage::AssignTo(TBitmap& dest, TColor background) const {
    dest.Assign(FrameStrip(background, false, true));
}

void TAnimatedCursorImage::AssignTo(TIconList& dest) const {
    dest.BeginUpdate();
    // dest is emptied first, and the update bracket groups all the Adds.
    dest.Clear();
    for (const auto& f : FFrames) dest.Add(f->Icon.get());
    dest.EndUpdate();
}
