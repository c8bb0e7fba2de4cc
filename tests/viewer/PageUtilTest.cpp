// Renderer helpers: names and URLs, image map areas, indents, fonts and the test canvas.
#include <gtest/gtest.h>

#include "viewer/PageFonts.h"
#include "viewer/PagePaths.h"
#include "viewer/PageUtil.h"
#include "viewer/TestCanvas.h"

// Each row gives the input and the string expected after decoding it in place.
TEST(DecodePercent, DecodesOnceAndNeverRaises) {
    struct {
        const char* In;
        const char* Out;
    } rows[] = {
        {"a%20b", "a b"},
        {"a%2541", "a%41"},          // nothing is decoded twice
        {"a%zz", "a%zz"},            // a bad escape stays literal
        {"a%2", "a%2"},              // too short at the end
        {"a%00b", "a%00b"},          // no NUL enters a name
        {"%41bc", "%41bc"},          // a name that begins with '%' stays unchanged
        {"x%e9%E9", "x\xE9\xE9"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& r : rows) {
        std::string s = r.In;
        EXPECT_NO_THROW(DecodePercent(s));
        EXPECT_EQ(s, r.Out) << r.In;
    }
}

// Only file URLs are turned into paths, and their host "localhost" is dropped. A name without a
// scheme is decoded only; a name starting with '%' stays as it is.
TEST(HTMLToDos, FileUrlsBecomeLinuxPaths) {
    struct {
        const char* In;
        const char* Out;
    } rows[] = {
        {"file:///home/a%20b/c.htm", "/home/a b/c.htm"},
        {"FILE:///tmp/x.htm", "/tmp/x.htm"},
        {"file://localhost/tmp/x.htm", "/tmp/x.htm"},
        {"a%20b.htm", "a b.htm"},                 // no '/': only decoded
        {"images/pic.gif", "images/pic.gif"},
        {"%7Euser/x.htm", "%7Euser/x.htm"},
    };
    for (const auto& r : rows) EXPECT_EQ(HTMLToDos(r.In), r.Out) << r.In;
    // Only a path beginning with '/' is joined to the server root; a relative path comes back
    // unchanged.
    EXPECT_EQ(HTMLServerToDos("/img/a.gif", "/srv/site/"), "/srv/site/img/a.gif");
    EXPECT_EQ(HTMLServerToDos("img/a.gif", "/srv/site"), "img/a.gif");
}

// Joining resolves "." and "..". An absolute second path replaces the base, and ".." above the
// root stays at the root. A relative base stays relative. Any URL that is not a file URL gives an
// empty path.
TEST(PagePaths, JoinAndFileUrls) {
    EXPECT_EQ(JoinPath("/home/u/site", "img/../pics/./a.gif"), "/home/u/site/pics/a.gif");
    EXPECT_EQ(JoinPath("/home/u/site/", "/etc/x"), "/etc/x");
    EXPECT_EQ(JoinPath("/a", "../../b"), "/b");
    EXPECT_EQ(JoinPath("rel", "x"), "rel/x");
    EXPECT_EQ(PathToFileURL("/tmp/a b.htm"), "file:///tmp/a%20b.htm");
    EXPECT_EQ(FileURLToPath("file:///tmp/a%20b.htm"), "/tmp/a b.htm");
    EXPECT_EQ(FileURLToPath("http://host/x"), "");
}

namespace {
// Builds an area's attribute list from symbol and text pairs, with 0 in the middle field of each
// attribute.
TAttributeList Area(std::initializer_list<std::pair<TSymb, std::string>> attrs) {
    TAttributeList list;
    for (const auto& [sym, text] : attrs) list.Add(std::make_unique<TAttribute>(TAttribute{sym, 0, text}));
    return list;
}
}  // namespace

TEST(TMapItem, AreasHitTest) {
    TMapItem map;
    // The three-number rectangle is rejected, so four areas remain. Areas are tried in order, and
    // the first that contains the point decides.
    map.AddArea(Area({{ShapeAttrSy, "circle"}, {CoordsAttrSy, "10,10,5"}, {HrefAttrSy, "circle.htm"}}));
    map.AddArea(Area({{CoordsAttrSy, "1,2,3"}, {HrefAttrSy, "ignored.htm"}}));   // too few for a rectangle
    map.AddArea(Area({{HrefAttrSy, "x"}, {NoHrefAttrSy, ""}, {CoordsAttrSy, "20, 0, 29 ,9"}}));
    map.AddArea(Area({{ShapeAttrSy, "RECT"}, {CoordsAttrSy, "0,0,40,40"}, {HrefAttrSy, "rect.htm"}, {TargetAttrSy, "f"}}));
    map.AddArea(Area({{ShapeAttrSy, "poly"}, {CoordsAttrSy, "50,0,60,10,50,20"}, {HrefAttrSy, "poly.htm"}}));
    ASSERT_EQ(map.Areas.size(), 4u);
    TUrlTarget t;
    // Every edge is inside: (15,10) lies on the circle's radius and (40,40) on the rectangle's far
    // corner. The NOHREF area at 20..29 stops the search with no link, before the rectangle is
    // reached.
    ASSERT_TRUE(map.GetURL(10, 10, t));
    EXPECT_EQ(t.URL, "circle.htm");
    ASSERT_TRUE(map.GetURL(15, 10, t));   // on the radius
    EXPECT_EQ(t.URL, "circle.htm");
    ASSERT_TRUE(map.GetURL(15, 15, t));   // outside the disc, inside the rectangle
    EXPECT_EQ(t.URL, "rect.htm");
    EXPECT_EQ(t.Target, "f");
    EXPECT_FALSE(map.GetURL(25, 5, t));   // NOHREF wins even over the later rectangle
    ASSERT_TRUE(map.GetURL(40, 40, t));   // x2 and y2 are inside
    ASSERT_TRUE(map.GetURL(52, 10, t));
    EXPECT_EQ(t.URL, "poly.htm");
    EXPECT_FALSE(map.GetURL(59, 18, t));
    EXPECT_FALSE(map.GetURL(41, 41, t));
}

// After Reset, SetLevel makes two list levels at 35 and 70. Setting level 0 from y 50 drops them,
// but ImageBottom still reports 49.
TEST(IndentManagerBasic, FloatsAndListLevels) {
    IndentManagerBasic im;
    im.Reset(0, 400);
    im.SetLevel(10, 2);
    ASSERT_EQ(im.L.size(), 2u);
    EXPECT_EQ(im.L[0].X, 35);
    EXPECT_EQ(im.L[1].X, 70);
    EXPECT_EQ(im.LeftIndent(10), 70);
    im.SetLevel(50, 0);
    EXPECT_TRUE(im.L.empty()) << "left levels are dropped";
    EXPECT_EQ(im.LeftIndent(60), 0);
    EXPECT_EQ(im.ImageBottom(), 49) << "their bottom stays";

    im.Clear();
    // The side-1 entry narrows the left by 50 while y is below 100, and the side-3 entry narrows
    // the right by 30 while y is below 40. The side-2 entry changes nothing. GetClearY gives one
    // past each bottom: 101 and 41.
    im.Update(0, 50, 1, 100);
    im.Update(0, 30, 3, 40);
    im.Update(0, 30, 2, 40);   // neither side: nothing
    EXPECT_EQ(im.LeftIndent(99), 50);
    EXPECT_EQ(im.LeftIndent(100), 0);
    EXPECT_EQ(im.RightSide(39), 370);
    EXPECT_EQ(im.ImageBottom(), 100);
    int cl, cr;
    im.GetClearY(cl, cr);
    EXPECT_EQ(cl, 101);
    EXPECT_EQ(cr, 41);
}

TEST(SelTextCount, SkipsObjectMarkers) {
    SelTextCount c;
    // Five bytes with two marker bytes count as 3 characters. AddTextCR adds 2, giving 5.
    c.AddText("a\x04" "b\x02" "c", 5);
    c.AddTextCR(nullptr, 0);
    EXPECT_EQ(c.Terminate(), 5);
}

// Point sizes scale by the default size over 12: 24 × 10 / 12 = 20 and 12 × 10 / 12 = 10. With
// FixedPitch set, ApplyDefaults takes the preformatted font name and the colour passed in.
TEST(TMyFont, SizesFollowTheDocumentDefaultSize) {
    TFontDefaults d;
    d.FontSize = 10;
    TMyFont f;
    f.SetPointSize(d, 24);
    EXPECT_EQ(f.Size, 20);
    f.SetPointSize(d, 12);
    EXPECT_EQ(f.Size, 10);
    f.FixedPitch = true;
    d.PreFontName = "Liberation Mono";
    f.ApplyDefaults(d, clRed);
    EXPECT_EQ(f.Name, "Liberation Mono");
    EXPECT_EQ(f.Color, clRed);
}

// The entries start at positions 0, 5 and 9. An entry covers its position up to the next start, so
// 4 belongs to the first and 20 to the last.
TEST(TFontList, EntriesByPosition) {
    TFontList list;
    TMyFont f;
    list.Add(std::make_unique<TFontObj>(f, 0));
    list.Add(std::make_unique<TFontObj>(f, 5));
    list.Add(std::make_unique<TFontObj>(f, 9));
    int i, overhang;
    EXPECT_EQ(list.EntryAt(4, i), list[0]);
    EXPECT_EQ(list.EntryAt(5, i), list[1]);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(list.FontAt(20, overhang), list[2]);
    // From 6 the run ends at the next start, 9, giving 3. From 10 it runs to the limit 30, giving
    // 20.
    EXPECT_EQ(list.RunLengthAt(6, 30), 3);
    EXPECT_EQ(list.RunLengthAt(10, 30), 20);
}

TEST(TestCanvas, RecordsDrawCallsAndWrapsText) {
    TFixedTextMeasurer m;
    TRecordingCanvas c(m);
    c.Font.Size = 12;
    // Leading blanks are skipped. Width 60 holds 10 characters, so "one two " fits and "three four
    // " moves to y 12.
    WrapText(c, 0, 0, 60, 30, "  one two three four  ");
    ASSERT_EQ(c.Calls.size(), 2u);
    EXPECT_EQ(c.Calls[0].rfind("TextRect 0,0,60,30 0,0 \"one two \"", 0), 0u) << c.Calls[0];
    EXPECT_EQ(c.Calls[1].rfind("TextRect 0,0,60,30 0,12 \"three four \"", 0), 0u) << c.Calls[1];
    c.Calls.clear();
    // A control frame is drawn with five calls.
    FormControlRect(c, 0, 0, 20, 10, true);
    EXPECT_EQ(c.Calls.size(), 5u);
    EXPECT_NE(c.Calls[1].find("Line 0,9-0,0 pen=C0C0C0/2"), std::string::npos) << c.Calls[1];
}
