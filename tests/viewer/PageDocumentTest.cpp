// The page without a window: load, lay out, paint and hit tests, and what the page asks of its
// host (recorded).
#include <gtest/gtest.h>

#include <algorithm>

#include "DocTestUtil.h"
#include "viewer/PageImages.h"
#include "viewer/PageObjects.h"

namespace {

bool Has(const std::vector<std::string>& calls, const std::string& prefix) {
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

struct TCacheReset {
    TCacheReset() { ImageCache().Clear(); }
    ~TCacheReset() { ImageCache().Clear(); }
};

}  // namespace

TEST(PageDocument, LoadLayOutPaintAndAskAboutPoints) {
    TTestDoc d("<a name=top></a><p>first <a href=\"x.htm\">link</a><p>second");
    d.Layout(300);
    EXPECT_GT(d.Height, 0);
    TRecordingCanvas canvas(d.M);
    d.Paint(canvas, TRect{0, 0, 300, 300}, 0, 300, 0);
    EXPECT_FALSE(canvas.Calls.empty());
    int top = -1;
    EXPECT_TRUE(d.AnchorTop("#TOP", top));
    EXPECT_EQ(top, 0);
    EXPECT_FALSE(d.AnchorTop("nowhere", top));
    // "first " is 6 characters of 6 pixels: the link starts at x 36.
    const TSection* s = nullptr;
    for (int i = 0; i < d.List.Count() && !s; ++i)
        if (auto* t = dynamic_cast<TSection*>(d.List[i]); t && t->Text.rfind("first", 0) == 0) s = t;
    ASSERT_TRUE(s) << d.Tree();
    const int y = s->Top + 2;
    TUrlTarget link;
    TFormControlObj* control = nullptr;
    EXPECT_TRUE(d.LinkAt(d.M, 40, y, link, control));
    EXPECT_EQ(link.URL, "x.htm");
    EXPECT_FALSE(d.LinkAt(d.M, 10, y, link, control));
    EXPECT_EQ(d.PositionAt(d.M, 1, y), s->FirstPos);
    int ix = 0, iy = 0;
    EXPECT_EQ(d.ImageAt(40, y, ix, iy), nullptr);

    // A new load replaces the page and its anchors.
    d.LoadText("<p>other");
    EXPECT_FALSE(d.AnchorTop("top", top));
}

TEST(PageDocument, TheHostIsAskedForPicturesPathsControlsAndRepainting) {
    TCacheReset reset;
    const std::string html = "<body background=\"bg.bmp\"><img src=\"a.bmp\"><form><input type=text></form>";
    {
        // A host that gives no pictures: names become file names through it.
        TRecordingPageHost host;
        host.Paths = [](const std::string& s) { return "/nonexistent/" + s; };
        TTestDoc d(html, TParseCallbacks(), &host);
        EXPECT_TRUE(Has(host.Calls, "InvalidateAll")) << "the background colour was applied";
        d.List.ImagesShown = true;
        d.List.GetBackgroundImage();
        d.Layout(300);
        EXPECT_TRUE(Has(host.Calls, "ExpandFilename \"bg.bmp\""));
        EXPECT_TRUE(Has(host.Calls, "ExpandFilename \"a.bmp\""));
        EXPECT_FALSE(Has(host.Calls, "BitmapRequest"));
        TRecordingCanvas canvas(d.M);
        d.Paint(canvas, TRect{0, 0, 300, 300}, 0, 300, 0);
        EXPECT_TRUE(Has(host.Calls, "ShowControl "));
        d.List.SetScrollY(5);
        EXPECT_EQ(host.Calls.back(), "HideControls");
    }
    {
        // A host that gives pictures gets the names as written.
        TRecordingPageHost host;
        host.Bitmaps = [](const std::string&, std::shared_ptr<QImage>& bmp, TColor&) {
            bmp = std::make_shared<QImage>(8, 4, QImage::Format_RGB32);
            bmp->fill(Qt::blue);
        };
        TTestDoc d(html, TParseCallbacks(), &host);
        d.List.ImagesShown = true;
        d.Layout(300);
        EXPECT_TRUE(Has(host.Calls, "BitmapRequest \"a.bmp\""));
        EXPECT_FALSE(Has(host.Calls, "ExpandFilename"));
    }
}
