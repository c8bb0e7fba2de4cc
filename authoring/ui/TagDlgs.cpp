/*
 * Builds and runs the small tag dialogs of the HTML editor and turns their fields back into HTML
 * text. Each entry function creates its dialog on the stack, fills the controls from the given tag
 * when that tag is of the dialog's element, and runs it centred. On OK it writes a start tag and,
 * for a new element, the closing text into TTagDialogResult. The HR, cell, spacer and multi-column
 * entries go through EditFieldTag with a list of TField pairs, which FillFields reads from the tag
 * and FieldAttrs turns back into attributes for BuildStartTag. The other entries build their text
 * by hand, some still using TField lists. The constructors only wire buttons, blank combos and
 * hook colour swatches to their edits.
 */
#include "TagDlgs.h"

#include <QFontDatabase>
#include <algorithm>

#include "DlgUtil.h"
#include "authoring/TagBuild.h"
#include "engine/Setup.h"
#include "engine/Stuff.h"
#include "platform/Dialogs.h"
#include "platform/QtDialogs.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "ui_AppletDlg.h"
#include "ui_CSSElementDlg.h"
#include "ui_FontDlg.h"
#include "ui_FormInputDlg.h"
#include "ui_HRBox.h"
#include "ui_InputQueryCombo.h"
#include "ui_InsertStyleSheetDlg.h"
#include "ui_IntelliTagDlg.h"
#include "ui_MarqueeDlg.h"
#include "ui_MultiColDlg.h"
#include "ui_PBox.h"
#include "ui_RowColDialog.h"
#include "ui_ScriptBox.h"
#include "ui_Select.h"
#include "ui_SpacerDlg.h"
#include "ui_TextAreaDlg.h"
#include "ui_VideoDlg.h"

namespace {

// One attribute and the control that holds it: an edit or a combo holds the value, a check box
// the presence of a bare attribute.
struct TField {
    // Attribute name as written into the tag.
    const char* Attr;
    // A QCheckBox, QLineEdit or QComboBox; any other widget type is skipped by FillFields and
    // yields an empty value in FieldAttrs.
    QWidget* Control;
    // How BuildStartTag writes the attribute; every check-box field in this file uses afBare, and
    // numeric edits such as HR SIZE use afPlain.
    TAttrForm Form = afQuoted;
};

// A check box is ticked when the attribute is present at all, whatever its value; edits and combos
// receive the attribute's value.
void FillFields(const std::string& tag, const std::vector<TField>& fields) {
    for (const TField& f : fields) {
        if (auto* check = qobject_cast<QCheckBox*>(f.Control)) {
            check->setChecked(HasAttr(tag, f.Attr));
        } else if (auto* edit = qobject_cast<QLineEdit*>(f.Control)) {
            SetFieldText(edit, ReadAttr(tag, f.Attr));
        } else if (auto* combo = qobject_cast<QComboBox*>(f.Control)) {
            SetFieldText(combo, ReadAttr(tag, f.Attr));
        }
    }
}

// Every field yields an entry, even an empty one, and the order of the list is the order handed to
// BuildStartTag.
std::vector<TTagAttr> FieldAttrs(const std::vector<TField>& fields) {
    std::vector<TTagAttr> attrs;
    for (const TField& f : fields) {
        std::string value;
        if (auto* check = qobject_cast<QCheckBox*>(f.Control)) {
            // A ticked check stands for the bare attribute as "1", an unticked one as "".
            value = check->isChecked() ? "1" : "";
        } else if (auto* edit = qobject_cast<QLineEdit*>(f.Control)) {
            value = FieldText(edit);
        } else if (auto* combo = qobject_cast<QComboBox*>(f.Control)) {
            value = FieldText(combo);
        }
        attrs.push_back(TTagAttr{f.Attr, value, f.Form});
    }
    return attrs;
}

// Combos other than the first alignment start with no choice.
void ClearCombos(std::initializer_list<QComboBox*> combos) {
    // Index -1 shows a blank combo, so an untouched combo contributes no chosen entry.
    for (QComboBox* c : combos) c->setCurrentIndex(-1);
}

// An empty colour text paints the swatch in its parent's window colour, so it looks blank; the
// swatch must have a parent widget.
void ShowSwatch(QFrame* swatch, const std::string& colorText) {
    QPalette pal = swatch->palette();
    pal.setColor(QPalette::Window, colorText.empty() ? swatch->parentWidget()->palette().color(QPalette::Window)
                                                     : ToQColor(HtmlToColor(colorText)));
    swatch->setPalette(pal);
}

// The colour picker with the stored custom colours; true and the colour's HTML text on OK.
bool PickColorText(const std::string& current, std::string& text) {
    // An empty current text starts the picker at colour 0 rather than parsing "".
    TColor c = current.empty() ? 0 : HtmlToColor(current);
    // An OK that yields no text counts the same as a cancel.
    return Setup::PickColor(c, text) && !text.empty();
}

// Line break used inside the multi-line blocks built for applet, text area, select and script.
const char* const kCRLF = "\r\n";

// The common road of a dialog whose fields are attributes of one element: the fields of an edited
// tag of the element are filled in; on OK the start tag is built from them, with endTag as the
// closing text of a new element (none when a tag was edited).
template <class TDialog, class TFields>
bool EditFieldTag(QWidget* owner, const char* element, const std::string& tag, TFields fields, const char* endTag,
                  TTagDialogResult& out) {
    // fields(d) is called once before and once after the dialog runs; the returned list holds
    // pointers into d, so it must not outlive it.
    TDialog d(owner);
    // Editing is decided only by the tag's element; any other tag, including "", starts a blank
    // dialog for a new element.
    const bool editing = IsTagOf(tag, element);
    if (editing) FillFields(tag, fields(d));
    if (!RunCentered(d)) return false;
    // For example, EditMultiColTag on "" gives Text as the built MULTICOL start tag and EndText
    // "</MULTICOL>"; on an existing MULTICOL tag EndText is "".
    out = TTagDialogResult{BuildStartTag(element, FieldAttrs(fields(d))), editing ? "" : endTag};
    return true;
}

}  // namespace

