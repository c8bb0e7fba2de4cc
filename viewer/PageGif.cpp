/*
 * Parses GIF bytes into frames of palette indices and plays them back onto one frame buffer.
 * ReadGIF walks the blocks with a bounds-checked reader; graphic control and comment extensions
 * are held as pending state that the next image descriptor takes up, and frame count, sides and a
 * pixel budget are capped. With HeaderOnly set the pixel data is skipped, so CreateAGIFFromStream
 * learns whether the image is animated before doing a full load. CheckTime advances the animation:
 * it disposes the shown frame by its disposal method, draws the next one and invalidates that area
 * in every rectangle Draw recorded. CreateCopy shares the decoded frame list but builds its own
 * frame buffer.
 */
#include "PageGif.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstring>

#include "PageImages.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

namespace PageGif {

// The steady clock's epoch is unspecified, so only the difference between two readings carries
// meaning.
int64_t SystemMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

// A reader over the GIF bytes: every read is checked; a read past the end sets Failed and
// gives zeros, so the walk ends at the next test.
class TGifBytes {
public:
    explicit TGifBytes(TPageBytes d) : FData(d) {}
    bool Failed = false;
    size_t Pos = 0;
    // Written as n <= size - Pos so that Pos + n cannot overflow; Pos never passes the size,
    // because U8 only advances after Has(1) and a failed Bytes sets Pos to the size.
    bool Has(size_t n) const { return !Failed && n <= FData.size() - Pos; }
    uint8_t U8() {
        if (!Has(1)) {
            Failed = true;
            return 0;
        }
        return FData[Pos++];
    }
    // Little-endian: lo is read into its own variable first so the two reads happen in order. For
    // example, bytes 0x34 0x12 give 0x1234; a byte past the end reads as 0.
    int U16() {
        const int lo = U8();
        return lo | (U8() << 8);
    }
    // On failure the span is empty and Pos jumps to the end, so callers must test Failed before
    // indexing the result.
    TPageBytes Bytes(size_t n) {
        if (!Has(n)) {
            Failed = true;
            Pos = FData.size();
            return {};
        }
        TPageBytes s = FData.subspan(Pos, n);
        Pos += n;
        return s;
    }
    // A chain of sub-blocks is a length byte followed by that many bytes, repeated until a zero
    // length; running past the end also stops it.
    void SkipSubBlocks() {
        for (;;) {
            const uint8_t n = U8();
            if (n == 0 || Failed) return;
            Bytes(n);
        }
    }
    TPageBytes Data() const { return FData; }

private:
    TPageBytes FData;
};

// Graphic control fields are kept here until the next image descriptor takes them up.
struct TGraphicControl {
    bool Given = false;
    uint8_t Flags = 0;
    int Delay = 0;
    uint8_t TransparentIndex = 0;
};

// Reads 2^bits RGB triples: 3 bits gives 8 entries and 24 bytes. The table starts all black, and a
// short read returns that black table with Failed set for the caller to test.
std::shared_ptr<const TColorTable> ReadTable(TGifBytes& r, int bits) {
    auto t = std::make_shared<TColorTable>();
    t->fill(qRgb(0, 0, 0));
    const int n = 1 << bits;
    TPageBytes b = r.Bytes(static_cast<size_t>(n) * 3);
    if (r.Failed) return t;
    for (int i = 0; i < n; ++i) (*t)[static_cast<size_t>(i)] = qRgb(b[i * 3], b[i * 3 + 1], b[i * 3 + 2]);
    return t;
}

// The number of destination rectangles kept for invalidation; when it is reached, the oldest one
// is dropped.
constexpr size_t MaxDrawRects = 64;

}  // namespace

TGIFImage::TGIFImage() = default;
TGIFImage::~TGIFImage() = default;

