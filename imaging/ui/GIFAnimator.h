#pragma once
// The GIF animator control: shows a frame-list GIF image and plays it on a TKitTimer, composing
// each frame with its disposal onto a cached screen bitmap.
//
// Threads: with AsyncDrawing the timer ticks on its own thread. A tick advances the frame and
// composes it under the control's lock, and only after releasing the lock asks the UI thread
// (queued, never waiting) to repaint, to tell FrameChanged and, at the end of a play without
// Loop, to stop. Setters take the same lock on the UI thread, so a setter during a tick waits at
// most for one composition. The image is changed through SetImage, or through Image() only while
// no asynchronous animation plays.

#include <QWidget>
#include <atomic>
#include <mutex>

#include "imaging/GIFAnimate.h"

class TKitTimer;

// A control that paints an image, with a lock for drawing from another thread.
class TKitImageControl : public QWidget {
    Q_OBJECT
public:
    explicit TKitImageControl(QWidget* parent = nullptr);
    std::recursive_mutex& Lock() const { return FLock; }

protected:
    virtual void DoPaintImage(QPainter& painter) = 0;
    // The background in the widget's colour, then DoPaintImage with the drawing flag set.
    void PaintImage(QPainter& painter);
    void paintEvent(QPaintEvent*) override;
    bool Drawing() const { return FDrawing; }

private:
    mutable std::recursive_mutex FLock;
    bool FDrawing = false;
};

class TKitGIFAnimator : public TKitImageControl {
    Q_OBJECT
    Q_PROPERTY(bool Animate READ Animate WRITE SetAnimate)
    Q_PROPERTY(bool AsyncDrawing READ AsyncDrawing WRITE SetAsyncDrawing)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool Loop READ Loop WRITE SetLoop)
    Q_PROPERTY(int FrameIndex READ FrameIndex WRITE SetFrameIndex)
public:
    explicit TKitGIFAnimator(QWidget* parent = nullptr);
    ~TKitGIFAnimator() override;

    giflist::TGIFImage& Image() { return FImage; }
    // A copy of the source goes into the owned image.
    void SetImage(const giflist::TGIFImage& source);
    bool Animate() const { return FAnimate; }
    void SetAnimate(bool v);
    bool AsyncDrawing() const { return FAsyncDrawing; }
    void SetAsyncDrawing(bool v);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool v);
    bool Center() const { return FCenter; }
    void SetCenter(bool v);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool v);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool v);
    bool Loop() const { return FLoop; }
    void SetLoop(bool v) { FLoop = v; }
    int FrameIndex() const { return FFrameIndex.load(); }
    // Ignored unless different and within the frames.
    void SetFrameIndex(int index);
    // The current frame's delay as played (FrameDelay).
    uint32_t Delay() const;
    TKitTimer& Timer() const { return *FTimer; }
    // The composed picture of the current frame and its transparent colour (for tests and
    // printing).
    TBitmap ComposedFrame(TColor& transparent);

    TNotifyEvent OnChange, OnFrameChanged, OnStart, OnStop;

protected:
    virtual void Change();
    virtual void FrameChanged();
    virtual void Start();
    virtual void Stop();
    void DoPaintImage(QPainter& painter) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void ImageChanged();
    void PictureChanged();
    void AdjustSize();
    void Tick();
    void SetIntervalLocked();

    giflist::TGIFImage FImage;
    giflist::TGIFComposer FComposer;   // under the lock
    TKitTimer* FTimer = nullptr;
    std::atomic<int> FFrameIndex{-1};
    std::atomic<bool> FShown{false};
    std::atomic<bool> FLoop{true};
    std::atomic<bool> FTransparent{true};
    bool FAnimate = false;
    bool FAsyncDrawing = false;
    bool FAutoSize = true;
    bool FCenter = false;
    bool FStretch = false;
    bool FDestroying = false;
};
