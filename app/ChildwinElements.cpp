// The document window's element dialog commands: each reads the selected tag of its element,
// fills its dialog and writes the rebuilt tag back (or inserts a new element); document
// properties, the image map, and the table and form designers.

#include <QAction>
#include <cstring>

#include "AuthoringTools.h"
#include "Childwin.h"
#include "DocumentHost.h"
#include "TagText.h"
#include "authoring/TableText.h"
#include "authoring/TagBuild.h"
#include "authoring/krvcss.h"
#include "authoring/ui/InsertURL.h"
#include "authoring/ui/TagDlgs.h"
#include "engine/parsutil.h"
#include "platform/Classes.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

namespace {

// The attributes each dialog shows; an edited tag's other attributes are carried through.
const std::vector<std::string> kHRAttrs{"ALIGN", "CLEAR", "SIZE", "WIDTH", "NOSHADE"};
const std::vector<std::string> kParagraphAttrs{"ALIGN", "CLASS", "CLEAR", "NOWRAP"};
const std::vector<std::string> kFontAttrs{"SIZE", "COLOR", "FACE"};
const std::vector<std::string> kMarqueeAttrs{"ALIGN",       "BEHAVIOR", "BEHAVIOUR", "DIRECTION", "SCROLLAMOUNT", "SCROLLDELAY",
                                             "LOOP",        "HEIGHT",   "WIDTH",     "VSPACE",    "HSPACE",       "BGCOLOR"};
const std::vector<std::string> kSpacerAttrs{"TYPE", "SIZE", "ALIGN", "WIDTH", "HEIGHT"};
const std::vector<std::string> kMultiColAttrs{"COLS", "GUTTER", "WIDTH"};
const std::vector<std::string> kVideoAttrs{"DYNSRC", "START", "CONTROLS", "LOOP", "LOOPDELAY"};
const std::vector<std::string> kInputAttrs{"TYPE", "NAME", "SIZE", "VALUE", "MAXLENGTH", "CHECKED"};
const std::vector<std::string> kScriptAttrs{"LANGUAGE"};
const std::vector<std::string> kLinkAttrs{"HREF", "TARGET"};
const std::vector<std::string> kEmbedAttrs{"SRC"};
const std::vector<std::string> kBodyAttrs{"BACKGROUND", "BGPROPERTIES", "BGCOLOR", "TEXT", "LINK", "VLINK", "ALINK"};

const char* const kCRLF = "\r\n";

// Where a tag or element lies in a text: [Start, End).
using TSpan = TTextSpan;

// The first start tag of Element (upper case) in the text for which Wanted holds, from the start;
// with Through, up to the end of the element's end tag.
template <class Wanted>
TSpan FindTagIf(const TDocumentText& doc, const std::string& element, Wanted wanted, const char* through = nullptr) {
    for (size_t at = doc.FindStartTag(element, 0); at != std::string::npos; at = doc.FindStartTag(element, at + 1)) {
        const size_t close = doc.Text.find('>', at);
        if (close == std::string::npos) return {};
        if (!wanted(doc.Text.substr(at, close - at + 1))) continue;
        if (!through) return {at, close + 1};
        const size_t end = doc.Upper.find(through, close);
        if (end == std::string::npos) return {};
        return {at, end + std::strlen(through)};
    }
    return {};
}

TSpan FindTag(const TDocumentText& doc, const std::string& element, const char* through = nullptr) {
    return FindTagIf(doc, element, [](const std::string&) { return true; }, through);
}

TSpan FindText(const TDocumentText& doc, const std::string& upperText) {
    const size_t at = doc.Upper.find(upperText);
    return at == std::string::npos ? TSpan{} : TSpan{at, at + upperText.size()};
}

}  // namespace

// --- the common road ----------------------------------------------------------------------------

