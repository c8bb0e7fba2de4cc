/*
 * Draws the program's tool tips in a custom shaped, translucent window in place of the standard
 * one. An application-wide event filter catches tool-tip events, creates the single hint window on
 * first use, and hides it on leave, press, key, wheel or timeout. ActivateHint measures the text,
 * and CalcHintLayout turns that size into shape, text and window rectangles. HintOrigin then
 * places the window on the screen, HintPosition records which side of the cursor it landed on, and
 * paintEvent draws shadow, body, outline and text through ShapePath. All of these read one global
 * settings record, which only InstallShapedHints writes.
 */
#include "KitHints.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "KitCtrls.h"
#include "platform/SysUtils.h"
#include "platform/Types.h"
#include "platform/Win1252.h"

namespace KitHints {

namespace {
// Read through Settings() at every layout and paint, so a change takes effect at the next hint or
// repaint.
THintSettings gSettings;

// Measuring and drawing use the same flags, so the measured box matches the wrapped text that is
// drawn.
int TextFlags(THintAlign a) {
    int align = a == haRight ? Qt::AlignRight : a == haCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    return align | Qt::TextWordWrap;
}

// Shows the shaped window for tool-tip events and hides it when the mouse moves on.
class THintFilter : public QObject {
public:
    // Returning true for a tool-tip event keeps Qt's own tool tip from appearing; every other
    // event returns false and still reaches its widget.
    bool eventFilter(QObject* obj, QEvent* e) override {
        switch (e->type()) {
        case QEvent::ToolTip: {
            auto* w = qobject_cast<QWidget*>(obj);
            if (!w) break;
            QString tip = w->toolTip();
            // A widget with no tip text hides any hint still showing from another widget.
            if (tip.isEmpty()) {
                Hide();
                break;
            }
            auto* help = static_cast<QHelpEvent*>(e);
            // The one window is made on first use and reused; the QPointer reads null if something
            // else deletes it.
            if (!FWindow) FWindow = new TKitHintWindow();
            FWindow->ActivateHint(help->globalPos() + QPoint(0, 20), FromQString(tip));
            // 90 ms per character, at least 2.5 s: a 50-character tip stays 4500 ms, and a
            // 20-character one gets 2500 rather than 1800.
            FHide.start(std::max(2500, 90 * int(tip.size())));
            return true;
        }
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        // These events only hide the hint; they are not eaten.
        case QEvent::Wheel: Hide(); break;
        default: break;
        }
        return false;
    }
    void Hide() {
        if (FWindow) FWindow->hide();
        FHide.stop();
    }
    THintFilter() {
        FHide.setSingleShot(true);
        QObject::connect(&FHide, &QTimer::timeout, this, [this] { Hide(); });
    }
    // The window has no parent, so the filter deletes it here.
    ~THintFilter() override { delete FWindow; }

private:
    QPointer<TKitHintWindow> FWindow;
    QTimer FHide;
};
THintFilter* gFilter = nullptr;
}  // namespace

// Example: text 100x30 gives r = 108x34, text rectangle 106x32 at (1,1), and CornerFactor max(6,
// 34/4) = 8.
THintLayout CalcHintLayout(const QSize& textSize, const THintSettings& s) {
    THintLayout l;
    QRect r(0, 0, textSize.width() + 8, textSize.height() + 4);
    l.Shape = r;
    l.Text = r.adjusted(1, 1, -1, -1);
    if (s.Alignment == haRight) l.Text.translate(-4, 0);
    if (s.Alignment == haCenter) l.Text.translate(-1, 0);
    l.CornerFactor = std::max(6, std::min(r.width(), r.height()) / 4);
    if (s.Shape == hsRoundRect) {
        int g = l.CornerFactor / 4;
        // Round rectangle: the body grows by CornerFactor/4 (2 in the example) on each side, so
        // the rounded corners clear the text.
        l.Shape.adjust(-g, -g, g, g);
    } else if (s.Shape == hsEllipse) {
        // Ellipse: with half sizes a, b, the vertical half axis becomes B = b + d, and the
        // horizontal one is chosen so the ellipse passes through the text box's corners (a²/A² +
        // b²/B² = 1). For 108x34: a = 54, b = 17, d = 6, B = 23, A ≈ 80, dx = 26, giving 160x46.
        double a = l.Shape.width() / 2.0, b = l.Shape.height() / 2.0;
        if (a > 0 && b > 0) {
            int64_t d = Round(b / 3);
            double B = b + d;
            if (d > 0) {
                int dx = static_cast<int>(Round(std::sqrt(a * a * B * B / (B * B - b * b))) - Round(a));
                l.Shape.adjust(-dx, -int(d), dx, int(d));
            }
        }
    }
    // Growth went to negative coordinates; this moves the body's top-left back to (0,0) and moves
    // the text with it.
    QPoint shift = -l.Shape.topLeft();
    l.Shape.translate(shift);
    l.Text.translate(shift);
    l.Window = l.Shape.size() + QSize(s.ShadowSize, s.ShadowSize);
    if (s.Tail) {
        // The tail is at least 14 high, or half the text's smaller side, and 8 narrower than high;
        // for 106x32 text it is 16 high and 8 wide.
        l.TailHeight = std::max(14, std::min(l.Text.width(), l.Text.height()) / 2);
        l.TailWidth = l.TailHeight - 8;
        l.Window += QSize(l.TailWidth, l.TailHeight);
    }
    return l;
}

// With a tail, the window sits 3 px above the cursor and 1 px to its right, dropping back to the
// requested y if that would leave the screen top. Bottom and right edges are then pulled onto the
// screen; if that covers the cursor, the window goes 3 px above or left of it instead. Top and
// left edges are not checked.
QPoint HintOrigin(const QSize& w, const QPoint& requested, const QPoint& cursor, const QRect& screen, bool tail) {
    QRect r(requested, w);
    if (tail) {
        r.moveBottom(cursor.y() - 3);
        if (r.top() < screen.top()) r.moveTop(requested.y());
        r.moveLeft(cursor.x() + 1);
    }
    if (r.bottom() > screen.bottom()) {
        r.moveBottom(screen.bottom());
        if (r.contains(cursor)) r.moveBottom(cursor.y() - 3);
    }
    if (r.right() > screen.right()) {
        r.moveRight(screen.right());
        if (r.contains(cursor)) r.moveRight(cursor.x() - 3);
    }
    return r.topLeft();
}

// Only a window wholly above (or left of) the cursor counts as above (or left); one spanning the
// cursor's row or column counts as below (or right).
THintPos HintPosition(const QRect& w, const QPoint& cursor) {
    bool above = w.bottom() < cursor.y();
    bool left = w.right() < cursor.x();
    if (above) return left ? hpAboveLeft : hpAboveRight;
    return left ? hpBelowLeft : hpBelowRight;
}

// The filter is made once and owned by the application object; later calls only replace the
// settings, with a negative shadow size read as 0.
void InstallShapedHints(THintShape shape, int shadowSize, bool tail, THintAlign alignment) {
    gSettings = THintSettings{shape, std::max(0, shadowSize), tail, alignment};
    if (!gFilter) {
        gFilter = new THintFilter();
        gFilter->setParent(qApp);
        qApp->installEventFilter(gFilter);
    }
}

// Deleting the filter also deletes its hint window; calling this again does nothing.
void RemoveShapedHints() {
    delete gFilter;
    gFilter = nullptr;
}

const THintSettings& Settings() { return gSettings; }

}  // namespace KitHints

