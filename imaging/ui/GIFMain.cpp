/*
 * Implements the GIF animator editor window, which loads, edits and saves a multi-frame GIF image.
 * It shows four frame thumbnails at a time with a scroll bar, plus editors for the image's and the
 * current frame's properties. The image's OnChange drives ImageChanged, which resets the scroll
 * range, selects a frame and refills the controls. FillControls writes image state into the
 * editors with FUpdating set, and the editor handlers write back into the image or the current
 * frame and mark the form modified. FBusy marks a load in progress: it disables buttons and
 * thumbnails, and Esc or a close request set FCancelRequest, which Progress turns into an abort.
 */
#include "GIFMain.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>

#include "BarButtons.h"
#include "GIFPal.h"
#include "GIFPrvw.h"
#include "engine/Setup.h"
#include "imaging/KitGraph.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"
#include "ui_AnimatorForm.h"
#include "widgets/AppUtils.h"
#include "widgets/KitHints.h"
#include "widgets/Placemnt.h"
#include "widgets/SpeedBar.h"
#include "widgets/ToolEdit.h"

using namespace giflist;

namespace {

constexpr const char* kGIFFilter = "CompuServe GIF Image (*.gif)|*.gif";

// An empty memo gives no lines rather than one empty line. Otherwise every newline-separated part
// becomes a line, including a trailing empty one.
TStringList LinesOf(const QPlainTextEdit* memo) {
    TStringList lines;
    const QStringList parts = memo->toPlainText().split('\n');
    if (!memo->toPlainText().isEmpty())
        for (const QString& part : parts) lines.Add(FromQString(part));
    return lines;
}

void ShowLines(QPlainTextEdit* memo, const TStringList& lines) {
    QStringList parts;
    for (const std::string& line : lines.ToVector()) parts << ToQString(line);
    memo->setPlainText(parts.join('\n'));
}

// The field's text as an integer; the up-down's position when it is not one.
int FieldValue(const QLineEdit* edit, const QSpinBox* upDown) {
    // Surrounding blanks are ignored and values are clamped to 0..2147483647, so "-5" gives 0.
    // Empty or non-numeric text falls back to the up-down's position.
    bool ok = false;
    const long long v = edit->text().trimmed().toLongLong(&ok);
    if (!ok) return upDown->value();
    return int(std::clamp<long long>(v, 0, 0x7FFFFFFF));
}

// clNone (no colour) is shown as the plain window colour.
void ShowColor(TComboEdit* field, TColor c) { field->SetColor(c == clNone ? clWindow : c); }

}  // namespace

// ----------------------------------------------------------------------------------- TFrameBox

void TFrameBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (OnPaint) OnPaint(this, p);
}

void TFrameBox::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && OnMouseDown) OnMouseDown(this, e->position().toPoint());
}

void TFrameBox::mouseMoveEvent(QMouseEvent* e) {
    if (OnMouseMove) OnMouseMove(this, e->position().toPoint());
}

void TFrameBox::mouseReleaseEvent(QMouseEvent* e) {
    // A click counts only when the left button is released inside the box, so a drag that ends
    // outside does nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick)
        OnClick(this, e->position().toPoint());
}

void TClickLabel::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !Box) return;
    // The check box gets focus only if it can take it; the toggle happens either way.
    if (Box->isEnabled() && Box->focusPolicy() != Qt::NoFocus) Box->setFocus();
    Box->toggle();
}

// ------------------------------------------------------------------------------- TAnimatorForm