// Runs in two passes: a header-only walk finds out whether there is more than one frame, then a
// full load decodes the pixels. A still or unreadable image gives null with nonAnimated left true;
// a failed full load also purges the image cache.
std::unique_ptr<TGIFImage> TGIFImage::CreateAGIFFromStream(bool& nonAnimated, TPageBytes data) {
    nonAnimated = true;
    auto gif = std::make_unique<TGIFImage>();
    gif->HeaderOnly = true;
    if (!gif->ReadGIF(data) || !gif->IsAnimated) return nullptr;
    gif->FAnimate = false;
    gif->Visible = false;
    nonAnimated = false;
    gif->HeaderOnly = false;
    if (gif->LoadFromBytes(data)) return gif;
    ImageCache().PurgeCache();
    return nullptr;
}

// A file that cannot be read gives null, with nonAnimated true.
std::unique_ptr<TGIFImage> TGIFImage::CreateAGIF(const std::string& fileName, bool& nonAnimated) {
    nonAnimated = true;
    std::string bytes;
    try {
        bytes = ReadFileBytes(fileName);
    } catch (const Exception&) {
        return nullptr;
    }
    return CreateAGIFFromStream(nonAnimated, PageBytes(bytes));
}

bool TGIFImage::LoadFromBytes(TPageBytes data) { return ReadGIF(data); }

// Frame numbers start at 1. FSkipNext makes the first CheckTime tick after a load keep frame 1 on
// screen for one more interval.
void TGIFImage::Clear() {
    FFrames.reset();
    FOrigin = nullptr;
    FCurrentFrame = 1;
    NumIterations = 1;
    FCurrentIteration = 1;
    FSkipNext = true;
    IsTransparent = false;
    Empty = true;
    IsAnimated = false;
    FFrameBuffer = QImage();
    FSaved = QImage();
    FBitmap.reset();
    FMaskedBitmap.reset();
}

