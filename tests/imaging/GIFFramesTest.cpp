// The frame-list GIF image: reading (comments, loops, delays, transparency, damage), saving
// (tables, loop block, graphic controls), frame editing, grey, the clipboard and form data.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>

#include "GifPeer.h"
#include "imaging/GIFFrames.h"
#include "platform/GifLzw.h"

using namespace giflist;

namespace {

// Writes v as two bytes, low byte first, which is the byte order of every 16-bit GIF field; for
// example, 300 becomes 0x2C 0x01 and 65535 becomes 0xFF 0xFF.
void Put16(std::string& s, unsigned v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char((v >> 8) & 0xFF));
}

// Each colour becomes three bytes in red, green, blue order, with no padding, so the table is
// written at exactly the length given.
void PutTable(std::string& s, const std::vector<TColor>& table) {
    for (TColor c : table) s += {char(GetRValue(c)), char(GetGValue(c)), char(GetBValue(c))};
}

// Finds the smallest n of at least 1 with 2^n >= count: 1 or 2 colours give 1, 3 or 4 give 2, and
// 5 gives 3.
int BitsOf(size_t count) {
    int n = 1;
    while ((size_t(1) << n) < count) ++n;
    return n;
}

// A GIF file written block by block.
struct TGifFile {
    // The bytes so far: the header, then every block in the order the builder calls were made; End
    // adds the trailer to a copy.
    std::string S;
    // Writes the signature, screen size and packed byte, then background index 0, aspect byte 0
    // and the table. For the four-entry table, bits is 2, so the packed byte is 0x80 | 1 << 4 | 1
    // = 0x91. An empty table gives packed byte 0 and no table bytes.
    TGifFile(int w, int h, const std::vector<TColor>& global, const char* version = "89a") {
        S = std::string("GIF") + version;
        Put16(S, unsigned(w));
        Put16(S, unsigned(h));
        const int bits = BitsOf(global.size());
        S.push_back(char(global.empty() ? 0 : 0x80 | (bits - 1) << 4 | (bits - 1)));
        S.push_back(0);
        S.push_back(0);
        PutTable(S, global);
    }
    // A graphic control extension: introducer, label 0xF9, block size 4, then disposal << 2 with
    // the transparency flag in bit 0, then the delay and the index. Control(25, 2, 2) writes
    // packed 0x09, delay 0x19 0x00 and index 2. The loader reports that delay as 250 ms.
    TGifFile& Control(unsigned delay, int transparent = -1, int disposal = 0) {
        S += "!\xF9\x04";
        S.push_back(char(disposal << 2 | (transparent >= 0 ? 1 : 0)));
        Put16(S, delay);
        S.push_back(char(transparent >= 0 ? transparent : 0));
        S.push_back(0);
        return *this;
    }
    // Each string goes into its own sub-block behind a one-byte length, so a string here must be
    // at most 255 bytes. The zero byte ends the extension.
    TGifFile& Comment(const std::vector<std::string>& blocks) {
        S += "!\xFE";
        for (const std::string& b : blocks) S += char(b.size()) + b;
        S.push_back(0);
        return *this;
    }
    // An application block with an 11-byte identifier, then a three-byte sub-block: 1, followed by
    // the repeat count low byte first.
    TGifFile& Loop(unsigned repeat) {
        S += "!\xFF\x0BNETSCAPE2.0\x03\x01";
        Put16(S, repeat);
        S.push_back(0);
        return *this;
    }
    // Pixels row by row (indices), coded with the table's bits.
    TGifFile& Frame(int w, int h, const std::vector<int>& pixels, int tableBits, const std::vector<TColor>* local = nullptr,
                    int left = 0, int top = 0) {
        // An image descriptor with no interlace flag. The packed byte sets the local-table flag
        // and size bits only when a local table is given. The pixels are then put in an 8-bit
        // bitmap, and WriteGIFData codes them at tableBits.
        S.push_back(',');
        Put16(S, unsigned(left));
        Put16(S, unsigned(top));
        Put16(S, unsigned(w));
        Put16(S, unsigned(h));
        S.push_back(char(local ? 0x80 | (BitsOf(local->size()) - 1) : 0));
        if (local) PutTable(S, *local);
        TBitmap rows(w, h, pf8bit);
        // Pixel i sits at column i % w, row i / w; for w = 2, index 3 is (1, 1).
        for (int i = 0; i < w * h; ++i) rows.SetPixelIndex(i % w, i / w, pixels[size_t(i)]);
        WriteGIFData(S, TGIFGeometry{w, h, 8, tableBits}, false, TGIFRows::Of(rows), nullptr);
        return *this;
    }
    std::string End() const { return S + ";"; }
};

