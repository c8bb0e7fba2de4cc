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

// --- list boxes -----------------------------------------------------------------------------
// TKitCustomListBox: a list box whose horizontal scroll extent follows its widest item (with
// AutoScroll and one column), that can grey its selection while it has no focus, draws items
// itself or through OnDrawItem (OnGetItemWidth then gives an item's width), and expands tabs in
// item texts. TKitCheckListBox adds a check box, radio button or check mark in front of every
// item with three states (unchecked, checked, grayed), per-item enabling, an exclusive radio
// mode, toggling by click in the check column, the space bar, '+' and '-', and keeps the states
// in a settings store through a form placement (IniStorage). An item's state, enabled flag and
// user data belong to the item, so sorting, moving and exchanging items carry them along.

#include <QListWidget>
#include <memory>

class TFormPlacement;
class TIniLink;
class TKitCustomListBox;

enum TListBoxStyle { lbStandard = 0, lbOwnerDrawFixed = 1, lbOwnerDrawVariable = 2 };
enum TListDrawStateBit : unsigned { ldsSelected = 1, ldsDisabled = 4, ldsFocused = 16 };
using TListDrawState = unsigned;
enum TCheckBoxState { cbUnchecked = 0, cbChecked = 1, cbGrayed = 2 };
enum TCheckKind { ckCheckBoxes = 0, ckRadioButtons = 1, ckCheckMarks = 2 };

using TDrawItemEvent = std::function<void(TKitCustomListBox* Control, int Index, QPainter& Canvas, const QRect& Rect,
                                          TListDrawState State)>;
using TMeasureItemEvent = std::function<void(TKitCustomListBox* Control, int Index, int& Height)>;
using TGetItemWidthEvent = std::function<void(TKitCustomListBox* Control, int Index, int& Width)>;
using TChangeStateEvent = std::function<void(TObject* Sender, int Index)>;

// The items of a list box, reached by index; a bad index raises EListError "List index out of
// bounds (<index>)".
class TKitListBoxStrings {
public:
    explicit TKitListBoxStrings(TKitCustomListBox* owner) : FOwner(owner) {}
    int Count() const;
    std::string Get(int index) const;
    void Put(int index, const std::string& s);
    void* Objects(int index) const;
    void SetObjects(int index, void* data);
    // Add places the item at the end, or in its sorted place with Sorted; both give its index.
    int Add(const std::string& s);
    int AddObject(const std::string& s, void* data);
    void Insert(int index, const std::string& s);
    void Delete(int index);
    void Clear();
    void Exchange(int a, int b);
    void Move(int from, int to);
    // Case-free (Windows-1252); -1 when absent.
    int IndexOf(const std::string& s) const;
    std::vector<std::string> ToVector() const;
    // Redraw is off while updating; the last EndUpdate refreshes the control.
    void BeginUpdate();
    void EndUpdate();

private:
    void Check(int index) const;
    TKitCustomListBox* FOwner;
    int FUpdateCount = 0;
};

class TKitCustomListBox : public QListWidget {
    Q_OBJECT
    Q_PROPERTY(bool AutoScroll READ AutoScroll WRITE SetAutoScroll)
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)
    Q_PROPERTY(bool ExtendedSelect READ ExtendedSelect WRITE SetExtendedSelect)
    Q_PROPERTY(bool GraySelection READ GraySelection WRITE SetGraySelection)
    Q_PROPERTY(bool IntegralHeight READ IntegralHeight WRITE SetIntegralHeight)
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE SetMultiSelect)
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
    Q_PROPERTY(int Style READ StyleInt WRITE SetStyleInt)
    Q_PROPERTY(int TabWidth READ TabWidth WRITE SetTabWidth)
public:
    explicit TKitCustomListBox(QWidget* parent = nullptr);
    ~TKitCustomListBox() override;

    TKitListBoxStrings& Items() { return FItems; }
    const TKitListBoxStrings& Items() const { return FItems; }

    bool AutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool v);
    int Columns() const { return FColumns; }
    void SetColumns(int v);
    bool ExtendedSelect() const { return FExtendedSelect; }
    void SetExtendedSelect(bool v);
    bool GraySelection() const { return FGraySelection; }
    void SetGraySelection(bool v);
    bool IntegralHeight() const { return FIntegralHeight; }
    void SetIntegralHeight(bool v) { FIntegralHeight = v; }
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int v);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool v);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool v);
    TListBoxStyle Style() const { return FStyle; }
    void SetStyle(TListBoxStyle v);
    int StyleInt() const { return FStyle; }
    void SetStyleInt(int v) { SetStyle(static_cast<TListBoxStyle>(v)); }
    int TabWidth() const { return FTabWidth; }
    void SetTabWidth(int v);

    int ItemIndex() const { return currentRow(); }
    void SetItemIndex(int i) { setCurrentRow(i); }
    int TopIndex() const;
    void SetTopIndex(int i);
    int SelCount() const;
    bool Selected(int index) const;
    void SetSelected(int index, bool v);
    // -1 outside the client area; else the item under the point; when none, -1 with Existing,
    // else the item count.
    int ItemAtPos(const QPoint& pos, bool existing) const;
    // The item's rectangle; for the item count the rectangle below the last item; beyond that
    // an empty rectangle.
    QRect ItemRect(int index) const;
    // The width of the widest item (0 without AutoScroll or with columns).
    int HorizontalExtent() const;

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;
    TGetItemWidthEvent OnGetItemWidth;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

    // The height of an item; its width for the horizontal extent.
    virtual int GetItemHeight(int index) const;
    virtual int GetItemWidth(int index) const;
    // Draws an item in rect (owner drawing; OnDrawItem when assigned).
    virtual void DrawItem(QPainter& p, int index, const QRect& rect, TListDrawState state);
    // OnDrawItem or OnGetItemWidth was assigned or cleared: the extent is worked out again.
    void EventsChanged();

