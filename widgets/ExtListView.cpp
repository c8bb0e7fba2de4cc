/*
 * Implements the sortable report list and its header. Sorting runs through SortItems: it lifts the
 * top-level items out, orders them with a bottom-up merge sort using OnSortItems or the plain or
 * smart text comparison, and puts them back. Resort, BeginItemUpdate and EndItemUpdate share
 * FResortPending and FUpdateCount, so a sort asked for during an open update runs once when the
 * outermost update ends. The header paints its sections itself, and ArrowFits and paintSection
 * both place caption and arrow through LayoutSection, so they agree. Column widths and the sort go
 * to and come from a settings store, and with lvOwnerDrawFixed rows are drawn by drawRow and
 * DefaultDrawItem with the user's hooks around them.
 */
#include "ExtListView.h"

#include <QDateTime>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStyleOptionHeader>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "platform/Graphics.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

namespace {

constexpr int TextMargin = 4;   // between a section's edge and its caption
constexpr int ArrowGap = 8;     // between the caption and the arrow

// A whole text as a finite number (decimal point '.' or the locale's), else nothing.
std::optional<double> ToNumber(std::string s) {
    // Only an ASCII decimal point other than '.' is swapped for '.': with ',' the text "3,5"
    // becomes "3.5" and gives 3.5, while a '.' in such a text makes it no number at all.
    const QChar dp = QLocale::system().decimalPoint().at(0);
    if (dp != '.' && dp.unicode() < 0x80)
        for (char& c : s) {
            if (c == char(dp.unicode())) c = '.';
            else if (c == '.') return std::nullopt;
        }
    // Checked after the swap so that an empty text never reaches from_chars.
    if (s.empty()) return std::nullopt;
    const char* begin = s.data();
    // std::from_chars accepts a leading '-' but not '+', so "+7" is read from the '7'; a lone "+"
    // then fails to parse.
    if (*begin == '+') ++begin;
    double v = 0;
    auto [end, ec] = std::from_chars(begin, s.data() + s.size(), v);
    // The whole text must be consumed ("12a" fails), and the finiteness test turns away "inf" and
    // "nan", which from_chars would accept.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string Trim(const std::string& s) {
    // Only blanks and tabs are cut; a text of nothing else gives an empty string.
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The locale's date separator: the first character of the short date format that is no letter.
QChar DateSeparator() {
    // For a format such as "dd.MM.yyyy" the answer is '.'; '/' is the fallback when the format
    // holds only letters.
    for (QChar c : QLocale::system().dateFormat(QLocale::ShortFormat))
        if (!c.isLetter()) return c;
    return '/';
}

// A date, a time or both as days since 1899-12-30 with the time as the fraction; else nothing.
std::optional<double> ToDateTime(const std::string& text) {
    const QString q = ToQString(text).trimmed();
    const QChar sep = DateSeparator();
    // A character marks a date when it occurs at least twice, or once as the last character:
    // "1.2.2024" and "2024-01-02" qualify, "3.5" does not.
    auto twice = [&](QChar c) {
        const int first = q.indexOf(c);
        return first >= 0 && (first == q.size() - 1 || q.indexOf(c, first + 1) > first);
    };
    const bool isDate = twice(sep) || twice('-');
    const bool isTime = q.contains(':');
    if (!isDate && !isTime) return std::nullopt;
    const QLocale loc = QLocale::system();
    // Day 0 is 1899-12-30, so 1900-01-01 is 2.0 and 2000-01-01 06:00 is 36526.25.
    static const QDate epoch(1899, 12, 30);
    auto fromDateTime = [&](const QDateTime& dt) -> std::optional<double> {
        if (!dt.isValid()) return std::nullopt;
        return double(epoch.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
    };
    // ISO forms are tried before the locale's short and long forms; the first valid result wins.
    if (isDate && isTime) {
        for (const QString& f : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm"),
                                 QStringLiteral("yyyy-MM-ddTHH:mm:ss")})
            if (auto v = fromDateTime(QDateTime::fromString(q, f))) return v;
        for (auto fmt : {QLocale::ShortFormat, QLocale::LongFormat})
            if (auto v = fromDateTime(loc.toDateTime(q, fmt))) return v;
        return std::nullopt;
    }
    if (isDate) {
        QDate d = QDate::fromString(q, Qt::ISODate);
        if (!d.isValid()) d = loc.toDate(q, QLocale::ShortFormat);
        if (!d.isValid()) return std::nullopt;
        return double(epoch.daysTo(d));
    }
    // A time alone is only the fraction of a day: "12:00" is 0.5, so it sorts among dates as if on
    // day 0.
    QTime t = QTime::fromString(q, QStringLiteral("HH:mm:ss"));
    if (!t.isValid()) t = QTime::fromString(q, QStringLiteral("HH:mm"));
    if (!t.isValid()) t = loc.toTime(q, QLocale::ShortFormat);
    if (!t.isValid()) return std::nullopt;
    return t.msecsSinceStartOfDay() / 86400000.0;
}

// "12KB", "3.5kb": the number before the unit; no blank before it.
std::optional<double> ToKilobytes(const std::string& s) {
    // Three characters at least, so the number part before "KB" is never empty.
    if (s.size() < 3) return std::nullopt;
    const char k = s[s.size() - 2], b = s[s.size() - 1];
    if ((k != 'K' && k != 'k') || (b != 'B' && b != 'b')) return std::nullopt;
    const std::string head = s.substr(0, s.size() - 2);
    // "12 KB" is refused here and so ranks as plain text, not as a size.
    if (head.back() == ' ' || head.back() == '\t') return std::nullopt;
    return ToNumber(head);
}

int Sign(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

// Merge sort that stays within bounds whatever the comparison answers.
void SafeStableSort(std::vector<QTreeWidgetItem*>& v, const std::function<bool(QTreeWidgetItem*, QTreeWidgetItem*)>& less) {
    std::vector<QTreeWidgetItem*> tmp(v.size());
    // Passes merge runs of width 1, 2, 4 and so on; five items take three passes, and zero or one
    // item take none.
    for (size_t width = 1; width < v.size(); width *= 2) {
        for (size_t lo = 0; lo < v.size(); lo += 2 * width) {
            const size_t mid = std::min(lo + width, v.size()), hi = std::min(lo + 2 * width, v.size());
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) tmp[k++] = less(v[j], v[i]) ? v[j++] : v[i++];
            while (i < mid) tmp[k++] = v[i++];
            while (j < hi) tmp[k++] = v[j++];
        }
        // Each pass fills every slot of tmp, so after the swap the old buffer can be overwritten
        // by the next pass.
        v.swap(tmp);
    }
}

}  // namespace

int DefaultCompareText(const std::string& a, const std::string& b) {
    // CompareStr decides only when locale collation calls the texts equal.
    const int r = QString::localeAwareCompare(ToQString(a), ToQString(b));
    return r != 0 ? Sign(r) : Sign(CompareStr(a, b));
}

int SmartCompareText(const std::string& a, const std::string& b) {
    // Rank and value of a text: 0 date/time, 1 number, 2 size in KB, 3 other text.
    auto classify = [](const std::string& s) -> std::pair<int, double> {
        // The date test runs first, so "2024-01-02" is a date, while "2024" (no separators) falls
        // through to the number test.
        if (auto v = ToDateTime(s)) return {0, *v};
        if (auto v = ToNumber(Trim(s))) return {1, *v};
        if (auto v = ToKilobytes(s)) return {2, *v};
        return {3, 0.0};
    };
    const auto [ka, va] = classify(a);
    const auto [kb, vb] = classify(b);
    // Different kinds order by rank alone: "12KB" comes before "abc" whatever their letters.
    if (ka != kb) return ka < kb ? -1 : 1;
    // Same-kind values compare numerically, so "9" precedes "10", which collation would reverse;
    // equal values such as "1" and "1.0" fall through to the text comparison.
    if (ka < 3 && va != vb) return Sign(va - vb);
    return DefaultCompareText(a, b);
}

// ---------------------------------------------------------------------------------------------

TExtListHeader::TExtListHeader(TExtListView* owner) : QHeaderView(Qt::Horizontal, owner), FOwner(owner) {
    setSectionsClickable(true);
    setSortIndicatorShown(false);
}

int TExtListHeader::ArrowSize() const {
    const int h = fontMetrics().height();
    if (h - 6 < 1) return 0;
    // Always even: a font 15 pixels high gives 10, one 16 high gives 10; no arrow when the font is
    // 6 pixels or less.
    return h - 6 + (h % 2);
}

namespace {
struct TSectionLayout {
    QRect TextRect;
    QString Text;
    QRect ArrowRect;   // empty when no arrow is drawn
};

TSectionLayout LayoutSection(const QFontMetrics& fm, const QRect& rect, const QString& caption,
                             Qt::Alignment align, bool withArrow, int arrowSize) {
    TSectionLayout l;
    QRect inner = rect.adjusted(TextMargin, 0, -TextMargin, 0);
    const int reserve = withArrow && arrowSize > 0 ? arrowSize + ArrowGap : 0;
    QRect textArea = inner;
    // Room for the arrow is taken from the side the text does not lean to: from the left for
    // right-aligned captions, else from the right. A 100-pixel section with arrow size 10 leaves
    // 92 - 18 = 74 pixels for text.
    if (reserve) {
        if (align & Qt::AlignRight) textArea.setLeft(inner.left() + reserve);
        else textArea.setRight(inner.right() - reserve);
    }
    // The caption is cut with an ellipsis to the room left; a negative width is treated as zero.
    l.Text = fm.elidedText(caption, Qt::ElideRight, std::max(0, textArea.width()));
    const int tw = fm.horizontalAdvance(l.Text);
    int x = textArea.left();
    if (align & Qt::AlignRight) x = textArea.right() + 1 - tw;
    else if (align & Qt::AlignHCenter) x = textArea.left() + (textArea.width() - tw) / 2;
    // The text rectangle is intersected with the text area so a caption wider than the room never
    // reaches the arrow's space.
    l.TextRect = QRect(x, rect.top(), tw, rect.height()) & textArea;
    if (reserve) {
        // The arrow sits after the text, or before it for right-aligned captions, vertically
        // centred.
        const int ax = (align & Qt::AlignRight) ? x - ArrowGap - arrowSize : x + tw + ArrowGap;
        QRect arrow(ax, rect.top() + (rect.height() - arrowSize) / 2, arrowSize, arrowSize);
        // Only drawn when the whole caption stands beside it and it lies inside the section.
        if (l.Text == caption && rect.adjusted(2, 0, -2, 0).contains(arrow)) l.ArrowRect = arrow;
    }
    return l;
}
}  // namespace

bool TExtListHeader::ArrowFits(int logicalIndex) const {
    QTreeWidgetItem* h = FOwner->headerItem();
    const QString caption = h ? h->text(logicalIndex) : QString();
    const Qt::Alignment align = h ? Qt::Alignment(h->textAlignment(logicalIndex)) : Qt::AlignLeft;
    // The layout is measured on a section placed at the origin; only the size matters for the
    // answer.
    const QRect rect(0, 0, sectionSize(logicalIndex), height());
    return !LayoutSection(fontMetrics(), rect, caption, align, true, ArrowSize()).ArrowRect.isEmpty();
}

void TExtListHeader::mousePressEvent(QMouseEvent* e) {
    // Remembered so paintSection can tell OnDrawHeader which section is held down.
    FPressed = logicalIndexAt(e->position().toPoint());
    QHeaderView::mousePressEvent(e);
}

void TExtListHeader::mouseReleaseEvent(QMouseEvent* e) {
    FPressed = -1;
    QHeaderView::mouseReleaseEvent(e);
}

void TExtListHeader::paintSection(QPainter* painter, const QRect& sectionRect, int logicalIndex) const {
    QRect rect = sectionRect;
    if (FOwner->OnDrawHeader) {
        bool defaultDrawing = true;
        painter->save();
        // The painter is saved and restored around the handler so its pen, clip or transform
        // cannot leak into the default drawing; the handler may change rect, which the default
        // drawing then uses.
        FOwner->OnDrawHeader(*FOwner, *painter, logicalIndex, rect, FPressed == logicalIndex, defaultDrawing);
        painter->restore();
        if (!defaultDrawing) return;
    }
    QTreeWidgetItem* h = FOwner->headerItem();
    const QString caption = h ? h->text(logicalIndex) : QString();
    const Qt::Alignment align = h ? Qt::Alignment(h->textAlignment(logicalIndex)) : Qt::AlignLeft;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    // Text and sort indicator are cleared so the style paints only the section's background;
    // caption and arrow are drawn below.
    opt.text.clear();
    opt.sortIndicator = QStyleOptionHeader::None;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    // The arrow needs arrows switched on, column sorting switched on, and this section to be the
    // sorted column.
    const bool arrow = FOwner->ShowSortArrows() && FOwner->AutoColumnSort() != acsNoSort &&
                       FOwner->CurrentSortColumn() == logicalIndex;
    const TSectionLayout l = LayoutSection(painter->fontMetrics(), rect, caption, align, arrow, ArrowSize());
    painter->save();
    // Clipping keeps the caption and arrow out of neighbouring sections.
    painter->setClipRect(rect);
    painter->setPen(palette().color(QPalette::ButtonText));
    // TextRect is already positioned by LayoutSection, so the text is drawn left-aligned within
    // it.
    painter->drawText(l.TextRect, int(Qt::AlignVCenter | Qt::AlignLeft) | Qt::TextSingleLine, l.Text);
    if (!l.ArrowRect.isEmpty()) {
        // Up for ascending (down when the arrows are reversed): light edge left, shadow right.
        const bool up = FOwner->CurrentSortAscending() != FOwner->ReverseSortArrows();
        const QRect& a = l.ArrowRect;
        const int s = a.width(), m = s / 2;
        const QPoint apex = up ? QPoint(a.left() + m, a.top()) : QPoint(a.left() + m, a.bottom());
        const int baseY = up ? a.bottom() : a.top();
        painter->setPen(palette().color(QPalette::Light));
        painter->drawLine(QPoint(a.left(), baseY), apex);
        painter->setPen(palette().color(QPalette::Dark));
        painter->drawLine(apex, QPoint(a.right(), baseY));
        painter->drawLine(QPoint(a.right(), baseY), QPoint(a.left(), baseY));
    }
    painter->restore();
}

// ---------------------------------------------------------------------------------------------

TExtListView::TExtListView(QWidget* parent)
    : QTreeWidget(parent), FHeader(new TExtListHeader(this)), FBackground(std::make_unique<TBitmap>()) {
    setHeader(FHeader);
    setRootIsDecorated(false);
    // QTreeWidget's own sorting stays off so only SortItems reorders rows; clickability is
    // switched back on right after.
    setSortingEnabled(false);   // sorting is ours; this also made the header unclickable
    FHeader->setSectionsClickable(true);
    setUniformRowHeights(true);
    connect(FHeader, &QHeaderView::sectionClicked, this, [this](int c) { HeaderClicked(c); });
    // Any edit of a cell's text re-sorts the list when AutoResort is on.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int) {
        if (FAutoResort) Resort();
    });
}

