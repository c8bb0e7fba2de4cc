#pragma once
// Carets of the editor control: a shape description (TVeCaret, shared), one caret drawn by its
// owning widget (TVeSingleCaret), and the pair for insert and overwrite mode (TVeCaretPair).
// The caret is the widget's own drawing: it blinks on a timer and is painted inverted over the
// character cell.

#include <QImage>
#include <QRect>
#include <QTimer>
#include <functional>
#include <memory>

class QPainter;
class QWidget;

enum TVeCaretAlign { caLeft, caTop, caRight, caBottom, caCenter };
enum TVeCaretShape { csBlock, csHalfBlock, csVertLine, csHorzLine, csCustom, csBitmap };

// A caret shape. Every change (a hot spot only with csBitmap) notifies the caret using it.
class TVeCaret {
public:
    TVeCaret() = default;
    explicit TVeCaret(TVeCaretShape shape) { SetShape(shape); }

    TVeCaretAlign Align() const { return FAlign; }
    const QImage& Bitmap() const { return FBitmap; }
    int BitmapHotSpotX() const { return FHotX; }
    int BitmapHotSpotY() const { return FHotY; }
    uint16_t BlinkTime() const { return FBlinkTime; }   // ms; 0: the system's
    int CaretHeight() const { return FHeight; }
    int CaretWidth() const { return FWidth; }
    bool IsGray() const { return FIsGray; }
    TVeCaretShape Shape() const { return FShape; }

    void SetAlign(TVeCaretAlign v);
    void SetBitmap(const QImage& v);  // copies the picture
    void SetBitmapHotSpotX(int v);
    void SetBitmapHotSpotY(int v);
    void SetBlinkTime(uint16_t v);
    void SetCaretHeight(int v);       // below 1 ignored
    void SetCaretWidth(int v);        // below 1 ignored
    void SetIsGray(bool v);
    // csBlock: caLeft; csHalfBlock: caBottom; csVertLine: caLeft, width 2; csHorzLine: caBottom,
    // height 2; csBitmap: the bitmap's size.
    void SetShape(TVeCaretShape v);

    std::function<void()> OnChange;  // set by the single caret that uses the shape

private:
    void Changed() { if (OnChange) OnChange(); }
    TVeCaretAlign FAlign = caLeft;
    QImage FBitmap;
    int FHotX = 0, FHotY = 0;
    uint16_t FBlinkTime = 0;
    int FHeight = 10, FWidth = 2;
    bool FIsGray = false;
    TVeCaretShape FShape = csVertLine;
};

class TVeSingleCaret {
public:
    explicit TVeSingleCaret(QWidget* Owner);
    virtual ~TVeSingleCaret();

    std::shared_ptr<TVeCaret> Caret() const { return FCaret; }
    int CellHeight() const { return FCellHeight; }
    int CellWidth() const { return FCellWidth; }
    void SetCellHeight(int v);  // below 1 ignored
    void SetCellWidth(int v);   // below 1 ignored
    bool Linked() const { return FLinked; }
    // True (on focus) creates the caret, shows it when Visible, places it and sets the blink
    // time; False restores the blink time and removes it. Without an owner it stays False.
    void SetLinked(bool v);
    // Position of the cell in client pixels; negative values mean none.
    void SetPos(int x, int y);
    int X() const { return FX; }
    int Y() const { return FY; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    // The caret's own size and its offset in the cell (recomputed on every change).
    int Width() const { return FW; }
    int Height() const { return FH; }
    int OffsetX() const { return FOffX; }
    int OffsetY() const { return FOffY; }
    // The caret rectangle in client pixels (empty when it has no place).
    QRect Rect() const;
    // Draws the caret when linked, visible and in the shown phase of its blink.
    void Paint(QPainter& p) const;
    // Unlink, recompute the geometry, relink: the shape's change notification.
    void CaretTypeHasChanged();

protected:
    void UseCaret(std::shared_ptr<TVeCaret> c);
    void Recompute();

private:
    void Blink();
    std::shared_ptr<TVeCaret> FCaret;
    int FCellHeight = 10;
    bool FLinked = false;
    int FX = 0x7FFFFFFF, FY = 0x7FFFFFFF;
    bool FVisible = true;
    int FCellWidth = 10;
    int FSavedBlink = 0;   // the application's cursor flash time before linking
    QWidget* FOwner;
    int FOffX = 0, FOffY = 0;
    int FW = 2, FH = 10;
    bool FShown = true;    // blink phase
    QTimer FTimer;
};

// The caret pair: CaretIns (a vertical bar) in insert mode, CaretOvr (a block) otherwise.
class TVeCaretPair : public TVeSingleCaret {
public:
    explicit TVeCaretPair(QWidget* Owner);
    bool InsertMode() const { return FInsertMode; }
    void SetInsertMode(bool v);
    std::shared_ptr<TVeCaret> CaretIns() const { return FIns; }
    std::shared_ptr<TVeCaret> CaretOvr() const { return FOvr; }
    void SetCaretIns(std::shared_ptr<TVeCaret> c);
    void SetCaretOvr(std::shared_ptr<TVeCaret> c);

private:
    bool FInsertMode = true;
    std::shared_ptr<TVeCaret> FIns, FOvr;
};
