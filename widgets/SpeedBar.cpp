/*
 * Runs a button bar panel whose buttons are grouped in named sections. A TSpeedBar owns its
 * TSpeedbarSection objects; each section holds its TSpeedItem objects, and each item owns the
 * TSpeedbarButton that shows it. Each item keeps its section's position in FSection, so every
 * reordering or removal of sections renumbers the items. In editing mode buttons are dragged onto
 * a snapping grid through a floating TBtnControl image, and the bar itself can be dragged to
 * another parent edge or resized in whole button rows. Every change is reported to the setup
 * window through Notify, and the layout is saved to and loaded from ini sections.
 */
#include "SpeedBar.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "Placemnt.h"
#include "SbSetup.h"
#include "StrUtils.h"
#include "platform/Win1252.h"

// The part of a hint before its first '|', or the whole hint when it has none: "Open|Opens a file"
// gives "Open".
std::string ShortHint(const std::string& h) {
    size_t bar = h.find('|');
    return bar == std::string::npos ? h : h.substr(0, bar);
}

namespace {
// The part after the first '|', or empty when there is none: "Open|Opens a file" gives "Opens a
// file", and "Open|" gives "".
std::string LongHint(const std::string& h) {
    size_t bar = h.find('|');
    return bar == std::string::npos ? std::string() : h.substr(bar + 1);
}
}  // namespace

// ---- TSpeedbarSection ----

TSpeedbarSection::TSpeedbarSection(QObject* owner) : QObject(owner) {}