void TExtListView::SetAutoColumnSort(TAutoColumnSort v) {
    FAutoColumnSort = v;
    // Turning automatic sorting on sorts right away; turning it off leaves the current order.
    if (v != acsNoSort) Resort();
    InvalidateHeader();
}

void TExtListView::SetAutoSortStyle(TAutoSortStyle v) {
    FAutoSortStyle = v;
    Resort();
}

void TExtListView::SetAutoSortAscending(bool v) {
    FAutoSortAscending = v;
    // Sets both the default direction for new columns and the current direction.
    SetCurrentSortAscending(v);
}

void TExtListView::SetCurrentSortAscending(bool v) {
    FAscending = v;
    InvalidateHeader();
}

void TExtListView::SetShowSortArrows(bool v) {
    if (FShowSortArrows == v) return;
    FShowSortArrows = v;
    InvalidateHeader();
}

void TExtListView::SetReverseSortArrows(bool v) {
    if (FReverseSortArrows == v) return;
    FReverseSortArrows = v;
    InvalidateHeader();
}

void TExtListView::InvalidateHeader() { FHeader->viewport()->update(); }

std::string TExtListView::GetSubItemText(const QTreeWidgetItem* item, int subItem) {
    // The caption is column 0, so sub-item 0 is column 1 and -1 is the caption.
    const int column = subItem + 1;
    if (!item || column >= item->columnCount()) return {};
    return FromQString(item->text(column));
}

