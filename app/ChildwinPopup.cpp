// The document window's context menu (built again at every right click), the attribute menus of
// the tag at the caret, choosing an element to select, and files dropped from the file list.

#include <QAction>
#include <QFontDatabase>
#include <QMenu>

#include "AuthoringTools.h"
#include "Childwin.h"
#include "DocumentHost.h"
#include "TagText.h"
#include "Testbox.h"
#include "authoring/TagBuild.h"
#include "authoring/ui/TagDlgs.h"
#include "engine/MainServices.h"
#include "engine/SetupMgr.h"
#include "engine/attrtab.h"
#include "engine/parsutil.h"
#include "platform/Classes.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

namespace {

// An item of the context menu: it remembers the name of the component it runs.
class TDynamicMenuItem : public QAction {
public:
    // The caption is escaped through MenuText, so an "&" in it shows as itself and never marks a
    // mnemonic.
    TDynamicMenuItem(const std::string& caption, QObject* owner) : QAction(MenuText(caption), owner) {}
    // The command the item runs: the object name given by BuildTagPopup's add helper, or the key
    // value of a custom item.
    std::string ComponentName;

    // A caption as a menu shows it: "&" stands for itself, not for a mnemonic.
    static QString MenuText(const std::string& text) {
        // Doubling makes the menu show one literal ampersand: "Save & Close" becomes "Save &&
        // Close", which displays as "Save & Close".
        return ToQString(text).replace(QLatin1Char('&'), QLatin1String("&&"));
    }
};

// Screen fonts a menu, the rest in "More" submenus.
constexpr int kFontsPerMenu = 25;

}  // namespace

// --- building the menu --------------------------------------------------------------------------

QAction* TMDIChild::FindOwnCommand(const std::string& Name) const {
    // Searches every QAction under this window for a case-insensitive object-name match and
    // returns the first one found, or null.
    const QString n = ToQString(Name);
    for (QAction* a : findChildren<QAction*>()) {
        // Actions that head a submenu are skipped, so a name that matches a menu title never
        // counts as a command.
        if (a->menu() || a->objectName().compare(n, Qt::CaseInsensitive) != 0) continue;
        // The context menu's own items are not commands.
        if (TagPopup && a->parent() && (a->parent() == TagPopup || TagPopup->isAncestorOf(qobject_cast<QWidget*>(a->parent()))))
            continue;
        // Only a plain, named action outside the context menu gets here.
        return a;
    }
    return nullptr;
}

// Runs a custom context-menu item by name at click time: first this window's own command, then the
// host's Window place, then its CustomBar place.
void TMDIChild::RunCustomItem(const std::string& Name) {
    if (QAction* a = FindOwnCommand(Name)) {
        a->trigger();
        return;
    }
    TDocumentHost* host = Host();
    if (!host) return;
    // ClickCommand returns false when the Window place has no such command, and only then is the
    // CustomBar place tried.
    if (!host->ClickCommand(TDocumentHost::TCommandPlace::Window, Name))
        host->ClickCommand(TDocumentHost::TCommandPlace::CustomBar, Name);
}

