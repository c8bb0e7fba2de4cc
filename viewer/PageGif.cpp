#include "PageGif.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstring>

#include "PageImages.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

namespace PageGif {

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
    bool Has(size_t n) const { return !Failed && n <= FData.size() - Pos; }
    uint8_t U8() {
        if (!Has(1)) {
            Failed = true;
            return 0;
        }
        return FData[Pos++];
    }
    int U16() {
        const int lo = U8();
        return lo | (U8() << 8);
    }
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

struct TGraphicControl {
    bool Given = false;
    uint8_t Flags = 0;
    int Delay = 0;
    uint8_t TransparentIndex = 0;
};

using TColorTable = std::array<QRgb, 256>;

TColorTable ReadTable(TGifBytes& r, int bits) {
    TColorTable t{};
    t.fill(qRgb(0, 0, 0));
    const int n = 1 << bits;
    TPageBytes b = r.Bytes(static_cast<size_t>(n) * 3);
    if (r.Failed) return t;
    for (int i = 0; i < n; ++i) t[static_cast<size_t>(i)] = qRgb(b[i * 3], b[i * 3 + 1], b[i * 3 + 2]);
    return t;
}

}  // namespace

TGIFImage::TGIFImage() = default;
TGIFImage::~TGIFImage() = default;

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

void TGIFImage::Clear() {
    FFrames.clear();
    FCurrentFrame = 1;
    NumIterations = 1;
    FCurrentIteration = 1;
    FSkipNext = true;
    IsTransparent = false;
    Empty = true;
    IsAnimated = false;
    FFrameBuffer = QImage();
    FMaskBuffer.clear();
    FDisplay = QImage();
    FDisplayDirty = true;
    FBitmap.reset();
    FMaskedBitmap.reset();
}

