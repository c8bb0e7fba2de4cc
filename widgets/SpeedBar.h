#pragma once
// TSpeedBar: a tool bar holding speed buttons placed freely on a grid and grouped into named
// sections. It docks to any edge of its parent when dragged there, and while a setup window is
// attached (editing mode) its buttons can be dragged around or off the bar, its inner edge
// resizes it to N rows, and it tells the setup window of changes (CM_SPEEDBARCHANGED).
// TSpeedItem stands for one command and owns its TSpeedbarButton; TBtnControl is the floating
// image of a button being dragged.

#include <QImage>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppUtils.h"
#include "CustomPanel.h"
#include "KitCtrls.h"
#include "VCLUtils.h"
#include "platform/Messages.h"

class TSpeedBar;
class TSpeedItem;
class TScreenOverlay;
class TIniLink;
class TFormPlacement;

class ESpeedbarError : public Exception { using Exception::Exception; };

enum TBarPosition { bpAuto = 0, bpCustom = 1 };
enum TBarOrientation { boHorizontal = 0, boVertical = 1 };
enum TSpeedbarOption : unsigned {
    sbAllowDrag = 1, sbAllowResize = 2, sbFlatBtns = 4, sbGrayedBtns = 8, sbTransparentBtns = 16, sbStretchBitmap = 32
};
using TSpeedbarOptions = unsigned;
enum TBoundLine : unsigned { blTop = 1, blBottom = 2, blLeft = 4, blRight = 8 };
using TBoundLines = unsigned;

// The notice to the setup window: WParam a code below, LParam the bar or the item.
constexpr uint32_t CM_SPEEDBARCHANGED = WM_SPEEDBAR_NOTIFY;
constexpr int SBR_CHANGED = 0, SBR_DESTROYED = 1, SBR_BTNSELECT = 2, SBR_BTNSIZECHANGED = 3;

using TApplyAlignEvent = std::function<void(TObject* Sender, TAlign Align, bool& Apply)>;

class TSpeedbarSection : public QObject {
    Q_OBJECT
public:
    explicit TSpeedbarSection(QObject* owner = nullptr);
    ~TSpeedbarSection() override;  // frees the items it still holds

    const std::string& Caption() const { return FCaption; }
    // A caption that another section of the bar has raises ESpeedbarError.
    void SetCaption(const std::string& v);
    // Position in the bar's list; -1 when detached. Setting clamps and moves the section.
    int Index() const;
    void SetIndex(int v);
    TSpeedBar* SpeedBar() const { return FBar; }
    void SetSpeedBar(TSpeedBar* bar);
    int Count() const { return static_cast<int>(FItems.size()); }
    TSpeedItem* Item(int i) const { return i >= 0 && i < Count() ? FItems[static_cast<size_t>(i)] : nullptr; }

private:
    friend class TSpeedBar;
    friend class TSpeedItem;
    std::string FCaption;
    std::vector<TSpeedItem*> FItems;
    TSpeedBar* FBar = nullptr;
};

class TSpeedbarButton : public TKitSpeedButton {
    Q_OBJECT
public:
    explicit TSpeedbarButton(TSpeedItem* item);
    TSpeedItem* Item() const { return FItem; }

protected:
    void PaintGlyph(QPainter& p, const QRect& r, TKitButtonDrawState state, bool drawMark) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool Editing() const;
    TSpeedItem* FItem;
    class TBtnControl* FDragImage = nullptr;
    QPoint FGrab;  // where in the button the drag took hold
};

class TSpeedItem : public QObject {
    Q_OBJECT
public:
    explicit TSpeedItem(QObject* owner = nullptr);
    ~TSpeedItem() override;

    const std::string& Caption() const { return FCaption; }
    // Keeps the hint's short part in step with the caption (see the implementation).
    void SetCaption(const std::string& v);
    // Renames the item; a caption equal to the old name follows.
    void SetName(const std::string& name);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    bool Stored = true;  // takes part in saved layouts
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int v);
    TSpeedBar* SpeedBar() const { return FBar; }
    int Section() const { return FSection; }
    void SetSection(int v);
    std::string SectionName() const;
    void SetSectionName(const std::string& v) { FSectionName = v; }

    TSpeedbarButton* Button() const { return FButton; }
    // The button's own properties.
    const std::string& Hint() const { return FButton->Hint(); }
    void SetHint(const std::string& v) { FButton->SetHint(v); }
    int Left() const { return FButton->x(); }
    int Top() const { return FButton->y(); }
    void SetLeft(int v) { FButton->move(v, FButton->y()); }
    void SetTop(int v) { FButton->move(FButton->x(), v); }
    const std::string& BtnCaption() const { return FButton->Caption(); }
    void SetBtnCaption(const std::string& v) { FButton->SetCaption(v); }
    void SetGlyph(const QImage& g) { FButton->SetGlyph(g); }
    const QImage& Glyph() const { return FButton->Glyph(); }
    int NumGlyphs() const { return FButton->NumGlyphs(); }
    void SetNumGlyphs(int v) { FButton->SetNumGlyphs(v); }
    int GroupIndex() const { return FButton->GroupIndex(); }
    void SetGroupIndex(int v) { FButton->SetGroupIndex(v); }
    bool Down() const { return FButton->Down(); }
    void SetDown(bool v) { FButton->SetDown(v); }
    bool AllowAllUp() const { return FButton->AllowAllUp(); }
    void SetAllowAllUp(bool v) { FButton->SetAllowAllUp(v); }
    QMenu* DropDownMenu() const { return FButton->DropDownMenu(); }
    void SetDropDownMenu(QMenu* m) { FButton->SetDropDownMenu(m); }
    int Tag() const { return FTag; }
    void SetTag(int v) { FTag = v; FButton->Tag = v; }
    // Events go to the button.
    void SetOnClick(TNotifyEvent e) { FButton->OnClick = std::move(e); }

    // Performs a click on the button.
    virtual void ButtonClick();

