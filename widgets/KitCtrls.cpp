/*
 * Draws and runs toolbar-style speed buttons, a fixed-size button image and a shadowed text label.
 * TKitButtonGlyph cuts a glyph strip into up to five state cells and caches one image per draw
 * state until Invalidate. It also lays out glyph, caption and drop-down mark in a client rectangle
 * and paints them. TKitSpeedButton keeps press, hover and drag state, paints its frames and then
 * hands the inner rectangle to its glyph. Buttons under the same parent that share a non-zero
 * group index release each other when one goes down. TKitCustomLabel measures and draws text with
 * an optional shadow, resizes itself when auto-sizing, and passes its accelerator key on to a
 * focus control.
 */
#include "KitCtrls.h"

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QShortcutEvent>
#include <QKeySequence>
#include <algorithm>

#include "platform/Win1252.h"

namespace {
// Room beside the text for the drop-down mark: a 7-pixel triangle plus gaps.
constexpr int kMarkExtra = 9;

QImage Greyed(const QImage& src, QRgb keep1, QRgb keep2) {
    QImage out = src.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            QRgb px = line[x];
            // Colours are compared on RGB only. Fully transparent pixels and the two kept colours
            // stay as they are.
            if (qAlpha(px) == 0 || (px & 0xFFFFFF) == keep1 || (px & 0xFFFFFF) == keep2) continue;
            // The weights add up to 256, so the shift gives a 0..255 weighted grey; pure red
            // becomes 255*77>>8 = 76.
            int g = (qRed(px) * 77 + qGreen(px) * 150 + qBlue(px) * 29) >> 8;
            line[x] = qRgba(g, g, g, qAlpha(px));
        }
    }
    return out;
}

QRgb RgbOf(TColor c) {
    TColor v = ColorToRGB(c);
    // Alpha is masked off to match the px & 0xFFFFFF comparisons in Greyed.
    return qRgb(GetRValue(v), GetGValue(v), GetBValue(v)) & 0xFFFFFF;
}

void DrawMarkAt(QPainter& p, int x, int y, TColor c) {
    p.setPen(ToQColor(c));
    // Rows are 7, 5, 3 and 1 pixels wide, each one pixel lower and further right. This gives a
    // downward triangle whose top row is at y-1 and which spans x..x+6.
    for (int row = 0, w = 7; w >= 1; ++row, w -= 2) p.drawLine(x + row, y - 1 + row, x + row + w - 1, y - 1 + row);
}
}  // namespace

// Each pass draws one ring and shrinks r by a pixel, so the caller's r ends up as the area inside
// all rings.
void Frame3D(QPainter& p, QRect& r, TColor topLeft, TColor bottomRight, int width) {
    for (int i = 0; i < width; ++i) {
        int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
        p.setPen(ToQColor(topLeft));
        p.drawLine(l, b, l, t);
        p.drawLine(l, t, rr, t);
        p.setPen(ToQColor(bottomRight));
        p.drawLine(rr, t, rr, b);
        p.drawLine(rr, b, l, b);
        r.adjust(1, 1, -1, -1);
    }
}

// ---- TKitButtonGlyph ----

void TKitButtonGlyph::SetGlyph(const QImage& glyph) {
    FGlyph = glyph;
    Invalidate();
    if (!glyph.isNull()) {
        // The bottom-left pixel sets the transparent colour.
        QRgb px = glyph.pixel(0, glyph.height() - 1);
        FTransparentColor = RGB(qRed(px), qGreen(px), qBlue(px));
        // When the width is a multiple of the height, the cells are taken as square. 64×16 gives 4
        // cells, and 96×16 gives 6, which exceeds 5 and falls back to 1. Otherwise the earlier
        // count is kept.
        if (glyph.height() > 0 && glyph.width() % glyph.height() == 0) {
            int n = glyph.width() / glyph.height();
            FNumGlyphs = n > 5 ? 1 : std::max(1, n);
        }
    }
}

void TKitButtonGlyph::SetNumGlyphs(int n) {
    if (n <= 0) return;
    n = std::min(n, 5);
    if (n == FNumGlyphs) return;
    FNumGlyphs = n;
    Invalidate();
}

void TKitButtonGlyph::Invalidate() {
    // Cached state images depend on the glyph, cell count and system colours, so all are rebuilt
    // lazily.
    for (auto& s : FStates) s = QImage();
    FMade.fill(false);
}