// Throws away the previous context menu and builds a new one in six groups, resetting the pointers
// that PrepareEditTagItem and AutoHighlightMenuItemClick use later.
void TMDIChild::BuildTagPopup() {
    // The old menu may be the one whose item asked for this (Edit Menu...): it goes once that
    // item is done.
    if (TagPopup) {
        TagPopup->hide();
        // With its name cleared, the old menu cannot be found under "TagPopup" while it waits to
        // be deleted.
        TagPopup->setObjectName(QString());
        // deleteLater waits for control to return to the event loop, so the item whose handler
        // called this is not destroyed while that handler is still running.
        TagPopup->deleteLater();
    }
    TagPopup = new QMenu(this);
    TagPopup->setObjectName(QStringLiteral("TagPopup"));
    // These pointed into the old menu, which is about to go, so they are cleared before the new
    // items are made.
    DynamicItem = DynamicSeparator = AutoSelectItem = nullptr;
    TDocumentHost* host = Host();
    TSetupManager* setup = host ? host->SetupManager() : nullptr;
    // Each item is parented to TagPopup and carries its name both as object name and as
    // ComponentName, so FindOwnCommand skips it and it is deleted with the menu.
    const auto add = [this](const std::string& caption, const char* name, auto handler) {
        auto* item = new TDynamicMenuItem(caption, TagPopup);
        item->setObjectName(QLatin1String(name));
        item->ComponentName = name;
        connect(item, &QAction::triggered, this, handler);
        TagPopup->addAction(item);
        return item;
    };

    // 1. The custom items: "0", "1", ... up to the first empty value; a name that finds no menu
    // item or button adds nothing.
    if (setup) {
        // Reads keys "0", "1", "2" and so on under CustomMenuItems until a value comes back empty.
        // With keys 0, 1 and 3 set, only 0 and 1 are read.
        for (int i = 0;; ++i) {
            const std::string name = setup->IniFile().ReadString("CustomMenuItems", std::to_string(i), "");
            if (name.empty()) break;
            std::string caption;
            QIcon icon;
            // Lookup order: the host's Window place, then this window's own commands, then the
            // host's CustomBar place. The first hit supplies the caption and icon.
            bool found = host->FindCommand(TDocumentHost::TCommandPlace::Window, name, caption, icon);
            if (!found)
                if (QAction* own = FindOwnCommand(name)) {
                    caption = FromQString(own->text());
                    icon = own->icon();
                    found = true;
                }
            if (!found) found = host->FindCommand(TDocumentHost::TCommandPlace::CustomBar, name, caption, icon);
            // An unknown name is skipped, and the loop goes on to the next key.
            if (!found) continue;
            // A menu caption is shown as it stands (its "&" marks and shortcut text included).
            auto* item = new TDynamicMenuItem(std::string(), TagPopup);
            item->setText(ToQString(caption));
            item->setIcon(icon);
            item->ComponentName = name;
            // The name is captured by value and looked up again when the item is clicked.
            connect(item, &QAction::triggered, this, [this, name] { RunCustomItem(name); });
            TagPopup->addAction(item);
        }
    }

    // 2. The attribute and class commands.
    add("Add Attribute...\tCtrl+A", "AddAttribute1", [this] { RunIfPresent("Attributes1"); });
    QAction* addClass = add("Add Style Class...", "AddStyleClass2", [this] { RunIfPresent("AddStyleClass1"); });
    // Mirrors the enabled state that the menu-bar command AddStyleClass1 has at build time.
    addClass->setEnabled(Item(QStringLiteral("AddStyleClass1"))->isEnabled());
    TagPopup->addSeparator();

    // 3. The edit-tag item, shown when the menu opens on a tag.
    DynamicItem = add("DYNAMICITEM1", "DYNAMICITEM1", [] {});
    DynamicItem->setVisible(false);
    DynamicSeparator = TagPopup->addSeparator();
    DynamicSeparator->setObjectName(QStringLiteral("DynamicSeparator"));
    DynamicSeparator->setVisible(false);

    // 4. Files and the menu itself.
    add("Open File at Cursor\tCtrl+Enter", "OpenFileatCursor1", [this] { OpenFileAtCursor1Click(); });
    // Enabled only when the EditCustomMenuItems tool is present.
    add("Edit Menu...", "EditMenu1", [this] { EditMenu1Click(); })->setEnabled(bool(AuthoringTools().EditCustomMenuItems));
    TagPopup->addSeparator();

    // 5. and 6.
    AutoSelectItem = add("Auto-select HTML tags", "AutoHighlightMenuItem", [this] { AutoHighlightMenuItemClick(); });
    AutoSelectItem->setCheckable(true);
    // Unchecked when there is no setup manager.
    AutoSelectItem->setChecked(setup && setup->ShowTagEditorMenus());
    add("Help Topic Search...", "HelpTopicSearch1", [this] { HelpTopicSearch1Click(); });
}