TAnimatorForm::TAnimatorForm(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::AnimatorForm>()) {
    // Form storages default to "Software\Korvanel\<title>".
    AppUtils::DefCompanyName = "Korvanel";
    AppUtils::RegUseAppTitle = true;
    ui->setupUi(this);
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    FStorage = new TFormStorage(this);
    FStorage->SetUseRegistry(true);
    FStorage->SetIniFileName(Setup::GetRegistryKeyPath());
    FStorage->SetIniSection("GIFAnimator");
    FStorage->SetPreventResize(true);
    KitHints::InstallShapedHints(KitHints::hsRectangle, 3, false, KitHints::haCenter);
    FImage.OnProgress = [this](TObject*, TProgressStage s, uint8_t p, const std::string& m) { Progress(s, p, m); };
    FImage.OnChange = [this](TObject*) { ImageChanged(); };
    // Shows the global default mapping method, or item 0 when that value lies past the list.
    ui->ColorDepthCombo->setCurrentIndex(int(DefaultMappingMethod) < ui->ColorDepthCombo->count() ? int(DefaultMappingMethod) : 0);
    FOpenDialog = new TDialogFolder(this);
    FOpenDialog->setObjectName("OpenDialog");
    FSaveDialog = new TDialogFolder(this);
    FSaveDialog->setObjectName("SaveDialog");
    // The first part of two of these entries matches the dialog object names set above.
    TStringList props;
    for (const char* line : {"ThumbnailsBox.Checked", "FlatBtns.Checked", "AlwaysOnTop.Checked",
                             "OpenDialog.InitialDir", "SaveDialog.InitialDir"})
        props.Add(line);
    FStorage->SetStoredProps(props);
    // The bar must be built before ImageChanged below, because UpdateButtons looks buttons up by
    // name and uses the result without checking it.
    BuildBar();
    // The bar's layout is kept with the window's; a double-click customises it.
    ui->SpeedBar->SetIniStorage(FStorage);
    ui->SpeedBar->OnDblClick = [this](TObject*) { ui->SpeedBar->Customize(0); };
    WireEditors();
    ImageChanged();
    SetCaption();
    SetStatus("Ready");
    // Cleared last, so a new window starts unmodified whatever the initial fill did.
    FModified = false;
}

TAnimatorForm::~TAnimatorForm() {
    // Detached so that image events raised while members are destroyed do not call back into this
    // form.
    FImage.OnChange = nullptr;
    FImage.OnProgress = nullptr;
}

// The button names used here are the keys that UpdateButtons passes to Button().
void TAnimatorForm::BuildBar() {
    TBarBuilder bar(ui->SpeedBar);
    using S = QStyle;
    bar.Section("File");
    bar.Button("NewBtn", "New", S::SP_FileIcon, [this](TObject*) { NewBtnClick(); });
    bar.Button("OpenBtn", "Open", S::SP_DialogOpenButton, [this](TObject*) { OpenBtnClick(); });
    bar.Button("SaveBtn", "Save", S::SP_DialogSaveButton, [this](TObject*) { SaveBtnClick(); });
    bar.Button("SaveAsBtn", "Save As", S::SP_DriveFDIcon, [this](TObject*) { SaveAsBtnClick(); });
    bar.Button("InsertBtn", "Insert", S::SP_FileDialogNewFolder, [this](TObject*) { InsertBtnClick(); });
    bar.Section("Edit");
    bar.Button("CutBtn", "Cut", S::SP_DialogDiscardButton, [this](TObject*) { CutBtnClick(); });
    bar.Button("CopyBtn", "Copy", S::SP_FileDialogDetailedView, [this](TObject*) { CopyBtnClick(); });
    bar.Button("PasteBtn", "Paste", S::SP_FileDialogContentsView, [this](TObject*) { PasteBtnClick(); });
    bar.Button("DeleteBtn", "Delete", S::SP_TrashIcon, [this](TObject*) { DeleteBtnClick(); });
    bar.Section("Image");
    bar.Button("UpBtn", "Move Up", S::SP_ArrowUp, [this](TObject*) { UpBtnClick(); });
    bar.Button("DownBtn", "Move Down", S::SP_ArrowDown, [this](TObject*) { DownBtnClick(); });
    bar.Button("GrayscaleBtn", "Grayscale", S::SP_DesktopIcon, [this](TObject*) { GrayscaleBtnClick(); });
    bar.Button("PreviewBtn", "Preview", S::SP_MediaPlay, [this](TObject*) { PreviewBtnClick(); });
    bar.Section("Help");
    bar.Button("AboutBtn", "About", S::SP_MessageBoxInformation, [this](TObject*) { AboutBtnClick(); });
}

TSpeedItem* TAnimatorForm::Button(const char* name) const { return ui->SpeedBar->FindItemByName(name); }

