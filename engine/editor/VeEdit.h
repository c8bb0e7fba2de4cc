#pragma once
// The editor control: a scroll area that paints a paragraph store line by line in a fixed-pitch
// font, keeps a caret and a selection, scrolls, and turns keys into commands through its
// controller's tables. The view logic is TVeEditView (engine/VeView.h); this class is its
// window: painting, mouse, keys, focus, scroll bars and the status message.

#include <QAbstractScrollArea>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "VeCaret.h"
#include "VeFont.h"
#include "engine/VeBase.h"
#include "engine/VeColor.h"
#include "engine/VeView.h"
#include "platform/Messages.h"
#include "platform/Types.h"

// The base of the editor controls: the controller reference.
class TVeBase : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TVeBase(QWidget* Parent = nullptr);
    TVeController* Controller() const { return FController; }
    void SetController(TVeController* C) { FController = C; }
    std::string Version() const { return "2.16"; }
    // With no controller, takes the first TVeController of its window; raises
    // ENoControllerAssigned when there is none (done when the control is first shown).
    void EnsureController();

protected:
    void showEvent(QShowEvent* e) override;
    QPointer<TVeController> FController;  // cleared when the controller is freed
};

class TVeEditBase : public TVeBase {
    Q_OBJECT
public:
    using TVeBase::TVeBase;
};


// Option bits of SearchText and Replace.
enum TVeSearchOption : uint16_t {
    soBackwards = 2,     // towards the start of the text
    soMatchCase = 4,
    soGlobal = 8,        // from the start of the text (the end when backwards), not the caret
    soReplaceOne = 16,
    soReplaceAll = 32,
    soWholeWords = 64,   // word delimiters or the paragraph's ends on both sides
    soSelectedOnly = 128,
};

// The word delimiters: codes 9, 10, 13, 32..47, 58..64, 91..94, 96, 123..126.
bool IsWordDelimiter(unsigned char c);

using TEditorDrawLineEvent =
    std::function<void(QObject* Sender, QPainter& EditorCanvas, const TRect& Rect, const char* S, int Len, int Line,
                       int Pos, int Count, int HBLine, int HBCol, int HELine, int HECol, bool& WasDrawn)>;
using TEditorErrorEvent = std::function<void(QObject* Sender, uint16_t ErrorCode)>;
using TShowStatusEvent = std::function<void(QObject* Sender, int LineNum, int ColNum)>;
using TTopLineChangedEvent = std::function<void(QObject* Sender, int Line)>;
using TUserCommandEvent = std::function<void(QObject* Sender, uint16_t Command)>;

class TVeCustomEditor : public TVeEditBase, public TVeEditView {
    Q_OBJECT
    Q_PROPERTY(bool AutoIndent MEMBER AutoIndent)
    Q_PROPERTY(bool HideSelection READ HideSelection WRITE SetHideSelection)
    Q_PROPERTY(bool InsertMode READ InsertMode WRITE SetInsertMode)
    Q_PROPERTY(int LeftMargin READ LeftMargin WRITE SetLeftMargin)
    Q_PROPERTY(int RightMargin READ RightMargin WRITE SetRightMargin)
    Q_PROPERTY(bool ReadOnly READ GetReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool ShowBookmarks READ ShowBookmarks WRITE SetShowBookmarks)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(int WrapColumn READ WrapColumn WRITE SetWrapColumn)
public:
    explicit TVeCustomEditor(QWidget* Parent = nullptr);
    ~TVeCustomEditor() override;

