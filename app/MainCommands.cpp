// The main window's command table: its menus, tool bars and popups, what each command runs and
// when it is available.

#include <QAction>
#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include "AuthoringTools.h"
#include "engine/SaveableWindow.h"
#include "Childwin.h"
#include "Main.h"
#include "NetServices.h"
#include "viewer/PreviewRenderer.h"
#include "QtText.h"
#include "engine/pickers/StuffWidgets.h"
#include "engine/pickers/elempick.h"
#include "platform/Dialogs.h"
#include "platform/ShowModal.h"
#include "widgets/SpeedBar.h"

namespace {

using enum TRowKind;
using namespace Availability;
using Row = TCommandRow<TMainForm>;

// An authoring tool's command: available when the tool is in this build.
template <auto Entry>
bool Tool(const TCommandState&) {
    // Entry is a pointer to a member of TAuthoringTools; the row is available when that member of
    // the shared tools object tests true, whatever the command state holds. For example
    // Tool<&TAuthoringTools::DesignFrameset> enables New > Frameset only when DesignFrameset is
    // set in this build.
    return bool(AuthoringTools().*Entry);
}

// A command on the active document that needs an authoring tool: a document and the tool in
// this build.
template <auto Entry>
bool DocumentTool(const TCommandState& s) {
    // As Tool, but also false when no document window is active, so such a command never runs
    // without a document to work on.
    return s.Document && bool(AuthoringTools().*Entry);
}

// --- markup commands: the bar buttons and popup items that run the document's own commands
constexpr char kStyle11[] = "Style11";
constexpr char kStyle21[] = "Style21";
constexpr char kStyle31[] = "Style31";
constexpr char kStyle41[] = "Style41";
constexpr char kStyle51[] = "Style51";
constexpr char kStyle61[] = "Style61";
// Named arrays rather than string literals: a template argument of pointer type must point to an
// object with linkage, which a literal is not. Each name must equal the object name of an item of
// the document window, since ForwardToDocument looks the item up by it.
constexpr char kImage1[] = "Image1";
constexpr char kBold1[] = "Bold1";
constexpr char kItalic1[] = "Italic1";
constexpr char kParagraph1[] = "Paragraph1";
constexpr char kHardRule1[] = "HardRule1";
constexpr char kLineBreak1[] = "LineBreak1";
constexpr char kLeftJustify1[] = "LeftJustify1";
constexpr char kCenter1[] = "Center1";
constexpr char kRightJustify1[] = "RightJustify1";
constexpr char kUnorderedList1[] = "UnorderedList1";
constexpr char kOrdererdList1[] = "OrdererdList1";
constexpr char kDefinitionList1[] = "DefinitionList1";
// The element dialogs and designers of the document window.
constexpr char kDocumentProperties1[] = "DocumentProperties1";
// These names are looked up among the document window's items in the same way; a name the document
// window lacks leaves the button or item doing nothing when clicked.
constexpr char kTableWiz1[] = "TableWiz1";
constexpr char kFormWiz1[] = "FormWiz1";
constexpr char kMapEditor1[] = "MapEditor1";
constexpr char kLink2[] = "Link2";
constexpr char kFontSize1[] = "FontSize1";

// Open URL needs both the page download and the question that asks for the address; either one
// missing leaves it disabled.
bool CanOpenURL(const TCommandState&) { return bool(NetServices().HttpGet) && bool(AuthoringTools().AskURL); }

// FTP: the window when it is in this build; Save Remote also needs a document.
bool CanOpenFtp(const TCommandState&) { return bool(NetServices().CreateFtpWindow); }
// Save Remote stays off without a document window even when the upload is present, because it
// uploads the active document.
bool CanSaveRemote(const TCommandState& s) { return s.Document && bool(NetServices().SaveRemote); }

// The table import needs its dialog and its converter, and works on the active document.
bool CanImportTable(const TCommandState& s) {
    // All three must hold: a document to take the table at its caret, the dialog that picks the
    // file, and the converter that turns its rows into markup.
    return s.Document && bool(AuthoringTools().AskTableImport) && bool(AuthoringTools().ConvertTable);
}

// Menus, items and buttons in the order they appear.
const Row kCommands[] = {
    // --- File
    {Menu, "FileMenu", "&File", nullptr, "", nullptr, nullptr},
    {Menu, "New1", "&New", nullptr, "FileMenu", nullptr, nullptr},
    {Item, "FileNewItem", "Document", nullptr, "New1", &TMainForm::FileNewItemClick, nullptr},
    {Item, "NewwithDocumentTemplate1", "Document with Template", nullptr, "New1", &TMainForm::NewwithDocumentTemplate1Click, nullptr},
    {Item, "NewFrameset1", "Frameset", nullptr, "New1", &TMainForm::FrameDesigner1Click, Tool<&TAuthoringTools::DesignFrameset>},
    {Item, "NewProject1", "Project", nullptr, "New1", &TMainForm::NewProject1Click, Tool<&TAuthoringTools::CreateProjectWindow>},
    {Item, "StyleSheet1", "Style Sheet", nullptr, "New1", &TMainForm::StyleSheet1Click, Tool<&TAuthoringTools::CreateCSSEditor>},
    {Item, "FileOpenItem", "Open", nullptr, "FileMenu", &TMainForm::FileOpenItemClick, nullptr},
    {Item, "OpenURL1", "URL", nullptr, "FileMenu", &TMainForm::OpenURL1Click, CanOpenURL},
    {Item, "OpenProject1", "Open Project", nullptr, "FileMenu", &TMainForm::OpenProject1Click, Tool<&TAuthoringTools::CreateProjectWindow>},
    {Item, "OpenStyleSheet1", "Open Style Sheet", nullptr, "FileMenu", &TMainForm::OpenStyleSheet1Click, Tool<&TAuthoringTools::CreateCSSEditor>},
    {Item, "OpenRemote1", "FTP...", nullptr, "FileMenu", &TMainForm::OpenRemote1Click, CanOpenFtp},
    {Separator, nullptr, nullptr, nullptr, "FileMenu", nullptr, nullptr},
    {Item, "InsertFile1", "Insert File", nullptr, "FileMenu", &TMainForm::InsertFile1Click, Document},
    {Menu, "Import1", "Import", nullptr, "FileMenu", nullptr, nullptr},
    {Item, "OpenRTFFile1", "RTF", nullptr, "Import1", &TMainForm::OpenRTFFile1Click, Tool<&TAuthoringTools::AskRTFImport>},
    {Item, "ImportTable1", "Table", nullptr, "Import1", &TMainForm::ImportTable1Click, CanImportTable},
    {Separator, nullptr, nullptr, nullptr, "FileMenu", nullptr, nullptr},
    {Item, "FileSaveItem", "Save", nullptr, "FileMenu", &TMainForm::FileSaveItemClick, ModifiedSaveable},
    {Menu, "SaveAs1", "Save As", nullptr, "FileMenu", nullptr, nullptr},
    {Item, "FileSaveAsItem", "DOS File", nullptr, "SaveAs1", &TMainForm::FileSaveAsItemClick, SaveableActive},
    {Item, "SaveAsUnix1", "Unix File", nullptr, "SaveAs1", &TMainForm::SaveAsUnix1Click, Document},
    {Item, "SaveWithoutHTMLTags1", "Without HTML Tags", nullptr, "SaveAs1", &TMainForm::SavewithoutHTMLTags1Click, Document},
    {Item, "SaveAsRemote1", "Remote", nullptr, "SaveAs1", &TMainForm::SaveAsRemote1Click, CanSaveRemote},
    {Item, "SaveAll1", "Save All", nullptr, "FileMenu", &TMainForm::SaveAll1Click, AnySaveable},
    {Item, "FileCloseItem", "Close", nullptr, "FileMenu", &TMainForm::FileCloseItemClick, AnyChild},
    {Item, "CloseAll1", "Close All", nullptr, "FileMenu", &TMainForm::CloseAll1Click, Document},
    {Separator, nullptr, nullptr, nullptr, "FileMenu", nullptr, nullptr},
    {Item, "TestHTMLDocument1", "Test HTML Document", "F9", "FileMenu", &TMainForm::TestHTMLDocument1Click, Document},
    {Item, "UpdateViewer1", "Update Viewer", "F8", "FileMenu", &TMainForm::UpdateViewer1Click, Document},
    {Item, "FileSearch1", "Multi-File Search and Replace", nullptr, "FileMenu", &TMainForm::MFFR1Click, Tool<&TAuthoringTools::AskMultiFileReplace>},
    {Separator, nullptr, nullptr, nullptr, "FileMenu", nullptr, nullptr},
    {Item, "Print1", "&Print...", nullptr, "FileMenu", &TMainForm::Print1Click, Document},
    {Item, "PrintSetup1", "Print Setup", nullptr, "FileMenu", &TMainForm::PrintSetup1Click, nullptr},
    {Separator, nullptr, nullptr, nullptr, "FileMenu", nullptr, nullptr},
    {Menu, "RecentFiles1", "Recent Files", nullptr, "FileMenu", nullptr, nullptr},
    {Separator, nullptr, nullptr, nullptr, "FileMenu", nullptr, nullptr},
    {Item, "FileExitItem", "Exit", nullptr, "FileMenu", &TMainForm::FileExitItemClick, nullptr},
    // --- View
    {Menu, "ViewMenu", "&View", nullptr, "", nullptr, nullptr},
    {Check, "Realtimepreview1", "&Preview window", nullptr, "ViewMenu", &TMainForm::Realtimepreview1Click, PreviewOfAChild},
    {Check, "Viewimages1", "View images", nullptr, "ViewMenu", &TMainForm::Viewimages1Click, PreviewShown},
    {Separator, nullptr, nullptr, nullptr, "ViewMenu", nullptr, nullptr},
    {Check, "DocumentManager1", "Document Manager", nullptr, "ViewMenu", &TMainForm::DocumentManager1Click, nullptr},
    {Check, "TabbedWindows1", "Tabbed Windows", nullptr, "ViewMenu", &TMainForm::TabbedWindows1Click, nullptr},
    {Separator, nullptr, nullptr, nullptr, "ViewMenu", nullptr, nullptr},
    {Check, "StandardSpeedBar", "Standard Tool Bar", nullptr, "ViewMenu", &TMainForm::StandardSpeedBarClick, nullptr},
    {Check, "CommonSpeedBar", "Formatting Tool Bar", nullptr, "ViewMenu", &TMainForm::CommonSpeedBarClick, nullptr},
    {Check, "CustomSpeedBar", "Custom Tool Bar", nullptr, "ViewMenu", &TMainForm::CustomSpeedBarClick, CustomBar},
    {Menu, "CustomizeToolbars1", "Customize Toolbars", nullptr, "ViewMenu", nullptr, nullptr},
    {Item, "CustomizeStandard1", "Standard...", nullptr, "CustomizeToolbars1", &TMainForm::CustomizeStandard1Click, nullptr},
    {Item, "CustomizeFormatting1", "Formatting...", nullptr, "CustomizeToolbars1", &TMainForm::CustomizeFormatting1Click, nullptr},
    // --- Tools (the configured external tools follow "ToolsSeparator")
    {Menu, "ToolsMenu", "&Tools", nullptr, "", nullptr, nullptr},
    {Item, "DocumentProperties1", "Document Properties", nullptr, "ToolsMenu", &TMainForm::DocumentProperties1Click, DocumentTool<&TAuthoringTools::EditDocumentProperties>},
    {Item, "InsertCurrentDateTime1", "Insert Current Date && Time", nullptr, "ToolsMenu", &TMainForm::InsertCurrentDateTime1Click, DocumentTool<&TAuthoringTools::ChooseDateTime>},
    {Item, "ColorChooser1", "Color Chooser", nullptr, "ToolsMenu", &TMainForm::ColorChooser1Click, Document},
    {Separator, nullptr, nullptr, nullptr, "ToolsMenu", nullptr, nullptr},
    {Item, "TableDesigner1", "Table Designer", nullptr, "ToolsMenu", &TMainForm::ForwardToDocument<kTableWiz1>, DocumentTool<&TAuthoringTools::DesignTable>},
    {Item, "FormDesigner1", "Form Designer", nullptr, "ToolsMenu", &TMainForm::ForwardToDocument<kFormWiz1>, DocumentTool<&TAuthoringTools::DesignForm>},
    // Tools > Frame Designer wants a document open, as the other designers of this menu do.
    {Item, "FrameDesigner1", "Frame Designer", nullptr, "ToolsMenu", &TMainForm::FrameDesigner1Click, DocumentTool<&TAuthoringTools::DesignFrameset>},
    {Item, "MapEditor1", "ImageMap Editor", nullptr, "ToolsMenu", &TMainForm::ForwardToDocument<kMapEditor1>, DocumentTool<&TAuthoringTools::EditImageMap>},
    {Separator, nullptr, nullptr, nullptr, "ToolsMenu", nullptr, nullptr},
    {Item, "PageBuilder1", "HTML Page Builder", nullptr, "ToolsMenu", &TMainForm::PageBuilder1Click, Tool<&TAuthoringTools::ShowPageWizard>},
    {Item, "GIFAnimator1", "GIF Animator", nullptr, "ToolsMenu", &TMainForm::GIFAnimator1Click, Tool<&TAuthoringTools::CreateGIFAnimator>},
    {Item, "ImageTool1", "Image Tool", nullptr, "ToolsMenu", &TMainForm::ImageTool1Click, Tool<&TAuthoringTools::ShowImageTool>},
    {Separator, nullptr, nullptr, nullptr, "ToolsMenu", nullptr, nullptr},
    {Item, "DocumentTree1", "Document Tree", nullptr, "ToolsMenu", &TMainForm::DocumentTree1Click, nullptr},
    {Item, "SyntaxCheck1", "Syntax Check", nullptr, "ToolsMenu", &TMainForm::SyntaxCheck1Click, DocumentTool<&TAuthoringTools::CreateSyntaxCheckWindow>},
    {Item, "HTMLTidy1", "HTML Tidy", nullptr, "ToolsMenu", &TMainForm::HTMLTidy1Click, Document},
    {Separator, nullptr, nullptr, nullptr, "ToolsMenu", nullptr, nullptr},
    {Item, "Tools2", "Tools...", nullptr, "ToolsMenu", &TMainForm::Tools2Click, Tool<&TAuthoringTools::ShowToolsDlg>},
    {Separator, "ToolsSeparator", nullptr, nullptr, "ToolsMenu", nullptr, nullptr},
    // --- Options
    {Menu, "OptionsMenu", "&Options", nullptr, "", nullptr, nullptr},
    {Item, "Preferences1", "Preferences", nullptr, "OptionsMenu", &TMainForm::Preferences1Click, nullptr},
    {Item, "Font1", "Editor Font...", nullptr, "OptionsMenu", &TMainForm::Font1Click, nullptr},
    {Item, "CustomButtons1", "Custom Buttons...", nullptr, "OptionsMenu", &TMainForm::CustomButtons1Click, Tool<&TAuthoringTools::ShowCustomButtonDialog>},
    {Item, "EditRightMouseButtonMenu1", "Right Mouse Button Menu...", nullptr, "OptionsMenu", &TMainForm::EditRightMouseButtonMenu1Click, DocumentTool<&TAuthoringTools::EditCustomMenuItems>},
    // --- Window
    {Menu, "WindowMenu", "&Window", nullptr, "", nullptr, nullptr},
    {Item, "WindowCascadeItem", "Cascade", "Shift+F5", "WindowMenu", &TMainForm::WindowCascadeItemClick, AnyChild},
    {Item, "WindowTileItem", "Tile Vertically", "Shift+F4", "WindowMenu", &TMainForm::WindowTileItemClick, AnyChild},
    {Item, "TileHorizontally1", "Tile Horizontally", nullptr, "WindowMenu", &TMainForm::TileHorizontally1Click, AnyChild},
    {Separator, nullptr, nullptr, nullptr, "WindowMenu", nullptr, nullptr},
    {Item, "Minimize1", "Minimize", nullptr, "WindowMenu", &TMainForm::Minimize1Click, AnyChild},
    {Item, "Maximize1", "Maximize", "Ctrl+F10", "WindowMenu", &TMainForm::Maximize1Click, AnyChild},
    {Item, "Restore1", "Restore", "Ctrl+F5", "WindowMenu", &TMainForm::Restore1Click, AnyChild},
    {Separator, nullptr, nullptr, nullptr, "WindowMenu", nullptr, nullptr},
    {Item, "WindowArrangeItem", "Arrange Icons", nullptr, "WindowMenu", &TMainForm::WindowArrangeItemClick, AnyChild},
    {Item, "WindowMinimizeItem", "Minimize All", nullptr, "WindowMenu", &TMainForm::WindowMinimizeItemClick, AnyChild},
    // --- Help
    {Menu, "HelpMenu", "&Help", nullptr, "", nullptr, nullptr},
    {Item, "Contents1", "Contents", "F1", "HelpMenu", &TMainForm::Contents1Click, nullptr},
    {Item, "Index1", "Index", nullptr, "HelpMenu", &TMainForm::Index1Click, nullptr},
    {Item, "SearchforHelpon1", "Search for Help on", nullptr, "HelpMenu", &TMainForm::SearchforHelpon1Click, nullptr},
    {Item, "TopicSearch1", "Topic Search", "Ctrl+F1", "HelpMenu", &TMainForm::TopicSearch1Click, Document},
    {Separator, nullptr, nullptr, nullptr, "HelpMenu", nullptr, nullptr},
    {Item, "TipOftheDay1", "Tip Of the Day", nullptr, "HelpMenu", &TMainForm::TipOftheDay1Click, nullptr},
    {Item, "HelpAboutItem", "About", nullptr, "HelpMenu", &TMainForm::HelpAboutItemClick, nullptr},
    // --- popups
    {Popup, "HeadingsPopup", nullptr, nullptr, nullptr, nullptr, nullptr},
    {Item, "Heading11", "Heading 1", nullptr, "HeadingsPopup", &TMainForm::ForwardToDocument<kStyle11>, Document},
    {Item, "Heading21", "Heading 2", nullptr, "HeadingsPopup", &TMainForm::ForwardToDocument<kStyle21>, Document},
    {Item, "Heading31", "Heading 3", nullptr, "HeadingsPopup", &TMainForm::ForwardToDocument<kStyle31>, Document},
    {Item, "Heading41", "Heading 4", nullptr, "HeadingsPopup", &TMainForm::ForwardToDocument<kStyle41>, Document},
    {Item, "Heading51", "Heading 5", nullptr, "HeadingsPopup", &TMainForm::ForwardToDocument<kStyle51>, Document},
    {Item, "Heading61", "Heading 6", nullptr, "HeadingsPopup", &TMainForm::ForwardToDocument<kStyle61>, Document},
    {Popup, "CustomButtonPopupMenu", nullptr, nullptr, nullptr, nullptr, nullptr},
    {Item, "NewButton1", "New Button", nullptr, "CustomButtonPopupMenu", &TMainForm::NewButton1Click, Tool<&TAuthoringTools::AddCustomButton>},
    {Item, "Modify1", "Modify...", nullptr, "CustomButtonPopupMenu", &TMainForm::CustomButtons1Click, Tool<&TAuthoringTools::ShowCustomButtonDialog>},
    // the file panel's list: its file, the masks of the list, the folder
    {Popup, "FileListPopup", nullptr, nullptr, nullptr, nullptr, nullptr},
    {Item, "FileListEdit1", "Edit", nullptr, "FileListPopup", &TMainForm::ListView1DblClick, nullptr},
    {Item, "FileListInsertLink1", "Insert Link", nullptr, "FileListPopup", &TMainForm::FileListInsertLink1Click, Document},
    {Separator, nullptr, nullptr, nullptr, "FileListPopup", nullptr, nullptr},
    {Check, "AllFiles1", "All Files", nullptr, "FileListPopup", &TMainForm::AllFiles1Click, nullptr},
    {Check, "HTMLFiles1", "HTML Files", nullptr, "FileListPopup", &TMainForm::HTMLFiles1Click, nullptr},
    {Check, "ImageFiles1", "Image Files", nullptr, "FileListPopup", &TMainForm::ImageFiles1Click, nullptr},
    {Check, "CSSFiles1", "CSS Files", nullptr, "FileListPopup", &TMainForm::CSSFiles1Click, nullptr},
    {Check, "ASPFiles1", "ASP Files", nullptr, "FileListPopup", &TMainForm::ASPFiles1Click, nullptr},
    {Separator, nullptr, nullptr, nullptr, "FileListPopup", nullptr, nullptr},
    {Check, "SetAsDefault1", "Set As Default", nullptr, "FileListPopup", &TMainForm::SetAsDefault1Click, nullptr},
    {Item, "FileListRefresh1", "Refresh", nullptr, "FileListPopup", &TMainForm::FileListRefresh1Click, nullptr},
    {Separator, nullptr, nullptr, nullptr, "FileListPopup", nullptr, nullptr},
    {Item, "FileListDelete1", "Delete File", nullptr, "FileListPopup", &TMainForm::FileListDelete1Click, nullptr},
    // --- the standard tool bar (each button runs a menu command or the active document's)
    {Button, "SpeedItem1", "New File", nullptr, "StandardKitBar", &TMainForm::FileNewItemClick, nullptr},
    {Button, "SpeedItem2", "Open File", nullptr, "StandardKitBar", &TMainForm::FileOpenItemClick, nullptr},
    {Button, "SaveBtn", "Save File", nullptr, "StandardKitBar", &TMainForm::FileSaveItemClick, ModifiedSaveable},
    {Button, "CutButton", "Cut", nullptr, "StandardKitBar", &TMainForm::CutButtonClick, Document},
    {Button, "CopyButton", "Copy", nullptr, "StandardKitBar", &TMainForm::CopyButtonClick, Document},
    {Button, "PasteButton", "Paste", nullptr, "StandardKitBar", &TMainForm::PasteButtonClick, Document},
    {Button, "UndoButton", "Undo", nullptr, "StandardKitBar", &TMainForm::UndoButtonClick, Document},
    {Button, "DocPropButton", "Document Properties", nullptr, "StandardKitBar", &TMainForm::DocumentProperties1Click, DocumentTool<&TAuthoringTools::EditDocumentProperties>},
    {Button, "LinkButton", "Link", nullptr, "StandardKitBar", &TMainForm::ForwardToDocument<kLink2>, Document},
    {Button, "ImageButton", "Image", nullptr, "StandardKitBar", &TMainForm::ForwardToDocument<kImage1>, Document},
    {Button, "PrefsButton", "Preferences", nullptr, "StandardKitBar", &TMainForm::Preferences1Click, nullptr},
    {Button, "NSTestButton", "Test in Netscape", nullptr, "StandardKitBar", &TMainForm::NSTestButtonClick, Document},
    {Button, "IETestButton", "Test in Internet Explorer", nullptr, "StandardKitBar", &TMainForm::IETestButtonClick, Document},
    {Button, "TableButton", "Table Designer", nullptr, "StandardKitBar", &TMainForm::ForwardToDocument<kTableWiz1>, DocumentTool<&TAuthoringTools::DesignTable>},
    {Button, "FormButton", "Form Designer", nullptr, "StandardKitBar", &TMainForm::ForwardToDocument<kFormWiz1>, DocumentTool<&TAuthoringTools::DesignForm>},
    {Button, "PublishButton", "Project Manager", nullptr, "StandardKitBar", &TMainForm::OpenProject1Click, Tool<&TAuthoringTools::CreateProjectWindow>},
    {Button, "ImageMapButton", "ImageMap Editor", nullptr, "StandardKitBar", &TMainForm::ForwardToDocument<kMapEditor1>, DocumentTool<&TAuthoringTools::EditImageMap>},
    {Button, "SpellButton", "Check Spelling", nullptr, "StandardKitBar", &TMainForm::SpellButtonClick, Document},
    {Button, "FrameButton", "Frame Designer", nullptr, "StandardKitBar", &TMainForm::FrameDesigner1Click, Tool<&TAuthoringTools::DesignFrameset>},
    {Button, "UploadButton", "Save Remote", nullptr, "StandardKitBar", &TMainForm::SaveAsRemote1Click, CanSaveRemote},
    // --- the formatting tool bar
    {Button, "BoldButton", "Bold", nullptr, "FormatKitBar", &TMainForm::ForwardToDocument<kBold1>, Document},
    {Button, "ItalicButton", "Italic", nullptr, "FormatKitBar", &TMainForm::ForwardToDocument<kItalic1>, Document},
    {Button, "ParagraphButton", "Paragraph", nullptr, "FormatKitBar", &TMainForm::ForwardToDocument<kParagraph1>, Document},
    {Button, "HRButton", "Horizontal Rule", nullptr, "FormatKitBar", &TMainForm::ForwardToDocument<kHardRule1>, Document},
    {Button, "LineBreakButton", "Line Break", nullptr, "FormatKitBar", &TMainForm::ForwardToDocument<kLineBreak1>, Document},
    {Button, "FontButton", "Font", nullptr, "FormatKitBar", &TMainForm::ForwardToDocument<kFontSize1>, Document},
    {Button, "LeftJustifyButton", "Align Left", nullptr, "FormatKitBar", &TMainForm::ForwardToDocument<kLeftJustify1>, Document},
    {Button, "CenterButton", "Align Center", nullptr, "FormatKitBar", &TMainForm::ForwardToDocument<kCenter1>, Document},
    {Button, "RightJustifyButton", "Align Right", nullptr, "FormatKitBar", &TMainForm::ForwardToDocument<kRightJustify1>, Document},
    {Button, "ULButton", "Bulleted List", nullptr, "FormatKitBar", &TMainForm::ForwardToDocument<kUnorderedList1>, Document},
    {Button, "OLButton", "Ordered List", nullptr, "FormatKitBar", &TMainForm::ForwardToDocument<kOrdererdList1>, Document},
    {Button, "DLButton", "Definition List", nullptr, "FormatKitBar", &TMainForm::ForwardToDocument<kDefinitionList1>, Document},
    {Button, "HeadingButton", "Heading Styles", nullptr, "FormatKitBar", &TMainForm::HeadingButtonClick, Document},
    {Button, "HTMLElementButton", "HTML Element", nullptr, "FormatKitBar", &TMainForm::HTMLElementButtonClick, Document},
};

// One tool bar: draggable, flat buttons, greyed when disabled, with a single section whose caption
// is the section argument. The object name matters: the Button rows of the command table name
// their bar by it in the parent column.
TSpeedBar* MakeBar(QWidget* parent, const char* name, const char* section) {
    auto* bar = new TSpeedBar(parent);
    bar->setObjectName(Q(name));
    bar->SetOptions(sbAllowDrag | sbFlatBtns | sbGrayedBtns);
    auto* sec = new TSpeedbarSection(bar);
    sec->SetCaption(section);
    bar->AddSection(sec);
    return bar;
}

}  // namespace

