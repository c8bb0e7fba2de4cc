// Feeds arbitrary bytes to the ICO/CUR reader, the icon picture and the icon handle maker: each
// gives a picture or raises a named error. After a bad image the other entries are still read.
#include "fuzz/FuzzUtil.h"
#include "imaging/ClipIcon.h"
#include "platform/ImageCodecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TByteSpan bytes(data, size);
    try {
        const TIconDirectory dir = ReadIconDirectory(bytes);
        FUZZ_CHECK(!dir.Entries.empty() && 6 + 16 * dir.Entries.size() <= size);
        for (const TIconDirEntry& e : dir.Entries) {
            try {
                const TIconImage image = DecodeIconImage(bytes, e);
                FUZZ_CHECK(int64_t(image.Color.Width()) * image.Color.Height() <= MaxPicturePixels);
                FUZZ_CHECK(image.Mask.Empty() || image.Mask.Width() == image.Color.Width());
                const TBitmap b = IconImageToBitmap(image);
                FUZZ_CHECK(b.Width() == image.Color.Width() && b.Height() == image.Color.Height());
            } catch (const Exception&) {
            }
        }
    } catch (const Exception&) {
    }
    TIcon icon;
    try {
        TMemoryStream s(std::string(reinterpret_cast<const char*>(data), size));
        icon.LoadFromStream(s);
        TMemoryStream back;
        icon.SaveToStream(back);
        FUZZ_CHECK(back.Data().size() == size);
    } catch (const Exception&) {
    }
    ScreenColorBits = [size] { return int(size % 3) * 4 + 4; };
    try {
        int w = 0, h = 0;
        GetIconSize(MakeIconHandle(icon), w, h);
        FUZZ_CHECK(w > 0 && h > 0);
    } catch (const Exception&) {
    }
    return 0;
}
