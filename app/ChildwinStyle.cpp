// The document window's style-sheet commands: an element of the open style sheet around the
// selection, a class of it added to a tag, and a style sheet embedded as a STYLE block.

#include "Childwin.h"

#include <QAction>
#include <QMenu>
#include <cctype>

#include "AuthoringTools.h"
#include "TagText.h"
#include "authoring/krvcss.h"
#include "engine/VeEditP.h"
#include "engine/attrtab.h"
#include "engine/parsutil.h"
#include "platform/Classes.h"
#include "platform/Dialogs.h"
#include "platform/Win1252.h"

namespace {

// Shown by OpenStyleSheet when asked to report and no style sheet is found.
const char* const kNoStyleSheet = "No style sheet open";

}  // namespace

// Each style-sheet command is enabled by whether the tool functions it calls are present, so a
// command whose dialog is missing stays greyed.
void TMDIChild::EnableStyleSheetItems() {
    const TAuthoringTools& tools = AuthoringTools();
    // Without its dialog in this build a command stays disabled.
    Item(QStringLiteral("Elementfromstylesheet1"))->setEnabled(tools.FindStyleSheet && tools.ChooseStyleElement);
    Item(QStringLiteral("AddStyleClass1"))->setEnabled(tools.FindStyleSheet && tools.SelectFromList);
    Item(QStringLiteral("Insertstylesheet1"))->setEnabled(bool(tools.ChooseStyleSheetText));
}

// Returns the style sheet found by the FindStyleSheet tool, or null. An error box appears only
// when report is true.
TCSS* TMDIChild::OpenStyleSheet(bool report) const {
    const TAuthoringTools& tools = AuthoringTools();
    TCSS* css = tools.FindStyleSheet ? tools.FindStyleSheet(window()) : nullptr;
    if (!css && report) MessageDlg(kNoStyleSheet, mtError, mbOK);
    return css;
}

void TMDIChild::Elementfromstylesheet1Click() {
    const TAuthoringTools& tools = AuthoringTools();
    TCSS* css = OpenStyleSheet(true);
    if (!css) return;
    if (!tools.ChooseStyleElement) return;
    std::string startTag, element;
    if (!tools.ChooseStyleElement(this, *css, startTag, element)) return;
    // "P.note" stands for the element P.
    element = element.substr(0, element.find('.'));
    if (startTag.empty() || element.empty()) return;
    // Wraps the selection, or the caret, in the chosen start tag and the element's end tag.
    InsertTagPair(startTag, "</" + element + ">");
}

// An existing selection is kept as it is. Otherwise the tag found by TagAtCaret is selected, and
// false means none was found.
bool TMDIChild::SelectTagBeforeCaret() {
    if (Editor->HasSelection()) return true;
    std::string tag;
    size_t start = 0;
    if (!TagAtCaret(tag, start)) return false;
    const TDocumentText doc(Editor->Store());
    Editor->SelectParaRange(doc.At(start), doc.At(start + tag.size()), true);
    return true;
}

std::vector<std::string> TMDIChild::StyleClasses(TCSS& css, const std::string& element) {
    // Selectors name elements in either letter case ("P.note", "p.note").
    std::vector<std::string> classes;
    // Class names are collected for the upper-case name first and then the lower-case one. A name
    // already collected is not added again.
    for (const std::string& name : {element, AnsiLowerCase(element)}) {
        TStringList found;
        css.GetClassNames(name, true, found);
        for (int i = 0; i < found.Count(); ++i)
            if (std::find(classes.begin(), classes.end(), found[i]) == classes.end()) classes.push_back(found[i]);
    }
    return classes;
}

void TMDIChild::AddStyleClass1Click() {
    const TAuthoringTools& tools = AuthoringTools();
    TCSS* css = OpenStyleSheet(true);
    if (!css) return;
    if (!tools.SelectFromList || !SelectTagBeforeCaret()) return;
    const std::string text = Editor->SelectedText();
    // Only a start tag takes a class.
    if (text.size() < 2 || text[0] != '<' || !std::isalpha(static_cast<unsigned char>(text[1]))) return;
    THTMLTag tag(text);
    const std::string element = AnsiUpperCase(tag.Name);
    if (!AttributeAppliesTo("CLASS", element)) {
        MessageDlg("Can not add CLASS attribute to " + element + " element", mtError, mbOK);
        return;
    }
    const std::vector<std::string> classes = StyleClasses(*css, element);
    std::string choice;
    // Cancelling, or choosing nothing, leaves the tag unchanged.
    if (!tools.SelectFromList(this, "Add Style Class for " + element, "Select class:", classes, choice) || choice.empty())
        return;
    // The class is written as chosen, and the rebuilt tag then replaces the selected one.
    tag.SetAttrValue("CLASS", choice);
    InsertText(tag.GetText());
}

void TMDIChild::Insertstylesheet1Click() {
    const TAuthoringTools& tools = AuthoringTools();
    if (!tools.ChooseStyleSheetText) return;
    std::vector<std::string> lines;
    bool intoHead = false;
    // The style sheet may be null here, because no error is reported when none is open.
    if (!tools.ChooseStyleSheetText(this, OpenStyleSheet(false), lines, intoHead)) return;
    // The rules are wrapped in an HTML comment inside the STYLE element, with "\r\n" after every
    // line.
    std::string block = "<STYLE TYPE=\"text/css\">\r\n<!-- /* Hide from browsers that do not understand CSS */\r\n";
    for (const std::string& line : lines) block += line + "\r\n";
    block += "-->\r\n</STYLE>\r\n";
    if (intoHead) {
        TParaList& store = Editor->Store();
        for (int32_t p = 1; p <= store.ParaCount(); ++p) {
            // Each paragraph is searched for "</HEAD>" in any letter case, and the caret goes just
            // before the first one found. Without one, the block goes at the caret.
            const size_t at = AnsiUpperCase(store.ParaText(p)).find("</HEAD>");
            if (at == std::string::npos) continue;
            Editor->MoveCaretToPara(p, static_cast<int32_t>(at) + 1, false, true);
            break;
        }
    }
    InsertText(block);
}