// Index 0 is black, 1 red, 2 lime, 3 blue; the tests below rely on this order.
const std::vector<TColor> Four = {clBlack, clRed, clLime, clBlue};

void Load(TGIFImage& img, const std::string& bytes) {
    TMemoryStream s(bytes);
    img.LoadFromStream(s);
}

std::string Save(const TGIFImage& img) {
    TMemoryStream s;
    img.SaveToStream(s);
    return s.Data();
}

// The graphic control block of the n-th frame in a saved file: its packed byte, delay and index.
struct TControl {
    // A field left at -1 means no nth control block was found.
    int Packed = -1, Delay = -1, Index = -1;
};
// Each search starts one byte after the previous hit, so the nth match is the (n + 1)th occurrence
// of the introducer. The packed byte, the delay (two bytes, low first) and the index follow it at
// offsets 3 to 6.
TControl ControlAt(const std::string& file, int n) {
    size_t at = 0;
    for (int i = 0; i <= n; ++i) {
        at = file.find("!\xF9\x04", i == 0 ? 0 : at + 1);
        if (at == std::string::npos) return {};
    }
    return {uint8_t(file[at + 3]), uint8_t(file[at + 4]) | uint8_t(file[at + 5]) << 8, uint8_t(file[at + 6])};
}

// The colours cycle along the diagonals by x + y, so with {red, lime} the pixel at (0, 0) is red
// and the pixel at (1, 0) is lime. A single colour fills the square.
TBitmap Square(int size, const std::vector<TColor>& colours) {
    TBitmap b(size, size, pf24bit);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) b.SetPixel(x, y, colours[size_t(x + y) % colours.size()]);
    return b;
}

// Two pixels, red and lime, over the four-colour global table; red is transparent.
std::string RedLimeRedTransparent() {
    // The control block's index 1 marks red transparent; the pixels are red at (0, 0) and lime at
    // (1, 0).
    TGifFile f(2, 1, Four);
    return f.Control(0, 1).Frame(2, 1, {1, 2}, 2).End();
}

// Sets the global tolerance flag for one scope and puts the old value back when the scope ends,
// also when an exception leaves it. Nested objects restore in reverse order.
struct TTolerance {
    explicit TTolerance(bool on) : Saved(TolerateCorruptData) { TolerateCorruptData = on; }
    ~TTolerance() { TolerateCorruptData = Saved; }
    bool Saved;
};

}  // namespace

