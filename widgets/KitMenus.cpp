/*
 * A popup menu that can measure and draw its own items. SetOwnerDrawMenu swaps in a proxy style
 * when a non-standard menu style or a non-empty image list is set. The proxy sends item sizing to
 * MeasureItem and item drawing to DrawItem, using the action recorded by initStyleOption to know
 * which item Qt is asking about. Callbacks let callers adjust the font, colour and glyph, or take
 * over measuring and drawing entirely, and paintEvent paints an optional left margin over QMenu's
 * output. Popup converts the menu's alignment into flags and shifts its position to match.
 */
#include "KitMenus.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include "ClipIcon.h"
#include "VCLUtils.h"
#include "platform/Win1252.h"

namespace {

// The style through which an owner-drawn menu measures and draws its items.
class TKitMenuDrawStyle : public QProxyStyle {
public:
    // Built from the application style's name, so the proxy wraps a fresh base style of the same
    // kind.
    explicit TKitMenuDrawStyle(TKitPopupMenu* menu) : QProxyStyle(QApplication::style()->name()), FMenu(menu) {}

    void drawControl(ControlElement element, const QStyleOption* opt, QPainter* p, const QWidget* w) const override {
        // Only this menu's items, and only when initStyleOption has named an action; everything
        // else goes to the base style.
        if (element == CE_MenuItem && w == FMenu && FMenu->CurrentAction()) {
            auto* mo = static_cast<const QStyleOptionMenuItem*>(opt);
            TMenuOwnerDrawState st = 0;
            if (mo->state & State_Selected) st |= odSelected;
            // A disabled item is both disabled and grayed for owner drawing.
            if (!(mo->state & State_Enabled)) st |= odDisabled | odGrayed;
            if (mo->checked) st |= odChecked;
            if (mo->menuItemType == QStyleOptionMenuItem::DefaultItem) st |= odDefault;
            QRect r = opt->rect;
            // The item starts 1 px past the margin, so items never paint over it; a 20-pixel
            // margin moves the left edge by 21.
            r.setLeft(r.left() + (FMenu->LeftMargin() > 0 ? FMenu->LeftMargin() + 1 : 0));
            p->save();
            // The clip keeps custom drawing inside the item; save and restore undo both the clip
            // and any pen or font changes.
            p->setClipRect(r);
            FMenu->DrawItem(FMenu->CurrentAction(), *p, r, st);
            p->restore();
            return;
        }
        QProxyStyle::drawControl(element, opt, p, w);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* opt, const QSize& size, const QWidget* w) const override {
        if (type == CT_MenuItem && w == FMenu && FMenu->CurrentAction()) {
            int width = 0, height = 0;
            FMenu->MeasureItem(FMenu->CurrentAction(), width, height);
            // The size comes from MeasureItem alone; the base style's size is ignored.
            return QSize(width, height);
        }
        return QProxyStyle::sizeFromContents(type, opt, size, w);
    }

private:
    TKitPopupMenu* FMenu;
};

// Each '&' followed by another character is dropped and that character kept: "&File" gives "File"
// and "&&" gives "&". A trailing lone '&' stays.
QString StripAmp(QString s) {
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) ++i;
        out += s[i];
    }
    return out;
}

// 30% of the style's indicator width, rounded; 13 gives 4.
int GapUnit() { return static_cast<int>(Round(QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth) * 0.3)); }

}  // namespace

unsigned PopupMenuFlags(TPopupAlignment alignment, bool rightToLeft, TTrackButton button) {
    unsigned f;
    if (alignment == paCenter)
        f = TPM_CENTERALIGN;
    else if ((alignment == paRight) != rightToLeft)
        f = TPM_RIGHTALIGN;
    else
        f = TPM_LEFTALIGN;
    return f | (button == tbRightButton ? TPM_RIGHTBUTTON : 0);
}

TKitPopupMenu::TKitPopupMenu(QWidget* parent) : QMenu(parent) {}

TKitPopupMenu::~TKitPopupMenu() {
    // The menu returns to the default style before the proxy is deleted, so it never keeps a freed
    // style.
    SetOwnerDrawMenu(false);
    delete FDrawStyle;
}

void TKitPopupMenu::SetStyle(TKitMenuStyle s) {
    FStyle = s;
    UpdateOwnerDraw();
}

void TKitPopupMenu::SetImages(TImageList* images) {
    QObject::disconnect(FImagesLink);
    FImages = images;
    // A change in the images can move the count between zero and nonzero, which turns owner
    // drawing on or off.
    if (images) FImagesLink = connect(images, &TImageList::Changed, this, [this]() { UpdateOwnerDraw(); });
    UpdateOwnerDraw();
}

void TKitPopupMenu::UpdateOwnerDraw() {
    SetOwnerDrawMenu(FStyle != msStandard || (FImages && FImages->Count() > 0));
}