// --- the dialogs -------------------------------------------------------------------------------

THRBox::THRBox(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::HRBox>()) {
    ui->setupUi(this);
    // "hr" is the help topic handed to the help button; the other dialogs pass none.
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn, ui->HelpBtn, "hr");
    // Unlike the alignment combos of the other dialogs, this one keeps index 0, so an untouched HR
    // dialog reads its first alignment entry rather than a blank.
    ui->AlignCombo->setCurrentIndex(0);
    ClearCombos({ui->ClearCombo});
}
THRBox::~THRBox() = default;

TPBox::TPBox(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::PBox>()) {
    ui->setupUi(this);
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn, ui->HelpBtn, "paragraph");
    ClearCombos({ui->AlignCombo, ui->ClearCombo, ui->ClassCombo});
}
TPBox::~TPBox() = default;
// The end check's label shows the actual closing tag, e.g. "</DIV>" for element DIV.
void TPBox::SetElement(const std::string& element) { ui->EndCheck->setText(ToQString("</" + element + ">")); }

TFontDlg::TFontDlg(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::FontDlg>()) {
    ui->setupUi(this);
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn);
    // Families are sorted case-insensitively and each item is drawn in its own face so the list
    // previews the fonts.
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    for (const QString& family : families) {
        auto* item = new QListWidgetItem(family, ui->FontList);
        item->setFont(QFont(family));
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // The text " " is what the spin box shows at its minimum, which is how an empty size looks.
    ui->SizeEdit->setSpecialValueText(QStringLiteral(" "));
    // AbsoluteCheckClick must come first: it sets the minimum for the check's initial state, and
    // ClearSize then parks the value on that minimum.
    AbsoluteCheckClick();
    ClearSize();
    connect(ui->AbsoluteCheck, &QCheckBox::toggled, this, [this] { AbsoluteCheckClick(); });
    connect(ui->ChooseButton, &QPushButton::clicked, this, [this] { ChooseButtonClick(); });
    // The swatch follows every change of the colour text, including ones made through
    // SetColorText.
    connect(ui->ColorEdit, &QLineEdit::textChanged, this, [this] { ShowSwatch(ui->Shape1, FieldText(ui->ColorEdit)); });
}
TFontDlg::~TFontDlg() = default;

std::vector<std::string> TFontDlg::SelectedFaces() const {
    std::vector<std::string> faces;
    for (int i = 0; i < ui->FontList->count(); ++i)
        if (ui->FontList->item(i)->isSelected()) faces.push_back(FromQString(ui->FontList->item(i)->text()));
    return faces;
}

// Each item is selected exactly when FaceListHolds finds it in the FACE value; all others are
// deselected.
void TFontDlg::SelectFaces(const std::string& faceValue) {
    for (int i = 0; i < ui->FontList->count(); ++i) {
        QListWidgetItem* item = ui->FontList->item(i);
        item->setSelected(FaceListHolds(faceValue, FromQString(item->text())));
    }
}