bool TGIFImage::ReadGIF(TPageBytes data) {
    Clear();
    TGifBytes r(data);
    // Only the three letters "GIF" are checked; the version bytes are not looked at.
    TPageBytes sig = r.Bytes(6);
    if (r.Failed || sig[0] != 'G' || sig[1] != 'I' || sig[2] != 'F') return false;
    Width = r.U16();
    Height = r.U16();
    const uint8_t flags = r.U8();
    r.U8();   // background index
    r.U8();   // aspect ratio
    if (r.Failed) return false;
    auto global = std::make_shared<TColorTable>();
    global->fill(qRgb(0, 0, 0));
    std::shared_ptr<const TColorTable> globalTable = global;
    // Without a global table, frames that have no local table fall back to the all-black table and
    // 8 bits.
    BitsPerPixel = 8;
    if (flags & 0x80) {
        // The low three bits give the table size: flags 0x87 gives 8 bits and 256 colours.
        BitsPerPixel = (flags & 7) + 1;
        globalTable = ReadTable(r, BitsPerPixel);
        if (r.Failed) return false;
    }

    // One budget for the whole image: the screen, and the frames' areas added up.
    const int64_t budget = std::min<int64_t>(PageMaxPixels, PageGifPixelBudget(data.size()));
    std::vector<TFrame> frames;
    TGraphicControl pending;
    std::string pendingComment;
    int64_t pixelBudget = budget;
    bool walking = true;
    while (walking && !r.Failed) {
        const uint8_t block = r.U8();
        if (r.Failed) break;
        switch (block) {
        case ',': {
            // Reaching MaxFrames ends the walk; the frames already read are kept.
            if (static_cast<int>(frames.size()) >= MaxFrames) {
                walking = false;
                break;
            }
            TFrame f;
            f.frLeft = r.U16();
            f.frTop = r.U16();
            f.frWidth = r.U16();
            f.frHeight = r.U16();
            const uint8_t iflags = r.U8();
            if (r.Failed) {
                walking = false;
                break;
            }
            f.Interlaced = (iflags & 0x40) != 0;
            f.Colors = globalTable;
            // The decoder gets the bit count of whichever table the frame uses, clamped to 1..8.
            int tableBits = BitsPerPixel;
            if (iflags & 0x80) {
                tableBits = (iflags & 7) + 1;
                f.Colors = ReadTable(r, tableBits);
                if (r.Failed) {
                    walking = false;
                    break;
                }
            }
            if (pending.Given) {
                // Disposal is held in flag bits 2 to 4, and values above 3 are treated as 2. For
                // example, flags 0x09 give disposal 2 and set the transparent bit.
                f.Disposal = static_cast<uint8_t>((pending.Flags & 0x1C) >> 2);
                if (f.Disposal > 3) f.Disposal = 2;
                // The delay is given in hundredths of a second: 5 becomes 50 ms.
                f.frDelay = pending.Delay * 10;
                f.IsTransparent = (pending.Flags & 1) != 0;
                f.TransparentIndex = pending.TransparentIndex;
            }
            f.Comment = pendingComment;
            // Clearing the pending state means a graphic control or comment applies only to the
            // very next image.
            pending = TGraphicControl();
            pendingComment.clear();
            // Computed in 64 bits, since two 16-bit sides can multiply past the range of an int.
            const int64_t area = int64_t(f.frWidth) * f.frHeight;
            const int64_t right = int64_t(f.frLeft) + f.frWidth, bottom = int64_t(f.frTop) + f.frHeight;
            if (right > MaxPageImageSide || bottom > MaxPageImageSide || area > pixelBudget) {
                walking = false;   // a frame the caps refuse ends the walk
                break;
            }
            // The budget is spent in the header-only pass too, so that pass accepts frames by the
            // same caps as the full load.
            pixelBudget -= area;
            if (HeaderOnly || area == 0) {
                // The code size byte (checked) and the data sub-blocks, unread.
                const uint8_t codeSize = r.U8();
                // A code size outside 2..9 ends the walk. After a failed read, SkipSubBlocks
                // returns at once and the Failed test below ends the walk.
                if (!r.Failed && (codeSize < 2 || codeSize > 9)) {
                    walking = false;
                    break;
                }
                r.SkipSubBlocks();
                if (r.Failed) {
                    walking = false;
                    break;
                }
            } else {
                // Pixels start at index 0, so rows the decoder does not reach keep that index.
                f.Pixels.assign(static_cast<size_t>(area), 0);
                // The decoder reads the whole buffer from the reader's position and moves pos
                // forward; the reader resumes there, clamped to the data size.
                size_t pos = r.Pos;
                try {
                    DecodeGifPixels(data, pos, f.frWidth, f.frHeight, std::clamp(tableBits, 1, 8), f.Interlaced,
                                    f.Pixels.data());
                } catch (const std::exception&) {
                    // A decode error drops this frame and ends the walk; the earlier frames are
                    // kept.
                    walking = false;
                    break;
                }
                r.Pos = std::min(pos, data.size());
            }
            // The image counts as transparent as soon as any one frame is.
            if (f.IsTransparent) IsTransparent = true;
            frames.push_back(std::move(f));
            break;
        }
        case '!': {
            const uint8_t label = r.U8();
            // A graphic control block holds the flags, a two-byte little-endian delay and the
            // transparent index. A block shorter than 4 bytes is ignored, and any sub-blocks after
            // it are skipped.
            if (label == 0xF9) {
                const uint8_t n = r.U8();
                TPageBytes b = r.Bytes(n);
                if (!r.Failed && n >= 4) {
                    pending.Given = true;
                    pending.Flags = b[0];
                    pending.Delay = b[1] | (b[2] << 8);
                    pending.TransparentIndex = b[3];
                }
                r.SkipSubBlocks();
            } else if (label == 0xFF) {
                const uint8_t n = r.U8();
                TPageBytes id = r.Bytes(n);
                // For example, a NETSCAPE2.0 sub-block 1,0,0 sets NumIterations to 0; CheckTime
                // then skips its iteration count and loops without end.
                const bool netscape = !r.Failed && n == 11 && std::memcmp(id.data(), "NETSCAPE2.0", 11) == 0;
                // Sub-blocks: for NETSCAPE2.0 the first holds 1 and the loop count.
                for (bool first = true;; first = false) {
                    const uint8_t len = r.U8();
                    if (len == 0 || r.Failed) break;
                    TPageBytes sb = r.Bytes(len);
                    if (first && netscape && !r.Failed && len >= 3 && sb[0] == 1) NumIterations = sb[1] | (sb[2] << 8);
                }
            } else if (label == 0xFE) {
                for (;;) {
                    const uint8_t len = r.U8();
                    if (len == 0 || r.Failed) break;
                    TPageBytes sb = r.Bytes(len);
                    // A comment is kept to a screenful of text; the rest is skipped.
                    const size_t room = pendingComment.size() < 4096 ? 4096 - pendingComment.size() : 0;
                    pendingComment.append(reinterpret_cast<const char*>(sb.data()), std::min(room, sb.size()));
                }
            } else {
                r.SkipSubBlocks();   // plain text and unknown extensions
            }
            break;
        }
        default:   // ';' and anything else end the walk
            walking = false;
            break;
        }
    }
    // With no frame accepted, the image is rejected.
    if (frames.empty()) return false;
    // The screen is widened to cover every frame and then checked again against the side caps and
    // the whole budget.
    for (const auto& f : frames) {
        Width = std::max(Width, f.frLeft + f.frWidth);
        Height = std::max(Height, f.frTop + f.frHeight);
    }
    if (Width <= 0 || Height <= 0 || Width > MaxPageImageSide || Height > MaxPageImageSide ||
        int64_t(Width) * Height > budget)
        return false;
    FFrames = std::make_shared<const std::vector<TFrame>>(std::move(frames));
    // The header-only pass builds no buffer and draws nothing.
    if (!HeaderOnly) {
        FFrameBuffer = QImage(Width, Height, QImage::Format_ARGB32_Premultiplied);
        if (FFrameBuffer.isNull()) return false;
        ClearBuffers();
    }
    // The image counts as animated only when it has more than one frame.
    IsAnimated = NumFrames() > 1;
    Empty = false;
    if (!HeaderOnly) DrawFrame(1);
    return true;
}

