// The document window's editing aids: smart keys, tag selection, editing the tag under a double
// click, the entity menus and the QuickKeys.

#include <QAction>
#include <QKeyEvent>
#include <QMenu>

#include "Childwin.h"
#include "DocumentHost.h"
#include "TagText.h"
#include "engine/EntTab.h"
#include "engine/Setup.h"
#include "engine/SetupMgr.h"
#include "engine/Stuff.h"
#include "platform/Dialogs.h"
#include "platform/Win1252.h"

namespace {

// What a double click on a tag of each element runs: a command of the window by name. A
// designer that is not in this build says so instead.
struct TTagEditRow {
    const char* Element;
    const char* Command;
};
// Maps an element name to the command a double click on its tag runs. Each name is compared as
// written with the name TagElementName returns. Command goes to RunIfPresent, so a command this
// window lacks shows the "needs a dialog" message instead.
const TTagEditRow kTagEdits[] = {
    {"HR", "HRwithOptions1"},           {"P", "ParagraphContainer1"},  {"DIV", "Division1"},
    {"SPACER", "Spacer1"},              {"MARQUEE", "Marquee1"},       {"MULTICOL", "MultipleColumns1"},
    {"BASE", "Base1"},                  {"ISINDEX", "IsIndex1"},       {"SCRIPT", "Script1"},
    {"FONT", "FontSize1"},              {"BASEFONT", "BaseFontSize1"}, {"EMBED", "EmbedOLEobjectNetscape1"},
    {"MAP", "MapEditor1"},              {"TABLE", "TableWiz1"},
};

}  // namespace

void TMDIChild::CreateEntityMenus() {
    // Sixteen characters a menu; the rest in a "More" submenu below them.
    const auto fill = [this](QMenu* menu, int from, int to) {
        for (int code = from; code <= to; ++code) {
            // Each sixteenth character starts a "More" submenu inside the current menu, so the
            // submenus nest. For 192..255, codes 192..207 go in the menu, 208..223 in "More",
            // 224..239 in a "More" inside that one, and 240..255 one level deeper still.
            if (code > from && (code - from) % 16 == 0) menu = menu->addMenu(QStringLiteral("More"));
            auto* a = new QAction(ToQString(std::string(1, static_cast<char>(code))), this);
            // The object name lets the item be found by name. MarkupCommandRan records it with the
            // host, so Repeat Last Markup can run the item again; this is skipped when the host is
            // gone.
            const std::string name = "Entity" + std::to_string(code);
            a->setObjectName(QString::fromLatin1(name.c_str()));
            connect(a, &QAction::triggered, this, [this, code, name] {
                EntityClick(static_cast<unsigned char>(code));
                if (TDocumentHost* host = Host()) host->MarkupCommandRan(name);
            });
            menu->addAction(a);
        }
    };
    fill(Menu(QStringLiteral("EntityForeign1")), 192, 255);
    fill(Menu(QStringLiteral("EntitySpecial1")), 160, 191);
}

void TMDIChild::EntityClick(unsigned char code) {
    const std::string entity = EntityNameOf(code);
    // The raw character is inserted when the setting asks for it or when no entity is known for
    // the code.
    InsertText(Setup::UseActualCharacters || entity.empty() ? std::string(1, static_cast<char>(code)) : entity);
}

void TMDIChild::UserCommandHandler(uint16_t command) {
    // Only the 26 QuickKey commands are handled: 256 gives 'A', 281 gives 'Z' (281 - 256 = 25).
    if (command < 256 || command > 281) return;
    const std::string text = QuickKeyText(static_cast<char>('A' + (command - 256)));
    if (text.empty())
        MessageDlg("This QuickKey not defined.", mtInformation, mbOK);
    else
        InsertPlain(text);
}

// --- selecting tags -----------------------------------------------------------------------------