// The file has a loop block, a comment and a control block before frame 0 (2x2 at x = 2), a plain
// 4x2 frame 1, and two comment extensions after the last frame.
TEST(GIFFrames, ReadsFramesExtensionsAndTrailingComments) {
    TGifFile f(4, 2, Four);
    f.Loop(65535).Comment({"for the frame"}).Control(25, 2, 2).Frame(2, 2, {0, 1, 2, 3}, 2, nullptr, 2, 0);
    f.Frame(4, 2, {3, 3, 3, 3, 1, 1, 1, 1}, 2).Comment({"one"}).Comment({"two", "three"});
    TGIFImage img;
    int changes = 0;
    img.OnChange = [&](TObject*) { ++changes; };
    Load(img, f.End());
    // The whole load raises a single change notification, not one per frame.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(img.Version(), 2);
    EXPECT_EQ(img.ScreenWidth(), 4);
    ASSERT_EQ(img.Count(), 2);
    EXPECT_EQ(img.FrameIndex(), 0);
    EXPECT_TRUE(img.Looping);
    // A repeat count of 65535 in the file reads back as 30000.
    EXPECT_EQ(img.RepeatCount(), 30000);
    // The trailing comments become the image comment; the lines of the two extensions are kept
    // apart by an empty string.
    EXPECT_EQ(img.Comment().ToVector(), (std::vector<std::string>{"one", "", "two", "three"}));

    const TGIFFrame& a = img.Frames(0);
    EXPECT_TRUE(a.HasBitmap()) << "frame 0 is decoded at once";
    EXPECT_FALSE(img.Frames(1).HasBitmap());
    EXPECT_EQ(a.Origin(), Point(2, 0));
    EXPECT_EQ(a.AnimateInterval(), 250u);
    EXPECT_EQ(a.DisposalMethod(), 2);
    EXPECT_EQ(a.TransparentColor(), clLime);
    // The comment and the control block that come before frame 0 are both kept in its extension
    // list.
    ASSERT_EQ(a.Extensions.size(), 2u);
    EXPECT_EQ(a.Extensions[0].Kind, ekComment);
    EXPECT_EQ(a.Comment().ToVector(), std::vector<std::string>{"for the frame"});
    // A two-bit table gives a 4-bit bitmap. Pixel (1, 1) is index 3, which is blue.
    EXPECT_EQ(a.Bitmap().PixelFormat(), pf4bit);
    EXPECT_EQ(a.Bitmap().Pixel(1, 1), clBlue);
    EXPECT_EQ(img.Frames(1).Bitmap().Pixel(0, 1), clRed);
    EXPECT_EQ(img.Frames(1).TransparentColor(), clNone);
    // Width follows the current frame (frame 0, which is 2 wide), not the 4-wide screen.
    EXPECT_EQ(img.Width(), 2);
}

TEST(GIFFrames, SaveWritesTheLoopBlockOnlyForAnimations) {
    TGIFImage img;
    img.AddFrame(Square(4, {clRed, clBlue}));
    img.Looping = true;
    img.SetRepeatCount(7);
    // With one frame, no loop block is written, even with Looping on.
    EXPECT_EQ(Save(img).find("NETSCAPE2.0"), std::string::npos);
    img.AddFrame(Square(4, {clLime}));
    const std::string file = Save(img);
    const size_t at = file.find("NETSCAPE2.0");
    ASSERT_NE(at, std::string::npos);
    // After the 11-byte identifier come the sub-block length 3, the byte 1, the count 7 low byte
    // first, and the terminator.
    EXPECT_EQ(file.substr(at + 11, 5), std::string("\x03\x01\x07\x00\x00", 5));
    TGIFImage back;
    Load(back, file);
    EXPECT_EQ(back.RepeatCount(), 7);
}