void TAnimatorForm::WireEditors() {
    Ui::AnimatorForm& c = *ui;
    TFrameBox* boxes[] = {c.PaintBox1, c.PaintBox2, c.PaintBox3, c.PaintBox4};
    for (int i = 0; i < 4; ++i) {
        // Box i always shows frame FTopIndex + i, so each lambda captures its own box number.
        boxes[i]->OnPaint = [this, i](TFrameBox*, QPainter& p) { PaintThumbnail(i, p); };
        boxes[i]->setMouseTracking(true);
        // Presses on boxes past the last frame are ignored.
        boxes[i]->OnMouseDown = [this, i](TFrameBox*, const QPoint&) {
            if (FTopIndex >= 0 && FTopIndex + i < FImage.Count()) SelectFrame(FTopIndex + i);
        };
        // Mouse tracking makes plain moves, with no button held, show the colour under the cursor
        // in CurrentColor.
        boxes[i]->OnMouseMove = [this, i](TFrameBox*, const QPoint& pos) {
            QPalette pal = ui->CurrentColor->palette();
            pal.setColor(QPalette::Window, ToQColor(ColorAt(i, pos)));
            ui->CurrentColor->setPalette(pal);
        };
        // The colour comes from the thumbnail as painted, so on a scaled thumbnail it is the
        // scaled picture's pixel.
        boxes[i]->OnClick = [this, i](TFrameBox*, const QPoint& pos) { PickTransparentColor(ColorAt(i, pos)); };
    }
    // Scrolling selects the frame whose number equals the scroll position.
    connect(c.ImageScroll, &QScrollBar::valueChanged, this, [this](int v) { SelectFrame(v); });
    c.ThumbnailsLbl->Box = c.ThumbnailsBox;
    c.AlwaysOnTopLbl->Box = c.AlwaysOnTop;

    connect(c.TrailingComment, &QPlainTextEdit::textChanged, this, [this] {
        if (!CanEdit()) return;
        // FillControls returns at once while FUpdating is set.
        FUpdating = true;  // the image tells its change; the memo stays as typed
        FImage.SetComment(LinesOf(ui->TrailingComment));
        FUpdating = false;
        SetModified();
    });
    connect(c.FrameComment, &QPlainTextEdit::textChanged, this, [this] {
        if (!CanEdit() || !CurrentFrame()) return;
        CurrentFrame()->SetComment(LinesOf(ui->FrameComment));
        SetModified();
    });
    auto origin = [this] {
        if (!CanEdit() || !CurrentFrame()) return;
        // Both fields are read whenever either changes; a non-numeric field uses its up-down's
        // position.
        CurrentFrame()->SetOrigin(TPoint{FieldValue(ui->ImageLeft, ui->UpDown1), FieldValue(ui->ImageTop, ui->UpDown2)});
        SetModified();
        ShowScreenSize();
        RepaintThumbnails();
    };
    connect(c.ImageLeft, &QLineEdit::textChanged, this, origin);
    connect(c.ImageTop, &QLineEdit::textChanged, this, origin);
    connect(c.DelayTime, &QLineEdit::textChanged, this, [this] {
        if (!CanEdit() || !CurrentFrame()) return;
        // The field value is multiplied by 10 here and divided by 10 in FillControls, so 25 is
        // stored as 250.
        CurrentFrame()->SetAnimateInterval(uint32_t(FieldValue(ui->DelayTime, ui->UpDown3)) * 10u);
        SetModified();
    });
    // The up-down buttons write their position into their field.
    const std::pair<QSpinBox*, QLineEdit*> upDowns[] = {{c.UpDown1, c.ImageLeft}, {c.UpDown2, c.ImageTop}, {c.UpDown3, c.DelayTime}};
    // While FUpdating is set, up-downs leave their fields alone. Otherwise the field's own
    // textChanged handler then updates the frame.
    for (auto [upDown, edit] : upDowns)
        connect(upDown, &QSpinBox::valueChanged, edit, [edit = edit, this](int v) {
            if (!FUpdating) edit->setText(QString::number(v));
        });
    connect(c.DisposalCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The combo index is the disposal method itself; FillControls shows 0 for stored values of
        // 4 and above.
        if (!CanEdit() || !CurrentFrame() || i < 0) return;
        CurrentFrame()->SetDisposalMethod(uint8_t(i));
        SetModified();
        RepaintThumbnails();
    });
    connect(c.TransBox, &QCheckBox::toggled, this, [this](bool on) {
        ui->TransColorLbl->setEnabled(on);
        ui->TransColor->setEnabled(on);
        // Turning the box on only enables the colour field, and the frame gets a colour only when
        // one is picked. Turning it off clears the frame's transparent colour.
        if (!CanEdit() || !CurrentFrame() || on) return;
        CurrentFrame()->SetTransparentColor(clNone);
        ShowColor(ui->TransColor, clNone);
        SetModified();
        RepaintThumbnails();
    });
    c.TransColor->OnButtonClick = [this](TObject*) {
        if (!CurrentFrame()) {
            QApplication::beep();
            return;
        }
        // PickTransparentColor ignores clNone and an unchanged colour, so cancelling the chooser
        // changes nothing.
        PickTransparentColor(SelectPaletteColor(this, FImage.Palette(), CurrentFrame()->TransparentColor()));
    };
    c.BackColor->OnButtonClick = [this](TObject*) {
        if (FBusy) return;
        const TColor chosen = SelectPaletteColor(this, FImage.Palette(), FImage.BackgroundColor);
        // Choosing the current colour does not mark the image modified.
        if (chosen == FImage.BackgroundColor) return;
        FImage.BackgroundColor = chosen;
        ShowColor(ui->BackColor, chosen);
        SetModified();
    };
    connect(c.CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        ui->CountLbl->setEnabled(on);
        ui->SpinEdit1->setEnabled(on);
        if (!CanEdit()) return;
        FImage.Looping = on;
        // With looping on, the spin value is the repeat count; turning it off writes 1.
        FImage.SetRepeatCount(on ? uint16_t(ui->SpinEdit1->value()) : 1);
        SetModified();
    });
    connect(c.SpinEdit1, &QSpinBox::valueChanged, this, [this](int v) {
        if (!CanEdit() || !ui->CheckBox1->isChecked()) return;
        FImage.SetRepeatCount(uint16_t(v));
        SetModified();
    });
    connect(c.ColorDepthCombo, &QComboBox::currentIndexChanged, this, [](int i) {
        // Only changes the global default method; the image is not modified.
        if (i >= 0) DefaultMappingMethod = TColorMappingMethod(i);
    });
    connect(c.ThumbnailsBox, &QCheckBox::toggled, this, [this] { RepaintThumbnails(); });
    connect(c.FlatBtns, &QCheckBox::toggled, this, [this](bool on) {
        const TSpeedbarOptions o = ui->SpeedBar->Options();
        ui->SpeedBar->SetOptions(on ? o | sbFlatBtns : o & ~unsigned(sbFlatBtns));
    });
    connect(c.AlwaysOnTop, &QCheckBox::toggled, this, [this](bool on) {
        const bool shown = isVisible();
        // Changing window flags hides a visible window, so it is shown again afterwards.
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (shown) show();
    });
    // Disabled until the looping box is checked.
    c.CountLbl->setEnabled(false);
    c.SpinEdit1->setEnabled(false);
}