TSpeedbarSection::~TSpeedbarSection() {
    // Each item leaves the section exactly once, then goes.
    while (!FItems.empty()) {
        TSpeedItem* item = FItems.back();
        // RemoveItem erases the item from FItems and clears its bar, so the item's destructor
        // below finds no bar and does not try to remove it a second time.
        if (FBar)
            FBar->RemoveItem(item);
        else
            FItems.pop_back();
        delete item;
    }
    // The section drops itself from the bar's list directly rather than through RemoveSection; no
    // change notice is sent from here.
    if (FBar) {
        auto& v = FBar->FSections;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

void TSpeedbarSection::SetCaption(const std::string& v) {
    if (v == FCaption) return;
    // Captions must be unique on one bar. The early return above keeps an unchanged caption from
    // matching itself.
    if (FBar && FBar->SearchSection(v) >= 0) throw ESpeedbarError("String list does not allow duplicates");
    FCaption = v;
    if (FBar) FBar->Notify(SBR_CHANGED, FBar);
}

int TSpeedbarSection::Index() const {
    if (!FBar) return -1;
    auto& v = FBar->FSections;
    auto it = std::find(v.begin(), v.end(), this);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

// The target is clamped to the list: with 3 sections, SetIndex(7) moves the section to 2. A
// section that has a bar is in its list, so cur is a valid position here.
void TSpeedbarSection::SetIndex(int v) {
    if (!FBar) return;
    auto& list = FBar->FSections;
    int cur = Index();
    v = std::clamp(v, 0, static_cast<int>(list.size()) - 1);
    if (v == cur) return;
    list.erase(list.begin() + cur);
    list.insert(list.begin() + v, this);
    // Moving one section shifts every section between its old and new places, so each item's
    // section number is rewritten.
    for (size_t s = 0; s < list.size(); ++s)
        for (TSpeedItem* item : list[s]->FItems) item->FSection = static_cast<int>(s);
    FBar->Notify(SBR_CHANGED, FBar);
}

// The old position is remembered, the section is detached, appended to the new bar and then moved
// back to that position (clamped): a section at index 1 moved to a bar with 3 sections is appended
// at 3 and then placed at 1.
void TSpeedbarSection::SetSpeedBar(TSpeedBar* bar) {
    if (bar == FBar) return;
    int index = Index();
    if (FBar) FBar->RemoveSection(index);
    if (bar) {
        bar->AddSection(this);
        if (index >= 0) SetIndex(index);
    }
}

// ---- TSpeedbarButton ----

TSpeedbarButton::TSpeedbarButton(TSpeedItem* item) : TKitSpeedButton(nullptr), FItem(item) {
    // A new button stays hidden until a bar takes its item and ApplyItemVisible decides.
    hide();
    SetStyle(bsNew);
}

// True only when the item sits on a bar that is in editing mode.
bool TSpeedbarButton::Editing() const { return FItem && FItem->SpeedBar() && FItem->SpeedBar()->Editing(); }

void TSpeedbarButton::PaintGlyph(QPainter& p, const QRect& r, TKitButtonDrawState state, bool drawMark) {
    TSpeedBar* bar = FItem ? FItem->SpeedBar() : nullptr;
    if (!bar) {
        TKitSpeedButton::PaintGlyph(p, r, state, drawMark);
        return;
    }
    QRect tb;
    // On a bar the glyph is drawn from the bar's image list at the item's ImageIndex.
    ButtonGlyph().Draw(p, r, tb, state, FItem->ImageIndex(), bar->Images(), drawMark, Spacing(), Margin(), Layout(),
                       Caption(), font());
}

void TSpeedbarButton::paintEvent(QPaintEvent* e) {
    // Painting stops while the button is being dragged, which leaves a gap where it was, and while
    // the bar holds FPaintLock during ChangeOrientation.
    if (isHidden() || FDragImage) return;
    TSpeedBar* bar = FItem ? FItem->SpeedBar() : nullptr;
    if (bar && bar->FPaintLock) return;
    TKitSpeedButton::paintEvent(e);
}

void TSpeedbarButton::mousePressEvent(QMouseEvent* e) {
    // Outside editing mode, and for other buttons, the button behaves as a normal speed button.
    if (!Editing() || e->button() != Qt::LeftButton) {
        TKitSpeedButton::mousePressEvent(e);
        return;
    }
    // Editing mode: the button is picked up.
    FGrab = e->position().toPoint();
    // Any drag image left from an earlier press is deleted before a new one is made.
    delete FDragImage;
    FDragImage = new TBtnControl();
    FDragImage->AssignSpeedItem(FItem);
    raise();
    FDragging = true;
}

void TSpeedbarButton::mouseMoveEvent(QMouseEvent* e) {
    if (!FDragImage) {
        TKitSpeedButton::mouseMoveEvent(e);
        return;
    }
    TSpeedBar* bar = FItem->SpeedBar();
    QPoint topLeft = e->globalPosition().toPoint() - FGrab;
    // The button leaves a gap but stays on screen: a hidden widget loses the mouse, and the rest
    // of the drag and the drop would go to whatever lies beneath.
    update();
    // Only the image's top-left corner is tested, so the image shows while that corner is over the
    // bar and hides otherwise.
    if (!bar || !bar->rect().contains(bar->mapFromGlobal(topLeft))) {
        FDragImage->hide();
    } else {
        FDragImage->Activate(topLeft);
        SetWidgetCursor(FDragImage, KitConst::crKitDragHand);
    }
}

void TSpeedbarButton::mouseReleaseEvent(QMouseEvent* e) {
    if (!FDragImage || e->button() != Qt::LeftButton) {
        TKitSpeedButton::mouseReleaseEvent(e);
        return;
    }
    // The drop point is the image's top-left, computed with the same grab offset as during the
    // move.
    QPoint topLeft = e->globalPosition().toPoint() - FGrab;
    delete FDragImage;
    FDragImage = nullptr;
    FDragging = false;
    update();
    TSpeedBar* bar = FItem->SpeedBar();
    if (!bar) return;
    QPoint p = bar->mapFromGlobal(topLeft);
    // A button dropped with its top-left off the bar is hidden and sent behind the others.
    if (!bar->rect().contains(p)) {
        lower();
        FItem->SetVisible(false);
        bar->Notify(SBR_CHANGED, bar);
    } else if (bar->PlaceItem(FItem, p.x(), p.y())) {
        bar->Notify(SBR_BTNSELECT, FItem);
        bar->update();
    } else {
        bar->Notify(SBR_CHANGED, bar);
    }
}

// ---- TSpeedItem ----

TSpeedItem::TSpeedItem(QObject* owner) : QObject(owner), FButton(new TSpeedbarButton(this)) {
    // A default size until a bar applies its own button size in SetItemParams.
    FButton->setGeometry(0, 0, 24, 23);
}

TSpeedItem::~TSpeedItem() {
    // The item leaves its bar first, so no section list keeps a pointer to it; RemoveItem also
    // unparents the button before it is deleted.
    if (FBar) FBar->RemoveItem(this);
    delete FButton;
}

void TSpeedItem::SetCaption(const std::string& v) {
    if (v == FCaption) return;
    std::string hint = FButton->Hint();
    // The hint follows the caption only while the hint's short part equals the old caption.
    bool inStep = FCaption == ShortHint(hint);
    if (inStep) {
        if (v.find('|') != std::string::npos) {
            // Caption "Open", hint "Open|Opens a file": SetCaption("Load") makes the hint
            // "Load|Opens a file", SetCaption("Load|Loads") makes it "Load|Loads", and
            // SetCaption("Load|") keeps the old long part as "Load|Opens a file". A hint of just
            // "Open" becomes "Load|".
            hint = !LongHint(v).empty() ? v : ShortHint(v) + "|" + LongHint(hint);
        } else {
            hint = hint.find('|') != std::string::npos ? v + "|" + LongHint(hint) : v + "|";
        }
        FButton->SetHint(hint);
    }
    FCaption = v;
    if (FBar) FBar->Notify(SBR_CHANGED, FBar);
}

void TSpeedItem::SetName(const std::string& name) {
    // The caption follows the name only while it still equals the current object name, so a
    // caption set on its own is kept.
    if (FCaption == FromQString(objectName())) SetCaption(name);
    setObjectName(ToQString(name));
}

void TSpeedItem::SetEnabled(bool v) {
    // The state is applied again when the button disagrees with v, even if the flag already
    // matches.
    if (FEnabled == v && FButton->isEnabled() == v) return;
    FEnabled = v;
    if (FBar)
        FBar->ApplyItemEnabled(this);
    else
        FButton->setEnabled(v);
}

void TSpeedItem::SetVisible(bool v) {
    // Nothing is done only when flag and button agree and, for a visible item, the button already
    // has a parent.
    if (FVisible == v && FButton->isVisibleTo(FButton->parentWidget() ? FButton->parentWidget() : FButton) == v &&
        (!v || FButton->parentWidget()))
        return;
    FVisible = v;
    if (FBar)
        FBar->ApplyItemVisible(this);
    else
        FButton->setVisible(false);
}

void TSpeedItem::SetImageIndex(int v) {
    if (v == FImageIndex) return;
    FImageIndex = v;
    // The cached glyph is dropped so the next paint takes the new image.
    FButton->ButtonGlyph().Invalidate();
    FButton->update();
}

void TSpeedItem::SetSection(int v) {
    // On a bar AddItem moves the item into the clamped section and sets FSection; without a bar
    // only the number is kept for when the item is added.
    if (FBar) FBar->AddItem(v, this);
    FSection = FBar ? FSection : v;
}

std::string TSpeedItem::SectionName() const {
    // On a bar the name is the live caption of its section; otherwise the stored name.
    if (FBar && FSection >= 0 && FSection < FBar->SectionCount()) return FBar->Sections(FSection)->Caption();
    return FSectionName;
}

void TSpeedItem::ButtonClick() { FButton->Click(); }

// ---- TBtnControl ----

TBtnControl::TBtnControl()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    // The drag image is a frameless tool-tip window that never takes focus or the mouse, so mouse
    // events keep going to the button being dragged.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setEnabled(false);
    SetWidgetCursor(this, KitConst::crKitDragHand);
}

void AssignButtonImage(TButtonImage& image, const TSpeedItem* item) {
    TSpeedbarButton* b = item->Button();
    image.SetGlyph(b->Glyph());
    image.SetNumGlyphs(b->NumGlyphs());
    image.SetAlignment(b->Alignment());
    image.SetWordWrap(b->WordWrap());
    image.Caption = b->Caption();
    TSpeedBar* bar = item->SpeedBar();
    // The image is as big as the bar's buttons when the item is on a bar, otherwise as big as its
    // own button.
    image.ButtonSize = bar ? QSize(bar->BtnWidth(), bar->BtnHeight()) : b->size();
}

void TBtnControl::AssignSpeedItem(TSpeedItem* item) {
    AssignButtonImage(FImage, item);
    FImageIndex = item->ImageIndex();
    TSpeedBar* bar = item->SpeedBar();
    FImages = bar ? bar->Images() : nullptr;
    setFont(item->Button()->font());
    resize(FImage.ButtonSize);
}

void TBtnControl::Activate(const QPoint& topLeft) {
    // The image is moved before it is shown, so it never appears at an old position.
    move(topLeft);
    show();
    raise();
}

void TBtnControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    FImage.Draw(p, 0, 0, FImageIndex, FImages, font(), 1, -1, blGlyphTop);
}

// ---- TSpeedBar ----

TSpeedBar::TSpeedBar(QWidget* parent) : TCustomPanel(parent), FIniLink(std::make_unique<TIniLink>()) {
    // Through the form storage: nothing without a name or an open settings object.
    FIniLink->OnSave = [this](TObject*) {
        // The layout is saved under the storage's root section joined with the bar's default
        // section name.
        if (!objectName().isEmpty() && FIniLink->IniObject().Valid())
            SaveLayout(FIniLink->IniObject(), FIniLink->RootSection() + AppUtils::GetDefaultSection(this));
    };
    FIniLink->OnLoad = [this](TObject*) {
        if (!objectName().isEmpty() && FIniLink->IniObject().Valid())
            LoadFromIni(FIniLink->IniObject(), FIniLink->RootSection() + AppUtils::GetDefaultSection(this));
    };
    KitConst::RegisterCursors();
    setMouseTracking(true);
    SetFontDefault();
    // Buttons start at the smallest offset the borders and bevels allow.
    FOffsetX = FOffsetY = MinButtonsOffset();
    UpdateGridSize();
    // The height fits one row of 23-pixel buttons: with a minimum offset of 2 it is 2*2+23 = 27.
    resize(width(), 2 * MinButtonsOffset() + 23);
    if (parent) ::SetAlign(this, alTop);
}

TSpeedBar::~TSpeedBar() {
    // The storage link is cut first so no save or load callback runs on a bar being destroyed.
    FIniLink->SetStorage(nullptr);
    Notify(SBR_DESTROYED, this);
    while (!FSections.empty()) delete FSections.back();
    delete FOverlay;
}

void TSpeedBar::Notify(int code, const void* subject) {
    // The subject pointer travels to the setup window as an integer; nothing is sent without a
    // setup window.
    if (FSetupWindow) FSetupWindow->Send(CM_SPEEDBARCHANGED, code, reinterpret_cast<intptr_t>(subject));
}

int TSpeedBar::MinButtonsOffset() const {
    // Border, 2 more for raised (non-flat) buttons, and each bevel in use: border 1, non-flat,
    // outer bevel width 1 and no inner bevel give 1+2+1 = 4.
    return BorderWidth() + ((FOptions & sbFlatBtns) ? 0 : 2) + (BevelOuter() != bvNone ? BevelWidth() : 0) +
           (BevelInner() != bvNone ? BevelWidth() : 0);
}

int TSpeedBar::GridStep(int length) {
    // The step starts at length/3 capped at 8 (at least 1) and rises to the first divisor of
    // length: 24 gives 8.
    int step = std::max(1, std::min(8, length / 3));
    while (length % step != 0) ++step;
    // When no divisor below length exists, the step falls to the largest proper divisor, or to 1:
    // 25 rises to 25 and falls back to 5, and 23 falls all the way to 1.
    if (step == length && length > 1) {
        do {
            --step;
        } while (step >= 2 && length % step != 0);
    }
    return std::max(1, step);
}

void TSpeedBar::UpdateGridSize() {
    // Along the bar buttons snap to a fine step; across it they move by whole buttons.
    if (Orientation() == boHorizontal) {
        FGridX = GridStep(FBtnWidth);
        FGridY = FBtnHeight;
    } else {
        FGridX = FBtnWidth;
        FGridY = GridStep(FBtnHeight);
    }
}

QPoint TSpeedBar::SnapToGrid(const QPoint& p) const {
    // Along the bar the position rounds to the nearest step; across it it truncates to the row it
    // lies in. Horizontal, offset 4, steps 8 and 23: (17,40) snaps to x = 4+2*8 = 20 and y =
    // 4+1*23 = 27.
    auto along = [](int v, int off, int step) { return static_cast<int>(Round(static_cast<double>(v - off) / step)) * step + off; };
    auto across = [](int v, int off, int step) { return static_cast<int>(Trunc(static_cast<double>(v - off) / step)) * step + off; };
    if (Orientation() == boHorizontal) return QPoint(along(p.x(), FOffsetX, FGridX), across(p.y(), FOffsetY, FGridY));
    return QPoint(across(p.x(), FOffsetX, FGridX), along(p.y(), FOffsetY, FGridY));
}

TBarOrientation TSpeedBar::OrientationFor(TAlign a) const {
    // A custom position keeps the stored orientation; an automatic one follows the dock edge, and
    // alNone or alClient keep the stored one.
    if (FPosition == bpCustom) return FOrientation;
    if (a == alTop || a == alBottom) return boHorizontal;
    if (a == alLeft || a == alRight) return boVertical;
    return FOrientation;
}

TBarOrientation TSpeedBar::Orientation() const { return OrientationFor(FKeptAlign); }

void TSpeedBar::SetOrientation(TBarOrientation o) {
    // The orientation is set directly only in custom position; in auto it comes from the dock
    // edge.
    if (FPosition == bpCustom && o != FOrientation) ChangeOrientation(o);
}

void TSpeedBar::SetPosition(TBarPosition p) {
    if (p == FPosition) return;
    TBarOrientation before = Orientation();
    FPosition = p;
    // The orientation shown now is stored, so a switch to custom keeps it; a switch to auto
    // re-derives it from the edge and turns the bar when they differ.
    FOrientation = before;
    if (p == bpAuto && OrientationFor(FKeptAlign) != before) ChangeOrientation(OrientationFor(FKeptAlign));
}

void TSpeedBar::SetAlign(TAlign a) {
    if (a == FKeptAlign) return;
    // In auto position an undocked or client-filling bar would have no edge to take its
    // orientation from.
    if (FPosition == bpAuto && (a == alNone || a == alClient))
        throw ESpeedbarError("Cannot set this property value while Position is bpAuto");
    TBarOrientation before = Orientation();
    TBarOrientation after = OrientationFor(a);
    // The bar's thickness is carried over: a horizontal bar 27 high docked left becomes 27 wide.
    int thickness = before == boHorizontal ? height() : width();
    ::SetAlign(this, a);
    FKeptAlign = a;
    if (after != before) {
        // The thickness goes with the bar.
        if (after == boVertical)
            resize(thickness, height());
        else
            resize(width(), thickness);
    }
    if (FPosition == bpAuto && after != before) {
        // FOrientation must still hold the old orientation here so ChangeOrientation turns from a
        // consistent state.
        FOrientation = before;
        ChangeOrientation(after);
    }
}

void TSpeedBar::ChangeOrientation(TBarOrientation o) {
    // Painting is locked while sizes and positions are swapped so a half-turned bar is never
    // drawn.
    FPaintLock = true;
    FOrientation = o;
    std::swap(FBtnWidth, FBtnHeight);
    std::swap(FGridX, FGridY);
    std::swap(FOffsetX, FOffsetY);
    ForEachItem([this](TSpeedItem* item, intptr_t) {
        QRect g = item->Button()->geometry();
        // Each button is transposed: one at (30,4) sized 24x23 moves to (4,30) sized 23x24.
        item->Button()->setGeometry(g.top(), g.left(), FBtnWidth, FBtnHeight);
    }, 0);
    FPaintLock = false;
    update();
    Notify(SBR_BTNSIZECHANGED, this);
}

void TSpeedBar::MoveItems(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    ForEachItem([dx, dy](TSpeedItem* item, intptr_t) { item->Button()->move(item->Left() + dx, item->Top() + dy); }, 0);
}

void TSpeedBar::SetBtnOffsetHorz(int v) {
    // The offset never goes below the minimum, and every button moves by the difference: 4 raised
    // to 10 moves each button 6 pixels right.
    v = std::max(v, MinButtonsOffset());
    int d = v - FOffsetX;
    FOffsetX = v;
    MoveItems(d, 0);
}

void TSpeedBar::SetBtnOffsetVert(int v) {
    v = std::max(v, MinButtonsOffset());
    int d = v - FOffsetY;
    FOffsetY = v;
    MoveItems(0, d);
}

void TSpeedBar::EnforceOffsets() {
    // Offsets are only raised, to follow a larger minimum after border, bevel, option or size
    // changes; a smaller minimum leaves them.
    int m = MinButtonsOffset();
    if (FOffsetX < m) SetBtnOffsetHorz(m);
    if (FOffsetY < m) SetBtnOffsetVert(m);
}

void TSpeedBar::ResizeButtons() {
    ForEachItem([this](TSpeedItem* item, intptr_t) { item->Button()->resize(FBtnWidth, FBtnHeight); }, 0);
}

void TSpeedBar::SetBtnWidth(int v) {
    // Values below 1 and unchanged values are ignored.
    if (v == FBtnWidth || v < 1) return;
    FBtnWidth = v;
    UpdateGridSize();
    // A vertical bar is widened to hold at least one column of the new width.
    if (Orientation() == boVertical && width() < 2 * FOffsetX + v) resize(2 * FOffsetX + v, height());
    ResizeButtons();
    Notify(SBR_BTNSIZECHANGED, this);
}

void TSpeedBar::SetBtnHeight(int v) {
    if (v == FBtnHeight || v < 1) return;
    FBtnHeight = v;
    UpdateGridSize();
    // A horizontal bar is made tall enough for one row of the new height.
    if (Orientation() == boHorizontal && height() < 2 * FOffsetY + v) resize(width(), 2 * FOffsetY + v);
    ResizeButtons();
    Notify(SBR_BTNSIZECHANGED, this);
}

void TSpeedBar::SetOptions(TSpeedbarOptions v) {
    if (v == FOptions) return;
    // Flat buttons change the minimum offset by 2, so offsets are checked only when that option
    // flips.
    bool flatFlipped = ((v ^ FOptions) & sbFlatBtns) != 0;
    FOptions = v;
    ForEachItem([this](TSpeedItem* item, intptr_t) { SetItemParams(item, false); }, 0);
    UpdateGridSize();
    if (flatFlipped) EnforceOffsets();
    update();
}

void TSpeedBar::SetBoundLines(TBoundLines v) {
    if (v == FBoundLines) return;
    FBoundLines = v;
    EnforceOffsets();
    update();
}

void TSpeedBar::SetBevelOuter(TPanelBevel v) {
    // Border and bevel changes alter MinButtonsOffset, so the offsets are raised where they fall
    // short.
    TCustomPanel::SetBevelOuter(v);
    EnforceOffsets();
}
void TSpeedBar::SetBevelInner(TPanelBevel v) {
    TCustomPanel::SetBevelInner(v);
    EnforceOffsets();
}
void TSpeedBar::SetBevelWidth(int v) {
    TCustomPanel::SetBevelWidth(v);
    EnforceOffsets();
}
void TSpeedBar::SetBorderWidth(int v) {
    TCustomPanel::SetBorderWidth(v);
    EnforceOffsets();
}

void TSpeedBar::SetWallpaper(const QImage& w) {
    FWallpaper = w;
    update();
}

void TSpeedBar::SetImages(TImageList* images) {
    // The connection to the previous image list is cut before a new one is made, so its changes no
    // longer repaint this bar.
    QObject::disconnect(FImagesLink);
    FImages = images;
    auto refresh = [this]() {
        ForEachItem([](TSpeedItem* item, intptr_t) {
            // Only buttons that show an image are repainted.
            if (item->ImageIndex() >= 0) item->Button()->update();
        }, 0);
    };
    if (images) FImagesLink = connect(images, &TImageList::Changed, this, refresh);
    refresh();
}

void TSpeedBar::SetFontDefault() { setFont(QApplication::font("QMenu")); }

int TSpeedBar::AddSection(TSpeedbarSection* section) {
    std::string caption = section->FCaption, candidate = caption;
    // A taken caption gets a number appended: with "Edit" and "Edit (1)" present the new section
    // becomes "Edit (2)". Unlike SetCaption this never throws.
    for (int n = 1; SearchSection(candidate) >= 0; ++n) candidate = caption + Fmt(" (%d)", n);
    section->FCaption = candidate;
    FSections.push_back(section);
    section->FBar = this;
    int index = SectionCount() - 1;
    // The section's items take its index at the end of the list, the bar's button settings and the
    // bar as parent.
    for (TSpeedItem* item : section->FItems) {
        item->FSection = index;
        SetItemParams(item, true);
        item->FButton->setParent(this);
        ApplyItemVisible(item);
    }
    Notify(SBR_CHANGED, this);
    return index;
}

int TSpeedBar::SearchSection(const std::string& caption) const {
    // Captions compare exactly, with case.
    for (size_t i = 0; i < FSections.size(); ++i)
        if (FSections[i]->FCaption == caption) return static_cast<int>(i);
    return -1;
}

TSpeedbarSection* TSpeedBar::Sections(int i) const {
    return i >= 0 && i < SectionCount() ? FSections[static_cast<size_t>(i)] : nullptr;
}

TSpeedItem* TSpeedBar::Items(int section, int index) const {
    TSpeedbarSection* s = Sections(section);
    return s ? s->Item(index) : nullptr;
}

int TSpeedBar::ItemsCount(int section) const {
    TSpeedbarSection* s = Sections(section);
    return s ? s->Count() : 0;
}

void TSpeedBar::SetItemParams(TSpeedItem* item, bool initSize) {
    item->FBar = this;
    TSpeedbarButton* b = item->FButton;
    if (initSize) b->setGeometry(0, 0, FBtnWidth, FBtnHeight);
    b->SetStyle(bsNew);
    item->FEditing = Editing();
    b->SetFlat((FOptions & sbFlatBtns) && !Editing());
    b->SetTransparent(FOptions & sbTransparentBtns);
    b->SetGrayedInactive(FOptions & sbGrayedBtns);
    ApplyItemEnabled(item);
}

void TSpeedBar::AddItem(int section, TSpeedItem* item) {
    if (!item) return;
    int s = -1, pos = -1;
    // An item already on the bar only moves, to the end of the clamped target section, without new
    // button settings.
    if (FindItem(item, s, pos)) {
        int target = std::clamp(section, 0, SectionCount() - 1);
        if (target == s) return;
        auto& from = FSections[static_cast<size_t>(s)]->FItems;
        from.erase(from.begin() + pos);
        FSections[static_cast<size_t>(target)]->FItems.push_back(item);
        item->FSection = target;
        Notify(SBR_CHANGED, this);
        return;
    }
    // A negative section leaves a new item off the bar.
    if (section < 0) return;
    item->FSection = section;
    // OnAddItem may change the item's FSection before it is placed.
    if (OnAddItem) OnAddItem(item);
    if (SectionCount() == 0) AddSection(new TSpeedbarSection(this));
    // With 3 sections a requested section 5 puts the item into section 2.
    int target = std::clamp(item->FSection, 0, SectionCount() - 1);
    FSections[static_cast<size_t>(target)]->FItems.push_back(item);
    item->FSection = target;
    SetItemParams(item, true);
    // The button is hidden before reparenting; ApplyItemVisible then shows it only if both item
    // and bar allow.
    item->FButton->hide();
    item->FButton->setParent(this);
    ApplyItemVisible(item);
    Notify(SBR_CHANGED, this);
}

void TSpeedBar::RemoveItem(TSpeedItem* item) {
    int s = -1, pos = -1;
    // Items not on this bar are ignored. Unlike AddItem no change notice is sent.
    if (!FindItem(item, s, pos)) return;
    item->FButton->hide();
    item->FButton->setParent(nullptr);
    item->FBar = nullptr;
    item->FSection = -1;
    auto& v = FSections[static_cast<size_t>(s)]->FItems;
    v.erase(v.begin() + pos);
}

bool TSpeedBar::FindItem(const TSpeedItem* item, int& section, int& index) const {
    for (size_t s = 0; s < FSections.size(); ++s) {
        auto& v = FSections[s]->FItems;
        auto it = std::find(v.begin(), v.end(), item);
        if (it != v.end()) {
            section = static_cast<int>(s);
            index = static_cast<int>(it - v.begin());
            return true;
        }
    }
    // Both outputs are -1 when the item is on none of the sections.
    section = index = -1;
    return false;
}

TSpeedItem* TSpeedBar::FindItemByName(const std::string& name) const {
    for (TSpeedbarSection* s : FSections)
        for (TSpeedItem* item : s->FItems)
            if (AnsiSameText(FromQString(item->objectName()), name)) return item;
    return nullptr;
}

void TSpeedBar::DeleteSection(int index) {
    // The section destructor deletes its items; the notice is sent even for an index out of range.
    if (TSpeedbarSection* s = Sections(index)) delete s;
    Notify(SBR_CHANGED, this);
}

void TSpeedBar::RemoveSection(int index) {
    TSpeedbarSection* s = Sections(index);
    if (!s) return;
    // The section and its items are detached but not deleted; the items lose bar and section
    // number.
    for (TSpeedItem* item : s->FItems) {
        item->FButton->hide();
        item->FButton->setParent(nullptr);
        item->FBar = nullptr;
        item->FSection = -1;
    }
    FSections.erase(FSections.begin() + index);
    s->FBar = nullptr;
    // Later sections moved up by one, so their items are renumbered.
    for (size_t i = 0; i < FSections.size(); ++i)
        for (TSpeedItem* item : FSections[i]->FItems) item->FSection = static_cast<int>(i);
    Notify(SBR_CHANGED, this);
}

void TSpeedBar::ForEachItem(const std::function<void(TSpeedItem*, intptr_t)>& proc, intptr_t data) {
    for (size_t s = 0; s < FSections.size(); ++s) {
        auto items = FSections[s]->FItems;  // the procedure may move items
        for (TSpeedItem* item : items) proc(item, data);
    }
}

void TSpeedBar::ApplyItemEnabled(TSpeedItem* item) {
    // In editing mode every button is enabled so it can be picked up; otherwise it needs its own
    // flag and an enabled bar.
    if (Editing())
        item->FButton->setEnabled(true);
    else
        item->FButton->setEnabled(item->FEnabled && isEnabled());
}

void TSpeedBar::ApplyItemVisible(TSpeedItem* item) {
    TSpeedbarButton* b = item->FButton;
    if (item->FVisible && b->parentWidget() != this) b->setParent(this);
    // isHidden, not isVisible, so buttons of a bar not yet shown on screen are still marked to
    // show with it.
    bool show = item->FVisible && !isHidden();
    if (show) {
        b->show();
        b->raise();
    } else {
        b->hide();
    }
}

bool TSpeedBar::PlaceItem(TSpeedItem* item, int x, int y) {
    if (!item || item->FBar != this) return false;
    // The snapped point, not the drop point, decides whether the item stays visible.
    QPoint p = SnapToGrid(QPoint(x, y));
    item->FButton->move(p);
    bool inside = rect().contains(p);
    item->SetVisible(inside);
    if (inside)
        item->FButton->raise();
    else
        item->FButton->lower();
    KeepButtonBounds();
    return inside;
}

void TSpeedBar::KeepButtonBounds() {
    // Only the offset across the bar is enforced; along it buttons may sit anywhere.
    bool horizontal = Orientation() == boHorizontal;
    ForEachItem([this, horizontal](TSpeedItem* item, intptr_t) {
        if (horizontal && item->Top() < FOffsetY) item->SetTop(FOffsetY);
        if (!horizontal && item->Left() < FOffsetX) item->SetLeft(FOffsetX);
    }, 0);
}

void TSpeedBar::SetSetupWindow(TMessageTarget* w) {
    bool was = Editing();
    FSetupWindow = w;
    ForEachItem([this](TSpeedItem* item, intptr_t) { SetItemParams(item, false); }, 0);
    // Leaving editing mode, when the setup window goes away, fires OnCustomize.
    if (was && !w) DoCustomize();
}

TFormPlacement* TSpeedBar::IniStorage() const { return FIniLink->Storage(); }

void TSpeedBar::SetIniStorage(TFormPlacement* storage) { FIniLink->SetStorage(storage); }

int TSpeedBar::ScreenPixelsPerInch() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen 96 is assumed.
    return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

namespace {
// The number of values a section holds: a bound for counts read from it.
int SectionValueCount(TIniObject ini, const std::string& section) {
    TStringList names;
    // Names from an ini file and a registry both go into the same list.
    if (ini.Ini) ini.Ini->ReadSection(section, names);
    if (ini.Reg) ini.Reg->ReadSection(section, names);
    return names.Count();
}
}  // namespace

void TSpeedBar::SaveToIni(TIniObject ini) { SaveLayout(ini, AppUtils::GetDefaultSection(this)); }

void TSpeedBar::SaveLayout(TIniObject ini, const std::string& section) {
    using namespace AppUtils;
    // The section is erased first, so Button entries beyond the new count do not survive.
    IniEraseSection(ini, section);
    IniWriteInteger(ini, section, "Position", FKeptAlign);
    // "Width" holds the bar's thickness: its height on a top or bottom edge, its width on a side.
    if (FKeptAlign == alTop || FKeptAlign == alBottom)
        IniWriteInteger(ini, section, "Width", height());
    else if (FKeptAlign == alLeft || FKeptAlign == alRight)
        IniWriteInteger(ini, section, "Width", width());
    IniWriteInteger(ini, section, "Version", FVersion);
    IniWriteInteger(ini, section, "PixelsPerInch", ScreenPixelsPerInch());
    IniWriteInteger(ini, section, "BtnWidth", FBtnWidth);
    IniWriteInteger(ini, section, "BtnHeight", FBtnHeight);
    int n = 0;
    ForEachItem([&](TSpeedItem* item, intptr_t) {
        // Only visible items marked Stored are written, numbered from 1 without gaps, each as
        // "name,left,top" such as "btnOpen,30,4".
        if (!item->Visible() || !item->Stored) return;
        ++n;
        IniWriteString(ini, section, "Button" + IntToStr(n),
                       Fmt("%s,%d,%d", FromQString(item->objectName()).c_str(), item->Left(), item->Top()));
    }, 0);
    IniWriteInteger(ini, section, "Count", n);
}

bool TSpeedBar::IsLegalAlign(int value) const {
    // Values outside the alignment range, and in auto position also alNone and alClient, are
    // refused.
    if (value < alNone || value > alClient) return false;
    return FPosition != bpAuto || (value != alNone && value != alClient);
}

void TSpeedBar::LoadFromIni(TIniObject ini, const std::string& section) {
    using namespace AppUtils;
    const TAlign before = FKeptAlign;
    // A layout written with an older version is ignored; a missing key reads as the current
    // version and passes.
    if (IniReadInteger(ini, section, "Version", FVersion) < FVersion) return;
    if (FOptions & sbAllowDrag) {
        // A dock edge the bar cannot take (a damaged or foreign store) is passed over.
        int position = IniReadInteger(ini, section, "Position", FKeptAlign);
        if (IsLegalAlign(position)) SetAlign(static_cast<TAlign>(position));
    }
    QWidget* form = window() != this ? window() : nullptr;
    // A layout written at a different screen resolution keeps only its dock edge: sizes and button
    // positions were saved in pixels of another scale.
    if (IniReadInteger(ini, section, "PixelsPerInch", form ? form->logicalDpiY() : 0) != ScreenPixelsPerInch()) {
        if (FKeptAlign != before) PosChanged();
        return;
    }
    if (FOptions & sbAllowResize) {
        // At least one row of buttons, at most the parent's client area (once it has one), as
        // resizing allows.
        QWidget* parent = parentWidget();
        if (FKeptAlign == alTop || FKeptAlign == alBottom) {
            const int least = 2 * FOffsetY + FBtnHeight;
            int h = IniReadInteger(ini, section, "Width", height());
            // The thickness is capped by the parent's client area only once that area can hold one
            // row.
            if (parent && parent->contentsRect().height() >= least) h = std::min(h, parent->contentsRect().height());
            if (h >= least) resize(width(), h);
        } else if (FKeptAlign == alLeft || FKeptAlign == alRight) {
            const int least = 2 * FOffsetX + FBtnWidth;
            int w = IniReadInteger(ini, section, "Width", width());
            if (parent && parent->contentsRect().width() >= least) w = std::min(w, parent->contentsRect().width());
            if (w >= least) resize(w, height());
        }
    }
    if (FKeptAlign != before) PosChanged();
    // The count is bounded by the values actually in the section, so a damaged count cannot drive
    // a long loop.
    int count = std::min(IniReadInteger(ini, section, "Count", 0), SectionValueCount(ini, section));
    if (count > 0) {
        // All buttons are hidden first; only those listed come back, so buttons missing from the
        // layout stay off the bar.
        ForEachItem([](TSpeedItem* item, intptr_t) { item->SetVisible(false); }, 0);
        const TCharSet delims = StrUtils::CharSet(" ,");
        for (int i = 1; i <= count; ++i) {
            std::string value = IniReadString(ini, section, "Button" + IntToStr(i), "");
            const std::string name = StrUtils::NthWord(1, value, delims);
            TSpeedItem* item = name.empty() ? nullptr : FindItemByName(name);
            if (!item) continue;
            int left = StrToIntDef(StrUtils::NthWord(2, value, delims), item->Left());
            int top = StrToIntDef(StrUtils::NthWord(3, value, delims), item->Top());
            // Positions are kept at or beyond the offsets; a missing or bad number keeps the
            // button's current coordinate.
            item->Button()->move(std::max(left, FOffsetX), std::max(top, FOffsetY));
            item->SetVisible(true);
        }
    }
    update();
}

void TSpeedBar::Customize(int helpContext) {
    // An open setup window for this bar is reused rather than a second one made.
    TSpeedbarSetupWindow* window = TSpeedbarSetupWindow::FindFor(this);
    if (!window) {
        window = new TSpeedbarSetupWindow();
        window->SetSpeedBar(this);
    }
    if (helpContext > 0) window->SetHelpContext(helpContext);
    window->ShowFor();
}

void TSpeedBar::DoCustomize() {
    if (OnCustomize) OnCustomize(this);
}

void TSpeedBar::PosChanged() {
    if (OnPosChanged) OnPosChanged(this);
}

TAlign TSpeedBar::AlignForPoint(const QPoint& pt) const {
    QWidget* p = parentWidget();
    double W = p ? std::max(1, p->width()) : 1, H = p ? p->height() : 0;
    double x = pt.x(), y = pt.y();
    double diag = (1.0 - x / W) * H;
    // The parent's two diagonals split it into four triangles. For a 400x300 parent, (200,20) lies
    // above both and gives alTop; (380,150) lies above the falling diagonal (150 <= 285) but not
    // below the rising one (diag 15), so alRight.
    if (y <= (H / W) * x) return y < diag ? alTop : alRight;
    return y < diag ? alLeft : alBottom;
}

QRect TSpeedBar::DockRect(TAlign a) const {
    QWidget* p = parentWidget();
    if (!p) return geometry();
    QRect r = p->contentsRect();
    int L = r.left(), T = r.top(), R = r.left() + r.width(), B = r.top() + r.height();
    auto order = [](TAlign x) { return x == alTop ? 0 : x == alBottom ? 1 : x == alLeft ? 2 : 3; };
    QRect own = geometry();
    const auto siblings = p->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : siblings) {
        if (w == this || !IsShownInParent(w) || w->isWindow()) continue;
        TAlign sa = GetAlign(w);
        if (sa == alNone || sa == alClient) continue;
        QRect g = w->geometry();
        bool nearer = false;
        switch (a) {
            case alTop: nearer = g.top() < own.top(); break;
            case alBottom: nearer = g.bottom() > own.bottom(); break;
            case alLeft: nearer = g.left() < own.left(); break;
            case alRight: nearer = g.right() > own.right(); break;
            default: break;
        }
        // Docked siblings handled earlier in the order top, bottom, left, right, or on the same
        // edge and nearer the parent's edge, take their space first.
        if (!(order(sa) < order(a) || (sa == a && nearer))) continue;
        switch (sa) {
            case alTop: T += g.height(); break;
            case alBottom: B -= g.height(); break;
            case alLeft: L += g.width(); break;
            case alRight: R -= g.width(); break;
            default: break;
        }
    }
    bool horizontalNow = Orientation() == boHorizontal;
    // The outline keeps the bar's current thickness and spans the remaining length of the edge.
    int thick = horizontalNow ? height() : width();
    switch (a) {
        case alTop: return QRect(L, T, R - L, thick);
        case alBottom: return QRect(L, B - thick, R - L, thick);
        case alLeft: return QRect(L, T, thick, B - T);
        case alRight: return QRect(R - thick, T, thick, B - T);
        default: return own;
    }
}