// Makes the two bars, then the menus, popups and buttons of kCommands, then hooks the menus that
// refresh as they open. It must run before any Item, Menu or Button lookup and before
// UpdateMenuItems, which reads the Realtimepreview1 item and both bars.
void TMainForm::CreateCommands(QWidget* barParent) {
    // The bars align themselves to the top, in order.
    FStandardKitBar = MakeBar(barParent, "StandardKitBar", "Standard");
    FFormatKitBar = MakeBar(barParent, "FormatKitBar", "Formatting");
    // Build gets the menu bar and both bars and lays out kCommands in table order; the lookups
    // below find only what it made, so they must follow it.
    FCommands.Build(this, menuBar(), {FStandardKitBar, FFormatKitBar}, std::span<const Row>(kCommands));
    FToolsMenu = Menu(QStringLiteral("ToolsMenu"));
    FRecentMenu = Menu(QStringLiteral("RecentFiles1"));
    FHeadingsPopup = Menu(QStringLiteral("HeadingsPopup"));
    FCustomButtonPopupMenu = Menu(QStringLiteral("CustomButtonPopupMenu"));
    // The Options, Window and Help menus bring the items up to date as they open.
    for (const char* name : {"OptionsMenu", "WindowMenu", "HelpMenu"})
        connect(Menu(Q(name)), &QMenu::aboutToShow, this, [this] { UpdateMenuItems(); });
}

