#pragma once
// TMDIChild: the document window. One MDI child of the main window per open document: the
// editor "Editor" on the left and, behind the splitter "KitSplitter1", the live preview
// "PageViewer1" on the right. It loads and saves its file (DOS or UNIX line ends), asks before
// a modified document closes, keeps the main window's status bar, tab and menus in step, and
// rebuilds the preview from the editor's text after every key release and insertion.
//
// Saving is atomic: the new text goes to a temporary file in the same folder that replaces the
// document only when it is complete, so a failed save leaves the old file whole and the
// document still marked modified.

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "engine/editor/htmledit.h"

class QMenu;
class QPoint;
class QKeyEvent;
class QAction;
class QPrinter;
class TKitSplitter;
class TDocumentHost;
class TParaList;
struct TFileDialogOptions;
struct TTagCommand;
struct TTagDialogResult;
struct TFindRequest;
class TPreviewRenderer;
class TVSpellCtrl;
class TCSS;

// The editor of a document window: the HTML editor with a writer for UNIX line ends beside the
// DOS one it has (both atomic, with the same backup rule).
class TDocumentEditor : public TVeHtmlEditor {
public:
    using TVeHtmlEditor::TVeHtmlEditor;
    void SaveToFileUnix(const std::string& Name) { WriteFile(Name, TextForSave("\n")); }
};

// Line-end modes of a document: not read from a file, UNIX (LF), DOS (CR LF).
constexpr uint8_t lemNone = 0, lemUnix = 1, lemDos = 2;

// What the main window's file list puts on a drag of one of its files: the folder and the item's
// caption, separated by a line feed (the system's bytes).
constexpr const char* kFileListMimeType = "application/x-velmora-file-list-item";
// The full name of such a drag: the folder, a "/" unless it ends in one, and the caption.
std::string FileListDropPath(const std::string& Item);

// The caret marker of the preview: a visible bar and the anchor the view scrolls to.
constexpr const char* kPreviewMarker = "|<A NAME=\"tyrkq\"></A>";
constexpr const char* kPreviewAnchor = "tyrkq";

// The preview text of a store: every paragraph followed by one LF (wrapped lines of a paragraph
// joined as they stand), with the marker in front of the character at the caret (display line
// CaretLine, column CaretCol from 1), or at the end of the caret's line when the column lies
// beyond it.
std::string BuildPreviewBuffer(TParaList& Store, int32_t CaretLine, int32_t CaretCol);

// The file bytes of a store: each paragraph followed by Eol, except a last empty paragraph.
std::string DocumentBytes(TParaList& Store, const char* Eol);

// The local file a picture name of the page stands for: "file:" URLs through the URL-to-path
// conversion, relative names against Folder (which ends in '/'); empty for other URLs.
std::string PicturePathOfSrc(const std::string& Src, const std::string& Folder);

// The extension rule of the save dialog: a name whose file part has no "." gets one; filter
// index 1 (or an index with no filter entry) gives "." + DefExt, index n > 1 the n-th filter's
// mask without its "*" (a mask "*.*" or one with several patterns gives "." + DefExt too).
std::string ApplySaveExtension(const std::string& Name, const std::string& Filter, int FilterIndex,
                               const std::string& DefExt);

// The question before a save replaces a file: true when Name does not exist, when the save
// dialog has already asked about this very name, or when the user answers Yes to
// "<Name> exists.  Overwrite?".
bool ConfirmOverwrite(const TFileDialogOptions& Dialog, const std::string& Name);

class TMDIChild : public QWidget {
    Q_OBJECT
public:
    // Host: the window holding this one, whose settings, document number, controller, tabs and
    // status bar it uses (HostObject: the same window, watched so that a host already gone is
    // never asked). Runs FormCreate.
    explicit TMDIChild(TDocumentHost* Host = nullptr, QObject* HostObject = nullptr);
    ~TMDIChild() override;

    // --- components ---------------------------------------------------------------------
    TDocumentEditor* Editor = nullptr;
    TKitSplitter* KitSplitter1 = nullptr;
    // The preview; null when the program has no renderer.
    TPreviewRenderer* PageViewer1() const { return FPreview.get(); }
    // The menus (Edit, Structure, List, Link, Entity, Style) merged into the main window's
    // menu bar while this window is active; their items are found by name.
    const std::vector<QMenu*>& Menus() const { return FCommands.TopMenus(); }
    QMenu* EditMenu() const { return FCommands.Menu(QStringLiteral("EditMenu")); }
    QMenu* Menu(const QString& name) const { return FCommands.Menu(name); }
    QAction* Item(const QString& name) const;

    // --- state --------------------------------------------------------------------------
    int32_t DocumentNumber = 0;
    bool RealTimePreview = false;
    bool ShowImages = false;
    int32_t PopupLine = 1, PopupCol = 1;