// Rebuilds the context menu on every right click. When the tag-editor setting is on, it moves the
// caret to the clicked cell and prepares the edit-tag item before showing the menu.
void TMDIChild::FormMouseDown(const QPoint& Pos) {
    BuildTagPopup();
    TSetupManager* setup = Host() ? Host()->SetupManager() : nullptr;
    if (setup && setup->ShowTagEditorMenus()) {
        int32_t line = 0, col = 0;
        // A line below 1 means the click hit no text cell, and the caret is then left where it
        // was.
        Editor->CellAt(Pos, line, col, false);
        // A click inside the selection keeps it: the selection is the tag to edit.
        int32_t l1 = 0, c1 = 0, l2 = 0, c2 = 0;
        // Positions are compared as (line, column) pairs. With a selection from (2,4) to (2,10), a
        // click at (2,7) lies inside it, so the caret stays and the selection remains the tag to
        // edit.
        const bool inSelection = Editor->GetSelection(l1, c1, l2, c2) &&
                                 std::make_pair(l1, c1) <= std::make_pair(line, col) &&
                                 std::make_pair(line, col) <= std::make_pair(l2, c2);
        if (line >= 1 && !inSelection) Editor->SetCaretPosition(line, col);
        PrepareEditTagItem();
    }
    // Records the caret after any move. OpenFileAtCursor1Click reads these values when its item is
    // clicked later.
    PopupLine = Editor->GetCaretPosition(PopupCol);
    // The menu opens 5 pixels below the click, converted from viewport to screen coordinates.
    TagPopup->popup(Editor->viewport()->mapToGlobal(Pos) + QPoint(0, 5));
}

// Fills and shows the edit-tag item only for a start tag. Comments and declarations ("<!"), end
// tags ("</") and tags with no element name leave it hidden.
void TMDIChild::PrepareEditTagItem() {
    PopupLine = Editor->GetCaretPosition(PopupCol);
    std::string tag;
    size_t start = 0;
    if (!TagAtCaret(tag, start) || tag.compare(0, 2, "<!") == 0 || tag.compare(0, 2, "</") == 0) return;
    if (TagElementName(tag).empty()) return;
    // The submenu is parented to TagPopup, so it goes when the menu is rebuilt.
    auto* sub = new QMenu(TagPopup);
    FillAttributeMenu(sub, tag, start);
    DynamicItem->setMenu(sub);
    DynamicItem->setText(TDynamicMenuItem::MenuText(EditTagCaption(tag)));
    DynamicItem->setVisible(true);
    DynamicSeparator->setVisible(true);
}

// --- the attribute menus ------------------------------------------------------------------------

bool TMDIChild::TagAtCaret(std::string& Tag, size_t& Start) {
    // With a selection, the selected text is returned as the tag whatever it holds. Otherwise the
    // tag runs from the last "<" before the caret to the first ">" after that "<".
    const TDocumentText doc(Editor->Store());
    if (Editor->HasSelection()) {
        Start = doc.Offset(Editor->SelBegin());
        Tag = doc.Text.substr(Start, doc.Offset(Editor->SelEnd()) - Start);
        return true;
    }
    const size_t caret = doc.Offset(Editor->Caret());
    // For "<b>x" with the caret at offset 2, the search finds "<" at 0 and ">" at 2, so Tag is
    // "<b>" and Start is 0. A caret at offset 0 finds nothing.
    const size_t open = caret == 0 ? std::string::npos : doc.Text.rfind('<', caret - 1);
    if (open == std::string::npos) return false;
    const size_t close = doc.Text.find('>', open + 1);
    if (close == std::string::npos) return false;
    Start = open;
    Tag = doc.Text.substr(open, close - open + 1);
    return true;
}

