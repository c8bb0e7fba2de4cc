/*
 * A form designer: the user picks a tool, left-clicks the canvas to drop a mock control there,
 * drags and sizes the controls, and right-clicks them for their properties. Each mock control is a
 * Qt widget that is also a TFDItem whose Data holds the field's settings. Refresh shows Data on
 * the widget, and Collect reads what the user changed back into Data. The dialog filters mouse
 * events on the canvas and on every control, which is how placing, moving, sizing and property
 * editing reach it. GenerateFormHTML collects the controls, orders them by top and fills Lines,
 * which OK, Preview, Source and DesignForm use.
 */
#include "FormDesigner.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "DlgUtil.h"
#include "TableDlg.h"
#include "engine/Setup.h"
#include "platform/Classes.h"
#include "platform/Cursors.h"
#include "platform/Dialogs.h"
#include "platform/Graphics.h"
#include "platform/ShowModal.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "ui_FormDesigner.h"
#include "ui_FormHiddenProp.h"
#include "ui_FormInputProp.h"
#include "ui_FormSelectProp.h"
#include "ui_FormTextAreaProp.h"
#include "ui_TablePreview.h"
#include "ui_PageViewerDlg.h"

namespace {

// The default-name counters, shared by every designer of the run.
int GRadio = 0, GCheck = 0, GInput = 0, GHidden = 0, GText = 0, GSelect = 0;

// Names run "check01", "check02" and so on, and grow a digit past 99 ("check100"). Each kind
// counts on its own and is never reset, so a second designer in the same run continues where the
// first stopped.
std::string NextName(const char* stem, int& counter) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%02d", stem, ++counter);
    return buf;
}

// A number field: empty for 0; read back with 0 for anything that is not a number.
std::string NumberText(int n) { return n ? std::to_string(n) : std::string(); }
int NumberOf(const QLineEdit* e) { return StrToIntDef(FieldText(e), 0); }

std::vector<std::string> SplitLines(const QString& text) {
    std::vector<std::string> lines;
    // An empty text gives no lines rather than one empty line; otherwise each '\n' starts a line,
    // so "a\nb\n" gives "a", "b" and "".
    if (text.isEmpty()) return lines;
    for (const QString& l : text.split(QLatin1Char('\n'))) lines.push_back(FromQString(l));
    return lines;
}

QString JoinLines(const std::vector<std::string>& lines) {
    QStringList l;
    for (const std::string& s : lines) l << ToQString(s);
    return l.join(QLatin1Char('\n'));
}

void FillFunctions(QComboBox* combo, const std::string& jsDir, const std::string& current) {
    // The leading empty entry stands for no function; a current name missing from the js folder's
    // list selects it, since findText gives -1 and max turns that into 0.
    combo->addItem(QString());
    for (const std::string& name : ReadFunctionList(jsDir)) combo->addItem(ToQString(name));
    combo->setCurrentIndex(std::max(0, combo->findText(ToQString(current))));
}

template <class TDialog>
void WireProp(TDialog* d) {
    WireDialogButtons(d, d->ui->OKBtn, d->ui->CancelBtn);
    QObject::connect(d->ui->DeleteButton, &QPushButton::clicked, d, [d] {
        d->Deleted = true;
        d->accept();
    });
}

// --- the mock controls --------------------------------------------------------------------------

// A check box or radio button: its caption and state, its width following the caption.
template <class TButton>
class TFDToggle : public TButton, public TFDItem {
public:
    explicit TFDToggle(QWidget* parent) : TButton(parent) {}
    QWidget* Widget() override { return this; }
    void Refresh() override {
        this->setText(ToQString(Data.Caption));
        this->setChecked(Data.Checked);
        // The width follows the caption plus 25 pixels for the box or circle; the height stays.
        this->resize(this->fontMetrics().horizontalAdvance(this->text()) + 25, this->height());
    }
    void Collect() override { Data.Checked = this->isChecked(); }
};

class TFDCheckBox : public TFDToggle<QCheckBox> {
public:
    using TFDToggle::TFDToggle;
};

class TFDRadioButton : public TFDToggle<QRadioButton> {
public:
    // Auto-exclusive radios sharing the canvas would uncheck one another; with that off, each
    // keeps its own state.
    explicit TFDRadioButton(QWidget* parent) : TFDToggle(parent) { setAutoExclusive(false); }
};