bool TSpeedBar::InResizeZone(const QPoint& p) const {
    // Resizing is offered only in editing mode with sbAllowResize and not during a bar drag.
    if (!(FOptions & sbAllowResize) || !Editing() || FDragging) return false;
    int x = p.x(), y = p.y(), cw = width(), ch = height();
    switch (FKeptAlign) {
        // A band of about 8 pixels around the inner edge: a top bar 27 high takes y from 24 to 31.
        case alTop: return y > ch - 4 && y <= ch + 4 && x >= 1 && x <= cw;
        case alBottom: return y >= -3 && y < 5 && x >= 1 && x <= cw;
        case alLeft: return x > cw - 4 && x <= cw + 4 && y >= 1 && y <= ch;
        case alRight: return x >= -3 && x < 5 && y >= 1 && y <= ch;
        default: return false;
    }
}

void TSpeedBar::DrawOutline(const QRect& parentRect) {
    // The overlay is redrawn only when the rectangle changes or it was hidden.
    if (parentRect == FOutline && FOverlay && FOverlay->isVisible()) return;
    FOutline = parentRect;
    if (!FOverlay) FOverlay = new TScreenOverlay();
    QWidget* p = parentWidget();
    QPoint tl = p ? p->mapToGlobal(parentRect.topLeft()) : parentRect.topLeft();
    FOverlay->ShowFrame(QRect(tl, parentRect.size()), 3);
}