QImage TKitButtonGlyph::StateImage(TKitButtonDrawState state) {
    if (FGlyph.isNull() || FGlyph.width() == 0) return {};
    // With fewer than 3 cells there is no down cell, and the up cell is used.
    if (state == bdsDown && FNumGlyphs < 3) state = bdsUp;
    size_t s = static_cast<size_t>(state);
    if (FMade[s]) return FStates[s];
    // Integer division: a 50-pixel strip with 3 cells gives 16-pixel cells.
    int cw = FGlyph.width() / FNumGlyphs, ch = FGlyph.height();
    auto cell = [&](int i) { return VCLUtils::MakeTransparent(FGlyph.copy(i * cw, 0, cw, ch), FTransparentColor); };
    QImage img;
    switch (state) {
        case bdsUp: case bdsDown: case bdsExclusive:
            // The state's own numeric value is the cell index; cell 0 is used when the strip has
            // no such cell.
            img = cell(static_cast<int>(state) >= FNumGlyphs ? 0 : static_cast<int>(state));
            break;
        case bdsDisabled:
            // With a single cell, the disabled look is made from cell 0, and button-face pixels
            // are then made see-through.
            if (FNumGlyphs < 2)
                img = VCLUtils::MakeTransparent(VCLUtils::MakeDisabledBitmap(cell(0), clBlack), clBtnFace);
            else
                img = cell(1);
            break;
        case bdsInactive:
            // A fifth cell, when present, is the inactive look; otherwise cell 0 is greyed,
            // keeping the transparent and button-face colours.
            if (FNumGlyphs == 5)
                img = cell(4);
            else
                img = Greyed(cell(0), RgbOf(FTransparentColor), RgbOf(clBtnFace));
            break;
    }
    // Kept until Invalidate, so later draws in this state skip the work.
    FStates[s] = img;
    FMade[s] = true;
    return img;
}

// Image-list states are not cached and are rebuilt on every call.
QImage TKitButtonGlyph::ListStateImage(const TImageList& images, int index, TKitButtonDrawState state) const {
    QImage img = images.Image(index);
    if (img.isNull()) return img;
    if (state == bdsInactive) return Greyed(img, RgbOf(clBtnFace), RgbOf(clBtnFace));
    if (state == bdsDisabled) {
        QImage out(img.size(), QImage::Format_ARGB32);
        out.fill(Qt::transparent);
        QPainter p(&out);
        // Painted at 0,0 onto a transparent image of the cell's size.
        VCLUtils::DrawImageListDisabled(images, p, 0, 0, index, clBtnHighlight, clBtnShadow, true);
        return out;
    }
    return img;
}

TKitButtonGlyph::TLayout TKitButtonGlyph::CalcLayout(const QRect& client, int imageIndex, const TImageList* images,
                                                     bool drawMark, int spacing, int margin, TButtonLayout layout,
                                                     const std::string& caption, const QFont& font) const {
    TLayout out;
    QSize G(0, 0);
    // A valid list image takes precedence over the glyph strip; the glyph size is one cell.
    if (images && images->ValidIndex(imageIndex))
        G = QSize(images->Width(), images->Height());
    else if (!FGlyph.isNull())
        G = QSize(FGlyph.width() / FNumGlyphs, FGlyph.height());
    QSize C = client.size();
    bool vertical = layout == blGlyphTop || layout == blGlyphBottom;
    int roomW, roomH;
    if (vertical) {
        roomW = C.width();
        // A margin or spacing of -1 means automatic and counts as 0 here.
        roomH = C.height() - G.height() - (margin != -1 ? margin : 0) - (spacing != -1 ? spacing : 0);
    } else {
        // Width 75, glyph 16, margin 4, spacing 4 and a mark leave 75-16-4-4-9 = 42 pixels for
        // text.
        roomW = C.width() - G.width() - (margin != -1 ? margin : 0) - (spacing != -1 ? spacing : 0) -
                (drawMark ? kMarkExtra : 0);
        roomH = C.height();
    }
    roomW = std::max(0, roomW);
    roomH = std::max(0, roomH);
    QFontMetrics fm(font);
    // Captions are cut to 255 bytes.
    std::string text = caption.substr(0, 255);
    if (!FWordWrap) {
        std::string shortened;
        size_t start = 0;
        for (;;) {
            size_t nl = text.find('\n', start);
            std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            // Without word wrap, each line is shortened to the room width, and trailing spaces
            // left by the shortening are dropped.
            line = VCLUtils::EllipsizeText(line, fm, roomW);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            shortened += line;
            if (nl == std::string::npos) break;
            shortened += '\n';
            start = nl + 1;
        }
        text = shortened;
    }
    QSize T(0, 0);
    if (!text.empty()) {
        int flags = Qt::AlignCenter | (FWordWrap ? Qt::TextWordWrap : 0);
        QRect b = fm.boundingRect(QRect(0, 0, roomW, roomH), flags, ToQString(text));
        // The text size never exceeds the room.
        T = QSize(std::min(b.width(), roomW), std::min(b.height(), roomH));
    }
    if (drawMark) {
        // The mark widens the text when there is no glyph or the glyph is on the left; otherwise
        // it widens the glyph by 6.
        if (G.width() == 0 || layout == blGlyphLeft)
            T.rwidth() += kMarkExtra;
        else
            G.rwidth() += 6;
    }
    QPoint gp, tp;
    // The cross axis is centred.
    if (vertical) {
        gp.setX(C.width() / 2 - G.width() / 2);
        tp.setX(C.width() / 2 - T.width() / 2);
    } else {
        gp.setY(C.height() / 2 - G.height() / 2);
        tp.setY(C.height() / 2 - T.height() / 2);
    }
    int g = vertical ? G.height() : G.width(), t = vertical ? T.height() : T.width();
    int c = vertical ? C.height() : C.width();
    // Without both a glyph and text, there is no spacing.
    int s = (t == 0 || g == 0) ? 0 : spacing;
    int m = margin;
    // With an automatic margin and fixed spacing, the whole block is centred. For c=75, g=16, s=4
    // and t=30, the total is 50 and m=37-25=12.
    if (m == -1) {
        if (s != -1) {
            int total = g + s + t;
            m = c / 2 - total / 2;
        } else {
            // With both automatic, the three gaps are equal: (75-16-30)/3 gives 9 for margin and
            // spacing.
            m = s = (c - g - t) / 3;
        }
    } else if (s == -1) {
        // Fixed margin, automatic spacing: the text is centred in the room after the glyph. For
        // c=75, m=4, g=16 and t=30, s = 55/2-15 = 12.
        s = (c - m - g) / 2 - t / 2;
    }
    int gpos, tpos;
    if (layout == blGlyphLeft || layout == blGlyphTop) {
        gpos = m;
        tpos = m + g + s;
    } else {
        // Right and bottom layouts measure from the far edge, with the text placed before the
        // glyph.
        gpos = c - m - g;
        tpos = gpos - s - t;
    }
    if (vertical) {
        gp.setY(gpos);
        tp.setY(tpos);
    } else {
        gp.setX(gpos);
        tp.setX(tpos);
    }
    // Positions are computed from 0 and shifted into the client rectangle here.
    out.GlyphPos = gp + client.topLeft();
    out.TextBounds = QRect(tp + client.topLeft(), T);
    out.GlyphSize = G;
    out.Text = text;
    return out;
}

