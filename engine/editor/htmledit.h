#pragma once
// The HTML colouring editor: the editor control of every document window. It paints HTML source
// with tags, quoted values and entities in their own colours (comments and server-script blocks in
// the plain text colour), tags optionally bold, one marked line on red and bookmark glyphs in the
// left margin; it loads files with DOS or UNIX line ends and remembers which, inserts whole text
// files at the caret and hands out the selection as one buffer.
//
// The colouring state runs on from line to line through the whole text, so a comment or a tag
// that spans several lines is coloured as such on every line. The editor keeps the state at the
// start of each line it has coloured (dropped from an edited line down and brought up to date
// from there), so a repaint of any part of the window gives exactly the pixels of a full paint,
// and an edit that changes how the lines below it start repaints them.

#include <QRawFont>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "VeEdit.h"
#include "platform/Types.h"

class QImage;

// The colours of one paint, all plain RGB values.
struct THtmlPalette {
    TColor Text = 0;      // plain text, comments, script blocks
    TColor Element = 0;   // tag text
    TColor Entity = 0;    // "&" to ";"
    TColor Quote = 0;     // quoted values
    TColor SelText = 0;   // characters of the selected run
    bool BoldTags = false;
};

// The colouring state carried from character to character and from line to line.
struct THtmlColourState {
    bool InTag = false;      // a "<" that opened a tag has not been closed by ">"
    bool InEntity = false;   // an "&" has not been closed by ";"
    bool InQuote = false;    // an odd number of '"' since the flag was last cleared
    bool InComment = false;  // "<!-" or "<%" passed and not closed by "->" or "%>"
    TColor Font = 0;         // the colour the next character is drawn in
    bool Bold = false;
};

// The state the text starts in: no flag set, plain text colour, not bold.
THtmlColourState HtmlColourStart(const THtmlPalette& Palette);

// One drawn character.
struct THtmlCell {
    char Ch = 0;
    TColor Color = 0;
    bool Bold = false;
    bool Selected = false;
    bool operator==(const THtmlCell&) const = default;
};

// Colours the characters First .. First + Count - 1 of Line (a row's whole line, tabs expanded;
// the range is cut at its end), State being the state at the start of Line: the characters
// scrolled out of sight before First move the state on as drawn ones would, so a row shows the
// same colours at every scroll offset. With RowSelected the characters at indices
// [SelFrom, SelTo) of Line form the selected run: they are drawn in the selection text colour and
// change no flag; after that run the font colour is restored from the flags. Look-ahead ("<!-")
// and look-behind ("->") read Line itself, also outside the drawn range.
void HtmlColourRow(std::string_view Line, int First, int Count, bool RowSelected, int SelFrom, int SelTo,
                   const THtmlPalette& Palette, THtmlColourState& State, std::vector<THtmlCell>& Out);
// Moves State over a whole line without a selection: from the state at its start to the state at
// the start of the next line (tabs need no expanding: they colour as the blanks they become).
void HtmlColourAdvance(std::string_view Line, const THtmlPalette& Palette, THtmlColourState& State);

// Consecutive cells of one colour, weight and selection state, as they are drawn.
struct THtmlRun {
    int Start = 0;  // index of the first cell
    std::string Text;
    TColor Color = 0;
    bool Bold = false;
    bool Selected = false;
};
std::vector<THtmlRun> HtmlCellRuns(const std::vector<THtmlCell>& Cells);

// Left double click; clearing b suppresses the default behaviour (word selection).
using TEdDBLClk = std::function<void(QObject* Sender, bool& b)>;

class TVeHtmlEditor : public TVeCustomTextFileEditor {
    Q_OBJECT
    Q_PROPERTY(bool BoldTags READ BoldTags WRITE SetBoldTags)
    Q_PROPERTY(int MarkedLine MEMBER MarkedLine)
public:
    explicit TVeHtmlEditor(QWidget* Parent = nullptr);

    TEdDBLClk OnEdDblClk;

    bool BoldTags() const { return FBoldTags; }
    // Stores the flag and repaints at once.
    void SetBoldTags(bool v);

    TColor TextColor() const { return FTextColor; }
    TColor ElementColor() const { return FElementColor; }
    TColor EntityColor() const { return FEntityColor; }
    TColor QuoteColor() const { return FQuoteColor; }
    // Stores the four colours (no repaint). The text colour for all four turns colouring off;
    // bold tags still apply.
    void SetSyntaxColors(TColor Text, TColor Element, TColor Entity, TColor Quote);