// --- state shown

void TAnimatorForm::SetCaption() {
    std::string caption = "GIF Animator";
    if (!FFileName.empty()) caption += " - " + ExtractFileName(FFileName);
    setWindowTitle(ToQString(caption));
}

void TAnimatorForm::SetStatus(const std::string& text) {
    ui->Status->setText(ToQString(text));
    // repaint rather than update, so the text appears at once during long work.
    ui->Status->repaint();
}

TGIFFrame* TAnimatorForm::CurrentFrame() const {
    if (FImage.Empty() || FImage.FrameIndex() < 0 || FImage.FrameIndex() >= FImage.Count()) return nullptr;
    return &FImage.Frames(FImage.FrameIndex());
}

void TAnimatorForm::ImageChanged() {
    const int count = FImage.Count();
    {
        // Signals are blocked so the range change does not reach SelectFrame through valueChanged.
        // The range is at least 0..0.
        const QSignalBlocker block(ui->ImageScroll);
        ui->ImageScroll->setRange(0, std::max(0, count - 1));
    }
    ui->ImageScroll->setEnabled(count > 1 && !FImage.Empty());
    if (!ui->ImageScroll->isEnabled() && ui->ImageScroll->hasFocus()) ui->Pages->setFocus();
    // Forced, so the labels and thumbnails refresh even when the index is unchanged. Filling the
    // controls is left to the code below, which skips it while FBusy.
    SelectFrame(std::max(0, FImage.FrameIndex()), true);
    const bool any = !FImage.Empty();
    // The second and third tabs are hidden when there is no image.
    ui->Pages->setTabVisible(1, any);
    ui->Pages->setTabVisible(2, any);
    if (!any) ui->Pages->setCurrentIndex(0);
    if (!FBusy) {
        FillControls();
        UpdateButtons();
    }
}