void TKitButtonGlyph::Draw(QPainter& p, const QRect& client, QRect& textBounds, TKitButtonDrawState state,
                           int imageIndex, const TImageList* images, bool drawMark, int spacing, int margin,
                           TButtonLayout layout, const std::string& caption, const QFont& font) {
    TLayout l = CalcLayout(client, imageIndex, images, drawMark, spacing, margin, layout, caption, font);
    bool listImage = images && images->ValidIndex(imageIndex);
    // List images take their state look from the list; glyph strips come from the cache.
    QImage img = listImage ? ListStateImage(*images, imageIndex, state) : StateImage(state);
    bool glyphDrawn = !img.isNull();
    if (glyphDrawn) p.drawImage(l.GlyphPos, img);
    textBounds = l.TextBounds;
    if (!l.Text.empty()) {
        p.setFont(font);
        int align = FAlignment == taLeftJustify ? Qt::AlignLeft : FAlignment == taRightJustify ? Qt::AlignRight : Qt::AlignHCenter;
        int flags = align | Qt::AlignVCenter | (FWordWrap ? Qt::TextWordWrap : 0);
        QRect tb = textBounds;
        // The drawn text area stops short of the mark when the mark follows the text.
        if (drawMark && (l.GlyphSize.width() == 0 || layout == blGlyphLeft)) tb.setWidth(tb.width() - kMarkExtra);
        QString t = ToQString(l.Text);
        // Disabled text is embossed: highlight offset by one pixel, then shadow on top.
        if (state == bdsDisabled) {
            p.setPen(ToQColor(clBtnHighlight));
            p.drawText(tb.translated(1, 1), flags, t);
            p.setPen(ToQColor(clBtnShadow));
        } else {
            p.setPen(ToQColor(clBtnText));
        }
        p.drawText(tb, flags, t);
    }
    if (drawMark) {
        int x, y;
        // The mark follows the glyph when one is drawn and the layout is not glyph-left. Otherwise
        // it follows the text, or is centred in the client when there is no text.
        if (layout != blGlyphLeft && glyphDrawn) {
            x = l.GlyphPos.x() + img.width() + 1;
            y = l.GlyphPos.y() + img.height() / 2;
        } else {
            x = l.Text.empty() ? (client.left() + client.right() + 1 - 7) / 2 : textBounds.right() + 1 - kMarkExtra + 3;
            y = textBounds.top() + textBounds.height() / 2;
            if (l.Text.empty()) y = client.top() + client.height() / 2;
        }
        if (state == bdsDisabled) {
            DrawMarkAt(p, x + 1, y + 1, clBtnHighlight);
            DrawMarkAt(p, x, y, clBtnShadow);
        } else {
            DrawMarkAt(p, x, y, clBtnText);
        }
    }
}

// ---- TKitSpeedButton ----

TKitSpeedButton::TKitSpeedButton(QWidget* parent) : QWidget(parent) {
    KitConst::RegisterCursors();
    resize(25, 25);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
}

TKitSpeedButton::~TKitSpeedButton() = default;

void TKitSpeedButton::SetAllowAllUp(bool v) {
    if (v == FAllowAllUp) return;
    FAllowAllUp = v;
    UpdateExclusive();
}

void TKitSpeedButton::SetAlignment(TAlignment a) {
    if (a == FGlyph.Alignment()) return;
    FGlyph.SetAlignment(a);
    update();
}

void TKitSpeedButton::SetCaption(const std::string& v) {
    if (v == FCaption) return;
    FCaption = v;
    update();
}