void TMDIChild::SelectTag1Click() {
    const TDocumentText doc(Editor->Store());
    size_t start = 0, end = 0;
    // TagAround turns the selection's flat offsets into the offsets of the surrounding tag, and At
    // maps those back to paragraph positions.
    TagAround(doc.Text, doc.Offset(Editor->SelBegin()), doc.Offset(Editor->SelEnd()), start, end);
    Editor->SelectParaRange(doc.At(start), doc.At(end), true);
}

void TMDIChild::Selecttextbetweentags1Click() {
    const TDocumentText doc(Editor->Store());
    // The next "</" after the caret ends the range, and the last '>' before it starts it. For
    // "<B>bold</B>" with the caret inside, "bold" is selected.
    const size_t endTag = doc.Text.find("</", doc.Offset(Editor->Caret()));
    if (endTag == std::string::npos) return;
    // The endTag == 0 guard keeps endTag - 1 from wrapping. With no '>' before the end tag, the
    // caret moves to the end tag instead.
    const size_t close = endTag == 0 ? std::string::npos : doc.Text.rfind('>', endTag - 1);
    if (close == std::string::npos) {
        Editor->MoveCaretToPara(doc.At(endTag).Para, doc.At(endTag).Pos, false, true);
        return;
    }
    Editor->SelectParaRange(doc.At(close + 1), doc.At(endTag), true);
}

bool TMDIChild::SelectTable() {
    const TDocumentText doc(Editor->Store());
    const size_t begin = doc.Offset(Editor->SelBegin());
    // The selected start tag counts as the first start. The search begins 6 characters on, past
    // its "<TABLE". A "TABLE" after '<' is a start and one after '/' is an end; any other "TABLE"
    // is counted as neither. In "<TABLE><TABLE></TABLE></TABLE>" the counts balance at offset 24,
    // and the selection runs 0..30.
    int starts = 1, ends = 0;
    for (size_t at = doc.Upper.find("TABLE", begin + 6); at != std::string::npos;
         at = doc.Upper.find("TABLE", at + 5)) {
        if (at > 0 && doc.Upper[at - 1] == '<') ++starts;
        if (at > 0 && doc.Upper[at - 1] == '/') ++ends;
        if (starts != ends) continue;
        // The end tag that closes the table ends the selection.
        const size_t close = doc.Upper.find('>', at);
        if (close == std::string::npos) return false;
        Editor->SelectParaRange(doc.At(begin), doc.At(close + 1), true);
        return true;
    }
    return false;
}

// --- a double click on a tag --------------------------------------------------------------------

void TMDIChild::EditorEdDblClk(bool& Default) {
    TSetupManager* setup = Host() ? Host()->SetupManager() : nullptr;
    // Without a host or with auto-select off, nothing happens and Default is left as it came, so
    // the editor selects the word.
    if (!setup || setup->NoAutoSelect()) return;
    EditTagUnderCaret(Default);
}

void TMDIChild::EditTagUnderCaret(bool& Default) {
    // The whole tag under the caret is selected first; the element commands then work on that
    // selection.
    SelectTag1Click();
    const std::string tag = Editor->SelectedText();
    const std::string name = TagElementName(tag);
    if (name.empty()) return;
    if (name == "BODY" || name == "HEAD" || name == "TITLE") {
        if (!RunIfPresent("DocumentProperties1"))
            MessageDlg("Editing <" + name + "> needs the document properties dialog, which this version does not have yet.",
                       mtInformation, mbOK);
        return;  // the editor's own selection goes on
    }
    // From here on the double click is used up, and the editor's word selection does not run.
    Default = false;
    if (name == "IMG") {
        // An IMG with DYNSRC is edited as a video.
        RunIfPresent(TagHasAttribute(tag, "DYNSRC") ? "Video1" : "Image1");
        return;
    }
    if (name == "A") {
        // A link (HREF) takes precedence over a named anchor. An A tag with neither attribute does
        // nothing.
        if (TagHasAttribute(tag, "HREF"))
            RunIfPresent("Link2");
        else if (TagHasAttribute(tag, "NAME"))
            RunIfPresent("Anchor1");
        return;
    }
    for (const TTagEditRow& row : kTagEdits) {
        if (name != row.Element) continue;
        // The table designer needs the whole table selected, so the selection is first extended
        // through the matching end tag.
        if (name == "TABLE" && !SelectTable()) {
            MessageDlg("Table is invalid (<TABLE> tags and </TABLE> tags do not match.", mtError, mbOK);
            return;
        }
        if (!RunIfPresent(row.Command))
            MessageDlg("Editing <" + name + "> tags needs a dialog this version does not have yet.", mtInformation, mbOK);
        return;
    }
    // Any other element gets a plain text box that shows the tag as prompt and starting text. The
    // edited text replaces the selected tag.
    std::string text = tag;
    if (InputQuery("Edit <" + name + "> Tag", tag, text)) InsertText(text);
}

