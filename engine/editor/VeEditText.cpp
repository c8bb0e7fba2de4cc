// The editor's text interface for other windows: lines, paragraphs, caret, selection, insertion,
// search and the modified flag.

#include "VeEdit.h"
#include "engine/VeExcpt.h"

void TVeCustomEditor::SetModified(bool Value) {
    TParaList& s = Store();
    const bool changed = s.Modified() != Value;
    s.SetModified(Value);
    if (!Value) s.UndoBuffer().MarkAllModified();
    if (!changed) return;
    for (TParaView* v : s.Views())
        if (auto* e = dynamic_cast<TVeCustomEditor*>(v)) e->InvalidateAll();
}