QString TKitSpeedButton::CaptionQ() const { return ToQString(FCaption); }
void TKitSpeedButton::SetCaptionQ(const QString& v) { SetCaption(FromQString(v)); }

void TKitSpeedButton::SetDown(bool v) {
    // Ungrouped buttons never stay down.
    if (FGroupIndex == 0) v = false;
    if (v == FDown) return;
    // A down button comes up only when all may be up.
    if (FDown && !FAllowAllUp) return;
    FDown = v;
    FState = v ? bdsExclusive : bdsUp;
    update();
    // Going down tells the siblings to come up.
    if (v) UpdateExclusive();
}

void TKitSpeedButton::SetDropDownMenu(QMenu* m) {
    if (m == FDropDownMenu) return;
    FDropDownMenu = m;
    if (FMarkDropDown) update();
}

void TKitSpeedButton::SetFlat(bool v) {
    if (v == FFlat) return;
    FFlat = v;
    update();
}

void TKitSpeedButton::SetGlyph(const QImage& g) {
    FGlyph.SetGlyph(g);
    update();
}

void TKitSpeedButton::SetGrayedInactive(bool v) {
    if (v == FGrayedInactive) return;
    FGrayedInactive = v;
    update();
}

void TKitSpeedButton::SetGroupIndex(int v) {
    if (v == FGroupIndex) return;
    FGroupIndex = v;
    UpdateExclusive();
}

void TKitSpeedButton::SetLayout(TButtonLayout v) {
    if (v == FLayout) return;
    FLayout = v;
    update();
}

void TKitSpeedButton::SetMargin(int v) {
    // Values below -1 are ignored; -1 means automatic.
    if (v == FMargin || v < -1) return;
    FMargin = v;
    update();
}

void TKitSpeedButton::SetMarkDropDown(bool v) {
    if (v == FMarkDropDown) return;
    FMarkDropDown = v;
    update();
}

void TKitSpeedButton::SetNumGlyphs(int v) {
    FGlyph.SetNumGlyphs(v);
    update();
}

void TKitSpeedButton::SetSpacing(int v) {
    if (v == FSpacing) return;
    FSpacing = v;
    update();
}

void TKitSpeedButton::SetStyle(TButtonStyle v) {
    if (v == FStyle) return;
    FStyle = v;
    update();
}

void TKitSpeedButton::SetTransparent(bool v) {
    if (v == FTransparent) return;
    FTransparent = v;
    update();
}

void TKitSpeedButton::SetWordWrap(bool v) {
    if (v == FGlyph.WordWrap()) return;
    FGlyph.SetWordWrap(v);
    update();
}

void TKitSpeedButton::SetHint(const std::string& v) {
    FHint = v;
    setToolTip(ToolTipText());
    // A hint "short|long" gives the tooltip "short" and the status tip "long"; without a bar both
    // use the whole hint.
    size_t bar = v.find('|');
    setStatusTip(ToQString(bar == std::string::npos ? v : v.substr(bar + 1)));
}

QString TKitSpeedButton::ToolTipText() const {
    size_t bar = FHint.find('|');
    return ToQString(bar == std::string::npos ? FHint : FHint.substr(0, bar));
}

void TKitSpeedButton::UpdateExclusive() {
    if (FGroupIndex == 0 || !parentWidget()) return;
    // Only direct children of the same parent take part in a group.
    const auto siblings = parentWidget()->findChildren<TKitSpeedButton*>(QString(), Qt::FindDirectChildrenOnly);
    for (TKitSpeedButton* b : siblings)
        if (b != this) b->ButtonPressed(FGroupIndex, this);
}

void TKitSpeedButton::ButtonPressed(int group, TKitSpeedButton* sender) {
    if (group != FGroupIndex || sender == this) return;
    // A sibling is raised only when the sender is down and it is down too.
    if (sender->FDown && FDown) {
        FDown = false;
        FState = bdsUp;
        update();
    }
    // The group ends up sharing the sender's all-up setting.
    FAllowAllUp = sender->FAllowAllUp;
}

void TKitSpeedButton::Click() {
    if (FModalResult != 0)
        if (auto* dlg = qobject_cast<QDialog*>(window())) dlg->done(FModalResult);
    if (OnClick) OnClick(this);
}

QPoint TKitSpeedButton::DropDownPoint() const {
    if (!FDropDownMenu) return QPoint(0, 0);
    bool rtl = FDropDownMenu->layoutDirection() == Qt::RightToLeft;
    // With dmpBottom the menu opens below the button, aligned to its left (or right, in
    // right-to-left) edge. Otherwise it opens beside the right (or left) edge, one pixel above the
    // top.
    if (FMenuPosition == dmpBottom) return rtl ? QPoint(width() + 1, height()) : QPoint(-1, height());
    return rtl ? QPoint(-1, -1) : QPoint(width(), -1);
}

void TKitSpeedButton::MouseEnter() {
    if (OnMouseEnter) OnMouseEnter(this);
}

void TKitSpeedButton::MouseLeave() {
    if (OnMouseLeave) OnMouseLeave(this);
}