void TGIFImage::ClearBuffers() {
    FFrameBuffer.fill(Background());
    FSaved = QImage();
}

// The copy shares the immutable frame list and the timing state, but gets its own frame buffer
// drawn with frame 1. Draw rectangles and cached bitmaps are not carried over.
std::unique_ptr<TGIFImage> TGIFImage::CreateCopy() const {
    auto c = std::make_unique<TGIFImage>();
    c->IsAnimated = IsAnimated;
    c->Empty = Empty;
    c->Width = Width;
    c->Height = Height;
    c->NoLimit = NoLimit;
    c->NumIterations = NumIterations;
    c->AnimateSpeed = AnimateSpeed;
    c->IsTransparent = IsTransparent;
    c->Visible = Visible;
    c->BitsPerPixel = BitsPerPixel;
    c->HeaderOnly = HeaderOnly;
    c->Clock = Clock;
    c->FAnimate = FAnimate;
    c->FSkipNext = FSkipNext;
    c->FLastTime = FLastTime;
    c->FCurrentInterval = FCurrentInterval;
    c->FFrames = FFrames;
    c->FOrigin = Origin();
    if (!Empty && !HeaderOnly) {
        c->FFrameBuffer = QImage(Width, Height, QImage::Format_ARGB32_Premultiplied);
        c->ClearBuffers();
        c->DrawFrame(1);
    }
    return c;
}

// Switching on resets the iteration count and starts the interval from the current frame's delay
// scaled by AnimateSpeed. For a 100 ms delay, a speed of 100 gives 100 ms and a speed of 200 gives
// 50 ms, never less than 1.
void TGIFImage::SetAnimate(bool value) {
    if (value == FAnimate) return;
    FAnimate = value;
    FCurrentIteration = 1;
    if (value && NumFrames() > 1) {
        FCurrentInterval = std::max(Frame(FCurrentFrame).frDelay * 100 / std::max(1, AnimateSpeed), 1);
        FLastTime = Now();
    }
}

