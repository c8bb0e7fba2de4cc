/*
 * A style sheet editor window. It lists the selectors of a TCSS object and shows, for the current
 * selector, a form with combo boxes per property; each edit is written back into that selector's
 * ruleset at once. ShowRuleset fills the form while FFilling is set, so the change handlers ignore
 * these programmatic edits. Each handler builds the property's values and passes them to
 * WriteProperty, which updates the declaration, refreshes the source view in Memo2 and marks the
 * sheet modified. Widgets are found by object names derived from property names.
 */
#include "cssform.h"

#include "DlgUtil.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "authoring/krvcss.h"
#include "authoring/ui/ColorDlg.h"
#include "authoring/ui/cssseldi.h"
#include "platform/Dialogs.h"
#include "platform/QtDialogs.h"
#include "platform/ShowModal.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "ui_CSSEditor.h"
#include "widgets/VSrcForm.h"

namespace {

// Properties held in one combo each; a change writes the combo's text as the value, with
// font-family split at commas.
const char* const kSingles[] = {
    "font-family", "font-style", "font-variant", "font-weight", "color", "background-color",
    "background-image", "background-repeat", "background-attachment", "text-decoration",
    "vertical-align", "text-transform", "text-align", "float", "clear", "display", "white-space",
    "list-style-type", "list-style-image", "list-style-position", "border-color", "border-style"};
// Properties with a value combo and a units combo; PairValue joins the two before writing.
const char* const kPairs[] = {
    "font-size", "word-spacing", "letter-spacing", "text-indent", "line-height", "width", "height",
    "margin-top", "margin-right", "margin-bottom", "margin-left", "padding-top", "padding-right",
    "padding-bottom", "padding-left", "border-top-width", "border-right-width", "border-bottom-width",
    "border-left-width"};
// Side order for the margin, padding and border-width shorthands, matching the columns of the pick
// table in ShowRuleset.
const char* const kSides[] = {"top", "right", "bottom", "left"};

const char* const kCSSFilter = "CSS Files (*.css)|*.css|All files (*.*)|*.*|";
const char* const kPictureFilter =
    "Pictures (*.gif;*.jpg;*.jpeg;*.png;*.bmp)|*.gif;*.jpg;*.jpeg;*.png;*.bmp|All files (*.*)|*.*|";

// "font-size" -> "FontSize": the object names of the form's combos.
QString ObjectName(const std::string& property, const char* suffix) {
    // Each hyphen is dropped and the letter after it is upper-cased, as is the first letter. For
    // example, "border-top-width" with "UnitsCB" gives "BorderTopWidthUnitsCB".
    std::string out;
    bool up = true;
    for (char c : property) {
        if (c == '-') {
            up = true;
            continue;
        }
        out += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        up = false;
    }
    return QString::fromLatin1(out + suffix);
}

// The text is trimmed so that blanks around a value never reach the style sheet.
std::string Text(const QComboBox* c) { return Trim(FromQString(c->currentText())); }
bool HasItem(const QComboBox* c, const std::string& v) { return c->findText(ToQString(v)) >= 0; }
void SetText(QComboBox* c, const std::string& v) { c->setEditText(ToQString(v)); }
// True for text that a number can start with, such as "12", "-3", ".5" or "+1"; "auto" and "#fff"
// give false.
bool StartsNumeric(const std::string& v) {
    return !v.empty() && (v[0] == '+' || v[0] == '-' || v[0] == '.' || (v[0] >= '0' && v[0] <= '9'));
}

// A pair's value: the number with its unit, a word alone (no unit after "auto"); "" when empty.
std::string PairValue(const std::string& value, const std::string& units) {
    // For example, ("12", "px") gives "12px", ("auto", "px") gives "auto", and ("", "px") gives
    // "", which makes the caller drop the property.
    if (value.empty()) return std::string();
    return StartsNumeric(value) ? value + units : value;
}

}  // namespace

