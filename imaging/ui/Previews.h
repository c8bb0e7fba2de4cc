#pragma once
// The effects window: the picture in a source view, the effect of the active page applied to the
// visible part of it in a result view, and on OK the effect applied to the whole picture.

#include <QDialog>
#include <functional>
#include <memory>

#include "imaging/ImxFilters.h"
#include "imaging/ImxProc.h"

namespace Ui { class Previews; }
class TRulerBox;

// A view of a bitmap at a zoom, centred when it is smaller than the view. With MouseInteract the
// wheel zooms and dragging scrolls.
class TPreviewView : public QWidget {
    Q_OBJECT
public:
    enum : unsigned { miZoom = 1, miScroll = 2 };
    explicit TPreviewView(QWidget* parent = nullptr);

    TBitmap& Bitmap() { return FBitmap; }
    void SetBitmap(const TBitmap& b);
    double Zoom() const { return FZoom; }
    void SetZoom(double z);
    QPoint Scroll() const { return FScroll; }
    void SetScroll(QPoint p);
    unsigned MouseInteract = 0;
    // The zoom at which the whole bitmap shows (never above 1).
    void Fit();
    // Where the bitmap is drawn in the view, and the part of that on screen as drawn.
    QRect DrawnRect() const;
    TBitmap DrawnPart() const;
    // The bitmap's pixel under a point of the view; false outside it.
    bool BitmapPoint(QPoint p, QPoint& pixel) const;
    void SaveUndo() { FUndo = FBitmap; }
    void Undo() { FBitmap = FUndo; }

    TNotifyEvent OnViewChange;
    std::function<void(QPoint pos)> OnMouseDown, OnMouseUp;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void ViewChanged();
    TBitmap FBitmap, FUndo;
    double FZoom = 1.0;
    QPoint FScroll;   // bitmap pixels hidden left and above
    QPoint FDragFrom;
    bool FDragging = false;
};

enum TPreviewPage { ppContrast, ppHSV, ppHSL, ppRGB, ppFilter, ppEqualization };

// The kept parameters of every page; Apply uses those of Page.
struct TPreviewEffect {
    TPreviewPage Page = ppContrast;
    int Contrast = 0, Brightness = 0;
    int HsvH = 0, HsvS = 0, HsvV = 0;
    int HslH = 0, HslS = 0, HslL = 0;
    int R = 0, G = 0, B = 0;
    TGraphFilter Filter{{0, 0, 0, 0, 1, 0, 0, 0, 0}, 0};
    TColor ThresholdLow = 0, ThresholdHigh = 0xFFFFFF;
    TColor LevelsLow = 0, LevelsHigh = 0xFFFFFF;
    bool AutoEqualize = false;
    int MeanR = 0, MeanG = 0, MeanB = 0;   // of the source picture, for Contrast
};

// The effect of e.Page on the whole bitmap: Contrast then IntensityRGB with the brightness;
// AdjustHSV; AdjustHSL; IntensityRGB; ApplyFilter; Threshold (below the low colour black, above
// the high colour white), Levels, and Equalize when AutoEqualize.
void ApplyPreviewEffect(TBitmap& bitmap, const TPreviewEffect& e, const TImxProgressEvent& progress = {});

// The page set: bit 1 all pages, 2 Contrast, 4 HSV, 8 HSL, 16 RGB, 32 User filter, 64
// Equalization.
class TfPreviews : public QDialog {
    Q_OBJECT
public:
    explicit TfPreviews(QWidget* parent = nullptr);
    ~TfPreviews() override;
    Ui::Previews& Controls() { return *ui; }

    void SetLanguage(TMsgLanguage language);
    void SetPageFlags(int flags) { FPageFlags = flags; }
    // Down: every change shows at once; up: only "&Preview" shows it.
    void SetLivePreview(bool live);
    void SetProgress(TImxProgressEvent progress) { FProgress = std::move(progress); }
    void SetSource(const TBitmap& bitmap);
    // The source picture; after OK, the processed picture.
    TBitmap& Source();
    const TPreviewEffect& Effect() const { return FEffect; }

    // Resets the controls, shows the pages of the flag and refreshes the preview.
    void Activate();
    // The effect on the visible part of the source, shown in the result view.
    void RefreshPreview();
    void CopyResultToSource();

protected:
    void showEvent(QShowEvent*) override;
    void accept() override;

private:
    void WireTrackBars();
    void WireFilter();
    void WireEqualization();
    void ResetControls();
    void Changed();
    // The effect on the kept copy of the visible part, shown in the result view.
    void PreviewNow();
    // The effect of the active page on the whole source picture.
    void ApplyToSource(const TImxProgressEvent& progress = {});
    void SetFilterEdits(const TGraphFilter& f);
    void RulerMoved(TRulerBox* ruler, int grip);
    void AlignRuler();
    TPreviewPage ActivePage() const;

    std::unique_ptr<Ui::Previews> ui;
    TPreviewEffect FEffect;
    int FPageFlags = 1;
    bool FGuard = false;
    TImxProgressEvent FProgress;
    std::unique_ptr<TImxProc> FProc;   // over the result view, for the histogram
};

// What the effects window starts with.
struct TPreviewsSettings {
    int PageFlags = 1;
    bool LockPreview = false;
    TMsgLanguage Language = msEnglish;
    TImxProgressEvent OnProgress;   // for the effect applied on OK
};

// Runs the effects window modally on a copy of bitmap. On OK bitmap takes the processed picture
// and the result is true; Cancel leaves it as it was. A bitmap that is not 24-bit gives false
// without a window.
bool ExecutePreviews(QWidget* owner, TBitmap& bitmap, const TPreviewsSettings& settings = {});

// The processing component's effects command: the window on the selected part of the
// component's 24-bit bitmap (pages by flag: 1 all); on OK the result goes back into the
// selection (through the polygon when there is one), with the undo copy taken first when the
// component keeps one. False without a 24-bit bitmap or when the window is cancelled.
bool DoPreviews(TImxProc& proc, bool flag);