// A copy of each row without its handler: kind, name, caption, shortcut, parent and availability
// test, in table order. It is static and needs no window.
std::vector<TCommandInfo> TMainForm::CommandTable() {
    std::vector<TCommandInfo> out;
    for (const Row& r : kCommands) out.push_back({r.Kind, r.Name, r.Caption, r.Shortcut, r.Menu, r.When});
    return out;
}

QAction* TMainForm::Item(const QString& name) const { return FCommands.Item(name); }
QMenu* TMainForm::Menu(const QString& name) const { return FCommands.Menu(name); }
TSpeedItem* TMainForm::Button(const QString& name) const { return FCommands.Button(name); }

// Each edit button runs the active document's matching command through ForDocument, so a click
// with no document window does nothing.
void TMainForm::CutButtonClick() { ForDocument(&TMDIChild::Cut1Click); }
void TMainForm::CopyButtonClick() { ForDocument(&TMDIChild::Copy1Click); }
void TMainForm::PasteButtonClick() { ForDocument(&TMDIChild::Paste1Click); }
void TMainForm::UndoButtonClick() { ForDocument(&TMDIChild::Undo1Click); }

// Spell check and Tidy run in the active document window.
void TMainForm::SpellButtonClick() { ForDocument(&TMDIChild::CheckSpelling1Click); }
void TMainForm::HTMLTidy1Click() { ForDocument(&TMDIChild::Tidy1Click); }

