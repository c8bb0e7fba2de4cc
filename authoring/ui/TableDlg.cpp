/*
 * A table designer dialog that pairs an HTML editor holding table source with a preview
 * (THTMLTable) redrawn from it. The code treats the editor's content as one LF-joined string
 * (TableText) addressed by byte offsets. ParaStarts and PosAt turn those offsets into the editor's
 * 1-based paragraph and position. Most edits follow the same steps: read the text, let a TagBuild
 * helper find or rewrite a span, write it back through ReplaceText or InsertString, place the
 * caret with MoveCaretTo, then call DrawTable. Companion dialogs supply table size, table
 * properties and cell or row properties. The event filter redraws the preview after each key or
 * mouse release, and while the preview is visible it turns arrow and Tab keys into cell moves.
 */
#include "TableDlg.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>

#include "DlgUtil.h"
#include "InsertURL.h"
#include "TagDlgs.h"
#include "authoring/TagBuild.h"
#include "engine/MainServices.h"
#include "engine/SetupMgr.h"
#include "engine/VeBase.h"
#include "engine/Stuff.h"
#include "engine/editor/htmledit.h"
#include "imaging/MultiImg.h"
#include "platform/Dialogs.h"
#include "platform/ShowModal.h"
#include "platform/Win1252.h"
#include "ui_PageViewerDlg.h"
#include "ui_RowColDialog.h"
#include "ui_TableDlg.h"
#include "ui_TablePreview.h"
#include "ui_TableProps.h"
#include "ui_TableSize.h"

namespace {

constexpr size_t npos = std::string::npos;

// Null when main services are absent; callers then skip the settings.
TSetupManager* Settings() {
    TMainServices* s = MainServices();
    return s ? s->SetupManager() : nullptr;
}

// The offset of each paragraph's first character in the text joined by LF.
std::vector<size_t> ParaStarts(const std::string& text) {
    // For example, "ab\ncd" gives {0, 3}. A trailing LF adds a start equal to text.size(), for an
    // empty last paragraph.
    std::vector<size_t> starts{0};
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') starts.push_back(i + 1);
    return starts;
}

// upper_bound finds the first start past offset, so para is the 1-based paragraph. With starts {0,
// 3}: offset 4 gives para 2, pos 2; offset 2 (the LF) gives para 1, pos 3. starts[0] is 0, so para
// is at least 1.
TParaPos PosAt(const std::vector<size_t>& starts, size_t offset) {
    const auto it = std::upper_bound(starts.begin(), starts.end(), offset);
    const size_t para = static_cast<size_t>(it - starts.begin());
    return TParaPos{static_cast<int32_t>(para), static_cast<int32_t>(offset - starts[para - 1] + 1)};
}

}  // namespace

// --- THTMLTable ----------------------------------------------------------------------------

THTMLTable::THTMLTable(QWidget* parent) : TPageViewer(parent), FImage(std::make_unique<TMultiImage>()) {
    // The hidden image widget only loads pictures for the preview.
    FImage->hide();
    SetOnBitmapRequest([this](TObject*, const std::string& src, std::shared_ptr<QImage>& bitmap, TColor& color) {
        BitmapRequest(src, bitmap, color);
    });
}

THTMLTable::~THTMLTable() = default;

void THTMLTable::BitmapRequest(const std::string& src, std::shared_ptr<QImage>& bitmap, TColor& color) {
    const std::string path = PreviewPicturePath(src);
    FImage->SetImageName(path);
    // When the name it reports differs from the upper-cased path, the picture is taken as unread,
    // and bitmap and color keep their incoming values.
    if (FImage->ImageName() != AnsiUpperCase(path)) return;  // not read: no picture
    bitmap = std::make_shared<QImage>(FImage->Picture().Bitmap().ToQImage());
    color = -1;
}

// --- companion dialogs ------------------------------------------------------------------------

TTableSize::TTableSize(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TableSize>()) {
    ui->setupUi(this);
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn);
}
TTableSize::~TTableSize() = default;