TCSSEditor::TCSSEditor(QWidget* owner) : QWidget(owner), ui(std::make_unique<Ui::CSSEditor>()), FCSS(std::make_unique<TCSS>()) {
    ui->setupUi(this);
    setObjectName("CSSEditor");
    // A closed editor is deleted, so accepting closeEvent ends its sheet and edits with it.
    setAttribute(Qt::WA_DeleteOnClose);
    ui->Memo2->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ui->FontFamilyCB->addItems(QFontDatabase::families());
    // Every combo starts with no selected item, so all stay blank until a ruleset is shown.
    for (QComboBox* c : findChildren<QComboBox*>()) c->setCurrentIndex(-1);

    // Each lambda captures its property name by value, so each combo reports its own property;
    // each listed name needs a combo named by ObjectName with "CB".
    for (const char* p : kSingles) {
        const std::string prop = p;
        connect(Combo(prop), &QComboBox::currentTextChanged, this, [this, prop] { SingleChange(prop); });
    }
    for (const char* p : kPairs) {
        const std::string prop = p;
        // Both the value combo and its units combo rewrite the same pair, so changing only the
        // units rewrites the property.
        for (QComboBox* c : {Combo(prop), UnitsCombo(prop)})
            connect(c, &QComboBox::currentTextChanged, this, [this, prop] { PairChange(prop); });
    }
    // Any of the four background-position combos rewrites the whole two-value property.
    for (QComboBox* c : {ui->BgPosXCB, ui->BgPosXUnitsCB, ui->BgPosYCB, ui->BgPosYUnitsCB})
        connect(c, &QComboBox::currentTextChanged, this, [this] { BgPosChange(); });

    connect(ui->ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
    connect(ui->NewSelectorBtn, &QToolButton::clicked, this, [this] { NewSelectorClick(); });
    connect(ui->ViewSourceBtn, &QToolButton::clicked, this, [this] { ViewSourceClick(); });
    connect(ui->SaveBtn, &QToolButton::clicked, this, [this] { SaveButtonClick(); });
    connect(ui->CopyBtn, &QToolButton::clicked, this, [this] { CopyClick(); });
    connect(ui->BrowseBtn, &QPushButton::clicked, this, [this] { BrowseClick(); });
    connect(ui->ColorBtn, &QPushButton::clicked, this, [this] { ColorButtonClick(ui->ColorCB); });
    connect(ui->BgColorBtn, &QPushButton::clicked, this, [this] { ColorButtonClick(ui->BackgroundColorCB); });
    connect(ui->BorderColorBtn, &QPushButton::clicked, this, [this] { ColorButtonClick(ui->BorderColorCB); });

    // The selector list's pop-up menu.
    auto* newSel = new QAction(QStringLiteral("New Selector..."), ui->ListBox1);
    newSel->setObjectName("NewSelector1");
    connect(newSel, &QAction::triggered, this, [this] { NewSelectorClick(); });
    auto* view = new QAction(QStringLiteral("View Source..."), ui->ListBox1);
    view->setObjectName("ViewSource1");
    connect(view, &QAction::triggered, this, [this] { ViewSourceClick(); });
    ui->ListBox1->addActions({newSel, view});
    // ActionsContextMenu shows the list's actions as its pop-up menu.
    ui->ListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
    UpdateCaption();
}

TCSSEditor::~TCSSEditor() = default;

QComboBox* TCSSEditor::Combo(const std::string& property) const {
    return findChild<QComboBox*>(ObjectName(property, "CB"));
}
QComboBox* TCSSEditor::UnitsCombo(const std::string& property) const {
    return findChild<QComboBox*>(ObjectName(property, "UnitsCB"));
}
QComboBox* TCSSEditor::BgPosCombo(bool y, bool units) const {
    return y ? (units ? ui->BgPosYUnitsCB : ui->BgPosYCB) : (units ? ui->BgPosXUnitsCB : ui->BgPosXCB);
}
QCheckBox* TCSSEditor::ShorthandBox(const std::string& shorthand) const {
    return findChild<QCheckBox*>(ObjectName(shorthand, "ShortBox"));
}
QListWidget* TCSSEditor::ListBox1() const { return ui->ListBox1; }
QPlainTextEdit* TCSSEditor::Memo2() const { return ui->Memo2; }
QTabWidget* TCSSEditor::PageControl1() const { return ui->PageControl1; }

void TCSSEditor::LoadFromFile(const std::string& fileName) {
    TWaitCursor wait;
    // The sheet is loaded into a new object and swapped in only after LoadFromFile returns, so if
    // loading throws, the old sheet and file name stay.
    auto css = std::make_unique<TCSS>();
    css->LoadFromFile(fileName);
    FCSS = std::move(css);
    FFileName = fileName;
    // FIndex is reset and Memo2 cleared so that nothing from the old sheet remains. Setting row 0
    // afterwards changes the current row from -1, which runs ListBox1Click and shows the first
    // selector.
    FIndex = -1;
    FModified = false;
    ui->Memo2->clear();
    FillSelectorList();
    if (ui->ListBox1->count() > 0) ui->ListBox1->setCurrentRow(0);
    UpdateCaption();
}

void TCSSEditor::FillSelectorList() {
    TStringList list;
    FCSS->GetSelectorList(list);
    // Signals are blocked while the list is refilled, so clearing and adding rows does not run
    // ListBox1Click for each row change.
    const QSignalBlocker block(ui->ListBox1);
    ui->ListBox1->clear();
    for (int i = 0; i < list.Count(); ++i) ui->ListBox1->addItem(ToQString(list[i]));
}

TCSSRuleset* TCSSEditor::Current() const {
    QListWidgetItem* item = ui->ListBox1->currentItem();
    // The ruleset is looked up by the row's text; with no current row the result is null, which
    // the change handlers report as "No selector".
    return item ? FCSS->FindRuleset(FromQString(item->text())) : nullptr;
}

void TCSSEditor::ListBox1Click() {
    FIndex = ui->ListBox1->currentRow();
    if (TCSSRuleset* rs = Current()) ShowRuleset(*rs);
}

void TCSSEditor::ShowRuleset(const TCSSRuleset& rs) {
    // While FFilling is true, each change handler returns at once, so filling the form below does
    // not write values back into the ruleset.
    FFilling = true;
    for (QComboBox* c : findChildren<QComboBox*>()) {
        if (!c->objectName().endsWith("UnitsCB")) c->setCurrentIndex(-1);
        SetText(c, "");
    }
    // Every combo is blanked and every shorthand box unchecked, so no value of the previously
    // shown selector remains.
    for (QCheckBox* b : findChildren<QCheckBox*>()) b->setChecked(false);

    for (const char* p : kSingles) SetText(Combo(p), rs.GetPropertyValue(p));
    auto setPair = [](QComboBox* value, QComboBox* units, const std::string& v) {
        const TCSSDimension d = SplitDimension(v);
        SetText(value, d.Value);
        SetText(units, d.Units);
    };
    auto setProp = [&](const std::string& prop, const std::string& v) { setPair(Combo(prop), UnitsCombo(prop), v); };
    for (const char* p : kPairs) setProp(p, rs.GetPropertyValue(p));
    std::string family;
    // addFamily joins families with ", ", giving text such as "Arial, Helvetica", which
    // SingleChange splits again at the commas.
    auto addFamily = [&family](const std::string& v) { family += (family.empty() ? "" : ", ") + v; };
    if (const TStringList* v = rs.GetPropertyValues("font-family"))
        for (int i = 0; i < v->Count(); ++i) addFamily((*v)[i]);
    if (const TStringList* v = rs.GetPropertyValues("background-position")) {
        // The first value fills the X combos, and a second value, when present, fills the Y
        // combos.
        setPair(ui->BgPosXCB, ui->BgPosXUnitsCB, (*v)[0]);
        if (v->Count() > 1) setPair(ui->BgPosYCB, ui->BgPosYUnitsCB, (*v)[1]);
    }

    // Shorthands override the single properties read above.
    if (const TStringList* v = rs.GetPropertyValues("font")) {
        ui->FontShortBox->setChecked(true);
        // Families from the font shorthand replace those read from font-family.
        family.clear();
        for (int i = 0; i < v->Count(); ++i) {
            const std::string& val = (*v)[i];
            bool placed = false;
            // Each value goes to the first of style, variant, weight or size whose list holds it.
            // A value in none of them goes to the font-size pair if it starts like a number, or is
            // added as a family otherwise. For example, "bold 12pt Arial" puts bold in weight if
            // listed there, 12pt in font-size and Arial in the family.
            for (const char* p : {"font-style", "font-variant", "font-weight", "font-size"})
                if (!placed && HasItem(Combo(p), val)) {
                    SetText(Combo(p), val);
                    placed = true;
                }
            if (placed) continue;
            if (StartsNumeric(val))
                setProp("font-size", val);
            else
                addFamily(val);
        }
    }
    // The family combo is set once, after both font-family and the font shorthand have been read.
    SetText(ui->FontFamilyCB, family);
    if (const TStringList* v = rs.GetPropertyValues("background")) {
        ui->BackgroundShortBox->setChecked(true);
        int positions = 0;
        for (int i = 0; i < v->Count(); ++i) {
            const std::string& val = (*v)[i];
            const std::string lower = LowerCase(val);
            // A value is a colour if the colour combo lists it in lower case, or if it starts with
            // # or rgb. Otherwise it is an image if it starts with url, then a repeat or
            // attachment if listed there. A leftover value fills X and then Y, and any further
            // leftovers are dropped.
            if (HasItem(ui->BackgroundColorCB, lower) || val[0] == '#' || lower.rfind("rgb", 0) == 0)
                SetText(ui->BackgroundColorCB, val);
            else if (lower.rfind("url", 0) == 0)
                SetText(ui->BackgroundImageCB, val);
            else if (HasItem(ui->BackgroundRepeatCB, val))
                SetText(ui->BackgroundRepeatCB, val);
            else if (HasItem(ui->BackgroundAttachmentCB, val))
                SetText(ui->BackgroundAttachmentCB, val);
            else if (positions < 2)
                setPair(BgPosCombo(positions > 0, false), BgPosCombo(positions > 0, true), val), ++positions;
        }
    }
    for (const char* box : {"margin", "padding", "border-width"}) {
        const std::string shorthand = box;
        const TStringList* v = rs.GetPropertyValues(shorthand);
        if (!v) continue;
        if (QCheckBox* b = ShorthandBox(shorthand)) b->setChecked(true);
        // One value for all four sides; two: top/bottom and right/left; three: top,
        // right/left, bottom; four: top, right, bottom, left.
        static const int pick[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
        // n is capped at 4, so extra values are ignored. For example, "1px 2px 3px" gives n=3 and
        // pick row {0,1,2,1}: top 1px, right 2px, bottom 3px, left 2px.
        const int n = std::min(v->Count(), 4);
        for (int side = 0; side < 4; ++side) {
            // border-width maps to names like border-top-width, while margin and padding just
            // append the side, as in margin-top.
            const std::string prop = shorthand == "border-width" ? std::string("border-") + kSides[side] + "-width"
                                                                 : shorthand + "-" + kSides[side];
            setProp(prop, (*v)[pick[n - 1][side]]);
        }
    }
    for (const char* p : {"border-color", "border-style"}) {
        if (const TStringList* v = rs.GetPropertyValues(p)) {
            // Only the first value is shown, and a first value that starts like a number is shown
            // by its number part alone.
            const std::string& first = (*v)[0];
            SetText(Combo(p), StartsNumeric(first) ? SplitDimension(first).Value : first);
        }
    }
    if (const TStringList* v = rs.GetPropertyValues("list-style")) {
        ui->ListStyleShortBox->setChecked(true);
        for (int i = 0; i < v->Count(); ++i) {
            const std::string& val = (*v)[i];
            // A list-style value goes to type or position when that combo lists it; any other
            // value is taken as the image.
            if (HasItem(ui->ListStyleTypeCB, val))
                SetText(ui->ListStyleTypeCB, val);
            else if (HasItem(ui->ListStylePositionCB, val))
                SetText(ui->ListStylePositionCB, val);
            else
                SetText(ui->ListStyleImageCB, val);
        }
    }
    FFilling = false;
    // The memo is refreshed after FFilling is cleared and shows the ruleset text as stored.
    RefreshMemo();
}

void TCSSEditor::RefreshMemo() {
    TCSSRuleset* rs = Current();
    // CRLF line ends in the ruleset text become "\n" for the plain text editor.
    ui->Memo2->setPlainText(rs ? ToQString(StringReplaceAll(rs->GetText(), "\r\n", "\n")) : QString());
}

void TCSSEditor::WriteProperty(const std::string& property, const std::vector<std::string>& values) {
    // The ruleset is used without a null check; all three change handlers check Current() before
    // calling.
    TCSSRuleset* rs = Current();
    // With values, an existing declaration has its values replaced in place and keeps its
    // position; with no values, the declaration is removed; otherwise a new declaration is set.
    if (TCSSDeclaration* d = values.empty() ? nullptr : rs->FindDeclaration(property)) {
        d->Values.Clear();
        for (const std::string& v : values) d->AddValue(v);
    } else if (values.empty()) {
        rs->RemoveDeclaration(property);  // an emptied combo drops its declaration
    } else {
        rs->SetDeclaration(property, values);
    }
    RefreshMemo();
    SetModified(true);
}

void TCSSEditor::SingleChange(const std::string& property) {
    if (FFilling) return;
    if (!Current()) {
        ShowMessage("Error: No selector.  Click on the 'New Selector' button to create one.");
        return;
    }
    const std::string text = Text(Combo(property));
    std::vector<std::string> values;
    if (property == "font-family") {
        // "Arial, Helvetica" is two families.
        size_t from = 0;
        // The text is split at each comma and the parts are trimmed, with empty parts skipped:
        // "Arial, , Helvetica" gives Arial and Helvetica.
        for (;;) {
            const size_t comma = text.find(',', from);
            std::string part = Trim(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
            if (!part.empty()) values.push_back(part);
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
    } else if (!text.empty()) {
        values.push_back(text);
    }
    // Empty text leaves values empty, so WriteProperty removes the declaration.
    WriteProperty(property, values);
}

void TCSSEditor::PairChange(const std::string& property) {
    if (FFilling) return;
    if (!Current()) {
        ShowMessage("Error: No selector");
        return;
    }
    // For example, value "1.5" with units "em" writes "1.5em"; a cleared value writes no values
    // and removes the property.
    const std::string v = PairValue(Text(Combo(property)), Text(UnitsCombo(property)));
    WriteProperty(property, v.empty() ? std::vector<std::string>{} : std::vector<std::string>{v});
}

void TCSSEditor::BgPosChange() {
    if (FFilling) return;
    if (!Current()) {
        ShowMessage("Error: No selector");
        return;
    }
    std::vector<std::string> values;
    // X is written before Y, and an empty side is skipped; if only Y is set, one value is written,
    // and that value reads back as X.
    for (bool y : {false, true}) {
        const std::string v = PairValue(Text(BgPosCombo(y, false)), Text(BgPosCombo(y, true)));
        if (!v.empty()) values.push_back(v);
    }
    WriteProperty("background-position", values);
}

void TCSSEditor::ColorButtonClick(QComboBox* combo) {
    const std::string old = FromQString(combo->currentText());
    std::string result;
    // The combo changes only when the colour dialog returns a different value, so Cancel or the
    // same colour causes no write.
    if (EditCSSColor(old, result) && result != old) SetText(combo, result);
}

void TCSSEditor::BrowseClick() {
    TFileDialogOptions o;
    o.Title = "Select Background Image";
    o.Filter = kPictureFilter;
    if (!OpenFileDialog(o)) return;
    // The choice is applied at once, as a colour chosen through its button is.
    SetText(ui->BackgroundImageCB, "url(" + o.FileName + ")");
}

void TCSSEditor::NewSelectorClick() {
    TCSSSelDialog dlg(this);
    TStringList list;
    FCSS->GetSelectorList(list);
    dlg.SetSelectors(list);
    // The existing selectors go to the dialog, and only OK leads to AddSelector.
    if (ShowModal(dlg) == mrOk) AddSelector(dlg.SelectorText());
}

void TCSSEditor::AddSelector(const std::string& sel) {
    // A simple, class, ID or pseudo-class selector is one word; a contextual one is words
    // separated by single blanks.
    bool valid = !sel.empty();
    // Each blank-separated word must pass IsSelectorWord, and the loop stops at the first word
    // that fails; an empty selector fails before the loop starts.
    for (size_t from = 0; valid;) {
        const size_t blank = sel.find(' ', from);
        valid = IsSelectorWord(std::string_view(sel).substr(from, blank == std::string::npos ? std::string::npos : blank - from));
        if (blank == std::string::npos) break;
        from = blank + 1;
    }
    if (!valid) {
        ShowMessage("Invalid selector");
        return;
    }
    // A duplicate is refused, because rulesets are found by their selector text.
    if (FCSS->FindRuleset(sel)) {
        ShowMessage("Selector already exists");
        return;
    }
    FCSS->AddRuleset(sel);
    FillSelectorList();
    SetModified(true);
    // Making the last row current runs ListBox1Click, which shows that row's ruleset.
    ui->ListBox1->setCurrentRow(ui->ListBox1->count() - 1);
}

void TCSSEditor::ViewSourceClick() {
    TVSrcForm form(this);
    {
        // The wait cursor is scoped to building the text, so it is gone before the modal view
        // opens.
        TWaitCursor wait;
        TStringList lines;
        FCSS->SaveToStrings(lines);
        form.SetLines(lines);
    }
    ShowModal(form);
}

void TCSSEditor::CopyClick() {
    TStringList lines;
    FCSS->SaveToStrings(lines);
    // The saved rules are wrapped in a STYLE element with an HTML comment around them, and each
    // line ends with "\n".
    lines.Insert(0, "<STYLE TYPE=\"text/css\">");
    lines.Insert(1, "<!-- /* Hide from browsers that do not understand CSS */");
    lines.Add("-->");
    lines.Add("</STYLE>");
    std::string text;
    for (int i = 0; i < lines.Count(); ++i) text += lines[i] + "\n";
    QGuiApplication::clipboard()->setText(ToQString(text));
}

bool TCSSEditor::WriteFile(const std::string& fileName) {
    TWaitCursor wait;
    TStringList lines;
    FCSS->SaveToStrings(lines);
    try {
        lines.SaveToFile(fileName);  // atomic: a failed save leaves the old file whole
    } catch (const Exception& e) {
        MessageDlg(e.Message, mtError, mbOK);
        return false;
    }
    // The file name and the modified flag change only after a successful save, so a failed Save As
    // keeps the old name.
    FFileName = fileName;
    SetModified(false);
    return true;
}

bool TCSSEditor::SaveButtonClick() {
    // With no file name yet, Save works as Save As; both return false on cancel or failure, and
    // closeEvent depends on that.
    if (!FFileName.empty()) return WriteFile(FFileName);
    return SaveAs();
}

bool TCSSEditor::SaveAs() {
    TFileDialogOptions o;
    o.Title = "Save Style Sheet";
    o.Filter = kCSSFilter;
    o.DefaultExt = "css";
    o.FileName = FFileName;
    o.OverwritePrompt = true;
    if (!SaveFileDialog(o)) return false;
    return WriteFile(o.FileName);
}

void TCSSEditor::SetModified(bool modified) {
    FModified = modified;
    UpdateCaption();
}

void TCSSEditor::UpdateCaption() {
    std::string caption = "CSS Editor";
    // The file name and "[Modified]" appear only once the sheet has a name, so an unnamed sheet
    // shows just "CSS Editor" even after edits.
    if (!FFileName.empty()) caption += " - " + FFileName + (FModified ? " [Modified]" : "");
    setWindowTitle(ToQString(caption));
}

void TCSSEditor::closeEvent(QCloseEvent* event) {
    // a cancelled or failed save keeps the edits open
    if (FModified && !MayCloseAfterSaveQuestion("Save changes to style sheet?", [this] { return SaveButtonClick(); })) {
        event->ignore();
        return;
    }
    event->accept();
}
