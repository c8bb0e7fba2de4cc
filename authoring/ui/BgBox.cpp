/*
 * Implements the "Document Properties" dialog and its META sub-dialog. Setup must run before the
 * dialog is shown: it reads the head and, for a non-frameset document, the BODY tag into FProps,
 * then fills the edits. The colour and Defaults buttons change only FProps and repaint the sample,
 * which is drawn through the event filter. Props() lays the edits over FProps. OK builds the BODY
 * and BGSOUND tags and saves the document types. EditDocumentProperties runs the whole sequence
 * and packs the result.
 */
#include "BgBox.h"

#include <QPaintEvent>
#include <QPainter>

#include "DlgUtil.h"
#include "authoring/TagBuild.h"
#include "engine/Setup.h"
#include "platform/Dialogs.h"
#include "platform/ShowModal.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "ui_DocInfoDlg.h"
#include "ui_TBackgroundBox.h"

TDocInfoDlg::TDocInfoDlg(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::DocInfoDlg>()) {
    ui->setupUi(this);
    WireDialogButtons(this, ui->OKBtn, ui->CancelBtn);
}

TDocInfoDlg::~TDocInfoDlg() = default;

TTBackgroundBox::TTBackgroundBox(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TBackgroundBox>()) {
    ui->setupUi(this);
    // OK is left out here and connected below, so that OKBtnClick builds the tags before accept
    // closes the dialog.
    WireDialogButtons(this, nullptr, ui->CancelBtn, ui->HelpBtn, "body");
    connect(ui->OKBtn, &QPushButton::clicked, this, [this] {
        OKBtnClick();
        accept();
    });
    // Pairs each colour button with a pointer to the TDocProps colour it edits, so one handler
    // serves all five buttons.
    const struct {
        QPushButton* Button;
        TColor TDocProps::*Color;
    } colors[] = {{ui->BGButton, &TDocProps::Background},
                  {ui->TextButton, &TDocProps::Text},
                  {ui->LinkButton, &TDocProps::Link},
                  {ui->VisitedButton, &TDocProps::Visited},
                  {ui->ActiveButton, &TDocProps::Active}};
    for (const auto& c : colors) {
        // The member pointer is copied so the lambda captures a value and not the loop variable.
        auto which = c.Color;
        connect(c.Button, &QPushButton::clicked, this, [this, which] { ColorButtonClick(which); });
    }
    connect(ui->DefaultsButton, &QPushButton::clicked, this, [this] { DefaultsButtonClick(); });
    connect(ui->DocInfoButton, &QPushButton::clicked, this, [this] { DocInfoButtonClick(); });
    connect(ui->NewDocTypeButton, &QPushButton::clicked, this, [this] { NewDocTypeButtonClick(); });
    connect(ui->ImageBrowseButton, &QPushButton::clicked, this, [this] { ImageBrowseButtonClick(); });
    connect(ui->SoundBrowseButton, &QPushButton::clicked, this, [this] { SoundBrowseButtonClick(); });
    connect(ui->CSSBrowseButton, &QPushButton::clicked, this, [this] { CSSBrowseButtonClick(); });
    // The loop count can be edited only while the infinite-loop box is unchecked.
    connect(ui->LoopCheck, &QCheckBox::toggled, this, [this](bool on) { ui->LoopEdit->setEnabled(!on); });
    // Paint events of the sample box reach eventFilter, which draws the sample.
    ui->PaintBox1->installEventFilter(this);
    LoadDocTypes(FDocTypes);
    for (int i = 0; i < FDocTypes.Count(); ++i) ui->DocTypeCombo->addItem(ToQString(FDocTypes[i]));
    // The combo starts with no selection; Setup puts the document's type in as text.
    ui->DocTypeCombo->setCurrentIndex(-1);
    SetFieldText(ui->TitleEdit, "Document Title");
}

TTBackgroundBox::~TTBackgroundBox() = default;

