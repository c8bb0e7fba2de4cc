#pragma once
// The preview's document model: a vertical list of blocks (TSectionBase). A list of blocks is a
// TCell (a table cell's content, and the document body); the document root is a TSectionList,
// a TCell that also holds what belongs to the whole document. TSection is the block of running
// text with its fonts, links, inline images and controls, broken into lines by DrawLogic.
//
// Character positions: every block spans FirstPos .. FirstPos + CharCount of the document's
// running count; an inline image or form control counts as one position.
//
// Layout measures text only through TTextMeasurer; painting draws through TCanvas.

#include <QImage>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"
#include "PageFonts.h"
#include "PageHost.h"
#include "PageUtil.h"
#include "platform/Classes.h"

class TSectionList;
class TCell;
class TSection;
class TImageObj;
class TFormControlObj;
class ThtmlForm;
namespace PageGif {
class TGIFImage;
}

class IndentManager : public IndentManagerBasic {
public:
    int ClipWidth = 0;
    int Width() const { return RtEdge - LfEdge; }
};

class TSectionBase {
public:
    explicit TSectionBase(TSectionList* owner) : Owner(owner) {}
    TSectionBase(TSectionList* owner, const TSectionBase& source) : Owner(owner), Height(source.Height) {}
    virtual ~TSectionBase() = default;
    TSectionBase(const TSectionBase&) = delete;
    TSectionBase& operator=(const TSectionBase&) = delete;

    TSectionList* Owner;
    int Height = 0;        // vertical space in the flow
    int PaintHeight = 0;   // height it may paint, at least Height
    int Top = 0;           // document y of its top, set by layout and painting
    int FirstPos = 0;      // first character position
    int CharCount = 0;     // character positions spanned

    // A copy of this block for another document.
    virtual std::unique_ptr<TSectionBase> CreateCopy(TSectionList* owner) const;
    virtual void CopyToClipboard() {}
    // Lays the block out at Y; returns the height used.
    virtual int DrawLogic(TTextMeasurer& m, int Y, IndentManager& indents, int& maxWidth, int& curs);
    // Moves the laid-out block dy down and dcurs character positions on, giving the state a
    // layout there would give: layout records its place but does not depend on it.
    virtual void Shift(int dy, int dcurs);
    // Paints the block at document y Y, its cell's left edge at X; returns the y below it.
    virtual int Draw(TCanvas& canvas, const TRect& clip, IndentManager& indents, int X, int Y);
    virtual bool GetURL(TTextMeasurer& m, int X, int Y, TUrlTarget& urlTarg, TFormControlObj*& formControl);
    virtual bool PtInObject(int X, int Y, TImageObj*& obj, int& IX, int& IY);
    virtual int FindCursor(TTextMeasurer& m, int X, int Y, int& XR, int& YR, int& caretHt, TCell*& cell, bool& inText);
    virtual int FindString(int from, const std::string& toFind, bool matchCase);
    virtual bool CursorToXY(TTextMeasurer& m, int cursor, int& X, int& Y);
    virtual bool GetChAtPos(int pos, char& ch, TSectionBase*& obj);
    virtual void UpdateFonts() { UpdateHeight(); }
    virtual void UpdateHeight() {}
    virtual void MinMaxWidth(TTextMeasurer& m, int& min, int& max);
    // Whether adding the block to a cell would add nothing but an empty line.
    virtual bool AddsNothing() const { return false; }

    // One line (or more) describing the block for the text dump; depth is the indent.
    virtual void Dump(std::string& out, int depth, bool layout) const;

protected:
    void DumpHead(std::string& out, int depth, bool layout, const std::string& what) const;
};

// An ordered list of blocks with its own float and list indents.
class TCell : public TFreeList<TSectionBase> {
public:
    explicit TCell(TSectionList* master);
    ~TCell() override;