// Clamps i to -1..count-1 and scrolls the four-box window so that i is in view. A frame past the
// last box moves the top to i - 3, and one above the top moves the top to i. For example, top 0
// and select 6 give top 3, showing 3..6; selecting 1 then gives top 1.
void TAnimatorForm::SelectFrame(int i, bool force) {
    if (!force && i == FImage.FrameIndex()) return;
    const int count = FImage.Count();
    i = std::clamp(i, -1, count - 1);
    if (count > 0) {
        FTopIndex = std::max(FTopIndex, 0);
        if (i - 3 > FTopIndex) FTopIndex = i - 3;
        if (i >= 0 && i < FTopIndex) FTopIndex = i;
    }
    FImage.SetFrameIndex(i);
    {
        const QSignalBlocker block(ui->ImageScroll);
        ui->ImageScroll->setValue(std::max(0, i));
    }
    QLabel* frameLabels[] = {ui->Frame1Lbl, ui->Frame2Lbl, ui->Frame3Lbl, ui->Frame4Lbl};
    QLabel* numbers[] = {ui->No1, ui->No2, ui->No3, ui->No4};
    for (int k = 0; k < 4; ++k) {
        const int frame = FTopIndex + k;
        // Boxes past the last frame hide their labels.
        const bool exists = FTopIndex >= 0 && frame < count;
        frameLabels[k]->setVisible(exists);
        numbers[k]->setVisible(exists);
        if (exists) numbers[k]->setText(QString::number(frame + 1));
    }
    RepaintThumbnails();
    // Forced calls leave filling and button state to the caller.
    if (!force && !FBusy) {
        FillControls();
        UpdateButtons();
    }
}

void TAnimatorForm::ShowScreenSize() {
    ui->ScreenW->setText(QStringLiteral("Animation Width:  %1").arg(FImage.ScreenWidth()));
    ui->ScreenH->setText(QStringLiteral("Animation Height:  %1").arg(FImage.ScreenHeight()));
}

void TAnimatorForm::FillControls() {
    // Returns at once if a fill is already running. FUpdating stays set for the whole fill so
    // up-down changes are not copied into the fields.
    if (FUpdating) return;
    FUpdating = true;
    Ui::AnimatorForm& c = *ui;
    ShowScreenSize();
    c.ImageCount->setText(QStringLiteral("Image Count:  %1").arg(FImage.Count()));
    ShowColor(c.BackColor, FImage.BackgroundColor);
    ShowLines(c.TrailingComment, FImage.Comment());
    const char* version = FImage.Version() == 1 ? "87a" : FImage.Version() == 2 ? "89a" : "";
    c.GIFVersion->setText(QStringLiteral("GIF Version:  ") + version);
    c.CheckBox1->setChecked(FImage.Looping);
    c.SpinEdit1->setValue(FImage.RepeatCount());
    if (const TGIFFrame* f = CurrentFrame()) {
        ShowLines(c.FrameComment, f->Comment());
        c.FrameW->setText(QStringLiteral("Image Width:  %1").arg(f->Width()));
        c.FrameH->setText(QStringLiteral("Image Height:  %1").arg(f->Height()));
        c.UpDown1->setValue(f->Origin().X);
        c.ImageLeft->setText(QString::number(f->Origin().X));
        c.UpDown2->setValue(f->Origin().Y);
        c.ImageTop->setText(QString::number(f->Origin().Y));
        // The up-down is capped at 32767 while the field shows the full value.
        const uint32_t hundredths = f->AnimateInterval() / 10;
        c.UpDown3->setValue(int(std::min<uint32_t>(hundredths, 32767)));
        c.DelayTime->setText(QString::number(hundredths));
        c.DisposalCombo->setCurrentIndex(f->DisposalMethod() >= 4 ? 0 : f->DisposalMethod());
        c.TransBox->setChecked(f->TransparentColor() != clNone);
        ShowColor(c.TransColor, f->TransparentColor());
    } else {
        c.FrameComment->clear();
        c.FrameW->setText(QStringLiteral("Image Width:  "));
        c.FrameH->setText(QStringLiteral("Image Height:  "));
    }
    FUpdating = false;
}

void TAnimatorForm::UpdateButtons() {
    const bool inHand = FrameInHand();
    const int i = FImage.FrameIndex();
    // Every button is disabled while FBusy. Save needs a file name, Up and Down need a
    // neighbouring frame, and Paste needs a picture on the clipboard.
    const auto set = [this](const char* name, bool on) { Button(name)->SetEnabled(on && !FBusy); };
    set("NewBtn", true);
    set("OpenBtn", true);
    set("InsertBtn", true);
    set("SaveBtn", !FFileName.empty() && inHand);
    set("SaveAsBtn", inHand);
    set("CutBtn", inHand);
    set("CopyBtn", inHand);
    set("DeleteBtn", inHand);
    set("PreviewBtn", inHand);
    set("GrayscaleBtn", !FImage.Empty());
    set("PasteBtn", ClipboardHasPicture());
    set("UpBtn", inHand && i > 0);
    set("DownBtn", inHand && i < FImage.Count() - 1);
}

