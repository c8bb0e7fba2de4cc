// The effects window: page flags, the live toggle, pushing grips, captions, the preview following
// the source view, and OK through the real dialog giving the pixels of a direct call.

#include "imaging/ui/Previews.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "TestUtil.h"
#include "imaging/ui/RulerBox.h"
#include "platform/Dialogs.h"
#include "ui_Previews.h"

namespace {
// Every pixel gets its own mix, so any effect shows somewhere. The uint8_t casts wrap large
// values: in the 100-pixel-wide picture, x = 50 gives red 300, stored as 44.
TBitmap Picture(int w = 40, int h = 30) {
    TBitmap b(w, h, pf24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetPixel(x, y, RGB(uint8_t(x * 6), uint8_t(y * 8), uint8_t((x + y) * 3)));
    return b;
}
// Sizes are compared first, so pictures of different shapes are never read out of range. The first
// differing pixel ends the scan.
bool Same(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
}
}  // namespace

// Flag 4 alone hides every tab but HSV and makes it current. Adding flag 1 shows tab 0 again, and
// tab 0 becomes the current page.
TEST(Previews, PageFlagFourShowsOnlyTheHSVPage) {
    TfPreviews d;
    d.SetSource(Picture());
    d.SetPageFlags(4);
    d.Activate();
    QTabWidget& pages = *d.Controls().PageControl1;
    for (int i = 0; i < pages.count(); ++i) EXPECT_EQ(pages.isTabVisible(i), pages.widget(i) == d.Controls().TabHSV) << i;
    EXPECT_EQ(pages.currentWidget(), d.Controls().TabHSV);
    d.SetPageFlags(1 | 4);
    d.Activate();
    EXPECT_TRUE(pages.isTabVisible(0));
    EXPECT_EQ(pages.currentIndex(), 0);
}

TEST(Previews, WithTheLiveToggleUpATrackBarChangesOnlyTheNumbers) {
    TfPreviews d;
    d.SetSource(Picture());
    // With live preview off, a bar only updates its edit and the effect settings. Imx2 keeps its
    // old pixels until Button3 is clicked.
    d.SetLivePreview(false);
    d.resize(700, 500);
    d.Activate();
    Ui::Previews& c = d.Controls();
    c.PageControl1->setCurrentWidget(c.TabRGB);
    const TBitmap before = c.Imx2->Bitmap();
    ASSERT_FALSE(before.Empty());
    EXPECT_TRUE(c.Button3->isEnabled());
    c.TrackBar9->setValue(60);
    EXPECT_EQ(c.Edit9->text(), "60");
    EXPECT_EQ(d.Effect().R, 60);
    EXPECT_TRUE(Same(c.Imx2->Bitmap(), before));
    c.Button3->click();
    TBitmap expected = before;
    // The expected picture is the untouched source with red raised by 60, the value the bar left
    // in Effect().R.
    IntensityRGB(expected, 60, 0, 0, WholeArea(expected));
    EXPECT_TRUE(Same(c.Imx2->Bitmap(), expected));
    // Typing moves the bar; a non-number reads as 0.
    QTest::keyClicks(c.Edit10, "x");
    EXPECT_EQ(c.TrackBar10->value(), 0);
    c.Edit10->clear();
    QTest::keyClicks(c.Edit10, "-30");
    EXPECT_EQ(c.TrackBar10->value(), -30);
    d.SetLivePreview(true);
    c.TrackBar11->setValue(10);
    // Turning live back on shows the bar change at once. It includes the -30 typed earlier, so all
    // three values 60, -30 and 10 apply together.
    IntensityRGB(expected = before, 60, -30, 10, WholeArea(expected));
    EXPECT_TRUE(Same(c.Imx2->Bitmap(), expected)) << "live: shown at once";
}

TEST(Previews, AGripPushesTheOtherAndSetsTheCheckedChannels) {
    TfPreviews d;
    d.SetSource(Picture());
    d.Activate();
    Ui::Previews& c = d.Controls();
    TRulerBox& r = *c.RulerBox1;
    EXPECT_EQ(r.GripsPos(0), 0);
    EXPECT_EQ(r.GripsPos(1), 255);
    // Grip 1 goes to 100 first, so putting grip 0 at 150.7 passes it. Grip 1 is then pushed to the
    // same place, and both edits show the whole number 150.
    r.SetGripsPos(1, 100);
    r.SetGripsPos(0, 150.7);
    EXPECT_EQ(r.GripsPos(1), 150.7) << "pushed";
    EXPECT_EQ(c.ThLow->text(), "150");
    EXPECT_EQ(c.ThHigh->text(), "150");
    // 150 is 0x96, and with Gray checked it lands in all three bytes.
    EXPECT_EQ(d.Effect().ThresholdLow, TColor(0x969696)) << "Gray sets all three channels";
    // Unchecking item 3 and checking item 1 leaves only green. Grip 0 of RulerBox2 at 20 (0x14)
    // then sets just the middle byte of LevelsLow.
    c.CheckList->item(3)->setCheckState(Qt::Unchecked);
    c.CheckList->item(1)->setCheckState(Qt::Checked);   // Green only
    c.RulerBox2->SetGripsPos(0, 20);
    EXPECT_EQ(d.Effect().LevelsLow, TColor(0x001400));
    EXPECT_EQ(c.HistogramBox1->HistogramKind(), 2u);
}

TEST(Previews, CaptionsInItalianAndGerman) {
    TfPreviews d;
    // After SetLanguage the window title, button texts, tooltips, check list items and tab titles
    // all come from the chosen language. The HSV tab title stays the same.
    d.SetLanguage(msGerman);
    Ui::Previews& c = d.Controls();
    EXPECT_EQ(d.windowTitle(), "Vorschau");
    EXPECT_EQ(c.Button2->text(), "Abbrechen");
    EXPECT_EQ(c.Button6->toolTip(), "Kopiere Ergebnis zur Quelle");
    EXPECT_EQ(c.TrackLabel4->text(), QString::fromUtf8("&Sättigung (S):"));
    EXPECT_EQ(c.CheckList->item(1)->text(), QString::fromUtf8("Grün"));
    EXPECT_EQ(c.PageControl1->tabText(5), "Ausgleichen");
    EXPECT_EQ(c.PageControl1->tabText(1), "HSV");
    TfPreviews it;
    it.SetLanguage(msItalian);
    EXPECT_EQ(it.Controls().TrackLabel2->text(), QString::fromUtf8("&Luminosità:"));
    EXPECT_EQ(it.Controls().FilterGroup->title(), " Valori filtro ");
}

TEST(Previews, ZoomingTheSourceRecomputesThePreview) {
    TfPreviews d;
    d.SetSource(Picture(100, 80));
    d.Activate();
    Ui::Previews& c = d.Controls();
    // The view must be wide enough for the doubled picture, 200 pixels, to be shown whole in the
    // preview.
    ASSERT_GE(c.Imx1->width(), 200);
    EXPECT_EQ(c.Imx2->Bitmap().Width(), 100);
    // Zoom 2 makes the preview the picture as drawn. Its last column, 199, holds source column 99.
    c.Imx1->SetZoom(2);
    EXPECT_EQ(c.Imx2->Bitmap().Width(), 200);
    EXPECT_EQ(c.Imx2->Bitmap().Pixel(199, 0), Picture(100, 80).Pixel(99, 0)) << "the picture as drawn";
    c.Imx1->SetZoom(8);
    // At zoom 8, scrolling by 50 makes the preview start at source column 50.
    c.Imx1->SetScroll(QPoint(50, 0));
    EXPECT_EQ(c.Imx2->Bitmap().Pixel(0, 0), Picture(100, 80).Pixel(50, 0)) << "scrolled";
}

TEST(Previews, ChoosingAPresetFillsTheCells) {
    TfPreviews d;
    d.SetSource(Picture());
    d.Activate();
    Ui::Previews& c = d.Controls();
    // Low Pass 2 is a 3 x 3 kernel whose cells sum to 16, the divisor. The centre cell, 4, shows
    // in FilterEdit4.
    c.PresetList->setCurrentRow(8);   // Low Pass 2
    EXPECT_EQ(d.Effect().Filter, (TGraphFilter{{1, 2, 1, 2, 4, 2, 1, 2, 1}, 16}));
    EXPECT_EQ(c.FilterEdit4->value(), 4);
    EXPECT_EQ(c.DivisorEdit->value(), 16);
    // FilterEdit5 writes Values[5], so edit N maps to cell N of the filter.
    c.FilterEdit5->setValue(-3);
    EXPECT_EQ(d.Effect().Filter.Values[5], -3);
}

// OK through the real dialog gives the whole picture the pixels a direct call gives.
TEST(Previews, OKGivesThePixelsOfADirectCall) {
    TRealDialogs real;
    TBitmap picture = Picture(60, 50);
    TBitmap expected = picture;
    int meanR, meanG, meanB;
    // The expected pixels apply contrast 35 around the picture's mean colour first, then -20 on
    // each channel. This is the same order the dialog uses for TrackBar1 and TrackBar2.
    GetAverageValues(expected, meanR, meanG, meanB);
    Contrast(expected, 35, meanR, meanG, meanB, WholeArea(expected));
    IntensityRGB(expected, -20, -20, -20, WholeArea(expected));
    int progress = 0;
    // The hook runs once the dialog is shown modally. It sets the two bars and clicks Button1,
    // which accepts the dialog.
    WhenModal([](QWidget* w) {
        auto* d = qobject_cast<TfPreviews*>(w);
        ASSERT_NE(d, nullptr);
        d->Controls().TrackBar1->setValue(35);
        d->Controls().TrackBar2->setValue(-20);
        d->Controls().Button1->click();
    });
    TPreviewsSettings settings;
    // Each progress report the effect makes while applied on OK increments the counter.
    settings.OnProgress = [&](TObject*, int) { ++progress; };
    ASSERT_TRUE(ExecutePreviews(nullptr, picture, settings));
    EXPECT_TRUE(Same(picture, expected));
    EXPECT_GT(progress, 0) << "the effect on OK reports progress";

    TBitmap eightBit(4, 4, pf8bit);
    EXPECT_FALSE(ExecutePreviews(nullptr, eightBit)) << "only 24-bit pictures";
}

TEST(Previews, ColourBoxesSetTheHSVBarsAndCopyToSourceKeepsTheEffect) {
    TfPreviews d;
    const TBitmap picture = Picture();
    d.SetSource(picture);
    d.SetPageFlags(4);
    d.Activate();
    Ui::Previews& c = d.Controls();
    c.HSVBox1->SetHue(100);
    // Box 2 is a hue strip. Its top right reads hue 359, and the bar takes the difference from box
    // 1's hue, 100.
    c.HSVBox2->PickAt(QPoint(c.HSVBox2->width() - 1, 0), false);   // top of the strip: hue 359
    // The difference, 259, is beyond the bar's range, so the bar is expected to rest at 180.
    EXPECT_EQ(c.TrackBar3->value(), 180) << "359 - 100, within the bar's range";
    c.TrackBar3->setValue(40);
    EXPECT_EQ(d.Effect().HsvH, 40);
    // Button6 applies the current effect to the source picture and then puts every control back to
    // zero.
    c.Button6->click();   // "<<"
    TBitmap expected = picture;
    AdjustHSV(expected, 40, 0, 0, WholeArea(expected));
    EXPECT_TRUE(Same(d.Source(), expected));
    EXPECT_EQ(c.TrackBar3->value(), 0) << "the controls are reset";
    EXPECT_EQ(d.Effect().HsvH, 0);
}

TEST(Previews, FiltersLoadAndSaveThroughFiles) {
    TTempDir dir;
    TDialogScript script;
    TfPreviews d;
    d.SetSource(Picture());
    d.Activate();
    Ui::Previews& c = d.Controls();
    c.PresetList->setCurrentRow(3);   // Emboss
    // The script answers the save dialog that SaveBtn opens, so the Emboss kernel is written to
    // emboss.flt.
    script.Answer(TDialogAnswer::Accepted(dir.File("emboss.flt")));
    c.SaveBtn->click();
    // Row 0 replaces the kernel first, so the load has a visible effect to undo.
    c.PresetList->setCurrentRow(0);
    script.Answer(TDialogAnswer::Accepted(dir.File("emboss.flt")));
    c.LoadBtn->click();
    EXPECT_EQ(d.Effect().Filter, (TGraphFilter{{-1, 0, 1, -1, 1, 1, -1, 0, 1}, 1}));
    EXPECT_EQ(c.FilterEdit0->value(), -1);
    // A file that is not a filter makes LoadBtn show a message box, and it leaves the current
    // kernel as loaded before.
    dir.Write("bad.flt", "not a filter");
    script.Answer(TDialogAnswer::Accepted(dir.File("bad.flt")));
    c.LoadBtn->click();
    ASSERT_FALSE(script.Shown.empty());
    EXPECT_EQ(script.Shown.back().Text, "unrecognized filter");
    EXPECT_EQ(d.Effect().Filter.Values[0], -1) << "a bad file changes nothing";
}

// The processing component's effects command works on its selection only: the part outside the
// rectangle keeps its pixels, the part inside gets the effect, and Undo brings the picture back.
TEST(Previews, DoPreviewsChangesOnlyTheSelectionAndCanBeUndone) {
    TRealDialogs real;
    TBitmap picture = Picture(60, 50);
    const TBitmap before = picture;
    TImxProc proc;
    proc.SetBitmap(&picture);
    // The selection runs from (10, 5) to (29, 24). Pixel (0, 0) and pixel (30, 25) lie outside it,
    // and (15, 10) lies inside.
    proc.SetSelection(10, 5, 29, 24);
    WhenModal([](QWidget* w) {
        auto* d = qobject_cast<TfPreviews*>(w);
        ASSERT_NE(d, nullptr);
        d->Controls().TrackBar2->setValue(-20);
        d->Controls().Button1->click();
    });
    // The second argument is true, as the image tool also passes it.
    ASSERT_TRUE(DoPreviews(proc, true));
    EXPECT_EQ(picture.Pixel(0, 0), before.Pixel(0, 0));
    EXPECT_EQ(picture.Pixel(30, 25), before.Pixel(30, 25));
    EXPECT_NE(picture.Pixel(15, 10), before.Pixel(15, 10));
    // Undo works from the copy DoPreviews took before applying, which restores every pixel.
    proc.Undo();
    EXPECT_TRUE(Same(picture, before));

    // Rejecting the window makes DoPreviews return false and leaves the picture as it was.
    WhenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(DoPreviews(proc, true));
    EXPECT_TRUE(Same(picture, before)) << "a cancelled window changes nothing";
}
