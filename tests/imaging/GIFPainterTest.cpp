#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <mutex>

#include "GIFTestUtil.h"
#include "imaging/GIFPainter.h"

using namespace giftest;

namespace {
// Virtual time: every wait is recorded and passes at once (a real millisecond on the worker,
// so that a waiting worker does not spin).
class TFakeClock : public TGIFClock {
public:
    int64_t Now() override {
        std::lock_guard lock(FMutex);
        return FNow;
    }
    bool Wait(int64_t ms, const std::function<bool()>& stopped) override {
        {
            std::lock_guard lock(FMutex);
            FWaits.push_back(ms);
            FNow += ms;
        }
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) QThread::msleep(1);
        return stopped();
    }
    void Wake() override {}
    std::vector<int64_t> Waits() {
        std::lock_guard lock(FMutex);
        return FWaits;
    }

private:
    std::mutex FMutex;
    int64_t FNow = 0;
    std::vector<int64_t> FWaits;
};

// A frame of one colour index, with a graphic control extension when delay or disposal is set.
TGIFSubImage& Frame(TGIFImage& img, int w, int h, int index, int left = 0, int top = 0, int delay = -1,
                    int disposal = -1) {
    TGIFSubImage& sub = AddFrame(img, w, h, 4, [index](int, int) { return index; }, left, top);
    if (delay >= 0 || disposal >= 0) {
        auto gce = std::make_unique<TGIFGraphicControlExtension>();
        gce->Delay = uint16_t(std::max(delay, 0));
        gce->Packed = uint8_t(std::max(disposal, 0) << 2);
        sub.AddExtension(std::move(gce));
    }
    return sub;
}

void AddLoop(TGIFSubImage& sub, int loops) {
    auto loop = std::make_unique<TGIFAppExtNSLoop>();
    loop->Loops = uint16_t(loops);
    sub.AddExtension(std::move(loop));
}

// Plays synchronously with a fake clock; returns the frames in the order they were painted.
std::vector<int> PlayOrder(TGIFImage& img, uint16_t options, std::shared_ptr<TFakeClock> clock) {
    QImage canvas(img.Width(), img.Height(), QImage::Format_RGB32);
    TGIFPainter painter(img, canvas, Rect(0, 0, img.Width(), img.Height()), options, clock);
    std::vector<int> order;
    painter.OnPaint = [&](TObject*) { order.push_back(painter.ActiveFrame()); };
    painter.Start();
    EXPECT_FALSE(painter.Running());
    return order;
}

QRgb Colour(int index) { return qRgb(index, 255 - index, index * 7); }   // AddFrame's map
}  // namespace

TEST(GIFPainter, DelaysDefaultToATenthAndWaitAtMostTenSecondsWhenSynchronous) {
    TGIFImage img;
    Frame(img, 2, 2, 0);                // no graphic control: 10 hundredths follow
    Frame(img, 2, 2, 1, 0, 0, 0);       // delay 0: 10 hundredths follow
    Frame(img, 2, 2, 2, 0, 0, 1500);    // 1500 hundredths, capped at 1000
    Frame(img, 2, 2, 3, 0, 0, 7);
    auto clock = std::make_shared<TFakeClock>();
    EXPECT_EQ(PlayOrder(img, goAnimate, clock), (std::vector<int>{0, 1, 2, 3}));
    std::vector<int64_t> want = {10, 100, 100};
    want.insert(want.end(), 100, 100);
    EXPECT_EQ(clock->Waits(), want);
}