void TMDIChild::FillAttributeMenu(QMenu* Menu, const std::string& Tag, size_t Start) {
    // Attribute names are listed for the upper-cased element name. A name listed twice gets only
    // one entry, because of the done list.
    const std::string element = AnsiUpperCase(THTMLTag(Tag).Name);
    TStringList names;
    ListAttributes(element, names);
    std::vector<std::string> done;
    for (int i = 0; i < names.Count(); ++i) {
        const std::string attr = names[i];
        if (std::find(done.begin(), done.end(), attr) != done.end()) continue;
        done.push_back(attr);
        const std::vector<std::string> values = AttributeValues(attr, element);
        const bool fonts = OffersScreenFonts(attr, element);
        // With no values and no font list, the attribute is a plain item. It inserts an empty
        // value and leaves the caret between the quotes for typing.
        if (values.empty() && !fonts) {
            QAction* a = Menu->addAction(TDynamicMenuItem::MenuText(attr));
            connect(a, &QAction::triggered, this, [this, Tag, Start, attr] { SetTagAttribute(Tag, Start, attr, "", true); });
            continue;
        }
        QMenu* sub = Menu->addMenu(TDynamicMenuItem::MenuText(attr));
        // The outer lambda holds Tag and attr by reference only while the menu is filled. The
        // connected handler copies them, so it does not depend on this call's locals.
        const auto addValue = [this, &Tag, Start, &attr](QMenu* m, const std::string& value) {
            QAction* a = m->addAction(TDynamicMenuItem::MenuText(value));
            connect(a, &QAction::triggered, this,
                    [this, Tag, Start, attr, value] { SetTagAttribute(Tag, Start, attr, value, false); });
        };
        for (const std::string& v : values) {
            // A value of "-" in the list stands for a separator.
            if (v == "-")
                sub->addSeparator();
            else
                addValue(sub, v);
        }
        if (!fonts) continue;
        QMenu* page = sub;
        int count = 0;
        for (const QString& family : QFontDatabase::families()) {
            // Fonts are split into pages of kFontsPerMenu, each "More" nested in the one before.
            // With 60 families, 25 go on the attribute's submenu, 25 on More, and 10 on More >
            // More.
            if (count > 0 && count % kFontsPerMenu == 0) page = page->addMenu(QStringLiteral("More"));
            addValue(page, FromQString(family));
            ++count;
        }
    }
}

// Rewrites the tag the menu was built from with the new attribute value. With CaretInValue set, it
// then puts the caret just inside the value's opening quote.
void TMDIChild::SetTagAttribute(const std::string& Tag, size_t Start, const std::string& Attr,
                                const std::string& Value, bool CaretInValue) {
    // The tag must still stand where the menu found it.
    {
        const TDocumentText doc(Editor->Store());
        // If the text at Start no longer matches the tag, because the document changed since the
        // menu was built, nothing happens.
        if (doc.Text.compare(Start, Tag.size(), Tag) != 0) return;
        Editor->SelectParaRange(doc.At(Start), doc.At(Start + Tag.size()), true);
    }
    THTMLTag tag(Tag);
    // The value is encoded and then always wrapped in double quotes.
    tag.SetAttrValue(Attr, "\"" + EncodeAttrValue(Value) + "\"");
    InsertText(tag.GetText());
    if (!CaretInValue) return;
    // The caret goes between the quotes of the new value.
    const TDocumentText doc(Editor->Store());
    // Upper-cased, for matching against the upper-cased copy. For "alt", lead is ALT=" and the
    // caret lands right after it.
    const std::string lead = AnsiUpperCase(Attr) + "=\"";
    const size_t caret = doc.Offset(Editor->Caret());
    const size_t at = doc.Upper.rfind(lead, caret);
    // A match before Start belongs to an earlier tag, so the caret is left after the inserted tag.
    if (at == std::string::npos || at < Start) return;
    const TParaPos p = doc.At(at + lead.size());
    Editor->MoveCaretToPara(p.Para, p.Pos, false, true);
}

// The Ctrl+A command: it builds the same attribute menu for the tag at the caret in a menu this
// window reuses and clears on each call. End tags, "<!" tags and nameless tags are refused.
void TMDIChild::Attributes1Click() {
    std::string tag;
    size_t start = 0;
    if (!TagAtCaret(tag, start) || tag.size() < 2 || tag[1] == '/' || tag[1] == '!') return;
    if (THTMLTag(tag).Name.empty()) return;
    if (!AttributesMenu) {
        AttributesMenu = new QMenu(this);
        AttributesMenu->setObjectName(QStringLiteral("AttributesMenu"));
    }
    AttributesMenu->clear();
    FillAttributeMenu(AttributesMenu, tag, start);
    // At the caret: its column and line in character cells of the editor's font.
    int32_t col = 0;
    const int32_t line = Editor->GetCaretPosition(col) - Editor->GetTopLine() + 1;
    const QPoint at(col * Editor->CharWidth() + Editor->LeftMargin(), line * Editor->LineHeight());
    AttributesMenu->popup(Editor->viewport()->mapToGlobal(at));
}

// --- the other items ----------------------------------------------------------------------------

