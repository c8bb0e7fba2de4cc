// The image view: the view limits, the zoom rules of the mouse, the interaction rules,
// selections (rectangle, polygon, ellipse) and what it paints.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <set>

#include "ImxTestUtil.h"
#include "imaging/ui/ImxView.h"

namespace {

// A 105 x 105 view (a 101 x 101 client area inside its frame) showing a w x h gradient.
struct TViewFixture {
    TImxView View;
    TViewFixture(int w, int h) {
        View.Assign(MakePicture(w, h, [](int x, int y) { return RGB(x % 256, y % 256, (x * 7 + y) % 256); }));
    }
};

void Send(QWidget* w, QEvent::Type type, QPoint client, Qt::MouseButton button,
          Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPoint at = client + QPoint(2, 2);   // the frame
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, mods);
    QApplication::sendEvent(w, &e);
}

void Click(QWidget* w, QPoint client, Qt::MouseButton button = Qt::LeftButton) {
    Send(w, QEvent::MouseButtonPress, client, button);
    Send(w, QEvent::MouseButtonRelease, client, button);
}

void Drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Send(w, QEvent::MouseButtonPress, from, Qt::LeftButton, mods);
    const QPoint at = to + QPoint(2, 2);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton, mods);
    QApplication::sendEvent(w, &move);
    Send(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, mods);
}

}  // namespace

TEST(ImxView, TheViewStaysWithinThePicture) {
    TViewFixture f(200, 100);
    TImxView& v = f.View;
    EXPECT_EQ(v.ClientWidth(), 101);
    EXPECT_EQ(v.MaxX(), 99);
    EXPECT_EQ(v.MaxY(), 0) << "the picture is as low as the client area";
    v.SetViewX(500);
    EXPECT_EQ(v.ViewX(), 99);
    v.SetViewX(-5);
    EXPECT_EQ(v.ViewX(), 0);
    v.SetViewXY(40, 40);
    EXPECT_EQ(v.ViewX(), 40);
    EXPECT_EQ(v.ViewY(), 0);
    // A smaller zoom cuts the view back to the new limit, and tells so.
    std::vector<int> changes;
    v.OnViewChange = [&](TObject*, int change) { changes.push_back(change); };
    v.SetZoom(60);
    EXPECT_EQ(v.MaxX(), 19);
    EXPECT_EQ(v.ViewX(), 19);
    EXPECT_EQ(changes, (std::vector<int>{0, 1}));

    // A zoomed picture that fits the control: no view to move, no scroll bars.
    TViewFixture small(100, 100);
    small.View.SetScrollBars(true);
    EXPECT_EQ(small.View.MaxX(), 0);
    EXPECT_EQ(small.View.MaxY(), 0);
    for (QScrollBar* bar : small.View.findChildren<QScrollBar*>()) EXPECT_TRUE(bar->isHidden());
    // Larger than the control: both bars, and the client area shrinks by them.
    small.View.SetZoom(300);
    for (QScrollBar* bar : small.View.findChildren<QScrollBar*>()) EXPECT_FALSE(bar->isHidden());
    EXPECT_LT(small.View.ClientWidth(), 101);
    EXPECT_EQ(small.View.MaxX(), 300 - small.View.ClientWidth());
}

TEST(ImxView, ZoomsBelowOneAreIgnored) {
    TViewFixture f(20, 20);
    int changes = 0;
    f.View.OnViewChange = [&](TObject*, int) { ++changes; };
    for (int z : {0, -3, 100}) f.View.SetZoom(z);
    EXPECT_EQ(f.View.Zoom(), 100);
    EXPECT_EQ(changes, 0);
    // Coordinates convert through the zoom.
    f.View.SetZoom(200);
    EXPECT_EQ(f.View.XScr2Bmp(9), 4) << "Round(4.5) goes to the even neighbour";
    EXPECT_EQ(f.View.XScr2Bmp(11), 6);
}

