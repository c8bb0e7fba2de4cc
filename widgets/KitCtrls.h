#pragma once
// TKitSpeedButton: a push button with a multi-state glyph or an image-list image, a caption that
// wraps or is shortened with "...", an optional flat look lit under the mouse, exclusive groups,
// a drop-down menu with a small triangle mark, auto-repeat clicks and see-through painting.
// TKitButtonGlyph lays out and draws glyph and text and keeps each draw state's image;
// TButtonImage paints a whole button face wherever buttons are listed as pictures.

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "ImgList.h"
#include "VCLUtils.h"
#include "platform/Classes.h"

#include <QMenu>
class QTimer;

enum TKitButtonDrawState { bdsUp = 0, bdsDisabled = 1, bdsDown = 2, bdsExclusive = 3, bdsInactive = 4 };
enum TButtonLayout { blGlyphLeft = 0, blGlyphRight = 1, blGlyphTop = 2, blGlyphBottom = 3 };
enum TButtonStyle { bsAutoDetect = 0, bsWin31 = 1, bsNew = 2 };
enum TKitDropDownMenuPos { dmpBottom = 0, dmpRight = 1 };

using TMouseEvent = std::function<void(TObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;

// Draws Frame3D lines: top and left in one colour, bottom and right in the other, Width deep;
// the rectangle shrinks by Width.
void Frame3D(QPainter& p, QRect& r, TColor topLeft, TColor bottomRight, int width);

class TKitButtonGlyph {
public:
    TKitButtonGlyph() = default;

    const QImage& Glyph() const { return FGlyph; }
    // A new glyph drops the state images; its bottom-left pixel becomes the transparent colour,
    // and a width that is an exact multiple (up to 5) of the height gives the number of cells.
    void SetGlyph(const QImage& glyph);
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int n);  // 0 is ignored; above 5 becomes 5
    TColor TransparentColor() const { return FTransparentColor; }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v) { FWordWrap = v; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment a) { FAlignment = a; }
    // Drops the state images (glyph, cell count or system colours changed).
    void Invalidate();

    // The see-through image of a draw state (null when there is no glyph).
    QImage StateImage(TKitButtonDrawState state);
    // An image-list image in a state (inactive greyed, disabled embossed, others as they are).
    QImage ListStateImage(const TImageList& images, int index, TKitButtonDrawState state) const;

    // Lays out and draws glyph, caption and drop-down mark inside client; returns the text's
    // rectangle in textBounds.
    void Draw(QPainter& p, const QRect& client, QRect& textBounds, TKitButtonDrawState state, int imageIndex,
              const TImageList* images, bool drawMark, int spacing, int margin, TButtonLayout layout,
              const std::string& caption, const QFont& font);

    // The layout alone: where glyph and text go (client coordinates), and the text as shown.
    struct TLayout {
        QPoint GlyphPos;
        QRect TextBounds;
        QSize GlyphSize;
        std::string Text;
    };
    TLayout CalcLayout(const QRect& client, int imageIndex, const TImageList* images, bool drawMark, int spacing,
                       int margin, TButtonLayout layout, const std::string& caption, const QFont& font) const;

private:
    QImage FGlyph;
    int FNumGlyphs = 1;
    TColor FTransparentColor = 0xFF00FF;
    bool FWordWrap = false;
    TAlignment FAlignment = taCenter;
    std::array<QImage, 5> FStates;
    std::array<bool, 5> FMade{};
};

class TKitSpeedButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool AllowAllUp READ AllowAllUp WRITE SetAllowAllUp)
    Q_PROPERTY(bool AllowTimer READ AllowTimer WRITE SetAllowTimer)
    Q_PROPERTY(QString Caption READ CaptionQ WRITE SetCaptionQ)
    Q_PROPERTY(bool Down READ Down WRITE SetDown)
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(bool GrayedInactive READ GrayedInactive WRITE SetGrayedInactive)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(int Layout READ LayoutInt WRITE SetLayoutInt)
    Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
    Q_PROPERTY(bool MarkDropDown READ MarkDropDown WRITE SetMarkDropDown)
    Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)
    Q_PROPERTY(int Spacing READ Spacing WRITE SetSpacing)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
