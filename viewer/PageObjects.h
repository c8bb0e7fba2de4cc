#pragma once
// Inline images, form controls and tables: their attributes, layout, painting and hit tests.

#include <memory>
#include <string>
#include <vector>

#include <QRegion>

#include "PageForms.h"
#include "PageSubs.h"
#include "platform/SysUtils.h"

// A document the renderer cannot process ("Table has too many Columns").
class EProcessError : public Exception {
    using Exception::Exception;
};

// An IMG tag (or an INPUT of type image) at one character position of a text block. Its
// picture comes from the document's image fetch at the first layout; an animated GIF is this
// object's own copy unless it is the one the fetch just loaded (then shared with the cache).
class TImageObj {
public:
    TImageObj(TSectionList* master, int pos, const TAttributeList& attrs);
    // The copy for another document: the cache's use count goes up, an animated picture is
    // copied, any other picture is shared.
    TImageObj(TSectionList* owner, const TImageObj& source);
    TImageObj(const TImageObj&) = delete;
    TImageObj& operator=(const TImageObj&) = delete;
    ~TImageObj();

    TSectionList* Master;
    int Pos;
    std::string Source, Alt;
    int SpecWidth = -1, SpecHeight = -1;   // -1 when not given
    bool PercentWidth = false;
    int VAlign = 2;                        // 0 top, 1 middle, 2 bottom, 3 float left, 4 float right
    bool NoBorder = false;
    int HSpace = 5;
    bool IsMap = false, UseMap = false;
    std::string MapName;
    int Transparent = itNone;              // 0 none, 1 wanted, 2 colour-keyed, 3 own mask
    bool Bordered = false;                 // inside a link and BORDER not 0
    TFormControlObj* MyFormControl = nullptr;
    TFetchedImage Picture;                 // as fetched (or the error or placeholder picture)
    std::string CacheKey;                  // the cache entry this object uses
    bool Tried = false;                    // the fetch was asked once
    bool ShowsError = false;               // the picture could not be loaded
    bool Delayed = false;                  // the picture is still to come
    bool SizeFixed = false;

    int ImageWidth = 0, ImageHeight = 0;   // box in the line, border included
    int ObjWidth = 0, ObjHeight = 0;       // picture size
    int FloatOffset = 0;                   // x of a placed float from the cell's left edge
    int DrawX = 0, DrawY = 0;              // last painted: paint x, document y

    bool Floating() const { return VAlign == 3 || VAlign == 4; }
    // Fetches the picture (once) and sizes the box for an available width (percentage widths
    // resolve here); m and font size a placeholder box for the ALT text.
    void DrawLogic(int availWidth, TTextMeasurer* m = nullptr, const TFontData* font = nullptr);
    // Paints at x; topY is the top of the line's text (or of the float), baselineY the line's
    // baseline, both document y; font is the entry in effect at the image.
    void Draw(TCanvas& canvas, int X, int topY, int baselineY, const TFontObj& font);

private:
    void DrawPicture(TCanvas& canvas, int X, int Y, const QImage* picture, const QImage* mask, bool stock);
    QImage FComposed;                      // picture through its mask, made once
    const QImage* FComposedOf = nullptr;
    bool FComposedWhite = false;
};

// The images of one text block, in increasing character position.
using TImageObjList = std::vector<std::unique_ptr<TImageObj>>;
TImageObj* FindImage(const TImageObjList& list, int pos);
// ImageHeight (ImageWidth) and VAlign of the image at pos; -1 when none.
int GetHeightAt(const TImageObjList& list, int pos, int& align);
int GetWidthAt(const TImageObjList& list, int pos, int& align);
// Positions from pos to the next image at or after it; 9999 when none follows.
int GetImageCountAt(const TImageObjList& list, int pos);
// The image painted at (X, Y document), its picture without the border: IX, IY inside it, its
// position, and its map (mapFound) when it has a USEMAP the document knows.
bool PtInImage(const TImageObjList& list, int X, int Y, int& IX, int& IY, int& pos, bool& isMap, bool& mapFound,
               TMapItem*& mapItem, TFormControlObj*& imageControl);
bool PtInObject(const TImageObjList& list, int X, int Y, TImageObj*& obj, int& IX, int& IY);

// One table cell: its content and attributes. A placeholder (ColSpan 0) stands in the grid
// where a spanning cell reaches over a column or row.
class TCellObj {
public:
    TCellObj(TSectionList* master, int justify, int vAlign, const TAttributeList& attrs);
    // The copy for another document: content copied, background flag cleared.
    TCellObj(TSectionList* owner, const TCellObj& source);
    static std::unique_ptr<TCellObj> Placeholder(TSectionList* master);

    std::unique_ptr<TCell> Cell;           // the content
    int ColSpan = 1, RowSpan = 1;
    int Justify = 1;
    int VAlign = 1;                        // 0 top (and baseline), 1 middle, 2 bottom
    int SpecWidth = 0;                     // pixels, or tenths of a percent with WidthPercent
    bool WidthPercent = false;
    int SpecHeight = 0;
    bool Header = false;
    int CellWidth = 0, CellHeight = 0, ContentHeight = 0, ContentOffset = 0;

