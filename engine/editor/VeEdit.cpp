/*
 * Implements the editor widget on a scroll area: the view core it derives from keeps text, caret
 * and scroll state and calls the hooks here (InvalidateLines, ScrollContents, CaretPlaced,
 * ScrollRangesChanged, TopLineChanged) to turn its changes into viewport repaints, scroll bar
 * settings and caret placement. Font and margin changes go through RecalcMetrics, which derives
 * the cell size and the visible rows and columns. Painting walks the visible rows, drawing
 * bookmarks in the left margin and each line through DoOnDrawLine, then XORs the caret last. Mouse
 * and key events become caret moves, selections and ProcessCommand calls, and the controller found
 * in the window supplies key bindings and the shared insert mode.
 */
#include "VeEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

#include "engine/VeExcpt.h"
#include "engine/VeStr.h"
#include "platform/VirtualKeys.h"
#include "platform/Win1252.h"

// ---------------------------------------------------------------------------------------------
// TVeBase

TVeBase::TVeBase(QWidget* Parent) : QAbstractScrollArea(Parent) {}

// Takes the first TVeController among the window's descendants and caches it; since showEvent
// calls this, showing an editor in a window without one throws ENoControllerAssigned.
void TVeBase::EnsureController() {
    if (FController) return;
    if (QWidget* w = window()) {
        const auto found = w->findChildren<TVeController*>();
        if (!found.isEmpty()) {
            FController = found.first();
            return;
        }
    }
    throw ENoControllerAssigned();
}

void TVeBase::showEvent(QShowEvent* e) {
    QAbstractScrollArea::showEvent(e);
    EnsureController();
}

// ---------------------------------------------------------------------------------------------
// TVeCustomEditor: construction and properties

namespace {

// A scroll bar that repaints, on a change of its value or range, only where its slider was and is
// now, and nothing when the slider keeps its place: typing on past the right edge moves the value
// every key, while the slider moves a pixel only now and then. A change that enables or disables
// an arrow (the value reaching or leaving an end) repaints the whole bar.
//
// A slider that follows the view is repainted at most every kSliderDelay ms: typing past the edge
// moves it nearly every key, and the style's painting of a bar costs several times the painting
// of the typed character. The text shows at once, the slider catches up; one the user drags is
// painted at once.
class TEditorScrollBar : public QScrollBar {
public:
    // The single-shot timer fires one deferred slider repaint after the delay.
    explicit TEditorScrollBar(Qt::Orientation O, QWidget* Parent = nullptr) : QScrollBar(O, Parent) {
        FCatchUp.setSingleShot(true);
        QObject::connect(&FCatchUp, &QTimer::timeout, this, [this] { RepaintSlider(); });
    }

protected:
    static constexpr int kSliderDelay = 50;

    // Before the first paint nothing is known about what is on screen, so the base class handles
    // the change as usual.
    void sliderChange(SliderChange Change) override {
        if (Change == SliderOrientationChange || !FPainted) {
            QScrollBar::sliderChange(Change);
            return;
        }
        // Ends packs the at-minimum, at-maximum and slider-pressed states; when any of them
        // changes the style draws arrows or slider differently, so the whole bar is repainted.
        if (Ends() != FPaintedEnds) {
            FCatchUp.stop();
            update();
            return;
        }
        if (FCatchUp.isActive()) return;  // the slider is repainted when the time is up
        // With no earlier paint the time counts as long enough, so the slider repaints at once.
        // E.g. last paint 20 ms ago: a pressed slider repaints now, a moved one waits 30 ms more,
        // and a change that leaves the slider rectangle in place schedules nothing.
        const qint64 since = FLastPaint.isValid() ? FLastPaint.elapsed() : kSliderDelay;
        if (isSliderDown() || since >= kSliderDelay)
            RepaintSlider();
        else if (SliderRect() != FPaintedSlider)
            FCatchUp.start(static_cast<int>(kSliderDelay - since));
    }
    void paintEvent(QPaintEvent* E) override {
        QScrollBar::paintEvent(E);
        // Records what is now on screen, the basis for the comparisons in sliderChange.
        FPaintedSlider = SliderRect();
        FPaintedEnds = Ends();
        FPainted = true;
        FLastPaint.start();
    }

private:
    void RepaintSlider() {
        const QRect slider = SliderRect();
        // The union covers the slider's old and new places in one update.
        if (slider != FPaintedSlider) update(FPaintedSlider.united(slider));
    }
    QRect SliderRect() const {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        return style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
    }
    int Ends() const { return (value() <= minimum() ? 1 : 0) | (value() >= maximum() ? 2 : 0) | (isSliderDown() ? 4 : 0); }