    // 0 until a file is loaded; 1 = read as UNIX text (LF), 2 = as DOS text (CR LF). Document
    // windows save the same way and set it when the user saves as UNIX or DOS.
    uint8_t LineEndMode = 0;
    // Wrapped line painted on a red background; 0 = none.
    int MarkedLine = 0;

    // Loads a file, telling its line ends from its first 512 bytes: a CR among them makes it DOS
    // text (the text-file loader, LineEndMode 2), none (also an empty file) UNIX text: lines end
    // at LF alone and later CR bytes stay in the lines (LineEndMode 1). A UNIX line longer than
    // ParaLengthLimit continues as further paragraphs; nothing is dropped. A file that cannot be
    // read raises EFOpenError or EReadError and leaves the text as it was; a limit of the store
    // raises EEditorError with the lines read so far kept. After any failure FileName is empty
    // and IsOpen False.
    void LoadFromFile(const std::string& Name) override;
    // Inserts a text file at the caret (a selection is replaced) as one undo group; lines end at
    // CR LF, CR or LF, each inserted line followed by CR LF; a line longer than ParaLengthLimit
    // continues as further paragraphs, in order. The caret ends at the start of the inserted
    // text. Nothing for an empty name; a file that cannot be read raises EFOpenError or
    // EReadError; a limit of the store goes through DoOnError.
    void InsertFile(const std::string& FileName);

    // A new zero-terminated buffer holding the selected text, paragraphs joined by CR LF, and
    // Size = characters + 1. No buffer (and Size 0) without a selection; when the text exceeds
    // 65,520 characters error 264 goes through DoOnError and there is no buffer either.
    std::unique_ptr<char[]> GetSelTextAlloc(uint16_t& Size);

    // The palette this editor paints with now (disabled: grey plain text).
    THtmlPalette Palette();
    // The cells of wrapped line Line as a paint shows them now (scroll offset, visible columns,
    // the shown selection): what DoOnDrawLine draws.
    std::vector<THtmlCell> LineColouring(int32_t Line);

    // The glyph strip of the bookmarks 0..9: ten cells side by side, each Width() / 10 wide.
    static const QImage& BookmarkGlyphs();

    // Paints one row: the row's cells in their colours on the background (red on MarkedLine,
    // the highlight colour under the selected run), the rest of the row up to Rect.Right
    // cleared. An OnDrawLine handler that draws the row takes its place.
    void DoOnDrawLine(QPainter& Canvas, const TRect& Rect, std::string_view S, int Line, int Pos, int Count,
                      int HBLine, int HBCol, int HELine, int HECol) override;

    // The colouring state at the start of wrapped line Line (1..line count).
    THtmlColourState LineStartState(int32_t Line, const THtmlPalette& P);

    // TParaView: the line states follow the text.
    void StoreChanged(TParaView* Performer, const TMarkChange& Change) override;
    void StoreReformatted() override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void StoreReplaced() override;

private:
    // Line states hold the font as a role (0 text, 1 element, 2 entity, 3 quote) with the
    // flags in one byte each, so that a change of colours keeps them.
    THtmlPalette RolePalette() const;
    static uint8_t PackState(const THtmlColourState& s);
    static THtmlColourState UnpackState(uint8_t v, const THtmlPalette& P);
    void ForgetLineStates();
    // After an edit: the states from the changed lines down are computed again as far as the
    // window shows (or until they meet the old ones below the change), and the rows whose start
    // state differs from what they were painted with are repainted.
    void RecolourAfter(const TMarkChange& Change);

    bool SelectionVisible() const;
    void SelectionLines(int& HBLine, int& HBCol, int& HELine, int& HECol);
    std::vector<THtmlCell> ColourLine(std::string_view S, int Line, int Pos, int Count, int HBLine, int HBCol,
                                      int HELine, int HECol, const THtmlPalette& P);
    void DrawGlyph(QPainter& p, int Row, int32_t Line);

    bool FBoldTags = false;
    TColor FTextColor = clBlack;
    TColor FElementColor = clBlue;
    TColor FEntityColor = clRed;
    TColor FQuoteColor = clGreen;
    // The glyph of each character code in a face (0: the face has none).
    struct TGlyphTable {
        bool Made = false;  // Font's table has been made (Raw is invalid when the face gives none)
        QFont Font;
        QRawFont Raw;
        std::array<quint32, 256> Glyph{};
    };
    const TGlyphTable& Glyphs(const QFont& Font);
    TGlyphTable FNormalGlyphs, FBoldGlyphs;
    QRect FPaintClip;                  // while a paint runs: the area it paints
    std::vector<uint8_t> FLineStates;  // [i]: the state at the start of line i + 1
    int32_t FStateLines = -1;          // the line count the states were kept for
};