    bool HasContent() const { return Cell && !Cell->Empty(); }
    bool FixedWidth() const { return SpecWidth > 0 && !WidthPercent; }
};

// One row.
class TCellList {
public:
    TCellList(const TAttributeList& attrs);
    std::vector<std::unique_ptr<TCellObj>> Cells;
    int Justify = 0;   // 0 none given
    int VAlign = 1;
    bool BkGnd = false;
    TColor BkColor = clNone;
    int RowHeight = 0, SpanHeight = 0;
};

// A table: rows of cells and a caption. The grid is made rectangular (spans expanded into
// placeholders) before its first layout; more than 30 columns raise EProcessError.
class ThtmlTable : public TSectionBase {
public:
    static constexpr int MaxCols = 30;

    // justify: the justification current where the table starts (ALIGN overrides it).
    ThtmlTable(TSectionList* owner, const TAttributeList& attrs, int justify = 1);
    ThtmlTable(TSectionList* owner, const ThtmlTable& source);
    std::vector<std::unique_ptr<TCellList>> Rows;
    std::unique_ptr<TCellObj> Caption;
    bool CaptionBottom = false;
    bool Border = false;
    int CellPadding = 1, CellSpacing = 2, HSpace = 5;
    int SpecWidth = 0;                     // WidthSpec: pixels, or tenths of a percent
    bool PercentWidth = false;
    int TableAlign = 1;                    // 1 left, 2 center, 3 right
    bool Floats = false;
    bool HasBackground = false;
    TColor BackgroundColor = clNone;
    bool HasBorderColor = false;
    TColor BorderColor = clNone;
    TCell* ContainingCell = nullptr;       // the cell that holds the table (its background)

    bool Initialized = false;
    bool Refused = false;                  // Initialize raised: every later layout raises again
    bool HasFixedWidthCell = false;
    int ColumnCount = 0;
    std::vector<int> Widths, Percents;
    int TableWidth = 0, CaptionMinWidth = 0, TotalWidth = 0;
    int BlockIndent = 0, GridIndent = 0, CaptionHeight = 0, GridHeight = 0;
    int DrawX = 0, DrawY = 0;

    // Expands the spans (once); raises EProcessError "Table has too many Columns", then and at
    // every later call, leaving the rows as they are.
    void Initialize();
    // Column minimums and maximums with their span distribution; with percent, Percents too
    // and percentage columns at least their share of tableWidth in the maximums.
    void GetMinMax(TTextMeasurer& m, std::vector<int>& mins, std::vector<int>& maxs, bool percent, int tableWidth);
    void ShareByMinMax(TTextMeasurer& m, int W, std::vector<int>& maxs, std::vector<int>& mins);
    void SharePercentColumns(const std::vector<int>& maxs, const std::vector<int>& mins, int W);
    // Width sharing of a table without a width of its own: percentage columns first.
    void ShareUnsized(const std::vector<int>& maxs, const std::vector<int>& mins, int W);

    std::unique_ptr<TSectionBase> CreateCopy(TSectionList* owner) const override;
    void CopyToClipboard() override;
    int DrawLogic(TTextMeasurer& m, int Y, IndentManager& indents, int& maxWidth, int& curs) override;
    void Shift(int dy, int dcurs) override;
    int Draw(TCanvas& canvas, const TRect& clip, IndentManager& indents, int X, int Y) override;
    bool GetURL(TTextMeasurer& m, int X, int Y, TUrlTarget& urlTarg, TFormControlObj*& formControl) override;
    bool PtInObject(int X, int Y, TImageObj*& obj, int& IX, int& IY) override;
    int FindCursor(TTextMeasurer& m, int X, int Y, int& XR, int& YR, int& caretHt, TCell*& cell, bool& inText) override;
    int FindString(int from, const std::string& toFind, bool matchCase) override;
    bool CursorToXY(TTextMeasurer& m, int cursor, int& X, int& Y) override;
    bool GetChAtPos(int pos, char& ch, TSectionBase*& obj) override;
    void UpdateFonts() override;
    void MinMaxWidth(TTextMeasurer& m, int& min, int& max) override;
    void Dump(std::string& out, int depth, bool layout) const override;
    // The content a point falls to (Y from the table's top, X as painted): the caption, a
    // cell whose slot holds it, or null.
    TCell* ContentAt(int X, int Y);

private:
    void ExpandSpans();
    int MeasureRow(TTextMeasurer& m, TCellList& row, bool& moreSpans, int span);
    // Whether PlaceRow lays the cell out (MeasureRow lays out every cell, at the grid's top).
    static bool Placed(const TCellObj& cell) { return cell.ColSpan > 0 && cell.HasContent(); }
    void PlaceRow(TTextMeasurer& m, TCellList& row, int Y, int& curs);
    int DrawRow(TCanvas& canvas, TCellList& row, QRegion* region, const TRect& clip, int Y, int X, bool first);
    int FClipWidth = 0;
    // The cell whose slot holds (X, Y relative to the grid top): its row top; null when none.
    TCellObj* CellAt(int X, int Y, int& rowTop);
    // Every content in document order: caption on top, cells row by row, caption below.
    std::vector<TCell*> Contents() const;
};