    bool FPainted = false;  // the state below is what the last paint showed
    QRect FPaintedSlider;
    int FPaintedEnds = 0;
    QElapsedTimer FLastPaint;
    QTimer FCatchUp;
};

}  // namespace

TVeCustomEditor::TVeCustomEditor(QWidget* Parent)
    : TVeEditBase(Parent),
      FCarets(std::make_unique<TVeCaretPair>(viewport())),
      FFixedFont(std::make_unique<TVeFixedFont>()),
      FHighlight(std::make_unique<TVeColors>(clHighlightText, clHighlight)) {
    resize(200, 150);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    // The viewport paints every pixel of each update itself, so Qt need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFrameShape(QFrame::StyledPanel);
    // A hook shared by all paragraph lists and assigned by every editor's constructor: a long
    // operation shows the wait cursor until it reports done.
    TParaList::BusyHook = [](bool busy) {
        if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
    };
    // These bars limit slider repaints while typing scrolls the view.
    setVerticalScrollBar(new TEditorScrollBar(Qt::Vertical));
    setHorizontalScrollBar(new TEditorScrollBar(Qt::Horizontal));
    // A font change alters the cell size and every glyph, hence new metrics and then a full
    // repaint.
    FFixedFont->OnChange = [this] {
        RecalcMetrics();
        InvalidateAll();
    };
    FHighlight->OnChange = [this] { InvalidateAll(); };
    // Status is reported from a posted message rather than directly in CaretPlaced; the handler
    // passes LParam as the line number and WParam as the column.
    FMsg.OnMessage = [this](TMessage& m) {
        if (m.Msg == WM_EDITOR_STATUS) DoOnShowStatus(static_cast<int>(m.LParam), static_cast<int>(m.WParam));
    };
    // While dragging, the timer repeats the drag at the last pointer position every 50 ms, so a
    // pointer held above or below the viewport keeps moving toward the lines just outside the
    // view.
    FDragTimer.setInterval(50);
    connect(&FDragTimer, &QTimer::timeout, this, [this] {
        if (FDragging) DragTo(FLastMouse);
    });
    auto* vbar = verticalScrollBar();
    connect(vbar, &QScrollBar::actionTriggered, this, [this, vbar](int action) {
        // Set while the editor itself positions the bars, so those changes are not taken as user
        // scrolling.
        if (FUpdatingBars) return;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: ScrollBy(0, 1); break;
        case QAbstractSlider::SliderSingleStepSub: ScrollBy(0, -1); break;
        // Vertical steps are in lines; a page is the visible row count.
        case QAbstractSlider::SliderPageStepAdd: ScrollBy(0, VisibleRows()); break;
        case QAbstractSlider::SliderPageStepSub: ScrollBy(0, -VisibleRows()); break;
        case QAbstractSlider::SliderMove: case QAbstractSlider::SliderToMinimum: case QAbstractSlider::SliderToMaximum:
            // The bar may run in scaled units, so the thumb position is converted back to a line.
            SetTopLine(LineOfThumb(vbar->sliderPosition()));
            break;
        default: break;
        }
        // The slider is then snapped to the position the view actually took, which may differ from
        // where the user left it after clamping or scaling.
        FUpdatingBars = true;
        vbar->setSliderPosition(VertScrollInfo().Pos);
        FUpdatingBars = false;
    });
    auto* hbar = horizontalScrollBar();
    connect(hbar, &QScrollBar::actionTriggered, this, [this, hbar](int action) {
        if (FUpdatingBars) return;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: ScrollBy(1, 0); break;
        case QAbstractSlider::SliderSingleStepSub: ScrollBy(-1, 0); break;
        // A horizontal page keeps one column of overlap.
        case QAbstractSlider::SliderPageStepAdd: ScrollBy(VisibleColumns() - 1, 0); break;
        case QAbstractSlider::SliderPageStepSub: ScrollBy(-(VisibleColumns() - 1), 0); break;
        // Any other action, such as a drag, scrolls by the difference between the slider and the
        // current offset, as the horizontal range is in columns.
        default: ScrollBy(hbar->sliderPosition() - HorzOffset(), 0); break;
        }
        FUpdatingBars = true;
        hbar->setSliderPosition(HorzScrollInfo().Pos);
        FUpdatingBars = false;
    });
    RecalcMetrics();
}

