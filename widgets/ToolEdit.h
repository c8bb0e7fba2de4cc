#pragma once
// TComboEdit: a single-line (optionally masked) edit with a small button inside its right
// edge. The button, or the key ClickKey (Alt+Down), fires OnButtonClick; descendants can attach
// a drop-down popup through the popup operations of TCustomComboEdit. With DirectInput off the
// text cannot be typed, pasted or cut, yet the button works and AcceptValue still sets the text;
// a ReadOnly field ignores its button.

#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QVariant>

#include "KitCtrls.h"

enum TGlyphKind { gkCustom, gkDefault, gkDropDown, gkEllipsis };

namespace ToolEdit {
// The button host's bounds inside an edit of W x H with a button B wide (client coordinates):
// a framed 3D edit (W - B - 4, 0, B, H - 4), a borderless one (W - B, 0, B, H), a flat framed
// one (W - B - 2, 2, B, H - 4).
QRect ButtonHostBounds(int w, int h, int buttonWidth, bool ctl3D, bool border);
// The ellipsis glyph: black 2 x 2 dots on white, max(1, buttonWidth - 6) wide and 4 high.
QImage EllipsisGlyph(int buttonWidth);
// The x of the three dots in that glyph.
std::array<int, 3> EllipsisDots(int glyphWidth);
// Where a popup of that size opens below (or above) the edit, held on the screen; align 0 puts
// the popup's right edge at the edit's right edge, 1 its left edge at the edit's left edge.
QPoint PopupOrigin(const QRect& editOnScreen, const QSize& popup, const QRect& screen, int align);
// The smallest height that shows a line of text.
int MinEditHeight(int fontHeight);
}  // namespace ToolEdit

// The button inside the edit: a separator at its left edge unless pressed.
class TEditButton : public TKitSpeedButton {
    Q_OBJECT
public:
    explicit TEditButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

class TCustomComboEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int ButtonWidth READ ButtonWidth WRITE SetButtonWidth)
    Q_PROPERTY(bool DirectInput READ DirectInput WRITE SetDirectInput)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int GlyphKind READ GlyphKindInt WRITE SetGlyphKindInt)
    Q_PROPERTY(QString EditMask READ inputMask WRITE setInputMask)
public:
    explicit TCustomComboEdit(QWidget* parent = nullptr);
    ~TCustomComboEdit() override;

    int ButtonWidth() const { return FButtonWidth; }
    // The host shows only for widths of 2 or more.
    void SetButtonWidth(int v);
    QKeySequence ClickKey() const { return FClickKey; }
    void SetClickKey(const QKeySequence& v) { FClickKey = v; }
    bool DirectInput() const { return FDirectInput; }
    void SetDirectInput(bool v);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v);
    TGlyphKind GlyphKind() const { return FGlyphKind; }
    void SetGlyphKind(TGlyphKind v);
    int GlyphKindInt() const { return FGlyphKind; }
    void SetGlyphKindInt(int v) { SetGlyphKind(static_cast<TGlyphKind>(v)); }
    QImage Glyph() const { return FButton->Glyph(); }
    // Makes the kind gkCustom.
    void SetGlyph(const QImage& g);
    int NumGlyphs() const { return FButton->NumGlyphs(); }
    void SetNumGlyphs(int n);
    const std::string& ButtonHint() const { return FButton->Hint(); }
    void SetButtonHint(const std::string& v) { FButton->SetHint(v); }
    TColor Color() const;
    void SetColor(TColor c);
    std::string Text() const;
    void SetText(const std::string& v);

    // The clipboard commands of the field: nothing unless the text can be typed.
    void Cut();
    void Paste();

    TEditButton* Button() const { return FButton; }
    QWidget* ButtonHost() const { return FHost; }
    bool PopupVisible() const { return FPopupVisible; }

    TNotifyEvent OnButtonClick;
    TNotifyEvent OnChange;

    // OnButtonClick, then the popup opened when hidden or closed with acceptance when shown.
    virtual void ButtonClick();
    // A click of the button or ClickKey: nothing on a read-only field.
    void EditButtonClick();
    void PopupCloseUp(bool accept);

protected:
    virtual QImage GetDefaultBitmap() const { return {}; }
    virtual void PopupDropDown(bool disableEdit);
    virtual void ShowPopup(const QPoint& origin);
    virtual void HidePopup();
    virtual bool AcceptPopup(const QVariant&) { return true; }
    virtual void AcceptValue(const QVariant& value);
    virtual void SetPopupValue(const QVariant&) {}
    virtual QVariant GetPopupValue() const { return {}; }
    virtual void PopupChange() {}
    virtual bool GetReadOnly() const { return FReadOnly; }

    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    void changeEvent(QEvent*) override;

    QPointer<QWidget> FPopup;  // none in TComboEdit
    int FPopupAlign = 0;
    bool FAlwaysEnable = false;
    int FDefNumGlyphs = 1;

private:
    void UpdateControls();
    void RecreateGlyph();
    void UpdateEditRect();
    int DefaultButtonWidth() const;

    TEditButton* FButton;
    QWidget* FHost;
    QKeySequence FClickKey{Qt::ALT | Qt::Key_Down};
    bool FReadOnly = false, FDirectInput = true, FPopupVisible = false;
    TGlyphKind FGlyphKind = gkCustom;
    int FButtonWidth = 21;
    TColor FColor = clWindow;
};

class TComboEdit : public TCustomComboEdit {
    Q_OBJECT
public:
    using TCustomComboEdit::TCustomComboEdit;
};