void TTBackgroundBox::Setup(bool frameset, const std::string& docType, const std::string& head,
                            const std::string& bodyTag) {
    FFrameset = frameset;
    // Reset first, so nothing from an earlier Setup stays. For a frameset no BODY tag is read, and
    // the colours keep their reset values.
    FProps = TDocProps{};
    ReadDocHead(head, FProps);
    if (frameset) {
        setWindowTitle(QStringLiteral("Document Properties - FRAMSET Document"));
    } else {
        ReadBodyTag(bodyTag, FProps);
    }
    // A frameset has no BODY tag, so its picture, watermark and colour controls are disabled.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->ImagePathEdit, ui->ImageBrowseButton, ui->WatermarkCheck,
                                                     ui->BGButton, ui->TextButton, ui->LinkButton,
                                                     ui->VisitedButton, ui->ActiveButton, ui->DefaultsButton})
        w->setEnabled(!frameset);
    SetFieldText(ui->DocTypeCombo, docType);
    SetFieldText(ui->TitleEdit, FProps.Title);
    SetFieldText(ui->SoundPathEdit, FProps.Sound);
    ui->LoopCheck->setChecked(FProps.LoopInfinite);
    // Set directly, because setChecked emits toggled only when the state changes, and the handler
    // above would not run for an unchanged box.
    ui->LoopEdit->setEnabled(!FProps.LoopInfinite);
    SetFieldText(ui->LoopEdit, FProps.LoopCount);
    SetFieldText(ui->CSSEdit, FProps.StyleSheet);
    SetFieldText(ui->ImagePathEdit, FProps.Image);
    ui->WatermarkCheck->setChecked(FProps.Watermark);
    ui->PaintBox1->update();
}

TDocProps TTBackgroundBox::Props() const {
    // Colours and META texts come from FProps; only the fields that have an edit are read from the
    // widgets.
    TDocProps p = FProps;
    p.Title = FieldText(ui->TitleEdit);
    p.Sound = FieldText(ui->SoundPathEdit);
    p.LoopInfinite = ui->LoopCheck->isChecked();
    p.LoopCount = FieldText(ui->LoopEdit);
    p.StyleSheet = FieldText(ui->CSSEdit);
    p.Image = FieldText(ui->ImagePathEdit);
    p.Watermark = ui->WatermarkCheck->isChecked();
    return p;
}

std::string TTBackgroundBox::DocType() const { return FieldText(ui->DocTypeCombo); }

void TTBackgroundBox::ColorButtonClick(TColor TDocProps::*which) {
    // The picker starts from the current colour; on cancel FProps and the sample stay as they
    // were.
    TColor c = FProps.*which;
    std::string text;
    if (!Setup::PickColor(c, text)) return;
    FProps.*which = c;
    // update schedules a paint event, which eventFilter turns into PaintSample.
    ui->PaintBox1->update();
}

void TTBackgroundBox::DefaultsButtonClick() {
    FProps.SetDefaultColors();
    ui->PaintBox1->update();
}

void TTBackgroundBox::DocInfoButtonClick() {
    // The META texts are copied into the sub-dialog and copied back only on OK; Cancel leaves
    // FProps unchanged.
    TDocInfoDlg dlg(this);
    SetFieldText(dlg.ui->KeywordsEdit, FProps.Keywords);
    SetFieldText(dlg.ui->DescriptionEdit, FProps.Description);
    SetFieldText(dlg.ui->AuthorEdit, FProps.Author);
    SetFieldText(dlg.ui->OwnerEdit, FProps.Owner);
    if (ShowModal(dlg) != mrOk) return;
    FProps.Keywords = FieldText(dlg.ui->KeywordsEdit);
    FProps.Description = FieldText(dlg.ui->DescriptionEdit);
    FProps.Author = FieldText(dlg.ui->AuthorEdit);
    FProps.Owner = FieldText(dlg.ui->OwnerEdit);
}

void TTBackgroundBox::NewDocTypeButtonClick() {
    std::string text;
    // Cancel or empty text adds nothing. A text already listed is added again. The list is saved
    // only at OK.
    if (!InputQuery("New Document Type", "Enter text:", text) || text.empty()) return;
    FDocTypes.Add(text);
    ui->DocTypeCombo->addItem(ToQString(text));
}