public:
    explicit TKitSpeedButton(QWidget* parent = nullptr);
    ~TKitSpeedButton() override;

    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool v);
    bool AllowTimer() const { return FAllowTimer; }
    void SetAllowTimer(bool v) { FAllowTimer = v; }
    TAlignment Alignment() const { return FGlyph.Alignment(); }
    void SetAlignment(TAlignment a);
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v);
    QString CaptionQ() const;
    void SetCaptionQ(const QString& v);
    bool Down() const { return FDown; }
    void SetDown(bool v);
    QMenu* DropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(QMenu* m);
    bool Flat() const { return FFlat; }
    void SetFlat(bool v);
    const QImage& Glyph() const { return FGlyph.Glyph(); }
    void SetGlyph(const QImage& g);
    bool GrayedInactive() const { return FGrayedInactive; }
    void SetGrayedInactive(bool v);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int v);
    int InitPause() const { return FInitPause; }
    void SetInitPause(int v) { FInitPause = v; }
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout v);
    int LayoutInt() const { return FLayout; }
    void SetLayoutInt(int v) { SetLayout(static_cast<TButtonLayout>(v)); }
    int Margin() const { return FMargin; }
    void SetMargin(int v);  // below -1 is ignored
    bool MarkDropDown() const { return FMarkDropDown; }
    void SetMarkDropDown(bool v);
    TKitDropDownMenuPos MenuPosition() const { return FMenuPosition; }
    void SetMenuPosition(TKitDropDownMenuPos v) { FMenuPosition = v; }
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int v) { FModalResult = v; }
    int NumGlyphs() const { return FGlyph.NumGlyphs(); }
    void SetNumGlyphs(int v);
    int RepeatInterval() const { return FRepeatInterval; }
    void SetRepeatInterval(int v) { FRepeatInterval = v; }
    int Spacing() const { return FSpacing; }
    void SetSpacing(int v);
    TButtonStyle Style() const { return FStyle; }
    void SetStyle(TButtonStyle v);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool v);
    bool WordWrap() const { return FGlyph.WordWrap(); }
    void SetWordWrap(bool v);
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& v);
    int Tag = 0;

    TKitButtonDrawState State() const { return FState; }
    bool MouseInControl() const { return FMouseInControl; }
    TKitButtonGlyph& ButtonGlyph() { return FGlyph; }

    // The parent form's modal result, then OnClick.
    virtual void Click();
    // Where the drop-down menu opens, in client coordinates.
    QPoint DropDownPoint() const;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

protected:
    // Draws glyph, caption and mark in the rectangle; descendants draw their own.
    virtual void PaintGlyph(QPainter& p, const QRect& r, TKitButtonDrawState state, bool drawMark);
    virtual void MouseEnter();
    virtual void MouseLeave();
    // Another button of the group was pressed (the group broadcast).
    void ButtonPressed(int group, TKitSpeedButton* sender);
    void UpdateExclusive();
    QString ToolTipText() const;

    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void changeEvent(QEvent*) override;
    bool event(QEvent*) override;

    TKitButtonDrawState FState = bdsUp;
    bool FDragging = false;

private:
    void RepeatTick();
    bool OldStyle() const { return FStyle == bsWin31; }

    TKitButtonGlyph FGlyph;
    bool FAllowAllUp = false, FAllowTimer = false, FDown = false, FFlat = false, FGrayedInactive = true;
    bool FMarkDropDown = true, FTransparent = false, FMouseInControl = false, FMenuTracking = false;
    std::string FCaption, FHint;
    QPointer<QMenu> FDropDownMenu;
    int FGroupIndex = 0, FInitPause = 500, FMargin = -1, FModalResult = 0, FRepeatInterval = 100, FSpacing = 1;
    TButtonLayout FLayout = blGlyphTop;
    TKitDropDownMenuPos FMenuPosition = dmpBottom;
    TButtonStyle FStyle = bsAutoDetect;
    QTimer* FRepeatTimer = nullptr;
};

// Paints a button face wherever buttons are listed as pictures.
class TButtonImage {
public:
    TButtonImage() { FGlyph.SetNumGlyphs(1); }
    TKitButtonGlyph& ButtonGlyph() { return FGlyph; }
    void SetGlyph(const QImage& g) { FGlyph.SetGlyph(g); }
    void SetNumGlyphs(int n) { FGlyph.SetNumGlyphs(n); }
    QSize ButtonSize{24, 23};
    std::string Caption;
    void SetAlignment(TAlignment a) { FGlyph.SetAlignment(a); }
    void SetWordWrap(bool v) { FGlyph.SetWordWrap(v); }
    // Face in clBtnFace with a raised frame, then the glyph in the up state.
    void Draw(QPainter& p, int x, int y, int imageIndex, const TImageList* images, const QFont& font, int spacing,
              int margin, TButtonLayout layout);

private:
    TKitButtonGlyph FGlyph;
};