// The value one below the lowest size stands for an empty field.
bool TFontDlg::Size(int& size) const {
    // Absolute sizes give a minimum of 0 and relative ones -8, so a value of 0 or -8 respectively
    // reports no size.
    if (ui->SizeEdit->value() == ui->SizeEdit->minimum()) return false;
    size = ui->SizeEdit->value();
    return true;
}
void TFontDlg::SetSize(int size) { ui->SizeEdit->setValue(size); }
void TFontDlg::ClearSize() { ui->SizeEdit->setValue(ui->SizeEdit->minimum()); }

// For example, relative -3 switched to absolute becomes 1 (max of -3 and 1) with minimum 0; an
// empty absolute 0 switched to relative becomes -8, still empty.
void TFontDlg::AbsoluteCheckClick() {
    // Emptiness is read before the minimum moves; afterwards an old blank 0 would pass as a real
    // relative size.
    const bool empty = ui->SizeEdit->value() == ui->SizeEdit->minimum();
    const int lowest = ui->AbsoluteCheck->isChecked() ? 1 : -7;
    const int value = std::max(ui->SizeEdit->value(), lowest);
    ui->SizeEdit->setMinimum(lowest - 1);
    if (empty) {
        ClearSize();
    } else {
        SetSize(value);  // a size below the new lowest one becomes the lowest, not empty
    }
}

void TFontDlg::ChooseButtonClick() {
    std::string text;
    // The picked colour goes through the edit, whose textChanged signal repaints the swatch.
    if (PickColorText(FieldText(ui->ColorEdit), text)) SetColorText(text);
}
void TFontDlg::SetColorText(const std::string& text) { SetFieldText(ui->ColorEdit, text); }

TRowColDialog::TRowColDialog(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::RowColDialog>()) {
    ui->setupUi(this);
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn);
    // SPAN starts blank so COLSPAN is left empty unless chosen.
    ClearCombos({ui->SpanCombo});
    connect(ui->BGColorButton, &QPushButton::clicked, this, [this] { BGColorButtonClick(); });
    connect(ui->ColorEdit, &QLineEdit::textChanged, this,
            [this] { ShowSwatch(ui->ColorPanel, FieldText(ui->ColorEdit)); });
}
TRowColDialog::~TRowColDialog() = default;
void TRowColDialog::BGColorButtonClick() {
    std::string text;
    if (PickColorText(FieldText(ui->ColorEdit), text)) SetColorText(text);
}
void TRowColDialog::SetColorText(const std::string& text) { SetFieldText(ui->ColorEdit, text); }

TMarqueeDlg::TMarqueeDlg(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::MarqueeDlg>()) {
    ui->setupUi(this);
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn);
    ClearCombos({ui->AlignCombo, ui->BehaviourCombo, ui->DirectionCombo});
    connect(ui->ColorButton, &QPushButton::clicked, this, [this] { ColorButtonClick(); });
}
TMarqueeDlg::~TMarqueeDlg() = default;
void TMarqueeDlg::ColorButtonClick() {
    std::string text;
    // The marquee keeps its colour in BgColor rather than an edit, and the swatch is its only
    // display.
    if (PickColorText(BgColor, text)) SetColorText(text);
}
void TMarqueeDlg::SetColorText(const std::string& text) {
    BgColor = text;
    // An empty text clears both the stored colour and the swatch.
    ShowSwatch(ui->Shape1, text);
}
// Reads the controls into TMarqueeFields; BuildMarqueeTag decides the attribute text, and the
// Behaviour combo feeds Behavior.
std::string TMarqueeDlg::BuildTag() const {
    TMarqueeFields f;
    f.Align = FieldText(ui->AlignCombo);
    f.Behavior = FieldText(ui->BehaviourCombo);
    f.Direction = FieldText(ui->DirectionCombo);
    f.ScrollAmount = FieldText(ui->ScrollAmountEdit);
    f.ScrollDelay = FieldText(ui->ScrollDelayEdit);
    f.Loop = FieldText(ui->LoopEdit);
    f.Height = FieldText(ui->HeightEdit);
    f.Width = FieldText(ui->WidthEdit);
    f.VSpace = FieldText(ui->VSpaceEdit);
    f.HSpace = FieldText(ui->HSpaceEdit);
    f.BgColor = BgColor;
    return BuildMarqueeTag(f);
}

TMultiColDlg::TMultiColDlg(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::MultiColDlg>()) {
    ui->setupUi(this);
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn);
}
TMultiColDlg::~TMultiColDlg() = default;

TSpacerDlg::TSpacerDlg(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::SpacerDlg>()) {
    ui->setupUi(this);
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn);
    ClearCombos({ui->TypeCombo, ui->AlignCombo});
}
TSpacerDlg::~TSpacerDlg() = default;