    TSectionList* Master;
    int ContentTop = 0;
    int FirstPos = 0, CharCount = 0;
    IndentManager Indents;
    bool BkGnd = false;
    TColor BkColor = clNone;
    int Layouts = 0;   // how often the content was laid out (the cost of nesting)
    // The last layout: the document's layout pass, the width and the height it gave. Within a
    // pass the page does not change, so a second layout at that width would give the same
    // content, only (with Shift) somewhere else.
    int LaidOutPass = -1, LaidOutWidth = -1, LaidOutHeight = 0;
    // The widths MinMaxWidth gave in layout pass WidthsPass (they depend on the content alone).
    int WidthsPass = -1, MinWidth = 0, MaxWidth = 0;

    // Adds a block: a TSection is closed first; an empty text block that nothing refers to is
    // dropped (it would only add an empty line).
    void AddSection(std::unique_ptr<TSectionBase> block);

    virtual int DoLogic(TTextMeasurer& m, int Y, int width, int& scrollWidth, int& curs);
    // Whether the content is laid out at width in the document's current layout pass.
    bool LaidOutAt(int width) const;
    // Moves the laid-out content (TSectionBase::Shift).
    void Shift(int dy, int dcurs);
    virtual void MinMaxWidth(TTextMeasurer& m, int& min, int& max);
    virtual int Draw(TCanvas& canvas, const TRect& clip, int X, int clipWidth, int Y);
    virtual bool GetURL(TTextMeasurer& m, int X, int Y, TUrlTarget& urlTarg, TFormControlObj*& formControl);
    bool PtInObject(int X, int Y, TImageObj*& obj, int& IX, int& IY);
    int FindCursor(TTextMeasurer& m, int X, int Y, int& XR, int& YR, int& caretHt, TCell*& cell, bool& inText);
    int FindString(int from, const std::string& toFind, bool matchCase);
    bool CursorToXY(TTextMeasurer& m, int cursor, int& X, int& Y);
    bool GetChAtPos(int pos, char& ch, TSectionBase*& obj);
    void CopyToClipboard();

    void Dump(std::string& out, int depth, bool layout) const;
};

// One output line of a text block.
struct LineRec {
    int Start = 0;        // offset of its first character in the block's text
    int Ln = 0;           // character count
    int LineHt = 0;       // height of its text (largest font on it)
    int SpaceBefore = 0;  // added above the text by images and controls
    int SpaceAfter = 0;   // added below
    int LineImgHt = 0;    // height it paints
    int Descent = 0;      // largest descent on it
    int LineIndent = 0;   // x where the line starts
    int DrawX = 0, DrawY = 0;
    int FullHeight() const { return SpaceBefore + LineHt + SpaceAfter; }
};

// Image-fetch transparency kinds.
enum { itNone = 0, itWanted = 1, itColorKeyed = 2, itOwnMask = 3 };

// A fetched picture: a still image and its mask (white where transparent), or an animated
// GIF; all may be null.
struct TFetchedImage {
    std::shared_ptr<QImage> Image;
    std::shared_ptr<QImage> Mask;
    std::shared_ptr<PageGif::TGIFImage> GIF;
};

// The document root.
class TSectionList : public TCell, public TFontDefaults {
public:
    explicit TSectionList(TPageHost* host = nullptr);
    ~TSectionList() override;

    TColor Background = clWindow;
    std::string BackgroundImageName;
    TFetchedImage BackgroundBitmap;
    bool BackgroundLoaded = false;
    bool ImagesShown = true;
    bool Printing = false;             // the static (print) state
    int ScrollY = 0;
    bool ControlsNeedPlacing = false;
    int SelStart = 0, SelEnd = 0;
    SelTextCount* TextSink = nullptr;  // where CopyToClipboard writes
    int PageBottom = 0;                // page-bottom mark of the static state
    int LayoutPass = 0;                // counts the layouts of the whole document
    // Within a layout pass a table cell's widths are measured once, and a cell laid out at its
    // width to measure its row is moved to its place, not laid out there again. Off, both are
    // worked out again at every use (a row's heights still once): the slower reference the
    // reused results equal.
    bool ReusesCellLayouts = true;