TTableProps::TTableProps(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TableProps>()) {
    ui->setupUi(this);
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn);
    // The border width can be edited only while the border box is ticked.
    connect(ui->BorderCheckBox, &QCheckBox::toggled, ui->BorderWidthEdit, &QWidget::setEnabled);
}
TTableProps::~TTableProps() = default;

TTablePreview::TTablePreview(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TablePreview>()) {
    ui->setupUi(this);
    // Passing no cancel button leaves only OK.
    WireDialogButtons(this, ui->OKBtn, nullptr);
}
TTablePreview::~TTablePreview() = default;

TPageViewerDlg::TPageViewerDlg(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::PageViewerDlg>()) {
    ui->setupUi(this);
    WireDialogButtons(this, ui->OKBtn, nullptr);
}
TPageViewerDlg::~TPageViewerDlg() = default;

// --- TTableDlg -------------------------------------------------------------------------------

TTableDlg::TTableDlg(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TableDlg>()) {
    ui->setupUi(this);
    ui->Splitter1->setSizes({260, 260});
    WireDialogButtons(this, ui->OKButton, ui->Button1, ui->HelpButton, "table_designer");

    // FormCreate: the editor follows the settings.
    move(x(), 48);
    TVeHtmlEditor* e = ui->editor;
    // The editor's key commands: a controller of this window's own.
    e->SetController(new TVeController(this));
    if (TSetupManager* setup = Settings()) {
        if (setup->SyntaxHighlighting())
            e->SetSyntaxColors(setup->TextColor(), setup->ElementColor(), setup->EntityColor(), setup->QuoteColor());
        e->SetWordWrap(setup->WordWrap());
        e->SetBoldTags(setup->BoldTags());
    }
    // With word wrap on, only a vertical scroll bar is needed.
    e->SetScrollBars(e->WordWrap() ? ssVertical : ssBoth);
    // The wrap column is one less than the visible columns, and it is set only when more than one
    // column is visible.
    if (e->GetVisibleColumns() > 1) e->SetWrapColumn(e->GetVisibleColumns() - 1);
    // Both widgets and their viewports report to eventFilter, which redraws on releases and
    // handles navigation keys.
    e->installEventFilter(this);
    e->viewport()->installEventFilter(this);
    ui->HTMLTable1->installEventFilter(this);
    ui->HTMLTable1->viewport()->installEventFilter(this);

    // The lambda captures the tag pointers, which here always point to string literals that last
    // for the whole program.
    const auto wrap = [this](QAbstractButton* b, const char* open, const char* close) {
        connect(b, &QAbstractButton::clicked, this, [this, open, close] { WrapSelection(open, close); });
    };
    wrap(ui->BoldButton, "<B>", "</B>");
    wrap(ui->ItalicButton, "<I>", "</I>");
    wrap(ui->ParagraphButton, "<P>", "</P>");
    wrap(ui->LeftJustifyButton, "<P ALIGN=\"left\">", "</P>");
    wrap(ui->CenterButton, "<P ALIGN=\"center\">", "</P>");
    wrap(ui->RightJustifyButton, "<P ALIGN=\"right\">", "</P>");
    connect(ui->LineBreakButton, &QAbstractButton::clicked, this, [this] { InsertTag("<BR>"); });

    FHeadingsPopup = new QMenu(this);
    FHeadingsPopup->setObjectName(QStringLiteral("HeadingsPopup"));
    for (int level = 1; level <= 6; ++level) {
        QAction* a = FHeadingsPopup->addAction(QStringLiteral("Heading %1").arg(level));
        a->setObjectName(QStringLiteral("Heading%1").arg(level));
        connect(a, &QAction::triggered, this, [this, level] { HeadingClick(level); });
    }
    // The heading menu opens at the mouse position rather than under the button.
    connect(ui->HeadingButton, &QAbstractButton::clicked, this, [this] { FHeadingsPopup->popup(QCursor::pos()); });

    connect(ui->FontButton, &QAbstractButton::clicked, this, &TTableDlg::FontButtonClick);
    connect(ui->LinkButton, &QAbstractButton::clicked, this, &TTableDlg::LinkButtonClick);
    connect(ui->ImageButton, &QAbstractButton::clicked, this, &TTableDlg::ImageButtonClick);
    connect(ui->TableButton, &QAbstractButton::clicked, this, &TTableDlg::TableButtonClick);
    connect(ui->DocPropButton, &QAbstractButton::clicked, this, &TTableDlg::DocPropButtonClick);
    connect(ui->CellPropButton, &QAbstractButton::clicked, this, &TTableDlg::CellPropButtonClick);
    connect(ui->RowPropButton, &QAbstractButton::clicked, this, &TTableDlg::RowPropButtonClick);
    connect(ui->NextCell, &QAbstractButton::clicked, this, &TTableDlg::NextCellClick);
    connect(ui->PrevCell, &QAbstractButton::clicked, this, &TTableDlg::PrevCellClick);
    connect(ui->CellUp, &QAbstractButton::clicked, this, &TTableDlg::CellUpClick);
    connect(ui->Celldown, &QAbstractButton::clicked, this, &TTableDlg::CellDownClick);
}