QTreeWidgetItem* TExtListView::AddItem(const std::vector<std::string>& cells) {
    auto* item = new QTreeWidgetItem;
    // Texts are set before the item joins the list, and signals are held back while it is added,
    // so the one Resort below is the sort for this insertion.
    for (size_t i = 0; i < cells.size(); ++i) item->setText(int(i), ToQString(cells[i]));
    {
        const QSignalBlocker block(this);
        addTopLevelItem(item);
    }
    if (FAutoResort) Resort();
    return item;
}

int TExtListView::CompareItems(QTreeWidgetItem* a, QTreeWidgetItem* b, int column) const {
    if (!a || !b) return 0;
    // CompareItems takes a column, GetSubItemText a sub-item index, hence the -1.
    const std::string ta = GetSubItemText(a, column - 1), tb = GetSubItemText(b, column - 1);
    return FAutoSortStyle == assSmart ? SmartCompareText(ta, tb) : DefaultCompareText(ta, tb);
}

void TExtListView::SortItems(int columnIndex, bool ascending) {
    FResortPending = false;
    if (columnIndex != FSortColumn) {
        FSortColumn = columnIndex;
        InvalidateHeader();
    }
    if (OnSortBegin) OnSortBegin(*this, columnIndex, ascending);
    // Descending order negates the comparison rather than reversing the result, so equal items
    // keep their original order in both directions.
    const int factor = ascending ? 1 : -1;
    std::vector<QTreeWidgetItem*> items;
    {
        const QSignalBlocker block(this);
        QTreeWidgetItem* current = currentItem();
        while (topLevelItemCount() > 0) items.push_back(takeTopLevelItem(topLevelItemCount() - 1));
        std::reverse(items.begin(), items.end());
        SafeStableSort(items, [&](QTreeWidgetItem* x, QTreeWidgetItem* y) {
            int r = 0;
            // r starts at 0, so a handler that sets nothing leaves the pair in its current order.
            if (OnSortItems) OnSortItems(*this, x, y, columnIndex, r);
            else r = CompareItems(x, y, columnIndex);
            return r * factor < 0;
        });
        for (QTreeWidgetItem* it : items) addTopLevelItem(it);
        // Taking the items out loses the current item, so it is set again after they are put back.
        if (current) setCurrentItem(current);
    }
    if (OnSortFinished) OnSortFinished(*this, columnIndex, ascending);
}

