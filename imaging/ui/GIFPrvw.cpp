/*
 * The preview dialog plays an image through an animator control that does not size itself and
 * keeps the picture centred. The constructor builds the play, stop and seek bar and routes the
 * slider and the animator's frame, change, start and stop events to FrameChanged, ImageChanged and
 * UpdateButtons. FrameChanged copies the frame index into the slider and the frame label. While it
 * writes the slider, FSliding stops the slider's own handler from seeking again. ImageChanged
 * resizes the window to the animation's screen and enables the controls only for several frames.
 * ShowGIFPreview shows the dialog modally and starts playback when Play is enabled. done and the
 * destructor both stop the animation.
 */
#include "GIFPrvw.h"

#include <QKeyEvent>
#include <QScreen>

#include "BarButtons.h"
#include "imaging/ui/GIFAnimator.h"
#include "platform/ShowModal.h"
#include "ui_PreviewForm.h"
#include "widgets/SpeedBar.h"

TPreviewForm::TPreviewForm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::PreviewForm>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::Tool);
    TKitGIFAnimator& a = Animator();
    a.SetAutoSize(false);
    a.SetCenter(true);
    TBarBuilder bar(ui->SpeedBar);
    bar.Section("Tools");
    bar.Button("PlayBtn", "Play", QStyle::SP_MediaPlay, [this](TObject*) { PlayBtnClick(); });
    bar.Button("StopBtn", "Stop", QStyle::SP_MediaStop, [this](TObject*) { StopBtnClick(); });
    bar.Button("RewindBtn", "Rewind", QStyle::SP_MediaSkipBackward, [this](TObject*) { RewindBtnClick(); });
    bar.Button("BackBtn", "Back One Frame", QStyle::SP_MediaSeekBackward, [this](TObject*) { BackBtnClick(); })
        ->Button()->SetAllowTimer(true);
    bar.Button("NextBtn", "Forward One Frame", QStyle::SP_MediaSeekForward, [this](TObject*) { NextBtnClick(); })
        ->Button()->SetAllowTimer(true);
    bar.Button("ForwardBtn", "Fast Forward", QStyle::SP_MediaSkipForward, [this](TObject*) { ForwardBtnClick(); });
    ui->Slider->OnChange = [this](TObject*) {
        // A change made by FrameChanged is only the mirror of the animator's frame; acting on it
        // would set the frame and refresh the controls a second time.
        if (FSliding) return;
        Animator().SetFrameIndex(ui->Slider->Value());
        FrameChanged();
    };
    a.OnFrameChanged = [this](TObject*) { FrameChanged(); };
    a.OnChange = [this](TObject*) { ImageChanged(); };
    a.OnStart = a.OnStop = [this](TObject*) { UpdateButtons(); };
    // Sizes the window and sets the buttons before any image is set.
    ImageChanged();
}

TPreviewForm::~TPreviewForm() {
    TKitGIFAnimator& a = Animator();
    // The hooks are cleared before the animation is stopped, so a start or stop event cannot call
    // UpdateButtons on a form that is being destroyed.
    a.OnFrameChanged = a.OnChange = a.OnStart = a.OnStop = nullptr;
    a.SetAnimate(false);
}

TKitGIFAnimator& TPreviewForm::Animator() const { return *ui->Animator; }

TSpeedItem* TPreviewForm::Button(const char* name) const { return ui->SpeedBar->FindItemByName(name); }

void TPreviewForm::SetImage(const giflist::TGIFImage& image) {
    TKitGIFAnimator& a = Animator();
    a.SetImage(image);
    // An empty image keeps whatever frame index the animator gives it; only a non-empty one is
    // rewound to frame 0.
    if (!a.Image().Empty()) {
        a.SetFrameIndex(0);
        FrameChanged();
    }
}

// Gives -1 for an empty image, so Forward then asks for frame -1.
int TPreviewForm::LastFrame() const { return Animator().Image().Count() - 1; }

void TPreviewForm::PlayBtnClick() { Animator().SetAnimate(true); }
void TPreviewForm::StopBtnClick() { Animator().SetAnimate(false); }
void TPreviewForm::RewindBtnClick() { Animator().SetFrameIndex(0); }
void TPreviewForm::ForwardBtnClick() { Animator().SetFrameIndex(LastFrame()); }

