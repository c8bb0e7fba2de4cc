/*
 * Implements the caret shape, the single caret that draws it and the insert/overwrite pair. A
 * TVeCaret calls OnChange after its settings change; the single caret installs that callback in
 * UseCaret and answers with CaretTypeHasChanged, which unlinks, recomputes size and offset within
 * the character cell from shape, alignment and cell size, and relinks. While linked, a QTimer
 * toggles the blink phase and asks the owner widget to repaint the caret rectangle, and Paint XORs
 * the caret over what the owner drew. The pair holds two shared shapes and switches which one the
 * single caret uses.
 */
#include "VeCaret.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

void TVeCaret::SetAlign(TVeCaretAlign v) {
    if (v == FAlign) return;
    FAlign = v;
    Changed();
}
// The hot spot is kept; with csBitmap the caret size follows the new picture, at least 1x1 for a
// null image.
void TVeCaret::SetBitmap(const QImage& v) {
    FBitmap = v.copy();
    if (FShape == csBitmap) {
        FHeight = std::max(1, FBitmap.height());
        FWidth = std::max(1, FBitmap.width());
    }
    Changed();
}
void TVeCaret::SetBitmapHotSpotX(int v) {
    if (v == FHotX) return;
    FHotX = v;
    // A hot spot only moves a bitmap caret, so other shapes send no notification.
    if (FShape == csBitmap) Changed();
}
void TVeCaret::SetBitmapHotSpotY(int v) {
    if (v == FHotY) return;
    FHotY = v;
    if (FShape == csBitmap) Changed();
}
void TVeCaret::SetBlinkTime(uint16_t v) {
    if (v == FBlinkTime) return;
    FBlinkTime = v;
    Changed();
}
void TVeCaret::SetCaretHeight(int v) {
    if (v < 1 || v == FHeight) return;
    FHeight = v;
    Changed();
}
void TVeCaret::SetCaretWidth(int v) {
    if (v < 1 || v == FWidth) return;
    FWidth = v;
    Changed();
}
void TVeCaret::SetIsGray(bool v) {
    if (v == FIsGray) return;
    FIsGray = v;
    Changed();
}
// Unlike the other setters this notifies even when the shape is unchanged, and it resets the
// alignment for block, half block and both lines, so an alignment set before a shape change is
// lost.
void TVeCaret::SetShape(TVeCaretShape v) {
    FShape = v;
    switch (v) {
    case csBlock: FAlign = caLeft; break;
    case csHalfBlock: FAlign = caBottom; break;
    case csVertLine: FAlign = caLeft; FWidth = 2; break;
    case csHorzLine: FAlign = caBottom; FHeight = 2; break;
    case csCustom: break;
    case csBitmap:
        FHeight = std::max(1, FBitmap.height());
        FWidth = std::max(1, FBitmap.width());
        break;
    }
    Changed();
}

// ---------------------------------------------------------------------------------------------

TVeSingleCaret::TVeSingleCaret(QWidget* Owner) : FOwner(Owner) {
    // The interval is set in SetLinked; each timeout flips the blink phase.
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Blink(); });
}

// Unlinking first puts the application's flash time back; clearing OnChange stops a shared shape
// that outlives this caret from calling into it.
TVeSingleCaret::~TVeSingleCaret() {
    SetLinked(false);
    if (FCaret) FCaret->OnChange = nullptr;
}

// The old shape's callback is removed before the new one is installed, so a shape notifies the
// caret that last took it; the caret is then rebuilt for the new shape.
void TVeSingleCaret::UseCaret(std::shared_ptr<TVeCaret> c) {
    if (FCaret) FCaret->OnChange = nullptr;
    FCaret = std::move(c);
    if (FCaret) FCaret->OnChange = [this] { CaretTypeHasChanged(); };
    CaretTypeHasChanged();
}

void TVeSingleCaret::SetCellHeight(int v) {
    if (v < 1 || v == FCellHeight) return;
    FCellHeight = v;
    Recompute();
}
void TVeSingleCaret::SetCellWidth(int v) {
    if (v < 1 || v == FCellWidth) return;
    FCellWidth = v;
    Recompute();
}

// Block fills the cell, half block takes half its height, the lines stretch across one dimension
// and custom or bitmap keep their own size; e.g. in an 8x16 cell a half block with caBottom is 8x8
// at offset (0, 8), and a vertical bar of width 2 with caLeft is 2x16 at (0, 0).
void TVeSingleCaret::Recompute() {
    if (!FCaret) return;
    const TVeCaret& c = *FCaret;
    int w = c.CaretWidth(), h = c.CaretHeight();
    switch (c.Shape()) {
    case csBlock: w = FCellWidth; h = FCellHeight; break;
    case csHalfBlock: w = FCellWidth; h = FCellHeight / 2; break;
    case csVertLine: h = FCellHeight; break;
    case csHorzLine: w = FCellWidth; break;
    case csCustom: case csBitmap: break;
    }
    int ox = 0, oy = 0;
    switch (c.Align()) {
    case caLeft: oy = (FCellHeight - h) / 2; break;
    case caTop: ox = (FCellWidth - w) / 2; break;
    case caRight: ox = FCellWidth - w; oy = (FCellHeight - h) / 2; break;
    case caBottom: ox = (FCellWidth - w) / 2; oy = FCellHeight - h; break;
    case caCenter: ox = (FCellWidth - w) / 2; oy = (FCellHeight - h) / 2; break;
    }
    // The hot spot is the picture point put on the alignment point, hence subtracted from the
    // offset.
    if (c.Shape() == csBitmap) {
        ox -= c.BitmapHotSpotX();
        oy -= c.BitmapHotSpotY();
    }
    // The old rectangle is taken before the fields change so both the vacated area and the new one
    // are repainted.
    const QRect old = Rect();
    FW = w;
    FH = h;
    FOffX = ox;
    FOffY = oy;
    if (FLinked && FOwner) {
        FOwner->update(old);
        FOwner->update(Rect());
    }
}

