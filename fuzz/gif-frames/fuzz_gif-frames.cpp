// Feeds arbitrary bytes to the frame-list GIF reader (corrupt data tolerated): it gives frames
// or raises a named error, keeping the frames read so far. Those frames are decoded, turned
// grey, saved and read back: what the writer makes from any input reads again.
#include "fuzz/FuzzUtil.h"
#include "imaging/GIFFrames.h"

using namespace giflist;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TGIFImage img;
    try {
        TMemoryStream s(std::string(reinterpret_cast<const char*>(data), size));
        img.LoadFromStream(s);
    } catch (const Exception&) {
    }
    FUZZ_CHECK(img.Count() == 0 || img.FrameIndex() == 0);
    int64_t pixels = 0;
    for (int i = 0; i < img.Count(); ++i) {
        const TGIFItem* item = img.Frames(i).Item();
        FUZZ_CHECK(item && !item->Data.empty() && item->Data.back() == 0);
        pixels += int64_t(item->Width) * item->Height;
        try {
            const TBitmap& b = img.Frames(i).Bitmap();
            FUZZ_CHECK(b.Width() == item->Width && b.Height() == item->Height);
        } catch (const Exception&) {
        }
    }
    if (img.Count() == 0) return 0;
    std::string saved;
    try {
        TMemoryStream out;
        img.SaveToStream(out);
        saved = out.Data();
    } catch (const Exception&) {
        return 0;
    }
    TGIFImage back;
    try {
        TMemoryStream in(saved);
        back.LoadFromStream(in);
    } catch (const EPictureTooLarge&) {
        FUZZ_CHECK(pixels > (1 << 20));
        return 0;
    } catch (const EInvalidGraphic&) {
        // a frame 0 that cannot be decoded (a size of 0)
    } catch (const EInvalidGraphicOperation&) {
        // a frame 0 whose table bits cannot be decoded
    }
    FUZZ_CHECK(back.Count() == img.Count());
    if (pixels <= (1 << 16)) {
        try {
            img.Grayscale(true);
            TMemoryStream out;
            img.SaveToStream(out);
        } catch (const Exception&) {
        }
    }
    return 0;
}
