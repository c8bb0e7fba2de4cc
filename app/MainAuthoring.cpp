// The main window's service that shows a position in a document (syntax check results), and
// the date and time command.
#include <algorithm>

#include "AuthoringTools.h"
#include "Childwin.h"
#include "Main.h"

void TMainForm::GotoEditorPosition(TVeHtmlEditor* editor, int para, int pos) {
    if (!editor) return;
    const std::vector<TMDIChild*> docs = DocumentWindows();
    if (std::none_of(docs.begin(), docs.end(), [editor](TMDIChild* d) { return d->Editor == editor; })) return;
    int32_t line = std::clamp<int32_t>(para, 1, std::max<int32_t>(1, editor->GetParaCount()));
    int32_t col = std::max<int32_t>(pos, 1);
    editor->ParaPosToLineCol(line, col);
    editor->MarkedLine = line;
    editor->SetCaretPosition(line, col);
    if (line >= editor->GetTopLine() + editor->GetVisibleRows() - 1) editor->SetTopLine(editor->GetTopLine() + 1);
    editor->viewport()->update();
    editor->setFocus();
}

void TMainForm::InsertCurrentDateTime1Click() {
    if (!ActiveDocumentWindow() || !AuthoringTools().ChooseDateTime) return;
    std::string line;
    if (AuthoringTools().ChooseDateTime(this, line)) InsertAtCaret(line);
}