void TTBackgroundBox::ImageBrowseButtonClick() {
    std::string name;
    if (!BrowseForFile("", "Images (*.gif,*.jpg,*.png)|*.gif;*.jpg;*.png|GIF Images (*.gif)|*.gif|"
                           "JPEG Images (*.jpg)|*.jpg|PNG Images (*.png)|*.png",
                       Setup::ImageDir, name))
        return;
    // Only the file name, without its folder, goes into the edit.
    SetFieldText(ui->ImagePathEdit, ExtractFileName(name));
}

void TTBackgroundBox::SoundBrowseButtonClick() {
    std::string name;
    if (!BrowseForFile("", "WAV Sounds (*.wav)|*.wav|Sun/NeXT Sounds (*.au)|*.au|Mac/SGI Sounds (*.aif)|*.aif|"
                           "All files (*.*)|*.*",
                       "", name))
        return;
    SetFieldText(ui->SoundPathEdit, ExtractFileName(name));
}

void TTBackgroundBox::CSSBrowseButtonClick() {
    std::string name;
    if (!BrowseForFile("", "CSS Files (*.css)|*.css|All files (*.*)|*.*", "", name)) return;
    SetFieldText(ui->CSSEdit, ExtractFileName(name));
}

void TTBackgroundBox::OKBtnClick() {
    // Props is read once, so both tags come from the same values. A frameset gets an empty BODY
    // tag.
    const TDocProps p = Props();
    BGSoundTag = BuildBGSoundTag(p);
    BodyTag = FFrameset ? std::string() : BuildBodyTag(p);
    try {
        SaveDocTypes(FDocTypes);
    } catch (const Exception& e) {
        // A failed save is only reported; OKBtnClick returns normally, and accept still closes the
        // dialog.
        MessageDlg(e.Message, mtError, mbOK);
    }
}

bool TTBackgroundBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->PaintBox1 && event->type() == QEvent::Paint) {
        PaintSample();
        // Returning true ends the paint event here, after the sample is drawn.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TTBackgroundBox::PaintSample() {
    // A QPainter can be opened on the widget here because this runs inside that widget's own paint
    // event.
    QPainter p(ui->PaintBox1);
    p.fillRect(ui->PaintBox1->rect(), ToQColor(FProps.Background));
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(10);
    const struct {
        const char* Text;
        TColor Color;
        int Y;
        bool Underline;
    } lines[] = {{"Plain Text", FProps.Text, 10, false},
                 {"Links", FProps.Link, 28, true},
                 {"Visited Links", FProps.Visited, 46, true},
                 {"Active Links", FProps.Active, 64, true}};
    for (const auto& l : lines) {
        font.setUnderline(l.Underline);
        p.setFont(font);
        p.setPen(ToQColor(l.Color));
        // Each sample line is an 18-pixel-high box starting at its Y, with a 10-pixel left margin,
        // in the colour from FProps.
        p.drawText(QRect(10, l.Y, ui->PaintBox1->width() - 10, 18), Qt::AlignLeft | Qt::AlignTop,
                   QString::fromLatin1(l.Text));
    }
}

bool EditDocumentProperties(QWidget* owner, bool frameset, const std::string& docType, const std::string& head,
                            const std::string& bodyTag, TDocPropsResult& result) {
    TTBackgroundBox box(owner);
    box.Setup(frameset, docType, head, bodyTag);
    // On cancel, false is returned and result is left untouched.
    if (!RunCentered(box)) return false;
    const TDocProps p = box.Props();
    // The tags are built again from Props rather than taken from BodyTag and BGSoundTag; they come
    // from the same values.
    result = TDocPropsResult{box.DocType(), p.Title, p.StyleSheet,        p.Keywords,
                             p.Description, p.Author, p.Owner, BuildBGSoundTag(p),
                             frameset ? std::string() : BuildBodyTag(p)};
    return true;
}