void TSpeedBar::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    QPoint p = e->position().toPoint();
    if (InResizeZone(p)) {
        FResizing = true;
        return;
    }
    // A bar drag starts only on a bar docked to an edge.
    if ((FOptions & sbAllowDrag) && FKeptAlign >= alTop && FKeptAlign <= alRight) {
        FPressed = true;
        FPressPoint = p;
        FCandidateAlign = FKeptAlign;
    }
}

void TSpeedBar::mouseMoveEvent(QMouseEvent* e) {
    QPoint p = e->position().toPoint();
    QWidget* parent = parentWidget();
    if (FResizing && parent) {
        QPoint pp = mapTo(parent, p);
        // Points outside the parent are ignored so the bar cannot be sized past it.
        if (!parent->rect().adjusted(0, 0, 1, 1).contains(pp)) return;
        int dist, size, offset2;
        bool horizontal = FKeptAlign == alTop || FKeptAlign == alBottom;
        if (horizontal) {
            size = FBtnHeight;
            offset2 = 2 * FOffsetY;
            dist = FKeptAlign == alTop ? std::abs(p.y() - offset2) : std::abs(height() - offset2 - p.y());
        } else {
            size = FBtnWidth;
            offset2 = 2 * FOffsetX;
            dist = FKeptAlign == alLeft ? std::abs(p.x() - offset2) : std::abs(width() - offset2 - p.x());
        }
        // The thickness comes in whole rows, at least one: top bar, offset 4, buttons 23 high,
        // cursor at y 60 gives dist 52, 2 rows and 2*23+8 = 54, capped by the parent's client
        // height.
        int n = std::max(1, dist / size);
        int thick = std::min(n * size + offset2, horizontal ? parent->contentsRect().height() : parent->contentsRect().width());
        if (horizontal)
            resize(width(), thick);
        else
            resize(thick, height());
        return;
    }
    if (!FPressed) {
        SetWidgetCursor(this, InResizeZone(p) ? (FKeptAlign == alTop || FKeptAlign == alBottom ? crSizeNS : crSizeWE)
                                              : crDefault);
        return;
    }
    if (!FDragging) {
        // The drag starts only after the mouse has moved 5 pixels in either direction.
        if (std::abs(p.x() - FPressPoint.x()) < 5 && std::abs(p.y() - FPressPoint.y()) < 5) return;
        FDragging = true;
        SetWidgetCursor(this, KitConst::crKitDragHand);
        DrawOutline(geometry());
    }
    if (!parent) return;
    TAlign a = AlignForPoint(mapTo(parent, p));
    bool apply = true;
    // OnApplyAlign may refuse an edge; the outline then stays on the bar's current place and the
    // last accepted edge is kept.
    if (OnApplyAlign) OnApplyAlign(this, a, apply);
    if (apply) {
        FCandidateAlign = a;
        DrawOutline(DockRect(a));
    } else {
        DrawOutline(geometry());
    }
}

