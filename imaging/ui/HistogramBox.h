#pragma once
// The colour histogram of an attached processing component's picture, drawn as bars or lines
// into a bitmap of the control's size, with level labels, count labels and a level bar.

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "platform/Types.h"

class TImxProc;

enum THistogramKindBit : unsigned { hkRed = 1, hkGreen = 2, hkBlue = 4, hkGray = 8 };
enum THistogramLabel : unsigned { hlVertical = 1, hlHorizontal = 2 };
enum THistogramStyle { hsBars, hsLines };

class THistogramBox : public QWidget {
    Q_OBJECT
public:
    explicit THistogramBox(QWidget* parent = nullptr);

    // Storing the component does not redraw; it is dropped when the component goes.
    TImxProc* AttachedImxProc() const { return FProc; }
    void SetAttachedImxProc(TImxProc* proc) { FProc = proc; }
    TColor Background() const { return FBackground; }
    void SetBackground(TColor c);
    unsigned HistogramKind() const { return FKind; }
    void SetHistogramKind(unsigned kinds);
    unsigned Labels() const { return FLabels; }
    void SetLabels(unsigned labels);
    bool CompBar() const { return FCompBar; }
    void SetCompBar(bool v);
    THistogramStyle HistogramStyle() const { return FStyle; }
    void SetHistogramStyle(THistogramStyle s);

    // Draws the histogram of the attached component's picture again.
    void UpdateHistogram();
    const QImage& Picture() const { return FBitmap; }
    // Where the levels are plotted: its left edge and width in pixels.
    int PlotLeft() const { return FPlotLeft; }
    int PlotWidth() const { return FPlotWidth; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QImage FBitmap;
    QPointer<TImxProc> FProc;
    TColor FBackground = 0xFFFFFF;
    unsigned FKind = hkGray;
    unsigned FLabels = hlVertical | hlHorizontal;
    bool FCompBar = true;
    THistogramStyle FStyle = hsBars;
    int FPlotLeft = 0, FPlotWidth = 0;
};