bool TAnimatorForm::ClipboardHasPicture() {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    // Accepts the GIF clipboard format or any image.
    return mime && (mime->hasFormat(GIFClipboardFormat) || mime->hasImage());
}

// --- thumbnails

void TAnimatorForm::RepaintThumbnails() {
    for (TFrameBox* box : {ui->PaintBox1, ui->PaintBox2, ui->PaintBox3, ui->PaintBox4}) box->update();
}

void TAnimatorForm::PaintThumbnail(int box, QPainter& p) {
    const int index = FTopIndex + box;
    // Nothing is painted while loading or for boxes past the last frame.
    if (FBusy || FTopIndex < 0 || index >= FImage.Count()) return;
    TFrameBox* widget = std::array{ui->PaintBox1, ui->PaintBox2, ui->PaintBox3, ui->PaintBox4}[size_t(box)];
    if (index == FImage.FrameIndex()) {
        // A 3-pixel frame round the current frame's box.
        p.setPen(QPen(ToQColor(clActiveCaption), 3));
        p.setBrush(Qt::NoBrush);
        p.drawRect(widget->rect().adjusted(1, 1, -2, -2));
    }
    // Leaves a 3-pixel margin on each side for the selection frame.
    const int areaW = widget->width() - 6, areaH = widget->height() - 6;
    const TGIFFrame& f = FImage.Frames(index);
    int w = f.Width(), h = f.Height(), ox = 0, oy = 0;
    int sizeW = w, sizeH = h;
    // With the box checked, the frame is drawn at its origin within the animation's screen;
    // unchecked, the frame alone is drawn from the corner.
    if (ui->ThumbnailsBox->isChecked()) {
        sizeW = FImage.ScreenWidth();
        sizeH = FImage.ScreenHeight();
        ox = f.Origin().X;
        oy = f.Origin().Y;
    }
    if (sizeW < 1 || sizeH < 1 || areaW < 1 || areaH < 1) return;
    // Scaling applies only when the picture is too big, using one factor so that both sides fit:
    // the width ratio unless that makes the height too tall. For example, a 200x100 screen in a
    // 100x100 area scales by 100/200, so a frame 40 wide at x 60 becomes 20 wide at x 30.
    if (sizeW > areaW || sizeH > areaH) {
        int num = areaW, den = sizeW;
        if (MulDiv(sizeH, areaW, sizeW) > areaH) {
            num = areaH;
            den = sizeH;
        }
        ox = MulDiv(ox, num, den);
        oy = MulDiv(oy, num, den);
        w = MulDiv(w, num, den);
        h = MulDiv(h, num, den);
    }
    // A frame that fails to decode leaves its box blank instead of ending the paint.
    try {
        p.drawImage(QRect(3 + ox, 3 + oy, w, h), f.Bitmap().ToQImage());
    } catch (const Exception&) {
        // A frame that does not decode shows nothing.
    }
}

TColor TAnimatorForm::ColorAt(int box, const QPoint& pos) {
    TFrameBox* widget = std::array{ui->PaintBox1, ui->PaintBox2, ui->PaintBox3, ui->PaintBox4}[size_t(std::clamp(box, 0, 3))];
    // Reads the colour as rendered, by grabbing the box and scaling the position from widget
    // coordinates to the grabbed image's pixels. The two sizes can differ. Positions outside the
    // image give clNone.
    const QImage shot = widget->grab().toImage();
    if (!shot.rect().contains(pos)) return clNone;
    return FromQColor(shot.pixelColor(pos.x() * shot.width() / std::max(1, widget->width()),
                                      pos.y() * shot.height() / std::max(1, widget->height())));
}

void TAnimatorForm::PickTransparentColor(TColor c) {
    TGIFFrame* f = CurrentFrame();
    if (!f) {
        QApplication::beep();
        return;
    }
    // A missing colour, an unchanged colour or a load in progress changes nothing.
    if (FBusy || c == clNone || c == f->TransparentColor()) return;
    f->SetTransparentColor(c);
    SetModified();
    FillControls();
    RepaintThumbnails();
}

// --- loading and saving

