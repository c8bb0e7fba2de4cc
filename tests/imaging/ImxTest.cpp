// The image component shell: the view with its own processing and I/O components, the I/O
// parameters and their links, and the picture preview window.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <memory>

#include "ImxTestUtil.h"
#include "TestUtil.h"
#include "imaging/ui/ImageBox.h"
#include "imaging/ui/Imx.h"
#include "imaging/ui/imagepre.h"
#include "platform/Dialogs.h"
#include "platform/ShowModal.h"

// Whatever format the bitmap is given and whatever colour count is asked for, the component keeps
// and reports 24 bits.
TEST(Imx, ThePictureIsAlways24Bit) {
    TImx imx;
    imx.Assign(Gradient(4, 3));
    imx.Bitmap().SetPixelFormat(pf8bit);
    imx.SetNColors(nc8bit);
    EXPECT_EQ(imx.NColors(), nc24bit);
    EXPECT_EQ(imx.Bitmap().PixelFormat(), pf24bit);
}

// TImx forwards Rotate, Undo, AutoUndo and progress to its own processor, so rotating 6 x 4 by 90
// degrees gives 4 x 6 and Undo restores the start. SetMsgLanguage reaches both the processor and
// the I/O component.
TEST(Imx, ItsProcessingComponentWorksOnTheViewWithUndo) {
    TImx imx;
    const TBitmap start = Gradient(6, 4);
    imx.Assign(start);
    int changes = 0;
    imx.OnImageChange = [&](TObject*) { ++changes; };
    int progress = 0;
    imx.SetOnProgress([&](TObject*, int) { ++progress; });
    EXPECT_TRUE(imx.AutoUndo());
    imx.Rotate(90, false);
    EXPECT_EQ(imx.Bitmap().Width(), 4);
    EXPECT_EQ(imx.Bitmap().Height(), 6);
    EXPECT_GT(changes, 0);
    imx.Undo();
    EXPECT_TRUE(imx.Bitmap().SamePixels(start));
    imx.Proc().Negative();
    EXPECT_GT(progress, 0);
    imx.SetMsgLanguage(msGerman);
    EXPECT_EQ(imx.Proc().MsgLanguage, msGerman);
    EXPECT_EQ(imx.IO().MsgLanguage, msGerman);
}

TEST(Imx, ParametersFollowTheAttachedPictureAndTravelWithCopies) {
    auto view = std::make_unique<TImx>();
    view->Assign(Gradient(7, 5));
    view->SetDpiX(300);
    // The parameters take width, height and DPI from the view's picture; the version, bits per
    // sample and samples per pixel checked here are their defaults.
    TIOParamsVals& p = view->IO().Params();
    EXPECT_EQ(p.Width(), 7);
    EXPECT_EQ(p.Height(), 5);
    EXPECT_EQ(p.DpiX(), 300);
    EXPECT_EQ(p.Version, "GIF89a");
    EXPECT_EQ(p.BitsPerSample, 8);
    EXPECT_EQ(p.SamplesPerPixel, 3);
    p.ColorMapCount = 2;
    p.ColorMap = {1, 2, 3, 4, 5, 6};
    p.FileName = "a.gif";
    p.PCXVersion = 3;

    TImx other;
    // Assigning another TImx copies its pixels and its I/O parameters, and the colour map gets a
    // buffer of its own.
    other.Assign(view.get());
    EXPECT_TRUE(other.Bitmap().SamePixels(view->Bitmap()));
    EXPECT_EQ(other.IO().Params().ColorMap, p.ColorMap);
    EXPECT_EQ(other.IO().Params().FileName, "a.gif");
    EXPECT_EQ(other.IO().Params().PCXVersion, 3);
    EXPECT_NE(other.IO().Params().ColorMap.data(), p.ColorMap.data()) << "a buffer of its own";

    // A picture control attached after the view takes the view's place.
    TImxIO io;
    io.SetAttachedImx(view.get());
    EXPECT_EQ(io.Params().Width(), 7);
    TImageBox image;
    image.Picture().SetGraphic(std::make_unique<TBitmap>(Gradient(3, 2)));
    // Attaching an image detaches the view, and the parameters then follow the image.
    io.SetAttachedTImage(&image);
    EXPECT_EQ(io.AttachedImx(), nullptr);
    EXPECT_EQ(io.Params().Width(), 3);
    // A freed view leaves no link behind.
    io.SetAttachedImx(view.get());
    EXPECT_EQ(io.AttachedTImage(), nullptr);
    // Destroying the view clears the link and the bitmap, and the width reads 0.
    view.reset();
    EXPECT_EQ(io.AttachedImx(), nullptr);
    EXPECT_EQ(io.Bitmap(), nullptr);
    EXPECT_EQ(io.Params().Width(), 0);
}

TEST(ImagePreview, TheWindowTakesThePictureSizeWithinLimitsThroughTheRealDialog) {
    struct Case {
        int W, H, WindowW, WindowH;
    };
    // The window is the picture plus 40 pixels each way, held to at most 500 wide and 400 high.
    // The image widget always keeps the picture's own size.
    for (const Case& c : {Case{600, 300, 500, 340}, Case{300, 600, 340, 400}, Case{100, 50, 140, 90}}) {
        TImagePreview preview;
        preview.SetPicture(Filled(c.W, c.H, clRed));
        QSize shown;
        QSize image;
        {
            TRealDialogs real;
            // The callback runs once the dialog is open: it records both sizes and then closes the
            // dialog so that ShowModal returns.
            WhenModal([&](QWidget* dialog) {
                shown = dialog->size();
                image = static_cast<TImagePreview*>(dialog)->Image1()->size();
                dialog->close();
            });
            ShowModal(preview);
        }
        EXPECT_EQ(preview.windowTitle(), "Image Preview");
        EXPECT_EQ(shown, QSize(c.WindowW, c.WindowH)) << c.W << " x " << c.H;
        EXPECT_EQ(image, QSize(c.W, c.H));
    }
}
