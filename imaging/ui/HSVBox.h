#pragma once
// A hue / saturation / value colour picker: the saturation-value square on the left (value
// grows upward, saturation to the right), a gap of 5 columns in the background colour, and a
// hue strip of 20 columns on the right. The picture is kept in a bitmap of the control's size;
// the markers are drawn inverting, so drawing one twice erases it.

#include <QImage>
#include <QWidget>

#include "platform/Classes.h"
#include "platform/Types.h"

class THSVBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Hue READ Hue WRITE SetHue)
    Q_PROPERTY(int Sat READ Sat WRITE SetSat)
    Q_PROPERTY(int Val READ Val WRITE SetVal)
public:
    explicit THSVBox(QWidget* parent = nullptr);

    // 0..359, 0..99, 0..99; the setters clamp, recompute the colour and redraw without OnChange.
    int Hue() const { return FHue; }
    void SetHue(int v);
    int Sat() const { return FSat; }
    void SetSat(int v);
    int Val() const { return FVal; }
    void SetVal(int v);
    uint8_t Red() const { return FRed; }
    uint8_t Green() const { return FGreen; }
    uint8_t Blue() const { return FBlue; }
    TColor Color() const { return RGB(FRed, FGreen, FBlue); }
    TColor Background() const { return FBackground; }
    void SetBackground(TColor c);

    // The width of the square: the control's width less 25 (none below 26 pixels).
    int SquareWidth() const { return width() - 25; }
    // The drawn picture, markers included.
    const QImage& Picture() const { return FBitmap; }

    // A pick at a point of the control, as a press of the left button there (dragMode from the
    // point) or as a move while dragging.
    void PickAt(QPoint p, bool move);

    TNotifyEvent OnChange;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void SetValues(int hue, int sat, int val);
    void DrawAll();
    void DrawSquare();
    void DrawStrip();
    void DrawMarkers();
    void InvertRect(const QRect& r);
    void UpdateColor();

    QImage FBitmap;
    int FHue = 0, FSat = 0, FVal = 0;
    uint8_t FRed = 0, FGreen = 0, FBlue = 0;
    TColor FBackground = clBtnFace;
    int FDragMode = 0;  // 0 none, 1 the square, 2 the hue strip
};
