// Feeds arbitrary bytes to the pcx reader: it must raise a named error or give a picture within
// the size cap, and never crash.
#include <cstdlib>

#include "platform/ImageCodecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        TBitmap b = DecodePCX(TByteSpan(data, size));
        if (b.Empty() || int64_t(b.Width()) * b.Height() > MaxPicturePixels) abort();
        b.Pixel(b.Width() - 1, b.Height() - 1);
    } catch (const Exception&) {
    }
    return 0;
}