TVideoDlg::TVideoDlg(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::VideoDlg>()) {
    ui->setupUi(this);
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn);
    ClearCombos({ui->StartCombo});
    connect(ui->BrowseButton, &QPushButton::clicked, this, [this] { BrowseButtonClick(); });
    connect(ui->InfiniteCheckBox, &QCheckBox::toggled, this, [this] { InfiniteCheckBoxClick(); });
}
TVideoDlg::~TVideoDlg() = default;
void TVideoDlg::BrowseButtonClick() {
    std::string name;
    if (BrowseForFile("", "AVI Videos (*.avi)|*.avi|QuickTime Movies (*.mov)|*.mov|All files (*.*)|*.*", "", name))
        SetFieldText(ui->VideoEdit, ExtractFileName(name));
}
// While Infinite is ticked the loop edits are disabled; their text stays but EditVideoTag ignores
// it.
void TVideoDlg::InfiniteCheckBoxClick() {
    const bool on = ui->InfiniteCheckBox->isChecked();
    ui->LoopEdit->setEnabled(!on);
    ui->LoopDelayEdit->setEnabled(!on);
}

TAppletDlg::TAppletDlg(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::AppletDlg>()) {
    ui->setupUi(this);
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn);
    ClearCombos({ui->AlignCombo});
}
TAppletDlg::~TAppletDlg() = default;

TFormInputDlg::TFormInputDlg(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::FormInputDlg>()) {
    ui->setupUi(this);
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn);
}
TFormInputDlg::~TFormInputDlg() = default;

TTextAreaDlg::TTextAreaDlg(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TextAreaDlg>()) {
    ui->setupUi(this);
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn);
}
TTextAreaDlg::~TTextAreaDlg() = default;

TSelect::TSelect(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::Select>()) {
    ui->setupUi(this);
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn);
}
TSelect::~TSelect() = default;

TScriptBox::TScriptBox(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::ScriptBox>()) {
    ui->setupUi(this);
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn);
}
TScriptBox::~TScriptBox() = default;

TIntelliTagDlg::TIntelliTagDlg(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::IntelliTagDlg>()) {
    ui->setupUi(this);
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn);
}
TIntelliTagDlg::~TIntelliTagDlg() = default;

TInputQueryCombo::TInputQueryCombo(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::InputQueryCombo>()) {
    ui->setupUi(this);
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn);
}
TInputQueryCombo::~TInputQueryCombo() = default;

TCSSElementDlg::TCSSElementDlg(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::CSSElementDlg>()) {
    ui->setupUi(this);
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn);
    connect(ui->ElementListBox, &QListWidget::currentRowChanged, this, [this](int row) { ElementListBoxClick(row); });
}
TCSSElementDlg::~TCSSElementDlg() = default;
void TCSSElementDlg::SetSelectors(const std::vector<std::string>& selectors) {
    for (const std::string& s : selectors) ui->ElementListBox->addItem(ToQString(s));
}
void TCSSElementDlg::ElementListBoxClick(int row) {
    // Qt gives no item for row -1, which currentRowChanged sends when the list is cleared.
    const QListWidgetItem* item = ui->ElementListBox->item(row);
    if (!item) return;
    const std::string s = Trim(FromQString(item->text()));
    // For example, "P.note" gives <P CLASS="note"> and "H1" gives <H1>; ".note", with the dot
    // first, leaves Edit1 unchanged.
    const size_t dot = s.find('.');
    if (dot == std::string::npos) {
        if (!s.empty()) SetFieldText(ui->Edit1, "<" + s + ">");
    } else if (dot > 0) {
        SetFieldText(ui->Edit1, "<" + s.substr(0, dot) + " CLASS=\"" + EncodeAttrValue(s.substr(dot + 1)) + "\">");
    }
}

TInsertStyleSheetDlg::TInsertStyleSheetDlg(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::InsertStyleSheetDlg>()) {
    ui->setupUi(this);
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn);
    connect(ui->BrowseButton, &QPushButton::clicked, this, [this] { BrowseButtonClick(); });
    // Until lines are given, the editor source is disabled and the file source checked.
    SetEditorLines({});
}
TInsertStyleSheetDlg::~TInsertStyleSheetDlg() = default;
void TInsertStyleSheetDlg::SetEditorLines(const std::vector<std::string>& lines) {
    FEditorLines = lines;
    ui->FromCSSEditorRadio->setEnabled(!lines.empty());
    (lines.empty() ? ui->FromFileRadio : ui->FromCSSEditorRadio)->setChecked(true);
}
void TInsertStyleSheetDlg::BrowseButtonClick() {
    std::string name;
    if (!BrowseForFile("Insert Style Sheet", "CSS files (*.css)|*.css|All files (*.*)|*.*", "", name)) return;
    SetFieldText(ui->FileNameEdit, name);
    // Browsing switches the choice to the file source.
    ui->FromFileRadio->setChecked(true);
}
bool TInsertStyleSheetDlg::StyleLines(std::vector<std::string>& lines) const {
    // Editor lines are handed back as given, without any file being read.
    if (ui->FromCSSEditorRadio->isChecked()) {
        lines = FEditorLines;
        return true;
    }
    TStringList file;
    try {
        // A load failure shows the exception's message and returns false, leaving lines untouched.
        file.LoadFromFile(FieldText(ui->FileNameEdit));
    } catch (const Exception& e) {
        MessageDlg(e.Message, mtError, mbOK);
        return false;
    }
    lines.clear();
    for (int i = 0; i < file.Count(); ++i) lines.push_back(file[i]);
    return true;
}