class TFDPushButton : public QPushButton, public TFDItem {
public:
    explicit TFDPushButton(QWidget* parent) : QPushButton(parent) {}
    QWidget* Widget() override { return this; }
    void Refresh() override { setText(ToQString(Data.Caption)); }
};

class TFDImageButton : public QLabel, public TFDItem {
public:
    explicit TFDImageButton(QWidget* parent) : QLabel(parent) {
        setFrameShape(QFrame::Panel);
        setAlignment(Qt::AlignCenter);
    }
    QWidget* Widget() override { return this; }
    void LoadPicture() {
        try {
            TPicture pic;
            // A picture that fails to load throws, and the control shows the word Image at 60 by
            // 40 instead; a loaded picture gets a 10-pixel margin.
            pic.LoadFromFile(Data.PictureFile);
            const QImage img = pic.Bitmap().ToQImage();
            setPixmap(QPixmap::fromImage(img));
            resize(img.width() + 10, img.height() + 10);
        } catch (const std::exception&) {
            setText(QStringLiteral("Image"));
            resize(60, 40);
        }
    }
};

class TFDEdit : public QLineEdit, public TFDItem {
public:
    explicit TFDEdit(QWidget* parent) : QLineEdit(parent) { setReadOnly(true); }
    QWidget* Widget() override { return this; }
    void Refresh() override {
        setEchoMode(Data.Kind == TFDKind::Password ? QLineEdit::Password : QLineEdit::Normal);
        // Shows Value, or Caption while Value is empty; a password field masks its text.
        setText(ToQString(Data.Value.empty() ? Data.Caption : Data.Value));
    }
};

class TFDHidden : public QLabel, public TFDItem {
public:
    explicit TFDHidden(QWidget* parent) : QLabel(parent) { setFrameShape(QFrame::Box); }
    QWidget* Widget() override { return this; }
    void Refresh() override {
        // Shows Value, or Name while Value is empty, and shrinks the box to fit the text.
        setText(ToQString(Data.Value.empty() ? Data.Name : Data.Value));
        adjustSize();
    }
};

class TFDMemo : public QPlainTextEdit, public TFDItem {
public:
    explicit TFDMemo(QWidget* parent) : QPlainTextEdit(parent) {}
    QWidget* Widget() override { return this; }
    // Sized from the columns and rows at 9 by 13 pixels each, with at least one of each: 30
    // columns and 4 rows give 270 by 52.
    void Refresh() override { resize(std::max(1, Data.Cols) * 9, std::max(1, Data.Rows) * 13); }
    void Collect() override { Data.Lines = SplitLines(toPlainText()); }
};

class TFDParagraph : public QPlainTextEdit, public TFDItem {
public:
    explicit TFDParagraph(QWidget* parent) : QPlainTextEdit(parent) {}
    QWidget* Widget() override { return this; }
    // A paragraph has no settings of its own: what the user types into it is its content, read
    // back here line by line.
    void Collect() override { Data.Lines = SplitLines(toPlainText()); }
};

class TFDCombo : public QComboBox, public TFDItem {
public:
    explicit TFDCombo(QWidget* parent) : QComboBox(parent) {
        setToolTip(QStringLiteral("Right-click on gray part for properties"));
    }
    QWidget* Widget() override { return this; }
    void Refresh() override {
        clear();
        for (const std::string& item : Data.Lines) addItem(ToQString(item));
    }
};

}  // namespace

// --- property dialogs ---------------------------------------------------------------------------

TFormInputProp::TFormInputProp(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::FormInputProp>()) {
    ui->setupUi(this);
    WireProp(this);
}
TFormInputProp::~TFormInputProp() = default;

TFormHiddenProp::TFormHiddenProp(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::FormHiddenProp>()) {
    ui->setupUi(this);
    WireProp(this);
}
TFormHiddenProp::~TFormHiddenProp() = default;

TFormTextAreaProp::TFormTextAreaProp(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::FormTextAreaProp>()) {
    ui->setupUi(this);
    WireProp(this);
}
TFormTextAreaProp::~TFormTextAreaProp() = default;

TFormSelectProp::TFormSelectProp(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::FormSelectProp>()) {
    ui->setupUi(this);
    WireProp(this);
}
TFormSelectProp::~TFormSelectProp() = default;

// --- the designer -------------------------------------------------------------------------------

