// Pictures of the preview: sniffing, GIF and PNG transparency, decoding with masks, the
// renderer's palette and the shared image cache.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>

#include "DocTestUtil.h"
#include "GifBytes.h"
#include "viewer/PageImages.h"
#include "viewer/PageObjects.h"

namespace {

// Short alias used by every call below.
TPageBytes B(const std::string& s) { return PageBytes(s); }

// PNG chunks as the walk sees them (the CRCs are not read).
std::string Chunk(const std::string& type, const std::string& body) {
    // Builds a PNG chunk as a 4-byte big-endian length, the type, the body and four filler bytes
    // where the CRC goes; a 6-byte body gets the length 00 00 00 06.
    std::string s;
    const uint32_t n = static_cast<uint32_t>(body.size());
    for (int k = 3; k >= 0; --k) s.push_back(static_cast<char>((n >> (8 * k)) & 0xFF));
    return s + type + body + "CRC!";
}
// IHDR for a 2 × 2 image of bit depth 8 with the given colour type and zero compression, filter
// and interlace.
std::string Ihdr(int colorType) { return Chunk("IHDR", std::string("\0\0\0\2\0\0\0\2\x08", 9) + char(colorType) + std::string(3, '\0')); }
const std::string PngSig = "\x89PNG\r\n\x1A\n";

// An indexed PNG written by Qt: index 0 red with the given alpha, index 1 blue; pixels 0 1 / 1 0.
std::string QtIndexedPng(int alpha0) {
    // Qt writes the table's alpha as the PNG's transparency, so alpha0 controls the first palette
    // entry's alpha.
    QImage img(2, 2, QImage::Format_Indexed8);
    img.setColorTable({qRgba(255, 0, 0, alpha0), qRgb(0, 0, 255)});
    img.setPixel(0, 0, 0);
    img.setPixel(1, 0, 1);
    img.setPixel(0, 1, 1);
    img.setPixel(1, 1, 0);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

struct TCacheReset {
    // Clears the shared cache and sets MaxCache to 4 both before and after, so no test sees
    // another's entries.
    TCacheReset() { ImageCache().Clear(); ImageCache().MaxCache = 4; }
    ~TCacheReset() { ImageCache().Clear(); ImageCache().MaxCache = 4; }
};

}  // namespace

TEST(PageImages, SniffingTable) {
    struct {
        const char* Name;
        std::string Bytes;
        int Kind;
    } rows[] = {
        {"GIF89a", "GIF89a....", ikGIF89},
        {"GIF87a", "GIF87a....", ikGIF87},
        {"GIF8 and anything but 9", "GIF8x", ikGIF87},
        {"GIF8 alone", "GIF8", ikGIF87},
        {"BMP", "BM\0\0", ikBMP},
        {"PNG", PngSig, ikPNG},
        {"JPEG", "\xFF\xD8\xFF\xE0", ikJPEG},
        {"GIF7 is nothing", "GIF7a", ikUnknown},
        {"text", "<html>", ikUnknown},
        {"empty", "", ikUnknown},
        {"one byte of a JPEG", "\xFF", ikUnknown},
    };
    // Only the leading bytes decide: "GIF8" followed by anything but 9, or by nothing, still
    // counts as GIF87, and a single JPEG byte is too short.
    for (const auto& r : rows) EXPECT_EQ(KindOfImage(B(r.Bytes)), r.Kind) << r.Name;
}

TEST(PageImages, GifTransparentColourComesOnlyFromAControlRightAfterTheGlobalTable) {
    const std::vector<TGifRgb> pal = {{10, 20, 30}, {200, 100, 50}};
    // One pixel of index 1 after a control block that names the given index transparent, or no
    // index when it is negative.
    auto withControl = [&](bool v89, int transparent) {
        TGifBytes g(1, 1, pal, v89);
        g.Control(0, 0, transparent).Frame(0, 0, 1, 1, {1}).End();
        return g.Data;
    };
    TColor c = clNone;
    EXPECT_TRUE(GetGifTransparentColor(B(withControl(true, 1)), c));
    // Index 1 of the global table is the colour reported.
    EXPECT_EQ(c, RGB(200, 100, 50));
    EXPECT_FALSE(GetGifTransparentColor(B(withControl(false, 1)), c)) << "GIF87a never qualifies";
    EXPECT_FALSE(GetGifTransparentColor(B(withControl(true, -1)), c)) << "transparency bit clear";
    // A comment before the control hides it from the header walk.
    TGifBytes late(1, 1, pal);
    late.Comment("hi").Control(0, 0, 1).Frame(0, 0, 1, 1, {1}).End();
    EXPECT_FALSE(GetGifTransparentColor(B(late.Data), c));
    // Truncated inside the control.
    EXPECT_FALSE(GetGifTransparentColor(B(withControl(true, 1).substr(0, 13 + 6 + 4)), c));
}

TEST(PageImages, GifWithoutGlobalTableFindsItsControlAfterTheScreenDescriptor) {
    // Regression: the walk ignored the global-table flag and looked for the control after a
    // table the file does not have.
    TGifBytes g(1, 1);
    // The file has no global table and takes a two-colour local table on its frame; the colour
    // reported is black.
    g.Control(0, 0, 0).Frame(0, 0, 1, 1, {0}, {{1, 2, 3}, {4, 5, 6}}).End();
    TColor c = clNone;
    EXPECT_TRUE(GetGifTransparentColor(B(g.Data), c));
    EXPECT_EQ(c, clBlack);
}

TEST(PageImages, PngTransparencyByTheFirstPaletteEntrysAlpha) {
    // Two palette entries; the first, 11 22 33, is the colour reported when the PNG counts as
    // transparent.
    const std::string plte = Chunk("PLTE", "\x11\x22\x33\x44\x55\x66");
    struct {
        const char* Name;
        std::string Bytes;
        bool Transparent;
    } rows[] = {
        {"alpha 126 is transparent", PngSig + Ihdr(3) + plte + Chunk("tRNS", "\x7E") + Chunk("IDAT", "x"), true},
        {"alpha 127 is not", PngSig + Ihdr(3) + plte + Chunk("tRNS", "\x7F") + Chunk("IDAT", "x"), false},
        {"true colour never is", PngSig + Ihdr(2) + Chunk("tRNS", "\0\0\0\0\0\0") + Chunk("IDAT", "x"), false},
        {"tRNS without a palette", PngSig + Ihdr(3) + Chunk("tRNS", "\x00") + plte, false},
        {"tRNS after IDAT is not read", PngSig + Ihdr(3) + plte + Chunk("IDAT", "x") + Chunk("tRNS", "\x00"), false},
        {"a length past the end stops the walk", PngSig + Ihdr(3) + std::string("\x7F\xFF\xFF\xFFPLTE", 8), false},
        {"cut inside tRNS", PngSig + Ihdr(3) + plte + std::string("\0\0\0\1tRNS", 8), false},
        {"cut inside a chunk header", PngSig + Ihdr(3) + "\0\0", false},
    };
    // The colour is compared only for rows that report transparency.
    for (const auto& r : rows) {
        TColor c = clNone;
        EXPECT_EQ(GetPngTransparentColor(B(r.Bytes), c), r.Transparent) << r.Name;
        if (r.Transparent) {
            EXPECT_EQ(c, RGB(0x11, 0x22, 0x33)) << r.Name;
        }
    }
}

TEST(PageImages, IndexedPngWithAlpha126DecodesWithAMaskOnItsFirstColour) {
    for (int alpha : {126, 127}) {
        const std::string png = QtIndexedPng(alpha);
        int transparent = 0;
        TImagePtr mask;
        // Both alphas decode; only the first colour's alpha decides between a mask and a kept
        // alpha channel.
        TImagePtr img = GetImageAndMaskFromStream(B(png), transparent, mask);
        ASSERT_TRUE(img) << alpha;
        EXPECT_EQ(img->pixel(1, 0) & 0xFFFFFF, 0x0000FFu);
        if (alpha == 126) {
            // The 126 case returns 3 in transparent and a mask built from index 0.
            EXPECT_EQ(transparent, 3);
            ASSERT_TRUE(mask);
            // Mask 1 at (0,0) and (1,1), the index-0 pixels; 0 at the blue one.
            EXPECT_EQ(mask->pixelIndex(0, 0), 1);
            EXPECT_EQ(mask->pixelIndex(1, 0), 0);
            EXPECT_EQ(mask->pixelIndex(1, 1), 1);
        } else {
            EXPECT_EQ(transparent, 0);
            EXPECT_FALSE(mask);
            // Half clear red, drawn with its alpha.
            EXPECT_EQ(img->pixelColor(0, 0).alpha(), 127);
            EXPECT_GE(img->pixelColor(0, 0).red(), 250);
            EXPECT_EQ(img->pixelColor(0, 0).blue(), 0);
        }
    }
}

TEST(PageImages, PngAlphaIsKeptAndDrawnOverWhatIsUnderIt) {
    // A 3 x 1 picture: clear, half clear red, opaque blue. Painted black before.
    QImage src(3, 1, QImage::Format_ARGB32);
    src.setPixel(0, 0, qRgba(0, 0, 0, 0));
    src.setPixel(1, 0, qRgba(255, 0, 0, 128));
    src.setPixel(2, 0, qRgba(0, 0, 255, 255));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(src.save(&buf, "PNG"));
    const std::string png(bytes.constData(), static_cast<size_t>(bytes.size()));
    // The alpha must survive on both a 24-bit and an 8-bit screen setting.
    for (int bits : {24, 8}) {
        // SetColorBits is global state; it is set back to 24 after the loop.
        SetColorBits(bits);
        int transparent = 0;
        TImagePtr mask;
        // Twenty zero bytes after the PNG do not stop it from decoding.
        TImagePtr img = GetImageAndMaskFromStream(B(png + std::string(20, '\0')), transparent, mask);
        ASSERT_TRUE(img) << bits;
        EXPECT_TRUE(img->hasAlphaChannel()) << bits;
        QImage white(3, 1, QImage::Format_RGB32);
        white.fill(Qt::white);
        QPainter p(&white);
        p.drawImage(0, 0, *img);
        p.end();
        EXPECT_EQ(white.pixel(0, 0), qRgb(255, 255, 255)) << bits;
        EXPECT_EQ(qRed(white.pixel(1, 0)), 255) << bits;
        // Half-clear red over white: green = 255 × (255 − 128) / 255 = 127; the tolerance covers
        // rounding.
        EXPECT_NEAR(qGreen(white.pixel(1, 0)), 127, 12) << bits;
        EXPECT_EQ(qBlue(white.pixel(2, 0)), 255) << bits;
        EXPECT_EQ(qRed(white.pixel(2, 0)), 0) << bits;
    }
    SetColorBits(24);
}

TEST(PageImages, TransparentGifDecodesWithItsColourKeyedMask) {
    TGifBytes g(2, 1, {{0, 0, 0}, {0, 255, 0}});
    // Index 0, black, is named transparent; pixel 0 uses it and pixel 1 is green.
    g.Control(0, 0, 0).Frame(0, 0, 2, 1, {0, 1}).End();
    int transparent = 0;
    TImagePtr mask;
    TImagePtr img = GetImageAndMaskFromStream(B(g.Data + std::string(20, '\0')), transparent, mask);
    ASSERT_TRUE(img);
    // A colour-keyed GIF reports 2 here, against 3 for the PNG with a mask.
    EXPECT_EQ(transparent, 2);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->pixelIndex(0, 0), 1);
    EXPECT_EQ(mask->pixelIndex(1, 0), 0);
}