void TExtListView::Resort() {
    // The flag is set first so that, inside an open update, EndItemUpdate knows a sort is owed;
    // SortItems clears it.
    FResortPending = true;
    if (FUpdateCount > 0) return;
    if (FAutoColumnSort != acsNoSort) {
        // A column out of range skips the sort, and the pending flag then stays set.
        if (FSortColumn >= 0 && FSortColumn < columnCount()) SortItems(FSortColumn, FAscending);
    } else if (OnSortItems) {
        SortItems(FSortColumn, FAscending);
    }
}

void TExtListView::BeginItemUpdate() {
    ++FUpdateCount;
    setUpdatesEnabled(false);
}

void TExtListView::EndItemUpdate() {
    // An EndItemUpdate without a matching BeginItemUpdate is ignored, keeping the count at zero or
    // above.
    if (FUpdateCount == 0) return;
    if (--FUpdateCount == 0) {
        // The owed sort runs before painting resumes, so the list is painted once, already sorted.
        if (FResortPending) Resort();
        setUpdatesEnabled(true);
    }
}

void TExtListView::AutoSizeColumns(bool useHeaders) {
    BeginItemUpdate();
    for (int c = 0; c < columnCount(); ++c) {
        resizeColumnToContents(c);
        if (useHeaders) {
            const QString caption = headerItem() ? headerItem()->text(c) : QString();
            // One pixel more: advances are fractional and the caption must not be cut.
            const int need = FHeader->fontMetrics().horizontalAdvance(caption) + 1 + 2 * TextMargin +
                             (FShowSortArrows ? FHeader->ArrowSize() + ArrowGap : 0);
            if (columnWidth(c) < need) setColumnWidth(c, need);
        }
    }
    EndItemUpdate();
}

