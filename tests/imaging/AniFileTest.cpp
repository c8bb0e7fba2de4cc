// The animated cursor reader: frames, sequence and rates, hot spots, titles, the damaged files it
// survives, and its conversions.
#include <gtest/gtest.h>

#include "imaging/AniFile.h"
#include "imaging/GIFFrames.h"
#include "imaging/IcoList.h"
#include "platform/Dialogs.h"
#include "tests/support/IconFiles.h"

using namespace iconfiles;

namespace {

void Load(TAnimatedCursorImage& ani, const std::string& bytes) {
    TMemoryStream s(bytes);
    ani.LoadFromStream(s);
}

TColor FrameColour(const TAnimatedCursorImage& ani, int i) { return ani.Icons(i)->ToBitmap().Pixel(1, 1); }

const std::vector<TColor> RGBColours = {clRed, clLime, clBlue};

std::string Icons(const std::vector<TColor>& colours) {
    std::string s;
    for (TColor c : colours) s += Chunk("icon", SquareIcon(8, c));
    return List("fram", s);
}

void ExpectReadError(const std::string& bytes, const char* name) {
    TAnimatedCursorImage ani;
    try {
        Load(ani, bytes);
        ADD_FAILURE() << name;
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message, "Stream read error") << name;
    }
}

}  // namespace

TEST(AniFile, FramesTakeTheIconsOfTheirSequenceNumbers) {
    TAnimatedCursorImage ani;
    Load(ani, SimpleAni(RGBColours, 7));
    ASSERT_EQ(ani.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(FrameColour(ani, i), RGBColours[size_t(i)]) << i;
        EXPECT_EQ(ani.Frames(i).JiffRate, 7u);
        EXPECT_EQ(ani.Frames(i).Seq, i);
        EXPECT_TRUE(ani.Frames(i).IsIcon);
        EXPECT_EQ(ani.Frames(i).HotSpot, Point(4, 4));
    }
    EXPECT_EQ(ani.Header.cSteps, 3u);
    EXPECT_EQ(ani.IconColors, 0);

    // A "seq " chunk sets the first frame's number only; so does a "rate" chunk of several values.
    Load(ani, Acon(Chunk("anih", AniHeader(3, 3, 7)) + Chunk("seq ", Values({2, 0, 1})) +
                   Chunk("rate", Values({20, 30, 40})) + Icons(RGBColours)));
    // Icon 0 has no frame of its number left: it becomes a frame of its own at the end.
    ASSERT_EQ(ani.Count(), 4);
    EXPECT_EQ(FrameColour(ani, 3), clRed);
    EXPECT_EQ(ani.Frames(3).Seq, -1);
    EXPECT_EQ(FrameColour(ani, 0), clBlue);
    EXPECT_EQ(FrameColour(ani, 1), clLime);
    EXPECT_EQ(FrameColour(ani, 2), clBlue);
    EXPECT_EQ(ani.Frames(0).JiffRate, 20u);
    EXPECT_EQ(ani.Frames(1).JiffRate, 7u);
    // Frames that share an icon hold copies of their own.
    EXPECT_NE(ani.Icons(0), ani.Icons(2));
}

TEST(AniFile, CursorHotSpotsTitleAndIconsBeyondTheHeader) {
    std::string info = Chunk("INAM", "Spinner\0", 8) + Chunk("IART", std::string(300, 'a')) + Chunk("ICOP", "x");
    TAnimatedCursorImage ani;
    Load(ani, Acon(Chunk("anih", AniHeader(1, 1, 5)) + List("INFO", info) +
                   List("fram", Chunk("icon", SquareIcon(8, clRed, 2, 3, 6)) + Chunk("junk", "abc") +
                                    Chunk("icon", SquareIcon(8, clLime)))));
    EXPECT_EQ(ani.Title, "Spinner");
    EXPECT_EQ(ani.Creator, std::string(255, 'a'));
    ASSERT_EQ(ani.Count(), 2);
    EXPECT_FALSE(ani.Frames(0).IsIcon);
    EXPECT_EQ(ani.Frames(0).HotSpot, Point(3, 6));
    EXPECT_EQ(ani.Frames(1).Seq, -1);
    EXPECT_EQ(ani.Frames(1).JiffRate, 5u);
    EXPECT_EQ(std::string(ani.Frames(1).TagHeader.begin(), ani.Frames(1).TagHeader.begin() + 4), "icon");
    EXPECT_EQ(FrameColour(ani, 1), clLime);
}