void TKitSpeedButton::PaintGlyph(QPainter& p, const QRect& r, TKitButtonDrawState state, bool drawMark) {
    QRect tb;
    FGlyph.Draw(p, r, tb, state, -1, nullptr, drawMark, FSpacing, FMargin, FLayout, FCaption, font());
}

void TKitSpeedButton::paintEvent(QPaintEvent*) {
    if (!isEnabled()) {
        // Disabling cancels any drag.
        FState = bdsDisabled;
        FDragging = false;
    } else if (FState == bdsDisabled) {
        // When re-enabled, a down grouped button goes back to exclusive.
        FState = (FDown && FGroupIndex != 0) ? bdsExclusive : bdsUp;
    }
    TKitButtonDrawState shown = FState;
    // Flat buttons look inactive while the mouse is outside.
    if (FFlat && !FMouseInControl) shown = bdsInactive;
    QPainter p(this);
    QRect r = rect();
    if (FTransparent)
        VCLUtils::PaintParentBackground(this, p);
    else
        p.fillRect(r, ToQColor(clBtnFace));
    bool down = FState == bdsDown || FState == bdsExclusive;
    // Frames are skipped only for a flat, unhovered button that is not exclusive. Such a button's
    // area shrinks by 2, so its glyph sits where it would inside two frame rings.
    if (!(shown == bdsInactive && FState != bdsExclusive)) {
        if (!down) {
            if (!OldStyle()) {
                if (FFlat) {
                    Frame3D(p, r, clBtnHighlight, clBtnShadow, 1);
                } else {
                    Frame3D(p, r, clBtnHighlight, clWindowFrame, 1);
                    Frame3D(p, r, clBtnFace, clBtnShadow, 1);
                }
            } else if (FFlat) {
                Frame3D(p, r, clBtnHighlight, clWindowFrame, 1);
            } else {
                Frame3D(p, r, clWindowFrame, clWindowFrame, 1);
                Frame3D(p, r, clBtnHighlight, clBtnShadow, 1);
            }
        } else if (!OldStyle()) {
            Frame3D(p, r, clWindowFrame, clBtnHighlight, 1);
            if (!FFlat) Frame3D(p, r, clBtnShadow, clBtnFace, 1);
        } else if (FFlat) {
            Frame3D(p, r, clWindowFrame, clBtnHighlight, 1);
        } else {
            Frame3D(p, r, clWindowFrame, clWindowFrame, 1);
            p.setPen(ToQColor(clBtnShadow));
            p.drawLine(r.left(), r.bottom(), r.left(), r.top());
            p.drawLine(r.left(), r.top(), r.right(), r.top());
        }
    } else if (FFlat) {
        r.adjust(2, 2, -2, -2);
    }
    // A down grouped button gets a dithered highlight over the face.
    if (FState == bdsExclusive && !FTransparent && !(FFlat && shown == bdsInactive)) {
        QBrush pattern(ToQColor(clBtnHighlight), Qt::Dense4Pattern);
        p.fillRect(r, ToQColor(clBtnFace));
        p.fillRect(r, pattern);
    }
    // Pressed content shifts one pixel right and down.
    if (down) r.translate(1, 1);
    TKitButtonDrawState glyphState = shown;
    // The greyed inactive glyph is used only with FGrayedInactive, and a disabled button always
    // uses the disabled glyph.
    if (FState == bdsDisabled || !FGrayedInactive) glyphState = FState;
    // The drop-down mark is drawn only when it is wanted and a menu is set.
    PaintGlyph(p, r, glyphState, FMarkDropDown && FDropDownMenu);
}

void TKitSpeedButton::mousePressEvent(QMouseEvent* e) {
    if (OnMouseDown) OnMouseDown(this, e->button(), e->modifiers(), e->position().toPoint().x(), e->position().toPoint().y());
    // OnMouseDown fires for every button, even when disabled. Pressing needs the left button, an
    // enabled button and no open drop-down menu.
    if (e->button() != Qt::LeftButton || !isEnabled() || FMenuTracking) return;
    if (!FMouseInControl) {
        FMouseInControl = true;
        update();
    }
    if (!FDown) {
        FState = bdsDown;
        update();
    }
    FDragging = true;
    if (FDropDownMenu) {
        QMenu* menu = FDropDownMenu;
        // A menu without an "AutoPopup" property pops up automatically.
        bool autoPopup = menu->property("AutoPopup").isValid() ? menu->property("AutoPopup").toBool() : true;
        if (autoPopup) {
            // The menu opens and the button behaves as released; no click.
            FMenuTracking = true;
            QPointer<TKitSpeedButton> self(this);
            // The tracking flag is cleared once the menu hides. The QPointer avoids touching a
            // button deleted meanwhile.
            connect(menu, &QMenu::aboutToHide, this, [self]() {
                if (self) self->FMenuTracking = false;
            }, Qt::SingleShotConnection);
            menu->popup(mapToGlobal(DropDownPoint()));
            FDragging = false;
            // popup does not block, so the state is reset at once.
            if (FGroupIndex == 0 || !FDown) FState = FDown ? bdsExclusive : bdsUp;
            update();
            return;
        }
    }
    if (FAllowTimer) {
        if (!FRepeatTimer) {
            FRepeatTimer = new QTimer(this);
            connect(FRepeatTimer, &QTimer::timeout, this, &TKitSpeedButton::RepeatTick);
        }
        // The first repeat waits FInitPause; RepeatTick then switches to FRepeatInterval.
        FRepeatTimer->start(FInitPause);
    }
}