TTableDlg::~TTableDlg() = default;

TVeHtmlEditor* TTableDlg::Editor() const { return ui->editor; }
THTMLTable* TTableDlg::Preview() const { return ui->HTMLTable1; }

// Paragraphs are joined by LF with no LF after the last one, and an empty store gives "". Every
// offset in this dialog refers to this string.
std::string TTableDlg::TableText() const {
    std::string text;
    for (TParaNode* n = ui->editor->Store().Head(); n; n = n->Next) {
        if (n != ui->editor->Store().Head()) text += '\n';
        text.append(n->View());
    }
    return text;
}

void TTableDlg::SetTableText(const std::string& text) {
    ui->editor->Clear();
    if (!text.empty()) ui->editor->InsertString(text);
    // The caret goes to the first cell found from offset 0; when NextCellPos gives npos, the caret
    // is left where it is.
    MoveCaretTo(NextCellPos(text, 0));
    DrawTable();
}

// Converts the 1-based caret into a 0-based offset; with starts {0, 3}, para 2 and pos 1 give 3.
size_t TTableDlg::CaretOffset() const {
    const std::vector<size_t> starts = ParaStarts(TableText());
    const TParaPos c = ui->editor->Caret();
    return starts[static_cast<size_t>(c.Para - 1)] + static_cast<size_t>(c.Pos - 1);
}

// Returns whether the caret actually moved. npos returns false without touching the editor.
// Navigate relies on this result to decide whether eventFilter consumes an arrow key.
bool TTableDlg::MoveCaretTo(size_t offset) {
    if (offset == npos) return false;
    const TParaPos p = PosAt(ParaStarts(TableText()), offset);
    const TParaPos before = ui->editor->Caret();
    ui->editor->MoveCaretToPara(p.Para, p.Pos, false, true);
    return !(before == ui->editor->Caret());
}

// Replaces only the span between the longest common prefix and suffix. For example, old
// "<td>a</td>" and new "<td width=5>a</td>" share a prefix of 3 and a suffix of 7, so the empty
// range at 3 receives " width=5".
void TTableDlg::ReplaceText(const std::string& text, size_t caret) {
    const std::string old = TableText();
    size_t prefix = 0;
    while (prefix < old.size() && prefix < text.size() && old[prefix] == text[prefix]) ++prefix;
    size_t suffix = 0;
    // The suffix is limited to what is left after the prefix in both strings, so the two never
    // overlap.
    while (suffix < old.size() - prefix && suffix < text.size() - prefix &&
           old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix])
        ++suffix;
    const std::vector<size_t> starts = ParaStarts(old);
    ui->editor->SelectParaRange(PosAt(starts, prefix), PosAt(starts, old.size() - suffix), false);
    const std::string middle = text.substr(prefix, text.size() - suffix - prefix);
    // An empty middle means pure deletion. Equal texts select an empty range and leave the text
    // unchanged.
    if (middle.empty()) ui->editor->DeleteSelection();
    else ui->editor->InsertString(middle);
    // caret is an offset in the new text.
    MoveCaretTo(caret);
}

