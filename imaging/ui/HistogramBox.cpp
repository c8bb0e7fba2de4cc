/*
 * Draws the histogram into a bitmap of the control's size, and paintEvent only copies it. Every
 * setter that changes something, and every resize, runs UpdateHistogram. It clears to the
 * background, takes the table from the attached processing component and scales all selected kinds
 * against the largest count among them. It then lays out the count labels on the left, the level
 * labels and the level bar at the bottom, and draws bars or polylines in the order red, green,
 * blue, grey. PlotLeft and PlotWidth record where the levels ended up.
 */
#include "HistogramBox.h"

#include <QPainter>

#include "imaging/ImxProc.h"
#include "platform/SysUtils.h"

namespace {
// The pen of each kind, in the order of the kind bits and of the histogram's columns.
constexpr TColor kKindColors[4] = {0x0000FF, 0x008000, 0xFF0000, 0x000000};
}  // namespace

THistogramBox::THistogramBox(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(256, 105);
    UpdateHistogram();
}

void THistogramBox::SetBackground(TColor c) {
    FBackground = c;
    UpdateHistogram();
}

void THistogramBox::SetHistogramKind(unsigned kinds) {
    if (kinds == FKind) return;
    FKind = kinds;
    UpdateHistogram();
}

void THistogramBox::SetLabels(unsigned labels) {
    if (labels == FLabels) return;
    FLabels = labels;
    UpdateHistogram();
}

void THistogramBox::SetCompBar(bool v) {
    if (v == FCompBar) return;
    FCompBar = v;
    UpdateHistogram();
}

void THistogramBox::SetHistogramStyle(THistogramStyle s) {
    if (s == FStyle) return;
    FStyle = s;
    UpdateHistogram();
}

void THistogramBox::UpdateHistogram() {
    if (FBitmap.size() != size()) FBitmap = QImage(size(), QImage::Format_RGB32);
    // With no picture, the reported plot area is the whole width.
    FPlotLeft = 0;
    FPlotWidth = width();
    if (FBitmap.isNull()) return;
    FBitmap.fill(ToQColor(FBackground));
    // The repaint is only scheduled, so it runs later and sees the finished bitmap even when
    // drawing returns early.
    update();
    if (!FProc || !FProc->Bitmap() || FProc->Bitmap()->Empty()) return;
    THistogram table{};
    FProc->GetHistogram(table);
    // Only the selected kinds count toward the maximum. With only hkGray set, the fourth column of
    // each level decides it.
    uint32_t max = 0;
    for (const auto& level : table)
        for (int k = 0; k < 4; ++k)
            if (FKind & (1u << k)) max = std::max(max, level[size_t(k)]);
    // With every selected count at zero there is nothing to scale by, so the bitmap stays blank.
    if (max == 0) return;

    QPainter p(&FBitmap);
    p.setFont(font());
    const QFontMetrics fm(font());
    const int t = fm.height();
    // The level bar takes one text height plus 2 at the bottom, and the level labels take another
    // one above it.
    int bottom = height() - (FCompBar ? t + 2 : 0);
    int left = 0;
    if (FLabels & hlVertical) {
        const QString texts[3] = {QString::number(max), QString::number(max >> 1), QStringLiteral("0")};
        int widest = 0;
        for (const QString& s : texts) widest = std::max(widest, fm.horizontalAdvance(s));
        // The left margin is the widest of the three count labels plus 2 pixels.
        left = widest + 2;
    }
    const int plotWidth = width() - left;
    if (FLabels & hlHorizontal) bottom -= t + 2;
    const int plotHeight = bottom;
    FPlotLeft = left;
    FPlotWidth = std::max(plotWidth, 0);
    if (plotWidth <= 0 || plotHeight <= 0) return;
    p.setPen(Qt::black);
    if (FLabels & hlVertical) {
        p.drawText(0, fm.ascent(), QString::number(max));
        p.drawText(0, plotHeight / 2 + fm.ascent() / 2, QString::number(max >> 1));
        p.drawText(0, plotHeight, QStringLiteral("0"));
    }
    if (FLabels & hlHorizontal) {
        const int y = bottom + 2 + fm.ascent();
        for (int level : {0, 64, 128, 192})
            p.drawText(left + int(Round(level / 256.0 * plotWidth)), y, QString::number(level));
        p.drawText(width() - fm.horizontalAdvance(QStringLiteral("255")), y, QStringLiteral("255"));
        p.drawLine(left, bottom, width() - 1, bottom);
        p.drawLine(left, 0, left, bottom);
    }
    if (FCompBar) {
        const int top = height() - t;
        for (int x = 0; x < plotWidth; ++x) {
            // The bar runs from black to full intensity across the plot, in the selected channels,
            // or in all three for grey.
            const int v = int(Round(x * 255.0 / plotWidth));
            const bool grey = FKind & hkGray;
            const QColor c((grey || FKind & hkRed) ? v : 0, (grey || FKind & hkGreen) ? v : 0, (grey || FKind & hkBlue) ? v : 0);
            p.setPen(c);
            p.drawLine(left + x, top, left + x, height() - 1);
        }
    }
    for (int k = 0; k < 4; ++k) {
        if (!(FKind & (1u << k))) continue;
        p.setPen(ToQColor(kKindColors[k]));
        if (FStyle == hsBars) {
            for (int x = 0; x < plotWidth; ++x) {
                // Each column shows one level: level = x * 256 / plotWidth. A plot 128 wide shows
                // every second level, and one 512 wide shows each level in two columns.
                const int level = x * 256 / plotWidth;
                // The maximum count maps to plotHeight, so its bar reaches from bottom - 1 up to
                // row 0. A count of max / 2 reaches about halfway.
                const int bar = int(Round(double(table[size_t(level)][size_t(k)]) * plotHeight / max));
                if (bar > 0) p.drawLine(left + x, bottom - 1, left + x, bottom - bar);
            }
        } else {
            // The line style puts one point per column at the same height a bar would reach.
            QPolygon line;
            for (int x = 0; x < plotWidth; ++x) {
                const int level = x * 256 / plotWidth;
                line << QPoint(left + x, bottom - 1 - int(Round(double(table[size_t(level)][size_t(k)]) * plotHeight / max)));
            }
            p.drawPolyline(line);
        }
    }
}

void THistogramBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, FBitmap);
}

void THistogramBox::resizeEvent(QResizeEvent*) { UpdateHistogram(); }
