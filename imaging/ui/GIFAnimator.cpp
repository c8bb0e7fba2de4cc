/*
 * Implements a widget that paints a composed GIF frame, and an animator built on it that advances
 * frames on a timer. Frame changes, option changes and composition happen under the control's
 * recursive lock. Tick advances and composes under that lock, then runs the notifications and
 * repaint either directly or queued to the widget's thread when AsyncDrawing is set. Image
 * changes, through SetImage or the image's OnChange, drop the composer's cache, adopt the image's
 * frame index and reset the timer interval, then resize and repaint.
 */
#include "GIFAnimator.h"

#include <QPainter>

#include "widgets/KitTimer.h"

using namespace giflist;

// ----------------------------------------------------------------------------- TKitImageControl

TKitImageControl::TKitImageControl(QWidget* parent) : QWidget(parent) {
    resize(105, 105);
    // Qt does not erase the background before painting; PaintImage fills it itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TKitImageControl::PaintImage(QPainter& painter) {
    painter.fillRect(rect(), palette().color(backgroundRole()));
    FDrawing = true;
    DoPaintImage(painter);
    FDrawing = false;
}

void TKitImageControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintImage(painter);
}

// ------------------------------------------------------------------------------ TKitGIFAnimator

TKitGIFAnimator::TKitGIFAnimator(QWidget* parent) : TKitImageControl(parent), FTimer(new TKitTimer(this)) {
    FTimer->SetEnabled(false);
    FImage.OnChange = [this](TObject*) { ImageChanged(); };
}

TKitGIFAnimator::~TKitGIFAnimator() {
    // Callbacks are cleared first, so stopping below fires no OnStop. FDestroying makes
    // PictureChanged return without resizing or repainting.
    OnChange = OnFrameChanged = OnStart = OnStop = nullptr;
    FDestroying = true;
    SetAnimate(false);
    // The worker is joined before the image goes: no tick runs after this.
    delete FTimer;
    FTimer = nullptr;
    FImage.OnChange = nullptr;
}

void TKitGIFAnimator::Change() {
    if (OnChange) OnChange(this);
}
void TKitGIFAnimator::FrameChanged() {
    if (OnFrameChanged) OnFrameChanged(this);
}
void TKitGIFAnimator::Start() {
    if (OnStart) OnStart(this);
}
void TKitGIFAnimator::Stop() {
    if (OnStop) OnStop(this);
}

uint32_t TKitGIFAnimator::Delay() const {
    std::lock_guard l(Lock());
    return FrameDelay(FImage, FFrameIndex.load());
}

void TKitGIFAnimator::SetIntervalLocked() {
    const uint32_t d = FrameDelay(FImage, FFrameIndex.load());
    // Must be called with the lock held. A zero delay leaves the previous interval in place.
    if (d > 0) FTimer->SetInterval(d);
}

void TKitGIFAnimator::SetImage(const TGIFImage& source) {
    {
        std::lock_guard l(Lock());
        // The handler is detached so Assign raises no notification; ImageChanged is called once
        // below, after the lock has been released.
        FImage.OnChange = nullptr;
        FImage.Assign(source);
        FImage.OnChange = [this](TObject*) { ImageChanged(); };
    }
    ImageChanged();
}

void TKitGIFAnimator::ImageChanged() {
    {
        std::lock_guard l(Lock());
        // The composer's cache belongs to the old frames. A negative frame index (no frame) leaves
        // the timer interval as it was.
        FComposer.Drop();
        FFrameIndex = FImage.FrameIndex();
        if (FFrameIndex >= 0) SetIntervalLocked();
    }
    PictureChanged();
    Change();
}

void TKitGIFAnimator::AdjustSize() {
    QSize size;
    {
        std::lock_guard l(Lock());
        // With AutoSize off or no image the widget keeps its size. The resize itself happens
        // outside the lock.
        if (!FAutoSize || FImage.Empty()) return;
        size = QSize(FImage.ScreenWidth(), FImage.ScreenHeight());
    }
    resize(size);
}

void TKitGIFAnimator::PictureChanged() {
    if (FDestroying) return;
    AdjustSize();
    {
        std::lock_guard l(Lock());
        FImage.PaletteModified = false;
    }
    update();
}

void TKitGIFAnimator::SetAutoSize(bool v) {
    FAutoSize = v;
    AdjustSize();
}

void TKitGIFAnimator::SetCenter(bool v) {
    {
        std::lock_guard l(Lock());
        FCenter = v;
    }
    PictureChanged();
}

void TKitGIFAnimator::SetStretch(bool v) {
    {
        std::lock_guard l(Lock());
        FStretch = v;
    }
    PictureChanged();
}