// Existing text is just drawn. Otherwise the size dialog is asked for, and on cancel the preview
// is drawn empty and false is returned.
bool TTableDlg::FormShow() {
    if (!TableText().empty()) {
        DrawTable();
        return true;
    }
    TTableSize d(this);
    if (!RunCentered(d)) {
        DrawTable();
        return false;
    }
    NewTableText(d.ui->RowSpinEdit->value(), d.ui->ColSpinEdit->value(), true, d.ui->RowHeadingsCheck->isChecked(),
                 d.ui->ColHeadingsCheck->isChecked());
    return true;
}

void TTableDlg::NewTableText(int rows, int cols, bool clear, bool firstRowHeadings, bool firstColHeadings) {
    // The global NewTableText builds the table, indented by FIndent.
    const std::string table = ::NewTableText(rows, cols, firstRowHeadings, firstColHeadings, FIndent);
    if (clear) {
        SetTableText(table);
        return;
    }
    // The offset is taken before the insert, and the caret is then moved to the first cell at or
    // after it, which lies inside the new table.
    const size_t at = CaretOffset();
    ui->editor->InsertString(table);  // the caret stays before the new table
    MoveCaretTo(NextCellPos(TableText(), at));
    DrawTable();
}

void TTableDlg::DrawTable() {
    std::vector<std::string> lines;
    for (TParaNode* n = ui->editor->Store().Head(); n; n = n->Next) lines.emplace_back(n->View());
    const TParaPos c = ui->editor->Caret();
    // Empty text gives an empty buffer, which clears the preview. Otherwise PreviewBuffer also
    // receives the caret's paragraph and position.
    const std::string buffer = TableText().empty() ? std::string() : PreviewBuffer(lines, c.Para, c.Pos);
    // The scroll position is read before the reload and restored after it, so redraws do not jump
    // to the top.
    const int top = ui->HTMLTable1->Position();
    ui->HTMLTable1->LoadFromBuffer(buffer.data(), static_cast<int>(buffer.size()));
    ui->HTMLTable1->ScrollTo(top);
}

void TTableDlg::InsertTag(const std::string& tag) {
    ui->editor->InsertString(LowerCaseTags(tag));
    // InsertString leaves the caret before the inserted text (as noted in NewTableText), so the
    // caret is advanced by the tag's length.
    MoveCaretTo(CaretOffset() + tag.size());
    DrawTable();
}

void TTableDlg::WrapSelection(const std::string& open, const std::string& close) {
    const std::string o = LowerCaseTags(open), c = LowerCaseTags(close);
    const std::string selected = ui->editor->SelectedText();
    // at becomes the selection's start when there is a selection, and is the caret otherwise.
    size_t at = CaretOffset();
    if (ui->editor->HasSelection()) {
        const std::vector<size_t> starts = ParaStarts(TableText());
        const TParaPos b = ui->editor->SelBegin();
        at = starts[static_cast<size_t>(b.Para - 1)] + static_cast<size_t>(b.Pos - 1);
        // The selection comes with CR LF line ends; the editor's own are LF.
        std::string inner;
        for (char ch : selected)
            if (ch != '\r') inner += ch;
        ui->editor->InsertString(o + inner + c);
        MoveCaretTo(at + o.size() + inner.size() + c.size());
    } else {
        ui->editor->InsertString(o + c);
        MoveCaretTo(at + o.size());
    }
    DrawTable();
}

void TTableDlg::HeadingClick(int level) {
    const std::string n = std::to_string(level);
    WrapSelection("<H" + n + ">", "</H" + n + ">");
}

void TTableDlg::TableButtonClick() {
    TTableSize d(this);
    if (!RunCentered(d)) return;
    // A nested table starts on a new line after the caret, and each nested table adds five more
    // spaces to FIndent.
    ui->editor->InsertString("\n");
    MoveCaretTo(CaretOffset() + 1);
    FIndent += "     ";
    NewTableText(d.ui->RowSpinEdit->value(), d.ui->ColSpinEdit->value(), false, d.ui->RowHeadingsCheck->isChecked(),
                 d.ui->ColHeadingsCheck->isChecked());
}