    // The document as the editor keeps it: file name ("Untitled" for a new document), line-end
    // mode, modified flag.
    const std::string& FileName() const { return Editor->FileName(); }
    uint8_t LineEndMode() const { return Editor->LineEndMode; }
    bool Modified() const { return Editor->GetModified(); }
    void SetModified(bool v) { Editor->SetModified(v); }
    std::string Caption() const;
    void SetCaption(const std::string& caption);

    // --- life cycle ---------------------------------------------------------------------
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormResize();
    // False keeps the window open.
    bool FormCloseQuery();
    void FormClose();

    // Loads the named file into the editor (the open switch of the open routine); sets the
    // line-end mode from the file. Raises on a file that cannot be read.
    void LoadDocument(const std::string& name);
    // After a load: when the loader split lines over the paragraph limit, the user is told
    // which, and the document counts as modified.
    void ReportSplitLines(const std::string& name);

    // --- editor events ------------------------------------------------------------------
    void EditorShowStatus(int Line, int Col);
    void EditorEnter();
    void EditorKeyUp();
    void EditorMouseMove();

    // --- saving -------------------------------------------------------------------------
    // Saves under the current name (an untitled document through SaveAsDOS); false when the
    // document was not saved (the error has been shown).
    bool Save();
    bool SaveAsDOS();
    bool SaveAsUnix();
    // The shared save dialog; true with Editor's file name and the caption set to the choice.
    bool ExecuteSaveDialog(const std::string& title);
    // The two writers; each raises on failure, leaving the file as it was and Modified set.
    void SaveToFileDos(const std::string& name);
    void SaveToFileUnix(const std::string& name);
    // The companion file the program wrote for this document (deleted when it closes).
    void SetCompanionFile(const std::string& name) { FCompanionFile = name; }

    // --- other operations ---------------------------------------------------------------
    void InsertTextFile(const std::string& name);
    void LoadConvertedFile(const std::string& name);
    void ApplyHighlighting();
    void SetWordWrap(bool v);
    void SetBoldTags(bool v);
    void SetPreview(bool v);
    void SetBusy(bool v);
    void MoveAfterBody();
    void UpdateWrapColumn();

    // Insertion helpers: InsertText applies the tag case and refreshes the preview;
    // InsertPlain does neither; InsertTagPair wraps the selection or leaves the caret between.
    // Texts of any length go in whole.
    void InsertText(const std::string& text);
    // InsertText without the preview refresh (the style-sheet command, custom buttons).
    void InsertTextBuf(const std::string& text);
    void InsertPlain(const std::string& text);
    void InsertTagPair(const std::string& open, const std::string& close);
    // Runs a fixed-text tag command: a pair through InsertTagPair, a text through InsertText.
    void RunTagCommand(const TTagCommand& command);

    // --- markup commands ----------------------------------------------------------------
    // Whether Shift is down as a command runs (the Shift variants); tests replace it.
    static bool (*ShiftHeld)();
    // Edit > Repeat Last Markup (Ctrl+Y): runs again, on this document, the markup command
    // that ran last in any document.
    void RepeatLastMarkup1Click();
    void Bold1Click();
    void Italic1Click();
    void Paragraph1Click();
    void HardRule1Click();
    void Style11Click() { HeadingClick(1); }
    void Style21Click() { HeadingClick(2); }
    void Style31Click() { HeadingClick(3); }
    void Style41Click() { HeadingClick(4); }
    void Style51Click() { HeadingClick(5); }
    void Style61Click() { HeadingClick(6); }
    void UnorderedList1Click() { ListClick("UL"); }
    void OrdererdList1Click() { ListClick("OL"); }
    void Menu1Click() { ListClick("MENU"); }
    void Directory1Click() { ListClick("DIR"); }
    void DefinitionList1Click();
    void StandardDocumentOutline1Click();
    void EntitybyCharacterValue1Click();
    void Anchor1Click();
    void Base1Click();
    void MailTo1Click();
    void MakeLinkFromURL1Click();
    void IsIndex1Click();
    void Form2Click();
    void Table1Click();
    void Title1Click();
    void Image1Click();
    // --- element dialog commands --------------------------------------------------------
    // Each edits the selected tag of its element through its dialog (the tag's attributes the
    // dialog does not show stay as they are) or inserts a new element.
    void HRwithOptions1Click();
    void ParagraphContainer1Click();
    void Division1Click();
    void Span1Click();
    void FontSize1Click();
    void BaseFontSize1Click();
    void Marquee1Click();
    void Spacer1Click();
    void MultipleColumns1Click();
    void Video1Click();
    void EmbedOLEobjectNetscape1Click();
    void Script1Click();
    void JavaApplet1Click();
    void Input1Click();
    void TextArea1Click();
    void Select1Click();
    void Link2Click();
    // The paragraph dialog for P, DIV, SPAN or H1..H6 under that caption.
    void ParagraphDialog(const std::string& Element, const std::string& Caption);
    void FontDialog(const std::string& Element);
    // Document properties: the head rewritten from the dialog, the BODY tag replaced, missing
    // BODY and HTML tags added.
    void DocumentProperties1Click();
    // The image map: a selected MAP element (through its end tag) replaced by the map editor's
    // lines, or a new map at the caret.
    void MapEditor1Click();
    // The table designer on the selected table (or a new table); the form designer.
    void TableWiz1Click();
    void FormWiz1Click();
    // The dialog of an element command: given the tag being edited ("" for a new element), the
    // text (and end text) to insert; false when cancelled.
    using TElementDialog = std::function<bool(const std::string& Tag, TTagDialogResult& Result)>;
    // The common road: a selected tag of Element is edited (Known: the attributes the dialog
    // shows; the others are carried through), a pair wraps the selection, a text replaces it.
    // PairUnlessEditing: an edited tag is replaced by the start tag alone.
    void RunElementDialog(const std::string& Element, const std::vector<std::string>& Known,
                          const TElementDialog& Dialog, bool PairUnlessEditing = false);