using namespace KitHints;

// A translucent background lets a non-rectangular body and a see-through shadow show what lies
// behind. The window takes no focus and lets mouse input pass through to what is under it.
TKitHintWindow::TKitHintWindow() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(QToolTip::font());
}

QSize TKitHintWindow::MeasureText(const std::string& text, int maxWidth) const {
    // A zero-height box with word wrap makes the height grow with each wrapped line inside
    // maxWidth.
    QRect r = fontMetrics().boundingRect(QRect(0, 0, maxWidth, 0), TextFlags(Settings().Alignment), ToQString(text));
    return r.size();
}

void TKitHintWindow::ActivateHint(const QPoint& origin, const std::string& text) {
    FText = text;
    const THintSettings& s = Settings();
    QPoint cursor = QCursor::pos();
    QScreen* scr = QGuiApplication::screenAt(cursor);
    if (!scr) scr = QGuiApplication::primaryScreen();
    // Falls back to the primary screen, then to a 65536-pixel square when no screen is reported.
    QRect screen = scr ? scr->geometry() : QRect(0, 0, 1 << 16, 1 << 16);
    FLayout = CalcHintLayout(MeasureText(text, screen.width()), s);
    QPoint at = HintOrigin(FLayout.Window, origin, cursor, screen, s.Tail);
    FShape = FLayout.Shape;
    FTextRect = FLayout.Text;
    FPos = HintPosition(QRect(at, FLayout.Window), cursor);
    if (s.Tail) {
        bool below = FPos == hpBelowLeft || FPos == hpBelowRight;
        bool right = FPos == hpBelowRight || FPos == hpAboveRight;
        // Leaves room for the tail on the cursor's side: a hint below-right of the cursor moves
        // its body by (TailWidth, TailHeight), and one above-left does not move.
        QPoint move(right ? FLayout.TailWidth : 0, below ? FLayout.TailHeight : 0);
        FShape.translate(move);
        FTextRect.translate(move);
    }
    setGeometry(QRect(at, FLayout.Window));
    show();
    raise();
    update();
}