// --- the entries -------------------------------------------------------------------------------

bool EditHRTag(QWidget* owner, const std::string& tag, TTagDialogResult& out) {
    // HR has no closing tag, so endTag is "" for new and edited rules alike.
    return EditFieldTag<THRBox>(
        owner, "HR", tag,
        [](THRBox& d) {
            return std::vector<TField>{{"ALIGN", d.ui->AlignCombo},
                                       {"CLEAR", d.ui->ClearCombo},
                                       {"SIZE", d.ui->SizeEdit, afPlain},
                                       {"WIDTH", d.ui->WidthEdit, afPlain},
                                       {"NOSHADE", d.ui->NoShadeCheck, afBare}};
        },
        "", out);
}

bool EditParagraphTag(QWidget* owner, const std::string& element, const std::string& caption,
                      const std::vector<std::string>& classes, const std::string& tag, TTagDialogResult& out) {
    TPBox d(owner);
    d.setWindowTitle(ToQString(caption));
    d.SetElement(element);
    for (const std::string& c : classes) d.ui->ClassCombo->addItem(ToQString(c));
    // The class list is filled before FillFields so an edited tag's CLASS can show, then blanked
    // so a new element starts with no class.
    d.ui->ClassCombo->setCurrentIndex(-1);
    const auto fields = [&d] {
        return std::vector<TField>{{"ALIGN", d.ui->AlignCombo},
                                             {"CLASS", d.ui->ClassCombo},
                                             {"CLEAR", d.ui->ClearCombo},
                                             {"NOWRAP", d.ui->NoWrapCheck, afBare}};
    };
    const bool editing = IsTagOf(tag, element);
    if (editing) {
        FillFields(tag, fields());
        // An edited P or DIV loses the end-check option and gets no end text, since its closing
        // tag is already in the document.
        if (IsTagOf(tag, "P") || IsTagOf(tag, "DIV")) {
            d.ui->EndCheck->setChecked(false);
            d.ui->EndCheck->setVisible(false);
        }
    }
    if (!RunCentered(d)) return false;
    // The end text depends only on the end check, e.g. a new DIV with the check ticked gives
    // EndText "</DIV>".
    out = TTagDialogResult{BuildStartTag(element, FieldAttrs(fields())),
                           d.ui->EndCheck->isChecked() ? "</" + element + ">" : ""};
    return true;
}

bool EditFontTag(QWidget* owner, const std::string& element, const std::string& tag, TTagDialogResult& out) {
    TFontDlg d(owner);
    // BASEFONT reuses the font dialog with its own title and size prompt.
    if (element == "BASEFONT") {
        d.setWindowTitle(QStringLiteral("Base Font"));
        d.ui->SizeEditLabel->setText(QStringLiteral("Enter size 1-7:"));
    }
    const bool editing = IsTagOf(tag, element);
    if (editing) {
        int size = 0;
        bool absolute = false;
        // The absolute check and size change only when SIZE parses; otherwise the size stays
        // empty.
        if (ReadFontSize(ReadAttr(tag, "SIZE"), size, absolute)) {
            d.ui->AbsoluteCheck->setChecked(absolute);
            d.SetSize(size);
        }
        d.SetColorText(ReadAttr(tag, "COLOR"));
        d.SelectFaces(ReadAttr(tag, "FACE"));
    }
    if (!RunCentered(d)) return false;
    int size = 0;
    const bool hasSize = d.Size(size);
    // An empty size gives "" for SIZE; FontSizeValue formats a chosen size for the absolute or
    // relative scale.
    out.Text = BuildStartTag(element, {{"SIZE", hasSize ? FontSizeValue(size, d.ui->AbsoluteCheck->isChecked()) : ""},
                                       {"COLOR", FieldText(d.ui->ColorEdit)},
                                       {"FACE", JoinFontFaces(d.SelectedFaces())}});
    out.EndText = editing ? "" : "</" + element + ">";
    return true;
}