// Out-of-range numbers wrap: past the last frame goes to 1, and below 1 goes to the last frame.
// The old frame is disposed before the new one is drawn.
void TGIFImage::SetCurrentFrame(int n) {
    if (n == FCurrentFrame || NumFrames() == 0) return;
    if (!HeaderOnly && !Empty) DisposeFrame(FCurrentFrame);
    if (n > NumFrames()) n = 1;
    if (n < 1) n = NumFrames();
    FCurrentFrame = n;
    if (!HeaderOnly && !Empty) DrawFrame(n);
}

void TGIFImage::DrawFrame(int n) {
    const TFrame& f = Frame(n);
    if (!f.HasPixels() || FFrameBuffer.isNull()) return;
    // For disposal 3, the area under the frame is saved before painting so DisposeFrame can put it
    // back.
    FSaved = f.Disposal == 3 ? FFrameBuffer.copy(f.frLeft, f.frTop, f.frWidth, f.frHeight) : QImage();
    const TColorTable& colors = *f.Colors;
    for (int y = 0; y < f.frHeight; ++y) {
        auto* dst = reinterpret_cast<QRgb*>(FFrameBuffer.scanLine(f.frTop + y)) + f.frLeft;
        const uint8_t* src = f.Pixels.data() + static_cast<size_t>(y) * f.frWidth;
        for (int x = 0; x < f.frWidth; ++x) {
            if (f.IsTransparent && src[x] == f.TransparentIndex) continue;   // keeps what is under it
            // The colour is made fully opaque; any colour index is used directly into the table.
            dst[x] = colors[src[x]] | 0xFF000000u;
        }
    }
}

void TGIFImage::DisposeFrame(int n) {
    const TFrame& f = Frame(n);
    if (!f.HasPixels() || FFrameBuffer.isNull()) return;
    // Disposal 2 fills the frame's area with Background(). Disposal 3 copies the saved area back
    // only when its size matches. Other values leave the frame's pixels in place.
    if (f.Disposal == 2) {
        for (int y = 0; y < f.frHeight; ++y)
            std::fill_n(reinterpret_cast<QRgb*>(FFrameBuffer.scanLine(f.frTop + y)) + f.frLeft, f.frWidth, Background());
    } else if (f.Disposal == 3 && FSaved.width() == f.frWidth && FSaved.height() == f.frHeight) {
        for (int y = 0; y < f.frHeight; ++y)
            std::memcpy(FFrameBuffer.scanLine(f.frTop + y) + static_cast<size_t>(f.frLeft) * 4, FSaved.constScanLine(y),
                        static_cast<size_t>(f.frWidth) * 4);
    }
    FSaved = QImage();
}

void TGIFImage::CheckTime(const std::function<void(const TRect&)>& invalidate) {
    if (!FAnimate || Empty || HeaderOnly || NumFrames() == 0) return;
    const int64_t now = Now();
    if (now - FLastTime < FCurrentInterval) return;
    FLastTime = now;
    // One iteration is counted on each tick that finds the last frame shown. With NumIterations 2
    // and 3 frames, the first pass raises the count to 2 and wraps to frame 1; the next time frame
    // 3 is reached, the animation stops there.
    if (!NoLimit && NumIterations >= 1 && FCurrentFrame == NumFrames()) {
        if (FCurrentIteration >= NumIterations) {
            SetAnimate(false);
            return;
        }
        ++FCurrentIteration;
    }
    // The first tick after a load or Clear only spends the skip, so frame 1 stays up for another
    // interval.
    if (FSkipNext) {
        FSkipNext = false;
    } else {
        // A frame that is cleared or restored changes its own area too.
        const TFrame& gone = Frame(FCurrentFrame);
        const bool goneChanges = gone.Disposal >= 2;
        DisposeFrame(FCurrentFrame);
        FCurrentFrame = FCurrentFrame >= NumFrames() ? 1 : FCurrentFrame + 1;
        DrawFrame(FCurrentFrame);
        for (const TRect& at : FDrawRects) {
            // A missing callback, a degenerate image or an empty rectangle stops the whole
            // invalidation loop, not just that entry.
            if (!invalidate || Width <= 0 || Height <= 0 || at.IsEmpty()) break;
            const int w = at.Right - at.Left, h = at.Bottom - at.Top;
            // Scales the frame's area from image coordinates to the drawn rectangle, at least one
            // pixel each way. An image 100 wide drawn 200 wide turns a frame at left 10, width 20
            // into x 20..60 past at.Left.
            auto onSurface = [&](const TFrame& f) {
                const int x1 = at.Left + MulDiv(f.frLeft, w, Width);
                const int y1 = at.Top + MulDiv(f.frTop, h, Height);
                const int x2 = at.Left + MulDiv(f.frLeft + f.frWidth, w, Width);
                const int y2 = at.Top + MulDiv(f.frTop + f.frHeight, h, Height);
                return TRect{x1, y1, std::max(x2, x1 + 1), std::max(y2, y1 + 1)};
            };
            TRect r = onSurface(Frame(FCurrentFrame));
            if (goneChanges) {
                const TRect g = onSurface(gone);
                r = TRect{std::min(r.Left, g.Left), std::min(r.Top, g.Top), std::max(r.Right, g.Right),
                          std::max(r.Bottom, g.Bottom)};
            }
            invalidate(r);
        }
    }
    // The next interval comes from the delay of the frame now shown.
    FCurrentInterval = std::max(MulDiv(Frame(FCurrentFrame).frDelay, 100, std::max(1, AnimateSpeed)), 1);
}