TEST(PageImages, BrokenOrHugePicturesGiveNoImage) {
    TGifBytes big(20000, 1, {{0, 0, 0}, {1, 1, 1}});
    big.Frame(0, 0, 1, 1, {0}).End();
    TGifBytes ok(4, 4, {{0, 0, 0}, {1, 1, 1}});
    ok.Frame(0, 0, 4, 4, std::vector<uint8_t>(16, 1)).End();
    // Each must fail both in the decoder with masks and in the plain loader; the valid 4 × 4 GIF
    // passes the plain loader.
    const std::string rows[] = {
        big.Data,                                 // wider than 16,384
        ok.Data.substr(0, 12),                    // cut in the screen descriptor
        std::string("BM") + std::string(30, '\xFF'),
        std::string("\xFF\xD8") + std::string(40, 'j'),
        PngSig + std::string(40, 'p'),
    };
    for (const auto& r : rows) {
        int transparent = 0;
        TImagePtr mask;
        EXPECT_FALSE(GetImageAndMaskFromStream(B(r), transparent, mask));
        EXPECT_FALSE(LoadImageFromBytes(B(r), true));
    }
    EXPECT_TRUE(LoadImageFromBytes(B(ok.Data), true));
}

TEST(PageImages, PaletteLayoutAndConversion) {
    const auto& p = ThePalette();
    ASSERT_EQ(p.size(), 256u);
    // Entry 10 is grey 55,55,55, used by the conversion check below.
    EXPECT_EQ(p[10], RGB(55, 55, 55));
    EXPECT_EQ(p[224], RGB(255, 255, 235)) << "white is left out of the cube";
    EXPECT_EQ(p[225], RGB(135, 135, 135));
    EXPECT_EQ(p[248], RGB(250, 250, 250));
    EXPECT_EQ(p[255], RGB(255, 255, 255));

    auto img = std::make_shared<QImage>(1, 1, QImage::Format_RGB32);
    img->setPixel(0, 0, qRgb(50, 60, 52));
    // The saved depth is restored before the asserts, so a failing check cannot leave the 8-bit
    // setting for later tests.
    const int saved = ColorBits();
    SetColorBits(24);
    // On a 24-bit screen the same pointer comes back, with no copy.
    EXPECT_EQ(ConvertImage(img), img) << "unchanged on a 24-bit screen";
    SetColorBits(8);
    TImagePtr mapped = ConvertImage(img);
    SetColorBits(saved);
    ASSERT_TRUE(mapped);
    // At 8 bits, 50,60,52 becomes 0x373737, which is 55,55,55, the grey at entry 10.
    EXPECT_EQ(mapped->pixel(0, 0) & 0xFFFFFF, 0x373737u);
}