void TKitSpeedButton::RepeatTick() {
    FRepeatTimer->setInterval(FRepeatInterval);
    // Repeats only while pressed with the pointer inside.
    if (FState == bdsDown && FDragging) {
        try {
            Click();
        } catch (...) {
            // An exception from the click stops the repeats before it propagates.
            FRepeatTimer->stop();
            throw;
        }
    }
}

void TKitSpeedButton::mouseMoveEvent(QMouseEvent* e) {
    QPoint pt = e->position().toPoint();
    if (OnMouseMove) OnMouseMove(this, e->modifiers(), pt.x(), pt.y());
    if (!FDragging) return;
    TKitButtonDrawState ns;
    bool inside = pt.x() >= 0 && pt.x() < width() && pt.y() >= 0 && pt.y() <= height();
    if (inside)
        ns = FDown ? bdsExclusive : bdsDown;
    else
        ns = FDown ? bdsExclusive : bdsUp;
    if (inside && !FDown) ns = bdsDown;
    if (ns != FState) {
        FState = ns;
        update();
    }
}

void TKitSpeedButton::mouseReleaseEvent(QMouseEvent* e) {
    QPoint pt = e->position().toPoint();
    if (FDragging && e->button() == Qt::LeftButton) {
        FDragging = false;
        bool inside = pt.x() >= 0 && pt.x() < width() && pt.y() >= 0 && pt.y() <= height();
        // An ungrouped button just pops up, and the hover flag follows where it was released.
        if (FGroupIndex == 0) {
            FState = bdsUp;
            FMouseInControl = inside && underMouse();
            update();
        } else if (inside) {
            // A grouped button toggles through SetDown, which keeps the group and all-up rules.
            SetDown(!FDown);
            if (FDown) FState = bdsExclusive;
            update();
        } else {
            if (FDown) FState = bdsExclusive;
            update();
        }
        if (FRepeatTimer) FRepeatTimer->stop();
        if (OnMouseUp) OnMouseUp(this, e->button(), e->modifiers(), pt.x(), pt.y());
        // Click comes after OnMouseUp, and only for a release inside.
        if (inside) Click();
        return;
    }
    if (OnMouseUp) OnMouseUp(this, e->button(), e->modifiers(), pt.x(), pt.y());
}

void TKitSpeedButton::mouseDoubleClickEvent(QMouseEvent* e) {
    // A double click acts as a press; OnDblClick fires only if the button is down afterwards.
    mousePressEvent(e);
    if (FDown && OnDblClick) OnDblClick(this);
}

void TKitSpeedButton::enterEvent(QEnterEvent*) {
    if (!isEnabled() || FMouseInControl) return;
    FMouseInControl = true;
    if (FFlat) update();
    MouseEnter();
}

void TKitSpeedButton::leaveEvent(QEvent*) {
    if (!FMouseInControl) return;
    FMouseInControl = false;
    if (FFlat) update();
    MouseLeave();
}

void TKitSpeedButton::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange || e->type() == QEvent::FontChange) update();
    if (e->type() == QEvent::PaletteChange) {
        // Cached disabled and inactive glyphs use system colours, so a palette change rebuilds
        // them.
        FGlyph.Invalidate();
        update();
    }
    QWidget::changeEvent(e);
}

bool TKitSpeedButton::event(QEvent* e) {
    // An accelerator clicks the button only while it is enabled.
    if (e->type() == QEvent::Shortcut && isEnabled()) {
        Click();
        return true;
    }
    return QWidget::event(e);
}

// ---- TButtonImage ----

void TButtonImage::Draw(QPainter& p, int x, int y, int imageIndex, const TImageList* images, const QFont& font,
                        int spacing, int margin, TButtonLayout layout) {
    p.save();
    QRect r(x, y, ButtonSize.width(), ButtonSize.height());
    p.fillRect(r, ToQColor(clBtnFace));
    // Two rings give the button's border, and the glyph is laid out inside them.
    Frame3D(p, r, clBtnShadow, clWindowFrame, 1);
    Frame3D(p, r, clBtnHighlight, clBtnShadow, 1);
    QRect tb;
    FGlyph.Draw(p, r, tb, bdsUp, imageIndex, images, false, spacing, margin, layout, Caption, font);
    p.restore();
}

namespace KitLabel {

QRect ShadowRect(const QRect& r, int size, TShadowPosition pos) {
    switch (pos) {
    case spLeftTop: return r.translated(-size, -size);
    case spLeftBottom: return r.translated(-size, size);
    case spRightBottom: return r.translated(size, size);
    case spRightTop: return r.translated(size, -size);
    }
    return r;
}

QRect AutoSizeBounds(const QRect& bounds, const QSize& measured, int leftMargin, int rightMargin, bool keepRight) {
    // The extra 2 covers the one-pixel insets on each side used when painting: text 50 wide with
    // margins 2 and 3 gives 57.
    int w = measured.width() + leftMargin + rightMargin + 2;
    int h = measured.height();
    // Keeping the right edge: left 10, width 100 and w 57 give left 53.
    int left = keepRight ? bounds.left() + bounds.width() - w : bounds.left();
    return QRect(left, bounds.top(), w, h);
}

}  // namespace KitLabel