TEST(GIFFrames, TrueColourFramesGiveAGlobalTableAndLocalTables) {
    TGIFImage img;
    const TBitmap first = Square(6, {clRed, clBlue, clWhite}), second = Square(5, {clLime, clYellow});
    EXPECT_EQ(img.AddFrame(first), 0);
    // One frame needs only version 1; a second frame raises it to 2.
    EXPECT_EQ(img.Version(), 1);
    EXPECT_EQ(img.AddFrame(second), 1);
    EXPECT_EQ(img.Version(), 2);
    EXPECT_EQ(img.FrameIndex(), 1);
    img.Frames(1).SetOrigin(Point(3, 4));
    // The screen grows to hold the moved frame: origin (3, 4) plus the 5x5 size gives 8x9.
    EXPECT_EQ(img.ScreenWidth(), 8);
    EXPECT_EQ(img.ScreenHeight(), 9);
    const std::string file = Save(img);
    EXPECT_EQ(uint8_t(file[10]) & 0x80, 0x80);
    EXPECT_EQ(file[11], 0) << "no background colour: index 0, not the white entry";
    img.BackgroundColor = clWhite;
    // With a background colour set, its index in the global table is written; white is index 2
    // here.
    EXPECT_EQ(Save(img)[11], 2);

    TGIFImage back;
    Load(back, file);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_FALSE(back.Frames(0).HasLocalColors());
    // The second frame's colours differ from the first's, so it reads back with its own local
    // table.
    EXPECT_TRUE(back.Frames(1).HasLocalColors());
    EXPECT_TRUE(back.Frames(0).Bitmap().SamePixels(first));
    EXPECT_TRUE(back.Frames(1).Bitmap().SamePixels(second));

    std::vector<TPeerFrame> peer;
    std::string error;
    // The peer decoder must see the same layout, including the second frame's x offset and width.
    ASSERT_TRUE(PeerDecode(file, peer, error)) << error;
    ASSERT_EQ(peer.size(), 2u);
    EXPECT_EQ(peer[1].Left, 3);
    EXPECT_EQ(peer[1].Width, 5);
}

TEST(GIFFrames, TransparencyKeepsItsIndexWhenTheTableHoldsTheColourTwice) {
    const std::vector<TColor> table = {clBlack, clRed, clLime, clRed};
    TGifFile f(2, 2, table);
    f.Control(10, 3).Frame(2, 2, {1, 3, 3, 1}, 2);
    TGIFImage img;
    Load(img, f.End());
    // Index 3 holds red, the same colour as index 1.
    EXPECT_EQ(img.Frames(0).TransparentColor(), clRed);
    const std::string file = Save(img);
    // Saving keeps the index read from the file (3), not the first red entry (1).
    EXPECT_EQ(ControlAt(file, 0).Index, 3);
    EXPECT_EQ(ControlAt(file, 0).Packed & 1, 1);

    // A colour set by the program is looked up: the first entry holding it.
    img.Frames(0).SetTransparentColor(clLime);
    EXPECT_EQ(ControlAt(Save(img), 0).Index, 2);
    img.Frames(0).SetTransparentColor(clBlue);
    // A colour that is not in the table clears the transparency flag.
    EXPECT_EQ(ControlAt(Save(img), 0).Packed & 1, 0);
}

TEST(GIFFrames, DelaysAreMillisecondsInThirtyTwoBits) {
    TGIFImage img;
    img.AddFrame(Square(2, {clRed}));
    // 70000 ms is 7000 hundredths, which fits the 16-bit field, so it comes back exactly.
    img.Frames(0).SetAnimateInterval(70000);
    TGIFImage back;
    Load(back, Save(img));
    EXPECT_EQ(back.Frames(0).AnimateInterval(), 70000u);
    EXPECT_EQ(back.Version(), 2);

    img.Frames(0).SetAnimateInterval(1000000);
    // 1000000 ms would be 100000 hundredths, so the field is held at 65535.
    EXPECT_EQ(ControlAt(Save(img), 0).Delay, 65535);
    img.Frames(0).SetAnimateInterval(0);
    img.Frames(0).SetDisposalMethod(3);
    // A zero delay with disposal 3 and no transparency leaves the packed byte at 3 << 2 = 12.
    EXPECT_EQ(ControlAt(Save(img), 0).Packed, 3 << 2);
}

TEST(GIFFrames, CommentsAreCutToSubBlocks) {
    TGIFImage img;
    img.AddFrame(Square(2, {clRed}));
    img.Frames(0).SetComment(TStringList{"frame", "notes"});
    TStringList comment{std::string(300, 'c'), "", "short"};
    img.SetComment(comment);
    const std::string file = Save(img);
    // The comments make the saved file version 89a.
    EXPECT_EQ(file.substr(3, 3), "89a");
    TGIFImage back;
    Load(back, file);
    // The 300-character line comes back as its first 255 characters, and the empty line is gone.
    EXPECT_EQ(back.Comment().ToVector(), (std::vector<std::string>{std::string(255, 'c'), "short"}));
    EXPECT_EQ(back.Frames(0).Comment().ToVector(), (std::vector<std::string>{"frame", "notes"}));
}

