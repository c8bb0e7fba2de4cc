#include <gtest/gtest.h>

#include <memory>

#include "ImxTestUtil.h"
#include "imaging/ImxProc.h"

namespace {
// Stands in for the image view: a bitmap, a background and a selection set by the test.
class TStandInView : public TImxViewLink {
public:
    TBitmap Bmp;
    TColor Back = clWhite;
    bool HasSelection = false;
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    std::vector<TPoint> Polygon;
    int Updates = 0, ImageChanges = 0;

    TBitmap& ViewBitmap() override { return Bmp; }
    TColor Background() const override { return Back; }
    void SetBackground(TColor c) override { Back = c; }
    // Hands the stored rectangle and polygon out through the out-parameters; HasSelection decides
    // whether they count as a selection.
    bool ViewSelection(int& x1, int& y1, int& x2, int& y2, std::vector<TPoint>& polygon) override {
        x1 = X1, y1 = Y1, x2 = X2, y2 = Y2;
        polygon = Polygon;
        return HasSelection;
    }
    void ViewUpdate() override { ++Updates; }
    void DoImageChange() override { ++ImageChanges; }
};

class TStandInImage : public TImageLink {
public:
    TPicture Pic;
    TPicture& Picture() override { return Pic; }
};
}  // namespace

// Undo with nothing saved does nothing. Each operation replaces the single copy, so after Negative
// and then grey, Undo gives the negative, and a second Undo restores that same copy again.
TEST(ImxProc, UndoKeepsOneCopyThatCanBeRestoredAgain) {
    TImxProc proc;
    TBitmap pic = Gradient(3, 2);
    const TBitmap original = pic;
    proc.SetBitmap(&pic);
    proc.Undo();   // nothing saved yet
    EXPECT_EQ(Rows(pic), Rows(original));
    proc.Negative();
    const TBitmap negative = pic;
    proc.ConvertToGray();
    proc.Undo();
    EXPECT_EQ(Rows(pic), Rows(negative));
    proc.Undo();
    EXPECT_EQ(Rows(pic), Rows(negative));

    // Rotating by 0 or 360 changes nothing but is still undoable.
    TBitmap thin = Gradient(1, 5);   // a 1-pixel-wide picture keeps its undo copy too
    proc.SetBitmap(&thin);
    proc.Rotate(360, true);
    EXPECT_EQ(Rows(thin), Rows(Gradient(1, 5)));
    EXPECT_TRUE(proc.CanUndo());
    proc.Flip(1);
    proc.Undo();
    EXPECT_EQ(Rows(thin), Rows(Gradient(1, 5)));

    // With AutoUndo off, Negative saves nothing, so Undo still restores the copy taken before the
    // flip.
    proc.AutoUndo = false;
    proc.Negative();
    proc.Undo();   // the copy of before the flip
    EXPECT_EQ(Rows(thin), Rows(Gradient(1, 5)));
}

TEST(ImxProc, APolygonSelectionChangesOnlyThePixelsInsideIt) {
    TImxProc proc;
    TBitmap pic = Filled(8, 8, clWhite);
    proc.SetBitmap(&pic);
    // A triangle with corners (0,0), (8,0), (0,8): pixel centres with x + y < 7.
    proc.SetSelection(0, 0, 7, 7, {{0, 0}, {8, 0}, {0, 8}});
    proc.Negative();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(pic.Pixel(x, y), x + y < 7 ? clBlack : clWhite) << x << "," << y;

    // A polygon that is a plain rectangle limits the work to the rectangle.
    TBitmap rect = Filled(6, 6, clWhite);
    proc.SetBitmap(&rect);
    // The rectangle's corners (1,1) and (3,2) are inclusive pixels, while the polygon's corners
    // lie on pixel edges.
    proc.SetSelection(1, 1, 3, 2, {{1, 1}, {4, 1}, {4, 3}, {1, 3}});
    proc.Negative();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(rect.Pixel(x, y), x >= 1 && x <= 3 && y >= 1 && y <= 2 ? clBlack : clWhite) << x << "," << y;

    // A selection reaching past the bitmap is cut to it.
    proc.SetSelection(4, 4, 50, 50, {{4, 4}, {60, 4}, {4, 60}});
    proc.ConvertToGray();
    EXPECT_EQ(rect.Width(), 6);
}

