#pragma once
// The authoring tools that the main window opens itself (not through a document window). Each
// entry is filled in by the registry unit (ToolRegistry) when the tool is part of the build; an
// empty entry means the tool is not there, and every command that needs it stays disabled. Dialog entries show their
// dialog modally (owner: the main window) and give its modal result.

#include <QString>
#include <functional>
#include <string>
#include <vector>

class QWidget;
class TCSS;
class TVeHtmlEditor;

// What the document properties dialog reads and gives back. In: Frameset, DocType, Head,
// BodyTag. Out: DocType, Title, StyleSheet, the four META texts, BGSoundTag (empty without a
// sound) and BodyTag (empty for a frameset).
struct TDocumentProperties {
    bool Frameset = false;
    std::string DocType, Head, BodyTag;
    std::string Title, StyleSheet, Keywords, Description, Author, Owner, BGSoundTag;
};

// One area of an image map read from the document, to preload into the map editor: a circle
// (X1, Y1 its centre, R its radius) or a rectangle (corners X1, Y1 and X2, Y2).
struct TImageMapArea {
    bool Circle = false;
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, R = 0;
    std::string Url, Target;
};

// What the map editor starts with: the picture that uses the map ("" when none was found), the
// map's name, its DEFAULT area's URL and its circle and rectangle areas.
struct TImageMapRequest {
    std::string PictureFile, MapName, DefaultUrl;
    std::vector<TImageMapArea> Areas;
};

// What the multi-file search and replace dialog collects: the chosen files as full paths, in
// list order, the texts and MatchCase.
struct TMultiFileReplace {
    std::vector<std::string> Files;
    std::string Find, Replace;
    bool MatchCase = false;
};

// What the table import dialog collects: the file, its type (CSV or TSV), whether the first
// row is a header, and the five tag texts.
struct TTableImport {
    std::string FileName;
    bool Csv = true;
    bool Header = true;
    std::string TableTag, OddRowTag, EvenRowTag, HeaderTag, DataTag;
};