void TMDIChild::RunElementDialog(const std::string& Element, const std::vector<std::string>& Known,
                                 const TElementDialog& Dialog, bool PairUnlessEditing) {
    // With no selection the dialog gets an empty tag and builds a new element to insert at the
    // caret.
    const std::string sel = Editor->HasSelection() ? Editor->SelectedText() : std::string();
    // Only a selection that is exactly one tag of this element counts as an edit. Any other
    // selection is passed on as an empty tag, and the result replaces that selection.
    const bool editing = IsSingleTagOf(sel, Element);
    TTagDialogResult result;
    // The dialog returns false when cancelled, and then nothing in the editor changes.
    if (!Dialog(editing ? sel : std::string(), result)) return;
    // An edited tag is replaced by the new start tag alone.
    if (editing && PairUnlessEditing) {
        // Dropping the end text and the trailing CR/LF lets the new start tag replace only the
        // selected start tag. The element's content and its existing end tag then stay in place
        // instead of being doubled.
        result.EndText.clear();
        while (!result.Text.empty() && (result.Text.back() == '\n' || result.Text.back() == '\r')) result.Text.pop_back();
    }
    // The merge is done only when the result is itself a single tag of the same element.
    // Attributes of the old tag that are not in Known then survive the edit.
    if (editing && result.EndText.empty() && IsSingleTagOf(result.Text, Element))
        result.Text = KeepOtherAttributes(sel, result.Text, Known);
    // An empty end text means a single tag. Otherwise the start and end text are inserted as a
    // pair.
    if (result.EndText.empty())
        InsertText(result.Text);
    else
        InsertTagPair(result.Text, result.EndText);
}

void TMDIChild::HRwithOptions1Click() {
    // The HR dialog gets this window and the selected HR tag, if any.
    RunElementDialog("HR", kHRAttrs, [this](const std::string& tag, TTagDialogResult& r) { return EditHRTag(this, tag, r); });
}

void TMDIChild::ParagraphDialog(const std::string& Element, const std::string& Caption) {
    // The classes of the open style sheet for this element and for every element.
    TCSS* css = OpenStyleSheet(false);
    // When OpenStyleSheet returns null (no sheet open), the dialog gets no classes to offer.
    const std::vector<std::string> classes = css ? StyleClasses(*css, Element) : std::vector<std::string>();
    // The lambda captures by reference. This holds because RunElementDialog calls it before
    // ParagraphDialog returns.
    RunElementDialog(Element, kParagraphAttrs, [&](const std::string& tag, TTagDialogResult& r) {
        return EditParagraphTag(this, Element, Caption, classes, tag, r);
    });
}

void TMDIChild::ParagraphContainer1Click() { ParagraphDialog("P", "Paragraph"); }
void TMDIChild::Division1Click() { ParagraphDialog("DIV", "Division"); }
void TMDIChild::Span1Click() { ParagraphDialog("SPAN", "Span"); }

void TMDIChild::FontDialog(const std::string& Element) {
    // One dialog serves FONT and BASEFONT; Element tells it which tag to build.
    RunElementDialog(Element, kFontAttrs,
                     [&](const std::string& tag, TTagDialogResult& r) { return EditFontTag(this, Element, tag, r); });
}

void TMDIChild::FontSize1Click() { FontDialog("FONT"); }
void TMDIChild::BaseFontSize1Click() { FontDialog("BASEFONT"); }

void TMDIChild::Marquee1Click() {
    RunElementDialog("MARQUEE", kMarqueeAttrs,
                     [this](const std::string& tag, TTagDialogResult& r) { return EditMarqueeTag(this, tag, r); });
}

void TMDIChild::Spacer1Click() {
    RunElementDialog("SPACER", kSpacerAttrs,
                     [this](const std::string& tag, TTagDialogResult& r) { return EditSpacerTag(this, tag, r); });
}

void TMDIChild::MultipleColumns1Click() {
    RunElementDialog("MULTICOL", kMultiColAttrs,
                     [this](const std::string& tag, TTagDialogResult& r) { return EditMultiColTag(this, tag, r); });
}

void TMDIChild::Video1Click() {
    // Only a picture tag with a video is the dialog's to edit.
    RunElementDialog("IMG", kVideoAttrs, [this](const std::string& tag, TTagDialogResult& r) {
        // A selected IMG without DYNSRC still counts as an edit, so the selection is replaced. Its
        // attributes outside kVideoAttrs are carried into the result when that result is a single
        // IMG tag.
        return EditVideoTag(this, TagHasAttribute(tag, "DYNSRC") ? tag : std::string(), r);
    });
}