void TExtListView::ColumnSort(int column, bool ascending) {
    // A second sort of the same column in toggle mode runs the other way; the stored direction
    // is the one sorted with.
    if (FAutoColumnSort == acsSortToggle && column == FSortColumn) ascending = !FAscending;
    FAscending = ascending;
    InvalidateHeader();
    SortItems(column, ascending);
}

void TExtListView::HeaderClicked(int column) {
    // In toggle mode a second click on the sorted column flips the direction, while a new column
    // starts at AutoSortAscending; in acsSort mode the direction is left unchanged.
    if (FAutoColumnSort == acsSortToggle) FAscending = column == FSortColumn ? !FAscending : FAutoSortAscending;
    if (OnColumnClick) OnColumnClick(*this, column);
    if (FAutoColumnSort != acsNoSort && column >= 0 && column < columnCount()) SortItems(column, FAscending);
    // The column is recorded even when no sort ran, so the next click's toggle compares against
    // it.
    FSortColumn = column;
    InvalidateHeader();
}

// ---------------------------------------------------------------------------------------------
// Persistence, background and editing

TExtListView::~TExtListView() { StoreSettings(); }

void TExtListView::StoreSettings() {
    if (SaveSettings.AutoSave) DoStoreSettings();
}

bool TExtListView::RestoreSettings() { return SaveSettings.AutoSave && DoRestoreSettings(); }