void TSpeedBar::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    if (FResizing) {
        FResizing = false;
        return;
    }
    bool wasDragging = FDragging;
    FPressed = false;
    FDragging = false;
    if (!wasDragging) return;
    if (FOverlay) FOverlay->hide();
    SetWidgetCursor(this, crDefault);
    QWidget* parent = parentWidget();
    // The parent's alignment is suspended while the bar changes edge and resumed even when
    // SetAlign throws.
    if (parent) DisableAlign(parent);
    try {
        SetAlign(FCandidateAlign);
    } catch (...) {
        if (parent) EnableAlign(parent);
        throw;
    }
    if (parent) EnableAlign(parent);
    PosChanged();
}

void TSpeedBar::mouseDoubleClickEvent(QMouseEvent*) {
    if (OnDblClick) OnDblClick(this);
}

void TSpeedBar::changeEvent(QEvent* e) {
    // Buttons follow the bar's enabled state unless editing keeps them enabled.
    if (e->type() == QEvent::EnabledChange)
        ForEachItem([this](TSpeedItem* item, intptr_t) { ApplyItemEnabled(item); }, 0);
    TCustomPanel::changeEvent(e);
}

void TSpeedBar::showEvent(QShowEvent* e) {
    TCustomPanel::showEvent(e);
    // Only shows and hides made by the application count, not those caused by the window system.
    if (!e->spontaneous()) {
        ForEachItem([this](TSpeedItem* item, intptr_t) { ApplyItemVisible(item); }, 0);
        if (OnVisibleChanged) OnVisibleChanged(this);
    }
}