    TFreeList<ThtmlForm> Forms;
    TFreeList<TMapItem> ImageMaps;
    TFreeList<TFormControlObj> LiveControls;   // every form-control object of the document
    std::vector<std::pair<std::string, TImageObj*>> PendingImages;   // names waiting for data (null: the background)
    // The animated GIFs of the document (owned by their image objects), and whether each was
    // drawn in the last paint.
    std::vector<PageGif::TGIFImage*> AnimatedImages;
    std::string BackgroundKey;         // cache key of the loaded background image

    // Whoever shows the document: pictures, paths, form submission, repainting, controls.
    TPageHost* Host() const { return FHost; }
    void SetHost(TPageHost* host) { FHost = host ? host : &DefaultPageHost(); }

    void Clear();
    void SetDefaults(const std::string& face, const std::string& preFace, int size, TColor color, TColor linkColor,
                     TColor background);
    void ApplyBackground(TColor color);
    void SetBackgroundImage(const std::string& name) { BackgroundImageName = name; BackgroundLoaded = false; }
    const QImage* GetBackgroundImage();
    // The name a picture of the page is fetched by: as written when the host gives pictures,
    // else the host's file name for it.
    std::string PictureName(const std::string& src) const;
    // The image fetch used by every image of the document; null Image when there is none.
    TFetchedImage FetchImage(const std::string& name, int& transparent, bool& fromCache, bool& delayed);
    void SetScrollY(int Y);
    // The animation step (every 50 ms while AnimatedImages is not empty, unless printing): each
    // animated image drawn in the last paint advances when its time has come and has the host
    // repaint its rectangle.
    void AnimationStep();

    int DoLogic(TTextMeasurer& m, int Y, int width, int& scrollWidth, int& curs) override;
    int Draw(TCanvas& canvas, const TRect& clip, int X, int clipWidth, int Y) override;
    int SelectionLength();
    int SectionTop(int index) const;
    void UpdateFonts();

private:
    void ReleaseImages();
    void RestartAnimations();
    TPageHost* FHost;
};

// Running text with font changes, links, inline images (marker 4) and controls (marker 2).
class TSection : public TSectionBase {
public:
    static constexpr char ImageMarker = 4;
    static constexpr char ControlMarker = 2;

    // The first font entry is a copy of font with the style set added and the link copied.
    TSection(TSectionList* owner, int level, int justify, const TUrlTarget* url, const TMyFont& font, uint8_t style);
    TSection(TSectionList* owner, const TSection& source);
    ~TSection() override;

    std::string Text;
    TFontList Fonts;
    std::vector<std::unique_ptr<TImageObj>> Images;
    std::vector<TFormControlObj*> Controls;   // owned by the list's LiveControls
    std::vector<LineRec> Lines;
    int ListLevel = 0;
    int ListIndent() const { return ListLevel * 35; }
    int Justify = 1;          // 1 left, 2 center, 3 right
    int ClearMode = 0;        // 0 none, 1 left, 2 right, 3 all
    TMyFont BlockFont;        // the block's starting font
    int StartIndent = 0;      // left indent at the block's top, recorded by layout
    int ListKind = 0;         // 0 none, 1 numbered, 2 bullet, 3 definition
    bool Anchored = false;    // an anchor name refers to this block

    int Len() const { return static_cast<int>(Text.size()); }

    virtual void AddText(const std::string& s);
    void MarkFontChange(const TMyFont& font, uint8_t style, TVShift shift);
    void MarkLink(bool start, const TUrlTarget& url, const TMyFont& font, uint8_t style, TVShift shift);
    TImageObj* AppendImage(const TAttributeList& attrs);
    void AppendControl(TFormControlObj* control);
    void ApplyClear(const TAttributeList& attrs);
    int CloseEmpty();