    // --- properties of the window ---------------------------------------------------------
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle v);
    TVeCaretPair& Carets() { return *FCarets; }
    std::shared_ptr<TVeCaret> CaretIns() const { return FCarets->CaretIns(); }
    std::shared_ptr<TVeCaret> CaretOvr() const { return FCarets->CaretOvr(); }
    TVeFixedFont& FixedFont() { return *FFixedFont; }
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool v);
    TVeColors& HighlightColors() { return *FHighlight; }
    void SetInsertMode(bool v) override;
    int LeftMargin() const { return FLeftMargin; }
    void SetLeftMargin(int v);   // negative ignored
    int RightMargin() const { return FRightMargin; }
    void SetRightMargin(int v);  // negative ignored
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle v);  // ssNone also clears ScrollBarsAlways
    void SetScrollBarsAlways(bool v);    // only with scroll bars
    bool ShowBookmarks() const { return FShowBookmarks; }
    void SetShowBookmarks(bool v);

    int CharWidth() const { return FCharWidth; }
    int LineHeight() const { return FLineHeight; }

    // --- events ---------------------------------------------------------------------------
    std::function<void(QObject* Sender)> OnChange;
    TEditorDrawLineEvent OnDrawLine;
    TEditorErrorEvent OnError;
    TShowStatusEvent OnShowStatus;
    TTopLineChangedEvent OnTopLineChanged;
    TUserCommandEvent OnUserCommand;

    // --- operations -----------------------------------------------------------------------
    // Leaves this editor's store and shows Other's (the ring of views), then refreshes.
    virtual void Attach(TVeCustomEditor* Other);
    // An empty text in a store of its own (settings kept); caret (1, 1), top line 1.
    void Clear(bool Refresh = true);
    // The line and column of the cell at a client point of the viewport (see GetMousePosition).
    void CellAt(QPoint P, int32_t& Line, int32_t& Col, bool OnlyInside);
    // Runs one command (codes of VeCmd.h; 249 types Ch; 256 and up go to OnUserCommand);
    // false when it is no command of the editor.
    virtual bool ProcessCommand(uint16_t Cmd, char Ch);

    // --- the text interface for other windows ----------------------------------------------
    // Lines are wrapped display lines (1..GetLineCount), paragraphs file lines
    // (1..GetParaCount), columns and positions 1-based characters. A number outside its range
    // raises EInvalidLineOrPara unless a call says that it clamps.
    int32_t GetLineCount() const { return Store().LineCount(); }
    int32_t GetParaCount() const { return Store().ParaCount(); }
    int32_t GetTextLength() const { return Store().CharCount(); }
    int32_t GetLineLength(int32_t LineNum);
    // Line LineNum as stored (tabs kept).
    std::string GetLineBuf(int32_t LineNum);
    // Line Line with its tabs expanded to blanks at TabSize stops.
    void GetLineText(int32_t Line, std::string& S);
    // A copy of paragraph ParaNum's text and its length.
    std::string GetParaPtrAndLen(int32_t ParaNum, uint16_t& Len);
    std::string GetParaPtr(int32_t Para);
    // The word around the caret in its paragraph; empty when the character at the caret is a
    // word delimiter or the caret stands after the paragraph's end.
    void GetCurrentWord(std::string& Result);
    // The caret's line; Col receives its column in that line.
    int32_t GetCaretPosition(int32_t& Col) const;
    // The caret to (Line, Col) without selecting; Col past the line's end is clamped to the end
    // + 1 (ParaLengthLimit + 1 with ScrollPastEnd); the view scrolls to the caret.
    void SetCaretPosition(int32_t Line, int32_t Col);
    int32_t GetTopLine() const { return TopLine(); }
    // Scrolls so that Line is the first visible line.
    void SetTopLine(int32_t Line);
    int32_t GetVisibleRows() const { return VisibleRows(); }
    int32_t GetVisibleColumns() const { return VisibleColumns(); }
    // The cell under the mouse pointer (see CellAt); -1, -1 outside with OnlyInside.
    void GetMousePosition(int32_t& Line, int32_t& Col, bool OnlyInside);
    // A paragraph position to (line, column in line), in place.
    void ParaPosToLineCol(int32_t& Para, int32_t& Pos);
    // False without a selection; else its begin and end as (line, column), begin first.
    bool GetSelection(int32_t& Line1, int32_t& Col1, int32_t& Line2, int32_t& Col2);
    // Selects from (Line1, Col1) to (Line2, Col2), both clamped to the text; the caret goes to
    // the second end with CaretAtEnd, else the first. Nothing on an empty text.
    void SetSelection(int32_t Line1, int32_t Col1, int32_t Line2, int32_t Col2, bool CaretAtEnd);
    void SelectAll(bool CaretAtEnd);
    // Length of the selected text with 2 for every paragraph break in it; 0 without one.
    int32_t GetSelTextLen();
    // The selected text (paragraphs joined by CR LF) cut to Size - 1 characters, NUL-terminated
    // in Buf; the number of characters copied (0 and an empty Buf without a selection).
    int32_t GetSelTextBuf(char* Buf, int32_t Size);
    void DeleteSelection();
    // Insert at the caret (a selection is replaced); the caret ends at the start of the
    // insertion. The store's error code, also reported through DoOnError.
    uint16_t InsertText(const char* Text);
    uint16_t InsertString(std::string_view S);

    // --- search -----------------------------------------------------------------------------
    // Searches for S with the option bits (TVeSearchOption) and no replacement; true when found
    // (the match is then selected).
    bool SearchText(std::string_view S, uint16_t Options);
    // Search and replace: the number of replacements, -1 when nothing was found, or a store
    // error code (also given to DoOnError).
    virtual int32_t Replace(std::string_view S, std::string_view R, uint16_t Options);

    // --- bookmarks ----------------------------------------------------------------------------
    // Bookmark Index (0..9; others ignored) at the caret / at (Line, Col), which must lie in
    // 1..line count and Col >= 1 (else EInvalidLineOrCol).
    virtual void SetMarker(int Index);
    virtual void SetMarkerAt(int Index, int32_t Line, int32_t Col);
    // The caret to a set bookmark; unset ones are ignored.
    void GotoMarker(int Index);

    bool GetModified() const { return Store().Modified(); }
    // Sets the store's flag; a change repaints every view of the ring; False marks every undo
    // record as modified.
    void SetModified(bool Value);

    // The selected text, paragraphs joined by CR LF.
    std::string SelectedText();
    // Inserts text at the caret (a selection is replaced), split into paragraphs at LF, in pieces
    // of 61440 characters; the caret ends at the start of the insertion. The store's error code.
    uint16_t InsertTextAtCaret(std::string_view Text);

    virtual void DoOnDrawLine(QPainter& Canvas, const TRect& Rect, std::string_view S, int Line, int Pos, int Count,
                              int HBLine, int HBCol, int HELine, int HECol);
    virtual void DoOnChange();
    // With OnError the handler gets the code; otherwise EEditorError with the code's message.
    virtual void DoOnError(uint16_t Code);
    virtual void DoOnShowStatus(int LineNum, int ColNum);
    virtual void DoOnTopLineChanged(int Line);
    virtual void DoOnUserCommand(uint16_t Command);
    virtual void Beep();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    // The scroll bars follow the view (ScrollBy moves the picture); their value changes repaint
    // nothing themselves.
    void scrollContentsBy(int, int) override {}
    // With WantTab the Tab key comes to the editor instead of moving the focus.
    bool focusNextPrevChild(bool Next) override;

    // TVeEditView hooks
    void InvalidateLines(int32_t From, int32_t To) override;
    void InvalidateLineFrom(int32_t Line, int32_t Column) override;
    void InvalidateAll() override;
    void ScrollContents(int32_t Cols, int32_t Lines) override;
    void CaretPlaced() override;
    void ScrollRangesChanged() override;
    void TopLineChanged(int32_t Line) override;