TKitCustomLabel::TKitCustomLabel(QWidget* parent) : QWidget(parent) {
    resize(65, 17);
    setAttribute(Qt::WA_Hover);
    // Tracks application focus so the focus rectangle follows the focus control.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusChanged(now); });
}

TKitCustomLabel::~TKitCustomLabel() = default;

void TKitCustomLabel::SetAlignment(TAlignment v) {
    if (v == FAlignment) return;
    FAlignment = v;
    update();
}

void TKitCustomLabel::SetAutoSize(bool v) {
    if (v == FAutoSize) return;
    FAutoSize = v;
    AdjustBounds();
}

void TKitCustomLabel::SetCaption(const std::string& v) {
    if (v == FCaption) return;
    FCaption = v;
    UpdateAccel();
    AdjustBounds();
    update();
}

QString TKitCustomLabel::CaptionQ() const { return ToQString(FCaption); }
void TKitCustomLabel::SetCaptionQ(const QString& v) { SetCaption(FromQString(v)); }

void TKitCustomLabel::SetColor(TColor v) {
    if (v == FColor) return;
    FColor = v;
    update();
}

void TKitCustomLabel::SetFocusControl(QWidget* w) {
    FFocusControl = w;
    // Initial state; later changes come through FocusChanged.
    FFocused = w && w->hasFocus();
    update();
}

void TKitCustomLabel::SetLayout(TTextLayout v) {
    if (v == FLayout) return;
    FLayout = v;
    update();
}

void TKitCustomLabel::SetShadowColor(TColor v) {
    if (v == FShadowColor) return;
    FShadowColor = v;
    update();
}

void TKitCustomLabel::SetShadowSize(int v) {
    v = std::clamp(v, 0, 255);
    if (v == FShadowSize) return;
    FShadowSize = v;
    AdjustBounds();
    update();
}

void TKitCustomLabel::SetShadowPos(TShadowPosition v) {
    if (v == FShadowPos) return;
    FShadowPos = v;
    update();
}

void TKitCustomLabel::SetShowAccelChar(bool v) {
    if (v == FShowAccelChar) return;
    FShowAccelChar = v;
    UpdateAccel();
    AdjustBounds();
    update();
}

void TKitCustomLabel::SetShowFocus(bool v) {
    if (v == FShowFocus) return;
    FShowFocus = v;
    update();
}

void TKitCustomLabel::SetTransparent(bool v) {
    if (v == FTransparent) return;
    FTransparent = v;
    update();
}

void TKitCustomLabel::SetWordWrap(bool v) {
    if (v == FWordWrap) return;
    FWordWrap = v;
    AdjustBounds();
    update();
}

TColor TKitCustomLabel::GetDefaultFontColor() const { return FromQColor(palette().color(QPalette::WindowText)); }

// A disabled label without a shadow still gets a one-pixel bottom-right shadow, so it looks
// embossed.
int TKitCustomLabel::DrawnShadowSize() const { return !isEnabled() && FShadowSize == 0 ? 1 : FShadowSize; }

TShadowPosition TKitCustomLabel::DrawnShadowPos() const {
    return !isEnabled() && FShadowSize == 0 ? spRightBottom : FShadowPos;
}

int TKitCustomLabel::TextFlags() const {
    int flags = Qt::TextExpandTabs;
    if (FWordWrap) flags |= Qt::TextWordWrap;
    if (FShowAccelChar) flags |= Qt::TextShowMnemonic;
    switch (FAlignment) {
    case taRightJustify: flags |= Qt::AlignRight; break;
    case taCenter: flags |= Qt::AlignHCenter; break;
    default: flags |= Qt::AlignLeft; break;
    }
    return flags | Qt::AlignTop;
}

QRect TKitCustomLabel::DoDrawText(QPainter* p, const QRect& r, int flags) const {
    QString text = ToQString(GetLabelText());
    // Only when measuring: an empty caption or a lone "&" gets a space so the label keeps a line's
    // height.
    if (!p && (text.isEmpty() || (FShowAccelChar && text == "&"))) text += ' ';
    int size = DrawnShadowSize();
    TShadowPosition pos = DrawnShadowPos();
    QFontMetrics fm(font());
    QRect textRect = fm.boundingRect(r, flags, text);
    // The measured block starts at r's corner (its own alignment inside r is done by drawing).
    textRect = QRect(r.topLeft(), textRect.size());
    QRect shadow = KitLabel::ShadowRect(r, size, pos);
    if (p) {
        p->setFont(font());
        // Disabled text is drawn in grey over a highlight shadow.
        TColor shadowColor = isEnabled() ? FShadowColor : clBtnHighlight;
        TColor textColor = isEnabled() ? GetDefaultFontColor() : clGrayText;
        if (size > 0) {
            p->setPen(ToQColor(shadowColor));
            p->drawText(shadow, flags, text);
        }
        p->setPen(ToQColor(textColor));
        p->drawText(r, flags, text);
    }
    // The returned area covers both the text and its shadow.
    return textRect.united(KitLabel::ShadowRect(textRect, size, pos));
}

