// Feeds arbitrary bytes to the block-model GIF reader: it must give an image or raise a named
// error, and never crash. Whatever was read (an error keeps the frames read so far) is then
// saved, read back and drawn into a bitmap, so that the writer and the encoder see every
// picture the reader can make.
#include <cstdlib>

#include "imaging/GIFBlocks.h"

using namespace gifblocks;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TGIFImage img;
    img.OnWarning = [](TObject*, int, const std::string&) {};
    try {
        TMemoryStream in(std::string(reinterpret_cast<const char*>(data), size));
        img.LoadFromStream(in);
    } catch (const Exception&) {
    }
    for (int i = 0; i < img.Count(); ++i) {
        const TGIFSubImage& sub = img.Images(i);
        if (!sub.Data.empty() && sub.Data.size() != size_t(sub.Width) * sub.Height) abort();
        const bool fits = sub.Left + sub.Width <= 65535 && sub.Top + sub.Height <= 65535;
        if (fits && (sub.Left + sub.Width > img.Width() || sub.Top + sub.Height > img.Height())) abort();
    }
    try {
        TMemoryStream out;
        img.SaveToStream(out);
        out.SetPosition(0);
        TGIFImage back;
        back.LoadFromStream(out);
        // Frames without pixels and without extensions are not written.
        if (back.Count() > img.Count()) abort();
    } catch (const Exception&) {
    }
    try {
        const TBitmap first = img.ToBitmap();   // a screen above the picture cap is refused
        if (!first.Empty()) first.Pixel(first.Width() - 1, first.Height() - 1);
    } catch (const EPictureTooLarge&) {
    }
    return 0;
}