// Calls the given member function on the active document window; when none is active, the handler
// is not called at all.
void TMainForm::ForDocument(void (TMDIChild::*handler)()) {
    if (TMDIChild* doc = ActiveDocumentWindow()) (doc->*handler)();
}

// Folds repeated requests into one update. The first call sets the flag and queues the update on
// the event loop; later calls see the flag and return. Three calls from one handler give a single
// UpdateMenuItems after that handler returns. The queued call has this window as its context
// object.
void TMainForm::PostMenuUpdate() {
    if (FMenuUpdatePosted) return;
    FMenuUpdatePosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the update runs, so a request made during UpdateMenuItems queues a
            // fresh update instead of being swallowed.
            FMenuUpdatePosted = false;
            UpdateMenuItems();
        },
        Qt::QueuedConnection);
}

// Shows the active document window's own menus in the menu bar in front of the View menu and takes
// away those of the document shown before; with no document window, every merged menu is removed.
void TMainForm::MergeChildMenus() {
    TMDIChild* doc = ActiveDocumentWindow();
    std::vector<QPointer<QMenu>> wanted;
    if (doc)
        for (QMenu* m : doc->Menus()) wanted.emplace_back(m);
    // The lists are compared pointer by pointer, in order. The same document's menus give an equal
    // list and the bar is left alone, so frequent updates do not rebuild it.
    if (FMergedMenus == wanted) return;
    for (const QPointer<QMenu>& m : FMergedMenus)
        if (m) menuBar()->removeAction(m->menuAction());
    FMergedMenus = wanted;
    QMenu* view = Menu(QStringLiteral("ViewMenu"));
    // Inserted one by one before View's action, the menus keep their order and sit in front of
    // View; without a View menu the before action is null and each menu goes to the end of the
    // bar.
    for (const QPointer<QMenu>& m : wanted) menuBar()->insertMenu(view ? view->menuAction() : nullptr, m);
}