// r is either the body or its shadow-offset copy. The tail is moved by the same offset, so the
// shadow gets a matching tail.
QPainterPath TKitHintWindow::ShapePath(const QRect& r) const {
    QPainterPath path;
    const THintSettings& s = Settings();
    if (s.Shape == hsRoundRect)
        path.addRoundedRect(r, FLayout.CornerFactor / 2.0, FLayout.CornerFactor / 2.0);
    else if (s.Shape == hsEllipse)
        path.addEllipse(r);
    else
        path.addRect(r);
    if (s.Tail) {
        bool below = FPos == hpBelowLeft || FPos == hpBelowRight;
        bool cursorLeft = FPos == hpBelowRight || FPos == hpAboveRight;
        QRect t = FTextRect.translated(r.topLeft() - FShape.topLeft());
        // Tail base scale: at least 8, else a quarter of the text's smaller side, but never over
        // half its width; 106x32 text gives 8.
        int T = std::min(std::max(8, std::min(t.width(), t.height()) / 4), t.width() / 2);
        QPoint shift = r.topLeft() - FShape.topLeft();
        // The tip lies at the window corner nearest the cursor, inside the strip reserved for the
        // shadow.
        int tipX = (cursorLeft ? 0 : width() - 1 - Settings().ShadowSize) + shift.x();
        int tipY = (below ? 0 : height() - 1 - Settings().ShadowSize) + shift.y();
        int edgeY = below ? t.top() : t.bottom();
        // The base runs along the text edge facing the cursor, from T/4 to 2T in from the cursor's
        // side.
        int x1 = cursorLeft ? t.left() + T / 4 : t.right() - 2 * T;
        int x2 = cursorLeft ? t.left() + 2 * T : t.right() - T / 4;
        QPainterPath tail;
        tail.moveTo(tipX, tipY);
        tail.lineTo(x1, edgeY);
        tail.lineTo(x2, edgeY);
        tail.closeSubpath();
        path = path.united(tail);
    }
    return path;
}

void TKitHintWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const THintSettings& s = Settings();
    // Antialiasing is only needed for curves or the slanted tail.
    p.setRenderHint(QPainter::Antialiasing, s.Shape != hsRectangle || s.Tail);
    if (s.ShadowSize > 0) {
        QColor shade(0, 0, 0, 80);
        // The shadow is filled first, so the body covers all of it except the offset strip.
        p.fillPath(ShapePath(FShape.translated(s.ShadowSize, s.ShadowSize)), shade);
    }
    QPainterPath shape = ShapePath(FShape);
    p.fillPath(shape, ToQColor(clInfoBk));
    if (s.Shape == hsRectangle && !s.Tail) {
        QRect r = FShape;
        Frame3D(p, r, clBtnHighlight, cl3DDkShadow, 1);
    } else {
        p.setPen(ToQColor(clInfoText));
        p.drawPath(shape);
    }
    p.setPen(ToQColor(clInfoText));
    // Left-aligned text is moved 2 px to the right, away from the outline.
    QRect t = s.Alignment == haLeft ? FTextRect.translated(2, 0) : FTextRect;
    p.drawText(t, TextFlags(s.Alignment), ToQString(FText));
}
