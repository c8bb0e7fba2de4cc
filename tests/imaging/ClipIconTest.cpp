// Icon handles: the entry chosen for the screen's colour count, their size, and the clipboard.
#include <gtest/gtest.h>

#include "imaging/ClipIcon.h"
#include "tests/support/IconFiles.h"

using namespace iconfiles;

namespace {

// Reads an icon file given as bytes through a memory stream and returns the loaded icon.
TIcon IconFrom(const std::string& file) {
    TIcon icon;
    TMemoryStream s(file);
    icon.LoadFromStream(s);
    return icon;
}

// Entries of colour values 2, 16, 0 (256 colours), 16: told apart by their widths.
std::string ManyEntries() {
    std::vector<TIconEntry> entries;
    const int values[] = {2, 16, 0, 16};
    // Widths are 8 + 4i, so the entries are 8, 12, 16 and 20 wide; for example, entry 2 has colour
    // value 0 and is 16 wide.
    for (int i = 0; i < 4; ++i) entries.push_back(Entry(TBitmap(8 + 4 * i, 8, pf24bit), uint8_t(values[i])));
    return IconFile(entries);
}

// Replaces the global ScreenColorBits function with one returning a fixed count for as long as the
// object lives, and puts the saved function back in the destructor.
struct TScreenBits {
    explicit TScreenBits(int bits) : Saved(ScreenColorBits) { ScreenColorBits = [bits] { return bits; }; }
    ~TScreenBits() { ScreenColorBits = Saved; }
    std::function<int()> Saved;
};

}  // namespace

TEST(ClipIcon, TheEntryFollowsTheScreenColourCount) {
    const TIcon icon = IconFrom(ManyEntries());
    const struct {
        const char* Name;
        int ScreenBits;
        int Width;
    } cases[] = {
        {"16 colours: the first entry of 16 at once", 4, 12},
        {"true colour (count 0): the entry of value 0", 24, 16},
        {"2 colours: the 2-colour entry", 1, 8},
        {"256 colours: none equal, the largest not above", 8, 12},
    };
    for (const auto& c : cases) {
        // Each case installs its own screen count, which is restored at the end of the iteration,
        // so no case leaks into the next.
        TScreenBits screen(c.ScreenBits);
        const HICON h = MakeIconHandle(icon);
        int w = 0, ht = 0;
        GetIconSize(h, w, ht);
        EXPECT_EQ(w, c.Width) << c.Name;
        EXPECT_EQ(ht, 8) << c.Name;
    }
}

TEST(ClipIcon, HandlesOfOtherKindsAndSizes) {
    // A cursor file gives the icon's own picture; its transparent pixels make the mask.
    TBitmap mask(8, 8, pf1bit);
    // A single set mask pixel, which the handle's mask must keep at the same place while the other
    // pixels stay 0.
    mask.SetPixelIndex(1, 2, 1);
    TBitmap colour(8, 8, pf24bit);
    // The second argument to IconFile makes this file a cursor, not an icon.
    const TIcon cursor = IconFrom(IconFile({Entry(colour, 0, &mask)}, 2));
    const HICON h = MakeIconHandle(cursor);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->Mask.PixelIndex(1, 2), 1);
    EXPECT_EQ(h->Mask.PixelIndex(0, 0), 0);

    int w = 0, ht = 0;
    // A null handle reports the system icon size for both sides.
    GetIconSize(nullptr, w, ht);
    EXPECT_EQ(w, SystemIconSize);
    EXPECT_EQ(ht, SystemIconSize);
    auto mono = std::make_shared<TIconHandleData>();
    // A handle with only a 16 x 32 mask is reported as 16 x 16: the height is half the mask's.
    mono->Mask = TBitmap(16, 32, pf1bit);
    GetIconSize(mono, w, ht);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(ht, 16);

    // An empty icon cannot become a handle and throws instead of returning null.
    EXPECT_THROW(MakeIconHandle(TIcon()), EOutOfResources);
}

TEST(ClipIcon, IconsGoThroughTheClipboard) {
    // The pasted icon must save to exactly the bytes it was loaded from.
    const std::string file = SquareIcon(8, clRed);
    CopyIconToClipboard(IconFrom(file));
    TIcon back;
    ASSERT_TRUE(PasteIconFromClipboard(back));
    TMemoryStream s;
    back.SaveToStream(s);
    EXPECT_EQ(s.Data(), file);
}