TFormDesigner::TFormDesigner(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::FormDesigner>()) {
    ui->setupUi(this);
    JsDir = Setup::GetProgramDir() + "js/";
    WireDialogButtons(this, nullptr, ui->CancelButton, ui->HelpButton, "form_designer");
    // OK is not tied to accept, because OKButtonClick accepts only when the HTML could be made.
    connect(ui->OKButton, &QPushButton::clicked, this, &TFormDesigner::OKButtonClick);
    connect(ui->PreviewButton, &QPushButton::clicked, this, &TFormDesigner::PreviewButtonClick);
    connect(ui->SourceButton, &QPushButton::clicked, this, &TFormDesigner::SourceButtonClick);
    connect(ui->ClearAllButton, &QPushButton::clicked, this, &TFormDesigner::ClearAllButtonClick);

    FCanvas = new QWidget;
    FCanvas->setObjectName(QStringLiteral("CreationCanvas"));
    // A fixed 1200 by 1000 canvas inside the scroll area gives room for controls; it is filtered
    // so that placing clicks reach the designer.
    FCanvas->setFixedSize(1200, 1000);
    FCanvas->setBackgroundRole(QPalette::Button);
    FCanvas->setAutoFillBackground(true);
    FCanvas->installEventFilter(this);
    ui->CreationArea->setWidget(FCanvas);

    FTools = new QButtonGroup(this);
    FTools->setExclusive(true);
    const std::pair<QAbstractButton*, TFDKind> tools[] = {
        {ui->EditButton, TFDKind::Text},         {ui->CheckBoxButton, TFDKind::CheckBox},
        {ui->RadioButtonButton, TFDKind::Radio}, {ui->MemoButton, TFDKind::TextArea},
        {ui->PasswordButton, TFDKind::Password}, {ui->SubmitButton, TFDKind::Submit},
        {ui->ResetButton, TFDKind::Reset},       {ui->SelectButton, TFDKind::Select},
        {ui->ParagraphButton, TFDKind::Paragraph}, {ui->HiddenButton, TFDKind::Hidden}};
    for (const auto& [button, kind] : tools) {
        FTools->addButton(button);
        const TFDKind k = kind;
        connect(button, &QAbstractButton::clicked, this, [this, k] { ToolClick(k); });
    }
    // ImageButton and the hidden DummyButton join the group without ToolClick wiring. Checking the
    // dummy is how no tool appears chosen, since an exclusive group unchecks a button only by
    // checking another.
    FTools->addButton(ui->ImageButton);
    FTools->addButton(ui->DummyButton);
    ui->DummyButton->hide();
    ui->DummyButton->setChecked(true);
    connect(ui->ImageButton, &QAbstractButton::clicked, this, [this] {
        // A cancelled picture browse puts the group back on the dummy, so the image tool does not
        // look chosen while nothing is armed.
        if (!ImageButtonClick()) ui->DummyButton->setChecked(true);
    });
}

TFormDesigner::~TFormDesigner() {
    // The controls go with the canvas, before this window stops filtering their events.
    FControls.clear();
    delete ui->CreationArea->takeWidget();
}

void TFormDesigner::ToolClick(TFDKind kind) {
    // Arms placing for the next left click on the canvas; each tool click places one control.
    FArmed = true;
    FKind = kind;
    FCanvas->setCursor(CursorFor(crDrag));
}

bool TFormDesigner::ImageButtonClick() {
    std::string file;
    if (!BrowseForFile("Open Picture", kPictureFileFilter, "", file))
        return false;
    FPictureFile = file;
    ui->ImageButton->setChecked(true);
    ToolClick(TFDKind::Image);
    return true;
}

void TFormDesigner::Adopt(TFDItem* item) {
    QWidget* w = item->Widget();
    w->installEventFilter(this);
    // Mouse events on a scroll-area widget such as a text area land on its viewport, so the
    // viewport is filtered too; ItemOf maps either one back to the item.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) area->viewport()->installEventFilter(this);
    FControls.push_back(item);
}