TEST(PageImages, CacheEntriesSurviveAsManyLoadsAsTheCacheCount) {
    TCacheReset reset;
    TStringBitmapList& c = ImageCache();
    // Assumes a new entry starts with one user: it adds users − 1 more, or takes that one away for
    // 0.
    auto add = [&](const char* key, int users) {
        auto item = std::make_unique<TBitmapItem>();
        item->Bitmap = std::make_shared<QImage>(1, 1, QImage::Format_RGB32);
        c.AddObject(key, std::move(item));
        for (int i = 1; i < users; ++i) c.IncUsage(key);
        if (users == 0) c.DecUsage(key);
    };
    add("B.GIF", 0);
    add("A.GIF", 1);
    EXPECT_EQ(c.Strings(0), "A.GIF") << "kept sorted";
    // A cache count of 0 frees unused entries at the very next load.
    c.SetCacheCount(0);
    c.BumpAndCheck();
    EXPECT_EQ(c.IndexOf("B.GIF"), -1) << "unused: freed at the next load";
    EXPECT_GE(c.IndexOf("A.GIF"), 0) << "used: kept";

    // With a count of 5 an unused entry lives through five loads and goes at the sixth.
    c.SetCacheCount(5);
    add("B.GIF", 0);
    for (int load = 1; load <= 5; ++load) {
        c.BumpAndCheck();
        EXPECT_GE(c.IndexOf("B.GIF"), 0) << "load " << load;
    }
    c.BumpAndCheck();
    EXPECT_EQ(c.IndexOf("B.GIF"), -1) << "gone at the sixth";
    // Use resets the count.
    add("C.GIF", 0);
    for (int i = 0; i < 4; ++i) c.BumpAndCheck();
    // GetImage restarts C's count and adds a use, which DecUsage takes back; five more loads after
    // that still keep it.
    c.GetImage(c.IndexOf("C.GIF"));
    c.DecUsage("C.GIF");
    for (int i = 0; i < 5; ++i) c.BumpAndCheck();
    EXPECT_GE(c.IndexOf("C.GIF"), 0);
    // PurgeCache removes every unused entry at once but keeps A, which still has a user.
    c.PurgeCache();
    EXPECT_EQ(c.IndexOf("C.GIF"), -1);
    EXPECT_GE(c.IndexOf("A.GIF"), 0);
}