private:
    friend class TSpeedBar;
    friend class TSpeedbarSection;
    std::string FCaption, FSectionName;
    bool FEditing = false, FEnabled = true, FVisible = false;
    TSpeedbarButton* FButton;
    TSpeedBar* FBar = nullptr;
    int FSection = -1, FImageIndex = -1, FTag = 0;
};

// The part of a hint before its "|" (the tool tip); the whole hint when it has none.
std::string ShortHint(const std::string& hint);

// The item's button face as a painter draws it: glyph, captions and alignment, at the bar's
// button size.
void AssignButtonImage(TButtonImage& image, const TSpeedItem* item);

// The floating picture of a button being dragged: a window above everything that lets the mouse
// through.
class TBtnControl : public QWidget {
public:
    TBtnControl();
    void AssignSpeedItem(TSpeedItem* item);
    // Shows it with its top-left at the screen point.
    void Activate(const QPoint& topLeft);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TButtonImage FImage;
    const TImageList* FImages = nullptr;
    int FImageIndex = -1;
};

class TSpeedBar : public TCustomPanel {
    Q_OBJECT
    Q_PROPERTY(int BtnWidth READ BtnWidth WRITE SetBtnWidth)
    Q_PROPERTY(int BtnHeight READ BtnHeight WRITE SetBtnHeight)
    Q_PROPERTY(int BtnOffsetHorz READ BtnOffsetHorz WRITE SetBtnOffsetHorz)
    Q_PROPERTY(int BtnOffsetVert READ BtnOffsetVert WRITE SetBtnOffsetVert)
    Q_PROPERTY(int Options READ OptionsInt WRITE SetOptionsInt)
    Q_PROPERTY(int BoundLines READ BoundLinesInt WRITE SetBoundLinesInt)
    Q_PROPERTY(int Version READ Version WRITE SetVersion)
public:
    explicit TSpeedBar(QWidget* parent = nullptr);
    ~TSpeedBar() override;

    // Sections.
    virtual int AddSection(TSpeedbarSection* section);
    int SearchSection(const std::string& caption) const;  // exact; -1 when none
    TSpeedbarSection* Sections(int i) const;
    int SectionCount() const { return static_cast<int>(FSections.size()); }
    TSpeedItem* Items(int section, int index) const;  // nullptr out of range
    int ItemsCount(int section) const;                // 0 out of range
    void AddItem(int section, TSpeedItem* item);
    void RemoveItem(TSpeedItem* item);
    bool FindItem(const TSpeedItem* item, int& section, int& index) const;
    TSpeedItem* FindItemByName(const std::string& name) const;  // without regard to case
    void DeleteSection(int index);  // frees it with its items
    void RemoveSection(int index);  // detaches it with its items
    virtual void ForEachItem(const std::function<void(TSpeedItem* item, intptr_t data)>& proc, intptr_t data);
    virtual void SetFontDefault();

