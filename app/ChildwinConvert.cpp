// The document window's text conversions: removing tags, characters to entities and back, and
// automatic paragraph tags.

#include "Childwin.h"
#include "DocumentHost.h"
#include "FindDialogs.h"
#include "TagText.h"
#include "authoring/ui/TagDlgs.h"
#include "engine/EntTab.h"
#include "engine/Setup.h"
#include "engine/Stuff.h"
#include "engine/VeEditP.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"

namespace {

// The confirmation of one replacement: true to replace; All also ends the questions; Cancel
// is not offered.
bool ConfirmReplacement(bool& confirming, const std::string& text) {
    // Without confirmation every replacement goes ahead. All returns true and turns the questions
    // off for the rest of the run; No returns false.
    if (!confirming) return true;
    const int answer = MessageDlg(text, mtConfirmation, mbYesNoAll);
    if (answer == mrAll) confirming = false;
    return answer == mrYes || answer == mrAll;
}

// "Characters Converted: 3", or "No Characters Converted." for none.
void ReportConverted(int count, const std::string& what) {
    if (count > 0)
        MessageDlg(what + " Converted: " + std::to_string(count), mtInformation, mbOK);
    else
        MessageDlg("No " + what + " Converted.", mtInformation, mbOK);
}

void NotFound(const std::string& text) { MessageDlg("Search string '" + text + "' not found", mtInformation, mbOK); }

}  // namespace

// --- search and replace -------------------------------------------------------------------------

void TMDIChild::Replace1Click() {
    TDocumentHost* host = Host();
    if (!host) return;
    const TFindRequest shown = host->ShowReplaceDialog();
    // Only match case and whole word are kept from the dialog. Every other option bit, direction
    // and replace bits included, is cleared.
    SearchOptions = (shown.MatchCase ? soMatchCase : 0) | (shown.WholeWord ? soWholeWords : 0);
}

void TMDIChild::FindDialog1Find(const TFindRequest& request) {
    // Assigning the options clears both replace bits, so this runs a search alone.
    SearchOptions = (request.Down ? 0 : soBackwards) | (request.MatchCase ? soMatchCase : 0) |
                    (request.WholeWord ? soWholeWords : 0);
    if (!Editor->SearchText(request.FindText, SearchOptions)) NotFound(request.FindText);
    // Only a search from the replace dialog stores its text in the host, where Find Next reads it.
    if (request.FromReplace)
        if (TDocumentHost* host = Host()) host->FindDialogText() = request.FindText;
}

void TMDIChild::FindNext1Click() {
    TDocumentHost* host = Host();
    if (!host) return;
    const std::string text = host->FindDialogText();
    // With no earlier search text, Find Next opens the dialog instead.
    if (text.empty()) {
        Replace1Click();  // nothing searched yet: ask for it
        return;
    }
    // Find Next keeps the direction, case and whole-word bits of the last search but never
    // replaces.
    SearchOptions &= static_cast<uint8_t>(~(soReplaceOne | soReplaceAll));
    if (!Editor->SearchText(text, SearchOptions)) NotFound(text);
}

void TMDIChild::ReplaceDialog1Replace(const TFindRequest& request) {
    // Replace All leaves any replace-one bit as it is; a single replace sets replace-one and
    // clears replace-all.
    if (request.ReplaceAll)
        SearchOptions |= soReplaceAll;
    else
        SearchOptions = static_cast<uint8_t>((SearchOptions | soReplaceOne) & ~soReplaceAll);
    // With an empty replacement text nothing runs, although the option bits above have already
    // changed.
    if (request.ReplaceText.empty()) return;
    // A result of -1 means the search text was not found.
    if (Editor->Replace(request.FindText, request.ReplaceText, SearchOptions) == -1) NotFound(request.FindText);
}

// --- conversions --------------------------------------------------------------------------------

void TMDIChild::RemoveHTMLTags1Click() {
    if (!Editor->HasSelection()) {
        MessageDlg("No text selected", mtWarning, mbOK);
        return;
    }
    // The wait cursor stays up while the tags are stripped and the text is inserted.
    const TWaitCursor busy;
    InsertPlain(StripTags(Editor->SelectedText()));
}

void TMDIChild::RemoveHTMLTag1Click() {
    if (!Editor->HasSelection()) {
        MessageDlg("No text selected", mtWarning, mbOK);
        return;
    }
    std::string name;
    if (!InputQuery("Remove HTML Tag", "Enter tag (e.g. \"IMG\"):", name)) return;
    // The size check comes after the name is asked for. A selection of 63999 characters passes;
    // one of 64000 or more is refused.
    if (Editor->GetSelTextLen() + 1 > 64000) {
        ShowMessage("Selection too big");
        return;
    }
    InsertPlain(RemoveTagsNamed(Editor->SelectedText(), name));
}

