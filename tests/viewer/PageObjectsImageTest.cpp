// Inline images: attributes, sizing, drawing of pictures and ALT boxes, hit tests, and CLEAR
// below floats.
#include <gtest/gtest.h>

#include "DocTestUtil.h"
#include "viewer/PageImages.h"
#include "viewer/PageObjects.h"

namespace {

struct TCacheReset {
    TCacheReset() { ImageCache().Clear(); }
    ~TCacheReset() { ImageCache().Clear(); }
};

// A document whose pictures come from the bitmap request: every one 40 x 20.
struct TPicDoc : TTestDoc {
    TRecordingPageHost Host;
    explicit TPicDoc(const std::string& html, bool shown = true) : TTestDoc(html) {
        List.ImagesShown = shown;
        Host.Bitmaps = [](const std::string& src, std::shared_ptr<QImage>& bmp, TColor&) {
            if (src.find("none") != std::string::npos) return;
            bmp = std::make_shared<QImage>(40, 20, QImage::Format_RGB32);
            bmp->fill(Qt::red);
        };
        List.SetHost(&Host);
    }
    ~TPicDoc() { List.Clear(); }
    TImageObj& Image(int i = 0) {
        auto* s = dynamic_cast<TSection*>(List[0]);
        return *s->Images.at(static_cast<size_t>(i));
    }
    TImageObjList& Images() { return dynamic_cast<TSection*>(List[0])->Images; }
};

TFontObj Font12() {
    TMyFont f;
    f.Color = clBlue;
    TFontObj o(f, 0);
    o.TextHeight = 12;
    o.Descent = 3;
    return o;
}

}  // namespace

// Expected readings follow the rows. VAlign is 2 when align is absent or "baseline", 1 for
// absmiddle, 0 for top, 3 for left and 4 for right. HSpace is 5 by default, and a negative hspace
// on a left float reads as 20. A height of 0 reads as 1, and no height reads as -1. A usemap loses
// its spaces and leading '#' and is uppercased, but a lone "#" stays as it is.
TEST(ImageObj, AttributesAsRead) {
    struct {
        const char* Html;
        int VAlign, HSpace, Height;
        const char* Map;
    } rows[] = {
        {"<img align=absmiddle>", 1, 5, -1, ""},
        {"<img align=baseline>", 2, 5, -1, ""},
        {"<img align=TOP>", 0, 5, -1, ""},
        {"<img align=left hspace=-30>", 3, 20, -1, ""},
        {"<img align=right hspace=7>", 4, 7, -1, ""},
        {"<img height=0>", 2, 5, 1, ""},
        {"<img usemap=\" #nav \">", 2, 5, -1, "NAV"},
        {"<img usemap=#>", 2, 5, -1, "#"},
    };
    for (const auto& r : rows) {
        // The leading "x" gives the first section some text before the image.
        TTestDoc d(std::string("x") + r.Html);
        auto* s = dynamic_cast<TSection*>(d.List[0]);
        ASSERT_TRUE(s && !s->Images.empty()) << r.Html;
        const TImageObj& i = *s->Images[0];
        EXPECT_EQ(i.VAlign, r.VAlign) << r.Html;
        EXPECT_EQ(i.HSpace, r.HSpace) << r.Html;
        EXPECT_EQ(i.SpecHeight, r.Height) << r.Html;
        EXPECT_EQ(i.MapName, r.Map) << r.Html;
    }
}

// The host's picture is 40 x 20. A single given dimension scales the other by that ratio: width 80
// gives height 80 * 20 / 40 = 40, and height 10 gives width 20. A percentage width of the
// 300-pixel layout (50% gives 150) leaves the height at its natural 20.
TEST(ImageObj, SizingTable) {
    TCacheReset reset;
    struct {
        const char* Attrs;
        int W, H;
    } rows[] = {
        {"", 40, 20},
        {"width=80", 80, 40},
        {"height=10", 20, 10},
        {"width=30 height=30", 30, 30},
        {"width=50%", 150, 20},
        {"width=50% height=7", 150, 7},
        {"width=150%", 40, 20},   // other percentages are ignored
    };
    for (const auto& r : rows) {
        TPicDoc d(std::string("<img src=a.gif ") + r.Attrs + ">");
        // Sizing happens at layout, so the figures are read after Layout.
        d.Layout(300);
        EXPECT_EQ(d.Image().ObjWidth, r.W) << r.Attrs;
        EXPECT_EQ(d.Image().ObjHeight, r.H) << r.Attrs;
        // Without a border, the drawn box ImageWidth equals the object width.
        EXPECT_EQ(d.Image().ImageWidth, r.W) << r.Attrs;
    }
    // Inside a link with a border the box is two pixels larger.
    TPicDoc linked("<a href=u><img src=a.gif></a>");
    // Inside a link, the one-pixel border on each side gives 40 + 2 and 20 + 2.
    linked.Layout(300);
    EXPECT_EQ(linked.Image().ImageWidth, 42);
    EXPECT_EQ(linked.Image().ImageHeight, 22);
    // A percentage follows the width at every layout; a fixed size stays.
    TPicDoc pct("<img src=a.gif width=50%>");
    pct.Layout(300);
    // After relaying at 100, 50% becomes 50 and no longer keeps the 150 from the first layout.
    pct.Layout(100);
    EXPECT_EQ(pct.Image().ObjWidth, 50);
}