void TMDIChild::EmbedOLEobjectNetscape1Click() {
    RunElementDialog("EMBED", kEmbedAttrs, [](const std::string& tag, TTagDialogResult& r) {
        // The file dialog stands in for a tag dialog. Its starting file name is the SRC of the
        // selected EMBED, or empty for a new one.
        TFileDialogOptions o;
        o.Title = "Embed OLE Object";
        o.Filter = "All files (*.*)|*.*";
        o.FileName = tag.empty() ? std::string() : ReadAttr(tag, "SRC");
        if (!OpenFileDialog(o)) return false;
        // The result carries SRC alone and no end text, so it is inserted as a single tag.
        r = TTagDialogResult{BuildStartTag("EMBED", {{"SRC", o.FileName}}), ""};
        return true;
    });
}

void TMDIChild::Script1Click() {
    RunElementDialog("SCRIPT", kScriptAttrs,
                     [this](const std::string& tag, TTagDialogResult& r) { return EditScriptTag(window(), tag, r); });
}

void TMDIChild::JavaApplet1Click() {
    // An empty attribute list is passed, so no attribute counts as shown by the dialog when other
    // attributes are carried over.
    RunElementDialog("APPLET", {}, [this](const std::string& tag, TTagDialogResult& r) { return EditAppletTag(this, tag, r); });
}

void TMDIChild::Input1Click() {
    RunElementDialog("INPUT", kInputAttrs, [this](const std::string& tag, TTagDialogResult& r) { return EditInputTag(this, tag, r); });
}

void TMDIChild::TextArea1Click() {
    // Passing true makes an edit replace only the TEXTAREA start tag, leaving its content and end
    // tag alone.
    RunElementDialog(
        "TEXTAREA", {"ROWS", "COLS"},
        [this](const std::string& tag, TTagDialogResult& r) { return EditTextAreaTag(this, tag, r); }, true);
}

void TMDIChild::Select1Click() {
    // The selected tag is ignored; the dialog always builds a whole SELECT block anew.
    RunElementDialog("SELECT", {}, [this](const std::string&, TTagDialogResult& r) { return EditSelectBlock(this, r); });
}

void TMDIChild::Link2Click() {
    RunElementDialog(
        "A", kLinkAttrs,
        [this](const std::string& tag, TTagDialogResult& r) {
            std::string start;
            // EditLink fills only the start tag; the end tag is added here.
            if (!EditLink(this, tag, start)) return false;
            // For a new link the pair is inserted with "</A>". For an edit, PairUnlessEditing
            // drops it so only the start tag is replaced.
            r = TTagDialogResult{start, "</A>"};
            return true;
        },
        true);
}

// --- document properties ------------------------------------------------------------------------