void TTableDlg::DocPropButtonClick() {
    std::string text = TableText();
    size_t pos = CaretOffset();
    // The caret offset must lie inside a TABLE tag span; otherwise only the error box is shown.
    if (!TableTagAround(text, pos).Found()) {
        MessageDlg("The caret is not in a table.", mtError, mbOK);
        return;
    }
    const TTableFields p = ReadTableProps(text, pos);
    TTableProps d(this);
    SetFieldText(d.ui->TableCaptionEdit, p.Caption);
    SetFieldText(d.ui->CaptionAlignCombo, p.CaptionAlign);
    SetFieldText(d.ui->CellPaddingEdit, p.Padding);
    SetFieldText(d.ui->CellSpacingEdit, p.Spacing);
    d.ui->BorderCheckBox->setChecked(p.Border);
    d.ui->BorderWidthEdit->setEnabled(p.Border);
    SetFieldText(d.ui->BorderWidthEdit, p.BorderWidth);
    SetFieldText(d.ui->WidthEdit, p.Width);
    if (RunCentered(d)) {
        TTableFields n;
        n.Caption = FieldText(d.ui->TableCaptionEdit);
        n.CaptionAlign = FieldText(d.ui->CaptionAlignCombo);
        n.Padding = FieldText(d.ui->CellPaddingEdit);
        n.Spacing = FieldText(d.ui->CellSpacingEdit);
        n.Border = d.ui->BorderCheckBox->isChecked();
        // An unticked border clears the width, so no width is written.
        n.BorderWidth = n.Border ? FieldText(d.ui->BorderWidthEdit) : std::string();
        n.Width = FieldText(d.ui->WidthEdit);
        // ApplyTableProps rewrites the local copy of the text, and ReplaceText then writes only
        // the changed span back, with pos as the caret offset.
        ApplyTableProps(text, pos, n);
        ReplaceText(text, pos);
    }
    // This runs on cancel too, so the caret moves to the next cell and the preview is redrawn in
    // every case that reaches the dialog.
    NextCellClick();
}

void TTableDlg::CellPropButtonClick() {
    EditCellOrRow(false);
    NextCellClick();
}

void TTableDlg::RowPropButtonClick() {
    EditCellOrRow(true);
    // A row edit only redraws the preview and leaves the caret in place, unlike a cell edit.
    DrawTable();
}

void TTableDlg::EditCellOrRow(bool row) {
    std::string text = TableText();
    size_t pos = CaretOffset();
    const TTextSpan tag = row ? RowTagAround(text, pos) : CellTagAround(text, pos);
    if (!tag.Found()) {
        MessageDlg(row ? "The caret is not in a table row." : "The caret is not in a table cell.", mtError, mbOK);
        return;
    }
    // Only the tag's own text, from Start up to End, is parsed for its properties.
    const TCellProps p = ReadCellProps(text.substr(tag.Start, tag.End - tag.Start));
    TRowColDialog d(this);
    // A row (its TR tag) takes a height and a background colour only.
    d.ui->WidthEdit->setEnabled(!row);
    d.ui->SpanCombo->setEnabled(!row);
    SetFieldText(d.ui->WidthEdit, p.Width);
    SetFieldText(d.ui->HeightEdit, p.Height);
    SetFieldText(d.ui->SpanCombo, p.ColSpan);
    d.SetColorText(p.BgColor);
    if (!RunCentered(d)) return;
    const TCellProps n{FieldText(d.ui->WidthEdit), FieldText(d.ui->HeightEdit), FieldText(d.ui->SpanCombo),
                       FieldText(d.ui->ColorEdit)};
    if (row) ApplyRowProps(text, pos, n);
    else ApplyCellProps(text, pos, n);
    ReplaceText(text, pos);
}

void TTableDlg::FontButtonClick() {
    TTagDialogResult r;
    if (!EditFontTag(this, "FONT", "", r)) return;
    // The font dialog returns the opening and closing text, which wrap the selection as any other
    // tag pair does.
    WrapSelection(r.Text, r.EndText);
}