// The host returns no picture for a src containing "none", so the image shows its error state. The
// 100 x 50 box drawn with bottom 70 spans y 20 to 69 and x 10 to 109.
TEST(ImageObj, MissingImageWithAltDrawsTheErrorPictureTextAndASunkenFrame) {
    TCacheReset reset;
    TPicDoc d("<img src=none.gif alt=Logo width=100 height=50>");
    d.Layout(300);
    TImageObj& img = d.Image();
    EXPECT_TRUE(img.ShowsError);
    TRecordingCanvas canvas(d.M);
    img.Draw(canvas, 10, 0, 70, Font12());   // bottom-aligned: box top = 70 - 50
    ASSERT_GE(canvas.Calls.size(), 3u);
    // The 16 x 16 error picture is drawn 4 in from the box corner (10 + 4, 20 + 4), and the ALT
    // text starts 4 right of it at 34.
    EXPECT_EQ(canvas.Calls[0], "DrawImage 16x16 14,24,30,40") << "the error picture at its own size, 4 in";
    EXPECT_EQ(canvas.Calls[1].rfind("TextRect 34,24,108,69 34,24 \"Logo \" font=Arial/8", 0), 0u) << canvas.Calls[1];
    // Sunken frame from (10, 20) to (109, 69).
    EXPECT_EQ(canvas.Calls[2].rfind("Line 10,69-10,20", 0), 0u) << canvas.Calls[2];
    // DrawX and DrawY keep the inner picture's corner from the last Draw.
    EXPECT_EQ(img.DrawX, 14);
    EXPECT_EQ(img.DrawY, 24);
}

// With ImagesShown false, no DrawImage happens even though the host would supply a bitmap.
TEST(ImageObj, ImagesSwitchedOffShowOnlyTheFrameInASmallBox) {
    TPicDoc d("<img src=a.gif width=20 height=20>", false);
    d.Layout(300);
    TRecordingCanvas canvas(d.M);
    d.Image().Draw(canvas, 0, 0, 20, Font12());
    for (const auto& c : canvas.Calls) EXPECT_EQ(c.find("DrawImage"), std::string::npos) << c;
    // Only the frame's four lines are recorded, so there is neither text nor a picture.
    EXPECT_EQ(canvas.Calls.size(), 4u) << "the four sides of the frame";
}

// Each case is drawn at (0, 0) with its own ImageHeight as bottom, so the box top is 0.
TEST(ImageObj, LinkedImagesBorderAndHitArea) {
    TCacheReset reset;
    for (bool border : {true, false}) {
        TPicDoc d(border ? "<a href=u><img src=a.gif></a>" : "<a href=u><img src=a.gif border=0></a>");
        d.Layout(300);
        TImageObj& img = d.Image();
        TRecordingCanvas canvas(d.M);
        img.Draw(canvas, 0, 0, img.ImageHeight, Font12());
        bool rect = false;
        for (const auto& c : canvas.Calls)
            if (c.rfind("Rectangle 0,0,42,22 pen=FF0000", 0) == 0) rect = true;
        EXPECT_EQ(rect, border);
        // With a border the picture shifts in by one pixel.
        EXPECT_EQ(canvas.Calls[0], border ? "DrawImage 40x20 1,1,41,21" : "DrawImage 40x20 0,0,40,20");
        // The hit area is the picture without its border.
        TImageObj* hit = nullptr;
        int ix = 0, iy = 0;
        // The hit test uses the place recorded by the preceding Draw. With a border the picture
        // covers x 1 to 40, so 40 hits and 41 misses; without one it covers 0 to 39.
        EXPECT_TRUE(PtInObject(d.Images(), border ? 40 : 39, 10, hit, ix, iy)) << border;
        EXPECT_FALSE(PtInObject(d.Images(), border ? 41 : 40, 10, hit, ix, iy)) << border;
    }
}