bool EditCellTag(QWidget* owner, const std::string& tag, TTagDialogResult& out) {
    // COLSPAN comes from the span combo, which starts blank; only TD tags are read into the
    // fields.
    return EditFieldTag<TRowColDialog>(
        owner, "TD", tag,
        [](TRowColDialog& d) {
            return std::vector<TField>{{"WIDTH", d.ui->WidthEdit},
                                       {"HEIGHT", d.ui->HeightEdit},
                                       {"COLSPAN", d.ui->SpanCombo},
                                       {"BGCOLOR", d.ui->ColorEdit}};
        },
        "", out);
}

bool EditMarqueeTag(QWidget* owner, const std::string& tag, TTagDialogResult& out) {
    TMarqueeDlg d(owner);
    const bool editing = IsTagOf(tag, "MARQUEE");
    if (editing) {
        FillFields(tag, {{"ALIGN", d.ui->AlignCombo},
                         {"DIRECTION", d.ui->DirectionCombo},
                         {"SCROLLAMOUNT", d.ui->ScrollAmountEdit},
                         {"SCROLLDELAY", d.ui->ScrollDelayEdit},
                         {"LOOP", d.ui->LoopEdit},
                         {"HEIGHT", d.ui->HeightEdit},
                         {"WIDTH", d.ui->WidthEdit},
                         {"VSPACE", d.ui->VSpaceEdit},
                         {"HSPACE", d.ui->HSpaceEdit}});
        // The BEHAVIOR spelling wins; BEHAVIOUR is read only when BEHAVIOR is absent.
        SetFieldText(d.ui->BehaviourCombo,
                     HasAttr(tag, "BEHAVIOR") ? ReadAttr(tag, "BEHAVIOR") : ReadAttr(tag, "BEHAVIOUR"));
        d.SetColorText(ReadAttr(tag, "BGCOLOR"));
    }
    if (!RunCentered(d)) return false;
    out = TTagDialogResult{d.BuildTag(), editing ? "" : "</MARQUEE>"};
    return true;
}

bool EditSpacerTag(QWidget* owner, const std::string& tag, TTagDialogResult& out) {
    return EditFieldTag<TSpacerDlg>(
        owner, "SPACER", tag,
        [](TSpacerDlg& d) {
            return std::vector<TField>{{"TYPE", d.ui->TypeCombo},
                                       {"SIZE", d.ui->SizeEdit},
                                       {"ALIGN", d.ui->AlignCombo},
                                       {"WIDTH", d.ui->WidthEdit},
                                       {"HEIGHT", d.ui->HeightEdit}};
        },
        "", out);
}

bool EditMultiColTag(QWidget* owner, const std::string& tag, TTagDialogResult& out) {
    return EditFieldTag<TMultiColDlg>(
        owner, "MULTICOL", tag,
        [](TMultiColDlg& d) {
            return std::vector<TField>{
                {"COLS", d.ui->ColsEdit}, {"GUTTER", d.ui->GutterEdit}, {"WIDTH", d.ui->WidthEdit}};
        },
        "</MULTICOL>", out);
}

bool EditVideoTag(QWidget* owner, const std::string& tag, TTagDialogResult& out) {
    TVideoDlg d(owner);
    // An IMG tag counts as a video only when it carries DYNSRC; any other tag starts a blank
    // dialog.
    if (IsTagOf(tag, "IMG") && HasAttr(tag, "DYNSRC")) {
        FillFields(tag, {{"DYNSRC", d.ui->VideoEdit},
                         {"START", d.ui->StartCombo},
                         {"CONTROLS", d.ui->ControlsCheckBox, afBare}});
        const std::string loop = ReadAttr(tag, "LOOP");
        // LOOP "infinite" is matched case-insensitively, and ticking the box through its toggled
        // signal disables the loop edits, which then stay empty.
        d.ui->InfiniteCheckBox->setChecked(SameText(loop, "infinite"));
        if (!d.ui->InfiniteCheckBox->isChecked()) {
            SetFieldText(d.ui->LoopEdit, loop);
            SetFieldText(d.ui->LoopDelayEdit, ReadAttr(tag, "LOOPDELAY"));
        }
    }
    if (!RunCentered(d)) return false;
    const bool infinite = d.ui->InfiniteCheckBox->isChecked();
    // Infinite writes LOOP="infinite" and an empty LOOPDELAY; the loop edits are not read.
    out.Text = BuildStartTag("IMG", {{"DYNSRC", FieldText(d.ui->VideoEdit)},
                                     {"START", FieldText(d.ui->StartCombo)},
                                     {"CONTROLS", d.ui->ControlsCheckBox->isChecked() ? "1" : "", afBare},
                                     {"LOOP", infinite ? "infinite" : FieldText(d.ui->LoopEdit)},
                                     {"LOOPDELAY", infinite ? "" : FieldText(d.ui->LoopDelayEdit)}});
    // IMG has no closing tag, so EndText is always empty.
    out.EndText.clear();
    return true;
}

