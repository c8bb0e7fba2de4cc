#pragma once
// TKitSlider: a track bar with an integer Value between MinValue and MaxValue, drawn from a
// ruler and a thumb picture per orientation; it snaps to Increment unless soSmooth, draws tick
// marks, takes the arrow keys, Home and End, drags its thumb and pages by Increment while the
// mouse is held on the ruler. A vertical slider has MinValue at the bottom.
//
// The value and geometry arithmetic is in the free functions below, so that it can be checked
// without a window. They never divide by zero: a travel of 0 or less (a thumb as long as the
// ruler) puts every value at the start and every offset at MinValue, and the range and the
// increment are kept at 1 or more.

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

#include "CustomPanel.h"
#include "platform/Classes.h"
#include "platform/Types.h"

class QTimer;

enum TSliderOrientation { soHorizontal, soVertical };
enum TSliderOption : unsigned { soShowFocus = 1, soShowPoints = 2, soSmooth = 4, soRulerOpaque = 8, soThumbOpaque = 16 };
using TSliderOptions = unsigned;
using TBevelCut = TPanelBevel;

namespace KitSlider {

// What the value arithmetic needs of the layout.
struct TSliderScale {
    int Start = 6;        // first thumb position: inner left (or top) + 6
    int Travel = 0;       // ruler length - thumb length
    int MinValue = 0, MaxValue = 100, Increment = 10;
    bool Smooth = true;
    bool Vertical = false;
    int InnerTop = 0, InnerBottom = 0;  // mirror of a vertical slider
    int ThumbLength = 0;                // along the orientation
};

// The thumb's offset (left or top) for a value.
int OffsetOfValue(const TSliderScale& s, int value);
// The value at a thumb offset, snapped to Increment unless smooth.
int ValueOfOffset(const TSliderScale& s, int offset);
// One keyboard or paging step from value: to the multiple of increment nearest value (counted
// from 0), then one increment up (dir > 0) or down; clamped to the range.
int StepValue(int value, int increment, int minValue, int maxValue, int dir);
// The values that get tick marks: MinValue, then every step (the smallest multiple of
// increment whose ticks lie 4 pixels or more apart), the last one MaxValue.
std::vector<int> TickValues(int minValue, int maxValue, int increment, int travel);

}  // namespace KitSlider

class TKitCustomSlider : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Increment READ Increment WRITE SetIncrement)
    Q_PROPERTY(int MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(int Value READ Value WRITE SetValue)
    Q_PROPERTY(int Orientation READ OrientationInt WRITE SetOrientationInt)
    Q_PROPERTY(uint Options READ Options WRITE SetOptions)
    Q_PROPERTY(int EdgeSize READ EdgeSize WRITE SetEdgeSize)
    Q_PROPERTY(int NumThumbStates READ NumThumbStates WRITE SetNumThumbStates)
public:
    explicit TKitCustomSlider(QWidget* parent = nullptr);
    ~TKitCustomSlider() override;

    TBevelCut BevelStyle() const { return FBevelStyle; }
    void SetBevelStyle(TBevelCut v);
    int EdgeSize() const { return FEdgeSize; }
    // Taken only while the ruler picture's cross size is more than twice the value.
    void SetEdgeSize(int v);
    int Increment() const { return FIncrement; }
    // Raises "Value must be between 1 and <range>" outside that span.
    void SetIncrement(int v);
    int MinValue() const { return FMinValue; }
    void SetMinValue(int v);
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int v);
    int NumThumbStates() const { return FNumThumbStates; }
    void SetNumThumbStates(int v);  // 1 or 2
    TSliderOrientation Orientation() const { return FOrientation; }
    // Also swaps width and height.
    void SetOrientation(TSliderOrientation v);
    int OrientationInt() const { return FOrientation; }
    void SetOrientationInt(int v) { SetOrientation(v ? soVertical : soHorizontal); }
    TSliderOptions Options() const { return FOptions; }
    void SetOptions(TSliderOptions v);
    int Value() const { return FValue; }
    // Clamped to the range; OnChange when it changed.
    void SetValue(int v);
    int Tag = 0;

    // The pictures; a null image restores the built-in one (and drops the matching opaque
    // option). A thumb picture holds NumThumbStates images side by side: normal, pressed.
    QImage ImageHThumb() const { return FImages[0]; }
    QImage ImageHRuler() const { return FImages[1]; }
    QImage ImageVThumb() const { return FImages[2]; }
    QImage ImageVRuler() const { return FImages[3]; }
    void SetImageHThumb(const QImage& v) { SetImage(0, v); }
    void SetImageHRuler(const QImage& v) { SetImage(1, v); }
    void SetImageVThumb(const QImage& v) { SetImage(2, v); }
    void SetImageVRuler(const QImage& v) { SetImage(3, v); }

    TNotifyEvent OnChange;     // the value changed (dragging too)
    TNotifyEvent OnChanged;    // the user finished a change
    TNotifyEvent OnDrawPoints; // replaces the tick marks

    // Layout, for tests and descendants.
    QRect ThumbRect() const { return FThumbRect; }
    QRect RulerRect() const;
    KitSlider::TSliderScale Scale() const;
    bool Sliding() const { return FSliding; }
    bool Paging() const { return FPaging; }
    // One paging step; the paging timer calls it every 400 ms while the mouse is held on the
    // ruler (tests call it in place of the timer).
    void PagingTick();
    static constexpr int PagingDelay = 400;

protected:
    virtual bool CanModify() const { return true; }
    virtual QRect GetInnerRect() const;
    virtual void AdjustElements();
    virtual void Change() {}
    virtual void DrawElements(QPainter& p);
    void ThumbMouseDown(const QPoint& pos);
    void ThumbMouseMove(const QPoint& pos);
    void ThumbMouseUp();

    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    void SetImage(int index, const QImage& v);
    void SetValueFromThumb(int offset);
    void StepBy(int dir);
    void StopPaging();
    bool PagingSideHolds() const;
    QImage ThumbImage() const;
    QImage RulerImage() const;
    QSize ThumbSize() const;
    void BuildRuler();
    int ThumbPos() const;  // the thumb's offset along the orientation

    TBevelCut FBevelStyle = bvNone;
    int FEdgeSize = 2, FIncrement = 10, FMinValue = 0, FMaxValue = 100, FValue = 0, FNumThumbStates = 2;
    TSliderOrientation FOrientation = soHorizontal;
    TSliderOptions FOptions = soShowFocus | soShowPoints | soSmooth;
    QImage FImages[4];
    bool FUserImages[4] = {false, false, false, false};
    QImage FRuler;
    QPoint FRulerOrg;
    QRect FThumbRect;
    int FPointsStart = 0;
    bool FSliding = false, FThumbDown = false, FPaging = false;
    int FHit = 0;
    QPoint FPagingPos;
    int FPagingDir = 0;
    QTimer* FPagingTimer = nullptr;
};

class TKitSlider : public TKitCustomSlider {
    Q_OBJECT
public:
    using TKitCustomSlider::TKitCustomSlider;
};