// Brings the title, the merged menus, the enabled state of the command rows and the bar check
// marks up to date from the active child. It returns at once while FSetup is unset.
void TMainForm::UpdateMenuItems() {
    if (!FSetup) return;
    TMDIChild* doc = ActiveDocumentWindow();
    QMdiSubWindow* active = FMDIClient->currentSubWindow();
    // A document in a child that is not maximized shows its title in brackets after the program
    // name; otherwise, or with no document window, the program name stands alone.
    if (doc && active && !active->isMaximized())
        setWindowTitle(QStringLiteral("Velmora Pro 3.0 - [") + doc->windowTitle() + QStringLiteral("]"));
    else
        setWindowTitle(QStringLiteral("Velmora Pro 3.0"));
    MergeChildMenus();
    // The state the rows' availability tests read: Document for a document window in front,
    // AnyChild for any child window at all, Preview for a preview renderer in this build,
    // CustomBar for an existing custom button bar.
    TCommandState state;
    state.Document = doc != nullptr;
    state.Modified = doc && doc->Modified();
    state.AnyChild = !FMDIClient->subWindowList().isEmpty();
    state.Preview = bool(PreviewRendererFactory());
    // The preview item's check mark goes into the state; the item is a row of kCommands, so the
    // lookup finds it once CreateCommands has run.
    state.PreviewChecked = Item(QStringLiteral("Realtimepreview1"))->isChecked();
    state.CustomBar = CustomButtonBar != nullptr;
    // Windows with files of their own (style sheets) are saved like documents.
    if (TSaveableWindow* w = doc ? nullptr : ActiveSaveableWindow()) {
        // Reached only when no document window is in front: a saveable window such as a style
        // sheet editor then counts as a file window, and its own modified flag replaces the
        // document's.
        state.FileWindow = true;
        state.Modified = w->WindowModified();
    }
    state.AnyFileWindow = AnySaveableWindow();
    // The state is handed over last, after every field is set, so each availability test sees the
    // full picture, file windows included.
    FCommands.Update(state);
    // The bar items' check marks follow the bars; isHidden, unlike isVisible, ignores whether the
    // main window itself is shown, so the marks are right before the first show too.
    Item(QStringLiteral("StandardSpeedBar"))->setChecked(!FStandardKitBar->isHidden());
    Item(QStringLiteral("CommonSpeedBar"))->setChecked(!FFormatKitBar->isHidden());
}

