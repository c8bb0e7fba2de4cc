#pragma once
// TKitHintWindow: the program's tool tips as a rectangle, a rounded rectangle or an ellipse,
// with a shadow down and right, an optional tail pointing at the mouse cursor, and left,
// right or centred text. InstallShapedHints makes it the tool-tip window of the whole program
// (an application event filter answers tool-tip events). The shadow is drawn translucent over
// whatever lies behind the window; no screen contents are copied.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <string>

namespace KitHints {
enum THintShape { hsRectangle = 0, hsRoundRect = 1, hsEllipse = 2 };
enum THintAlign { haLeft = 0, haRight = 1, haCenter = 2 };
enum THintPos { hpAboveRight = 0, hpAboveLeft = 1, hpBelowRight = 2, hpBelowLeft = 3 };

struct THintSettings {
    THintShape Shape = hsRectangle;
    int ShadowSize = 0;
    bool Tail = false;
    THintAlign Alignment = haLeft;
};

// The layout of a hint whose text measures textSize: the window's size, the shape and text
// rectangles inside it (before any move for the tail), the tail's size and the corner factor.
struct THintLayout {
    QSize Window;
    QRect Shape, Text;
    int TailWidth = 0, TailHeight = 0;
    int CornerFactor = 6;
};
THintLayout CalcHintLayout(const QSize& textSize, const THintSettings& s);
// The window's top-left: at the requested point (or, with a tail, above and right of the
// cursor), moved back onto the screen without covering the cursor.
QPoint HintOrigin(const QSize& window, const QPoint& requested, const QPoint& cursor, const QRect& screen, bool tail);
// Where the window lies relative to the cursor.
THintPos HintPosition(const QRect& window, const QPoint& cursor);

// Makes shaped hints the program's tool tips (once; later calls change the settings).
void InstallShapedHints(THintShape shape, int shadowSize, bool tail, THintAlign alignment);
// Back to the standard tool tips.
void RemoveShapedHints();
const THintSettings& Settings();
}  // namespace KitHints

class TKitHintWindow : public QWidget {
    Q_OBJECT
public:
    TKitHintWindow();
    // Shows text with its top-left at (or near) origin.
    void ActivateHint(const QPoint& origin, const std::string& text);
    const std::string& Text() const { return FText; }
    const KitHints::THintLayout& Layout() const { return FLayout; }
    KitHints::THintPos Position() const { return FPos; }
    QRect ShapeRect() const { return FShape; }
    QRect TextRect() const { return FTextRect; }
    // Measures text in at most maxWidth.
    QSize MeasureText(const std::string& text, int maxWidth) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPainterPath ShapePath(const QRect& r) const;
    std::string FText;
    KitHints::THintLayout FLayout;
    KitHints::THintPos FPos = KitHints::hpBelowRight;
    QRect FShape, FTextRect;
};