protected:
    friend class TKitListBoxStrings;
    friend class TKitListDelegate;
    // A new item's own data; the check list keeps its states there.
    virtual void InitItem(QListWidgetItem* item);
    // The text's rectangle within an item's (the check list leaves room for its check).
    virtual QRect TextRect(const QRect& itemRect) const { return itemRect; }
    bool OwnerDraw() const { return FStyle != lbStandard; }
    void DrawItemText(QPainter& p, int index, const QRect& rect, TListDrawState state, const QColor& textColor);
    QListWidgetItem* NewItem(const std::string& s);
    void Relayout();
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void UpdateSelectionMode();
    TKitListBoxStrings FItems{this};
    bool FAutoScroll = false, FExtendedSelect = true, FGraySelection = false, FIntegralHeight = false;
    bool FMultiSelect = false, FSorted = false;
    int FColumns = 0, FItemHeight = 16, FTabWidth = 0;
    TListBoxStyle FStyle = lbStandard;
};

class TKitCheckListBox : public TKitCustomListBox {
    Q_OBJECT
    Q_PROPERTY(bool AllowGrayed READ AllowGrayed WRITE SetAllowGrayed)
    Q_PROPERTY(int CheckKind READ CheckKindInt WRITE SetCheckKindInt)
public:
    explicit TKitCheckListBox(QWidget* parent = nullptr);
    ~TKitCheckListBox() override;

    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool v);
    TCheckKind CheckKind() const { return FCheckKind; }
    void SetCheckKind(TCheckKind v);
    int CheckKindInt() const { return FCheckKind; }
    void SetCheckKindInt(int v) { SetCheckKind(static_cast<TCheckKind>(v)); }
    // Radio mode only: the checked item (-1 when none, or not in radio mode); setting checks it.
    int CheckedIndex() const;
    void SetCheckedIndex(int index);

    // In radio mode a state other than checked reads as unchecked. Setting: in radio mode the
    // checked item cannot be unchecked directly, and checking an item unchecks the others.
    TCheckBoxState State(int index) const;
    void SetState(int index, TCheckBoxState state);
    bool Checked(int index) const { return State(index) == cbChecked; }
    void SetChecked(int index, bool v) { SetState(index, v ? cbChecked : cbUnchecked); }
    bool EnabledItem(int index) const;
    void SetEnabledItem(int index, bool v);
    // Check boxes and check marks only: every item, or every enabled one, takes the state.
    void ApplyState(TCheckBoxState state, bool enabledOnly);
    // The user's toggle of an item (click in its check column or the space bar): nothing for a
    // disabled item; unchecked -> grayed (with AllowGrayed) or checked, checked -> unchecked,
    // grayed -> checked; then OnClickCheck.
    void ToggleItem(int index);
    // After the items were filled: radio mode checks CheckedIndex, or item 0 when none is.
    void Loaded();

    // The check column's width (the check's width + 2) and the check's size.
    int CheckColumnWidth() const { return CheckSize().width() + 2; }
    QSize CheckSize() const;

    TFormPlacement* IniStorage() const;
    void SetIniStorage(TFormPlacement* p);
    // Writes "Count" and "Item<n>" (the states) to the placement's store, section
    // RootSection + the list box's default section (only for a named list box with an open
    // store); restoring reads them back.
    void SaveStates();
    void RestoreStates();

    TNotifyEvent OnClickCheck;
    TChangeStateEvent OnStateChange;

    int GetItemHeight(int index) const override;
    int GetItemWidth(int index) const override;
    void DrawItem(QPainter& p, int index, const QRect& rect, TListDrawState state) override;

protected:
    void InitItem(QListWidgetItem* item) override;
    QRect TextRect(const QRect& itemRect) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    TCheckBoxState StoredState(int index) const;
    void MakeRadioConsistent();
    bool FAllowGrayed = false;
    TCheckKind FCheckKind = ckCheckBoxes;
    std::unique_ptr<TIniLink> FIniLink;
};