// --- smart keys -------------------------------------------------------------------------------

bool TMDIChild::EditorKeyDown(QKeyEvent* e) {
    TSetupManager* setup = Host() ? Host()->SetupManager() : nullptr;
    // Without a host, every key goes to the editor unchanged.
    if (!setup) return false;
    // Alt alone forces the smart behaviour even when the setting is off. Delete and Backspace act
    // normally on a selection.
    const bool alt = e->modifiers() == Qt::AltModifier;
    const int key = e->key();
    const bool arrows = (key == Qt::Key_Left || key == Qt::Key_Right) && (alt || setup->SmartArrows());
    const bool enter = (key == Qt::Key_Return || key == Qt::Key_Enter) && (alt || setup->SmartCR());
    const bool del = (key == Qt::Key_Delete || key == Qt::Key_Backspace) && (alt || setup->SmartDEL()) &&
                     !Editor->HasSelection();
    if (!arrows && !enter && !del) return false;
    if (enter) {
        InsertPlain("<BR>");
        return false;  // the line break follows the tag
    }
    const TDocumentText doc(Editor->Store());
    const size_t caret = doc.Offset(Editor->Caret());
    const char right = caret < doc.Text.size() ? doc.Text[caret] : '\0';
    const char left = caret > 0 ? doc.Text[caret - 1] : '\0';
    // Right on a '<' jumps past the tag's '>': in "a<B>b" with the caret at 1, the caret goes to
    // 4.
    if (key == Qt::Key_Right && right == '<') {
        const size_t close = doc.Text.find('>', caret);
        if (close == std::string::npos) return false;
        const TParaPos to = doc.At(close + 1);
        Editor->MoveCaretToPara(to.Para, to.Pos, false, true);
        return true;
    }
    if (key == Qt::Key_Left && left == '>') {
        // left == '>' implies caret > 0, so caret - 1 cannot wrap.
        const size_t open = doc.Text.rfind('<', caret - 1);
        if (open == std::string::npos) return false;
        const TParaPos to = doc.At(open);
        Editor->MoveCaretToPara(to.Para, to.Pos, false, true);
        return true;
    }
    if (key == Qt::Key_Delete && right == '<') {
        const size_t close = doc.Text.find('>', caret);
        // The tag is deleted only when its '<' is the last one before its '>'. In "<a <b>" with
        // the caret on the first '<', the key falls through to the editor.
        if (close == std::string::npos || doc.Text.rfind('<', close) != caret) return false;
        Editor->SelectParaRange(doc.At(caret), doc.At(close + 1), true);
        Editor->DeleteSelection();
        return true;
    }
    if (key == Qt::Key_Backspace && left == '>') {
        const size_t open = doc.Text.rfind('<', caret - 1);
        // The mirror of Delete: the '<' found must have the '>' just left of the caret as its
        // first '>'.
        if (open == std::string::npos || doc.Text.find('>', open) != caret - 1) return false;
        Editor->SelectParaRange(doc.At(open), doc.At(caret), true);
        Editor->DeleteSelection();
        return true;
    }
    return false;
}