void TAnimatorForm::Progress(TProgressStage stage, uint8_t percent, const std::string& msg) {
    // Any stage other than running resets the bar.
    if (stage != psRunning) {
        ui->Progress->setValue(0);
        FLastPercent = 0;
        QCoreApplication::processEvents();
    } else if (percent >= FLastPercent + 10) {
        ui->Progress->setValue(percent);
        FLastPercent = percent;
        QCoreApplication::processEvents();
    }
    if (!msg.empty()) SetStatus(msg);
    // Processing events lets Esc or a close request set FCancelRequest mid-load. That turns into
    // EAbort only while FBusy, and LoadFile catches it.
    if (FBusy && FCancelRequest) {
        FCancelRequest = false;
        throw EAbort();
    }
}

void TAnimatorForm::LoadFile(const std::string& fileName) {
    TWaitCursor wait;
    // FBusy disables every button and the thumbnails until the load ends.
    FBusy = true;
    UpdateButtons();
    // The folder is remembered even when the load later fails.
    FOpenDialog->SetInitialDir(PathToQ(ExtractFileDir(fileName)));
    SetStatus("Press <Esc> to cancel");
    QCoreApplication::processEvents();
    std::string error;
    try {
        FImage.LoadFromFile(fileName);
        FImage.DecodeAllFrames();
        FFileName = fileName;
    } catch (const EAbort&) {
        FImage.Clear();
        FFileName.clear();
    } catch (const std::exception& e) {
        error = e.what();
        FImage.Clear();
        FFileName.clear();
    }
    FModified = false;
    FBusy = false;
    FCancelRequest = false;
    FillControls();
    SetStatus("Ready");
    RepaintThumbnails();
    SetCaption();
    UpdateButtons();
    if (!error.empty()) MessageDlg(error, mtError, mbOK);
}

bool TAnimatorForm::AskSave() {
    if (!FModified) return true;
    // Returns true when the caller may go on: Yes goes on only if the save worked, No discards the
    // changes, and anything else stops.
    switch (MessageDlg("Save changes to current animation?", mtWarning, mbYesNoCancel)) {
    case mrYes: return SaveBtnClick();
    case mrNo: return true;
    default: return false;
    }
}

bool TAnimatorForm::SaveTo(const std::string& fileName) {
    TWaitCursor wait;
    try {
        FImage.SaveToFile(fileName);
    } catch (const std::exception& e) {
        // A failed write leaves FModified set.
        MessageDlg(e.what(), mtError, mbOK);
        return false;
    }
    FModified = false;
    SetStatus("Ready");
    return true;
}

bool TAnimatorForm::SaveBtnClick() {
    if (FFileName.empty()) return SaveAsBtnClick();
    return SaveTo(FFileName);
}

bool TAnimatorForm::SaveAsBtnClick() {
    if (FImage.Empty()) return false;
    TFileDialogOptions o;
    o.Filter = kGIFFilter;
    o.DefaultExt = "gif";
    o.OverwritePrompt = true;
    // Starts in the current file's folder, or in the save dialog's remembered folder when there is
    // no file yet.
    o.InitialDir = FFileName.empty() ? PathFromQ(FSaveDialog->InitialDir()) : ExtractFileDir(FFileName);
    o.FileName = FFileName;
    if (!SaveFileDialog(o) || o.FileName.empty()) return false;
    if (!SaveTo(o.FileName)) return false;
    // The new name is adopted only after the write has succeeded.
    FFileName = o.FileName;
    FSaveDialog->SetInitialDir(PathToQ(ExtractFileDir(o.FileName)));
    SetCaption();
    UpdateButtons();
    return true;
}

// --- commands

void TAnimatorForm::NewBtnClick() {
    if (!AskSave()) return;
    if (!FImage.Empty()) FImage.Clear();
    FFileName.clear();
    SetCaption();
    SetStatus("Ready");
    FModified = false;
    UpdateButtons();
}

void TAnimatorForm::OpenBtnClick() {
    if (!AskSave()) return;
    TFileDialogOptions o;
    o.Filter = kGIFFilter;
    o.DefaultExt = "gif";
    o.InitialDir = PathFromQ(FOpenDialog->InitialDir());
    if (!OpenFileDialog(o) || o.FileName.empty()) return;
    LoadFile(o.FileName);
}

void TAnimatorForm::AddGraphic(const TGraphic* graphic) {
    // Null or empty graphics are ignored. After an add, whether or not encoding succeeds, the
    // controls and thumbnails are refreshed.
    if (!graphic || graphic->Empty()) return;
    try {
        FImage.AddFrame(*graphic);
        SetModified();
        TWaitCursor wait;
        FImage.EncodeAllFrames();
    } catch (const std::exception& e) {
        MessageDlg(e.what(), mtError, mbOK);
    }
    FillControls();
    RepaintThumbnails();
    SetStatus("Ready");
}