TVeCustomEditor::~TVeCustomEditor() {
    // Stopped first so no timeout calls DragTo while the editor is being destroyed.
    FDragTimer.stop();
    FDragging = false;
}

void TVeCustomEditor::SetBorderStyle(TBorderStyle v) {
    FBorderStyle = v;
    setFrameShape(v == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
}

void TVeCustomEditor::SetHideSelection(bool v) {
    if (v == FHideSelection) return;
    FHideSelection = v;
    InvalidateAll();
}

void TVeCustomEditor::SetInsertMode(bool v) {
    TVeEditView::SetInsertMode(v);
    FCarets->SetInsertMode(v);
    CaretPlaced();
}

void TVeCustomEditor::SetLeftMargin(int v) {
    if (v < 0 || v == FLeftMargin) return;
    // The left margin shifts every line and changes the visible column count, hence metrics and a
    // full repaint; the right margin below only affects metrics.
    FLeftMargin = v;
    RecalcMetrics();
    InvalidateAll();
}

void TVeCustomEditor::SetRightMargin(int v) {
    if (v < 0 || v == FRightMargin) return;
    FRightMargin = v;
    RecalcMetrics();
}

void TVeCustomEditor::SetScrollBars(TScrollStyle v) {
    FScrollBars = v;
    // Turning the bars off also drops the always-shown setting, so ScrollBarsAlways stays false
    // while no bars exist.
    if (v == ssNone) ScrollBarsAlways = false;
    UpdateScrollBars();
}

void TVeCustomEditor::SetScrollBarsAlways(bool v) {
    ScrollBarsAlways = v && FScrollBars != ssNone;
    UpdateScrollBars();
}

void TVeCustomEditor::SetShowBookmarks(bool v) {
    if (v == FShowBookmarks) return;
    FShowBookmarks = v;
    InvalidateAll();
}

// Cell width is the advance of M in the fixed font; line height adds leading and one pixel. E.g.
// an advance of 8 and a height of 15 with leading 0 give 8x16 cells, and a 400x300 viewport with
// margins 20 and 0 gives 18 rows and 47 columns.
void TVeCustomEditor::RecalcMetrics() {
    QFontMetrics fm(FFixedFont->Font());
    FCharWidth = std::max(1, fm.horizontalAdvance(QLatin1Char('M')));
    FLineHeight = std::max(1, fm.height() + fm.leading() + 1);
    FCarets->SetCellWidth(FCharWidth);
    FCarets->SetCellHeight(FLineHeight);
    const QSize vs = viewport()->size();
    SetViewSize(vs.height() / FLineHeight, (vs.width() - FLeftMargin - FRightMargin) / FCharWidth);
    // The caret's pixel position depends on the cell size, so it is placed again.
    CaretPlaced();
}

// ---------------------------------------------------------------------------------------------
// Hooks of the view core

void TVeCustomEditor::InvalidateLines(int32_t From, int32_t To) {
    // Clamps the range to the visible rows plus the partly shown one below. E.g. TopLine 10, 20
    // rows, From 5, To 12 gives rows 0 to 2; veMaxInt as To repaints to the bottom of the
    // viewport, covering space left empty after removed lines.
    const int32_t first = std::max(From, TopLine());
    const int32_t last = To == veMaxInt ? TopLine() + VisibleRows() : std::min(To, TopLine() + VisibleRows());
    if (last < first) return;
    const int y = (first - TopLine()) * FLineHeight;
    const int h = (last - first + 1) * FLineHeight;
    viewport()->update(0, y, viewport()->width(), To == veMaxInt ? viewport()->height() - y : h);
}

void TVeCustomEditor::InvalidateLineFrom(int32_t Line, int32_t Column) {
    if (Line < TopLine() || Line > TopLine() + VisibleRows()) return;
    // Clamped to the margin so a column scrolled off to the left repaints from the text start;
    // e.g. column 5, offset 2, width 8 and margin 20 give x = 20 + 2 * 8 = 36.
    const int x = std::max(FLeftMargin, FLeftMargin + (Column - 1 - HorzOffset()) * FCharWidth);
    if (x >= viewport()->width()) return;
    viewport()->update(x, (Line - TopLine()) * FLineHeight, viewport()->width() - x, FLineHeight);
}

void TVeCustomEditor::InvalidateAll() { viewport()->update(); }

void TVeCustomEditor::ScrollContents(int32_t Cols, int32_t Lines) {
    QWidget* vp = viewport();
    // Scrolling by a full page or more leaves nothing reusable, so everything is repainted.
    if (std::abs(Lines) >= VisibleRows() || std::abs(Cols) >= VisibleColumns()) {
        vp->update();
        return;
    }
    // What stays visible moves; only the uncovered strips are painted. The margin moves with the
    // lines, not with the columns. The caret is part of the picture, so its moved image is
    // painted over too.
    const QRect caret = FCarets->Rect();
    const int dx = -Cols * FCharWidth, dy = -Lines * FLineHeight;
    if (dy) vp->scroll(0, dy);
    // Horizontal scrolling is confined to the text columns, so the margin with its bookmarks stays
    // in place.
    if (dx) vp->scroll(dx, 0, QRect(FLeftMargin, 0, VisibleColumns() * FCharWidth, vp->height()));
    if (!caret.isEmpty()) vp->update(caret.translated(dx, dy));
}

void TVeCustomEditor::CaretPlaced() {
    // Display columns count tabs expanded; row and col are relative to the view. One row and one
    // column past the visible count are still placed as partly visible cells; anything farther
    // parks the caret off screen.
    const int32_t dc = DisplayColumn(CaretLine(), CaretCol());
    const int32_t row = CaretLine() - TopLine();
    const int32_t col = dc - HorzOffset() - 1;
    if (row < 0 || row >= VisibleRows() + 1 || col < 0 || col > VisibleColumns())
        FCarets->SetPos(-1, -1);
    else
        FCarets->SetPos(col * FCharWidth + FLeftMargin, row * FLineHeight);
    FMsg.Post(WM_EDITOR_STATUS, dc, CaretLine());
}

void TVeCustomEditor::ScrollRangesChanged() { UpdateScrollBars(); }

void TVeCustomEditor::TopLineChanged(int32_t Line) { DoOnTopLineChanged(Line); }

void TVeCustomEditor::UpdateScrollBars() {
    // Held over the whole update so the values set here are not taken as user scrolling.
    FUpdatingBars = true;
    const TScrollInfo v = VertScrollInfo(), h = HorzScrollInfo();
    auto* vbar = verticalScrollBar();
    auto* hbar = horizontalScrollBar();
    const bool vOn = FScrollBars == ssVertical || FScrollBars == ssBoth;
    const bool hOn = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    // setting a policy lays the frame out and repaints it, even unchanged: only on a change
    const Qt::ScrollBarPolicy vp = !vOn ? Qt::ScrollBarAlwaysOff : ScrollBarsAlways ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded;
    const Qt::ScrollBarPolicy hp = !hOn ? Qt::ScrollBarAlwaysOff : ScrollBarsAlways ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded;
    if (verticalScrollBarPolicy() != vp) setVerticalScrollBarPolicy(vp);
    if (horizontalScrollBarPolicy() != hp) setHorizontalScrollBarPolicy(hp);
    // A range with nothing to scroll collapses to Min unless bars are always shown, which lets the
    // as-needed policy hide the bar.
    vbar->setRange(v.Min, v.Max > v.Min || ScrollBarsAlways ? v.Max : v.Min);
    // The vertical bar may count Scale lines per unit, so the page step is divided too; e.g. 40
    // visible rows at scale 4 give a page step of 10.
    vbar->setPageStep(std::max(1, VisibleRows() / v.Scale));
    vbar->setValue(v.Pos);
    hbar->setRange(0, h.Max);
    // Matches the page action in the constructor: one column of overlap.
    hbar->setPageStep(std::max(1, VisibleColumns() - 1));
    hbar->setValue(h.Pos);
    FUpdatingBars = false;
}

// ---------------------------------------------------------------------------------------------
// Events and errors

void TVeCustomEditor::DoOnChange() {
    if (OnChange) OnChange(this);
}

void TVeCustomEditor::DoOnError(uint16_t Code) {
    if (OnError) {
        OnError(this, Code);
        return;
    }
    // Without a handler an error code becomes an exception, so callers of DoOnError must expect it
    // to throw.
    throw EEditorError::FromCode(Code);
}

void TVeCustomEditor::DoOnShowStatus(int LineNum, int ColNum) {
    if (OnShowStatus) OnShowStatus(this, LineNum, ColNum);
}

void TVeCustomEditor::DoOnTopLineChanged(int Line) {
    if (OnTopLineChanged) OnTopLineChanged(this, Line);
}

void TVeCustomEditor::DoOnUserCommand(uint16_t Command) {
    if (OnUserCommand) OnUserCommand(this, Command);
}

void TVeCustomEditor::Beep() { QApplication::beep(); }

void TVeCustomEditor::Attach(TVeCustomEditor* Other) {
    if (Other) AttachView(*Other);
}

void TVeCustomEditor::Clear(bool Refresh) {
    ClearView();
    if (Refresh) viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Painting

bool TVeCustomEditor::SelectionShown() const {
    // With HideSelection the selection is hidden only while the editor lacks focus; a disabled
    // editor shows none.
    return isEnabled() && HasSelection() && !(FHideSelection && !hasFocus());
}

void TVeCustomEditor::DrawBookmarks(QPainter& p, int row, int line) {
    // Draws at most one marker per line, the lowest-numbered bookmark in it. A bookmark belongs to
    // the line when its position lies within the line's span of its paragraph; on the paragraph's
    // last line a position past the text still counts, and Para 0 with Pos 0 is skipped as unset.
    if (!FShowBookmarks) return;
    const int cell = 11;
    // The 11-pixel box must fit in the margin, so a narrow margin shows no bookmarks.
    if (cell > FLeftMargin) return;
    int32_t off;
    const int32_t para = Store().LineToPara(line, off);
    const int32_t len = static_cast<int32_t>(Store().LineText(line).size());
    // A line is its paragraph's last when it is the document's last or the next line starts
    // another paragraph.
    const bool lastLine = line == Store().LineCount() || Store().LineToPara(line + 1, off) != para;
    Store().LineToPara(line, off);
    for (int i = 0; i < 10; ++i) {
        const TBookmark& b = Store().Bookmarks[static_cast<size_t>(i)];
        if (b.Para != para || b.Pos < off + 1 || (b.Pos > off + len && !lastLine) || (b.Para == 0 && b.Pos == 0)) continue;
        const int y = row * FLineHeight + (FLineHeight - cell) / 2;
        const QRect r(2, y, cell - 1, cell - 1);
        p.fillRect(r, QColor(0, 128, 128));
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(cell - 2);
        p.save();
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, QString::number(i));
        p.restore();
        break;
    }
}

void TVeCustomEditor::DoOnDrawLine(QPainter& Canvas, const TRect& Rect, std::string_view S, int Line, int Pos,
                                   int Count, int HBLine, int HBCol, int HELine, int HECol) {
    bool drawn = false;
    // A handler that sets drawn takes over the whole line; otherwise the line is detabbed to
    // display columns and drawn in runs of equal selection state, each with one fill and one
    // drawText.
    if (OnDrawLine)
        OnDrawLine(this, Canvas, Rect, S.data(), static_cast<int>(S.size()), Line, Pos, Count, HBLine, HBCol, HELine,
                   HECol, drawn);
    if (drawn) return;
    const QColor back = ToQColor(clWindow);
    const QColor text = isEnabled() ? ToQColor(FFixedFont->Color()) : ToQColor(clGrayText);
    Canvas.fillRect(ToQRect(Rect), back);
    const std::string shown = VeDetab(S, TabSize());
    // columns Pos + 1 .. Pos + Count (+1 partly visible)
    const int first = Pos;  // 0-based index into shown
    // Count + 1 includes the partly visible column at the right edge; e.g. a 30-column line with
    // Pos 25 and Count 10 draws 5 characters.
    const int n = std::max(0, std::min<int>(static_cast<int>(shown.size()) - first, Count + 1));
    int selFrom = 0, selTo = 0;  // 1-based display columns [selFrom, selTo)
    // Selection columns are display columns with an exclusive end; a line between the first and
    // last selected lines is selected throughout.
    if (HBLine && Line >= HBLine && Line <= HELine) {
        selFrom = Line == HBLine ? HBCol : 1;
        selTo = Line == HELine ? HECol : 0x7FFFFFFF;
    }
    const QFontMetrics fm(FFixedFont->Font());
    const int baseline = Rect.Top + fm.ascent();
    Canvas.setFont(FFixedFont->Font());
    for (int i = 0; i < n;) {
        const int col = first + i + 1;
        const bool sel = col >= selFrom && col < selTo;
        int j = i + 1;
        while (j < n && ((first + j + 1 >= selFrom && first + j + 1 < selTo) == sel)) ++j;
        const QRect seg(Rect.Left + i * FCharWidth, Rect.Top, (j - i) * FCharWidth, Rect.Height());
        if (sel) Canvas.fillRect(seg, ToQColor(FHighlight->BackColor()));
        Canvas.setPen(sel ? ToQColor(FHighlight->TextColor()) : text);
        Canvas.drawText(seg.left(), baseline, ToQString(std::string_view(shown).substr(static_cast<size_t>(first + i), static_cast<size_t>(j - i))));
        i = j;
    }
    // a selection running past the line's end shows up to the end of the row
    if (selTo > selFrom && selTo > static_cast<int>(shown.size()) + 1) {
        const int fromCol = std::max(selFrom, static_cast<int>(shown.size()) + 1) - first - 1;
        // Only one cell past the text is filled, marking the line break; the last selected line
        // ends exactly at HECol and gets none.
        if (Line != HELine && fromCol <= Count) {
            const QRect r(Rect.Left + std::max(fromCol, 0) * FCharWidth, Rect.Top, FCharWidth, Rect.Height());
            Canvas.fillRect(r, ToQColor(FHighlight->BackColor()));
        }
    }
}

void TVeCustomEditor::paintEvent(QPaintEvent* e) {
    QPainter p(viewport());
    const QRect clip = e->rect();
    p.fillRect(clip, ToQColor(clWindow));
    p.setFont(FFixedFont->Font());
    int hbLine = 0, hbCol = 0, heLine = 0, heCol = 0;
    // Selection ends are converted once to line and display column before the rows are drawn.
    if (SelectionShown()) {
        const TParaPos b = SelBegin(), en = SelEnd();
        int32_t c;
        hbLine = Store().ParaPosToLine(b.Para, b.Pos, c);
        hbCol = DisplayColumn(hbLine, c);
        heLine = Store().ParaPosToLine(en.Para, en.Pos, c);
        heCol = DisplayColumn(heLine, c);
    }
    // Only rows meeting the clip rectangle are drawn; lastRow may equal VisibleRows, the partly
    // shown row at the bottom.
    const int firstRow = std::max(0, clip.top() / FLineHeight);
    const int lastRow = std::min(VisibleRows(), clip.bottom() / FLineHeight);
    for (int row = firstRow; row <= lastRow; ++row) {
        const int32_t line = TopLine() + row;
        // Rows past the document's last line keep the window color filled above.
        if (line > Store().LineCount()) break;
        DrawBookmarks(p, row, line);
        const TRect r = Bounds(FLeftMargin, row * FLineHeight, viewport()->width() - FLeftMargin, FLineHeight);
        p.save();
        p.setClipRect(ToQRect(r));
        DoOnDrawLine(p, r, Store().LineText(line), line, HorzOffset(), VisibleColumns(), hbLine, hbCol, heLine, heCol);
        p.restore();
    }
    // Drawn last because it XORs over the finished text.
    FCarets->Paint(p);
}

void TVeCustomEditor::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    RecalcMetrics();
}

