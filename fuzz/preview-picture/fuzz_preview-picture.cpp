// Feeds bytes to the preview's still-picture path: the kind from the first bytes, the GIF and
// PNG transparent colours, decoding with and without a mask (the page's TRANSP and the file's
// own transparency), and drawing through the mask. Any input must end in a picture within the
// preview's bounds or in null, never in a fault; a failed step goes on to the next.
#include <cstdlib>

#include "viewer/PageImages.h"
#include "viewer/TestCanvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TPageBytes bytes(data, size);
    (void)KindOfImage(bytes);
    TColor color = clNone;
    (void)GetGifTransparentColor(bytes, color);
    (void)GetPngTransparentColor(bytes, color);
    TFixedTextMeasurer m;
    TRecordingCanvas canvas(m);
    for (int asked : {0, 1}) {
        int transparent = asked;
        TImagePtr mask;
        TImagePtr image = GetImageAndMaskFromStream(bytes, transparent, mask);
        if (!image) continue;
        if (image->width() > MaxPageImageSide || image->height() > MaxPageImageSide) abort();
        if (mask && (mask->width() != image->width() || mask->height() != image->height())) abort();
        if (mask) FinishTransparentBitmap(canvas, *image, *mask, 0, 0, 16, 16);
        else canvas.DrawImage(*image, TRect{0, 0, 16, 16});
    }
    if (TImagePtr plain = LoadImageFromBytes(bytes, true))
        if (plain->width() > MaxPageImageSide || plain->height() > MaxPageImageSide) abort();
    return 0;
}