// --- markup commands of the formatting bar and the headings popup ------------------------------

template <const char* Name>
void TMainForm::ForwardToDocument() {
    // Looks the item up by Name among the document window's items and triggers it, so the
    // document's own handler runs as it would from that item; with no document window or no item
    // of that name, nothing happens.
    if (TMDIChild* doc = ActiveDocumentWindow())
        if (QAction* a = doc->Item(QLatin1String(Name))) a->trigger();
}

// The headings popup opens at the mouse pointer, where the button was just clicked; its items
// forward Style11 to Style61 to the document.
void TMainForm::HeadingButtonClick() { FHeadingsPopup->popup(QCursor::pos()); }

// Tools > Document Properties and its button: the document's own command; the head it rewrote
// may link another style sheet.
void TMainForm::DocumentProperties1Click() {
    // Checked here as well as in ForwardToDocument, because doc's editor is used after the
    // command. The editor is repainted for the rewritten head, and the style sheet check comes
    // only after the command has run.
    TMDIChild* doc = ActiveDocumentWindow();
    if (!doc) return;
    ForwardToDocument<kDocumentProperties1>();
    doc->Editor->viewport()->update();
    CheckLinkedStyleSheet();
}

// HTML Element: the element picker; the built tag goes around the selection when the element
// has a closing tag, else to the caret.
void TMainForm::HTMLElementButtonClick() {
    // Nothing happens without a document window. The picker is modal and centred over this window;
    // anything but OK leaves the document untouched.
    if (!ActiveDocumentWindow()) return;
    TElementPicker picker(this);
    CenterDialogOver(&picker, this);
    if (ShowModal(picker) != mrOk) return;
    if (!picker.EndTag.empty())
        InsertTagPair(picker.StartTag, picker.EndTag);
    else
        InsertAtCaret(picker.StartTag);
}