    std::unique_ptr<TSectionBase> CreateCopy(TSectionList* owner) const override;
    void CopyToClipboard() override;
    int DrawLogic(TTextMeasurer& m, int Y, IndentManager& indents, int& maxWidth, int& curs) override;
    void MinMaxWidth(TTextMeasurer& m, int& min, int& max) override;
    int FindString(int from, const std::string& toFind, bool matchCase) override;
    bool CursorToXY(TTextMeasurer& m, int cursor, int& X, int& Y) override;
    bool GetChAtPos(int pos, char& ch, TSectionBase*& obj) override;
    void UpdateFonts() override;
    void Dump(std::string& out, int depth, bool layout) const override;
    // An empty block that no anchor or clear refers to.
    bool AddsNothing() const override { return Text.empty() && !Anchored && ClearMode == 0; }
    // Whether blanks are kept as written (pre-formatted text).
    virtual bool KeepsBlanks() const { return false; }

    // Painting: the block's top at document y Y, its cell's left edge at X (paint coordinates);
    // sets each line's DrawX/DrawY, which the hit tests below read. Returns Y + Height.
    int Draw(TCanvas& canvas, const TRect& clip, IndentManager& indents, int X, int Y) override;
    // Hit tests: X in paint coordinates, Y relative to the block's top.
    bool GetURL(TTextMeasurer& m, int X, int Y, TUrlTarget& urlTarg, TFormControlObj*& formControl) override;
    bool PtInObject(int X, int Y, TImageObj*& obj, int& IX, int& IY) override;
    // The character position at the point, -1 below the last line. XR is set only for a point at
    // or right of the line's start; in-text is false left of the line and past its end.
    int FindCursor(TTextMeasurer& m, int X, int Y, int& XR, int& YR, int& caretHt, TCell*& cell, bool& inText) override;
    // How many of count characters from start fit in width (objects count one each).
    int FindCountThatFits(TTextMeasurer& m, int width, int start, int count) const;

    TImageObj* FindImage(int pos) const;
    TFormControlObj* FindControl(int pos) const;
    // Width of count characters from start (trailing blanks dropped when asked, leaving one).
    int FindTextWidth(TTextMeasurer& m, int start, int count, bool dropTrailingBlanks) const;

protected:
    void DrawLine(TCanvas& canvas, int I, IndentManager& indents, int X, int Y, int SB, int SE);
    void DrawRuns(TCanvas& canvas, LineRec& line, IndentManager& indents, int X, int Y, int SB, int SE);
    // The marker left of a list item's first line, baseline at Y; nothing for other blocks.
    virtual void DrawListMarker(TCanvas& canvas, const LineRec& line, int X, int Y);
    // The line containing Y (relative to the block's top), and that line's top; -1 when none.
    int LineAt(int Y, int& lineTop) const;
    void RefreshFonts(TTextMeasurer& m);
    int CountFitting(TTextMeasurer& m, int width, int start, int count) const;
    // Adds up the widths of Text[start, start + count) (characters, pictures that do not float,
    // controls) and stops before the first one that takes the sum past limit; fitted is the
    // count walked. With overhang, each font run's overhang comes off at the run's end.
    int WalkWidths(TTextMeasurer& m, int start, int count, int limit, bool overhang, int& fitted) const;
    void PlaceFloat(TImageObj* img, IndentManager& indents, int y);
    virtual const char* KindName() const { return "Section"; }
    virtual std::string DumpExtra() const { return std::string(); }
    bool FAllFloats = true;   // everything so far is floating images
};

// The marker text of a numbered list item: the number in the numbering type ('a', 'A', 'i',
// 'I' or decimal) and a full stop. Letters stop at z; roman numerals at XX; a number below 1 is
// written in decimal.
std::string ListNumberText(int number, char numType);

// The text dump: one line per block, per font run (with its text), per image and control, and
// with layout one line per output line with its position.
std::string DumpSections(const TCell& cell, bool layout);