void TKitPopupMenu::SetOwnerDrawMenu(bool value) {
    if (value == FOwnerDraw) return;
    FOwnerDraw = value;
    if (value) {
        if (!FDrawStyle) FDrawStyle = new TKitMenuDrawStyle(this);
        setStyle(FDrawStyle);
    } else {
        // Back to the application style; the proxy is kept for reuse.
        setStyle(nullptr);
    }
}

void TKitPopupMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    // Recorded in a member that this const method may write, for the proxy's next measure or draw
    // call.
    FCurrentAction = const_cast<QAction*>(action);
    QMenu::initStyleOption(option, action);
    // Marks the default action, which the proxy turns into odDefault and a bold font.
    if (action && action == defaultAction()) option->menuItemType = QStyleOptionMenuItem::DefaultItem;
}

void TKitPopupMenu::Popup(int x, int y) {
    FPopupPoint = QPoint(x, y);
    // OnPopup runs before UpdateOwnerDraw, so style or image changes made in the handler apply to
    // this showing.
    if (OnPopup) OnPopup(this);
    UpdateOwnerDraw();
    unsigned flags = PopupMenuFlags(Alignment, layoutDirection() == Qt::RightToLeft, TrackButton);
    QPoint at(x, y);
    QSize sz = sizeHint();
    // The menu is shifted by its own width: x = 500 with width 200 gives 300 for right alignment
    // and 400 for centring.
    if (flags & TPM_RIGHTALIGN) at.rx() -= sz.width();
    if (flags & TPM_CENTERALIGN) at.rx() -= sz.width() / 2;
    if (FCursor != crDefault) setCursor(CursorFor(FCursor));
    popup(at);
}

void TKitPopupMenu::showEvent(QShowEvent* e) {
    // Also covers menus shown without Popup.
    UpdateOwnerDraw();
    QMenu::showEvent(e);
}

int TKitPopupMenu::ImageIndexOf(QAction* a, TMenuOwnerDrawState state) {
    QVariant v = a->property("ImageIndex");
    // Read from the action's ImageIndex property, -1 if unset; the callback may change it only
    // when images are set and the item is not a separator.
    int index = v.isValid() ? v.toInt() : -1;
    if (FImages && !a->isSeparator() && OnGetImageIndex) OnGetImageIndex(this, a, state, index);
    return index;
}

// Every item gets the width of the widest caption (plus two tabs) and the widest shortcut across
// the whole menu, so all rows are equally wide. Height is the font height plus 4, raised to fit
// the image or glyph plus 4. A separator is half the font height, at least 9, and only 2*gap wide.
void TKitPopupMenu::MeasureItem(QAction* item, int& width, int& height) {
    QFont f = font();
    if (item == defaultAction()) f.setBold(true);
    QFontMetrics fm(f);
    TColor color = clNone;
    QIcon graphic = item->isSeparator() ? QIcon() : item->icon();
    int numGlyphs = 1;
    if (OnGetItemParams && !item->isSeparator()) OnGetItemParams(this, item, 0, f, color, graphic, numGlyphs);
    int gap = GapUnit();
    height = fm.height() + 4;
    int imageW = FImages ? FImages->Width() : 0;
    int offset = std::max(FMinTextOffset, imageW + 2);
    width = 2 * gap;
    if (item->isSeparator()) {
        height = std::max(fm.height() / 2, 9);
    } else {
        int widest = 0, widestShortcut = 0;
        for (QAction* a : actions()) {
            if (a->isSeparator()) continue;
            widest = std::max(widest, fm.horizontalAdvance(StripAmp(a->text()) + "\t\t"));
            if (!a->shortcut().isEmpty())
                widestShortcut = std::max(widestShortcut, fm.horizontalAdvance(a->shortcut().toString(QKeySequence::NativeText) + " "));
        }
        width += widest + widestShortcut;
        if (item->menu()) width += fm.horizontalAdvance("\t\t");
        if (FShowCheckMarks) width += QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
        int index = ImageIndexOf(item, 0);
        if (FImages) {
            width += std::max(imageW + 2, offset);
            if (FImages->ValidIndex(index)) height = std::max(height, FImages->Height() + 4);
        } else if (!graphic.isNull()) {
            int gw = 0, gh = 0;
            ClipIcon::GetIconSize(ClipIcon::MakeIconHandle(graphic), gw, gh);
            // An icon holding 2 to 5 glyphs side by side is counted as one glyph wide; a 64-wide
            // strip of 4 measures 16.
            if (numGlyphs >= 2 && numGlyphs <= 5) gw /= numGlyphs;
            width += std::max(gw + 2, offset);
            height = std::max(height, gh + 4);
        } else {
            width += offset;
        }
    }
    if (OnMeasureItem) OnMeasureItem(this, item, width, height);
    // The margin is added after OnMeasureItem, so sizes from the callback exclude it.
    if (FLeftMargin > 0) width += FLeftMargin + 1;
}

