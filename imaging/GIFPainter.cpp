/*
 * Plays the image's frames onto the caller's canvas, either inline in the caller's thread or on a
 * worker thread. Execute walks the frames and reads each one's disposal, delay and loop extension
 * under the image's paint lock. It renders the frame ahead of time, waits out the rest of the
 * delay on the injected clock, and then paints. Both the render and the paint go through OnUi, so
 * in asynchronous play they run on the UI thread. PaintFrame draws straight to the canvas or
 * composes in FBuffer and FSecond, and those buffers exist only when some frame uses disposal 2 or
 * 3. Stop sets FTerminated, wakes the clock and pumps UI events until the worker ends.
 */
#include "GIFPainter.h"

#include <QCoreApplication>
#include <QPainter>
#include <QThread>
#include <chrono>

#include "platform/Messages.h"

namespace gifblocks {

// Only differences between two values mean anything here, because the steady clock's epoch is
// unspecified.
int64_t TSystemGIFClock::Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool TSystemGIFClock::Wait(int64_t ms, const std::function<bool()>& stopped) {
    std::unique_lock lock(FMutex);
    // The predicate is checked on each wake, so a spurious wake keeps waiting and a stop ends the
    // wait early.
    FWake.wait_for(lock, std::chrono::milliseconds(ms), stopped);
    return stopped();
}

void TSystemGIFClock::Wake() {
    { std::lock_guard lock(FMutex); }
    // Locking and unlocking first means a waiter is either about to test stopped() and sees the
    // new flag, or is already blocked and gets this notify.
    FWake.notify_all();
}

// Asynchronous play needs goAsync and goAnimate and at least two frames; a single frame is always
// painted synchronously.
TGIFPainter::TGIFPainter(TGIFImage& image, QImage& canvas, const TRect& rect, uint16_t options,
                         std::shared_ptr<TGIFClock> clock)
    : FImage(image), FCanvas(&canvas), FCanvasSize(canvas.size()), FRect(rect), FOptions(options), FClock(std::move(clock)),
      FAsync((options & goAsync) && (options & goAnimate) && image.Count() > 1), FContext(std::make_unique<QObject>()) {
    FBackground = image.BackgroundColor;
    // With no image background, the header's colour map decides: an empty map gives clWindow, and
    // an index past the map gives clBlack (for example, index 7 in a 4-colour map).
    if (FBackground == clNone) {
        const TGIFColorMap& map = image.Header.ColorMap;
        const int i = image.Header.BackgroundColorIndex;
        FBackground = map.Count() == 0 ? clWindow
                      : i < map.Count() ? RGB(map.Colors(i).Red, map.Colors(i).Green, map.Colors(i).Blue)
                                        : clBlack;
    }
    // Only frames that restore to the background (2) or to the previous state (3) need the
    // off-screen buffers; otherwise frames are drawn straight onto the canvas.
    bool dispose2 = false, dispose3 = false;
    for (int i = 0; i < image.Count(); ++i)
        if (auto* gce = image.Images(i).GraphicControlExtension()) {
            dispose2 |= gce->Disposal() == 2;
            dispose3 |= gce->Disposal() == 3;
        }
    const QRect r = ToQRect(rect);
    // With transparency, disposal 2 restores what the canvas showed under rect, not a flat colour,
    // so that area is captured before anything is painted.
    if (dispose2 && (options & goTransparent)) FCaptured = canvas.copy(r);
    if (dispose2 || dispose3) {
        FBuffer = QImage(r.size(), QImage::Format_RGB32);
        FBuffer.fill(ToQColor(FBackground));
        FSecond = FBuffer;
    }
}

TGIFPainter::~TGIFPainter() {
    // The worker captures this, so it has to be joined before any member goes away.
    Stop();
}

void TGIFPainter::Start() {
    FRunning = true;
    if (!FAsync) {
        Execute();
        FRunning = false;
        return;
    }
    // FRunning is cleared by the worker itself when Execute returns, which is what Stop's pumping
    // loop waits for.
    FThread = std::thread([this] {
        Execute();
        FRunning = false;
    });
}

void TGIFPainter::Stop() {
    // Set before waking, so both the clock's wait and OnUi's wait see the stop.
    FTerminated = true;
    FClock->Wake();
    if (FThread.joinable()) {
        // The worker may be waiting for a paint: keep the UI thread's queue moving.
        while (FRunning) {
            // A queued paint that runs here skips fn because FTerminated is set, but it still
            // signals done.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            FClock->Wake();
        }
        FThread.join();
    }
    FContext.reset();
}

bool TGIFPainter::OnUi(const std::function<void()>& fn) {
    if (!FAsync) {
        fn();
        return !FTerminated;
    }
    // The flag, mutex and condition are shared with the posted call, so they outlive this frame if
    // OnUi returns before the call runs.
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto mutex = std::make_shared<std::mutex>();
    auto cv = std::make_shared<std::condition_variable>();
    PostToUiThread(
        [this, fn, done, mutex, cv] {
            if (!FTerminated) fn();
            { std::lock_guard lock(*mutex); *done = true; }
            cv->notify_all();
        },
        FContext.get());
    std::unique_lock lock(*mutex);
    while (!*done && !FTerminated) cv->wait_for(lock, std::chrono::milliseconds(10));
    return !FTerminated;
}

void TGIFPainter::DrawInto(QImage& target, const TRect& rect, int i) {
    QPainter p(&target);
    DrawSubImage(p, rect, FImage, FImage.Images(i), FOptions & goTransparent, DitherInForce(FOptions));
}

void TGIFPainter::CopyToCanvas(const QImage& from) {
    QPainter p(FCanvas);
    p.drawImage(FRect.Left, FRect.Top, from);
}

void TGIFPainter::PaintFrame(int i, int disposal) {
    if ((FOptions & goValidateCanvas) && (FCanvas->isNull() || FCanvas->size() != FCanvasSize)) {
        // The canvas was dropped or replaced: the play ends without painting.
        FTerminated = true;
        return;
    }
    const TRect local{0, 0, FRect.Width(), FRect.Height()};
    // No buffer means no frame uses disposal 2 or 3, and each frame simply overdraws the canvas.
    if (FBuffer.isNull()) {
        DrawInto(*FCanvas, FRect, i);
    } else if (disposal == 0 || disposal == 1 || disposal > 3) {
        DrawInto(FBuffer, local, i);
        CopyToCanvas(FBuffer);
    } else if (disposal == 2) {
        DrawInto(FBuffer, local, i);
        CopyToCanvas(FBuffer);
        // The frame's area goes back to the background for the next frame.
        const QRect area = ToQRect(FrameRect(FImage, FImage.Images(i), local));
        QPainter p(&FBuffer);
        if (!FCaptured.isNull()) p.drawImage(area.topLeft(), FCaptured, area);
        else p.fillRect(area, ToQColor(FBackground));
    } else if (FPrevDisposal == 0 || FPrevDisposal == 1) {
        DrawInto(*FCanvas, FRect, i);
    } else {
        // Disposal 3 otherwise: the frame is composed on a copy and shown, and FBuffer is left as
        // the state to return to.
        FSecond = FBuffer;
        DrawInto(FSecond, local, i);
        CopyToCanvas(FSecond);
    }
    // Remembered for the next disposal-3 frame's choice of path.
    FPrevDisposal = disposal;
    FFirstDrawn = true;
    if (OnPaint) OnPaint(nullptr);
}

namespace {
// What the worker needs of a frame, read under the image's lock.
struct TFrameInfo {
    // Defaults stand for a frame without a graphic control extension: disposal 1 and no delay.
    bool Exists = false;
    int Disposal = 1;
    int Delay = 0;
    bool HasLoop = false;
    int Loops = 0;
};

TFrameInfo FrameInfo(const TGIFImage& image, int i) {
    std::lock_guard lock(image.PaintLock());
    TFrameInfo f;
    // An index past the end or an empty frame yields Exists false, which ends the current pass.
    if (i >= image.Count() || image.Images(i).Empty()) return f;
    f.Exists = true;
    const TGIFSubImage& sub = image.Images(i);
    if (const TGIFGraphicControlExtension* gce = sub.GraphicControlExtension()) {
        f.Disposal = gce->Disposal();
        f.Delay = gce->Delay;
    }
    // Only the first looping extension of the frame counts.
    for (const auto& e : sub.Extensions)
        if (auto* loop = dynamic_cast<const TGIFAppExtNSLoop*>(e.get())) {
            f.HasLoop = true;
            f.Loops = loop->Loops;
            break;
        }
    return f;
}
}  // namespace

void TGIFPainter::Execute() {
    // loopCounter starts at 1, so an image without a loop extension plays one pass. Later passes
    // restart at the frame that carries the loop extension.
    int loopCounter = 1, firstOfLoop = 0;
    // Synchronous play renders and waits even before the first frame, while the worker paints its
    // first frame at once.
    int64_t delay = FAsync ? 0 : 1;
    bool loopSeen = false, endless = false;
    FPrevDisposal = 1;
    const bool animate = FOptions & goAnimate;
    for (;;) {
        for (int i = firstOfLoop; !FTerminated; ++i) {
            const TFrameInfo frame = FrameInfo(FImage, i);
            if (!frame.Exists) break;
            if (delay > 0) {
                const int64_t start = FClock->Now();
                // The frame is rendered before its time comes, on the UI thread like every paint.
                if (!OnUi([this, i] {
                        std::lock_guard lock(FImage.PaintLock());
                        if (i < FImage.Count()) RenderSubImage(FImage.Images(i), DitherInForce(FOptions));
                    }))
                    return;
                // Delays are in hundredths of a second, less the render time: a delay of 5 with a
                // 20 ms render leaves 30 ms.
                int64_t wait = delay * 10 - (FClock->Now() - start);
                if (!FAsync) {
                    // Waits of at most 100 ms with the UI thread's messages handled between them.
                    wait = std::max<int64_t>(wait, 1);
                    while (wait > 0 && !FTerminated) {
                        const int64_t step = std::min<int64_t>(wait, 100);
                        FClock->Wait(step, [this] { return FTerminated.load(); });
                        if (QCoreApplication::instance()) QCoreApplication::processEvents();
                        wait -= step;
                    }
                } else if (FClock->Wait(std::max<int64_t>(wait, 0), [this] { return FTerminated.load(); })) {
                    return;
                }
            } else {
                QThread::yieldCurrentThread();
            }
            if (FTerminated) return;
            // Loops counts passes: with 3, the counter drops 3 to 2 to 1 to 0 after three passes
            // and play ends. With 0, the counter stays at 0 and play ends unless endless.
            if (frame.HasLoop && !loopSeen) {
                loopSeen = true;
                loopCounter = frame.Loops;
                firstOfLoop = i;
                // Endless play only on the worker: a synchronous play would never return.
                endless = FAsync && (frame.Loops == 0 || (FOptions & goLoopInfinitely));
            }
            FActiveFrame = i;
            const int disposal = frame.Disposal;
            if (!OnUi([this, i, disposal] {
                    std::lock_guard lock(FImage.PaintLock());
                    if (i < FImage.Count()) PaintFrame(i, disposal);
                }))
                return;
            // Without goAnimate only the first frame is painted.
            if (!animate) return;
            // A zero delay plays as 100 ms, and synchronous play caps each delay at 10 s.
            delay = frame.Delay ? frame.Delay : 10;
            if (!FAsync) delay = std::min<int64_t>(delay, 1000);
        }
        if (FTerminated) return;
        if (loopCounter > 0) --loopCounter;
        const bool playForever = endless || (FAsync && (FOptions & goLoopInfinitely));
        // Play continues only with goAnimate and goLoop, and then only while passes remain or play
        // is endless.
        if (!(animate && (FOptions & goLoop)) || (loopCounter == 0 && !playForever)) return;
    }
}

}  // namespace gifblocks