TFDItem* TFormDesigner::CreationAreaMouseDown(QPoint at) {
    if (!FArmed) return nullptr;
    TFDItem* item = nullptr;
    TFDControl d;
    d.Kind = FKind;
    switch (FKind) {
    case TFDKind::CheckBox:
        item = new TFDCheckBox(FCanvas);
        d.Name = NextName("check", GCheck);
        d.Caption = "Check Box";
        break;
    case TFDKind::Radio:
        item = new TFDRadioButton(FCanvas);
        d.Name = NextName("radio", GRadio);
        d.Caption = "Radio Button";
        break;
    case TFDKind::Submit:
    case TFDKind::Reset:
        item = new TFDPushButton(FCanvas);
        // Submit and Reset get the same word as name, value and caption.
        d.Name = d.Value = d.Caption = FKind == TFDKind::Submit ? "Submit" : "Reset";
        break;
    case TFDKind::Image:
        item = new TFDImageButton(FCanvas);
        // An image takes the file chosen by the last image browse and gets no name.
        d.PictureFile = FPictureFile;
        break;
    case TFDKind::Text:
    case TFDKind::Password:
        item = new TFDEdit(FCanvas);
        d.Name = NextName("input", GInput);
        if (FKind == TFDKind::Text) d.Caption = "Input";
        break;
    case TFDKind::Hidden:
        item = new TFDHidden(FCanvas);
        d.Name = NextName("H", GHidden);
        break;
    case TFDKind::TextArea:
        item = new TFDMemo(FCanvas);
        d.Name = NextName("text", GText);
        d.Rows = 4;
        d.Cols = 30;
        break;
    case TFDKind::Paragraph:
        item = new TFDParagraph(FCanvas);
        item->Widget()->resize(200, 60);
        break;
    case TFDKind::Select:
        item = new TFDCombo(FCanvas);
        d.Name = NextName("select", GSelect);
        break;
    }
    item->Data = d;
    item->Refresh();
    // Refresh runs first; an image then loads its picture, which sets its own size.
    if (auto* image = dynamic_cast<TFDImageButton*>(item)) image->LoadPicture();
    item->Widget()->move(at);
    item->Widget()->show();
    Adopt(item);
    // Placing disarms the tool, shows no tool chosen and restores the cursor, so a second control
    // needs a second tool click.
    FArmed = false;
    ui->DummyButton->setChecked(true);
    FCanvas->unsetCursor();
    return item;
}

void TFormDesigner::EditProperties(TFDItem& item) {
    TFDControl& d = item.Data;
    bool deleted = false;
    switch (d.Kind) {
    case TFDKind::Paragraph:
        return;
    case TFDKind::Hidden: {
        TFormHiddenProp p(this);
        SetFieldText(p.ui->Name, d.Name);
        SetFieldText(p.ui->Value, d.Value);
        // Cancel returns before any field is copied, so Data stays as it was.
        if (ShowModal(p) != mrOk) return;
        d.Name = FieldText(p.ui->Name);
        d.Value = FieldText(p.ui->Value);
        deleted = p.Deleted;
        break;
    }
    case TFDKind::TextArea: {
        TFormTextAreaProp p(this);
        SetFieldText(p.ui->NameEdit, d.Name);
        // Zero rows or columns show as empty fields, and an unreadable number comes back as 0.
        SetFieldText(p.ui->RowsEdit, NumberText(d.Rows));
        SetFieldText(p.ui->ColumnsEdit, NumberText(d.Cols));
        SetFieldText(p.ui->WrapCombo, d.Wrap);
        p.ui->required->setChecked(d.Required);
        FillFunctions(p.ui->VerifyFunction, JsDir, d.VerifyFunction);
        if (ShowModal(p) != mrOk) return;
        d.Name = FieldText(p.ui->NameEdit);
        d.Rows = NumberOf(p.ui->RowsEdit);
        d.Cols = NumberOf(p.ui->ColumnsEdit);
        d.Wrap = FieldText(p.ui->WrapCombo);
        d.Required = p.ui->required->isChecked();
        d.VerifyFunction = FieldText(p.ui->VerifyFunction);
        deleted = p.Deleted;
        break;
    }
    case TFDKind::Select: {
        TFormSelectProp p(this);
        SetFieldText(p.ui->NameEdit, d.Name);
        SetFieldText(p.ui->SizeEdit, NumberText(d.Size));
        p.ui->MultipleCheck->setChecked(d.Multiple);
        p.ui->Memo1->setPlainText(JoinLines(d.Lines));
        if (ShowModal(p) != mrOk) return;
        d.Name = FieldText(p.ui->NameEdit);
        d.Size = NumberOf(p.ui->SizeEdit);
        d.Multiple = p.ui->MultipleCheck->isChecked();
        d.Lines = SplitLines(p.ui->Memo1->toPlainText());
        deleted = p.Deleted;
        break;
    }
    // Every other kind (text, password, check box, radio, submit, reset, image) uses the input
    // dialog with caption, value, size and maximum length.
    default: {
        TFormInputProp p(this);
        SetFieldText(p.ui->TextEdit, d.Caption);
        SetFieldText(p.ui->Name, d.Name);
        SetFieldText(p.ui->Value, d.Value);
        SetFieldText(p.ui->Size, NumberText(d.Size));
        SetFieldText(p.ui->MaxLen, NumberText(d.MaxLength));
        p.ui->Required->setChecked(d.Required);
        FillFunctions(p.ui->VerifyFunction, JsDir, d.VerifyFunction);
        if (ShowModal(p) != mrOk) return;
        d.Caption = FieldText(p.ui->TextEdit);
        d.Name = FieldText(p.ui->Name);
        d.Value = FieldText(p.ui->Value);
        d.Size = NumberOf(p.ui->Size);
        d.MaxLength = NumberOf(p.ui->MaxLen);
        d.Required = p.ui->Required->isChecked();
        d.VerifyFunction = FieldText(p.ui->VerifyFunction);
        deleted = p.Deleted;
        break;
    }
    }
    if (deleted) {
        // A deleted control is only hidden and marked not Visible; it stays in FControls and is
        // still handed to the HTML generation.
        d.Visible = false;
        item.Widget()->hide();
        return;
    }
    item.Refresh();
}