TEST(ImxProc, AViewSuppliesBitmapSelectionAndBackground) {
    TImxProc proc;
    auto view = std::make_unique<TStandInView>();
    view->Bmp = Filled(6, 4, RGB(10, 20, 30));
    proc.SetAttachedImx(view.get());
    // The background is read from and written to the view.
    proc.SetBitmap(nullptr);   // keeps the view attached
    EXPECT_EQ(proc.AttachedImx(), view.get());
    EXPECT_EQ(proc.Background(), clWhite);
    proc.SetBackground(clRed);
    EXPECT_EQ(view->Back, clRed);

    view->HasSelection = true;
    view->X1 = 1, view->Y1 = 0, view->X2 = 4, view->Y2 = 3;
    // The triangle (1,0), (5,0), (3,4) covers the centres of (2,0) and (3,2) but not those of
    // (1,3) and (3,3).
    view->Polygon = {{1, 0}, {5, 0}, {3, 4}};
    proc.Negative();
    // One ViewUpdate and one DoImageChange for the single operation.
    EXPECT_EQ(view->Updates, 1);
    EXPECT_EQ(view->ImageChanges, 1);
    EXPECT_EQ(view->Bmp.Pixel(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(view->Bmp.Pixel(2, 0), RGB(245, 235, 225));
    EXPECT_EQ(view->Bmp.Pixel(1, 3), RGB(10, 20, 30));
    EXPECT_EQ(view->Bmp.Pixel(3, 2), RGB(245, 235, 225));
    EXPECT_EQ(view->Bmp.Pixel(3, 3), RGB(10, 20, 30));   // the tip holds no pixel centre
    // Two colours remain: the original and its negative.
    EXPECT_EQ(proc.CalcImageNumColors(), 2);

    // Once the view is destroyed, the processor reports neither a view nor a bitmap. Negative,
    // Undo and Rotate then run with no bitmap, and the colour count is 0.
    view.reset();   // the view goes: its bitmap must never be touched again
    EXPECT_EQ(proc.AttachedImx(), nullptr);
    EXPECT_EQ(proc.Bitmap(), nullptr);
    proc.Negative();
    proc.Undo();
    proc.Rotate(30, true);
    EXPECT_EQ(proc.CalcImageNumColors(), 0);
}

TEST(ImxProc, AnImageControlIsRepaintedAndDetachedWhenItGoes) {
    TImxProc proc;
    auto image = std::make_unique<TStandInImage>();
    int changes = 0;
    image->Pic.OnChange = [&](TObject*) { ++changes; };
    image->Pic.SetGraphic(std::make_unique<TBitmap>(Filled(2, 2, clWhite)));
    // The count is reset after SetGraphic, so only the processor's own change is counted.
    changes = 0;
    proc.SetAttachedTImage(image.get());
    proc.Negative();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(image->Pic.Bitmap().Pixel(1, 1), clBlack);

    TStandInView view;
    proc.SetAttachedImx(&view);   // attaching a view detaches the image
    EXPECT_EQ(proc.AttachedTImage(), nullptr);
    // Attaching the image in turn detaches the view; after the image is destroyed, Bitmap is null.
    proc.SetAttachedTImage(image.get());
    EXPECT_EQ(proc.AttachedImx(), nullptr);
    image.reset();
    proc.ConvertToGray();
    EXPECT_EQ(proc.Bitmap(), nullptr);
}

TEST(ImxProc, ColourCountsHistogramsAndReduction) {
    TImxProc proc;
    TBitmap one = Filled(5, 5, clRed);
    proc.SetBitmap(&one);
    EXPECT_EQ(proc.CalcImageNumColors(), 1);
    TBitmap bits(9, 9, pf1bit);
    proc.SetBitmap(&bits);
    // A 1-bit bitmap counts as 2 colours, and an 8-bit indexed one gives 0 and is left unchanged
    // by grey and ConvertTo.
    EXPECT_EQ(proc.CalcImageNumColors(), 2);
    TBitmap indexed(3, 3, pf8bit);
    proc.SetBitmap(&indexed);
    EXPECT_EQ(proc.CalcImageNumColors(), 0);
    const auto before = Rows(indexed);
    proc.ConvertToGray();
    proc.ConvertTo(4);
    EXPECT_EQ(Rows(indexed), before);

    TBitmap pic = Gradient(16, 16);
    proc.SetBitmap(&pic);
    EXPECT_EQ(proc.CalcImageNumColors(), 256);
    proc.SetSelection(2, 3, 5, 4);
    // The selection from (2,3) to (5,4) is inclusive: 4 x 2 = 8 pixels.
    EXPECT_EQ(proc.CalcImageNumColors(), 8);
    THistogram table;
    proc.GetHistogram(table);
    uint32_t greys = 0;
    // Column 3 of each entry holds the grey counts, so their sum is the number of selected pixels.
    for (const auto& e : table) greys += e[3];
    EXPECT_EQ(greys, 8u);
    EXPECT_EQ(table[2 * 16 + 3][0], 2u);   // red of x = 2 in rows 3 and 4

    // Corners of -1 clear the selection, so ConvertTo works on all 16 rows and reports once per
    // row.
    proc.SetSelection(-1, -1, -1, -1);
    std::vector<int> progress;
    proc.OnProgress = [&](TObject* sender, int p) {
        EXPECT_EQ(sender, &proc);
        progress.push_back(p);
    };
    proc.ConvertTo(8);
    EXPECT_LE(proc.CalcImageNumColors(), 8);
    EXPECT_EQ(progress.size(), 16u);
    EXPECT_EQ(progress.back(), 96);   // trunc(16 x 100 / 16.5)
    proc.Undo();
    EXPECT_EQ(Rows(pic), Rows(Gradient(16, 16)));
}