void TSpeedBar::hideEvent(QHideEvent* e) {
    TCustomPanel::hideEvent(e);
    if (!e->spontaneous() && OnVisibleChanged) OnVisibleChanged(this);
}

void TSpeedBar::resizeEvent(QResizeEvent* e) {
    TCustomPanel::resizeEvent(e);
    // A resize can change the panel's borders, so offsets are checked again.
    EnforceOffsets();
}

void TSpeedBar::paintEvent(QPaintEvent*) {
    if (FPaintLock) return;
    QPainter p(this);
    PaintPanel(p);
    QRect inner = InnerRect();
    if (!FWallpaper.isNull() && FWallpaper.width() >= 1 && FWallpaper.height() >= 1) {
        p.save();
        p.setClipRect(inner);
        if (FOptions & sbStretchBitmap) {
            p.drawImage(inner, FWallpaper);
        } else {
            // One column and row extra cover the partial tile at the edge: an inner area 100 wide
            // with a 32-pixel wallpaper draws 4 columns, clipped to the area.
            int cols = inner.width() / FWallpaper.width() + 1, rows = inner.height() / FWallpaper.height() + 1;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                    p.drawImage(inner.left() + c * FWallpaper.width(), inner.top() + r * FWallpaper.height(), FWallpaper);
        }
        p.restore();
    }
    int L = inner.left(), T = inner.top(), R = inner.left() + inner.width(), B = inner.top() + inner.height();
    QColor shadow = ToQColor(clBtnShadow), light = ToQColor(clBtnHighlight);
    if (FBoundLines & blTop) {
        p.setPen(shadow);
        p.drawLine(L, T, R - 1, T);
        p.setPen(light);
        p.drawLine(L, T + 1, R - 1, T + 1);
    }
    if (FBoundLines & blLeft) {
        p.setPen(shadow);
        p.drawLine(L, T, L, B - 1);
        p.setPen(light);
        // With a top line the left light line starts one row lower, under the top line's shadow.
        p.drawLine(L + 1, T + ((FBoundLines & blTop) ? 1 : 0), L + 1, B - 1);
    }
    if (FBoundLines & blBottom) {
        p.setPen(shadow);
        p.drawLine(L, B - 2, R - 1, B - 2);
        p.setPen(light);
        p.drawLine(L, B - 1, R - 1, B - 1);
    }
    if (FBoundLines & blRight) {
        p.setPen(shadow);
        // With a bottom line the right shadow line stops one row short, leaving the bottom light
        // line intact.
        p.drawLine(R - 2, T, R - 2, B - 1 - ((FBoundLines & blBottom) ? 1 : 0));
        p.setPen(light);
        p.drawLine(R - 1, T, R - 1, B - 1);
    }
}