TFDItem* TFormDesigner::ItemOf(QObject* watched) const {
    for (TFDItem* item : FControls) {
        QWidget* w = item->Widget();
        if (watched == w) return item;
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w); area && watched == area->viewport()) return item;
    }
    return nullptr;
}

bool TFormDesigner::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QDialog::eventFilter(watched, event);
    auto* m = static_cast<QMouseEvent*>(event);
    if (watched == FCanvas) {
        // Only a left press with an armed tool is taken on the canvas; every other canvas mouse
        // event goes on as usual.
        if (type == QEvent::MouseButtonPress && m->button() == Qt::LeftButton && FArmed) {
            CreationAreaMouseDown(m->position().toPoint());
            return true;
        }
        return false;
    }
    TFDItem* item = ItemOf(watched);
    if (!item) return QDialog::eventFilter(watched, event);
    QWidget* w = item->Widget();
    // The position is mapped from global coordinates, so presses on a text area's viewport are
    // measured against the control itself.
    const QPoint local = w->mapFromGlobal(m->globalPosition().toPoint());
    const TFDKind kind = item->Data.Kind;
    // Text, password and select fields and paragraphs size sideways; only paragraphs size up and
    // down; paragraphs and text areas take typing in place.
    const bool sizesSideways = kind == TFDKind::Text || kind == TFDKind::Password || kind == TFDKind::Select ||
                               kind == TFDKind::Paragraph;
    const bool sizesUpDown = kind == TFDKind::Paragraph;
    const bool typedInPlace = kind == TFDKind::Paragraph || kind == TFDKind::TextArea;

    if (type == QEvent::MouseButtonPress) {
        if (m->button() == Qt::RightButton) {
            if (kind == TFDKind::Paragraph) return false;
            // Collect runs first, so a check box's current state or a text area's typed lines
            // survive the Refresh after the dialog.
            item->Collect();
            EditProperties(*item);
            return true;
        }
        if (m->button() != Qt::LeftButton) return false;
        FGrabbed = item;
        FOffset = local;
        // The start geometry and global point are kept so each move is computed from the start and
        // does not drift.
        FStartGeometry = w->geometry();
        FStartGlobal = m->globalPosition().toPoint();
        FMode = mmMove;
        // The outer 10 pixels of a sizing side pick the mode: on a field 120 pixels wide, x 112
        // sizes the right edge, x 4 the left, and x 60 moves the field.
        if (sizesSideways && local.x() >= w->width() - 10) FMode = mmRight;
        else if (sizesSideways && local.x() < 10) FMode = mmLeft;
        else if (sizesUpDown && local.y() < 10) FMode = mmTop;
        else if (sizesUpDown && local.y() >= w->height() - 10) FMode = mmBottom;
        // A paragraph pressed inside takes the caret for typing; its edges move or size it.
        if (kind == TFDKind::Paragraph && FMode == mmMove) {
            FGrabbed = nullptr;
            FMode = mmNone;
            return false;
        }
        // The press is consumed unless a text area is pressed inside; then it both starts a move
        // and reaches the editor.
        return !typedInPlace || FMode != mmMove;
    }
    if (type == QEvent::MouseMove) {
        if (FGrabbed != item || FMode == mmNone) {
            // Without a drag, the cursor shows what a press here would do: sizing at the edges, or
            // a text cursor inside a field that sizes sideways.
            if (sizesSideways && (local.x() >= w->width() - 10 || local.x() < 10)) w->setCursor(CursorFor(crSizeWE));
            else if (sizesUpDown && (local.y() < 10 || local.y() >= w->height() - 10)) w->setCursor(CursorFor(crSizeNS));
            else if (sizesSideways) w->setCursor(CursorFor(crIBeam));
            return false;
        }
        const QPoint delta = m->globalPosition().toPoint() - FStartGlobal;
        QRect g = FStartGeometry;
        switch (FMode) {
        case mmMove:
            g.moveTopLeft(FStartGeometry.topLeft() + delta);
            break;
        case mmRight:
            // Each sizing edge stops 10 pixels short of the opposite one: with left 50, right 150
            // and a drag of -200, the right edge goes to max(60, -50) = 60.
            g.setRight(std::max(g.left() + 10, FStartGeometry.right() + delta.x()));
            break;
        case mmLeft:
            g.setLeft(std::min(g.right() - 10, FStartGeometry.left() + delta.x()));
            break;
        case mmTop:
            g.setTop(std::min(g.bottom() - 10, FStartGeometry.top() + delta.y()));
            break;
        case mmBottom:
            g.setBottom(std::max(g.top() + 10, FStartGeometry.bottom() + delta.y()));
            break;
        case mmNone:
            break;
        }
        w->setGeometry(g);
        return true;
    }
    // release
    const bool was = FGrabbed == item && FMode != mmNone;
    FGrabbed = nullptr;
    FMode = mmNone;
    return was && !typedInPlace;
}