void TExtListView::DoStoreSettings() {
    TRegIniFile ini(SaveSettings.RegistryKey);
    if (SaveSettings.SaveColumnSizes) {
        std::string sizes;
        // The widths are joined as "120,80,200", one per column in order.
        for (int c = 0; c < columnCount(); ++c) sizes += (c ? "," : "") + IntToStr(columnWidth(c));
        ini.WriteString("Columns", "Sizes", sizes);
    }
    if (SaveSettings.SaveCurrentSort) {
        ini.WriteBool("Sort", "Ascending", FAscending);
        ini.WriteInteger("Sort", "SortCol", FSortColumn);
    }
}

bool TExtListView::DoRestoreSettings() {
    const TRegIniFile ini(SaveSettings.RegistryKey);
    if (SaveSettings.SaveColumnSizes) {
        // a piece that is no number leaves its column as it is
        const std::string sizes = ini.ReadString("Columns", "Sizes", "");
        size_t at = 0;
        // Stops when the columns or the pieces run out; after the last piece at is one past the
        // end. "120,,abc,90" sets columns 0 and 3 and leaves columns 1 and 2 unchanged, and
        // columns beyond the pieces keep their widths.
        for (int c = 0; c < columnCount() && at <= sizes.size() && !sizes.empty(); ++c) {
            const size_t comma = std::min(sizes.find(',', at), sizes.size());
            const std::string piece = Trim(sizes.substr(at, comma - at));
            int width = 0;
            const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), width);
            // Empty, non-numeric, partly numeric and negative pieces are skipped.
            if (!piece.empty() && ec == std::errc() && end == piece.data() + piece.size() && width >= 0)
                setColumnWidth(c, width);
            at = comma + 1;
        }
    }
    // Widths may already be restored when this returns false; false means only that no sort was
    // restored.
    if (!SaveSettings.SaveCurrentSort || columnCount() == 0) return false;
    const bool ascending = ini.ReadBool("Sort", "Ascending", true);
    // A stored column outside the list is clamped: 7 with three columns gives 2, -1 gives 0.
    const int column = std::clamp(ini.ReadInteger("Sort", "SortCol", 0), 0, columnCount() - 1);
    BeginItemUpdate();
    FAscending = ascending;
    FSortColumn = column;
    // Inside the update Resort only marks the sort as owed; it runs once at EndItemUpdate.
    Resort();
    EndItemUpdate();
    InvalidateHeader();
    return true;
}

