// Feeds bytes to the preview's animated GIF player: header walk, full read, copies, playing
// every frame with disposal, and drawing. Any input must end in an image or in null, never in
// a fault, an endless loop or a huge allocation.
#include <cstddef>
#include <cstdint>

#include "viewer/PageGif.h"
#include "viewer/TestCanvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TPageBytes bytes(data, size);
    bool nonAnimated = true;
    auto gif = PageGif::TGIFImage::CreateAGIFFromStream(nonAnimated, bytes);
    // A plain full read as well (single-image files included).
    PageGif::TGIFImage plain;
    if (plain.LoadFromBytes(bytes)) (void)plain.Display();
    if (!gif) return 0;
    int64_t now = 0;
    gif->Clock = [&now] { return now; };
    auto copy = gif->CreateCopy();
    TFixedTextMeasurer m;
    TRecordingCanvas canvas(m);
    copy->Visible = true;
    copy->Draw(canvas, 0, 0, 16, 16);
    copy->SetAnimate(true);
    for (int tick = 0; tick < 3 * copy->NumFrames() + 4; ++tick) {
        now += 20000;
        copy->CheckTime([](const TRect&) {});
        (void)copy->Display();
    }
    copy->SetCurrentFrame(copy->NumFrames());
    copy->SetCurrentFrame(0);
    (void)copy->Bitmap();
    (void)copy->MaskedBitmap();
    return 0;
}