TEST(PageImages, DocumentsShareCachedPicturesAndReleaseThem) {
    TCacheReset reset;
    TGifBytes g(3, 2, {{0, 0, 0}, {255, 0, 0}});
    g.Frame(0, 0, 3, 2, {1, 1, 1, 1, 1, 1}).End();
    int requests = 0;
    TMemoryStream stream;
    stream.WriteString(g.Data);
    TRecordingPageHost host;
    // Every request gets the same memory stream; requests counts how often the host is asked.
    host.Streams = [&](const std::string&, TStream*& s) {
        ++requests;
        s = &stream;
    };
    auto doc = [&] {
        // " a.gif " and "A.GIF" are one cache key after trimming and upper-casing, so the two
        // pictures share one image.
        auto d = std::make_unique<TTestDoc>("<img src=\" a.gif \"><img src=A.GIF>", TParseCallbacks(), &host);
        d->List.ImagesShown = true;
        d->Layout(300);
        return d;
    };
    {
        auto d1 = doc();
        auto* s = dynamic_cast<TSection*>(d1->List[0]);
        ASSERT_TRUE(s);
        ASSERT_EQ(s->Images.size(), 2u);
        EXPECT_EQ(s->Images[0]->ObjWidth, 3);
        EXPECT_EQ(s->Images[0]->Picture.Image, s->Images[1]->Picture.Image);
        EXPECT_EQ(requests, 1) << "the key is upper-cased and trimmed";
        auto d2 = doc();
        EXPECT_EQ(requests, 1);
        // Two documents of two pictures each: four users of one entry.
        EXPECT_EQ(ImageCache().Objects(ImageCache().IndexOf("A.GIF")).UsageCount, 4);
    }
    // Destroying both documents releases all four uses, and the entry stays cached with none.
    EXPECT_EQ(ImageCache().Objects(ImageCache().IndexOf("A.GIF")).UsageCount, 0);
}

TEST(PageImages, AnImageThatCannotBeLoadedShowsTheErrorPicture) {
    TCacheReset reset;
    TRecordingPageHost host;
    // Names are turned into paths that cannot be opened, so the picture fails to load.
    host.Paths = [](const std::string& s) { return "/nonexistent/" + s; };
    TTestDoc d("<img src=missing.png alt=Logo>", TParseCallbacks(), &host);
    d.List.ImagesShown = true;
    d.Layout(300);
    auto* s = dynamic_cast<TSection*>(d.List[0]);
    ASSERT_TRUE(s);
    const TImageObj& img = *s->Images[0];
    EXPECT_TRUE(img.ShowsError);
    EXPECT_EQ(img.Picture.Image, ErrorBitmap());
    // The box holds the ALT text in the block's font: 4 characters of 6 pixels + 26.
    EXPECT_EQ(img.ObjWidth, 24 + 26);
    EXPECT_EQ(ImageCache().Count(), 0) << "failures are not cached";
}
