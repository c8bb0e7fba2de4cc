// Feeds arbitrary bytes to the animated cursor reader: it gives frames that all hold an icon or
// raises "Stream read error". Whatever was read is then turned into an icon list, a strip and a
// GIF image, which is saved.
#include "fuzz/FuzzUtil.h"
#include "imaging/AniFile.h"
#include "imaging/GIFFrames.h"
#include "imaging/IcoList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TAnimatedCursorImage ani;
    try {
        TMemoryStream s(std::string(reinterpret_cast<const char*>(data), size));
        ani.LoadFromStream(s);
        // Nothing is read from an empty stream.
        FUZZ_CHECK(size == 0 || (ani.Count() > 0 && uint32_t(ani.Count()) == ani.Header.cSteps));
    } catch (const EReadError& e) {
        FUZZ_CHECK(e.Message == "Stream read error");
    }
    // Every frame has its icon, and the frames are bounded by the file.
    FUZZ_CHECK(size_t(ani.Count()) <= size / 8);
    int64_t pixels = 0;
    for (int i = 0; i < ani.Count(); ++i) {
        FUZZ_CHECK(ani.Icons(i) != nullptr);
        FUZZ_CHECK(i == 0 || ani.Icons(i) != ani.Icons(0));
        pixels += int64_t(ani.Icons(i)->Width()) * ani.Icons(i)->Height();
    }
    TIconList list;
    ani.AssignTo(list);
    FUZZ_CHECK(list.Count() == ani.Count());
    if (ani.Count() == 0 || pixels > (1 << 16)) return 0;
    try {
        const TBitmap strip = ani.FrameStrip(clWhite, ani.Count() % 2 == 0, true);
        FUZZ_CHECK(!strip.Empty());
    } catch (const EPictureTooLarge&) {
    }
    giflist::TGIFImage gif;
    gif.Assign(ani);
    FUZZ_CHECK(gif.Count() == ani.Count());
    TMemoryStream out;
    gif.SaveToStream(out);
    return 0;
}