// --- the find and replace dialogs ---------------------------------------------------------------

TFindRequest TMainForm::ShowReplaceDialog() {
    // The dialog is made once, on first use, as a child of this window. Its find and replace
    // callbacks look up the active document window at each call, so one dialog serves whichever
    // document is in front, and a request made while none is active is dropped.
    if (!ReplaceDialog1) {
        ReplaceDialog1 = new TReplaceDialog(this);
        ReplaceDialog1->setObjectName(QStringLiteral("ReplaceDialog1"));
        ReplaceDialog1->OnFind = [this](const TFindRequest& r) {
            if (TMDIChild* doc = ActiveDocumentWindow()) doc->FindDialog1Find(r);
        };
        ReplaceDialog1->OnReplace = [this](const TFindRequest& r) {
            if (TMDIChild* doc = ActiveDocumentWindow()) doc->ReplaceDialog1Replace(r);
        };
    }
    // Each call puts the dialog back at the same place and sets its title again, wherever the user
    // left it before.
    ReplaceDialog1->move(150, 150);
    ReplaceDialog1->show();
    ReplaceDialog1->setWindowTitle(QStringLiteral("Find and Replace"));
    // The dialog is shown modelessly, so this returns its request at once with false as the
    // argument; later finds and replaces arrive through the callbacks.
    return ReplaceDialog1->Request(false);
}

// The colour command of the active document; without a document window the click does nothing.
void TMainForm::ColorChooser1Click() { ForDocument(&TMDIChild::Color1Click); }

// Help > Topic Search: the help pages of the word at the active document's caret.
void TMainForm::TopicSearch1Click() { ForDocument(&TMDIChild::HelpTopicSearch1Click); }

// Options > Right Mouse Button Menu...: the documents build their context menus from the edited
// list at the next right click.
void TMainForm::EditRightMouseButtonMenu1Click() {
    // Does nothing when the tool is absent; unlike the row's availability test, this handler does
    // not ask for a document window.
    if (AuthoringTools().EditCustomMenuItems) AuthoringTools().EditCustomMenuItems(this);
}