private:
    bool CaretOffsetIsZero() const;
    void RecalcMetrics();
    void UpdateScrollBars();
    void DrawBookmarks(QPainter& p, int row, int line);
    void DragTo(QPoint p);
    bool SelectionShown() const;

    std::unique_ptr<TVeCaretPair> FCarets;
    std::unique_ptr<TVeFixedFont> FFixedFont;
    std::unique_ptr<TVeColors> FHighlight;
    TMessageTarget FMsg;
    TBorderStyle FBorderStyle = bsSingle;
    bool FHideSelection = true;
    int FLeftMargin = 15, FRightMargin = 5;
    TScrollStyle FScrollBars = ssBoth;
    bool FShowBookmarks = true;
    int FCharWidth = 8, FLineHeight = 16;
    bool FUpdatingBars = false;
    // mouse selection
    bool FDragging = false;
    bool FLineMode = false;
    bool FDragExtend = false;
    int32_t FPressLine = 0;
    TParaPos FLineAnchor;
    QPoint FLastMouse;
    QTimer FDragTimer;  // auto-scroll while the pointer is outside
};

// The editor bound to a text file: loads a file into the store and saves the store back, with an
// optional backup of the previous version.
//
// File format: 8-bit text, one paragraph a line. Reading, a line ends at CR, and an LF directly
// after that CR belongs to the line end (any other LF is a character of the line); a Ctrl-Z that
// is the file's last byte is its end mark and is dropped (one followed by text is a character).
// A line longer than ParaLengthLimit continues as further paragraphs, cut after the last blank or
// tab within the limit (hard at the limit when there is none); nothing is dropped. Writing, every
// paragraph is followed by CR LF except an empty last one.
class TVeCustomTextFileEditor : public TVeCustomEditor {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileNameQ WRITE SetFileNameQ)
    Q_PROPERTY(bool MakeBackup MEMBER MakeBackup)