// Builds, once and then cached, frame 1 alone on black at full image size; it does not follow the
// animation and ignores transparency.
const QImage* TGIFImage::Bitmap() {
    if (Empty || HeaderOnly || NumFrames() == 0) return nullptr;
    if (!FBitmap) {
        const TFrame& f = Frame(1);
        auto b = std::make_unique<QImage>(Width, Height, QImage::Format_RGB32);
        b->fill(qRgb(0, 0, 0));
        for (int y = 0; y < f.frHeight && f.HasPixels(); ++y) {
            auto* dst = reinterpret_cast<QRgb*>(b->scanLine(f.frTop + y)) + f.frLeft;
            const uint8_t* src = f.Pixels.data() + static_cast<size_t>(y) * f.frWidth;
            for (int x = 0; x < f.frWidth; ++x) dst[x] = (*f.Colors)[src[x]] | 0xFF000000u;
        }
        FBitmap = std::move(b);
    }
    return FBitmap.get();
}

// The mask is 1 (white) outside frame 1 and wherever IsClear holds, and 0 where the frame paints;
// it is cached like Bitmap.
const QImage* TGIFImage::MaskedBitmap() {
    if (Empty || HeaderOnly || NumFrames() == 0 || !IsTransparent) return nullptr;
    if (!FMaskedBitmap) {
        const TFrame& f = Frame(1);
        auto m = std::make_unique<QImage>(Width, Height, QImage::Format_Mono);
        m->setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        m->fill(1);
        for (int y = 0; y < f.frHeight && f.HasPixels(); ++y)
            for (int x = 0; x < f.frWidth; ++x) m->setPixel(f.frLeft + x, f.frTop + y, f.IsClear(x, y) ? 1 : 0);
        FMaskedBitmap = std::move(m);
    }
    return FMaskedBitmap.get();
}

// The destination is recorded even when nothing is painted, so CheckTime can invalidate it. A
// repeated rectangle moves to the end of the list instead of being stored twice.
void TGIFImage::Draw(TCanvas& canvas, int X, int Y, int Wid, int Ht) {
    const TRect dest{X, Y, X + Wid, Y + Ht};
    auto same = std::find(FDrawRects.begin(), FDrawRects.end(), dest);
    if (same != FDrawRects.end()) FDrawRects.erase(same);
    else if (FDrawRects.size() >= MaxDrawRects) FDrawRects.erase(FDrawRects.begin());
    FDrawRects.push_back(dest);
    if (!Visible || Empty || HeaderOnly || NumFrames() == 0) return;
    canvas.DrawImage(FFrameBuffer, dest);
}

}  // namespace PageGif