void TMDIChild::OpenFileAtCursor1Click() {
    // Uses the caret recorded when the context menu opened. A line outside the document does
    // nothing.
    if (PopupLine < 1 || PopupLine > Editor->GetLineCount()) return;
    std::string name;
    if (!FileNameAt(Editor->GetLineBuf(PopupLine), PopupCol, name)) return;
    // A name that is not an existing file as given is tried relative to the document's folder.
    if (!FileExists(name)) name = ExtractFilePath(FileName()) + name;
    if (TMainServices* services = MainServices()) services->OpenDocument(name, false);
}

void TMDIChild::EditMenu1Click() {
    const TAuthoringTools& tools = AuthoringTools();
    // The menu is rebuilt only when the dialog reports a change, so the new custom items show at
    // the next open as well as now.
    if (tools.EditCustomMenuItems && tools.EditCustomMenuItems(window())) BuildTagPopup();
}

void TMDIChild::AutoHighlightMenuItemClick() {
    TSetupManager* setup = Host() ? Host()->SetupManager() : nullptr;
    if (!setup) return;
    // Flips the tag-editor setting. The check mark is updated only if the menu has been built.
    setup->SetShowTagEditorMenus(!setup->ShowTagEditorMenus());
    if (AutoSelectItem) AutoSelectItem->setChecked(setup->ShowTagEditorMenus());
}

void TMDIChild::HelpTopicSearch1Click() {
    std::string word;
    // The word at the caret is passed to the host's help search, even when it is empty.
    Editor->GetCurrentWord(word);
    if (TDocumentHost* host = Host()) host->SearchHelp(word);
}

// --- choosing an element, editing a tag, dropping a file ----------------------------------------

void TMDIChild::SelectTag2Click() {
    // Lists the start-tag names found in the document, asks for one, and selects from the nearest
    // such start tag before the first matching end tag after the caret.
    std::vector<std::string> lines;
    TParaList& store = Editor->Store();
    for (int32_t p = 1; p <= store.ParaCount(); ++p) lines.push_back(store.ParaText(p));
    std::string name;
    if (!InputQueryCombo("Select Tag", "Element:", StartTagNames(lines), name) || name.empty()) return;
    name = AnsiUpperCase(name);
    const TDocumentText doc(Editor->Store());
    const std::string endTag = "/" + name + ">";
    // Searches the upper-cased text forward from the caret for "/NAME>"; with no match, nothing is
    // selected.
    const size_t end = doc.Upper.find(endTag, doc.Offset(Editor->Caret()));
    if (end == std::string::npos) return;
    // The nearest start tag of the element before it ("<P" is no start tag of "<PRE>").
    size_t start = end;
    for (;;) {
        // Searches backward for "<NAME" and accepts a hit only when a space, tab, line end or ">"
        // follows. For P, "<PRE" is passed over and "<P>" is taken.
        start = start == 0 ? std::string::npos : doc.Upper.rfind("<" + name, start - 1);
        if (start == std::string::npos) return;
        const size_t after = start + 1 + name.size();
        if (after < doc.Upper.size() && std::string(" \t\n\r>").find(doc.Upper[after]) != std::string::npos) break;
    }
    // The selection ends after the ">" of the end tag, since end points at its "/" and endTag
    // covers "/NAME>".
    Editor->SelectParaRange(doc.At(start), doc.At(end + endTag.size()), true);
}

void TMDIChild::EditTag1Click() {
    bool Default = true;
    // EditTagUnderCaret takes its flag by reference, hence the local variable.
    EditTagUnderCaret(Default);
}

void TMDIChild::EditorDragDrop(const std::string& FullName) {
    // Dropped GIF and JPEG files go through the insert-image box. Any other existing file becomes
    // a link pair around the selection or caret, with the bare file name as HREF.
    if (!FileExists(FullName)) return;
    const std::string ext = AnsiUpperCase(ExtractFileExt(FullName));
    if (ext == ".GIF" || ext == ".JPG" || ext == ".JPEG") {
        std::string tag;
        if (ShowInsertImageBox(this, FullName, tag)) InsertText(tag);
        return;
    }
    // The link keeps the name as it is: file names differ by letter case here.
    InsertTagPair("<A HREF=\"" + EncodeAttrValue(ExtractFileName(FullName)) + "\">", "</A>");
}
