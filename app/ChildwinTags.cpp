// The document window's command table (its Edit, Structure, List, Link, Entity and Style
// menus) and the markup commands that are more than a fixed text.

#include <QAction>
#include <QGuiApplication>
#include <QMenu>

#include "Childwin.h"
#include "DocumentHost.h"
#include "TagCommands.h"
#include "TagText.h"
#include "Testbox.h"
#include "engine/Setup.h"
#include "engine/SetupMgr.h"
#include "engine/Stuff.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

namespace {

using enum TRowKind;

// One row of the document window's commands. An item without a handler is the fixed-text
// command of that name (TagCommands), which also gives its caption and shortcut. Repeat: the
// command becomes the one Repeat Last Markup runs.
struct TDocumentRow {
    // Menu, Item or Separator. It is passed on to the command builder unchanged.
    TRowKind Kind;
    // The action's object name, which Item and RunIfPresent look up, and the key into TagCommands
    // for rows without a handler.
    const char* Name;
    // Null for an Item row means that the caption and shortcut come from the TagCommands entry of
    // the same name.
    const char* Caption;
    const char* Shortcut;
    // The object name of the parent menu row; "" puts the row on the top level.
    const char* Menu;
    // Called by RunCommand when set; otherwise the fixed-text command is run.
    void (TMDIChild::*Handler)();
    // When set, RunCommand tells the host the row's name after running it, for Repeat Last Markup.
    bool Repeat;
};

// Used in the Repeat column of the table below.
constexpr bool R = true;   // repeatable markup
constexpr bool N = false;  // not

// A row's position in this table is the index the command builder passes back to RunCommand, so
// the table and the info list built from it must stay in the same order.
const TDocumentRow kRows[] = {
    // --- Edit (the editor's key tables carry the editing keys; the captions show them)
    {Menu, "EditMenu", "&Edit", nullptr, "", nullptr, N},
    {Item, "Undo1", "&Undo\tCtrl+Z", nullptr, "EditMenu", &TMDIChild::Undo1Click, N},
    {Item, "Redo1", "&Redo", nullptr, "EditMenu", &TMDIChild::Redo1Click, N},
    {Separator, nullptr, nullptr, nullptr, "EditMenu", nullptr, N},
    {Item, "Cut1", "Cu&t\tCtrl+X", nullptr, "EditMenu", &TMDIChild::Cut1Click, N},
    {Item, "Copy1", "&Copy\tCtrl+C", nullptr, "EditMenu", &TMDIChild::Copy1Click, N},
    {Item, "Paste1", "&Paste\tCtrl+V", nullptr, "EditMenu", &TMDIChild::Paste1Click, N},
    {Item, "Delete1", "&Delete", nullptr, "EditMenu", &TMDIChild::Delete1Click, N},
    {Item, "SelectAll1", "Select &All", nullptr, "EditMenu", &TMDIChild::SelectAll1Click, N},
    {Separator, nullptr, nullptr, nullptr, "EditMenu", nullptr, N},
    {Item, "Find1", "&Find...", "Ctrl+F", "EditMenu", &TMDIChild::Replace1Click, N},
    {Item, "Replace1", "&Replace...", nullptr, "EditMenu", &TMDIChild::Replace1Click, N},
    {Item, "FindNext1", "Find &Next", "F3", "EditMenu", &TMDIChild::FindNext1Click, N},
    {Separator, nullptr, nullptr, nullptr, "EditMenu", nullptr, N},
    {Item, "SelectTag1", "Select Tag", "Ctrl+J", "EditMenu", &TMDIChild::SelectTag1Click, N},
    {Item, "Selecttextbetweentags1", "Select text between tags", "Ctrl+W", "EditMenu", &TMDIChild::Selecttextbetweentags1Click, N},
    {Item, "SelectTag2", "Select Tag... (Ctrl+J for current)", nullptr, "EditMenu", &TMDIChild::SelectTag2Click, N},
    {Item, "EditTag1", "Edit Tag...", nullptr, "EditMenu", &TMDIChild::EditTag1Click, N},
    {Separator, nullptr, nullptr, nullptr, "EditMenu", nullptr, N},
    {Item, "RemoveHTMLTags1", "Re&move HTML Tags", "Ctrl+R", "EditMenu", &TMDIChild::RemoveHTMLTags1Click, N},
    {Item, "RemoveHTMLTag1", "Remove HTML Tag...", nullptr, "EditMenu", &TMDIChild::RemoveHTMLTag1Click, R},
    {Item, "ConvertCharacterstoEntities1", "Convert C&haracters to Entities...", nullptr, "EditMenu", &TMDIChild::ConvertCharacterstoEntities1Click, N},
    {Item, "ConvertEntitiestoCharacters1", "Convert &Entities to Characters...", nullptr, "EditMenu", &TMDIChild::ConvertEntitiestoCharacters1Click, N},
    {Item, "AutoParagraphFormat1", "&Auto Paragraph Format...", nullptr, "EditMenu", &TMDIChild::AutoParagraphFormat1Click, N},
    {Item, "IntelligentTagInsert1", "&Intelligent Tag Insert...", nullptr, "EditMenu", &TMDIChild::IntelligentTagInsert1Click, N},
    {Separator, nullptr, nullptr, nullptr, "EditMenu", nullptr, N},
    {Item, "RepeatLastMarkup1", "&Repeat Last Markup", "Ctrl+Y", "EditMenu", &TMDIChild::RepeatLastMarkup1Click, N},
    {Item, "Refresh1", "Refresh", "F5", "EditMenu", &TMDIChild::Refresh1Click, N},
    {Separator, nullptr, nullptr, nullptr, "EditMenu", nullptr, N},
    {Item, "CheckSpelling1", "Check Spe&lling...", "F7", "EditMenu", &TMDIChild::CheckSpelling1Click, N},
    {Item, "Tidy1", "Tid&y", nullptr, "EditMenu", &TMDIChild::Tidy1Click, N},
    // --- Structure
    {Menu, "StructureMenu", "&Structure", nullptr, "", nullptr, N},
    {Item, "StandardDocumentOutline1", "&Standard Document Outline", nullptr, "StructureMenu", &TMDIChild::StandardDocumentOutline1Click, R},
    {Item, "DocumentProperties1", "Document &Properties...", nullptr, "StructureMenu", &TMDIChild::DocumentProperties1Click, N},
    {Item, "Title1", "T&itle", "Ctrl+T", "StructureMenu", &TMDIChild::Title1Click, R},
    {Item, "Base1", "Base...", nullptr, "StructureMenu", &TMDIChild::Base1Click, R},
    {Item, "IsIndex1", "IsInde&x...", nullptr, "StructureMenu", &TMDIChild::IsIndex1Click, R},
    {Menu, "MarkAs1", "&Mark As", nullptr, "StructureMenu", nullptr, N},
    {Item, "MarkasHTML1", nullptr, nullptr, "MarkAs1", nullptr, R},
    {Item, "MarkasHEAD1", nullptr, nullptr, "MarkAs1", nullptr, R},
    {Item, "MarkasBODY1", nullptr, nullptr, "MarkAs1", nullptr, R},
    {Separator, nullptr, nullptr, nullptr, "StructureMenu", nullptr, N},
    {Item, "Paragraph1", "&Paragraph <P>", "Ctrl+P", "StructureMenu", &TMDIChild::Paragraph1Click, R},
    {Item, "EndParagraphP1", nullptr, nullptr, "StructureMenu", nullptr, R},
    {Item, "ParagraphContainer1", "<P> with Op&tions...", nullptr, "StructureMenu", &TMDIChild::ParagraphContainer1Click, R},
    {Item, "Division1", "&Division...", nullptr, "StructureMenu", &TMDIChild::Division1Click, R},
    {Item, "Span1", "Span...", nullptr, "StructureMenu", &TMDIChild::Span1Click, R},
    {Item, "LineBreak1", nullptr, nullptr, "StructureMenu", nullptr, R},
    {Item, "WordBreak1", nullptr, nullptr, "StructureMenu", nullptr, R},
    {Item, "NoBreak1", nullptr, nullptr, "StructureMenu", nullptr, R},
    {Item, "HardRule1", nullptr, nullptr, "StructureMenu", &TMDIChild::HardRule1Click, R},
    {Item, "HRwithOptions1", "<HR> with &Options...", nullptr, "StructureMenu", &TMDIChild::HRwithOptions1Click, R},
    {Separator, nullptr, nullptr, nullptr, "StructureMenu", nullptr, N},
    {Menu, "Alignment1", "Ali&gnment", nullptr, "StructureMenu", nullptr, N},
    {Item, "Center1", nullptr, nullptr, "Alignment1", nullptr, R},
    {Item, "LeftJustify1", nullptr, nullptr, "Alignment1", nullptr, R},
    {Item, "RightJustify1", nullptr, nullptr, "Alignment1", nullptr, R},
    {Item, "BlockQuote1", nullptr, nullptr, "StructureMenu", nullptr, R},
    {Item, "Preformatted1", nullptr, nullptr, "StructureMenu", nullptr, R},
    {Item, "Plaintext1", nullptr, nullptr, "StructureMenu", nullptr, R},
    {Item, "Address1", nullptr, nullptr, "StructureMenu", nullptr, R},
    {Item, "Banner1", nullptr, nullptr, "StructureMenu", nullptr, R},
    {Item, "Comment1", nullptr, nullptr, "StructureMenu", nullptr, R},
    {Item, "Marquee1", "Mar&quee...", nullptr, "StructureMenu", &TMDIChild::Marquee1Click, R},
    {Item, "Spacer1", "Spacer...", nullptr, "StructureMenu", &TMDIChild::Spacer1Click, R},
    {Item, "MultipleColumns1", "&Multiple Columns...", nullptr, "StructureMenu", &TMDIChild::MultipleColumns1Click, R},
    {Separator, nullptr, nullptr, nullptr, "StructureMenu", nullptr, N},
    {Item, "Form2", "Form...", nullptr, "StructureMenu", &TMDIChild::Form2Click, R},
    {Menu, "FormFields1", "Form &Fields", nullptr, "StructureMenu", nullptr, N},
    {Item, "Input1", "Input...", nullptr, "FormFields1", &TMDIChild::Input1Click, R},
    {Item, "TextArea1", "Text Area...", nullptr, "FormFields1", &TMDIChild::TextArea1Click, R},
    {Item, "Select1", "Select...", nullptr, "FormFields1", &TMDIChild::Select1Click, R},
    {Item, "FormWiz1", "Form Designer...", nullptr, "StructureMenu", &TMDIChild::FormWiz1Click, N},
    {Menu, "TableMenu1", "T&able", nullptr, "StructureMenu", nullptr, N},
    {Item, "Table1", "Table...", nullptr, "TableMenu1", &TMDIChild::Table1Click, R},
    {Item, "TableWiz1", "Table Designer...", nullptr, "TableMenu1", &TMDIChild::TableWiz1Click, N},
    {Item, "Row1", nullptr, nullptr, "TableMenu1", nullptr, R},
    {Item, "Heading2", nullptr, nullptr, "TableMenu1", nullptr, R},
    {Item, "Data1", nullptr, nullptr, "TableMenu1", nullptr, R},
    // --- List
    {Menu, "ListMenu", "&List", nullptr, "", nullptr, N},
    {Item, "UnorderedList1", "&Unordered List <UL> .. </UL>", nullptr, "ListMenu", &TMDIChild::UnorderedList1Click, N},
    {Item, "OrdererdList1", "&Ordered List <OL> .. </OL>", nullptr, "ListMenu", &TMDIChild::OrdererdList1Click, N},
    {Item, "DefinitionList1", "&Definition List <DL> .. </DL>", nullptr, "ListMenu", &TMDIChild::DefinitionList1Click, N},
    {Item, "Menu1", "&Menu", nullptr, "ListMenu", &TMDIChild::Menu1Click, N},
    {Item, "Directory1", "D&irectory", nullptr, "ListMenu", &TMDIChild::Directory1Click, N},
    {Separator, nullptr, nullptr, nullptr, "ListMenu", nullptr, N},
    {Item, "ListItem1", nullptr, nullptr, "ListMenu", nullptr, R},
    {Item, "DefinitionTermDT1", nullptr, nullptr, "ListMenu", nullptr, R},
    {Item, "DefinitionItemDD1", nullptr, nullptr, "ListMenu", nullptr, R},
    {Separator, nullptr, nullptr, nullptr, "ListMenu", nullptr, N},
    {Menu, "ListItemType1", "List Item Type <LI TYPE= ... >", nullptr, "ListMenu", nullptr, N},
    {Item, "Disc1", nullptr, nullptr, "ListItemType1", nullptr, R},
    {Item, "Circle1", nullptr, nullptr, "ListItemType1", nullptr, R},
    {Item, "Square1", nullptr, nullptr, "ListItemType1", nullptr, R},
    {Menu, "UnorderedListType1", "Unordered List Type <UL TYPE= ... >", nullptr, "ListMenu", nullptr, N},
    {Item, "Disc2", nullptr, nullptr, "UnorderedListType1", nullptr, R},
    {Item, "Circle2", nullptr, nullptr, "UnorderedListType1", nullptr, R},
    {Item, "Square2", nullptr, nullptr, "UnorderedListType1", nullptr, R},
    {Menu, "OrderedListType1", "Ordered List Type <OL TYPE= ... >", nullptr, "ListMenu", nullptr, N},
    {Item, "ABC1", nullptr, nullptr, "OrderedListType1", nullptr, R},
    {Item, "abc2", nullptr, nullptr, "OrderedListType1", nullptr, R},
    {Item, "IIIII1", nullptr, nullptr, "OrderedListType1", nullptr, R},
    {Item, "iiiiii1", nullptr, nullptr, "OrderedListType1", nullptr, R},
    {Item, "N1231", nullptr, nullptr, "OrderedListType1", nullptr, R},
    // --- Link
    {Menu, "LinkMenu", "Lin&k", nullptr, "", nullptr, N},
    {Item, "Link2", "&Link...", "Ctrl+K", "LinkMenu", &TMDIChild::Link2Click, R},
    {Item, "Image1", "&Image...", "Ctrl+M", "LinkMenu", &TMDIChild::Image1Click, R},
    {Item, "Video1", "&Video...", nullptr, "LinkMenu", &TMDIChild::Video1Click, R},
    {Item, "EmbedOLEobjectNetscape1", "Embed OLE object...", nullptr, "LinkMenu", &TMDIChild::EmbedOLEobjectNetscape1Click, N},
    {Item, "JavaApplet1", "&Java Applet...", nullptr, "LinkMenu", &TMDIChild::JavaApplet1Click, R},
    {Item, "Script1", "Script...", nullptr, "LinkMenu", &TMDIChild::Script1Click, N},
    {Item, "MapEditor1", "Image &Map Editor...", nullptr, "LinkMenu", &TMDIChild::MapEditor1Click, N},
    {Separator, nullptr, nullptr, nullptr, "LinkMenu", nullptr, N},
    {Item, "Anchor1", "&Anchor...", nullptr, "LinkMenu", &TMDIChild::Anchor1Click, R},
    {Item, "EndAnchorA1", nullptr, nullptr, "LinkMenu", nullptr, R},
    {Item, "MailTo1", "Mail &To...", nullptr, "LinkMenu", &TMDIChild::MailTo1Click, R},
    {Item, "MakeLinkFromURL1", "&Make Link From URL...", nullptr, "LinkMenu", &TMDIChild::MakeLinkFromURL1Click, R},
    // --- Entity
    {Menu, "EntityMenu", "E&ntity", nullptr, "", nullptr, N},
    {Item, "LessThanSymbol1", nullptr, nullptr, "EntityMenu", nullptr, R},
    {Item, "GreaterThanSymbol1", nullptr, nullptr, "EntityMenu", nullptr, R},
    {Item, "AmpersandSymbol1", nullptr, nullptr, "EntityMenu", nullptr, R},
    {Item, "DoublequoteSymbol1", nullptr, nullptr, "EntityMenu", nullptr, R},
    {Item, "NonbreakingSpace1", nullptr, nullptr, "EntityMenu", nullptr, R},
    {Item, "SoftHyphen1", nullptr, nullptr, "EntityMenu", nullptr, R},
    {Item, "Copyright1", nullptr, nullptr, "EntityMenu", nullptr, R},
    {Item, "Registered1", nullptr, nullptr, "EntityMenu", nullptr, R},
    {Item, "TradeMark1", nullptr, nullptr, "EntityMenu", nullptr, R},
    {Separator, nullptr, nullptr, nullptr, "EntityMenu", nullptr, N},
    {Menu, "EntitySpecial1", "&Special Characters", nullptr, "EntityMenu", nullptr, N},
    {Menu, "EntityForeign1", "&Foreign Characters", nullptr, "EntityMenu", nullptr, N},
    {Item, "EntitybyCharacterValue1", "&Entity by Character Value...", nullptr, "EntityMenu", &TMDIChild::EntitybyCharacterValue1Click, R},
    // --- Style
    {Menu, "StyleMenu", "St&yle", nullptr, "", nullptr, N},
    {Menu, "Heading1", "&Heading", nullptr, "StyleMenu", nullptr, N},
    {Item, "Style11", nullptr, nullptr, "Heading1", &TMDIChild::Style11Click, R},
    {Item, "Style21", nullptr, nullptr, "Heading1", &TMDIChild::Style21Click, R},
    {Item, "Style31", nullptr, nullptr, "Heading1", &TMDIChild::Style31Click, R},
    {Item, "Style41", nullptr, nullptr, "Heading1", &TMDIChild::Style41Click, R},
    {Item, "Style51", nullptr, nullptr, "Heading1", &TMDIChild::Style51Click, R},
    {Item, "Style61", nullptr, nullptr, "Heading1", &TMDIChild::Style61Click, R},
    {Item, "FontSize1", "&Font Size/Color/Face...", nullptr, "StyleMenu", &TMDIChild::FontSize1Click, R},
    {Item, "BaseFontSize1", "B&ase Font Size/Color/Face...", nullptr, "StyleMenu", &TMDIChild::BaseFontSize1Click, R},
    {Separator, nullptr, nullptr, nullptr, "StyleMenu", nullptr, N},
    {Item, "Bold1", "&Bold", "Ctrl+B", "StyleMenu", &TMDIChild::Bold1Click, R},
    {Item, "Italic1", "&Italic", "Ctrl+I", "StyleMenu", &TMDIChild::Italic1Click, R},
    {Item, "Underline1", nullptr, nullptr, "StyleMenu", nullptr, R},
    {Item, "FixedWidth1", nullptr, nullptr, "StyleMenu", nullptr, R},
    {Item, "Strikethrough1", nullptr, nullptr, "StyleMenu", nullptr, R},
    {Item, "Big1", nullptr, nullptr, "StyleMenu", nullptr, R},
    {Item, "Small1", nullptr, nullptr, "StyleMenu", nullptr, R},
    {Item, "Subscript1", nullptr, nullptr, "StyleMenu", nullptr, R},
    {Item, "Superscript1", nullptr, nullptr, "StyleMenu", nullptr, R},
    {Separator, nullptr, nullptr, nullptr, "StyleMenu", nullptr, N},
    {Menu, "LogicalStyles1", "&Logical", nullptr, "StyleMenu", nullptr, N},
    {Item, "EM1", nullptr, nullptr, "LogicalStyles1", nullptr, R},
    {Item, "STRONG1", nullptr, nullptr, "LogicalStyles1", nullptr, R},
    {Item, "CODE1", nullptr, nullptr, "LogicalStyles1", nullptr, R},
    {Item, "CITE1", nullptr, nullptr, "LogicalStyles1", nullptr, R},
    {Item, "SAMP1", nullptr, nullptr, "LogicalStyles1", nullptr, R},
    {Item, "KBD1", nullptr, nullptr, "LogicalStyles1", nullptr, R},
    {Item, "VAR1", nullptr, nullptr, "LogicalStyles1", nullptr, R},
    {Item, "DFN1", nullptr, nullptr, "LogicalStyles1", nullptr, R},
    {Item, "BLINK1", nullptr, nullptr, "LogicalStyles1", nullptr, R},
    {Item, "Q1", nullptr, nullptr, "LogicalStyles1", nullptr, R},
    {Item, "AU1", nullptr, nullptr, "LogicalStyles1", nullptr, R},
    {Item, "PERSON1", nullptr, nullptr, "LogicalStyles1", nullptr, R},
    {Item, "ACRONYM1", nullptr, nullptr, "LogicalStyles1", nullptr, R},
    {Item, "ABBREV1", nullptr, nullptr, "LogicalStyles1", nullptr, R},
    {Item, "INS1", nullptr, nullptr, "LogicalStyles1", nullptr, R},
    {Item, "DEL1", nullptr, nullptr, "LogicalStyles1", nullptr, R},
    {Separator, nullptr, nullptr, nullptr, "StyleMenu", nullptr, N},
    {Item, "Attributes1", "Add Attribute...", "Ctrl+A", "StyleMenu", &TMDIChild::Attributes1Click, R},
    {Item, "Elementfromstylesheet1", "Element From St&yle Sheet...", nullptr, "StyleMenu", &TMDIChild::Elementfromstylesheet1Click, N},
    {Item, "AddStyleClass1", "Add Style Class...", nullptr, "StyleMenu", &TMDIChild::AddStyleClass1Click, N},
    {Item, "Insertstylesheet1", "Insert Style Sheet...", nullptr, "StyleMenu", &TMDIChild::Insertstylesheet1Click, N},
};

// Reads the Shift state when called, not from any input event.
bool ShiftFromKeyboard() { return (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0; }

// The selection is one tag of that element ("<A NAME=x>" for "A").
bool IsTagOf(const std::string& text, const char* element) {
    // Needs at least three characters with "<" first and ">" last, and the tag name must equal
    // element exactly.
    return text.size() > 2 && text.front() == '<' && text.back() == '>' && GetTagName(text) == element;
}

}  // namespace

// Kept as a function pointer so the Shift check can be swapped for another function.
bool (*TMDIChild::ShiftHeld)() = ShiftFromKeyboard;

// Builds one command entry per table row, in the same order, then sets the enabled state of the
// style-sheet and tool commands on the built actions.
void TMDIChild::CreateCommands() {
    std::vector<TCommandInfo> info;
    for (const TDocumentRow& r : kRows) {
        // Only an Item row without a caption is looked up in TagCommands. HardRule1, for example,
        // has a handler but takes its caption and shortcut from there.
        const TTagCommand* fixed = r.Kind == TRowKind::Item && !r.Caption ? FindTagCommand(r.Name) : nullptr;
        info.push_back({r.Kind, r.Name, fixed ? fixed->Caption : r.Caption, fixed ? fixed->Shortcut : r.Shortcut,
                        r.Menu, nullptr});
    }
    // Each action calls back with its row index, which RunCommand uses to index kRows.
    FCommands.Build(this, nullptr, {}, info, [this](size_t i) { RunCommand(i); });
    EnableStyleSheetItems();
    EnableToolItems();
}

// Runs the row's handler, or else its fixed-text command. A row marked repeatable is reported to
// the host afterwards, even when its dialog was cancelled.
void TMDIChild::RunCommand(size_t row) {
    const TDocumentRow& r = kRows[row];
    if (r.Handler)
        (this->*r.Handler)();
    else if (const TTagCommand* fixed = FindTagCommand(r.Name))
        RunTagCommand(*fixed);
    if (r.Repeat)
        if (TDocumentHost* host = Host()) host->MarkupCommandRan(r.Name);
}

// Triggers the named action. It returns false, doing nothing, when the action is missing or
// disabled.
bool TMDIChild::RunIfPresent(const char* name) {
    QAction* a = Item(QLatin1String(name));
    if (!a || !a->isEnabled()) return false;
    a->trigger();
    return true;
}

void TMDIChild::RepeatLastMarkup1Click() {
    TDocumentHost* host = Host();
    if (!host) return;
    const std::string last = host->LastMarkupCommand();
    // The repeated command runs through its action, so it is reported again as the last markup,
    // and a disabled command is skipped.
    if (!last.empty()) RunIfPresent(last.c_str());
}

// --- styles, headings, paragraphs ---------------------------------------------------------------

// The logical element when the setting UseLogicalStyles is on, else the physical one.
void TMDIChild::StyleClick(const char* logical, const char* physical) {
    TSetupManager* setup = Host() ? Host()->SetupManager() : nullptr;
    // Without a setup manager, the physical element is used.
    const std::string e = setup && setup->UseLogicalStyles() ? logical : physical;
    InsertTagPair("<" + e + ">", "</" + e + ">");
}

// Logical STRONG, or physical B, wrapped around the selection or caret.
void TMDIChild::Bold1Click() { StyleClick("STRONG", "B"); }
void TMDIChild::Italic1Click() { StyleClick("EM", "I"); }

// The Shift variants run the element dialogs.
void TMDIChild::HeadingClick(int level) {
    // Level 2 gives "<H2>" and "</H2>", plus "\n" when NewlineAfterTitle is set. That line break
    // keeps InsertTagPair from stepping the caret back.
    const std::string n = std::to_string(level);
    if (ShiftHeld()) {
        ParagraphDialog("H" + n, "Heading Style " + n);
        return;
    }
    InsertTagPair("<H" + n + ">", "</H" + n + ">" + (Setup::NewlineAfterTitle ? "\n" : ""));
}

void TMDIChild::HardRule1Click() {
    if (ShiftHeld()) {
        HRwithOptions1Click();
        return;
    }
    // InsertText lower-cases it to "<hr>" and refreshes the preview.
    InsertText("<HR>");
}

void TMDIChild::Paragraph1Click() {
    if (ShiftHeld()) {
        ParagraphContainer1Click();
        return;
    }
    // A selection is wrapped in a paragraph pair. Without one, a lone "<P>" is inserted.
    if (Editor->HasSelection())
        InsertTagPair("<P>", "</P>");
    else
        InsertText("<P>");
}

// --- lists and outline --------------------------------------------------------------------------

void TMDIChild::ListClick(const char* tag) {
    const std::string t = tag;
    // Without a selection, an empty list pair is inserted. With one, ListFromLines rebuilds the
    // selected lines as a list, inserted through InsertPlain, so tag case is kept and the preview
    // is not refreshed.
    if (!Editor->HasSelection()) {
        InsertTagPair("<" + t + ">", "</" + t + ">");
        return;
    }
    InsertPlain(ListFromLines(Editor->SelectedText(), t));
}

void TMDIChild::DefinitionList1Click() {
    if (!Editor->HasSelection()) {
        InsertTagPair("<DL>", "</DL>");
        return;
    }
    // Inserted through InsertPlain, with no tag lower-casing and no preview refresh.
    InsertPlain(DefinitionListFromLines(Editor->SelectedText()));
}

void TMDIChild::StandardDocumentOutline1Click() { InsertText(kStandardOutline); }

void TMDIChild::EntitybyCharacterValue1Click() {
    std::string value;
    if (!InputQuery("Entity by Character value", "Enter ASCII value:", value)) return;
    int32_t n = 0;
    // The number is checked, but the text as typed goes into the entity: "169" gives "&#169;".
    if (TryStrToInt(value, n) && n != -1)
        InsertText("&#" + value + ";");
    else
        MessageDlg("Invalid Value.", mtInformation, mbOK);
}

// --- prompted links and elements ----------------------------------------------------------------

void TMDIChild::Anchor1Click() {
    const std::string sel = Editor->HasSelection() ? Editor->SelectedText() : std::string();
    // A selected A tag prefills its NAME. That tag is then replaced by a new start tag alone;
    // otherwise the selection or caret is wrapped in an A pair.
    const std::string oldName = IsTagOf(sel, "A") ? ExtractAttrValue(sel, "NAME") : std::string();
    std::string name = oldName;
    if (!InputQuery("Anchor", "Enter Anchor Name:", name)) return;
    const std::string start = "<A NAME=\"" + name + "\">";
    if (!oldName.empty())
        InsertText(start);
    else
        InsertTagPair(start, "</A>");
}

void TMDIChild::Base1Click() {
    const std::string sel = Editor->HasSelection() ? Editor->SelectedText() : std::string();
    // A selected BASE tag prefills its HREF. The new tag replaces the selection, or goes in at the
    // caret.
    std::string url = IsTagOf(sel, "BASE") ? ExtractAttrValue(sel, "HREF") : std::string();
    if (!InputQuery("Base URL", "Enter URL for this document:", url)) return;
    InsertText("<BASE HREF=\"" + url + "\">");
}

void TMDIChild::MailTo1Click() {
    std::string address;
    if (!InputQuery("Mail To", "Enter e-mail address:", address)) return;
    // The address is put into the HREF without encoding, and the selection becomes the link text.
    InsertTagPair("<A HREF=\"mailto:" + address + "\">", "</A>");
}

void TMDIChild::MakeLinkFromURL1Click() {
    std::string text;
    if (!InputQuery("Make Link from URL", "Enter text:", text)) return;
    // The URL goes between the parts. Without a selection, the caret steps back over the close
    // text and lands inside the HREF quotes; with one, the selected text becomes the URL.
    InsertTagPair("<A HREF=\"", "\">" + text + "</A>");
}

void TMDIChild::IsIndex1Click() {
    const std::string sel = Editor->HasSelection() ? Editor->SelectedText() : std::string();
    std::string prompt = IsTagOf(sel, "ISINDEX") ? ExtractAttrValue(sel, "PROMPT") : std::string();
    if (!InputQuery("ISINDEX", "Prompt text (empty for default):", prompt)) return;
    // An empty prompt gives a bare ISINDEX tag.
    InsertText(prompt.empty() ? std::string("<ISINDEX>") : "<ISINDEX PROMPT=\"" + prompt + "\">");
}

// Form and Table take a cancelled box as an empty answer.
void TMDIChild::Form2Click() {
    std::string action;
    if (!InputQuery("Form", "Action:", action)) action.clear();
    // Because the close text holds "\r\n", the caret is not stepped back. Without a selection, it
    // ends after the closing FORM line.
    InsertTagPair("<FORM ACTION=\"" + action + "\">\r\n", "</FORM>\r\n");
}

void TMDIChild::Table1Click() {
    std::string caption;
    if (!InputQuery("Table", "Caption:", caption)) caption.clear();
    // With no caption, a bare TABLE pair is inserted. As with Form, the line breaks leave the
    // caret after the pair.
    InsertTagPair(caption.empty() ? std::string("<TABLE>\r\n") : "<TABLE CAPTION=\"" + caption + "\">\r\n",
                  "</TABLE>\r\n");
}

bool TMDIChild::SelectElement(const std::string& Name) {
    const TDocumentText doc(Editor->Store());
    const std::string element = AnsiUpperCase(Name);
    // Finds the first start tag of the element from the document's beginning, then the first end
    // tag after it. If either is missing, the result is false and the selection is unchanged.
    const size_t start = doc.FindStartTag(element, 0);
    if (start == std::string::npos) return false;
    const std::string endTag = "</" + element + ">";
    const size_t end = doc.Upper.find(endTag, start);
    if (end == std::string::npos) return false;
    Editor->SelectParaRange(doc.At(start), doc.At(end + endTag.size()), true);
    return true;
}

void TMDIChild::Title1Click() {
    // Without a TITLE element, an empty pair is inserted at the caret. Otherwise the whole element
    // is selected, its text without tags prefills the box, and the answer replaces it.
    if (!SelectElement("TITLE")) {
        InsertTagPair("<TITLE>", "</TITLE>");
        return;
    }
    std::string title = StripTags(Editor->SelectedText());
    if (!InputQuery("Document Title", "Enter Title:", title)) return;
    InsertText("<TITLE>" + title + "</TITLE>" + (Setup::NewlineAfterTitle ? "\n" : ""));
}

// --- images -------------------------------------------------------------------------------------

std::vector<std::string> TMDIChild::MapNames() {
    const TDocumentText doc(Editor->Store());
    std::vector<std::string> names;
    // Each MAP start tag is cut off at its ">", or at the end of the text if there is none. The
    // tag's NAME is kept when it is not empty.
    for (size_t at = doc.FindStartTag("MAP", 0); at != std::string::npos; at = doc.FindStartTag("MAP", at + 1)) {
        const size_t close = doc.Text.find('>', at);
        const std::string tag = doc.Text.substr(at, close == std::string::npos ? std::string::npos : close - at + 1);
        const std::string name = ExtractAttrValue(tag, "NAME");
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

void TMDIChild::Image1Click() {
    const std::string sel = Editor->HasSelection() ? Editor->SelectedText() : std::string();
    std::string tag;
    // A selected IMG tag is passed for editing; otherwise the dialog starts empty. The document's
    // map names are passed in as well.
    if (!EditImageTag(this, IsTagOf(sel, "IMG") ? sel : std::string(), MapNames(), tag)) return;
    InsertText(tag);
}