void TMDIChild::DocumentProperties1Click() {
    const TAuthoringTools& tools = AuthoringTools();
    // Without the tool there is nothing to do; EnableToolItems keeps the command disabled in that
    // case.
    if (!tools.EditDocumentProperties) return;
    TDocumentProperties in, out;
    {
        // The current state is read in a block of its own, before any edit is made to the text.
        const TDocumentText doc(Editor->Store());
        // The FRAMESET test matches anywhere in the text, including inside comments.
        in.Frameset = doc.Upper.find("<FRAMESET") != std::string::npos;
        if (const TSpan t = FindText(doc, "<!DOCTYPE"); t.Found()) {
            const size_t close = doc.Text.find('>', t.Start);
            // A DOCTYPE with no closing '>' is taken to the end of the text.
            in.DocType = doc.Text.substr(t.Start, close == std::string::npos ? std::string::npos : close - t.Start + 1);
        }
        // The head is taken whole, from the HEAD start tag through "</HEAD>". It is left empty
        // when either of the two is missing.
        if (const TSpan h = FindTag(doc, "HEAD", "</HEAD>"); h.Found()) in.Head = doc.Text.substr(h.Start, h.End - h.Start);
        // A frameset document gets no BODY tag, so the dialog is given none.
        if (!in.Frameset)
            if (const TSpan b = FindTag(doc, "BODY"); b.Found()) in.BodyTag = doc.Text.substr(b.Start, b.End - b.Start);
    }
    // The caret goes to the first line before the dialog. A part that the text lacks is then
    // inserted at the caret, at the top of the document.
    Editor->MoveCaretToPara(1, 1, false, true);
    if (!tools.EditDocumentProperties(this, in, out)) return;

    // The editor paints again once the head is written, whatever happens.
    struct TPaintPause {
        // Painting is switched off until `pause` leaves scope. The destructor turns it back on and
        // repaints, also when an exception leaves early.
        explicit TPaintPause(QWidget* w) : W(w) { W->setUpdatesEnabled(false); }
        ~TPaintPause() {
            W->setUpdatesEnabled(true);
            W->update();
        }
        QWidget* W;
    } pause(Editor->viewport());
    // Each part replaces the one the text has, or goes in at the caret on a line of its own.
    const auto put = [this](const auto& find, const std::string& text, bool lineAfter = false) {
        const TDocumentText doc(Editor->Store());
        const TSpan s = find(doc);
        if (s.Found()) {
            Editor->SelectParaRange(doc.At(s.Start), doc.At(s.End), true);
            InsertTextBuf(text);
        } else if (lineAfter) {
            InsertTextBuf(text + kCRLF);
        } else {
            InsertTextBuf(kCRLF + text);
        }
    };
    const auto meta = [](const char* name) {
        return [name](const TDocumentText& doc) {
            // META tags are matched by their NAME attribute, compared with SameText, so letter
            // case does not matter.
            return FindTagIf(doc, "META", [name](const std::string& tag) { return SameText(TagAttributeValue(tag, "NAME"), name); });
        };
    };
    // A DOCTYPE is written only when the dialog returned one; otherwise the existing one stays as
    // it is.
    if (!out.DocType.empty())
        put([](const TDocumentText& doc) {
                const TSpan t = FindText(doc, "<!DOCTYPE");
                const size_t close = t.Found() ? doc.Text.find('>', t.Start) : std::string::npos;
                // A DOCTYPE without '>' counts as not found, so the new one goes in at the caret
                // instead of replacing it.
                return close == std::string::npos ? TSpan{} : TSpan{t.Start, close + 1};
            },
            out.DocType, true);
    // The parts are written in this order, head start tag through "</HEAD>". Missing ones
    // therefore follow one another from the caret in document order.
    put([](const TDocumentText& doc) { return FindTag(doc, "HEAD"); }, "<HEAD>");
    // The title is always written, even when it is empty.
    put([](const TDocumentText& doc) { return FindTag(doc, "TITLE", "</TITLE>"); }, "<TITLE>" + out.Title + "</TITLE>");
    // The generator META is rewritten on every run, whatever the dialog returned.
    put(meta("Generator"), "<META NAME=\"Generator\" CONTENT=\"Velmora Pro 3.0\">");
    const std::pair<const char*, const std::string*> metas[] = {
        {"Keywords", &out.Keywords}, {"Description", &out.Description}, {"Author", &out.Author}, {"Owner", &out.Owner}};
    // An empty value leaves any existing META of that name untouched rather than removing it.
    for (const auto& [name, value] : metas)
        if (!value->empty())
            put(meta(name), std::string("<META NAME=\"") + name + "\" CONTENT=\"" + EncodeAttrValue(*value) + "\">");
    if (!out.BGSoundTag.empty()) put([](const TDocumentText& doc) { return FindTag(doc, "BGSOUND"); }, out.BGSoundTag);
    if (!out.StyleSheet.empty())
        put(
            [](const TDocumentText& doc) {
                // Only a LINK whose REL is STYLESHEET (any case) is replaced; other LINK tags
                // stay.
                return FindTagIf(doc, "LINK",
                               [](const std::string& tag) { return SameText(TagAttributeValue(tag, "REL"), "STYLESHEET"); });
            },
            "<LINK REL=\"STYLESHEET\" TYPE=\"text/css\" HREF=\"" + EncodeAttrValue(out.StyleSheet) + "\">");
    put([](const TDocumentText& doc) { return FindText(doc, "</HEAD>"); }, "</HEAD>");

    const auto toEnd = [this] {
        TParaList& store = Editor->Store();
        // The position one past the length of the last paragraph puts the caret after its last
        // character.
        Editor->MoveCaretToPara(store.ParaCount(), store.ParaLength(store.ParaCount()) + 1, false, true);
    };
    if (!in.Frameset && !out.BodyTag.empty()) {
        // The BODY tag's attributes the dialog does not show (ONLOAD, CLASS ...) stay.
        const std::string body = in.BodyTag.empty() ? out.BodyTag : KeepOtherAttributes(in.BodyTag, out.BodyTag, kBodyAttrs);
        put([](const TDocumentText& doc) { return FindTag(doc, "BODY"); }, body, true);
        const TDocumentText doc(Editor->Store());
        // A missing BODY end tag goes just before "</HTML>" if there is one. Otherwise both end
        // tags are appended at the end of the text.
        if (doc.Upper.find("/BODY") == std::string::npos) {
            if (const TSpan html = FindText(doc, "</HTML>"); html.Found()) {
                Editor->SelectParaRange(doc.At(html.Start), doc.At(html.End), true);
                InsertTextBuf(std::string("</BODY>") + kCRLF + "</HTML>");
            } else {
                toEnd();
                InsertTextBuf(std::string(kCRLF) + "</BODY>" + kCRLF);
                InsertTextBuf(std::string(kCRLF) + "</HTML>");
            }
        }
    }
    {
        const TDocumentText doc(Editor->Store());
        if (doc.FindStartTag("HTML", 0) == std::string::npos) {
            Editor->MoveCaretToPara(std::min(2, Editor->Store().ParaCount()), 1, false, true);
            InsertTextBuf(std::string("<HTML>") + kCRLF);
        }
    }
    // This check runs on a fresh snapshot so it sees the "</HTML>" that the BODY step may have
    // added.
    if (TDocumentText(Editor->Store()).Upper.find("/HTML") == std::string::npos) {
        toEnd();
        InsertTextBuf(std::string(kCRLF) + "</HTML>");
    }
    // The caret ends after the BODY line, and the preview is redrawn with the new head.
    MoveAfterBody();
    RefreshPreview();
}

