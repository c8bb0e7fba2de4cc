/*
 * Adds captioned sections and icon buttons to a speed bar, placing each button at a running left
 * offset. The offset starts at the bar's horizontal button offset on the first button and grows by
 * one button width per button.
 */
#include "BarButtons.h"

#include <QApplication>

#include "widgets/SpeedBar.h"

void TBarBuilder::Section(const std::string& caption) {
    auto* section = new TSpeedbarSection(FBar);
    section->SetCaption(caption);
    FSection = FBar->AddSection(section);
    // FLeft is still -1 before the first button, so only sections opened after a button add a
    // third-of-a-width gap.
    if (FLeft >= 0) FLeft += FBar->BtnWidth() / 3;
}

TSpeedItem* TBarBuilder::Button(const std::string& name, const std::string& caption, QStyle::StandardPixmap glyph,
                                TNotifyEvent onClick) {
    if (FLeft < 0) FLeft = FBar->BtnOffsetHorz();
    auto* item = new TSpeedItem(FBar);
    item->SetName(name);
    item->SetCaption(caption);
    item->SetHint(caption + "|");
    item->SetGlyph(QApplication::style()->standardIcon(glyph).pixmap(16, 16).toImage());
    // Buttons added before any section go into section 0.
    FBar->AddItem(FSection < 0 ? 0 : FSection, item);
    item->SetLeft(FLeft);
    item->SetTop(FBar->BtnOffsetVert());
    item->SetVisible(true);
    item->SetOnClick(std::move(onClick));
    FLeft += FBar->BtnWidth();
    return item;
}