bool TVeCustomEditor::viewportEvent(QEvent* e) {
    // the painter clears every row itself
    if (e->type() == QEvent::Paint) {
        // Routes viewport paint events straight to paintEvent, which opens its painter on the
        // viewport.
        paintEvent(static_cast<QPaintEvent*>(e));
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TVeCustomEditor::CellAt(QPoint P, int32_t& Line, int32_t& Col, bool OnlyInside) {
    const QRect client = viewport()->rect();
    // With OnlyInside a point outside the viewport gives -1 for both.
    if (OnlyInside && !client.contains(P)) {
        Line = Col = -1;
        return;
    }
    int32_t line;
    // A point above or below the viewport maps to the line just outside the view, clamped to the
    // document, which lets a drag pull the view along.
    if (P.y() < 0)
        line = TopLine() - 1;
    else if (P.y() >= client.height())
        line = TopLine() + VisibleRows();
    else
        line = TopLine() + P.y() / FLineHeight;
    line = std::clamp(line, 1, Store().LineCount());
    // Half a cell is added so a click on the right half of a character lands after it; e.g. width
    // 8, margin 20, x 45: (45 - 20 + 4) / 8 = 3, so display column 4 plus the offset.
    int32_t dcol = (P.x() - FLeftMargin + FCharWidth / 2) / FCharWidth + 1 + HorzOffset();
    // A point well left of the text would give a column before the first visible one, as division
    // truncates toward zero, so it is pinned to the first visible column.
    if (P.x() - FLeftMargin + FCharWidth / 2 < 0) dcol = 1 + HorzOffset();
    int32_t col = std::max(1, ColumnOfDisplay(line, dcol));
    // Without ScrollPastEnd the column stops one past the last character.
    if (!ScrollPastEnd()) col = std::min<int32_t>(col, static_cast<int32_t>(LineText(line).size()) + 1);
    Line = line;
    Col = col;
}

void TVeCustomEditor::DragTo(QPoint p) {
    int32_t line, col;
    CellAt(p, line, col, false);
    // In line mode whole lines are selected from the anchor: dragging above the pressed line ends
    // at the start of the pointer's line, otherwise at the start of the line after it, or at the
    // end of the text on the last line.
    if (FLineMode) {
        // whole lines from the anchor line to the pointer's line
        int32_t off;
        if (line < FPressLine || (line == FPressLine && FLineAnchor.Pos > 1 && false)) {
            const int32_t para = Store().LineToPara(line, off);
            SelectParaRange(FLineAnchor, TParaPos{para, off + 1}, true);
        } else if (line >= Store().LineCount()) {
            const int32_t last = Store().LineCount();
            const int32_t para = Store().LineToPara(last, off);
            SelectParaRange(FLineAnchor, TParaPos{para, off + static_cast<int32_t>(LineText(last).size()) + 1}, true);
        } else {
            const int32_t para = Store().LineToPara(line + 1, off);
            SelectParaRange(FLineAnchor, TParaPos{para, off + 1}, true);
        }
        return;
    }
    // Moves only when the cell changed, so timer repeats at a still pointer do nothing.
    if (line != CaretLine() || col != CaretCol()) MoveCaret(col, line, true, true, true);
}

void TVeCustomEditor::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    // An empty document takes focus but starts no selection or drag.
    if (Store().CharCount() == 0) return;
    int32_t line, col;
    CellAt(e->position().toPoint(), line, col, false);
    // A press at or left of the margin's right edge selects by lines.
    FLineMode = e->position().x() <= FLeftMargin;
    FDragExtend = e->modifiers() & Qt::ShiftModifier;
    FPressLine = line;
    if (FLineMode) {
        int32_t off;
        const int32_t para = Store().LineToPara(line, off);
        FLineAnchor = TParaPos{para, off + 1};
        if (FDragExtend && HasSelection()) {
            // the end of the existing selection farther from the pressed line
            const TParaPos b = SelBegin(), en = SelEnd();
            int32_t c;
            const int32_t bl = Store().ParaPosToLine(b.Para, b.Pos, c), el = Store().ParaPosToLine(en.Para, en.Pos, c);
            // The farther end becomes the anchor, so shift-clicking in the margin grows the
            // selection away from it.
            FLineAnchor = std::abs(bl - line) > std::abs(el - line) ? b : en;
        }
    } else {
        MoveCaret(col, line, true, FDragExtend, true);
    }
    FDragging = true;
    FLastMouse = e->position().toPoint();
    // Runs at once so a margin click selects its line without waiting for a move.
    DragTo(FLastMouse);
    FDragTimer.start();
}

void TVeCustomEditor::mouseMoveEvent(QMouseEvent* e) {
    const bool overMargin = e->position().x() <= FLeftMargin;
    viewport()->setCursor(overMargin ? Qt::ArrowCursor : Qt::IBeamCursor);
    if (!FDragging) return;
    FLastMouse = e->position().toPoint();
    DragTo(FLastMouse);
}

void TVeCustomEditor::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    FDragging = false;
    FDragTimer.stop();
}