    // --- search and replace ------------------------------------------------------------
    // Options of the last search or replace: 2 backward, 4 match case, 8 from the start,
    // 16 replace, 32 replace all, 64 whole word, 128 selection only.
    uint8_t SearchOptions = 0;
    // Edit > Find... and Edit > Replace...: the main window's replace dialog.
    void Replace1Click();
    // Edit > Find Next (F3): the last search again.
    void FindNext1Click();
    void FindDialog1Find(const TFindRequest& request);
    void ReplaceDialog1Replace(const TFindRequest& request);

    // --- conversions -------------------------------------------------------------------
    void RemoveHTMLTags1Click();
    void RemoveHTMLTag1Click();
    void ConvertCharacterstoEntities1Click();
    void ConvertEntitiestoCharacters1Click();
    void AutoParagraphFormat1Click();
    // The colour chooser's text for the picked colour, inserted at the caret.
    void Color1Click();

    // --- editing aids --------------------------------------------------------------------
    // Smart keys before the editor sees the key; true when the key was used up.
    bool EditorKeyDown(QKeyEvent* e);
    // A double click: the tag under it is edited by its element's command; Default stays true
    // when the editor's own word selection is to go on.
    void EditorEdDblClk(bool& Default);
    // The QuickKeys: editor commands 256..281 insert the texts of A..Z.
    void UserCommandHandler(uint16_t command);
    void SelectTag1Click();
    void Selecttextbetweentags1Click();
    // Selects from the selection's start through the end tag that closes the table there;
    // false when the start and end tags do not pair up.
    bool SelectTable();
    // Select Tag... : the element chosen from the document's start tags, from its start tag
    // before the next end tag after the caret through that end tag.
    void SelectTag2Click();
    // Edit Tag...: the tag around the caret edited as a double click edits it.
    void EditTag1Click();
    // The entity menus' items ("Entity233"): the character, or its entity unless the setting
    // UseActualCharacters is on.
    void EntityClick(unsigned char code);

    // The NAME values of the document's MAP elements, in order.
    std::vector<std::string> MapNames();
    // Selects the first element Name (its start tag to its end tag, searched from the start of
    // the text, letter case ignored); false, selection unchanged, when there is none.
    bool SelectElement(const std::string& Name);

    // --- the context menu ---------------------------------------------------------------
    // A right click in the editor at Pos (viewport coordinates): TagPopup is built again and
    // shown below the mouse.
    void FormMouseDown(const QPoint& Pos);
    // Builds TagPopup: the custom items named in the settings section "CustomMenuItems", Add
    // Attribute, Add Style Class, the hidden edit-tag item, Open File at Cursor, Edit Menu,
    // Auto-select HTML tags and Help Topic Search.
    void BuildTagPopup();
    QMenu* TagPopup = nullptr;
    QAction* DynamicItem = nullptr;
    QAction* DynamicSeparator = nullptr;
    QAction* AutoSelectItem = nullptr;
    // Style > Add Attribute... (Ctrl+A): AttributesMenu, the attributes of the tag at the caret
    // with their values, opens at the caret.
    void Attributes1Click();
    QMenu* AttributesMenu = nullptr;
    // The file name at PopupLine, PopupCol, opened (from the document's folder when it is no
    // file as it stands).
    void OpenFileAtCursor1Click();
    void EditMenu1Click();
    void AutoHighlightMenuItemClick();
    // The help pages that hold the word at the caret.
    void HelpTopicSearch1Click();
    // A file dropped from the main window's file list: a picture through the insert-image
    // dialog, any other file as a link around the selection. Nothing for a missing file.
    void EditorDragDrop(const std::string& FullName);
    // Edit > Intelligent Tag Insert...: tags added to every line that matches the dialog's rule.
    void IntelligentTagInsert1Click();