void TTableDlg::LinkButtonClick() {
    std::string start;
    if (!EditLink(this, "", start)) return;
    WrapSelection(start, "</A>");
}

void TTableDlg::ImageButtonClick() {
    const std::string selected = ui->editor->SelectedText();
    // A selection counts as an image tag only if it contains "IMG" in any case; with no selection,
    // a new tag is made.
    if (!selected.empty() && AnsiUpperCase(selected).find("IMG") == npos) {
        MessageDlg("Selected text is not an Image tag.", mtError, mbOK);
        return;
    }
    std::string file;
    if (!BrowseForFile("Insert Image", kPictureFileFilter, "", file))
        return;
    // An edited IMG tag keeps its other attributes; SRC takes the chosen file.
    std::string tag = "<IMG SRC=\"" + EncodeAttrValue(file) + "\"";
    for (const TTagAttribute& a : TagAttributes(selected))
        if (a.Name != "SRC") tag += " " + a.Raw;
    InsertTag(tag + ">");
}

// The helper maps the text and the caret offset to a new offset, or to npos. The preview is
// redrawn even when the caret stays put.
bool TTableDlg::Navigate(size_t (*move)(const std::string&, size_t)) {
    const bool moved = MoveCaretTo(move(TableText(), CaretOffset()));
    DrawTable();
    return moved;
}

void TTableDlg::NextCellClick() { Navigate(NextCellPos); }
void TTableDlg::PrevCellClick() { Navigate(PrevCellPos); }
void TTableDlg::CellUpClick() { Navigate(PrevRowPos); }
void TTableDlg::CellDownClick() { Navigate(NextRowPos); }

void TTableDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The caret was placed while the editor had no size yet: show it from the left edge.
    TVeHtmlEditor* ed = ui->editor;
    ed->ScrollBy(-ed->HorzOffset(), 0);
    ed->SetTopLine(1);
    const TParaPos c = ed->Caret();
    // Moving to the caret's own position brings it into view after the scroll reset.
    ed->MoveCaretToPara(c.Para, c.Pos, false, true);
}

bool TTableDlg::eventFilter(QObject* watched, QEvent* event) {
    const bool inEditor = watched == ui->editor || watched == ui->editor->viewport();
    if (!inEditor) {
        // A key pressed in the preview goes on in the editor.
        if (event->type() == QEvent::KeyPress) {
            ui->editor->setFocus();
            // The key is consumed once focus moves, so only later keys reach the editor.
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    // Redrawing after each release keeps the preview in step with both edits and caret moves.
    if (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease) {
        DrawTable();
    } else if (event->type() == QEvent::KeyPress && ui->HTMLTable1->isVisible()) {
        auto* k = static_cast<QKeyEvent*>(event);
        switch (k->key()) {
        case Qt::Key_PageUp:
            return true;
        case Qt::Key_Down:
            CellDownClick();
            return true;
        case Qt::Key_Up:
            CellUpClick();
            return true;
        case Qt::Key_Right:
            // Right, Left and Backspace are consumed only when the caret moved past a tag.
            // Otherwise the editor handles them normally, so Backspace deletes only when there is
            // no tag to skip.
            return Navigate(SkipTagPos);
        case Qt::Key_Left:
        case Qt::Key_Backspace:
            return Navigate(SkipTagBackPos);
        case Qt::Key_Backtab:
            PrevCellClick();
            return true;
        case Qt::Key_Tab:
            // Tab moves to the next cell, and Shift+Tab (or Backtab) moves to the previous one, so
            // Tab never inserts a tab character here.
            if (k->modifiers() & Qt::ShiftModifier) PrevCellClick();
            else NextCellClick();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool DesignTable(QWidget* owner, const std::string& tableText, std::string& result) {
    TTableDlg d(owner);
    // With empty text, FormShow asks for a size first; a cancel there still opens the designer,
    // empty.
    if (!tableText.empty()) d.SetTableText(tableText);
    d.FormShow();
    // result is assigned only on OK.
    if (ShowModal(d) != mrOk) return false;
    result = d.TableText();
    return true;
}
