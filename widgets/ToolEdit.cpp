/*
 * Builds an edit field whose button sits in a child host widget at its right edge, and drives an
 * optional popup from that button. UpdateControls sets the host geometry from the button width and
 * frame, then reserves a right text margin so typing never runs under the button. Button clicks
 * and ClickKey go through EditButtonClick to ButtonClick, which toggles between PopupDropDown and
 * PopupCloseUp. These use the virtual Set/GetPopupValue, AcceptPopup and AcceptValue hooks.
 * FPopupVisible is the shared state that keys, focus loss and the button all consult before
 * opening or closing.
 */
#include "ToolEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "platform/Win1252.h"

namespace ToolEdit {

// Example: W 100, H 21, B 21 framed and 3D gives (75, 0, 21, 17). The caller then shifts this by
// the 2-pixel frame to (77, 2).
QRect ButtonHostBounds(int w, int h, int buttonWidth, bool ctl3D, bool border) {
    const int b = buttonWidth;
    if (!border) return QRect(w - b, 0, b, h);
    if (ctl3D) return QRect(w - b - 4, 0, b, h - 4);
    return QRect(w - b - 2, 2, b, h - 4);
}

// Example: glyph width 15 gives n = 3 and x0 = 1, so the dots start at 1, 6 and 11. Each dot is 2
// pixels wide, with gaps of n.
std::array<int, 3> EllipsisDots(int glyphWidth) {
    int n = std::min(3, std::max(1, (glyphWidth - 6) / 2));
    int x0 = (glyphWidth - 6 - 2 * n) / 2;
    return {x0, x0 + n + 2, x0 + 2 * n + 4};
}

// Each dot covers columns x and x + 1 on rows 1 and 2. Columns outside the image are skipped, so
// narrow buttons get clipped dots.
QImage EllipsisGlyph(int buttonWidth) {
    int w = std::max(1, buttonWidth - 6);
    QImage img(w, 4, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int x : EllipsisDots(w))
        for (int dx = 0; dx < 2; ++dx)
            for (int y = 1; y < 3; ++y)
                if (x + dx >= 0 && x + dx < w) img.setPixel(x + dx, y, qRgb(0, 0, 0));
    return img;
}

// Opens below the edit unless that would pass the screen bottom, then above it. Example: edit
// (100, 200, 80 x 21), popup 150 x 100, align 0 gives x = 30 and y = 221. The final clamp keeps
// the popup inside the screen horizontally.
QPoint PopupOrigin(const QRect& edit, const QSize& popup, const QRect& screen, int align) {
    int y = edit.top() + edit.height();
    if (y + popup.height() > screen.top() + screen.height()) y = edit.top() - popup.height();
    int x = edit.left();
    int shift = popup.width() - edit.width();
    if (align == 0) {
        x -= shift;
        if (x < screen.left()) x = edit.left();
    } else if (x + popup.width() > screen.left() + screen.width()) {
        x -= shift;
    }
    int maxX = screen.left() + screen.width() - popup.width();
    x = std::max(screen.left(), std::min(x, maxX));
    return QPoint(x, y);
}

// Example: a font 13 pixels high gives 18.
int MinEditHeight(int fontHeight) { return 4 * 1 + fontHeight + 1; }

}  // namespace ToolEdit

namespace {
// The small arrow of a drop-down button, on a see-through white ground.
QImage DropDownGlyph() {
    // Rows narrow by one pixel on each side per step: 7, 5, 3, then 1 pixel, giving a downward
    // triangle.
    QImage img(7, 4, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 0; y < 4; ++y)
        for (int x = y; x < 7 - y; ++x) img.setPixel(x, y, qRgb(0, 0, 0));
    img.setPixel(0, 3, qRgb(255, 255, 255));
    return img;
}
}  // namespace

TEditButton::TEditButton(QWidget* parent) : TKitSpeedButton(parent) {}

// Draws after the base paint so the face-coloured line at x 0 and the highlight at x 1 sit on top
// of it.
void TEditButton::paintEvent(QPaintEvent* e) {
    TKitSpeedButton::paintEvent(e);
    if (FState == bdsDown) return;
    QPainter p(this);
    p.setPen(ToQColor(clBtnFace));
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(ToQColor(clBtnHighlight));
    p.drawLine(1, 1, 1, height() - 2);
}

// Order matters: the host and button must exist before resize and UpdateControls, which position
// them.
TCustomComboEdit::TCustomComboEdit(QWidget* parent) : QLineEdit(parent) {
    FHost = new QWidget(this);
    FHost->resize(21, 17);
    FHost->setCursor(Qt::ArrowCursor);
    FButton = new TEditButton(FHost);
    FButton->setFocusPolicy(Qt::NoFocus);
    FButton->OnClick = [this](TObject*) { EditButtonClick(); };
    // With the popup shown, a left press closes it with acceptance; otherwise the press only gives
    // the edit focus when it can take focus.
    FButton->OnMouseDown = [this](TObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        if (button != Qt::LeftButton) return;
        if (FPopupVisible)
            PopupCloseUp(true);
        else if (focusPolicy() != Qt::NoFocus && !hasFocus())
            setFocus(Qt::MouseFocusReason);
    };
    // OnChange fires for every text change, including programmatic setText and AcceptValue.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange) OnChange(this);
    });
    resize(width(), 21);
    UpdateControls();
}

