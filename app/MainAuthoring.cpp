// The main window's service that shows a position in a document (syntax check results), and
// the date and time command and the frame designer's new frameset document.
#include <algorithm>

#include "AuthoringTools.h"
#include "Childwin.h"
#include "Main.h"

// Puts the caret of an editor at a paragraph and position counted from 1, marks that line and
// gives the editor focus; an editor that belongs to no open document window is ignored.
void TMainForm::GotoEditorPosition(TVeHtmlEditor* editor, int para, int pos) {
    if (!editor) return;
    const std::vector<TMDIChild*> docs = DocumentWindows();
    if (std::none_of(docs.begin(), docs.end(), [editor](TMDIChild* d) { return d->Editor == editor; })) return;
    // The paragraph is pulled into 1 to the paragraph count: 0 becomes 1, and 500 in a
    // 120-paragraph text becomes 120; an empty text still gives 1.
    int32_t line = std::clamp<int32_t>(para, 1, std::max<int32_t>(1, editor->GetParaCount()));
    int32_t col = std::max<int32_t>(pos, 1);
    editor->ParaPosToLineCol(line, col);
    editor->MarkedLine = line;
    editor->SetCaretPosition(line, col);
    // A target on the last visible row or below scrolls the view down one line.
    if (line >= editor->GetTopLine() + editor->GetVisibleRows() - 1) editor->SetTopLine(editor->GetTopLine() + 1);
    editor->viewport()->update();
    editor->setFocus();
}

void TMainForm::InsertCurrentDateTime1Click() {
    if (!ActiveDocumentWindow() || !AuthoringTools().ChooseDateTime) return;
    std::string line;
    if (AuthoringTools().ChooseDateTime(this, line)) InsertAtCaret(line);
}

void TMainForm::FrameDesigner1Click() {
    std::vector<std::string> lines;
    // Nothing opens when the tool is absent or the designer is cancelled; the head lines end in CR
    // LF, the designer's lines in LF.
    if (!AuthoringTools().DesignFrameset || !AuthoringTools().DesignFrameset(this, lines)) return;
    OpenDocument("Untitled", true);
    TMDIChild* doc = ActiveDocumentWindow();
    if (!doc) return;
    std::string text;
    for (const char* head : {"<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 4.0//EN\">", "<HTML>", "<HEAD>",
                             "<TITLE>Document Title</TITLE>",
                             "<META NAME=\"Generator\" CONTENT=\"Velmora Pro 3.0\">", "</HEAD>"})
        text += std::string(head) + "\r\n";
    for (const std::string& line : lines) text += line + "\n";
    InsertAtCaret(text + "\r\n</HTML>");
    doc->MoveAfterBody();
}