void TVeCustomEditor::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || Store().CharCount() == 0) return;
    int32_t line, col;
    CellAt(e->position().toPoint(), line, col, false);
    int32_t off;
    // Word boundaries are searched in the paragraph text, not the display line; a double click in
    // the margin selects the whole paragraph.
    const int32_t para = Store().LineToPara(line, off);
    const std::string text = Store().ParaText(para);
    if (e->position().x() <= FLeftMargin) {
        SelectParaRange(TParaPos{para, 1}, TParaPos{para, static_cast<int32_t>(text.size()) + 1}, true);
        return;
    }
    // Delimiters are tab, LF, CR, space and the ASCII punctuation except '_', so underscores,
    // digits and bytes from 128 up count as word characters.
    auto isDelim = [](unsigned char c) {
        return c == 9 || c == 10 || c == 13 || (c >= 32 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 94) ||
               c == 96 || (c >= 123 && c <= 126);
    };
    // b walks left and en right over word characters, then en skips blanks and tabs; e.g. in "foo
    // bar" a double click on the first 'o' gives b 1 and en 5, selecting "foo ".
    int32_t pos = off + col;  // 1-based
    int32_t b = pos, en = pos;
    const int32_t len = static_cast<int32_t>(text.size());
    while (b > 1 && b - 1 <= len && !isDelim(static_cast<unsigned char>(text[static_cast<size_t>(b - 2)]))) --b;
    while (en <= len && !isDelim(static_cast<unsigned char>(text[static_cast<size_t>(en - 1)]))) ++en;
    while (en <= len && (text[static_cast<size_t>(en - 1)] == ' ' || text[static_cast<size_t>(en - 1)] == '\t')) ++en;
    if (e->modifiers() & Qt::ShiftModifier && HasSelection()) {
        // Shift extends the existing selection to include the word on whichever side it lies.
        TParaPos from = std::min(SelBegin(), TParaPos{para, b});
        TParaPos to = std::max(SelEnd(), TParaPos{para, en});
        SelectParaRange(from, to, true);
    } else {
        SelectParaRange(TParaPos{para, b}, TParaPos{para, en}, true);
    }
    FDragging = false;
}