    // --- live preview -------------------------------------------------------------------
    void RefreshPreview();
    // The last buffer loaded into the preview (for the status of a quiet error, and tests).
    const std::string& PreviewBuffer() const { return FPreviewBuffer; }
    QImage PageViewer1BitmapRequest(const std::string& SRC);
    void PageViewer1HotSpotCovered(const std::string& SRC);

    // --- edit commands ------------------------------------------------------------------
    void Undo1Click();
    void Redo1Click();
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void Delete1Click();
    void SelectAll1Click();
    void Refresh1Click();

    // Prints the document's text on Printer (one page after another, the editor's font).
    void PrintDocument(QPrinter& printer);

    // --- spell check and Tidy -----------------------------------------------------------
    // Edit > Check Spelling (F7): every word outside tags, entities and script or style blocks
    // goes to the spell-check bridge; corrections replace the word; the settings are written
    // back after every run.
    void CheckSpelling1Click();
    // Edit > Tidy: the text, cleaned by Tidy, opens as a new untitled document; the document
    // itself is not changed; a failed run is reported and opens nothing.
    void Tidy1Click();

    // --- style-sheet commands -----------------------------------------------------------
    // They use the style sheet open in the style sheet editor ("No style sheet open" without
    // one). Element From Style Sheet wraps the selection in an element of the sheet; Add Style
    // Class sets a class of the sheet on the selected tag, or the nearest tag before the caret;
    // Insert Style Sheet embeds a sheet as a STYLE block at the caret or before "</HEAD>".
    void Elementfromstylesheet1Click();
    void AddStyleClass1Click();
    void Insertstylesheet1Click();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void CreateComponents();
    void CreateCommands();
    void CreateEntityMenus();
    void RunCommand(size_t row);
    // Runs the command of that name when this window has it and it is enabled.
    bool RunIfPresent(const char* name);
    void HeadingClick(int level);
    void StyleClick(const char* logical, const char* physical);
    void ListClick(const char* tag);
    // Spell check: the scan over the document (false when the user ended it).
    bool SpellCheckText(TVSpellCtrl& spell);
    // Style-sheet commands: enabled when their dialogs are in this build; the open style sheet
    // (null when none, which Report tells the user), and the selection of the tag a class goes to
    // (false: none).
    void EnableStyleSheetItems();
    void EnableToolItems();
    TCSS* OpenStyleSheet(bool report) const;
    bool SelectTagBeforeCaret();
    // The classes of the style sheet for the element and for every element, each once.
    static std::vector<std::string> StyleClasses(TCSS& css, const std::string& element);
    // The tag the attribute menus work on: the selection, or the nearest tag before the caret;
    // Start: its offset in the text. False when there is none.
    bool TagAtCaret(std::string& Tag, size_t& Start);
    // The attributes of Tag's element, each with its values, into Menu; a choice rewrites the tag
    // that starts at Start.
    void FillAttributeMenu(QMenu* Menu, const std::string& Tag, size_t Start);
    void SetTagAttribute(const std::string& Tag, size_t Start, const std::string& Attr, const std::string& Value,
                         bool CaretInValue);
    void PrepareEditTagItem();
    // A custom item's command: this window's, the main window's or the custom button bar's.
    QAction* FindOwnCommand(const std::string& Name) const;
    void RunCustomItem(const std::string& Name);
    void EditTagUnderCaret(bool& Default);
    // The local file a picture name of this page stands for (PicturePathOfSrc): relative names
    // against the document's folder, or the working folder for an untitled document.
    std::string PictureFileOfSrc(const std::string& Src) const;
    // Runs the writer; shows the error and returns false when it fails.
    bool TryWrite(const std::string& name, uint8_t mode);
    // Save As through the dialog titled Title, then the writer of Mode (lemDos or lemUnix).
    bool SaveAs(const std::string& title, uint8_t mode);
    void AfterSaveAs(const std::string& name);

    // The host while it lives; null once it is gone.
    TDocumentHost* Host() const { return FHostObject ? FHost : nullptr; }
    TDocumentHost* FHost;
    QPointer<QObject> FHostObject;
    std::unique_ptr<TPreviewRenderer> FPreview;
    TCommandSet FCommands;  // the menus and items of the command table
    std::string FCompanionFile;
    std::string FPreviewBuffer;
    bool FShownOnce = false;
    bool FClosed = false;
    bool FDestroying = false;
    int FSaveFilterIndex = 1;
    std::string FSaveDialogName;
};