// --- the image map ------------------------------------------------------------------------------

void TMDIChild::MapEditor1Click() {
    const TAuthoringTools& tools = AuthoringTools();
    if (!tools.EditImageMap) return;
    TImageMapRequest request;
    std::vector<std::string> unread;
    TSpan map;
    const std::string sel = Editor->HasSelection() ? Editor->SelectedText() : std::string();
    // An existing map is read only when the selection is exactly its MAP start tag. Otherwise the
    // dialog starts empty and a new map is inserted.
    if (IsSingleTagOf(sel, "MAP")) {
        const TDocumentText doc(Editor->Store());
        // Start is where the selected start tag begins and tagEnd where it ends; both are offsets
        // into doc's text.
        const size_t start = doc.Offset(Editor->SelBegin()), tagEnd = doc.Offset(Editor->SelEnd());
        const size_t end = doc.Upper.find("</MAP>", tagEnd);
        if (end == std::string::npos) {
            MessageDlg("Cannot Find a </MAP> tag for this map", mtError, mbOK);
            return;
        }
        // Another MAP start tag before this end tag means a nested or unclosed map, so no span can
        // be trusted.
        if (doc.FindStartTag("MAP", tagEnd) < end) {
            MessageDlg("<MAP> and  </MAP> tags for this map do not match up", mtError, mbOK);
            return;
        }
        // Adding 6, the length of "</MAP>", makes the span end after the end tag.
        map = TSpan{start, end + 6};
        const TMapAreas areas = ReadMapElement(doc.Text.substr(map.Start, map.End - map.Start));
        // Each read error is shown, but the dialog still opens with whatever areas were read.
        for (const std::string& e : areas.Errors) MessageDlg(e, mtError, mbOK);
        request.MapName = areas.Name;
        request.DefaultUrl = areas.DefaultUrl;
        for (const TMapAreas::TArea& a : areas.Areas) {
            TImageMapArea area;
            area.Circle = a.Circle;
            // A circle has three coordinates (centre and radius); any other area is read as a
            // rectangle with four.
            area.X1 = a.Coords[0];
            area.Y1 = a.Coords[1];
            if (a.Circle)
                area.R = a.Coords[2];
            else {
                area.X2 = a.Coords[2];
                area.Y2 = a.Coords[3];
            }
            area.Url = a.Url;
            area.Target = a.Target;
            request.Areas.push_back(area);
        }
        // Lines the reader did not understand are kept and written back with the new map.
        unread = areas.Unread;
        // The picture that uses the map: from the map on, then from the start of the text.
        const std::string wanted = "#" + AnsiUpperCase(areas.Name);
        std::string src;
        bool found = false;
        // The first pass finds pictures after the map. The second, from offset 0, covers the whole
        // text, so a picture anywhere is found; once `found` is set, both loops stop.
        for (size_t from : {start, size_t(0)}) {
            for (size_t at = doc.Upper.find("USEMAP=", from); !found && at != std::string::npos;
                 at = doc.Upper.find("USEMAP=", at + 1)) {
                // The tag holding USEMAP= is taken from the nearest '<' before it to the nearest
                // '>' after it.
                const size_t open = doc.Text.rfind('<', at), close = doc.Text.find('>', at);
                if (open == std::string::npos || close == std::string::npos) continue;
                const std::string tag = doc.Text.substr(open, close - open + 1);
                if (AnsiUpperCase(TagAttributeValue(tag, "USEMAP")) != wanted) continue;
                src = TagAttributeValue(tag, "SRC");
                found = true;
            }
            if (found) break;
        }
        // A missing picture is reported but does not stop the editor. A matching picture without
        // SRC leaves PictureFile unset.
        if (!found)
            MessageDlg("Error: can not find an image tag with USEMAP=\"#" + areas.Name + "\"", mtError, mbOK);
        else if (!src.empty())
            request.PictureFile = PictureFileOfSrc(src);
    }
    std::vector<std::string> lines;
    if (!tools.EditImageMap(this, request, lines)) return;
    TWaitCursor wait;
    // For an edited map, its old span is selected through "</MAP>", so the new element replaces
    // the whole of it.
    if (map.Found()) {
        // The whole old element goes, through its end tag.
        const TDocumentText doc(Editor->Store());
        Editor->SelectParaRange(doc.At(map.Start), doc.At(map.End), true);
    }
    InsertText(MapElementText(lines, unread));
}