TCustomComboEdit::~TCustomComboEdit() = default;

std::string TCustomComboEdit::Text() const { return FromQString(text()); }
void TCustomComboEdit::SetText(const std::string& v) { setText(ToQString(v)); }

TColor TCustomComboEdit::Color() const { return FColor; }

void TCustomComboEdit::SetColor(TColor c) {
    FColor = c;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ToQColor(c));
    setPalette(pal);
}

void TCustomComboEdit::UpdateControls() {
    // The host is offset by the frame width because ButtonHostBounds works in coordinates inside
    // the frame.
    const int border = hasFrame() ? 2 : 0;
    // Button width is capped at the edit width, and the 3D layout is always requested.
    QRect host = ToolEdit::ButtonHostBounds(width(), height(), std::min(FButtonWidth, width()), true, hasFrame());
    FHost->setGeometry(host.translated(border, border));
    // A width of 0 or 1 hides the host, and UpdateEditRect then drops the text margin.
    FHost->setVisible(FButtonWidth >= 2);
    FButton->setGeometry(0, 0, host.width(), host.height());
    UpdateEditRect();
}

void TCustomComboEdit::UpdateEditRect() {
    // isVisibleTo(this) rather than isVisible, so the margin is right even before the edit itself
    // is shown.
    setTextMargins(0, 0, FHost->isVisibleTo(this) ? FHost->width() + 2 : 0, 0);
}

void TCustomComboEdit::Cut() {
    // Clipboard edits need both typing allowed and the field writable; copy is not restricted.
    if (FDirectInput && !FReadOnly) cut();
}

void TCustomComboEdit::Paste() {
    if (FDirectInput && !FReadOnly) paste();
}

void TCustomComboEdit::SetButtonWidth(int v) {
    // The equality check ends the mutual call with RecreateGlyph, which may set the width again.
    // Negative widths become 0.
    if (v == FButtonWidth) return;
    FButtonWidth = std::max(0, v);
    UpdateControls();
    RecreateGlyph();
}

void TCustomComboEdit::SetDirectInput(bool v) {
    FDirectInput = v;
    // QLineEdit's own read-only flag is the OR of ReadOnly and no DirectInput; SetReadOnly
    // recomputes it the same way.
    setReadOnly(FReadOnly || !FDirectInput);
}

void TCustomComboEdit::SetReadOnly(bool v) {
    FReadOnly = v;
    setReadOnly(FReadOnly || !FDirectInput);
}

int TCustomComboEdit::DefaultButtonWidth() const {
    // A drop-down button takes the style's scroll bar width.
    if (FGlyphKind == gkDropDown) return style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (FGlyphKind == gkDefault && !FButton->Glyph().isNull())
        return std::max(FButton->Glyph().width() / std::max(1, FButton->NumGlyphs()) + 6, 21);
    return 21;
}

void TCustomComboEdit::SetGlyphKind(TGlyphKind v) {
    if (v == FGlyphKind) return;
    FGlyphKind = v;
    // Only the drop-down kind resizes the button here; gkDefault widens it inside RecreateGlyph.
    if (v == gkDropDown) SetButtonWidth(DefaultButtonWidth());
    RecreateGlyph();
}

void TCustomComboEdit::SetGlyph(const QImage& g) {
    FGlyphKind = gkCustom;
    FButton->SetGlyph(g);
}

void TCustomComboEdit::SetNumGlyphs(int n) {
    // Only gkCustom keeps the caller's count; the built-in kinds force their own.
    if (FGlyphKind == gkDropDown || FGlyphKind == gkEllipsis)
        n = 1;
    else if (FGlyphKind == gkDefault)
        n = FDefNumGlyphs;
    FButton->SetNumGlyphs(n);
}

void TCustomComboEdit::RecreateGlyph() {
    switch (FGlyphKind) {
    // A custom glyph is left as set by SetGlyph.
    case gkCustom: return;
    case gkDefault: {
        QImage g = GetDefaultBitmap();
        FButton->SetGlyph(g);
        FButton->SetNumGlyphs(FDefNumGlyphs);
        if (!g.isNull()) {
            // Widens the button to fit one cell plus 6 pixels but never shrinks it. The nested
            // SetButtonWidth re-enters RecreateGlyph once, then stops on the equal width.
            int w = std::max(g.width() / std::max(1, FDefNumGlyphs) + 6, FButtonWidth);
            if (w != FButtonWidth) SetButtonWidth(w);
        }
        break;
    }
    case gkDropDown:
        FButton->SetGlyph(DropDownGlyph());
        FButton->SetNumGlyphs(1);
        break;
    case gkEllipsis:
        // Built from the current width, which is why SetButtonWidth calls RecreateGlyph after each
        // width change.
        FButton->SetGlyph(ToolEdit::EllipsisGlyph(FButtonWidth));
        FButton->SetNumGlyphs(1);
        break;
    }
}

