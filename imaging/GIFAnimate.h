#pragma once
// What the GIF animator control plays, without the control: frame delays and the composition of
// frames with their disposal methods onto the logical screen.

#include <memory>

#include "GIFFrames.h"

namespace giflist {

// The frame's delay clamped to 50..10000 ms; 0 outside the frames or with fewer than 2 frames.
uint32_t FrameDelay(const TGIFImage& image, int index);

// Composes frame I on a bitmap of the logical screen, keeping the result for the next frame:
// - the kept bitmap is answered again for the same I (Drop when the image changes);
// - it serves as the start when it shows frame I - 1 and that frame's disposal is not 3
//   (restore previous); a disposal 2 of frame I - 1 then fills its rectangle with the brush;
// - otherwise a new bitmap is filled with the brush and the frames from the last full-screen
//   opaque frame (or full-screen frame restoring the background) up to I - 1 are replayed:
//   disposal 0 and 1 draw the frame, 2 (after the first replayed frame) fills its rectangle,
//   3 draws nothing;
// - frame I is drawn at its origin, its transparent colour left out.
// The brush is the current frame's transparent colour when it has one, else the image's
// background colour when the image is transparent and has one, else the window colour.
class TGIFComposer {
public:
    // The composed bitmap (24 bits) and its transparent colour (clNone when none). An empty
    // image or screen gives an empty bitmap.
    const TBitmap& Compose(const TGIFImage& image, int index, TColor& transparent);
    void Drop();
    int CachedIndex() const { return FIndex; }

private:
    std::unique_ptr<TBitmap> FCache;
    int FIndex = -1;
    TColor FTransparent = clNone;
};

}  // namespace giflist