bool TGIFImage::ReadGIF(TPageBytes data) {
    Clear();
    TGifBytes r(data);
    TPageBytes sig = r.Bytes(6);
    if (r.Failed || sig[0] != 'G' || sig[1] != 'I' || sig[2] != 'F') return false;
    Width = r.U16();
    Height = r.U16();
    const uint8_t flags = r.U8();
    r.U8();   // background index
    r.U8();   // aspect ratio
    if (r.Failed) return false;
    TColorTable global{};
    global.fill(qRgb(0, 0, 0));
    BitsPerPixel = 8;
    if (flags & 0x80) {
        BitsPerPixel = (flags & 7) + 1;
        global = ReadTable(r, BitsPerPixel);
        if (r.Failed) return false;
    }

    TGraphicControl pending;
    std::string pendingComment;
    int64_t pixelBudget = PageMaxPixels;
    bool walking = true;
    while (walking && !r.Failed) {
        const uint8_t block = r.U8();
        if (r.Failed) break;
        switch (block) {
        case ',': {
            if (NumFrames() >= MaxFrames) {
                walking = false;
                break;
            }
            auto f = std::make_unique<TFrame>();
            f->frLeft = r.U16();
            f->frTop = r.U16();
            f->frWidth = r.U16();
            f->frHeight = r.U16();
            const uint8_t iflags = r.U8();
            if (r.Failed) {
                walking = false;
                break;
            }
            f->Interlaced = (iflags & 0x40) != 0;
            TColorTable table = global;
            int tableBits = BitsPerPixel;
            if (iflags & 0x80) {
                tableBits = (iflags & 7) + 1;
                table = ReadTable(r, tableBits);
                if (r.Failed) {
                    walking = false;
                    break;
                }
            }
            if (pending.Given) {
                f->Disposal = static_cast<uint8_t>((pending.Flags & 0x1C) >> 2);
                if (f->Disposal > 3) f->Disposal = 2;
                f->frDelay = pending.Delay * 10;
                f->IsTransparent = (pending.Flags & 1) != 0;
                f->TransparentIndex = pending.TransparentIndex;
            }
            f->Comment = pendingComment;
            pending = TGraphicControl();
            pendingComment.clear();
            const int64_t area = int64_t(f->frWidth) * f->frHeight;
            const int64_t right = int64_t(f->frLeft) + f->frWidth, bottom = int64_t(f->frTop) + f->frHeight;
            if (right > MaxPageImageSide || bottom > MaxPageImageSide || area > pixelBudget) {
                walking = false;   // a frame the caps refuse ends the walk
                break;
            }
            pixelBudget -= area;
            if (HeaderOnly || area == 0) {
                // The code size byte and the data sub-blocks, unread.
                r.U8();
                r.SkipSubBlocks();
                if (r.Failed) {
                    walking = false;
                    break;
                }
            } else {
                std::vector<uint8_t> index(static_cast<size_t>(area), 0);
                size_t pos = r.Pos;
                try {
                    DecodeGifPixels(data, pos, f->frWidth, f->frHeight, std::clamp(tableBits, 1, 8), f->Interlaced,
                                    index.data());
                } catch (const std::exception&) {
                    walking = false;
                    break;
                }
                r.Pos = std::min(pos, data.size());
                f->Picture = QImage(f->frWidth, f->frHeight, QImage::Format_RGB32);
                if (f->IsTransparent) f->Mask.assign(static_cast<size_t>(area), 0);
                for (int y = 0; y < f->frHeight; ++y) {
                    auto* line = reinterpret_cast<QRgb*>(f->Picture.scanLine(y));
                    const uint8_t* src = index.data() + static_cast<size_t>(y) * f->frWidth;
                    for (int x = 0; x < f->frWidth; ++x) {
                        line[x] = table[src[x]];
                        if (f->IsTransparent && src[x] == f->TransparentIndex)
                            f->Mask[static_cast<size_t>(y) * f->frWidth + x] = 1;
                    }
                }
            }
            if (f->IsTransparent) IsTransparent = true;
            FFrames.push_back(std::move(f));
            break;
        }
        case '!': {
            const uint8_t label = r.U8();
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
                    pendingComment.append(reinterpret_cast<const char*>(sb.data()), sb.size());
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
    if (FFrames.empty()) return false;
    for (const auto& f : FFrames) {
        Width = std::max(Width, f->frLeft + f->frWidth);
        Height = std::max(Height, f->frTop + f->frHeight);
    }
    if (Width <= 0 || Height <= 0 || Width > MaxPageImageSide || Height > MaxPageImageSide ||
        int64_t(Width) * Height > PageMaxPixels)
        return false;
    if (!HeaderOnly) {
        FFrameBuffer = QImage(Width, Height, QImage::Format_RGB32);
        if (FFrameBuffer.isNull()) return false;
        ClearBuffers();
    }
    IsAnimated = NumFrames() > 1;
    Empty = false;
    if (!HeaderOnly) DrawFrame(1);
    return true;
}

void TGIFImage::ClearBuffers() {
    FFrameBuffer.fill(qRgb(0, 0, 0));
    if (IsTransparent)
        FMaskBuffer.assign(static_cast<size_t>(Width) * Height, 1);
    else
        FMaskBuffer.clear();
    FDisplayDirty = true;
}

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
    for (const auto& f : FFrames) {
        auto nf = std::make_unique<TFrame>(*f);
        nf->SavedPicture = QImage();
        nf->SavedMask.clear();
        c->FFrames.push_back(std::move(nf));
    }
    if (!Empty && !HeaderOnly) {
        c->FFrameBuffer = QImage(Width, Height, QImage::Format_RGB32);
        c->ClearBuffers();
        c->DrawFrame(1);
    }
    return c;
}

void TGIFImage::SetAnimate(bool value) {
    if (value == FAnimate) return;
    FAnimate = value;
    FCurrentIteration = 1;
    if (value && NumFrames() > 1) {
        FCurrentInterval = std::max(Frame(FCurrentFrame).frDelay * 100 / std::max(1, AnimateSpeed), 1);
        FLastTime = Now();
    }
}

void TGIFImage::SetCurrentFrame(int n) {
    if (n == FCurrentFrame || FFrames.empty()) return;
    if (!HeaderOnly && !Empty) DisposeFrame(FCurrentFrame);
    if (n > NumFrames()) n = 1;
    if (n < 1) n = NumFrames();
    FCurrentFrame = n;
    if (!HeaderOnly && !Empty) DrawFrame(n);
}

void TGIFImage::DrawFrame(int n) {
    TFrame& f = *FFrames[static_cast<size_t>(n - 1)];
    if (f.Picture.isNull()) return;
    const int W = Width;
    const bool hasMask = !FMaskBuffer.empty();
    if (f.Disposal == 3) {
        f.SavedPicture = FFrameBuffer.copy(f.frLeft, f.frTop, f.frWidth, f.frHeight);
        f.SavedMask.clear();
        if (hasMask)
            for (int y = 0; y < f.frHeight; ++y) {
                const uint8_t* m = FMaskBuffer.data() + static_cast<size_t>(f.frTop + y) * W + f.frLeft;
                f.SavedMask.insert(f.SavedMask.end(), m, m + f.frWidth);
            }
    }
    for (int y = 0; y < f.frHeight; ++y) {
        auto* dst = reinterpret_cast<QRgb*>(FFrameBuffer.scanLine(f.frTop + y)) + f.frLeft;
        const auto* src = reinterpret_cast<const QRgb*>(f.Picture.constScanLine(y));
        uint8_t* m = hasMask ? FMaskBuffer.data() + static_cast<size_t>(f.frTop + y) * W + f.frLeft : nullptr;
        for (int x = 0; x < f.frWidth; ++x) {
            if (f.IsTransparent && f.Mask[static_cast<size_t>(y) * f.frWidth + x]) continue;   // keeps what is under it
            dst[x] = src[x];
            if (m) m[x] = 0;
        }
    }
    FDisplayDirty = true;
}

void TGIFImage::DisposeFrame(int n) {
    TFrame& f = *FFrames[static_cast<size_t>(n - 1)];
    if (f.Picture.isNull()) return;
    const int W = Width;
    const bool hasMask = !FMaskBuffer.empty();
    if (f.Disposal == 2) {
        for (int y = 0; y < f.frHeight; ++y) {
            auto* dst = reinterpret_cast<QRgb*>(FFrameBuffer.scanLine(f.frTop + y)) + f.frLeft;
            std::fill_n(dst, f.frWidth, qRgb(0, 0, 0));
            if (hasMask) std::fill_n(FMaskBuffer.data() + static_cast<size_t>(f.frTop + y) * W + f.frLeft, f.frWidth, 1);
        }
    } else if (f.Disposal == 3 && !f.SavedPicture.isNull()) {
        for (int y = 0; y < f.frHeight; ++y) {
            std::memcpy(FFrameBuffer.scanLine(f.frTop + y) + static_cast<size_t>(f.frLeft) * 4, f.SavedPicture.constScanLine(y),
                        static_cast<size_t>(f.frWidth) * 4);
            if (hasMask && f.SavedMask.size() == static_cast<size_t>(f.frWidth) * f.frHeight)
                std::memcpy(FMaskBuffer.data() + static_cast<size_t>(f.frTop + y) * W + f.frLeft,
                            f.SavedMask.data() + static_cast<size_t>(y) * f.frWidth, static_cast<size_t>(f.frWidth));
        }
    }
    FDisplayDirty = true;
}

void TGIFImage::CheckTime(const std::function<void(const TRect&)>& invalidate) {
    if (!FAnimate || Empty || HeaderOnly || FFrames.empty()) return;
    const int64_t now = Now();
    if (now - FLastTime < FCurrentInterval) return;
    FLastTime = now;
    if (!NoLimit && NumIterations >= 1 && FCurrentFrame == NumFrames()) {
        if (FCurrentIteration >= NumIterations) {
            SetAnimate(false);
            return;
        }
        ++FCurrentIteration;
    }
    if (FSkipNext) {
        FSkipNext = false;
    } else {
        // A frame that is cleared or restored changes its own area too.
        const TFrame& gone = Frame(FCurrentFrame);
        const bool goneChanges = gone.Disposal >= 2;
        DisposeFrame(FCurrentFrame);
        FCurrentFrame = FCurrentFrame >= NumFrames() ? 1 : FCurrentFrame + 1;
        DrawFrame(FCurrentFrame);
        if (invalidate && Width > 0 && Height > 0 && !FDrawRect.IsEmpty()) {
            const int w = FDrawRect.Right - FDrawRect.Left, h = FDrawRect.Bottom - FDrawRect.Top;
            auto onSurface = [&](const TFrame& f) {
                const int x1 = FDrawRect.Left + MulDiv(f.frLeft, w, Width);
                const int y1 = FDrawRect.Top + MulDiv(f.frTop, h, Height);
                const int x2 = FDrawRect.Left + MulDiv(f.frLeft + f.frWidth, w, Width);
                const int y2 = FDrawRect.Top + MulDiv(f.frTop + f.frHeight, h, Height);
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
    FCurrentInterval = std::max(MulDiv(Frame(FCurrentFrame).frDelay, 100, std::max(1, AnimateSpeed)), 1);
}

const QImage* TGIFImage::Bitmap() {
    if (Empty || HeaderOnly || FFrames.empty()) return nullptr;
    if (!FBitmap) {
        const TFrame& f = Frame(1);
        auto b = std::make_unique<QImage>(Width, Height, QImage::Format_RGB32);
        b->fill(qRgb(0, 0, 0));
        for (int y = 0; y < f.frHeight && !f.Picture.isNull(); ++y)
            std::memcpy(b->scanLine(f.frTop + y) + static_cast<size_t>(f.frLeft) * 4, f.Picture.constScanLine(y),
                        static_cast<size_t>(f.frWidth) * 4);
        FBitmap = std::move(b);
    }
    return FBitmap.get();
}

const QImage* TGIFImage::MaskedBitmap() {
    if (Empty || HeaderOnly || FFrames.empty() || !IsTransparent) return nullptr;
    if (!FMaskedBitmap) {
        const TFrame& f = Frame(1);
        auto m = std::make_unique<QImage>(Width, Height, QImage::Format_Mono);
        m->setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        m->fill(1);
        for (int y = 0; y < f.frHeight && !f.Picture.isNull(); ++y)
            for (int x = 0; x < f.frWidth; ++x)
                m->setPixel(f.frLeft + x, f.frTop + y,
                            f.IsTransparent && f.Mask[static_cast<size_t>(y) * f.frWidth + x] ? 1 : 0);
        FMaskedBitmap = std::move(m);
    }
    return FMaskedBitmap.get();
}

const QImage& TGIFImage::Display() {
    if (FDisplayDirty) {
        FDisplayDirty = false;
        if (FMaskBuffer.empty()) {
            FDisplay = FFrameBuffer;
        } else {
            FDisplay = QImage(Width, Height, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < Height; ++y) {
                const auto* src = reinterpret_cast<const QRgb*>(FFrameBuffer.constScanLine(y));
                auto* dst = reinterpret_cast<QRgb*>(FDisplay.scanLine(y));
                const uint8_t* m = FMaskBuffer.data() + static_cast<size_t>(y) * Width;
                for (int x = 0; x < Width; ++x) dst[x] = m[x] ? 0 : (src[x] | 0xFF000000u);
            }
        }
    }
    return FDisplay;
}

void TGIFImage::Draw(TCanvas& canvas, int X, int Y, int Wid, int Ht) {
    FDrawRect = TRect{X, Y, X + Wid, Y + Ht};
    if (!Visible || Empty || HeaderOnly || FFrames.empty()) return;
    const TRect dest{X, Y, X + Wid, Y + Ht};
    if (!Frame(1).IsTransparent)
        canvas.DrawImage(FFrameBuffer, dest);
    else
        canvas.DrawImage(Display(), dest);
}

}  // namespace PageGif