// ---------------------------------------------------------------------------------------------
// Focus and keys

void TVeCustomEditor::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    // Insert mode is shared through the controller: each editor takes it on focus and hands it
    // back when it loses focus.
    if (FController) SetInsertMode(FController->InsertMode);
    FCarets->SetLinked(true);
    CaretPlaced();
    // With HideSelection the selection becomes visible only now, so the view is repainted.
    if (FHideSelection && HasSelection()) InvalidateAll();
}

void TVeCustomEditor::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    // Unlinking puts the application's flash time back and removes the caret; a drag in progress
    // ends with it.
    FCarets->SetLinked(false);
    if (FDragging) {
        FDragging = false;
        FDragTimer.stop();
    }
    InvalidateAll();
    if (FController) FController->InsertMode = InsertMode();
}

bool TVeCustomEditor::focusNextPrevChild(bool Next) {
    // Returning false keeps Tab in the editor, so keyPressEvent receives it.
    if (WantTab) return false;
    return QAbstractScrollArea::focusNextPrevChild(Next);
}

void TVeCustomEditor::keyPressEvent(QKeyEvent* e) {
    const TVirtualKey vk = VirtualKeyFromQt(e->key(), e->modifiers(), e->text());
    uint16_t cmd = vcKeyNotCommand;
    // Keys go first through the controller's command table, except characters typed with AltGr,
    // which are always typed.
    if (FController && vk.Key && !vk.AltGrChar) cmd = FController->EntryCommands().Translate(vk.Key, vk.Shift);
    if (cmd != vcKeyNotCommand && cmd != vcDiscardKey && cmd != vcWaitSecond) {
        if (ProcessCommand(cmd, static_cast<char>(vk.Key))) return;
    }
    // A discarded key or the first key of a two-key sequence is swallowed.
    if (cmd == vcDiscardKey || cmd == vcWaitSecond) return;
    if (vk.Key == VK_RETURN && WantEnter) {
        if (InsertMode() && !GetReadOnly()) ProcessCommand(ccNewLine, 0);
        else ProcessCommand(ccNewLine, 0);
        return;
    }
    if (vk.Key == VK_TAB && WantTab) {
        ProcessCommand(ccTab, '\t');
        return;
    }
    // A Backspace that no command handles does nothing rather than reaching the base class.
    if (vk.Key == VK_BACK) return;
    const std::string text = FromQString(e->text());
    bool typed = false;
    // Each byte of the key's text from space up, except DEL, is typed as a character; control
    // characters are not.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 32 && c != 127) {
            ProcessCommand(ccChar, c);
            typed = true;
        }
    // Keys that type nothing go to the scroll area, which scrolls for navigation keys.
    if (!typed) QAbstractScrollArea::keyPressEvent(e);
}