void TExtListView::Loaded() {
    UpdateBkColor();
    if (!RestoreSettings()) {
        // With no saved sort the first column is the sort column, provided there is one.
        if (columnCount() > 0) FSortColumn = 0;
        Resort();
    }
    InvalidateHeader();
}

void TExtListView::SetBackgroundImage(const TBitmap& v) {
    *FBackground = v;
    UpdateBkColor();
}

void TExtListView::UpdateBkColor() {
    QPalette pal = viewport()->palette();
    // The list's own Base brush restores the plain background; a pixmap brush is tiled by Qt over
    // the viewport.
    if (FBackground->Empty())
        pal.setBrush(QPalette::Base, palette().brush(QPalette::Base));
    else
        pal.setBrush(QPalette::Base, QBrush(QPixmap::fromImage(FBackground->ToQImage())));
    viewport()->setPalette(pal);
    viewport()->update();
}

bool TExtListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool started = QTreeWidget::edit(index, trigger, event);
    // A persistent index follows the cell if rows move, for example through a resort while the
    // editor is open.
    if (started) FEditing = index;
    return started;
}

void TExtListView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // The item is looked up before the index is cleared and the editor closed, because both are
    // needed afterwards.
    QTreeWidgetItem* item = FEditing.isValid() ? itemFromIndex(FEditing) : nullptr;
    FEditing = QPersistentModelIndex();
    QTreeWidget::closeEditor(editor, hint);
    // Only a revert counts as a cancel; a committed edit raises no OnEditCanceled.
    if (hint == QAbstractItemDelegate::RevertModelCache && item) EditCanceled(item);
}

void TExtListView::EditCanceled(QTreeWidgetItem* item) {
    if (OnEditCanceled) OnEditCanceled(*this, item);
}

// ---------------------------------------------------------------------------------------------
// Owner drawing

namespace {

// Rows of an owner-drawn list are as high as the list says.
class TExtListDelegate : public QStyledItemDelegate {
public:
    explicit TExtListDelegate(TExtListView* owner) : QStyledItemDelegate(owner), FOwner(owner) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Switching back to lvStandard leaves this delegate installed, but then it returns the
        // default height.
        if (FOwner->Style() == lvOwnerDrawFixed) s.setHeight(FOwner->OwnerDrawItemHeight());
        return s;
    }

private:
    TExtListView* FOwner;
};

constexpr int ImageOffset = 2;   // between a row's edge and its first image

}  // namespace

void TExtListView::SetStyle(TLVStyle v) {
    if (FStyle == v) return;
    FStyle = v;
    // The delegate is installed once; a later switch finds it already there.
    if (v == lvOwnerDrawFixed && !dynamic_cast<TExtListDelegate*>(itemDelegate())) setItemDelegate(new TExtListDelegate(this));
    // Rows are laid out again so the new row height takes effect.
    doItemsLayout();
    viewport()->update();
}

int TExtListView::OwnerDrawItemHeight() const {
    // "Wy" spans both ascender and descender, giving the full text height.
    const int text = fontMetrics().boundingRect(QStringLiteral("Wy")).height();
    const int images = iconSize().isValid() ? iconSize().height() : 0;
    // A text of 16 pixels with 16-pixel images gives 17; with 20-pixel images it gives 40.
    unsigned h = unsigned(images > text ? 2 * images : text + 1);
    if (OnMeasureItem) OnMeasureItem(const_cast<TExtListView&>(*this), h);
    // A handler that sets 0 still gets rows 1 pixel high.
    return int(std::max(1u, h));
}

void TExtListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (FStyle != lvOwnerDrawFixed) {
        QTreeWidget::drawRow(painter, option, index);
        return;
    }
    auto& self = const_cast<TExtListView&>(*this);
    QTreeWidgetItem* item = itemFromIndex(index);
    const int row = index.row();
    TOwnerDrawState state = 0;
    if (selectionModel()->isSelected(index)) state |= lvodSelected;
    // The focus mark goes only to the current row, and only while the list has focus.
    if (currentIndex().row() == row && hasFocus()) state |= lvodFocus;
    // The rectangle spans the whole scrolled row: it starts at the scroll offset and is at least
    // as wide as the header, so drawing covers columns out of view.
    const QRect rect(-horizontalOffset(), option.rect.top(), std::max(viewport()->width() + horizontalOffset(), header()->length()),
                     option.rect.height());
    bool defaultDrawing = true, fullRowSelect = false;
    painter->save();
    if (OnDrawItem) OnDrawItem(self, *painter, row, rect, state, defaultDrawing, fullRowSelect);
    painter->restore();
    if (!defaultDrawing) return;
    painter->save();
    DefaultDrawItem(*painter, item, row, rect, state, fullRowSelect);
    if (state & lvodFocus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect.adjusted(ImageOffset, 0, 0, 0);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
    }
    painter->restore();
    if (OnAfterDefaultDrawItem) OnAfterDefaultDrawItem(self, *painter, row, rect, state);
}

void TExtListView::DefaultDrawItem(QPainter& p, QTreeWidgetItem* item, int index, const QRect& rect,
                                   TOwnerDrawState state, bool fullRowSelect) const {
    auto& self = const_cast<TExtListView&>(*this);
    const bool selected = state & lvodSelected;
    const bool focused = hasFocus();
    // An unfocused list shows its selection in button colours rather than highlight colours.
    const QColor selBack = palette().color(focused ? QPalette::Highlight : QPalette::Button);
    const QColor selText = palette().color(focused ? QPalette::HighlightedText : QPalette::ButtonText);
    p.fillRect(rect, viewport()->palette().brush(QPalette::Base));
    const QIcon icon = item ? item->icon(0) : QIcon();
    const int imageWidth = icon.isNull() ? 0 : iconSize().width() + ImageOffset;
    const int col0 = columnWidth(0);
    const QString caption = item ? item->text(0) : QString();
    const QFontMetrics fm = fontMetrics();
    if (selected) {
        QRect sel(rect.left() + ImageOffset + imageWidth, rect.top(), 0, rect.height());
        // Without full-row selection the highlight covers the caption plus margins, cut at the
        // first column's right edge.
        sel.setRight(fullRowSelect ? rect.right() : std::min(rect.left() + col0 - 1,
                                                             sel.left() + fm.horizontalAdvance(caption) + 2 * TextMargin));
        p.fillRect(sel, selBack);
    }
    if (!icon.isNull())
        icon.paint(&p, QRect(rect.left() + ImageOffset, rect.top() + (rect.height() - iconSize().height()) / 2,
                             iconSize().width(), iconSize().height()),
                   Qt::AlignCenter, selected && focused ? QIcon::Selected : QIcon::Normal);
    // the caption in the first column, each sub-item in its own
    for (int c = 0; c < columnCount(); ++c) {
        const int x = columnViewportPosition(c);
        QRect cell(x, rect.top(), columnWidth(c), rect.height());
        // The first column's text starts after the image, like the highlight above.
        if (c == 0) cell.setLeft(cell.left() + ImageOffset + imageWidth);
        bool defaultDrawing = true;
        // OnDrawSubItem is consulted only for sub-items, never for the caption column.
        if (c > 0 && OnDrawSubItem) {
            p.save();
            OnDrawSubItem(self, p, index, c, cell, state, defaultDrawing);
            p.restore();
        }
        if (!defaultDrawing) continue;
        const bool inSelection = selected && (c == 0 || fullRowSelect);
        p.setPen(inSelection ? selText : palette().color(QPalette::Text));
        Qt::Alignment align = Qt::AlignLeft;
        // A cell without a horizontal alignment of its own is drawn left-aligned.
        if (item && (item->textAlignment(c) & Qt::AlignHorizontal_Mask))
            align = Qt::Alignment(item->textAlignment(c)) & Qt::AlignHorizontal_Mask;
        const QRect text = cell.adjusted(TextMargin, 0, -TextMargin, 0);
        p.drawText(text, int(align | Qt::AlignVCenter) | Qt::TextSingleLine,
                   fm.elidedText(item ? item->text(c) : QString(), Qt::ElideRight, std::max(0, text.width())));
    }
}