// TKitLabel: a windowless text label whose text carries a one-colour shadow offset in one of
// four directions. It can be see-through, wrap or take the size of its text (a right-aligned
// label keeps its right edge), aligns its text vertically, gives the focus to FocusControl on
// its accelerator key, can frame its text while FocusControl has the focus, and reports the
// mouse entering and leaving. A disabled label is drawn engraved: grey text over a highlight
// shadow, at least one pixel down and right.
enum TShadowPosition { spLeftTop, spLeftBottom, spRightBottom, spRightTop };
enum TTextLayout { tlTop, tlCenter, tlBottom };

namespace KitLabel {
// The rectangle of the shadow's text: r moved by size in the direction of pos.
QRect ShadowRect(const QRect& r, int size, TShadowPosition pos);
// The label's bounds after sizing to text of the measured size (shadow included): margins
// and one pixel each side added; the top kept; with keepRight the right edge kept.
QRect AutoSizeBounds(const QRect& bounds, const QSize& measured, int leftMargin, int rightMargin, bool keepRight);
}  // namespace KitLabel

class TKitCustomLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Alignment READ AlignmentInt WRITE SetAlignmentInt)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(QString Caption READ CaptionQ WRITE SetCaptionQ)
    Q_PROPERTY(int Layout READ LayoutInt WRITE SetLayoutInt)
    Q_PROPERTY(int ShadowSize READ ShadowSize WRITE SetShadowSize)
    Q_PROPERTY(int ShadowPos READ ShadowPosInt WRITE SetShadowPosInt)
    Q_PROPERTY(bool ShowAccelChar READ ShowAccelChar WRITE SetShowAccelChar)
    Q_PROPERTY(bool ShowFocus READ ShowFocus WRITE SetShowFocus)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
public:
    explicit TKitCustomLabel(QWidget* parent = nullptr);
    ~TKitCustomLabel() override;

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment v);
    int AlignmentInt() const { return FAlignment; }
    void SetAlignmentInt(int v) { SetAlignment(static_cast<TAlignment>(v)); }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool v);
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v);
    QString CaptionQ() const;
    void SetCaptionQ(const QString& v);
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    QWidget* FocusControl() const { return FFocusControl; }
    void SetFocusControl(QWidget* w);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout v);
    int LayoutInt() const { return FLayout; }
    void SetLayoutInt(int v) { SetLayout(static_cast<TTextLayout>(v)); }
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor v);
    int ShadowSize() const { return FShadowSize; }
    void SetShadowSize(int v);  // 0..255
    TShadowPosition ShadowPos() const { return FShadowPos; }
    void SetShadowPos(TShadowPosition v);
    int ShadowPosInt() const { return FShadowPos; }
    void SetShadowPosInt(int v) { SetShadowPos(static_cast<TShadowPosition>(v)); }
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool v);
    bool ShowFocus() const { return FShowFocus; }
    void SetShowFocus(bool v);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool v);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v);
    int Tag = 0;

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseEvent OnMouseDown;

    bool Focused() const { return FFocused; }
    bool MouseInControl() const { return FMouseInControl; }
    // The shadow as drawn: a disabled label shows at least a 1-pixel shadow down and right.
    int DrawnShadowSize() const;
    TShadowPosition DrawnShadowPos() const;
    // The rectangle the text (with its shadow) takes when measured in r.
    QRect MeasureText(const QRect& r) const;
    void AdjustBounds();

protected:
    virtual TColor GetDefaultFontColor() const;
    virtual std::string GetLabelText() const { return FCaption; }
    // Draws (or with measure only measures) the text in r; returns the rectangle it takes.
    QRect DoDrawText(QPainter* p, const QRect& r, int flags) const;

    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void changeEvent(QEvent*) override;
    bool event(QEvent*) override;

    int FLeftMargin = 0, FRightMargin = 0;

private:
    void UpdateAccel();
    void FocusChanged(QWidget* now);
    int TextFlags() const;

    TAlignment FAlignment = taLeftJustify;
    bool FAutoSize = true, FShowAccelChar = true, FShowFocus = false, FTransparent = false, FWordWrap = false;
    bool FFocused = false, FMouseInControl = false, FDragging = false;
    std::string FCaption;
    TColor FColor = clBtnFace, FShadowColor = clBtnHighlight;
    QPointer<QWidget> FFocusControl;
    TTextLayout FLayout = tlTop;
    int FShadowSize = 1;
    TShadowPosition FShadowPos = spLeftTop;
    int FShortcutId = 0;
};

class TKitLabel : public TKitCustomLabel {
    Q_OBJECT
public:
    using TKitCustomLabel::TKitCustomLabel;
};