bool EditAppletTag(QWidget* owner, const std::string& tag, TTagDialogResult& out) {
    TAppletDlg d(owner);
    const auto fields = [&d] {
        return std::vector<TField>{{"CODE", d.ui->CodeEdit},     {"CODEBASE", d.ui->CodeBaseEdit},
                                             {"NAME", d.ui->NameEdit},     {"WIDTH", d.ui->WidthEdit},
                                             {"HEIGHT", d.ui->HeightEdit}, {"ALIGN", d.ui->AlignCombo},
                                             {"VSPACE", d.ui->VSpaceEdit}, {"HSPACE", d.ui->HSpaceEdit}};
    };
    if (IsTagOf(tag, "APPLET")) FillFields(tag, fields());
    if (!RunCentered(d)) return false;
    // The start tag ends a line so each PARAM that follows sits on its own line.
    std::string s = BuildStartTag("APPLET", FieldAttrs(fields())) + kCRLF;
    QTableWidget* grid = d.ui->ParamsGrid;
    auto cell = [grid](int r, int c) {
        const QTableWidgetItem* item = grid->item(r, c);
        return item ? FromQString(item->text()) : std::string();
    };
    for (int r = 0; r < grid->rowCount(); ++r) {
        const std::string name = cell(r, 0), value = cell(r, 1);
        // A row is skipped only when both cells are empty; a row with just a name or just a value
        // is still written, and a missing cell item reads as "".
        if (name.empty() && value.empty()) continue;
        s += "  <PARAM NAME=\"" + EncodeAttrValue(name) + "\" VALUE=\"" + EncodeAttrValue(value) + "\">" + kCRLF;
    }
    // The whole block, PARAMs and closing tag included, goes into Text with no EndText, for new
    // and edited applets alike.
    out = TTagDialogResult{s + "</APPLET>" + kCRLF, ""};
    return true;
}

bool EditInputTag(QWidget* owner, const std::string& tag, TTagDialogResult& out) {
    TFormInputDlg d(owner);
    const auto fields = [&d] {
        return std::vector<TField>{{"SIZE", d.ui->SizeEdit},
                                             {"VALUE", d.ui->ValueEdit},
                                             {"MAXLENGTH", d.ui->MaxLengthEdit},
                                             {"CHECKED", d.ui->Checked, afBare}};
    };
    if (IsTagOf(tag, "INPUT")) {
        FillFields(tag, fields());
        // TYPE and NAME are filled separately because they are not in fields() and are written by
        // hand below.
        FillFields(tag, {{"TYPE", d.ui->TypeCombo}, {"NAME", d.ui->NameEdit}});
    }
    if (!RunCentered(d)) return false;
    // TYPE and NAME are always written first, quoted even when empty; the other attributes come
    // from BuildStartTag with an empty element, whose first character is dropped so its text
    // continues this start tag.
    out.Text = "<INPUT TYPE=\"" + EncodeAttrValue(FieldText(d.ui->TypeCombo)) + "\" NAME=\"" +
               EncodeAttrValue(FieldText(d.ui->NameEdit)) + "\"" +
               BuildStartTag("", FieldAttrs(fields())).substr(1);
    out.EndText.clear();
    return true;
}

bool EditTextAreaTag(QWidget* owner, const std::string& tag, TTagDialogResult& out) {
    TTextAreaDlg d(owner);
    if (IsTagOf(tag, "TEXTAREA")) FillFields(tag, {{"ROWS", d.ui->RowsEdit}, {"COLS", d.ui->ColsEdit}});
    if (!RunCentered(d)) return false;
    // ROWS and COLS are always written; the CRLF after the start tag and before the end tag put
    // both tags on their own lines around what goes between.
    out.Text = "<TEXTAREA ROWS=\"" + EncodeAttrValue(FieldText(d.ui->RowsEdit)) + "\" COLS=\"" +
               EncodeAttrValue(FieldText(d.ui->ColsEdit)) + "\">" + kCRLF;
    out.EndText = std::string(kCRLF) + "</TEXTAREA>";
    return true;
}