TEST(GIFPainter, LoopCountsReplayFromTheLoopFrame) {
    TGIFImage img;
    Frame(img, 2, 2, 0, 0, 0, 1);
    AddLoop(Frame(img, 2, 2, 1, 0, 0, 1), 3);
    Frame(img, 2, 2, 2, 0, 0, 1);
    EXPECT_EQ(PlayOrder(img, goAnimate | goLoop, std::make_shared<TFakeClock>()),
              (std::vector<int>{0, 1, 2, 1, 2, 1, 2}));
    EXPECT_EQ(PlayOrder(img, goAnimate, std::make_shared<TFakeClock>()), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(PlayOrder(img, goLoop, std::make_shared<TFakeClock>()), (std::vector<int>{0}));

    // A loop count of 0, or looping for ever, plays once when synchronous: Draw returns.
    TGIFImage endless;
    AddLoop(Frame(endless, 2, 2, 0, 0, 0, 1), 0);
    Frame(endless, 2, 2, 1, 0, 0, 1);
    EXPECT_EQ(PlayOrder(endless, goAnimate | goLoop, std::make_shared<TFakeClock>()), (std::vector<int>{0, 1}));
    EXPECT_EQ(PlayOrder(endless, goAnimate | goLoop | goLoopInfinitely, std::make_shared<TFakeClock>()),
              (std::vector<int>{0, 1}));
}

TEST(GIFPainter, DisposalRestoresTheBackgroundOrThePreviousFrame) {
    const auto play = [](TGIFImage& img) {
        QImage canvas(4, 1, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        TGIFPainter painter(img, canvas, Rect(0, 0, 4, 1), goAnimate, std::make_shared<TFakeClock>());
        painter.Start();
        return std::vector<QRgb>{canvas.pixel(0, 0), canvas.pixel(1, 0), canvas.pixel(2, 0), canvas.pixel(3, 0)};
    };
    const QRgb back = qRgb(0, 0, 255);
    for (int disposal : {1, 2}) {
        TGIFImage img;
        img.BackgroundColor = RGB(0, 0, 255);
        Frame(img, 4, 1, 1, 0, 0, 1, disposal);
        Frame(img, 1, 1, 2, 0, 0, 1, 1);
        const auto canvas = play(img);
        EXPECT_EQ(canvas[0], Colour(2));
        EXPECT_EQ(canvas[3], disposal == 2 ? back : Colour(1)) << disposal;
    }
    // Disposal 3: the frame after it paints over the picture from before it.
    TGIFImage img;
    Frame(img, 4, 1, 1, 0, 0, 1, 1);
    Frame(img, 1, 1, 2, 0, 0, 1, 3);
    Frame(img, 1, 1, 3, 1, 0, 1, 1);
    EXPECT_EQ(play(img), (std::vector<QRgb>{Colour(1), Colour(3), Colour(1), Colour(1)}));
}

TEST(GIFPainter, AsynchronousPlayPaintsOnTheUiThreadAndStopsOnClear) {
    TGIFImage img;
    img.Clock = std::make_shared<TFakeClock>();
    AddLoop(Frame(img, 3, 3, 0, 0, 0, 2), 0);   // for ever
    Frame(img, 3, 3, 1, 0, 0, 2);
    img.DrawOptions = goAsync | goAnimate | goLoop;
    QImage canvas(6, 6, QImage::Format_RGB32);
    int paints = 0;
    TGIFPainter* painter = img.Play(canvas, Rect(0, 0, 6, 6), [&](TObject*) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        ++paints;
    });
    ASSERT_NE(painter, nullptr);
    EXPECT_TRUE(painter->FirstFrameDrawn());
    EXPECT_EQ(img.Play(canvas, Rect(0, 0, 6, 6)), painter);   // already playing there
    for (int i = 0; i < 200 && paints < 6; ++i) QTest::qWait(2);
    EXPECT_GE(paints, 6);
    img.Clear();   // stops the painter first: its frames are gone afterwards
    EXPECT_EQ(img.Count(), 0);
    const int after = paints;
    QTest::qWait(20);
    EXPECT_EQ(paints, after);

    // One frame draws at once without a painter.
    TGIFImage still;
    Frame(still, 3, 3, 2);
    still.DrawOptions = goAsync | goAnimate;
    EXPECT_EQ(still.Play(canvas, Rect(0, 0, 3, 3)), nullptr);
    EXPECT_EQ(canvas.pixel(1, 1), Colour(2));
}

TEST(GIFPainter, ValidatedCanvasEndsThePlayWhenReplaced) {
    TGIFImage img;
    for (int i = 0; i < 3; ++i) Frame(img, 2, 2, i, 0, 0, 1);
    auto clock = std::make_shared<TFakeClock>();
    for (uint16_t validate : {uint16_t(0), uint16_t(goValidateCanvas)}) {
        QImage canvas(2, 2, QImage::Format_RGB32);
        TGIFPainter painter(img, canvas, Rect(0, 0, 2, 2), goAnimate | validate, clock);
        std::vector<int> order;
        painter.OnPaint = [&](TObject*) {
            order.push_back(painter.ActiveFrame());
            if (order.size() == 1) canvas = QImage(5, 5, QImage::Format_RGB32);   // the window went
        };
        painter.Start();
        EXPECT_EQ(order, validate ? std::vector<int>{0} : (std::vector<int>{0, 1, 2}));
    }
    EXPECT_EQ(TGIFImage().ThreadPriority, 3);
}

// Buffered: the animation goes to an off-screen picture of the screen's size that starts as the
// canvas's picture under the rectangle; the canvas is left alone, and an asynchronous play
// returns before its first frame.
TEST(GIFPainter, BufferedPlayPaintsOffScreenAndReturnsAtOnce) {
    const QRgb under = qRgb(9, 99, 199);
    for (uint16_t async : {uint16_t(0), uint16_t(goAsync)}) {
        SCOPED_TRACE(async);
        TGIFImage img;
        img.Clock = std::make_shared<TFakeClock>();
        Frame(img, 3, 3, 1, 0, 0, 2);
        Frame(img, 1, 1, 2, 3, 3, 2);   // a 4 x 4 screen: (3, 0) is left to the picture under it
        img.DrawOptions = async | goAnimate | goBuffered;
        QImage canvas(12, 12, QImage::Format_RGB32);
        canvas.fill(under);
        int paints = 0;
        TGIFPainter* painter = img.Play(canvas, Rect(4, 4, 12, 12), [&](TObject*) { ++paints; });
        const QImage* picture = img.BufferedCanvas();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->size(), QSize(img.Width(), img.Height()));
        if (async) {
            ASSERT_NE(painter, nullptr);
            EXPECT_FALSE(painter->FirstFrameDrawn());   // returned at once
            for (int i = 0; i < 200 && paints < 2; ++i) QTest::qWait(2);
        } else {
            EXPECT_EQ(painter, nullptr);   // played to its end
        }
        EXPECT_GE(paints, 2);
        EXPECT_EQ(picture->pixel(0, 0), Colour(1));
        EXPECT_EQ(picture->pixel(3, 3), Colour(2));
        EXPECT_EQ(picture->pixel(3, 0), under);
        EXPECT_EQ(canvas.pixel(5, 5), under);   // the canvas itself is not painted
        img.Clear();
        EXPECT_EQ(img.BufferedCanvas(), nullptr);
    }
}