TEST(GIFFrames, TruncatedFrameWithToleranceOnAndOff) {
    TGifFile f(8, 8, Four);
    std::vector<int> pixels(64);
    for (int i = 0; i < 64; ++i) pixels[size_t(i)] = (i * 7 + i / 8) % 4;
    f.Frame(8, 8, pixels, 2).Frame(8, 8, pixels, 2);
    const std::string whole = f.End();
    // Removing six bytes drops the trailer and the end of the second frame's data.
    const std::string cut = whole.substr(0, whole.size() - 6);
    {
        TTolerance on(true);
        TGIFImage img;
        Load(img, cut);
        ASSERT_EQ(img.Count(), 2);
        EXPECT_FALSE(img.Frames(0).Corrupted());
        EXPECT_TRUE(img.Frames(1).Corrupted());
        // A corrupt frame keeps its full size.
        EXPECT_EQ(img.Frames(1).Bitmap().Width(), 8);
        // What is saved has whole blocks: it reads back without tolerance.
        const std::string saved = Save(img);
        TTolerance off(false);
        TGIFImage back;
        // Load here, with tolerance off, checks that the saved file is whole.
        Load(back, saved);
        EXPECT_EQ(back.Count(), 2);
    }
    {
        TTolerance off(false);
        TGIFImage img;
        try {
            Load(img, cut);
            FAIL();
        } catch (const EInvalidGraphicOperation& e) {
            EXPECT_EQ(e.Message, "Stream read error");
        }
        // The first frame is kept, and the current frame index points at it.
        EXPECT_EQ(img.Count(), 1) << "the frames read before the error stay";
        EXPECT_EQ(img.FrameIndex(), 0);
    }
}

TEST(GIFFrames, ProgressIsHeardAndCanCancelALoad) {
    const std::string file = TGifFile(2, 2, Four).Frame(2, 2, {0, 1, 2, 3}, 2).Frame(2, 2, {3, 2, 1, 0}, 2).End();
    TGIFImage img;
    std::vector<int> stages;
    img.OnProgress = [&](TObject*, TProgressStage stage, uint8_t, const std::string&) {
        stages.push_back(stage);
        // Aborting at the first running report stops the load after the first frame.
        if (stage == psRunning) Abort();
    };
    EXPECT_THROW(Load(img, file), EAbort);
    EXPECT_EQ(stages, (std::vector<int>{psStarting, psRunning}));
    EXPECT_EQ(img.Count(), 1);
}

TEST(GIFFrames, DamagedFilesGiveTheirMessages) {
    // The header (13 bytes) plus the four-entry table (12 bytes) puts the image descriptor at
    // offset 25 and the code size byte at 35.
    const std::string good = TGifFile(2, 2, Four).Frame(2, 2, {0, 1, 2, 3}, 2).End();
    auto with = [&](size_t at, const std::string& bytes) { return std::string(good).replace(at, bytes.size(), bytes); };
    const struct {
        const char* Name;
        std::string File;
        std::string Message;
    } cases[] = {
        {"not GIF", with(0, "PNG"), "Unknown GIF version"},
        {"version 88a", with(3, "88a"), "Unknown GIF version"},
        {"unknown extension", good.substr(0, 25) + "!\x33" + good.substr(25), "Unrecognized extension block: 33"},
        {"a stray block byte", good.substr(0, 25) + "x" + good.substr(25), "Stream read error"},
        {"short header", good.substr(0, 9), "Stream read error"},
        {"short table", good.substr(0, 20), "Stream read error"},
    };
    for (const auto& c : cases) {
        TGIFImage img;
        try {
            Load(img, c.File);
            ADD_FAILURE() << c.Name;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message, c.Message) << c.Name;
        }
    }
    // A code size of 11 marks the frame corrupt, or refuses it without tolerance.
    {
        TGIFImage img;
        // The default tolerance marks the frame corrupt instead of throwing.
        Load(img, with(25 + 10, "\x0B"));
        EXPECT_TRUE(img.Frames(0).Corrupted());
        TTolerance off(false);
        try {
            Load(img, with(25 + 10, "\x0B"));
            ADD_FAILURE();
        } catch (const EInvalidGraphicOperation& e) {
            EXPECT_EQ(e.Message, "GIF code size not in range 2 to 9");
        }
    }
    // Lower case signatures are taken.
    TGIFImage img;
    Load(img, with(0, "gif"));
    EXPECT_EQ(img.Count(), 1);

    // A frame beyond what the file's size can describe is refused before anything is decoded.
    // (A screen of 65535 x 65535 and a frame of size 0, which takes the screen's.)
    EXPECT_THROW(Load(img, with(6, "\xFF\xFF\xFF\xFF").replace(30, 4, std::string(4, '\0'))), EPictureTooLarge);
}