bool EditSelectBlock(QWidget* owner, TTagDialogResult& out) {
    TSelect d(owner);
    if (!RunCentered(d)) return false;
    std::string s = std::string("<SELECT>") + kCRLF;
    // Only the first column is read and empty rows are skipped; option text is written as typed,
    // without attribute encoding.
    for (int r = 0; r < d.ui->StringGrid1->rowCount(); ++r) {
        const QTableWidgetItem* item = d.ui->StringGrid1->item(r, 0);
        const std::string text = item ? FromQString(item->text()) : std::string();
        if (!text.empty()) s += "  <OPTION>" + text + "</OPTION>" + kCRLF;
    }
    out = TTagDialogResult{s + "</SELECT>", ""};
    return true;
}

bool EditScriptTag(QWidget* owner, const std::string& tag, TTagDialogResult& out) {
    TScriptBox d(owner);
    const bool editing = IsTagOf(tag, "SCRIPT");
    if (editing) SetFieldText(d.ui->ComboBox1, ReadAttr(tag, "LANGUAGE"));
    if (!RunCentered(d)) return false;
    const std::string language = FieldText(d.ui->ComboBox1);
    // An empty language counts as a cancel even after OK.
    if (language.empty()) return false;
    const std::string start = "<SCRIPT LANGUAGE=\"" + EncodeAttrValue(language) + "\">";
    if (editing) {
        // An edited script gets only its new start tag, leaving the existing body and closing tag
        // in place.
        out = TTagDialogResult{start, ""};
        return true;
    }
    std::string s = start + kCRLF;
    // The language test ignores case; e.g. a new "javascript" script gets the start tag, the
    // hide-comment lines, "</SCRIPT>" and two CRLFs, all in Text.
    if (UpperCase(language) == "JAVASCRIPT")
        s += std::string("<!-- // Hide from non JavaScript Browsers") + kCRLF + kCRLF + "//-->" + kCRLF;
    out = TTagDialogResult{s + "</SCRIPT>" + kCRLF + kCRLF, ""};
    return true;
}

bool AskIntelliTag(QWidget* owner, TIntelliTagOptions& options) {
    TIntelliTagDlg d(owner);
    if (!RunCentered(d)) return false;
    const auto& ui = *d.ui;
    // When no match radio is checked, StartingWith is used; likewise StartOfLine for the position.
    // On cancel options is left untouched.
    options.Match = ui.Containing->isChecked()    ? TIntelliTagOptions::Containing
                    : ui.EndingWith->isChecked() ? TIntelliTagOptions::EndingWith
                                                 : TIntelliTagOptions::StartingWith;
    options.Where = ui.EndOfLine->isChecked() ? TIntelliTagOptions::EndOfLine
                    : ui.Both->isChecked()    ? TIntelliTagOptions::Both
                                              : TIntelliTagOptions::StartOfLine;
    options.SearchFor = FieldText(ui.SearchFor);
    options.FirstTag = FieldText(ui.FirstTag);
    options.SecondTag = FieldText(ui.SecondTag);
    options.CaseSensitive = ui.CaseSensitive->isChecked();
    options.RequireConfirmation = ui.RequireConfirmation->isChecked();
    return true;
}

bool InputQueryCombo(const std::string& caption, const std::string& prompt, const std::vector<std::string>& items,
                     std::string& value) {
    // The dialog takes its parent from DialogParent rather than from an owner argument.
    TInputQueryCombo d(DialogParent());
    d.setWindowTitle(ToQString(caption));
    d.ui->ComboBox1Label->setText(ToQString(prompt));
    for (const std::string& item : items) d.ui->ComboBox1->addItem(ToQString(item));
    // The incoming value is preset in the combo and is overwritten only on OK.
    SetFieldText(d.ui->ComboBox1, value);
    if (!RunCentered(d)) return false;
    value = FieldText(d.ui->ComboBox1);
    return true;
}

bool ChooseStyleSheetElement(QWidget* owner, const std::vector<std::string>& selectors, TTagDialogResult& out) {
    TCSSElementDlg d(owner);
    d.SetSelectors(selectors);
    if (!RunCentered(d)) return false;
    // Edit1 is taken as it stands, list choice or typed text; a text with no element name is
    // treated as a cancel.
    const std::string start = FieldText(d.ui->Edit1), element = TagElement(start);
    if (element.empty()) return false;
    out = TTagDialogResult{start, "</" + element + ">"};
    return true;
}

bool AskInsertStyleSheet(QWidget* owner, const std::vector<std::string>& editorLines,
                         std::vector<std::string>& lines, bool& inHead) {
    TInsertStyleSheetDlg d(owner);
    d.SetEditorLines(editorLines);
    // Both the dialog and the reading of the chosen source must succeed; inHead is set only then.
    if (!RunCentered(d) || !d.StyleLines(lines)) return false;
    inHead = d.ui->HeadCheck->isChecked();
    return true;
}
