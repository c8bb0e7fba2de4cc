/*
 * A status bar with one stretching label for free text on the left and kPanelCount sunken panels
 * on the right, the panels addressed by index. A panel index outside 0 to kPanelCount-1 reads as
 * an empty string, and a write to it is ignored.
 */
#include "StatusLine.h"

#include <QLabel>

#include "platform/Win1252.h"

TStatusLine::TStatusLine(QWidget* parent) : QStatusBar(parent), FSimple(new QLabel(this)) {
    setSizeGripEnabled(true);
    FSimple->setObjectName(QStringLiteral("SimpleText"));
    addWidget(FSimple, 1);
    // These are minimum widths in pixels, in index order. Panel 0 is the leftmost permanent
    // widget, because each addPermanentWidget places the next one to its right.
    static const int widths[kPanelCount] = {70, 80, 40, 70};
    for (int i = 0; i < kPanelCount; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        addPermanentWidget(panel);
        FPanels[static_cast<size_t>(i)] = panel;
    }
}

std::string TStatusLine::SimpleText() const { return FromQString(FSimple->text()); }

void TStatusLine::SetSimpleText(const std::string& text) {
    FSimple->setText(ToQString(text));
    // repaint draws the label at once, so new text appears even while a long task keeps the event
    // loop from running.
    FSimple->repaint();
}

std::string TStatusLine::PanelText(int index) const {
    if (index < 0 || index >= kPanelCount) return std::string();
    return FromQString(FPanels[static_cast<size_t>(index)]->text());
}

void TStatusLine::SetPanelText(int index, const std::string& text) {
    if (index < 0 || index >= kPanelCount) return;
    FPanels[static_cast<size_t>(index)]->setText(ToQString(text));
}
