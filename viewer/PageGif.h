#pragma once
// The preview's own player for animated GIFs (more than one image) shown in a page. Single-image
// GIFs are left to the picture layer (PageImages). The file is read into frames once; playing
// only composes frames into the frame buffer with the GIF disposal methods.
//
// Bounds, the same as the picture layer's GIF reader (PageGifPixelBudget): at most 256 frames;
// the logical screen, enlarged to cover every frame, is at most MaxPageImageSide pixels a side
// and the budget in all, and so is the sum of the frames' areas. Frames hold one byte a pixel
// and are shared by every copy; a copy owns only its frame buffer (4 bytes a screen pixel) and
// the area a "restore to previous" frame covers. Every length, code and dimension is checked
// against the data; damaged data ends the read with the frames read so far (none: the read
// fails), and so does a frame whose code size lies outside 2..9.
//
// Time comes from a millisecond clock that tests replace.

#include <QImage>
#include <cstdint>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"
#include "PageDecode.h"

// A picture of the preview is at most this many pixels a side.
constexpr int MaxPageImageSide = 16384;

namespace PageGif {

// Milliseconds from any fixed origin, never going back.
using TMilliClock = std::function<int64_t()>;
int64_t SystemMilliseconds();

class TGIFImage;

using TColorTable = std::array<QRgb, 256>;

// One image of the GIF.
class TFrame {
public:
    int frLeft = 0, frTop = 0, frWidth = 0, frHeight = 0;
    int frDelay = 0;              // milliseconds: the graphic control delay x 10
    uint8_t Disposal = 0;         // 0 none, 1 keep, 2 restore to background, 3 restore to previous
    bool Interlaced = false;
    bool IsTransparent = false;
    uint8_t TransparentIndex = 0;
    std::string Comment;
    std::vector<uint8_t> Pixels;  // frWidth x frHeight colour indices, row by row (empty when header-only)
    std::shared_ptr<const TColorTable> Colors;   // the frame's colour table (opaque colours)

    bool HasPixels() const { return !Pixels.empty(); }
    // The pixel at (x, y) of the frame is transparent.
    bool IsClear(int x, int y) const {
        return IsTransparent && Pixels[static_cast<size_t>(y) * frWidth + x] == TransparentIndex;
    }
};

class TGIFImage : public std::enable_shared_from_this<TGIFImage> {
public:
    static constexpr int MaxFrames = 256;

    TGIFImage();
    ~TGIFImage();
    TGIFImage(const TGIFImage&) = delete;
    TGIFImage& operator=(const TGIFImage&) = delete;

    // NonAnimated := true; a header-only read; an animated GIF is then read fully (animation
    // off, not visible, NonAnimated := false) and returned. A GIF with one image, or data that
    // cannot be read, gives null.
    static std::unique_ptr<TGIFImage> CreateAGIF(const std::string& fileName, bool& nonAnimated);
    static std::unique_ptr<TGIFImage> CreateAGIFFromStream(bool& nonAnimated, TPageBytes data);
    // A new image with this one's fields, sharing its frames, with its own buffer, frame 1 drawn.
    std::unique_ptr<TGIFImage> CreateCopy() const;
    // The image this one was copied from (through any number of copies); itself when read.
    const TGIFImage* Origin() const { return FOrigin ? FOrigin : this; }

    // Reads the whole GIF (pixels unless HeaderOnly); false when it cannot be read.
    bool LoadFromBytes(TPageBytes data);
    void Clear();

    bool IsAnimated = false;
    bool Empty = true;
    int Width = 0, Height = 0;      // logical screen, enlarged to cover every frame
    bool NoLimit = false;           // no iteration limit
    int NumIterations = 1;          // from NETSCAPE2.0: 0 plays endlessly
    int AnimateSpeed = 100;         // percent
    bool IsTransparent = false;     // any frame is transparent
    bool Visible = true;
    int BitsPerPixel = 0;
    bool HeaderOnly = false;
    bool Drawn = false;             // drawn in the last paint (the animation step needs it)
    TMilliClock Clock;              // SystemMilliseconds unless replaced

    int NumFrames() const { return FFrames ? static_cast<int>(FFrames->size()) : 0; }
    const TFrame& Frame(int n) const { return (*FFrames)[static_cast<size_t>(n - 1)]; }   // 1-based
    int CurrentFrame() const { return FCurrentFrame; }
    void SetCurrentFrame(int n);
    bool Animate() const { return FAnimate; }
    void SetAnimate(bool value);
    int CurrentIteration() const { return FCurrentIteration; }
    int CurrentInterval() const { return FCurrentInterval; }

    // The animation step: when the time has come, the next frame is drawn into the buffer and
    // its rectangle at every place the image was drawn (the latest 64) is handed to invalidate.
    void CheckTime(const std::function<void(const TRect&)>& invalidate);

    // The first frame's picture, and its mask (white where transparent; null when the GIF is
    // not transparent), made once. Null when empty or header-only.
    const QImage* Bitmap();
    const QImage* MaskedBitmap();

    // The current composition (premultiplied ARGB32): opaque where a frame drew, clear where
    // the GIF is transparent and nothing drew; a GIF without transparency is opaque black there.
    const QImage& Display() const { return FFrameBuffer; }
    const QImage& FrameBuffer() const { return FFrameBuffer; }

    // Draws the current composition stretched to (X, Y, Wid, Ht) and remembers that place.
    void Draw(TCanvas& canvas, int X, int Y, int Wid, int Ht);
    // Where it was last drawn (empty before the first draw), and the latest places it was drawn
    // (one image shown at several places of a page is drawn at each).
    TRect DrawRect() const { return FDrawRects.empty() ? TRect{} : FDrawRects.back(); }
    const std::vector<TRect>& DrawRects() const { return FDrawRects; }

private:
    bool ReadGIF(TPageBytes data);
    void DrawFrame(int n);
    void DisposeFrame(int n);
    void ClearBuffers();
    QRgb Background() const { return IsTransparent ? 0 : qRgb(0, 0, 0); }
    int64_t Now() const { return Clock ? Clock() : SystemMilliseconds(); }

    std::shared_ptr<const std::vector<TFrame>> FFrames;   // shared by every copy
    const TGIFImage* FOrigin = nullptr;
    int FCurrentFrame = 1;
    bool FAnimate = false;
    int FCurrentIteration = 1;
    bool FSkipNext = true;
    int64_t FLastTime = 0;
    int FCurrentInterval = 1;
    QImage FFrameBuffer;                 // premultiplied ARGB32, Width x Height
    QImage FSaved;                       // under the current frame, when its disposal is 3
    std::vector<TRect> FDrawRects;       // the latest places drawn, newest last, no repeats
    std::unique_ptr<QImage> FBitmap, FMaskedBitmap;
};

}  // namespace PageGif
