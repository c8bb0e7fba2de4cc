#pragma once
// A ruler over a range of real-valued units, with ticks, labels and grips that the user drags
// along it. The ruler is drawn into a bitmap of the control's size.
//
// Divisors are guarded: a DotPerUnit, Frequency or LabelFreq that is not above 0 draws no ticks
// or labels and maps no mouse position, and FitInView over an empty range or a control of no
// length keeps the DotPerUnit it had.

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/Classes.h"
#include "platform/Types.h"

class QTimer;

enum TGripsDir { gdUp, gdDown };
enum TRulerDir { rdHorizontal, rdVertical };

class TRulerBox : public QWidget {
    Q_OBJECT
public:
    explicit TRulerBox(QWidget* parent = nullptr);

    TColor Background() const { return FBackground; }
    void SetBackground(TColor c) { FBackground = c; UpdateRuler(); }
    TColor RulerColor() const { return FRulerColor; }
    void SetRulerColor(TColor c) { FRulerColor = c; UpdateRuler(); }
    int GripsCount() const { return int(FGrips.size()); }
    // New grips stand at 0, kind 0, in the background colour, with the view's range.
    void SetGripsCount(int n);
    int GripBaseDim() const { return FGripBaseDim; }
    void SetGripBaseDim(int v) { FGripBaseDim = v; UpdateRuler(); }
    TGripsDir GripsDir() const { return FGripsDir; }
    void SetGripsDir(TGripsDir d) { FGripsDir = d; UpdateRuler(); }
    bool Ruler() const { return FRuler; }
    void SetRuler(bool v) { FRuler = v; UpdateRuler(); }
    TRulerDir RulerDir() const { return FRulerDir; }
    void SetRulerDir(TRulerDir d) { FRulerDir = d; UpdateRuler(); }
    double ViewPos() const { return FViewPos; }
    void SetViewPos(double v);
    double DotPerUnit() const { return FDotPerUnit; }
    void SetDotPerUnit(double v) { FDotPerUnit = v; UpdateRuler(); }
    double Frequency() const { return FFrequency; }
    void SetFrequency(double v) { FFrequency = v; UpdateRuler(); }
    double LabelFreq() const { return FLabelFreq; }
    void SetLabelFreq(double v) { FLabelFreq = v; UpdateRuler(); }
    double ViewMin() const { return FViewMin; }
    void SetViewMin(double v);
    double ViewMax() const { return FViewMax; }
    void SetViewMax(double v);
    bool FitInView() const { return FFitInView; }
    void SetFitInView(bool v) { FFitInView = v; UpdateRuler(); }
    bool HexLabels() const { return FHexLabels; }
    void SetHexLabels(bool v) { FHexLabels = v; UpdateRuler(); }

    // Past the end: reads 0, writes are ignored. A written position is clamped to the grip's
    // range when its minimum is below its maximum, then OnRulerPosChange fires.
    double GripsPos(int i) const;
    void SetGripsPos(int i, double v);
    TColor GripsColor(int i) const;
    void SetGripsColor(int i, TColor c);
    int GripsKind(int i) const;
    void SetGripsKind(int i, int kind);   // 0..4
    double GripsMin(int i) const;
    void SetGripsMin(int i, double v);
    double GripsMax(int i) const;
    void SetGripsMax(int i, double v);

    // The grip's pixel along the ruler, and the grip under a point (-1 for none; later grips
    // lie on top).
    int GripPixel(int i) const;
    int GripAt(QPoint p) const;
    // The unit position of a pixel along the ruler; ViewPos when DotPerUnit is not above 0.
    double UnitAt(int pixel) const;
    // The label text of a value: the general form, or hexadecimal with "-" before a negative.
    std::string LabelText(double v) const;
    // One round of dragging beyond an end: the dragged grip and the view move by the overshoot
    // of the mouse position along the ruler. Nothing unless a grip is being dragged.
    void ScrollStep(int mouseAlong);
    int DraggedGrip() const { return FDragGrip; }

    void UpdateRuler();
    const QImage& Picture() const { return FBitmap; }

    std::function<void(TObject* Sender, int Grip)> OnRulerPosChange, OnRulerGripClick, OnRulerGripDblClick;
    std::function<void(TObject* Sender, double ps)> OnRulerClick;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    struct TGrip {
        double Pos = 0;
        TColor Color = 0;
        int Kind = 0;
        double Min = 0, Max = 0;
    };
    int Length() const;   // along the ruler
    int Across() const;
    int LabelBand() const;
    void ClampView();
    QPolygon GripShape(int i) const;   // in control coordinates
    QPoint Place(int along, int across) const;
    void Press(QPoint p, bool dbl);
    void AutoScroll();

    QImage FBitmap;
    std::vector<TGrip> FGrips;
    TColor FBackground = clBtnFace, FRulerColor = clBtnFace;
    int FGripBaseDim = 12;
    TGripsDir FGripsDir = gdUp;
    bool FRuler = true;
    TRulerDir FRulerDir = rdHorizontal;
    double FViewPos = 0, FDotPerUnit = 1.0, FFrequency = 10.0, FLabelFreq = 40.0;
    double FViewMin = 0, FViewMax = 0;
    bool FFitInView = false, FHexLabels = false;
    int FDragGrip = -1;
    QPoint FDownPoint;
    bool FMoved = false;
    QTimer* FScrollTimer = nullptr;
};