TEST(AniFile, DamagedFiles) {
    const std::string icons = Icons(RGBColours);
    ExpectReadError("RIFX", "not RIFF");
    ExpectReadError(Acon("").replace(8, 4, "ACOM"), "not ACON");
    ExpectReadError(Acon(Chunk("anih", AniHeader(3, 3, 7, 0)) + icons), "no icon flag");
    ExpectReadError(Acon(Chunk("anih", AniHeader(3, 0, 7)) + icons), "no steps");
    ExpectReadError(Acon(Chunk("anih", AniHeader(3, 3, 7)) + List("fram", Chunk("junk", "1234"))), "no icon");
    ExpectReadError(Acon(Chunk("anih", AniHeader(1, 1, 7)) + List("fram", Chunk("icon", "garbage!"))), "a bad icon");

    // A huge frame count in a small file gives the frames it holds.
    TAnimatedCursorImage ani;
    Load(ani, Acon(Chunk("anih", AniHeader(0xFFFFFFFFu, 5, 7)) + icons));
    EXPECT_EQ(ani.Count(), 3);

    // An "anih" chunk of 1,000 bytes: its first 36 are the header, the rest is skipped.
    std::string big = AniHeader(3, 3, 9) + std::string(1000 - 36, '\x7F');
    Load(ani, Acon(Chunk("anih", big) + icons));
    ASSERT_EQ(ani.Count(), 3);
    EXPECT_EQ(ani.Frames(2).JiffRate, 9u);

    // A chunk cut by the end of the file ends the reading; the frames read stand.
    const std::string whole = Acon(Chunk("anih", AniHeader(3, 3, 7)) + icons);
    Load(ani, whole.substr(0, whole.size() - 20));
    EXPECT_EQ(ani.Count(), 2);

    // Nothing happens for an empty stream.
    Load(ani, "");
    EXPECT_EQ(ani.Count(), 2);
}

TEST(AniFile, Conversions) {
    TAnimatedCursorImage ani;
    Load(ani, SimpleAni(RGBColours, 12, 16));

    TIcon icon;
    ani.AssignTo(icon);
    EXPECT_EQ(icon.ToBitmap().Pixel(0, 0), clRed);

    TBitmap strip;
    ani.AssignTo(strip);
    EXPECT_EQ(strip.Width(), 48);
    EXPECT_EQ(strip.Height(), 16);
    EXPECT_EQ(strip.PixelFormat(), pf4bit);
    EXPECT_EQ(strip.Pixel(20, 5), clLime);
    const TBitmap vertical = ani.FrameStrip(clWhite, true, false);
    EXPECT_EQ(vertical.Height(), 48);
    EXPECT_EQ(vertical.Pixel(5, 40), clBlue);

    TIconList list;
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    ani.AssignTo(list);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(changes, 1);

    TAnimatedCursorImage copy(ani);
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_NE(copy.Icons(0), ani.Icons(0));

    // 12 sixtieths of a second are 200 ms.
    giflist::TGIFImage gif;
    gif.Assign(ani);
    ASSERT_EQ(gif.Count(), 3);
    EXPECT_EQ(gif.Frames(1).AnimateInterval(), 200u);
    EXPECT_EQ(gif.Frames(2).Bitmap().Pixel(3, 3), clBlue);
    EXPECT_EQ(gif.FrameIndex(), 0);

    TDialogScript script;
    TMemoryStream out;
    EXPECT_THROW(ani.SaveToStream(out), EAbort);
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Text, "Function not yet implemented");
}