TEST(GIFFrames, FrameEditing) {
    TGIFImage img;
    EXPECT_TRUE(img.Empty());
    EXPECT_EQ(img.FrameIndex(), -1);
    try {
        Save(img);
        FAIL();
    } catch (const EInvalidGraphicOperation& e) {
        EXPECT_EQ(e.Message, "No GIF Data to write");
    }
    EXPECT_THROW(img.Grayscale(false), EInvalidGraphicOperation);
    for (TColor c : {clRed, clLime, clBlue}) img.AddFrame(Square(3, {c}));
    EXPECT_FALSE(img.Empty());
    // Moving frame 0 to 2 gives the order lime, blue, red, and the current frame follows the moved
    // one.
    img.MoveFrame(0, 2);
    EXPECT_EQ(img.FrameIndex(), 2);
    EXPECT_EQ(img.Frames(2).Bitmap().Pixel(0, 0), clRed);
    img.DeleteFrame(2);
    // Deleting the current last frame selects the new last frame, which is blue.
    EXPECT_EQ(img.FrameIndex(), 1);
    EXPECT_EQ(img.ToBitmap().Pixel(0, 0), clBlue);
    // A too-large index is clamped to the last frame, and a negative one selects no frame, which
    // gives width 0.
    img.SetFrameIndex(10);
    EXPECT_EQ(img.FrameIndex(), 1);
    img.SetFrameIndex(-5);
    EXPECT_EQ(img.FrameIndex(), -1);
    EXPECT_EQ(img.Width(), 0);
    EXPECT_THROW(img.Frames(5), EListError);
    try {
        img.SetWidth(5);
        FAIL();
    } catch (const EInvalidGraphicOperation& e) {
        EXPECT_EQ(e.Message, "Cannot change the Size of a GIF image");
    }

    // Copies share the image data until one of them changes it.
    img.EncodeAllFrames();
    TGIFImage copy;
    copy.Assign(img);
    EXPECT_TRUE(copy.Equals(img));
    copy.Grayscale(false);
    EXPECT_FALSE(copy.Equals(img));
    // Turning the copy grey leaves the original's table as it was: entry 0 is still lime.
    EXPECT_EQ(img.Data().ColorTable.Color(0), clLime);

    TGIFImage one;
    one.Assign(img.Frames(1));
    ASSERT_EQ(one.Count(), 1);
    EXPECT_EQ(one.Data().ColorTable, img.Data().ColorTable);
    EXPECT_TRUE(one.Frames(0).Bitmap().SamePixels(img.Frames(1).Bitmap()));

    TBitmap out;
    out.Assign(one);
    EXPECT_EQ(out.Pixel(0, 0), clBlue);
    TGIFImage fromBitmap;
    fromBitmap.Assign(out);
    EXPECT_EQ(fromBitmap.Count(), 1);
    EXPECT_THROW(fromBitmap.Assign(TIcon()), EConvertError);
}