struct TAuthoringTools {
    // TCustomButtonBar.Create + LoadButtons: the custom button bar (aligned right, 100 pixels
    // wide) with the buttons of "CUSTOM.HTB"; the main window places and owns it.
    std::function<QWidget*(QWidget* owner)> CreateCustomButtonBar;
    // TCustomButtonBar.AddButton with no caption ("Button " + number) on a bar made above.
    std::function<void(QWidget* bar)> AddCustomButton;
    // TCustomButtonRemoveDlg ("Modify...", Options > Custom Buttons...).
    std::function<int(QWidget* owner)> ShowCustomButtonDialog;
    // TToolsDlg: editor of the "Tools" section (Tools > Tools...).
    std::function<int(QWidget* owner)> ShowToolsDlg;
    // TPageWizDlg (HTML Page Builder).
    std::function<int(QWidget* owner)> ShowPageWizard;
    // TPMWin.CreateWithFile: the project window ("PMWin") on a project file; "" for a new one.
    std::function<QWidget*(QWidget* owner, const std::string& projectFile)> CreateProjectWindow;
    // TCSSEditor ("CSSEditor"): a new style-sheet editor, empty or on a file.
    std::function<QWidget*(QWidget* owner, const std::string& fileName)> CreateCSSEditor;
    // TAnimatorForm: the GIF animator, a window of its own over owner, shown at once; it frees
    // itself when closed and asks about unsaved work when owner is closed.
    std::function<QWidget*(QWidget* owner)> CreateGIFAnimator;
    // TMFSRDlg: the files and texts of a multi-file replace; false when cancelled. The main
    // window does the replacing.
    std::function<bool(QWidget* owner, TMultiFileReplace& request)> AskMultiFileReplace;
    // TMFSRResultsDlg: the result lines, modally; "Open Selected" hands the path to openFile.
    std::function<void(QWidget* owner, const std::vector<std::string>& lines,
                       const std::function<void(const std::string& path)>& openFile)>
        ShowMultiFileResults;
    // TTableImportDlg: the file and tags of a table import; false when cancelled. The main
    // window runs the converter.
    std::function<bool(QWidget* owner, TTableImport& request)> AskTableImport;
    // The CSV or TSV converter (request.Csv chooses): request.FileName as an HTML table written
    // to outFile with the request's tag texts; raises Exception on failure.
    std::function<void(const TTableImport& request, const std::string& outFile)> ConvertTable;
    // TTableDlg: the table designer on a table's text ("" for a new table: it asks for the
    // size first); the designer's whole text on OK; false when cancelled.
    std::function<bool(QWidget* owner, const std::string& tableText, std::string& result)> DesignTable;
    // TFormDesigner: the generated lines (FORM and its script) on OK; false when cancelled.
    std::function<bool(QWidget* owner, std::vector<std::string>& lines)> DesignForm;
    // TMapEditor: the image-map editor preloaded from the request; its generated lines on OK;
    // false when cancelled.
    std::function<bool(QWidget* owner, const TImageMapRequest& request, std::vector<std::string>& lines)>
        EditImageMap;
    // TOpenURL: asks for a web address; false when cancelled.
    std::function<bool(QWidget* owner, std::string& url)> AskURL;
    // TTimeDialog: the chosen date-and-time line; false when cancelled.
    std::function<bool(QWidget* owner, std::string& line)> ChooseDateTime;
    // TFrameDesigner: the frameset lines; false when cancelled.
    std::function<bool(QWidget* owner, std::vector<std::string>& lines)> DesignFrameset;
    // TMenuEditor: edits "CustomMenuItems"; true (OK) tells documents to rebuild their menus.
    std::function<bool(QWidget* owner)> EditCustomMenuItems;
    // TSyntaxCheckWin: the syntax-check window ("SyntaxCheckWin") on the checked document's
    // editor, holding the report lines.
    std::function<QWidget*(QWidget* owner, TVeHtmlEditor* editor, const std::vector<std::string>& lines)>
        CreateSyntaxCheckWindow;
    // TRTFImportDlg: the RTF files to import and the converter's switches (NoFontFace,
    // NoFontColor, NoFontSize); false when cancelled. The main window runs the conversion.
    std::function<bool(QWidget* owner, std::vector<std::string>& files, bool& noFontFace, bool& noFontColor,
                       bool& noFontSize)>
        AskRTFImport;
    // TDirectoryDialog: a folder (in and out); false when cancelled.
    std::function<bool(QWidget* owner, std::string& dir)> ChooseDirectory;
    // TTBackgroundBox: document properties of a page (frameset flag, DOCTYPE, head text and BODY
    // tag in; what to write out); false when cancelled.
    std::function<bool(QWidget* owner, const TDocumentProperties& in, TDocumentProperties& out)>
        EditDocumentProperties;

    // --- style sheets for the document windows
    // The model of the style sheet editor open among the windows of Main; null when none is.
    std::function<TCSS*(QWidget* main)> FindStyleSheet;
    // TCSSElementDlg: the selectors of the sheet; on OK the chosen element's start tag and
    // name (a selector's "P.note" may come as the name).
    std::function<bool(QWidget* owner, TCSS& css, std::string& startTag, std::string& element)> ChooseStyleElement;
    // TInsertStyleSheetDlg: the style lines, from the open sheet (Css, null when none is open)
    // or from a file, and whether they go into the head.
    std::function<bool(QWidget* owner, TCSS* css, std::vector<std::string>& lines, bool& intoHead)> ChooseStyleSheetText;
    // SelectFromList: a choice from a list; the chosen text on OK.
    std::function<bool(QWidget* owner, const std::string& caption, const std::string& prompt,
                       const std::vector<std::string>& items, std::string& choice)>
        SelectFromList;

    // --- imaging
    // TImageToolForm (Tools > Image Tool): the image tool, modally; its modal result.
    std::function<int(QWidget* owner)> ShowImageTool;
};

// The tools of this program; RegisterTools fills the entries (tests fill them directly).
TAuthoringTools& AuthoringTools();