void TCustomComboEdit::EditButtonClick() {
    // GetReadOnly is virtual, so descendants can widen what counts as read-only. FAlwaysEnable
    // lets the button work anyway.
    if (GetReadOnly() && !FAlwaysEnable) return;
    ButtonClick();
}

void TCustomComboEdit::ButtonClick() {
    if (OnButtonClick) OnButtonClick(this);
    // OnButtonClick fires first even when there is no popup to toggle.
    if (!FPopup) return;
    if (FPopupVisible)
        PopupCloseUp(true);
    else
        PopupDropDown(true);
}

void TCustomComboEdit::PopupDropDown(bool disableEdit) {
    // No-op without a popup, on a read-only field, or when already shown, so repeated calls never
    // stack.
    if (!FPopup || GetReadOnly() || FPopupVisible) return;
    QRect edit(mapToGlobal(QPoint(0, 0)), size());
    QScreen* scr = screen();
    // Without a screen, a 65536-pixel square stands in as the area so PopupOrigin's clamping still
    // works.
    QRect area = scr ? scr->geometry() : QRect(0, 0, 1 << 16, 1 << 16);
    QPoint origin = ToolEdit::PopupOrigin(edit, FPopup->size(), area, FPopupAlign);
    // An empty text reaches the popup as a null QVariant, not an empty string.
    SetPopupValue(text().isEmpty() ? QVariant() : QVariant(text()));
    if (!hasFocus()) setFocus();
    ShowPopup(origin);
    FPopupVisible = true;
    // Sets QLineEdit's flag directly, leaving FReadOnly untouched, so PopupCloseUp can restore the
    // combined state.
    if (disableEdit) QLineEdit::setReadOnly(true);
}

void TCustomComboEdit::ShowPopup(const QPoint& origin) {
    FPopup->move(origin);
    FPopup->show();
}

void TCustomComboEdit::HidePopup() { FPopup->hide(); }

void TCustomComboEdit::PopupCloseUp(bool accept) {
    if (!FPopup || !FPopupVisible) return;
    // A grab left by the popup would otherwise keep eating clicks after it hides.
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    // Read before hiding, while the popup still holds the chosen value.
    QVariant value = GetPopupValue();
    HidePopup();
    FPopupVisible = false;
    setFocus();
    // Recomputes QLineEdit's read-only flag, undoing the lock set by PopupDropDown(true).
    SetDirectInput(FDirectInput);
    update();
    // The value is applied only when accepting, the AcceptPopup hook agrees, and the field is
    // writable; Escape and focus loss pass accept = false.
    if (accept && AcceptPopup(value) && !GetReadOnly()) {
        AcceptValue(value);
        if (hasFocus()) selectAll();
    }
}

void TCustomComboEdit::AcceptValue(const QVariant& value) {
    QString v = value.toString();
    // An unchanged text skips both OnChange and the modified flag.
    if (text() == v) return;
    setText(v);  // fires OnChange
    setModified(true);
}

void TCustomComboEdit::resizeEvent(QResizeEvent* e) {
    QLineEdit::resizeEvent(e);
    // Uses the smaller of the application and widget font heights.
    int minH = ToolEdit::MinEditHeight(std::min(QFontMetrics(QApplication::font()).height(), fontMetrics().height()));
    if (height() < minH) {
        // The resize raises another resizeEvent that runs UpdateControls, so this call returns
        // early.
        resize(width(), minH);
        return;
    }
    UpdateControls();
}

void TCustomComboEdit::keyPressEvent(QKeyEvent* e) {
    // ClickKey acts only while there is a button; with width 0 the key falls through to normal
    // editing.
    if (!FClickKey.isEmpty() && QKeySequence(e->keyCombination()) == FClickKey) {
        if (FButtonWidth > 0) {
            EditButtonClick();
            e->accept();
            return;
        }
    }
    // Return and Enter accept, while Escape cancels; with no popup shown they go to QLineEdit.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) && FPopupVisible) {
        PopupCloseUp(e->key() != Qt::Key_Escape);
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TCustomComboEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    // Clears the selection QLineEdit makes on focus when the text cannot be typed or a mouse click
    // gave focus.
    if (!FDirectInput || e->reason() == Qt::MouseFocusReason) deselect();
}

void TCustomComboEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // Focus moving into the popup keeps it open; any other focus loss closes it without accepting.
    if (FPopup && FPopupVisible && QApplication::focusWidget() != FPopup) PopupCloseUp(false);
}

void TCustomComboEdit::changeEvent(QEvent* e) {
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) {
        // The button and popup follow the edit's enabled state.
        FButton->setEnabled(isEnabled());
        if (FPopup) FPopup->setEnabled(isEnabled());
    }
    // A font change alters the frame and text metrics, so the margin is recomputed.
    if (e->type() == QEvent::FontChange) UpdateEditRect();
}