TEST(ImxView, MouseClicksStepTheZoom) {
    struct Case {
        int From;
        Qt::MouseButton Button;
        int To;
    };
    const Case cases[] = {
        {75, Qt::LeftButton, 100},  {100, Qt::LeftButton, 200}, {1, Qt::LeftButton, 2},
        {33, Qt::LeftButton, 50},   {100, Qt::RightButton, 75}, {2, Qt::RightButton, 2},
        {300, Qt::RightButton, 200}, {150, Qt::RightButton, 100}, {40, Qt::RightButton, 33},
    };
    for (const Case& c : cases) {
        TViewFixture f(400, 400);
        f.View.SetMouseInteract(miZoom);
        f.View.SetZoom(c.From);
        Click(&f.View, QPoint(0, 0), c.Button);
        EXPECT_EQ(f.View.Zoom(), c.To) << "from " << c.From << (c.Button == Qt::LeftButton ? " in" : " out");
    }
    // A drag is no click: with scrolling it moves the view and keeps the zoom.
    TViewFixture f(400, 400);
    f.View.SetMouseInteract(miZoom | miScroll);
    Drag(&f.View, QPoint(50, 50), QPoint(20, 30));
    EXPECT_EQ(f.View.Zoom(), 100);
    EXPECT_EQ(f.View.ViewX(), 30);
    EXPECT_EQ(f.View.ViewY(), 20);
}

TEST(ImxView, AddingAnInteractionDropsThoseThatExcludeIt) {
    struct Case {
        TIEMouseInteract Before, Set, After;
    };
    const Case cases[] = {
        {miZoom, miZoom | miSelectPolygon, miSelectPolygon},
        {miSelectPolygon, miSelectPolygon | miScroll, miScroll},
        {miZoom | miScroll, miZoom | miScroll | miSelect, miZoom | miSelect},
        {miSelectCircle, miSelectCircle | miZoom, miZoom},
        {miZoom | miSelect, miZoom | miSelect | miSelectZoom, miZoom | miSelectZoom},
        {miSelect, miSelect | miZoom, miSelect | miZoom},
        {miZoom | miScroll, miZoom, miZoom},
    };
    for (const Case& c : cases) {
        TImxView v;
        v.SetMouseInteract(c.Before);
        v.SetMouseInteract(c.Set);
        EXPECT_EQ(v.MouseInteract(), c.After) << c.Before << " + " << c.Set;
    }
}

TEST(ImxView, RectangleSelectionsAreInPictureCoordinatesAndNeverEmpty) {
    TViewFixture f(100, 100);
    TImxView& v = f.View;
    v.Select(10, 10, 10, 40);
    v.Select(10, 10, 40, 10);
    EXPECT_FALSE(v.HasSelection());
    EXPECT_EQ(v.SelX1(), -1);
    // Dragged at 200 %: corners ordered, halved into picture pixels, clamped to the picture.
    v.SetZoom(200);
    v.SetMouseInteract(miSelect);
    Drag(&v, QPoint(60, 80), QPoint(20, 400));
    ASSERT_TRUE(v.HasSelection());
    EXPECT_EQ(v.SelX1(), 10);
    EXPECT_EQ(v.SelY1(), 40);
    EXPECT_EQ(v.SelX2(), 30);
    EXPECT_EQ(v.SelY2(), 50);
    EXPECT_EQ(v.PolySelCount(), 4);
    // The processing component works on that selection only.
    TImxProc proc;
    proc.AutoUndo = false;
    proc.SetAttachedImx(&v);
    const TBitmap before = v.Bitmap();
    proc.Negative();
    EXPECT_EQ(v.Bitmap().Pixel(10, 40), before.Pixel(10, 40) ^ 0xFFFFFF);
    EXPECT_EQ(v.Bitmap().Pixel(30, 50), before.Pixel(30, 50) ^ 0xFFFFFF);
    EXPECT_EQ(v.Bitmap().Pixel(31, 50), before.Pixel(31, 50));
    EXPECT_EQ(v.Bitmap().Pixel(9, 40), before.Pixel(9, 40));
    // A new zoom removes the selection.
    v.SetZoom(100);
    EXPECT_FALSE(v.HasSelection());
}