void TKitGIFAnimator::SetTransparent(bool v) {
    {
        std::lock_guard l(Lock());
        FTransparent = v;
    }
    PictureChanged();
}

void TKitGIFAnimator::SetFrameIndex(int index) {
    {
        std::lock_guard l(Lock());
        // Out-of-range or unchanged indices are ignored without any notification.
        if (index == FFrameIndex.load() || index < 0 || index >= FImage.Count()) return;
        FFrameIndex = index;
        FImage.SetFrameIndex(index);
        SetIntervalLocked();
    }
    FrameChanged();
    PictureChanged();
}

void TKitGIFAnimator::SetAsyncDrawing(bool v) {
    std::lock_guard l(Lock());
    FAsyncDrawing = v;
    FTimer->SetSyncEvent(!v);
}

void TKitGIFAnimator::SetAnimate(bool v) {
    if (v) {
        {
            std::lock_guard l(Lock());
            // Tick is connected only while animating. FAnimate takes whatever the timer reports
            // after being enabled, while Start fires in either case.
            FTimer->SetOnTimer([this](TObject*) { Tick(); });
            SetIntervalLocked();
            FTimer->SetEnabled(true);
            FAnimate = FTimer->Enabled();
        }
        Start();
    } else {
        {
            std::lock_guard l(Lock());
            // Returns without Stop when there is no timer or nothing was playing, so OnStop fires
            // only for a real stop.
            if (!FTimer) return;
            FTimer->SetEnabled(false);
            FTimer->SetOnTimer(nullptr);
            if (!FAnimate) return;
            FAnimate = false;
        }
        Stop();
        PictureChanged();
    }
}

void TKitGIFAnimator::showEvent(QShowEvent*) { FShown = true; }
void TKitGIFAnimator::hideEvent(QHideEvent*) { FShown = false; }

void TKitGIFAnimator::Tick() {
    bool stop = false;
    bool async = false;
    {
        std::lock_guard l(Lock());
        async = FAsyncDrawing;
        if (!FShown.load() || FImage.Count() < 2) return;
        // Frames wrap to 0 after the last. Nothing happens while the control is hidden or has
        // fewer than two frames.
        int next = FFrameIndex.load() + 1;
        if (next >= FImage.Count()) next = 0;
        FFrameIndex = next;
        FImage.SetFrameIndex(next);
        TColor t;
        // The frame is composed here, under the lock, and the returned bitmap is not kept.
        FComposer.Compose(FImage, next, t);
        SetIntervalLocked();
        // Without Loop, play stops when the index wraps back to 0. With 3 frames it runs 0, 1, 2
        // and stops on reaching 0.
        stop = !FLoop.load() && next == 0;
    }
    // The lock is free here: what the UI thread does next never waits for this thread.
    auto after = [this, stop] {
        FrameChanged();
        update();
        if (stop) SetAnimate(false);
    };
    // Queued so the timer thread never runs widget code. Without AsyncDrawing the notifications
    // run on the timer's own call.
    if (async) QMetaObject::invokeMethod(this, after, Qt::QueuedConnection);
    else after();
}

TBitmap TKitGIFAnimator::ComposedFrame(TColor& transparent) {
    std::lock_guard l(Lock());
    return FComposer.Compose(FImage, FFrameIndex.load(), transparent);
}

void TKitGIFAnimator::DoPaintImage(QPainter& painter) {
    QImage picture;
    TColor t = clNone;
    bool stretch, center;
    {
        std::lock_guard l(Lock());
        if (FImage.Empty() || FImage.ScreenWidth() < 1 || FImage.ScreenHeight() < 1) return;
        stretch = FStretch;
        center = FCenter;
        // The lock is recursive, so ComposedFrame can take it again here.
        picture = ComposedFrame(t).ToQImage();
    }
    if (picture.isNull()) return;
    // Pixels whose RGB equals the transparent colour become fully transparent. Alpha is forced to
    // 0xFF on both sides so it does not affect the match.
    if (t != clNone && FTransparent.load()) {
        picture = picture.convertToFormat(QImage::Format_ARGB32);
        const QRgb key = ToQColor(t).rgb() | 0xFF000000u;
        for (int y = 0; y < picture.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                if ((row[x] | 0xFF000000u) == key) row[x] = 0;
        }
    }
    QRect target(0, 0, picture.width(), picture.height());
    // Stretch fills the widget. Center offsets by half the spare space, which is negative when the
    // picture is larger. Otherwise the picture is drawn at the top left.
    if (stretch) target = rect();
    else if (center) target.moveTo((width() - picture.width()) / 2, (height() - picture.height()) / 2);
    painter.drawImage(target, picture);
}