void TAnimatorForm::InsertBtnClick() {
    TFileDialogOptions o;
    o.Filter = TPicture::GraphicFilter();
    o.InitialDir = PathFromQ(FOpenDialog->InitialDir());
    if (!OpenFileDialog(o) || o.FileName.empty()) return;
    TPicture picture;
    // Reports progress through the same bar, but FBusy is not set here, so Progress throws no
    // EAbort.
    picture.OnProgress = [this](TObject*, TProgressStage s, uint8_t p, const std::string& m) { Progress(s, p, m); };
    try {
        picture.LoadFromFile(o.FileName);
    } catch (const std::exception& e) {
        SetStatus("Ready");
        MessageDlg(e.what(), mtError, mbOK);
        return;
    }
    // The folder is remembered only when the picture loaded.
    FOpenDialog->SetInitialDir(PathToQ(ExtractFileDir(o.FileName)));
    AddGraphic(picture.Graphic());
}

void TAnimatorForm::PasteBtnClick() {
    if (!ClipboardHasPicture()) return;
    TGIFImage clip;
    try {
        // Nothing is added when the clipboard holds no readable format.
        if (clip.LoadFromClipboardFormat()) AddGraphic(&clip);
    } catch (const std::exception& e) {
        MessageDlg(e.what(), mtError, mbOK);
    }
}

void TAnimatorForm::CopyBtnClick() {
    const TGIFFrame* f = CurrentFrame();
    if (!f) return;
    TGIFImage one;
    // The clipboard gets a one-frame image made from the current frame.
    one.Assign(*f);
    one.SaveToClipboardFormat();
    // Refreshes the buttons so Paste can become enabled.
    UpdateButtons();
}

void TAnimatorForm::CutBtnClick() {
    // Copies first, so the frame is on the clipboard before it is deleted.
    CopyBtnClick();
    DeleteBtnClick();
}

void TAnimatorForm::DeleteBtnClick() {
    if (!FrameInHand()) return;
    FImage.DeleteFrame(FImage.FrameIndex());
    SetModified();
}

void TAnimatorForm::UpBtnClick() {
    const int i = FImage.FrameIndex();
    if (!FrameInHand() || i <= 0) return;
    FImage.MoveFrame(i, i - 1);
    SetModified();
}

void TAnimatorForm::DownBtnClick() {
    const int i = FImage.FrameIndex();
    if (!FrameInHand() || i >= FImage.Count() - 1) return;
    FImage.MoveFrame(i, i + 1);
    SetModified();
}

void TAnimatorForm::GrayscaleBtnClick() {
    if (FImage.Empty()) return;
    TWaitCursor wait;
    FImage.Grayscale(true);
    SetModified();
}

void TAnimatorForm::PreviewBtnClick() {
    if (FrameInHand()) ShowGIFPreview(this, FImage);
}

void TAnimatorForm::closeEvent(QCloseEvent* e) {
    // While loading, a close only requests cancellation and is refused; the window stays open.
    if (FBusy) {
        FCancelRequest = true;
        e->ignore();
        return;
    }
    if (!AskSave()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

bool TAnimatorForm::eventFilter(QObject* watched, QEvent* event) {
    // Installed on the owner by CreateGIFAnimator: the owner's close is refused while loading or
    // when the save question is cancelled. When the close is allowed, FModified is cleared so a
    // later AskSave passes without asking.
    if (watched != parentWidget() || event->type() != QEvent::Close) return QWidget::eventFilter(watched, event);
    if (FBusy) FCancelRequest = true;
    if (FBusy || !AskSave()) {
        event->ignore();
        return true;
    }
    FModified = false;
    return false;
}

void TAnimatorForm::keyPressEvent(QKeyEvent* e) {
    // Esc during a load requests cancellation instead of reaching the widgets.
    if (FBusy && e->key() == Qt::Key_Escape) {
        FCancelRequest = true;
        return;
    }
    QWidget::keyPressEvent(e);
}

TAnimatorForm* CreateGIFAnimator(QWidget* owner) {
    // The form deletes itself on close (WA_DeleteOnClose), so the caller does not own the returned
    // pointer.
    auto* form = new TAnimatorForm(owner);
    if (owner) owner->installEventFilter(form);
    form->show();
    return form;
}
