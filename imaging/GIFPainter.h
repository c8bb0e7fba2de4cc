#pragma once
// Plays a block-model GIF animation onto a canvas image: frame delays, disposal methods 0 to 3
// and loop counts, either synchronously (the call returns when the play ends) or on a worker
// thread whose every paint runs on the UI thread. The clock is injectable.
//
// The canvas is a QImage the caller owns and shows; OnPaint is called on the UI thread after
// every paint so that the caller can repaint its widget. The caller keeps the canvas alive
// until the painter has stopped (the image stops its painters on Clear, Assign and
// destruction, and before a new play).

#include <QImage>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "GIFBlocks.h"
#include "GIFRender.h"

namespace gifblocks {

// Time for the painter, in milliseconds.
class TGIFClock {
public:
    virtual ~TGIFClock() = default;
    virtual int64_t Now() = 0;
    // Waits ms milliseconds, or less when stopped() turns true (checked when woken: a painter
    // being stopped wakes its clock); returns stopped().
    virtual bool Wait(int64_t ms, const std::function<bool()>& stopped) = 0;
    // Wakes a Wait in progress.
    virtual void Wake() = 0;
};

// The monotonic clock of the system.
class TSystemGIFClock : public TGIFClock {
public:
    int64_t Now() override;
    bool Wait(int64_t ms, const std::function<bool()>& stopped) override;
    void Wake() override;

private:
    std::mutex FMutex;
    std::condition_variable FWake;
};

class TGIFPainter {
public:
    // Options as the image's DrawOptions; the canvas gets the animation in rect.
    TGIFPainter(TGIFImage& image, QImage& canvas, const TRect& rect, uint16_t options,
                std::shared_ptr<TGIFClock> clock);
    ~TGIFPainter();
    TGIFPainter(const TGIFPainter&) = delete;
    TGIFPainter& operator=(const TGIFPainter&) = delete;

    // Synchronous: plays to the end. Asynchronous: starts the worker and returns.
    void Start();
    // Ends the play and waits for the worker, running its pending paints meanwhile.
    void Stop();
    bool Running() const { return FRunning; }
    bool FirstFrameDrawn() const { return FFirstDrawn; }
    QImage* Canvas() const { return FCanvas; }
    TRect Rect() const { return FRect; }
    int ActiveFrame() const { return FActiveFrame; }

    TNotifyEvent OnPaint;

private:
    void Execute();
    // Runs fn on the UI thread and waits for it (at once when synchronous); false when the
    // painter was stopped first.
    bool OnUi(const std::function<void()>& fn);
    void PaintFrame(int i, int disposal);
    void DrawInto(QImage& target, const TRect& rect, int i);
    void CopyToCanvas(const QImage& from);

    TGIFImage& FImage;
    QImage* FCanvas;
    QSize FCanvasSize;   // with the validate-canvas option, a canvas of another size ends the play
    TRect FRect;
    uint16_t FOptions;
    std::shared_ptr<TGIFClock> FClock;
    bool FAsync;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FRunning{false};
    std::atomic<bool> FFirstDrawn{false};
    std::atomic<int> FActiveFrame{-1};
    int FPrevDisposal = 1;
    TColor FBackground = clWindow;
    QImage FBuffer, FSecond, FCaptured;
    std::unique_ptr<QObject> FContext;   // drops paints still queued when the painter goes
    std::thread FThread;
};

}  // namespace gifblocks