TEST(GIFFrames, GrayscaleTurnsTablesFramesAndTransparencyGrey) {
    TGIFImage img;
    Load(img, RedLimeRedTransparent());
    img.BackgroundColor = clBlue;
    img.AddFrame(Square(2, {RGB(200, 100, 0)}));
    img.Grayscale(true);
    EXPECT_TRUE(img.PaletteModified);
    // The grey level is (77 R + 150 G + 29 B) >> 8, so pure red 255 gives 76.
    const uint8_t red = (77 * 255) >> 8, lime = (150 * 255) >> 8, blue = (29 * 255) >> 8;
    EXPECT_EQ(img.Data().ColorTable.Color(1), RGB(red, red, red));
    // The background colour and the transparent colour are turned grey as well.
    EXPECT_EQ(img.BackgroundColor, RGB(blue, blue, blue));
    EXPECT_EQ(img.Frames(0).TransparentColor(), RGB(red, red, red));
    EXPECT_EQ(img.Frames(0).Bitmap().Pixel(1, 0), RGB(lime, lime, lime));
    EXPECT_TRUE(img.Frames(1).HasData()) << "forced encoding";
    EXPECT_TRUE(img.Frames(1).GrayscaleFlag());
    // For 200, 100, 0: (15400 + 15000) / 256 = 118.75, so the grey is 118.
    const uint8_t g = uint8_t((77 * 200 + 150 * 100) / 256);
    EXPECT_EQ(img.Frames(1).Bitmap().Pixel(0, 0), RGB(g, g, g));
}

TEST(GIFFrames, ClipboardAndFormData) {
    TGIFImage img;
    img.AddFrame(Square(3, {clRed, clLime}));
    img.AddFrame(Square(3, {clBlue}));
    img.EncodeAllFrames();
    img.SaveToClipboardFormat();
    TGIFImage back;
    ASSERT_TRUE(back.LoadFromClipboardFormat());
    ASSERT_EQ(back.Count(), 2);
    EXPECT_FALSE(back.Frames(0).HasBitmap()) << "the clipboard's frames are decoded on use";
    EXPECT_TRUE(back.Frames(1).Bitmap().SamePixels(Square(3, {clBlue})));

    // A length beyond the data on the clipboard is refused.
    auto* mime = new QMimeData;
    // The first four bytes claim far more data than the six bytes that follow.
    mime->setData(GIFClipboardFormat, QByteArray("\xFF\xFF\x00\x00GIF89a", 10));
    QGuiApplication::clipboard()->setMimeData(mime);
    EXPECT_THROW(back.LoadFromClipboardFormat(), EReadError);

    // A picture without the format becomes one frame.
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(picture);
    ASSERT_TRUE(back.LoadFromClipboardFormat());
    EXPECT_EQ(back.Count(), 1);
    EXPECT_EQ(back.ToBitmap().Pixel(1, 1), clRed);

    TMemoryStream form;
    img.WriteData(form);
    form.SetPosition(0);
    TGIFImage read;
    read.ReadData(form);
    EXPECT_EQ(read.Count(), 2);
    // The length bytes claim more than the three bytes that follow.
    TMemoryStream lying(std::string("\xFF\0\0\0GIF", 7));
    EXPECT_THROW(read.ReadData(lying), EReadError);
}

TEST(GIFFrames, DrawLeavesTransparentPixelsOut) {
    TGIFImage img;
    Load(img, RedLimeRedTransparent());
    img.Transparent = true;
    EXPECT_TRUE(img.IsTransparent());
    QImage canvas(2, 1, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        img.Draw(p, Rect(0, 0, 2, 1));
    }
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 255, 255));
    // The transparent red pixel leaves the white canvas showing; the lime pixel is painted.
    EXPECT_EQ(canvas.pixel(1, 0), qRgb(0, 255, 0));
}