    TBarPosition Position() const { return FPosition; }
    void SetPosition(TBarPosition p);
    TBarOrientation Orientation() const;
    void SetOrientation(TBarOrientation o);  // only under bpCustom
    TAlign Align() const override { return FKeptAlign; }
    // alNone and alClient under bpAuto raise ESpeedbarError.
    void SetAlign(TAlign a) override;
    int BtnWidth() const { return FBtnWidth; }
    void SetBtnWidth(int v);
    int BtnHeight() const { return FBtnHeight; }
    void SetBtnHeight(int v);
    int BtnOffsetHorz() const { return FOffsetX; }
    void SetBtnOffsetHorz(int v);
    int BtnOffsetVert() const { return FOffsetY; }
    void SetBtnOffsetVert(int v);
    int MinButtonsOffset() const;
    int GridStepX() const { return FGridX; }
    int GridStepY() const { return FGridY; }
    // The grid step for a button length: the largest divisor of L up to min(8, L div 3), at
    // least 1, and not L itself when L > 1.
    static int GridStep(int length);
    TSpeedbarOptions Options() const { return FOptions; }
    void SetOptions(TSpeedbarOptions v);
    int OptionsInt() const { return static_cast<int>(FOptions); }
    void SetOptionsInt(int v) { SetOptions(static_cast<TSpeedbarOptions>(v)); }
    TBoundLines BoundLines() const { return FBoundLines; }
    void SetBoundLines(TBoundLines v);
    int BoundLinesInt() const { return static_cast<int>(FBoundLines); }
    void SetBoundLinesInt(int v) { SetBoundLines(static_cast<TBoundLines>(v)); }
    int Version() const { return FVersion; }
    void SetVersion(int v) { FVersion = v; }
    const QImage& Wallpaper() const { return FWallpaper; }
    void SetWallpaper(const QImage& w);
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* images);
    // The form storage that saves and restores the layout together with its form, under its
    // root section followed by the bar's default section.
    TFormPlacement* IniStorage() const;
    void SetIniStorage(TFormPlacement* storage);
    void SetBevelOuter(TPanelBevel v) override;
    void SetBevelInner(TPanelBevel v) override;
    void SetBevelWidth(int v) override;
    void SetBorderWidth(int v) override;

    // The point snapped to the grid: along the bar to the nearest step (halves to even), across
    // it down to a whole button.
    QPoint SnapToGrid(const QPoint& p) const;
    // Places an item of this bar at (X, Y) snapped; visible when the point lies inside the
    // client area. True when it became visible.
    bool PlaceItem(TSpeedItem* item, int x, int y);

    // Editing mode lasts while a setup window is attached; its target receives the notices.
    TMessageTarget* SetupWindow() const { return FSetupWindow; }
    void SetSetupWindow(TMessageTarget* w);
    bool Editing() const { return FSetupWindow != nullptr; }
    bool Dragging() const { return FDragging; }
    bool Resizing() const { return FResizing; }
    // The dock edge for a point of the parent's client area.
    TAlign AlignForPoint(const QPoint& parentPoint) const;
    // The outline a dock at that edge would take (parent coordinates).
    QRect DockRect(TAlign a) const;
    // Whether the point (bar coordinates) lies on the resize edge.
    bool InResizeZone(const QPoint& p) const;

    std::function<void(TSpeedItem* item)> OnAddItem;
    TApplyAlignEvent OnApplyAlign;
    TNotifyEvent OnPosChanged;
    TNotifyEvent OnVisibleChanged;
    TNotifyEvent OnCustomize;
    TNotifyEvent OnDblClick;

    // Tells the setup window.
    void Notify(int code, const void* subject);

    // Layout storage: which items are shown and where, the dock edge and the thickness, as
    // named values of one section (the default section name when saving). A stored layout of a
    // lower Version than the bar's is ignored; one saved at another screen density restores at
    // most the dock edge; a stored dock edge the bar cannot take is passed over.
    void SaveToIni(TIniObject ini);
    void LoadFromIni(TIniObject ini, const std::string& section);
    // The screen's pixels per inch, as layouts record it.
    static int ScreenPixelsPerInch();
    // Opens (or brings up again) the setup window for this bar; a help context above 0 shows
    // its Help button.
    void Customize(int helpContext);

protected:
    virtual void PosChanged();
    virtual void DoCustomize();  // fires OnCustomize when a setup window detaches
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void changeEvent(QEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    friend class TSpeedItem;
    friend class TSpeedbarSection;
    friend class TSpeedbarButton;
    void SetItemParams(TSpeedItem* item, bool initSize);
    void ApplyItemEnabled(TSpeedItem* item);
    void ApplyItemVisible(TSpeedItem* item);
    void ChangeOrientation(TBarOrientation o);
    void UpdateGridSize();
    void MoveItems(int dx, int dy);
    void ResizeButtons();
    void EnforceOffsets();
    void KeepButtonBounds();
    TBarOrientation OrientationFor(TAlign a) const;
    void DrawOutline(const QRect& parentRect);
    void SaveLayout(TIniObject ini, const std::string& section);
    bool IsLegalAlign(int value) const;

    std::vector<TSpeedbarSection*> FSections;
    TBarPosition FPosition = bpAuto;
    TBarOrientation FOrientation = boHorizontal;
    TAlign FKeptAlign = alTop;
    int FBtnWidth = 24, FBtnHeight = 23;
    int FGridX = 1, FGridY = 1;
    int FOffsetX = 0, FOffsetY = 0;
    QPointer<TMessageTarget> FSetupWindow;
    TAlign FCandidateAlign = alTop;
    TSpeedbarOptions FOptions = sbAllowDrag | sbGrayedBtns;
    bool FPaintLock = false;
    int FVersion = 0;
    bool FPressed = false, FDragging = false, FResizing = false;
    QPoint FPressPoint;
    QRect FOutline;  // parent coordinates
    QImage FWallpaper;
    TBoundLines FBoundLines = 0;
    QPointer<TImageList> FImages;
    QMetaObject::Connection FImagesLink;
    TScreenOverlay* FOverlay = nullptr;
    std::unique_ptr<TIniLink> FIniLink;
};