void TKitPopupMenu::DrawMargin(QPainter& p, const QRect& r) {
    if (OnDrawMargin) {
        OnDrawMargin(this, p, r);
        return;
    }
    // Without OnDrawMargin, the margin gets a gradient from blue to dark blue.
    VCLUtils::FillGradient(p, FromQRect(r), RGB(0, 0, 255), RGB(0, 0, 64), 0, 32);
}

void TKitPopupMenu::DrawItem(QAction* item, QPainter& p, const QRect& r, TMenuOwnerDrawState state) {
    QFont f = font();
    if (state & odDefault) f.setBold(true);
    // Button styles do not highlight the row; they frame the selected image instead.
    bool selected = (state & odSelected) && FStyle != msBtnLowered && FStyle != msBtnRaised;
    TColor color = selected ? clHighlight : clMenu;
    QIcon graphic = item->icon();
    int numGlyphs = 1;
    if (OnGetItemParams) OnGetItemParams(this, item, state, f, color, graphic, numGlyphs);
    // The background is filled even when OnDrawItem then takes over the rest of the drawing.
    if (color != clNone) p.fillRect(r, ToQColor(color));
    if (OnDrawItem) {
        OnDrawItem(this, item, p, r, state);
        return;
    }
    if (item->isSeparator()) {
        // The two 1-px lines sit either side of the middle, a shadow line above a highlight line.
        int y = (r.top() + r.bottom()) / 2 - 1;
        p.setPen(ToQColor(clBtnShadow));
        p.drawLine(r.left(), y, r.right(), y);
        p.setPen(ToQColor(clBtnHighlight));
        p.drawLine(r.left(), y + 1, r.right(), y + 1);
        return;
    }
    int gap = GapUnit();
    int x = r.left() + gap;
    int checkW = FShowCheckMarks ? QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth) : 0;
    if (FShowCheckMarks && (state & odChecked)) {
        p.setPen(ToQColor(selected ? clHighlightText : clMenuText));
        p.drawText(QRect(x, r.top(), checkW, r.height()), Qt::AlignCenter, QStringLiteral("\u2713"));
    }
    x += checkW;
    int index = ImageIndexOf(item, state);
    int imageW = FImages ? FImages->Width() : 0;
    // The image is centred vertically in the row.
    if (FImages && FImages->ValidIndex(index)) {
        int iy = r.top() + (r.height() - FImages->Height()) / 2;
        if (state & odDisabled)
            VCLUtils::DrawImageListDisabled(*FImages, p, x, iy, index, clBtnHighlight, clBtnShadow, true);
        else
            FImages->Draw(p, x, iy, index);
        if ((state & odSelected) && (FStyle == msBtnLowered || FStyle == msBtnRaised)) {
            QRect fr(x - 1, iy - 1, FImages->Width() + 2, FImages->Height() + 2);
            p.setPen(ToQColor(FStyle == msBtnRaised ? clBtnHighlight : clBtnShadow));
            p.drawRect(fr.adjusted(0, 0, -1, -1));
        }
    } else if (!graphic.isNull()) {
        int gw = 0, gh = 0;
        ClipIcon::GetIconSize(graphic, gw, gh);
        imageW = std::max(imageW, gw);
        graphic.paint(&p, QRect(x, r.top() + (r.height() - gh) / 2, gw, gh), Qt::AlignCenter,
                      (state & odDisabled) ? QIcon::Disabled : QIcon::Normal);
    }
    // Text starts at the same offset MeasureItem reserved: at least FMinTextOffset, else the image
    // width plus 2.
    x += std::max(FMinTextOffset, imageW + 2);
    p.setFont(f);
    QString caption = StripAmp(item->text());
    QRect tr(x, r.top(), r.right() - x, r.height());
    // An unselected disabled caption is embossed: a highlight copy 1 px down and right, then the
    // shadow copy on top. A selected one is drawn in plain gray.
    if (state & odDisabled) {
        if (selected) {
            p.setPen(ToQColor(clGrayText));
        } else {
            p.setPen(ToQColor(clBtnHighlight));
            p.drawText(tr.translated(1, 1), Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs, caption);
            p.setPen(ToQColor(clBtnShadow));
        }
    } else {
        p.setPen(ToQColor(selected ? clHighlightText : clMenuText));
    }
    p.drawText(tr, Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs, caption);
    // Shortcuts are right-aligned one gap in from the edge; items with a submenu show none.
    if (!item->menu() && !item->shortcut().isEmpty())
        p.drawText(tr.adjusted(0, 0, -gap, 0), Qt::AlignVCenter | Qt::AlignRight,
                   item->shortcut().toString(QKeySequence::NativeText));
}

void TKitPopupMenu::paintEvent(QPaintEvent* e) {
    QMenu::paintEvent(e);
    // The margin is painted after QMenu so it lies on top, spanning the menu's full height.
    if (FOwnerDraw && FLeftMargin > 0) {
        QPainter p(this);
        DrawMargin(p, QRect(0, 0, FLeftMargin, height()));
    }
}
