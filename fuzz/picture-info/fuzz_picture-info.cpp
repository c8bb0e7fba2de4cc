// Feeds bytes to the header readers of every picture format (size and depth without the
// pixels), then to the decoders. A header that reads must give a size within the cap, and a
// picture that also decodes must have that size; an error of either goes on to the other.
#include <cstdlib>

#include "platform/ImageCodecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TByteSpan bytes(data, size);
    bool haveInfo = false;
    TImageInfo info;
    try {
        info = ReadImageInfo(bytes);
        haveInfo = true;
        if (info.Width <= 0 || info.Height <= 0 || int64_t(info.Width) * info.Height > MaxPicturePixels) abort();
        if (info.Kind != SniffImageKind(bytes) || info.Description.size() > 25) abort();
    } catch (const Exception&) {
    }
    try {
        TBitmap b = DecodeImage(bytes);
        if (b.Empty() || int64_t(b.Width()) * b.Height() > MaxPicturePixels) abort();
        if (haveInfo && (b.Width() != info.Width || b.Height() != info.Height)) abort();
    } catch (const Exception&) {
    }
    return 0;
}