void TVeSingleCaret::CaretTypeHasChanged() {
    const bool wasLinked = FLinked;
    SetLinked(false);
    Recompute();
    if (wasLinked) SetLinked(true);
}

void TVeSingleCaret::SetLinked(bool v) {
    if (v == FLinked) return;
    if (v) {
        if (!FOwner) return;
        FLinked = true;
        FSavedBlink = QApplication::cursorFlashTime();
        const uint16_t blink = FCaret ? FCaret->BlinkTime() : 0;
        // BlinkTime is one phase while the flash time is a full on-off cycle, hence doubled; e.g.
        // 300 ms sets 600, and the timer below then fires every 300 ms.
        if (blink != 0 && blink * 2 != FSavedBlink) QApplication::setCursorFlashTime(blink * 2);
        FShown = true;
        const int half = QApplication::cursorFlashTime() / 2;
        // A flash time below 2 starts no timer, so the caret stays shown.
        if (half > 0) FTimer.start(half);
        FOwner->update(Rect());
    } else {
        FTimer.stop();
        // Put back only when a value was saved and differs; a saved 0 is never written back.
        if (QApplication::cursorFlashTime() != FSavedBlink && FSavedBlink) QApplication::setCursorFlashTime(FSavedBlink);
        if (FOwner) FOwner->update(Rect());
        FLinked = false;
    }
}

void TVeSingleCaret::SetPos(int x, int y) {
    // Any negative coordinate sets both to the largest int, the value the fields start with, which
    // Rect turns into an empty rectangle.
    if (x < 0 || y < 0) x = y = 0x7FFFFFFF;
    if (x == FX && y == FY) return;
    const QRect old = Rect();
    FX = x;
    FY = y;
    if (FLinked && FOwner) {
        FShown = true;
        // Restarting the timer keeps the caret in its shown phase for a full interval after each
        // move, so it does not vanish while typing.
        if (FTimer.isActive()) FTimer.start();
        FOwner->update(old);
        FOwner->update(Rect());
    }
}

void TVeSingleCaret::SetVisible(bool v) {
    if (v == FVisible) return;
    FVisible = v;
    if (FLinked && FOwner) FOwner->update(Rect());
}

QRect TVeSingleCaret::Rect() const {
    // Only X is tested, as SetPos always sets both to this value together.
    if (FX == 0x7FFFFFFF) return QRect();
    return QRect(FX + FOffX, FY + FOffY, FW, FH);
}

void TVeSingleCaret::Blink() {
    FShown = !FShown;
    if (FOwner) FOwner->update(Rect());
}

void TVeSingleCaret::Paint(QPainter& p) const {
    if (!FLinked || !FVisible || !FShown || !FCaret) return;
    const QRect r = Rect();
    if (r.isEmpty()) return;
    p.save();
    // Both branches draw by XOR, so the pixels under the caret are inverted and the text stays
    // readable; gray flips only the top bit of each channel.
    if (FCaret->Shape() == csBitmap && !FCaret->Bitmap().isNull()) {
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.drawImage(r.topLeft(), FCaret->Bitmap());
    } else {
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(r, FCaret->IsGray() ? QColor(128, 128, 128) : QColor(255, 255, 255));
    }
    p.restore();
}

// ---------------------------------------------------------------------------------------------

TVeCaretPair::TVeCaretPair(QWidget* Owner)
    : TVeSingleCaret(Owner), FIns(std::make_shared<TVeCaret>(csVertLine)), FOvr(std::make_shared<TVeCaret>(csBlock)) {
    // Insert mode starts true, so the vertical bar is in use from construction.
    UseCaret(FIns);
}

void TVeCaretPair::SetInsertMode(bool v) {
    if (v == FInsertMode) return;
    FInsertMode = v;
    UseCaret(v ? FIns : FOvr);
}

// A null shape is ignored; a replaced shape becomes active only when its mode is the current one.
void TVeCaretPair::SetCaretIns(std::shared_ptr<TVeCaret> c) {
    if (!c) return;
    FIns = std::move(c);
    if (FInsertMode) UseCaret(FIns);
}

void TVeCaretPair::SetCaretOvr(std::shared_ptr<TVeCaret> c) {
    if (!c) return;
    FOvr = std::move(c);
    if (!FInsertMode) UseCaret(FOvr);
}