QRect TKitCustomLabel::MeasureText(const QRect& r) const { return DoDrawText(nullptr, r, TextFlags()); }

void TKitCustomLabel::AdjustBounds() {
    if (!FAutoSize) return;
    QRect area = rect().adjusted(FLeftMargin + 1, 0, -FRightMargin - 1, 0);
    // Without wrap the area is made very wide, so the text measures as unbroken lines.
    if (!FWordWrap) area.setWidth(100000);
    QRect measured = MeasureText(area);
    bool rtl = layoutDirection() == Qt::RightToLeft;
    // Right alignment keeps the right edge, except in right-to-left layout where left alignment
    // does.
    bool keepRight = (FAlignment == taRightJustify) != rtl;
    setGeometry(KitLabel::AutoSizeBounds(geometry(), measured.size(), FLeftMargin, FRightMargin, keepRight));
}

void TKitCustomLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!FTransparent) p.fillRect(rect(), ToQColor(FColor));
    QRect r = rect().adjusted(FLeftMargin + 1, 0, -FRightMargin - 1, 0);
    int flags = TextFlags();
    if (FLayout != tlTop) {
        QRect measured = MeasureText(r);
        r.setLeft(FLeftMargin);
        r.setRight(width() - FRightMargin - 1);
        // The measured block's top is at 0, so rest is the spare height. With height 40 and text
        // 16 high, rest is 24, and the text moves 12 for centre or 24 for bottom.
        int rest = height() - (measured.bottom() + 1);
        r.translate(0, FLayout == tlCenter ? rest / 2 : rest);
    }
    QRect drawn = DoDrawText(&p, r, flags);
    if (FShowFocus && FFocusControl && FFocused) {
        // The focus box surrounds the drawn text, one pixel wider on each side, clipped to the
        // label.
        QRect f = drawn.adjusted(-1, 0, 1, 0) & rect();
        QPen pen(ToQColor(GetDefaultFontColor()));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(f.adjusted(0, 0, -1, -1));
    }
}

void TKitCustomLabel::UpdateAccel() {
    // The previous accelerator is released first; id 0 means none is held.
    if (FShortcutId) releaseShortcut(FShortcutId);
    FShortcutId = 0;
    if (!FShowAccelChar) return;
    QKeySequence key = QKeySequence::mnemonic(ToQString(FCaption));
    if (!key.isEmpty()) FShortcutId = grabShortcut(key);
}

bool TKitCustomLabel::event(QEvent* e) {
    // Only this label's accelerator is handled here. It is consumed even when the focus control
    // cannot take focus.
    if (e->type() == QEvent::Shortcut && static_cast<QShortcutEvent*>(e)->shortcutId() == FShortcutId) {
        if (FFocusControl && isEnabled() && FShowAccelChar && FFocusControl->isEnabled() &&
            FFocusControl->focusPolicy() != Qt::NoFocus)
            FFocusControl->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return QWidget::event(e);
}

void TKitCustomLabel::FocusChanged(QWidget* now) {
    // The label counts as focused only while its own focus control holds focus.
    bool focused = FFocusControl && now == FFocusControl;
    if (focused == FFocused) return;
    FFocused = focused;
    if (FShowFocus) update();
}

void TKitCustomLabel::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) FDragging = true;
    if (OnMouseDown) {
        QPoint pos = e->position().toPoint();
        OnMouseDown(this, e->button(), e->modifiers(), pos.x(), pos.y());
    }
    QWidget::mousePressEvent(e);
}

void TKitCustomLabel::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && FDragging) {
        FDragging = false;
        // leaveEvent skipped the leave during the drag, so it is reported here when the release is
        // outside.
        if (FMouseInControl && !rect().contains(e->position().toPoint())) {
            FMouseInControl = false;
            if (OnMouseLeave) OnMouseLeave(this);
        }
    }
    QWidget::mouseReleaseEvent(e);
}

void TKitCustomLabel::enterEvent(QEnterEvent* e) {
    if (isEnabled() && !FMouseInControl) {
        FMouseInControl = true;
        if (OnMouseEnter) OnMouseEnter(this);
    }
    QWidget::enterEvent(e);
}

void TKitCustomLabel::leaveEvent(QEvent* e) {
    if (FMouseInControl && !FDragging) {
        FMouseInControl = false;
        if (OnMouseLeave) OnMouseLeave(this);
    }
    QWidget::leaveEvent(e);
}

void TKitCustomLabel::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange) AdjustBounds();
    if (e->type() == QEvent::EnabledChange) {
        // Disabling ends any drag, so a later leave is not held back.
        if (!isEnabled()) FDragging = false;
        AdjustBounds();
        update();
    }
    QWidget::changeEvent(e);
}
