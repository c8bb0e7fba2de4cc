// Drawing helpers on real images.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>

#include "widgets/VCLUtils.h"

namespace {
QColor At(const QImage& img, int x, int y) { return img.pixelColor(x, y); }
}  // namespace

// A 1-pixel-high rect is asked for 64 colours. The test expects every pixel in the end colour,
// blue, so no band gets a row and the whole rect is the remainder strip.
TEST(FillGradient, OnePixelHighRectIsFilledByTheEndColourRemainder) {
    QImage img(10, 1, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    VCLUtils::FillGradient(p, Rect(0, 0, 10, 1), clRed, clBlue, 0, 64);
    p.end();
    for (int x = 0; x < 10; ++x) EXPECT_EQ(At(img, x, 0), QColor(0, 0, 255)) << x;
}

TEST(FillGradient, BandsRunFromStartToEndAndTheRemainderTakesTheEndColour) {
    QImage img(4, 10, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // 3 bands of 3 rows and one remaining row.
    VCLUtils::FillGradient(p, Rect(0, 0, 4, 10), RGB(0, 0, 0), RGB(200, 100, 0), 0, 3);
    p.end();
    // Band k starts at row 3k: the start colour, then half-way at (200,100,0)/2 = (100,50,0), then
    // the end colour. Row 9 is the remainder and takes the end colour again.
    EXPECT_EQ(At(img, 0, 0), QColor(0, 0, 0));
    EXPECT_EQ(At(img, 0, 3), QColor(100, 50, 0));
    EXPECT_EQ(At(img, 0, 6), QColor(200, 100, 0));
    EXPECT_EQ(At(img, 0, 9), QColor(200, 100, 0));
}

TEST(FillGradient, RightToLeftBeginsAtTheEndColourAndEndsInTheStartColour) {
    QImage img(5, 2, QImage::Format_RGB32);
    QPainter p(&img);
    // Direction 3 runs right to left over a 5-pixel width with 2 colours. This gives 2-pixel
    // strips from the end colour at x 0 toward the start colour, and the fifth column is the
    // remainder.
    VCLUtils::FillGradient(p, Rect(0, 0, 5, 2), RGB(255, 0, 0), RGB(0, 0, 255), 3, 2);
    p.end();
    EXPECT_EQ(At(img, 0, 0), QColor(0, 0, 255));  // begins at the end colour
    EXPECT_EQ(At(img, 2, 0), QColor(255, 0, 0));
    EXPECT_EQ(At(img, 4, 0), QColor(255, 0, 0));  // remainder strip: start colour
}

TEST(FillGradient, FewerThanTwoColoursFillWithTheStartColour) {
    QImage img(3, 3, QImage::Format_RGB32);
    QPainter p(&img);
    // One colour is fewer than two, so the rect is solid start colour (lime), checked at its far
    // corner.
    VCLUtils::FillGradient(p, Rect(0, 0, 3, 3), clLime, clRed, 0, 1);
    p.end();
    EXPECT_EQ(At(img, 2, 2), QColor(0, 255, 0));
}

TEST(EllipsizeText, FittingTextIsUnchangedAndTooNarrowGivesDots) {
    QFont f("Liberation Sans", 10);
    QFontMetrics fm(f);
    EXPECT_EQ(VCLUtils::EllipsizeText("Hello", fm, 1000), "Hello");
    // Even at width 0 the result is the dots, never an empty string.
    EXPECT_EQ(VCLUtils::EllipsizeText("W", fm, 0), "...");
    // The limit allows "A rather..." plus one pixel, so the result must end in dots and fit within
    // that width.
    std::string s = VCLUtils::EllipsizeText("A rather long caption", fm, fm.horizontalAdvance("A rather...") + 1);
    EXPECT_EQ(s.substr(s.size() - 3), "...");
    EXPECT_LE(fm.horizontalAdvance(QString::fromStdString(s)), fm.horizontalAdvance("A rather...") + 1);
}

TEST(CopyBitmapCell, CutsCellsAndAnIndexBeyondGivesAnEmptyCell) {
    QImage src(30, 10, QImage::Format_ARGB32);
    src.fill(Qt::red);
    QPainter p(&src);
    p.fillRect(10, 0, 10, 10, Qt::green);
    p.end();
    // Three cells across 30 pixels make 10-pixel cells, and cell 1 is the green middle one.
    QImage c1 = VCLUtils::CopyBitmapCell(src, 3, 1, 1);
    EXPECT_EQ(c1.size(), QSize(10, 10));
    EXPECT_EQ(c1.pixelColor(5, 5), QColor(Qt::green));
    // A cell number past the three cells gives a cell of the same size that is fully transparent.
    QImage beyond = VCLUtils::CopyBitmapCell(src, 3, 0, 7);
    EXPECT_EQ(beyond.size(), QSize(10, 10));
    EXPECT_EQ(qAlpha(beyond.pixel(5, 5)), 0);
}

TEST(StretchBitmapTransparent, DefaultColourIsTheBottomLeftPixelAndItsPixelsAreSeeThrough) {
    QImage bmp(4, 4, QImage::Format_RGB32);
    bmp.fill(Qt::blue);
    bmp.setPixelColor(0, 3, Qt::red);
    bmp.setPixelColor(2, 1, Qt::red);
    QImage dest(4, 4, QImage::Format_RGB32);
    dest.fill(Qt::white);
    QPainter p(&dest);
    // clDefault takes the bottom-left pixel (0,3), which is red, as the see-through colour, so
    // every red pixel shows the white below.
    VCLUtils::DrawBitmapWholeTransparent(p, 0, 0, bmp, clDefault);
    p.end();
    EXPECT_EQ(dest.pixelColor(0, 3), QColor(Qt::white));
    EXPECT_EQ(dest.pixelColor(2, 1), QColor(Qt::white));
    EXPECT_EQ(dest.pixelColor(1, 1), QColor(Qt::blue));
}

TEST(WaitCursor, NestsAndAnExtraEndLeavesTheCounterAtZero) {
    // Begin and End are counted. The hourglass stays until the count is back to 0, and an End at 0
    // leaves the count there.
    VCLUtils::BeginWaitCursor();
    VCLUtils::BeginWaitCursor();
    EXPECT_EQ(ScreenCursor(), crHourGlass);
    VCLUtils::EndWaitCursor();
    EXPECT_EQ(ScreenCursor(), crHourGlass);
    VCLUtils::EndWaitCursor();
    EXPECT_EQ(ScreenCursor(), crDefault);
    VCLUtils::EndWaitCursor();
    EXPECT_EQ(VCLUtils::WaitCursorCount(), 0);
    EXPECT_EQ(ScreenCursor(), crDefault);
}

TEST(ScreenFocusFrame, DrawingTheSameFrameAgainErasesIt) {
    // The test expects the second identical call to remove the first frame, leaving none shown.
    VCLUtils::DrawScreenFocusFrame(Rect(10, 10, 110, 40), 3);
    EXPECT_TRUE(VCLUtils::ScreenFocusFrameShown());
    VCLUtils::DrawScreenFocusFrame(Rect(10, 10, 110, 40), 3);
    EXPECT_FALSE(VCLUtils::ScreenFocusFrameShown());
}

TEST(KitCursors, HandCursorsAreRegisteredByNumber) {
    // Once registered, the kit cursor numbers and the standard ones map to Qt cursor shapes.
    KitConst::RegisterCursors();
    EXPECT_EQ(CursorFor(KitConst::crKitHand).shape(), Qt::PointingHandCursor);
    EXPECT_EQ(CursorFor(KitConst::crKitDragHand).shape(), Qt::ClosedHandCursor);
    EXPECT_EQ(CursorFor(crNoDrop).shape(), Qt::ForbiddenCursor);
    EXPECT_EQ(CursorFor(crVSplit).shape(), Qt::SplitVCursor);
}
