// Feeds bytes to the preview's animated GIF player: header walk, full read, copies, playing
// every frame with disposal, and drawing. Any input must end in an image within the file's
// pixel budget or in null, never in a fault, an endless loop or a huge allocation. A read that
// fails goes on to the other read, and whatever was read is played.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "viewer/PageGif.h"
#include "viewer/TestCanvas.h"

namespace {

void CheckBounds(const PageGif::TGIFImage& gif, size_t size) {
    const int64_t budget = PageGifPixelBudget(size);
    int64_t frames = 0;
    for (int n = 1; n <= gif.NumFrames(); ++n) frames += int64_t(gif.Frame(n).frWidth) * gif.Frame(n).frHeight;
    if (int64_t(gif.Width) * gif.Height > budget || frames > budget) abort();
}

void Play(PageGif::TGIFImage& gif) {
    int64_t now = 0;
    gif.Clock = [&now] { return now; };
    auto copy = gif.CreateCopy();
    TFixedTextMeasurer m;
    TRecordingCanvas canvas(m);
    copy->Visible = true;
    copy->Draw(canvas, 0, 0, 16, 16);
    copy->Draw(canvas, 20, 0, 8, 8);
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
    gif.Clock = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TPageBytes bytes(data, size);
    bool nonAnimated = true;
    auto gif = PageGif::TGIFImage::CreateAGIFFromStream(nonAnimated, bytes);
    if (gif) {
        CheckBounds(*gif, size);
        Play(*gif);
    }
    // A plain full read as well (single-image files included).
    PageGif::TGIFImage plain;
    if (plain.LoadFromBytes(bytes)) {
        CheckBounds(plain, size);
        (void)plain.Display();
        Play(plain);
    }
    return 0;
}