void TPreviewForm::BackBtnClick() {
    TKitGIFAnimator& a = Animator();
    const int i = a.FrameIndex();
    // With Loop on, Back from the first frame wraps around, so with 5 frames it goes from 0 to 4;
    // without Loop it stays put.
    if (i > 0) a.SetFrameIndex(i - 1);
    else if (a.Loop()) a.SetFrameIndex(LastFrame());
}

void TPreviewForm::NextBtnClick() {
    TKitGIFAnimator& a = Animator();
    const int i = a.FrameIndex();
    if (i < LastFrame()) a.SetFrameIndex(i + 1);
    else if (a.Loop()) a.SetFrameIndex(0);
}

void TPreviewForm::UpdateButtons() {
    const TKitGIFAnimator& a = Animator();
    const int count = LastFrame() + 1;
    const int i = a.FrameIndex();
    const bool several = count > 1;
    // Play needs at least two frames and a stopped animation; Stop needs a running one.
    Button("PlayBtn")->SetEnabled(!a.Animate() && several);
    Button("StopBtn")->SetEnabled(a.Animate());
    Button("RewindBtn")->SetEnabled(i >= 1);
    Button("BackBtn")->SetEnabled(several && (i > 0 || a.Loop()));
    Button("NextBtn")->SetEnabled(several && (i < count - 1 || a.Loop()));
    // With a single frame, i = 0 equals count - 1, so Forward is disabled without a separate
    // frame-count test.
    Button("ForwardBtn")->SetEnabled(i < count - 1);
}

void TPreviewForm::FrameChanged() {
    const int i = Animator().FrameIndex();
    FSliding = true;
    // The slider is clamped at 0 because the index may be -1 when no frame is shown; the label
    // then reads 0.
    ui->Slider->SetValue(std::max(0, i));
    FSliding = false;
    ui->FrameNo->setText(QString::number(i + 1));
    UpdateButtons();
}

void TPreviewForm::ImageChanged() {
    const giflist::TGIFImage& image = Animator().Image();
    const bool several = image.Count() > 1;
    // The maximum is kept at least 1 even for one frame; the slider is disabled then anyway.
    ui->Slider->SetMaxValue(std::max(1, image.Count() - 1));
    ui->Slider->setEnabled(several);
    ui->SpeedBar->setEnabled(several);
    // Room for the animation's screen, at least 270 x 70, within the desktop.
    const int frame = 2 * ui->ImagePanel->frameWidth();
    const QRect desk = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // A 100-pixel-wide screen gives max(104, 270) = 270 plus the panel frame; a 300-pixel one
    // gives 304 plus the frame, cut to the desktop width.
    const int w = std::min(std::max(image.ScreenWidth() + 4, 270) + frame, desk.width());
    const int h = std::min(std::max(image.ScreenHeight() + 4, 70) + frame + ui->SpeedBar->height() +
                               ui->SliderPanel->height(),
                           desk.height());
    resize(w, h);
    FrameChanged();
}

void TPreviewForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Refits the window each time it is shown, against the screen the dialog is on then.
    ImageChanged();
}

void TPreviewForm::keyPressEvent(QKeyEvent* e) {
    TKitGIFAnimator& a = Animator();
    switch (e->key()) {
    case Qt::Key_F9:
        // F9 follows Play's enabled state, so it does nothing with one frame; Enter below starts
        // play whenever the animation is stopped.
        if (Button("PlayBtn")->Enabled()) PlayBtnClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!a.Animate()) PlayBtnClick();
        return;
    case Qt::Key_Escape:
        // With the animation running, a first Esc only stops it, and a second Esc closes the
        // dialog.
        if (a.Animate()) StopBtnClick();
        else reject();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void TPreviewForm::done(int result) {
    // Every way of closing goes through done, so the animation stops on OK, Cancel and Esc alike.
    Animator().SetAnimate(false);
    QDialog::done(result);
}

void ShowGIFPreview(QWidget* owner, const giflist::TGIFImage& image) {
    TPreviewForm form(owner);
    form.SetImage(image);
    // Sets the buttons for the new image first, so that Play's enabled state decides whether
    // playback starts at once.
    form.UpdateButtons();
    if (form.Button("PlayBtn")->Enabled()) form.PlayBtnClick();
    ShowModal(form);
}