TEST(ImxView, ADoubleClickEndsAPolygonWithoutADuplicatePoint) {
    TViewFixture f(100, 100);
    TImxView& v = f.View;
    v.SetMouseInteract(miSelectPolygon);
    Click(&v, QPoint(10, 10));
    Click(&v, QPoint(60, 15));
    // The double click: a first click, then the second press arrives as a double click (as the
    // widgets get it), or as a press followed by the double click.
    Click(&v, QPoint(30, 70));
    Send(&v, QEvent::MouseButtonDblClick, QPoint(30, 70), Qt::LeftButton);
    Send(&v, QEvent::MouseButtonRelease, QPoint(30, 70), Qt::LeftButton);
    std::vector<TPoint> pts = v.PolySelPoints();
    EXPECT_EQ(pts.size(), 3u);
    v.Deselect();
    Click(&v, QPoint(10, 10));
    Click(&v, QPoint(60, 15));
    Click(&v, QPoint(30, 70));
    Send(&v, QEvent::MouseButtonPress, QPoint(30, 70), Qt::LeftButton);
    Send(&v, QEvent::MouseButtonDblClick, QPoint(30, 70), Qt::LeftButton);
    Send(&v, QEvent::MouseButtonRelease, QPoint(30, 70), Qt::LeftButton);
    pts = v.PolySelPoints();
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[2], (TPoint{30, 70}));
    EXPECT_EQ(v.SelX1(), 10);
    EXPECT_EQ(v.SelY2(), 70);
    // The polygon is finished: the next click starts a new one.
    Click(&v, QPoint(5, 5));
    EXPECT_EQ(v.PolySelCount(), 1);
}

TEST(ImxView, AnEllipseSelectionIsARingOfPointsAroundTheDownPoint) {
    TViewFixture f(100, 100);
    TImxView& v = f.View;
    v.SetMouseInteract(miSelectCircle);
    Drag(&v, QPoint(50, 50), QPoint(70, 60));   // rx 20, ry 10
    const std::vector<TPoint> pts = v.PolySelPoints();
    EXPECT_EQ(pts.size(), size_t(int(10 * 2 * 3.14159265358979) / 4));
    EXPECT_EQ(v.SelX1(), 30);
    EXPECT_EQ(v.SelX2(), 70);
    EXPECT_EQ(v.SelY1(), 40);
    EXPECT_EQ(v.SelY2(), 60);
    // With Ctrl the ellipse is a circle of the larger radius.
    Drag(&v, QPoint(50, 50), QPoint(70, 60), Qt::ControlModifier);
    EXPECT_EQ(v.SelY1(), 30);
    EXPECT_EQ(v.SelY2(), 70);
}

TEST(ImxView, PaintsThePictureExactlyAtFullSize) {
    TViewFixture f(40, 30);
    TImxView& v = f.View;
    v.SetBackground(clBlue);
    const QImage shown = v.ClientImage();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(FromQColor(shown.pixelColor(x, y)), v.Bitmap().Pixel(x, y)) << x << "," << y;
    EXPECT_EQ(FromQColor(shown.pixelColor(40, 0)), clBlue) << "the strip right of the picture";
    EXPECT_EQ(FromQColor(shown.pixelColor(0, 30)), clBlue) << "the strip below it";
    // Scrolled at 200 %: each picture pixel covers two by two.
    TViewFixture big(200, 200);
    big.View.SetZoom(200);
    big.View.SetViewXY(20, 10);
    const QImage zoomed = big.View.ClientImage();
    EXPECT_EQ(FromQColor(zoomed.pixelColor(0, 0)), big.View.Bitmap().Pixel(10, 5));
    EXPECT_EQ(FromQColor(zoomed.pixelColor(1, 1)), big.View.Bitmap().Pixel(10, 5));
    EXPECT_EQ(FromQColor(zoomed.pixelColor(2, 0)), big.View.Bitmap().Pixel(11, 5));
    TBitmap part;
    big.View.PaintTo(part);
    EXPECT_EQ(part.Width(), 101);
    EXPECT_EQ(part.Pixel(3, 2), big.View.Bitmap().Pixel(11, 6));
    // Centred: in the middle, with the border in the background colour.
    v.SetCenter(true);
    EXPECT_EQ(v.OffsetX(), 30);
    EXPECT_EQ(v.OffsetY(), 35);
    const QImage centred = v.ClientImage();
    EXPECT_EQ(FromQColor(centred.pixelColor(30, 35)), v.Bitmap().Pixel(0, 0));
    EXPECT_EQ(FromQColor(centred.pixelColor(29, 35)), clBlue);
    EXPECT_EQ(FromQColor(centred.pixelColor(30, 34)), clBlue);
    EXPECT_EQ(v.XScr2Bmp(35), 5);
}