public:
    explicit TVeCustomTextFileEditor(QWidget* Parent = nullptr);

    // Extension of the backup file without the dot: at most 3 characters (longer is cut).
    const std::string& BackupExt() const { return FBackupExt; }
    void SetBackupExt(const std::string& v);
    // The file's name; stored without one trailing "." (when longer than one character). A
    // different name (compared exactly) clears IsOpen without touching the text.
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& v);
    // Rename the old file to the backup name before saving.
    bool MakeBackup = false;
    // The file's text is loaded. Setting True loads FileName; False empties the text. Nothing
    // happens when unchanged or when FileName is empty.
    bool IsOpen() const { return FIsOpen; }
    void SetIsOpen(bool v);

    // Loads Name (it becomes FileName). A file that cannot be read raises EFOpenError or
    // EReadError; a limit of the store raises EEditorError with the paragraphs read so far kept.
    // After any failure FileName is empty and IsOpen False, so no save can overwrite the file with
    // part of it.
    virtual void LoadFromFile(const std::string& Name);
    // Saves the text to Name atomically (after moving the old file to the backup name when
    // MakeBackup); then Modified is False. A failure raises EFCreateError or EWriteError, leaves
    // the old file whole under its name and the text modified.
    virtual void SaveToFile(const std::string& Name);

    // The lines of the file (numbered from 1) that the last load or file insertion split into
    // several paragraphs because they were longer than ParaLengthLimit; empty when it split none.
    const std::vector<int32_t>& SplitLines() const { return FSplitLines; }

    // Joins Other's ring; from a text file editor its FileName is taken over too.
    void Attach(TVeCustomEditor* Other) override;

    // The backup name of Name: its extension replaced by "." + BackupExt.
    std::string BackupName(const std::string& Name) const;

protected:
    // The loader's steps, for descendants with loaders of their own: the text emptied, then the
    // lines of Data appended, then the view refreshed and IsOpen set. DOS text ends its lines at
    // CR LF or CR and drops a final Ctrl-Z; UNIX text ends them at LF only and keeps every other
    // byte. A store limit raises EEditorError (the lines read so far stay) and clears FileName
    // and IsOpen.
    void LoadText(std::string_view Data, bool UnixText);
    // Appends one file line before the store's last paragraph, as several paragraphs when it is
    // longer than ParaLengthLimit; trailing blanks of the line dropped with TrimWhiteSpace.
    uint16_t AppendLine(std::string_view Line);
    // The text as saved: paragraphs each followed by LineEnd, except an empty last one.
    std::string TextForSave(std::string_view LineEnd = "\r\n");
    // Writes Bytes to Name atomically, with the backup rename when MakeBackup; then Modified is
    // False.
    void WriteFile(const std::string& Name, std::string_view Bytes);
    // Clears the name and the open flag after a failed load.
    void LoadFailed();
    // Where a line longer than Limit is cut: after its last blank or tab within the limit, hard at
    // the limit when there is none (a piece keeps its blanks: they are inside the file's line).
    static size_t SplitPoint(std::string_view Line, size_t Limit);
    std::vector<int32_t> FSplitLines;  // see SplitLines

private:
    QString FileNameQ() const;
    void SetFileNameQ(const QString& v);
    std::string FBackupExt = "BAK";
    std::string FFileName;
    bool FIsOpen = false;
};
