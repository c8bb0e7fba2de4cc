#pragma once
// TKitPopupMenu: a popup menu that draws its own items when asked to (a style other than
// msStandard, or an image list holding at least one image): images by index or per-item
// glyphs, check marks, bold default items, a left margin band with a colour gradient, and
// button-like highlight styles. Otherwise it is a plain popup menu. An item's image index is
// the action's "ImageIndex" property (-1 when unset).

#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <functional>

#include "ImgList.h"
#include "platform/Classes.h"
#include "platform/Cursors.h"

enum TKitMenuStyle { msStandard = 0, msOwnerDraw = 1, msBtnLowered = 2, msBtnRaised = 3 };
enum TPopupAlignment { paLeft = 0, paRight = 1, paCenter = 2 };
enum TTrackButton { tbRightButton = 0, tbLeftButton = 1 };
enum TMenuOwnerDrawStateBit : unsigned { odSelected = 1, odGrayed = 2, odDisabled = 4, odChecked = 8, odDefault = 32 };
using TMenuOwnerDrawState = unsigned;

// The flags the menu opens with: alignment (mirrored for right-to-left reading) and button.
constexpr unsigned TPM_LEFTALIGN = 0, TPM_CENTERALIGN = 4, TPM_RIGHTALIGN = 8, TPM_RIGHTBUTTON = 2;
unsigned PopupMenuFlags(TPopupAlignment alignment, bool rightToLeft, TTrackButton button);

class TKitPopupMenu : public QMenu {
    Q_OBJECT
    Q_PROPERTY(bool AutoPopup READ AutoPopup WRITE SetAutoPopup)
    Q_PROPERTY(bool ShowCheckMarks READ ShowCheckMarks WRITE SetShowCheckMarks)
    Q_PROPERTY(int LeftMargin READ LeftMargin WRITE SetLeftMargin)
public:
    explicit TKitPopupMenu(QWidget* parent = nullptr);
    ~TKitPopupMenu() override;

    TKitMenuStyle Style() const { return FStyle; }
    void SetStyle(TKitMenuStyle s);
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* images);
    bool ShowCheckMarks() const { return FShowCheckMarks; }
    void SetShowCheckMarks(bool v) { FShowCheckMarks = v; }
    int MinTextOffset() const { return FMinTextOffset; }
    void SetMinTextOffset(int v) { FMinTextOffset = v; }
    int LeftMargin() const { return FLeftMargin; }
    void SetLeftMargin(int v) { FLeftMargin = std::max(0, v); }
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor c) { FCursor = c; }
    bool AutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool v) { FAutoPopup = v; }
    TPopupAlignment Alignment = paLeft;
    TTrackButton TrackButton = tbRightButton;

    // Whether the menu draws its own items (kept in step with Style and Images).
    bool OwnerDraw() const { return FOwnerDraw; }
    // The popup point of the last Popup ((-1, -1) before the first).
    QPoint PopupPoint() const { return FPopupPoint; }

    // Opens at the screen point (not modal).
    void Popup(int x, int y);

    TNotifyEvent OnPopup;
    std::function<void(TKitPopupMenu* Sender, QAction* Item, QPainter& Canvas, const QRect& Rect, TMenuOwnerDrawState State)> OnDrawItem;
    std::function<void(TKitPopupMenu* Sender, QAction* Item, int& Width, int& Height)> OnMeasureItem;
    std::function<void(TKitPopupMenu* Sender, QPainter& Canvas, const QRect& Rect)> OnDrawMargin;
    std::function<void(TKitPopupMenu* Sender, QAction* Item, TMenuOwnerDrawState State, QFont& Font, TColor& Color,
                       QIcon& Graphic, int& NumGlyphs)> OnGetItemParams;
    std::function<void(TKitPopupMenu* Sender, QAction* Item, TMenuOwnerDrawState State, int& ImageIndex)> OnGetImageIndex;

    // Built-in drawing and measuring of one item (public for the drawing style).
    virtual void DrawItem(QAction* item, QPainter& p, const QRect& r, TMenuOwnerDrawState state);
    virtual void DrawMargin(QPainter& p, const QRect& r);
    void MeasureItem(QAction* item, int& width, int& height);
    QAction* CurrentAction() const { return FCurrentAction; }

protected:
    virtual void SetOwnerDrawMenu(bool value);
    void UpdateOwnerDraw();
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    int ImageIndexOf(QAction* a, TMenuOwnerDrawState state);
    TKitMenuStyle FStyle = msStandard;
    QPointer<TImageList> FImages;
    QMetaObject::Connection FImagesLink;
    bool FShowCheckMarks = true, FOwnerDraw = false, FAutoPopup = true;
    int FMinTextOffset = 0, FLeftMargin = 0;
    TCursor FCursor = crDefault;
    QPoint FPopupPoint{-1, -1};
    mutable QAction* FCurrentAction = nullptr;
    QStyle* FDrawStyle = nullptr;
};