// --- the designers ------------------------------------------------------------------------------

void TMDIChild::TableWiz1Click() {
    const TAuthoringTools& tools = AuthoringTools();
    if (!tools.DesignTable) return;
    std::string table;
    if (Editor->HasSelection()) {
        const std::string sel = Editor->SelectedText();
        // SelectTable is expected to widen the selection to the whole table. When it returns false
        // the tags did not pair up and nothing happens.
        if (IsSingleTagOf(sel, "TABLE") && !SelectTable()) {
            MessageDlg("Table is invalid (<TABLE> tags and </TABLE> tags do not match.", mtError, mbOK);
            return;
        }
        // The selection is read again because SelectTable may have changed it.
        table = Editor->SelectedText();
        // Other text is no table to read: the new table goes in after it.
        if (AnsiUpperCase(table).compare(0, 6, "<TABLE") != 0) {
            table.clear();
            const TParaPos end = Editor->SelEnd();
            Editor->MoveCaretToPara(end.Para, end.Pos, false, true);
        }
    }
    std::string result;
    if (!tools.DesignTable(this, table, result)) return;
    // The designed table replaces the selected table, or goes in at the caret.
    InsertText(result);
}

void TMDIChild::FormWiz1Click() {
    const TAuthoringTools& tools = AuthoringTools();
    if (!tools.DesignForm) return;
    std::vector<std::string> lines;
    if (!tools.DesignForm(this, lines)) return;
    TWaitCursor wait;
    std::string text;
    // Every line, the last one included, ends with "\n": lines "a" and "b" give "a\nb\n".
    for (const std::string& line : lines) text += line + "\n";
    InsertText(text);
}

void TMDIChild::EnableToolItems() {
    const TAuthoringTools& tools = AuthoringTools();
    // A designer that is not in this build keeps its command disabled.
    Item(QStringLiteral("DocumentProperties1"))->setEnabled(bool(tools.EditDocumentProperties));
    Item(QStringLiteral("MapEditor1"))->setEnabled(bool(tools.EditImageMap));
    Item(QStringLiteral("TableWiz1"))->setEnabled(bool(tools.DesignTable));
    Item(QStringLiteral("FormWiz1"))->setEnabled(bool(tools.DesignForm));
}