void TMDIChild::ConvertCharacterstoEntities1Click() {
    bool confirming = MessageDlg("Confirm each replacement?", mtConfirmation, mbYesNo) == mrYes;
    int count = 0;
    TParaList& store = Editor->Store();
    // The paragraph text and length are read again at each position, because every replacement
    // lengthens the paragraph. Characters below 161 are never converted.
    for (int32_t para = 1; para <= store.ParaCount(); ++para) {
        for (int32_t pos = 1; pos <= store.ParaLength(para); ++pos) {
            const std::string line = store.ParaText(para);
            const auto c = static_cast<unsigned char>(line[static_cast<size_t>(pos - 1)]);
            if (c < 161) continue;
            const std::string entity = EntityNameOf(c);
            const std::string ch(1, static_cast<char>(c));
            if (entity.empty()) {
                MessageDlg("No Entity for this Character: " + ch, mtInformation, mbOK);
                continue;
            }
            // The character is selected before the question so the user sees it, and InsertPlain
            // then replaces that selection.
            Editor->SelectParaRange(TParaPos{para, pos}, TParaPos{para, pos + 1}, true);
            if (!ConfirmReplacement(confirming, "Replace " + ch + " with " + entity + " ?")) continue;
            InsertPlain(entity);
            // This moves pos onto the entity's last character, so the loop's ++pos resumes after
            // it. For an 8-character entity at pos 5, pos becomes 12 and then 13.
            pos += static_cast<int32_t>(entity.size()) - 1;
            ++count;
        }
    }
    ReportConverted(count, "Characters");
}

void TMDIChild::ConvertEntitiestoCharacters1Click() {
    bool confirming = MessageDlg("Confirm each replacement?", mtConfirmation, mbYesNo) == mrYes;
    int count = 0;
    TParaList& store = Editor->Store();
    for (int32_t para = 1; para <= store.ParaCount(); ++para) {
        // FindNextEntity gives start and an exclusive end (the substr length is end - start); from
        // is where the next search begins.
        size_t from = 0, start = 0, end = 0;
        while (true) {
            const std::string line = store.ParaText(para);
            if (!FindNextEntity(line, from, start, end)) break;
            from = end;
            const std::string entity = line.substr(start, end - start);
            const int code = EntityCharacter(entity);
            if (code < 0) continue;  // kept as written
            const auto first = static_cast<int32_t>(start) + 1;
            // Editor positions count from 1, so offsets start..end become start + 1..end + 1. The
            // entity stays selected, even when it is unknown.
            Editor->SelectParaRange(TParaPos{para, first}, TParaPos{para, static_cast<int32_t>(end) + 1}, true);
            if (code == 0) {
                MessageDlg("Unknown Entity: " + entity, mtInformation, mbOK);
                continue;
            }
            const std::string ch(1, static_cast<char>(code));
            if (!ConfirmReplacement(confirming, "Replace " + entity + " with " + ch + " ?")) continue;
            InsertPlain(ch);
            // This resumes right after the inserted character, so that character is not scanned
            // again. For "a&amp;b", the entity at 1..6 becomes one character at 1, and the scan
            // goes on from 2.
            from = start + 1;
            ++count;
        }
    }
    ReportConverted(count, "Entities");
}

void TMDIChild::AutoParagraphFormat1Click() {
    if (!Editor->HasSelection()) {
        MessageDlg("No Text Selected", mtInformation, mbOK);
        return;
    }
    const int mode = MessageDlg("Confirm paragraph Tag Insertions?", mtConfirmation, mbYesNoCancel);
    if (mode == mrCancel) return;
    const bool asking = mode == mrYes;
    TParaList& store = Editor->Store();
    const int32_t first = Editor->SelBegin().Para, last = Editor->SelEnd().Para;
    // Each paragraph from the selection's first up to, but not including, its last is examined. A
    // non-empty paragraph followed by an empty one gets "<P>" at its end. Because para < last,
    // para + 1 always exists.
    for (int32_t para = first; para < last; ++para) {
        if (store.ParaLength(para) == 0 || store.ParaLength(para + 1) != 0) continue;
        const int32_t end = store.ParaLength(para) + 1;
        if (asking) {
            Editor->SelectParaRange(TParaPos{para, 1}, TParaPos{para, end}, true);
            const int answer = MessageDlg("Insert Paragraph Tag?", mtConfirmation, mbYesNoCancel);
            // Cancel ends the whole run; No skips only this paragraph.
            if (answer == mrCancel) return;
            if (answer != mrYes) continue;
        }
        Editor->SelectParaRange(TParaPos{para, end}, TParaPos{para, end}, true);
        InsertText("<P>");
    }
}

void TMDIChild::IntelligentTagInsert1Click() {
    TIntelliTagOptions options;
    if (!AskIntelliTag(this, options)) return;
    TParaList& store = Editor->Store();
    bool changed = false;
    for (int32_t para = 1; para <= store.ParaCount(); ++para) {
        std::string text;
        // IntelliTagLine supplies the new line only when the dialog's rule matches. The whole
        // paragraph is then selected and replaced.
        if (!IntelliTagLine(store.ParaText(para), options, text)) continue;
        Editor->SelectParaRange(TParaPos{para, 1}, TParaPos{para, store.ParaLength(para) + 1}, true);
        if (options.RequireConfirmation) {
            const int answer = MessageDlg("Insert tags in this line?", mtConfirmation, mbYesNoCancel);
            // Cancel stops the scan, but lines already changed still get the preview refresh
            // below. InsertPlain does not refresh, so the refresh happens once at the end.
            if (answer == mrCancel) break;
            if (answer != mrYes) continue;
        }
        InsertPlain(text);
        changed = true;
    }
    if (changed) RefreshPreview();
}

// --- colour -------------------------------------------------------------------------------------

void TMDIChild::Color1Click() {
    TColor color = clBlack;
    std::string text;
    // Only a non-empty colour text is inserted. InsertPlain applies no tag case and does not
    // refresh the preview.
    if (Setup::PickColor(color, text) && !text.empty()) InsertPlain(text);
}