// In "ab<img>c", the image sits at position 2 and the "c" at 3.
TEST(ImageObj, ImageCountsAndMaps) {
    TCacheReset reset;
    TPicDoc d("ab<img src=a.gif usemap=#nav>c");
    d.Layout(300);
    // GetImageCountAt gives the distance from a position to the next image: 2 from position 0 and
    // 0 at the image itself. Past the last image, or with no images, it gives 9999.
    EXPECT_EQ(GetImageCountAt(d.Images(), 0), 2);
    EXPECT_EQ(GetImageCountAt(d.Images(), 2), 0);
    EXPECT_EQ(GetImageCountAt(d.Images(), 3), 9999);
    EXPECT_EQ(GetImageCountAt(TImageObjList(), 0), 9999);
    int align = -1;
    // GetWidthAt reports the image width at its position and sets align to its VAlign (2,
    // baseline). GetHeightAt gives -1 where no image stands.
    EXPECT_EQ(GetWidthAt(d.Images(), 2, align), 40);
    EXPECT_EQ(align, 2);
    EXPECT_EQ(GetHeightAt(d.Images(), 1, align), -1);

    TRecordingCanvas canvas(d.M);
    // The image is drawn at x 12, so the point (15, 5) gives an image-relative ix of 15 - 12 = 3.
    d.Image().Draw(canvas, 12, 0, 20, Font12());
    int ix, iy, pos;
    bool isMap = true, found = true;
    TMapItem* map = nullptr;
    TFormControlObj* ctl = nullptr;
    EXPECT_TRUE(PtInImage(d.Images(), 15, 5, ix, iy, pos, isMap, found, map, ctl));
    EXPECT_FALSE(found) << "no map of that name: still a hit";
    EXPECT_EQ(ix, 3);
    EXPECT_EQ(pos, 2);
    auto item = std::make_unique<TMapItem>();
    item->MapName = "NAV";
    // The map is registered under the uppercased name that "#nav" reads as, so the same point now
    // finds it.
    TMapItem* nav = d.List.ImageMaps.Add(std::move(item));
    EXPECT_TRUE(PtInImage(d.Images(), 15, 5, ix, iy, pos, isMap, found, map, ctl));
    EXPECT_TRUE(found);
    EXPECT_EQ(map, nav);
}

// The host gives a two-pixel picture whose first pixel matches the colour it reports.
TEST(ImageObj, TransparentPictureDrawsThroughItsMask) {
    TCacheReset reset;
    TRecordingPageHost host;
    TTestDoc d("<img src=k.bmp transp>", TParseCallbacks(), &host);
    d.List.ImagesShown = true;
    host.Bitmaps = [](const std::string&, std::shared_ptr<QImage>& bmp, TColor& color) {
        bmp = std::make_shared<QImage>(2, 1, QImage::Format_RGB32);
        bmp->setPixel(0, 0, qRgb(0, 255, 0));
        bmp->setPixel(1, 0, qRgb(255, 0, 0));
        color = clLime;
    };
    d.Layout(300);
    auto* s = dynamic_cast<TSection*>(d.List[0]);
    TImageObj& img = *s->Images[0];
    // The "transp" attribute reads as Transparent 2 and builds a mask at layout.
    EXPECT_EQ(img.Transparent, 2);
    ASSERT_TRUE(img.Picture.Mask);
    // The canvas keeps the last image handed to DrawImage so its alpha can be checked.
    struct TGrab : TRecordingCanvas {
        using TRecordingCanvas::TRecordingCanvas;
        QImage Last;
        void DrawImage(const QImage& i, const TRect& r, const TRect* src) override {
            Last = i;
            TRecordingCanvas::DrawImage(i, r, src);
        }
    } canvas(d.M);
    img.Draw(canvas, 0, 0, 1, Font12());
    // The pixel of the reported colour comes out fully transparent, while the other stays opaque.
    EXPECT_EQ(qAlpha(canvas.Last.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(canvas.Last.pixel(1, 0)), 255);
}

// The section is laid out at Y 100, with the left float's third field at 120 and the right float's
// at 150. Clearing both drops the first line by 150 - 100 = 50.
TEST(ImageObj, ClearAllMovesBelowTheLowerOfTwoFloats) {
    TTestDoc d("x");
    auto* s = dynamic_cast<TSection*>(d.List[0]);
    ASSERT_TRUE(s);
    s->ClearMode = 3;
    IndentManager im;
    im.Reset(0, 300);
    im.L.push_back(IndentRec{60, 0, 120, 0});
    im.R.push_back(IndentRec{-60, 0, 150, 0});
    int mw = 0, curs = 0;
    const int h = s->DrawLogic(d.M, 100, im, mw, curs);
    ASSERT_GE(s->Lines.size(), 2u);
    EXPECT_EQ(s->Lines[0].LineHt, 50);
    EXPECT_EQ(s->Lines[0].Ln, 0);
    // The section height is the clear distance plus one 12-pixel text line.
    EXPECT_EQ(h, 50 + 12);
    // Left only: 20; right only: 50; nothing to clear on a side without floats.
    for (auto [mode, dist] : {std::pair{1, 20}, std::pair{2, 50}}) {
        s->ClearMode = mode;
        s->DrawLogic(d.M, 100, im, mw, curs);
        EXPECT_EQ(s->Lines[0].LineHt, dist) << mode;
    }
    im.R.clear();
    s->ClearMode = 2;
    // With no right floats, clearing right adds nothing, and the height is just the 12-pixel line.
    EXPECT_EQ(s->DrawLogic(d.M, 100, im, mw, curs), 12);
}