bool TFormDesigner::GenerateFormHTML() {
    TFormSettings form;
    form.Name = FieldText(ui->FormName);
    form.Action = FieldText(ui->ActionEdit);
    form.Method = FieldText(ui->MethodCombo);
    form.EncType = FieldText(ui->EncTypeCombo);
    form.Verify = ui->JscriptCheckBox->isChecked();
    form.JsDir = JsDir;
    std::vector<int> tops;
    for (TFDItem* item : FControls) {
        item->Collect();
        // The top comes from the widget's current y, so drag moves count.
        item->Data.Top = item->Widget()->y();
        tops.push_back(item->Data.Top);
    }
    std::vector<TFDControl> sorted;
    // FControls is in placing order; the controls are copied in the order of the indices TopOrder
    // returns for the tops.
    for (size_t i : TopOrder(tops)) sorted.push_back(FControls[i]->Data);
    std::string error;
    // The leading :: calls the free function, which the member of the same name would otherwise
    // hide.
    if (!::GenerateFormHTML(form, sorted, Lines, error)) {
        MessageDlg(error, mtError, mbOK);
        return false;
    }
    return true;
}

void TFormDesigner::OKButtonClick() {
    // On failure the error has been shown, and the designer stays open with its controls.
    if (GenerateFormHTML()) accept();
}

void TFormDesigner::PreviewButtonClick() {
    if (!GenerateFormHTML()) return;
    TPageViewerDlg d(this);
    TStringList lines;
    // The viewer loads a TStringList, so Lines is copied into one.
    for (const std::string& l : Lines) lines.Add(l);
    d.ui->PageViewer1->LoadStrings(lines);
    ShowModal(d);
}

void TFormDesigner::SourceButtonClick() {
    if (!GenerateFormHTML()) return;
    TTablePreview d(this);
    d.setWindowTitle(QStringLiteral("Form Designer: Source"));
    d.ui->Memo1->setFont(QFont(QStringLiteral("Courier New"), 9));
    d.ui->Memo1->setPlainText(JoinLines(Lines));
    ShowModal(d);
}

void TFormDesigner::ClearAllButtonClick() {
    // Deleting each widget removes its control, hidden deleted ones included; the grab is cleared
    // so no later event reaches a deleted item.
    for (TFDItem* item : FControls) delete item->Widget();
    FControls.clear();
    FGrabbed = nullptr;
    FMode = mmNone;
}

bool DesignForm(QWidget* owner, std::vector<std::string>& lines) {
    TFormDesigner d(owner);
    if (ShowModal(d) != mrOk) return false;
    // lines is replaced only on OK, which happens only after the HTML was made.
    lines = d.Lines;
    return true;
}