TEST(ImxView, TheFilteredZoomWaitsUntilTheViewIsStill) {
    TImxView v;
    v.Assign(MakePicture(20, 20, [](int x, int y) { return (x + y) % 2 ? clBlack : clWhite; }));
    v.SetZoomFilter(rfTriangle);
    v.DelayZoomFilter = true;
    v.SetZoom(400);
    const auto colours = [&v] {
        const QImage img = v.ClientImage();
        std::set<QRgb> seen;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) seen.insert(img.pixel(x, y));
        return seen.size();
    };
    EXPECT_EQ(colours(), 2u) << "plain stretching right after the zoom";
    v.TimerTick();
    EXPECT_EQ(colours(), 2u);
    v.TimerTick();
    EXPECT_GT(colours(), 2u) << "filtered once the view stood still for two ticks";
}

TEST(ImxView, TheSelectionOutlineMovesWithTheTimer) {
    TViewFixture f(100, 100);
    TImxView& v = f.View;
    v.SelColor1 = clRed;
    v.SelColor2 = clLime;
    v.Select(10, 10, 50, 50);
    const QImage first = v.ClientImage();
    // Along the top edge: three pixels of one colour, three of the other.
    EXPECT_EQ(FromQColor(first.pixelColor(10, 10)), clRed);
    EXPECT_EQ(FromQColor(first.pixelColor(12, 10)), clRed);
    EXPECT_EQ(FromQColor(first.pixelColor(13, 10)), clLime);
    EXPECT_EQ(FromQColor(first.pixelColor(20, 20)), v.Bitmap().Pixel(20, 20)) << "the inside is left alone";
    v.TimerTick();
    EXPECT_EQ(v.SelPhase(), 1);
    EXPECT_EQ(FromQColor(v.ClientImage().pixelColor(12, 10)), clLime);
    v.SetAnimatedSel(false);
    v.TimerTick();
    EXPECT_EQ(v.SelPhase(), 1);
}

TEST(ImxView, FitAndZoomToTheSelection) {
    TViewFixture f(200, 100);
    TImxView& v = f.View;
    v.Fit();
    EXPECT_EQ(v.Zoom(), 52);   // min(105 / 1, 105 / 2)
    v.SetZoom(100);
    v.Select(20, 10, 44, 34);   // picture 20..44 x 10..34: 25 pixels a side
    v.ZoomSelection();
    EXPECT_EQ(v.Zoom(), 420);
    EXPECT_FALSE(v.HasSelection());
    EXPECT_EQ(v.ViewX(), 84);
    EXPECT_EQ(v.ViewY(), 42);
    // Zooming at a point brings that point to the middle.
    v.SetZoom(100);
    v.SetViewXY(0, 0);
    v.ZoomAt(100, 50, 200);
    EXPECT_EQ(v.ViewX(), 150);
    EXPECT_EQ(v.ViewY(), 50);
}

TEST(ImxView, TheCursorsAreRegistered) {
    TImxView v;
    for (TCursor c = crZoomMeno; c <= crCroce2; ++c) {
        const QCursor cur = CursorFor(c);
        EXPECT_EQ(cur.shape(), Qt::BitmapCursor) << c;
        EXPECT_EQ(cur.pixmap().size(), QSize(32, 32)) << c;
    }
    EXPECT_EQ(v.cursor().shape(), Qt::BitmapCursor);
}
