/*
 * Tests TMultiImage, which loads a picture or a message banner chosen by the extension of the file
 * name it is given. The tests write their files into a TTempDir and read back the upper-cased
 * name, or a status text when loading fails. A TDialogScript collects any dialogs, and while the
 * control stays hidden none appear. Other checks cover reloading by modification time, the aspect
 * rectangle and painting, range limits on save settings, and banner movement driven by Perform
 * messages.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

#include "TestUtil.h"
#include "imaging/MultiImg.h"
#include "platform/Dialogs.h"
#include "platform/ImageCodecs.h"
#include "platform/Win1252.h"

namespace {
TBitmap Filled(int w, int h, TColor c) {
    TBitmap b(w, h, pf24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetPixel(x, y, c);
    return b;
}
}  // namespace

// The name is returned upper-cased, and FileType reports the format found.
TEST(MultiImage, ALoadedPictureReturnsTheUpperCasedNameAndItsSize) {
    TTempDir dir;
    dir.Write("pic.bmp", EncodeBMP(Filled(7, 5, clRed)));
    TMultiImage img;
    img.SetImageName(dir.File("pic.bmp"));
    EXPECT_EQ(img.ImageName(), AnsiUpperCase(dir.File("pic.bmp")));
    EXPECT_EQ(img.Picture().Width(), 7);
    EXPECT_EQ(img.Picture().Bitmap().Height(), 5);
    EXPECT_EQ(img.FileType(), "BMP");
}

TEST(MultiImage, EveryJpegExtensionLoadsThroughTheJpegReader) {
    // ".jpeg" compares by its first four characters as ".JPE": that is a JPEG file too.
    TTempDir dir;
    // Each name gets a fresh control, and all four extensions report "JPG".
    for (const char* name : {"a.jpeg", "b.JPEG", "c.jpe", "d.jpg"}) {
        dir.Write(name, EncodeJPEG(Filled(6, 4, clBlue)));
        TMultiImage img;
        img.SetImageName(dir.File(name));
        EXPECT_EQ(img.ImageName(), AnsiUpperCase(dir.File(name))) << name;
        EXPECT_EQ(img.Picture().Bitmap().Width(), 6) << name;
        EXPECT_EQ(img.FileType(), "JPG") << name;
    }
}

TEST(MultiImage, ReadingTheNameBackDecodesTheFileOnlyWhenItChanged) {
    TTempDir dir;
    dir.Write("p.bmp", EncodeBMP(Filled(2, 2, clRed)));
    const QString path = PathToQ(dir.File("p.bmp"));
    // The file's time is kept so the rewritten file can be given the same time below.
    const QDateTime written = QFileInfo(path).lastModified();
    TMultiImage img;
    img.SetImageName(dir.File("p.bmp"));
    // The same bytes of another colour, with the time set back: a second decode would show blue.
    dir.Write("p.bmp", EncodeBMP(Filled(2, 2, clBlue)));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(written, QFileDevice::FileModificationTime));
    }
    // Reading the name back compares the modification time. Because the time is unchanged, the
    // file is not decoded again and red remains.
    EXPECT_EQ(img.ImageName(), AnsiUpperCase(dir.File("p.bmp")));
    EXPECT_EQ(img.Picture().Bitmap().Pixel(0, 0), clRed);

    // A file changed since is loaded again, and so is one whose picture was replaced.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Moving the time five seconds later makes the next read decode the file again, so blue
        // appears.
        ASSERT_TRUE(f.setFileTime(written.addSecs(5), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(img.ImageName(), AnsiUpperCase(dir.File("p.bmp")));
    EXPECT_EQ(img.Picture().Bitmap().Pixel(0, 0), clBlue);
    TBitmap green = Filled(2, 2, clLime);
    // Replacing the picture also makes the name read decode the file again. The green is dropped
    // and the file's blue returns.
    img.Picture().SetGraphic(&green);
    img.ImageName();
    EXPECT_EQ(img.Picture().Bitmap().Pixel(0, 0), clBlue);
}

TEST(MultiImage, DamagedMessageFilesGiveAStatusInsteadOfAnError) {
    TTempDir dir;
    // .cms files are read line by line and .scm files as slash-separated key|value fields. Each
    // case has one bad field.
    const std::pair<const char*, const char*> cases[] = {
        {"short.cms", "T\r\n0\r\n-12\r\n"},                                    // fewer than eight lines
        {"word.cms", "T\r\nred\r\n-12\r\nArial\r\n9\r\n0000\r\n255\r\n0\r\nOne\r\n"},   // colour not a number
        {"word.scm", "/fc|red/fh|-12/fn|Arial/fs|/ft|/bc|0/sp|2/sm|Hello/eo|"},
    };
    TDialogScript script;
    TMultiImage img;
    img.SetColor(clWhite);
    for (const auto& [name, text] : cases) {
        dir.Write(name, text);
        std::string status;
        ASSERT_NO_THROW(img.SetImageName(dir.File(name))) << name;
        ASSERT_NO_THROW(status = img.ImageName()) << name;
        EXPECT_EQ(status, "Reading message file failed") << name;
        // A failed message file starts no banner and leaves the colour set before the load
        // unchanged.
        EXPECT_FALSE(img.HorizontalBanner() || img.VerticalBanner()) << name;
        EXPECT_EQ(img.Color(), clWhite) << name;
    }
    EXPECT_TRUE(script.Shown.empty());
}

TEST(MultiImage, FailuresGiveAStatusOtherThanTheNameAndHiddenControlsShowNoBoxes) {
    TTempDir dir;
    dir.Write("bad.gif", "GIF89a\x01");
    dir.Write("icon.wmf", "not a metafile reader here");
    TDialogScript script;
    TMultiImage img;
    // A missing file reports "file not found" whatever its extension, even an unknown one such as
    // .xyz. Only an existing file is judged by its extension.
    img.SetImageName(dir.File("missing.png"));
    EXPECT_EQ(img.ImageName(), "file not found");
    img.SetImageName(dir.File("bad.gif"));
    EXPECT_EQ(img.ImageName(), "Reading gif file failed");
    // A decode failure leaves the picture empty.
    EXPECT_TRUE(img.Picture().Bitmap().Empty());
    img.SetImageName(dir.File("pic.xyz"));
    EXPECT_EQ(img.ImageName(), "file not found");
    dir.Write("pic.xyz", "?");
    img.SetImageName(dir.File("pic.xyz"));
    EXPECT_EQ(img.ImageName(), "Unknown picture file extension");
    img.SetImageName(dir.File("icon.wmf"));
    // A file of a type outside the listed six still gets its FileType, but the status differs from
    // the name.
    EXPECT_EQ(img.ImageName(), "Non TIF, JPeg, BMP, GIF, PNG or PCX Image");
    EXPECT_EQ(img.FileType(), "WMF");
    EXPECT_TRUE(script.Shown.empty());

    // Once the control is shown, a damaged file brings up the damage message first. The status
    // text follows as an Information dialog.
    img.show();
    img.SetImageName(dir.File("bad.gif"));
    ASSERT_GE(script.Shown.size(), 2u);
    EXPECT_EQ(script.Shown[0].Text.rfind("The image file is damaged", 0), 0u);
    EXPECT_EQ(script.Shown[1].Text, "Reading gif file failed");
    EXPECT_EQ(script.Shown[1].Caption, "Information");
}

TEST(MultiImage, TheAspectRectangleKeepsThePicturesShapeAndCentresIt) {
    TTempDir dir;
    dir.Write("wide.bmp", EncodeBMP(Filled(200, 100, clLime)));
    dir.Write("tall.bmp", EncodeBMP(Filled(50, 100, clLime)));
    TMultiImage img;
    // 200 x 100 in a 100 x 100 box scales to 100 x 50 and is centred at y 25. 50 x 100 becomes 50
    // x 100 at x 25.
    img.resize(100, 100);
    img.SetStretchRatio(true);
    img.SetImageName(dir.File("wide.bmp"));
    EXPECT_EQ(img.PictureRect(), Bounds(0, 25, 100, 50));
    img.SetImageName(dir.File("tall.bmp"));
    EXPECT_EQ(img.PictureRect(), Bounds(25, 0, 50, 100));
    // Stretch and StretchRatio exclude each other: setting one clears the other.
    img.SetStretch(true);
    EXPECT_FALSE(img.StretchRatio());
    EXPECT_EQ(img.PictureRect(), Bounds(0, 0, 100, 100));
    img.SetStretchRatio(true);
    EXPECT_FALSE(img.Stretch());
    img.SetStretchRatio(false);
    // Centring without stretching keeps the natural 50 x 100 size at x (100 - 50) / 2 = 25.
    img.SetCenter(true);
    EXPECT_EQ(img.PictureRect(), Bounds(25, 0, 50, 100));

    // The painted control shows the picture in the rectangle and the colour around it.
    img.SetStretchRatio(true);
    img.SetImageName(dir.File("wide.bmp"));
    img.SetColor(clBlack);
    QImage shot = img.grab().toImage();
    // The point (50, 10) is above the 25-pixel top of the rectangle, so it shows the control
    // colour. The point (50, 50) is inside the picture.
    EXPECT_EQ(shot.pixel(50, 10) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(shot.pixel(50, 50) & 0xFFFFFF, 0x00FF00u);
}

TEST(MultiImage, SaveSettingsAreKeptInRange) {
    TMultiImage img;
    // The quality is raised to at least 25, and 100 is kept. A smoothing value of 150 is cut to 5.
    img.SetJPegSaveQuality(0);
    EXPECT_EQ(img.JPegSaveQuality(), 25);
    img.SetJPegSaveQuality(100);
    EXPECT_EQ(img.JPegSaveQuality(), 100);
    img.SetJPegSaveSmooth(150);
    EXPECT_EQ(img.JPegSaveSmooth(), 5);
    EXPECT_EQ(img.width(), 105);
}

TEST(MultiImage, AHorizontalBannerWithSpeedTwoMovesOnEveryThirdTick) {
    TTempDir dir;
    dir.Write("m.scm", "/fc|255/fh|-12/fn|Arial/fs|/ft|/bc|0/sp|2/sm|Hello/eo|");
    TMultiImage img;
    img.SetColor(clWhite);
    img.SetImageName(dir.File("m.scm"));
    ASSERT_TRUE(img.HorizontalBanner());
    // While the banner runs, the colour set before loading is replaced by 0.
    EXPECT_EQ(img.Color(), 0);
    // The banner starts at the control width, 105.
    EXPECT_EQ(img.BannerPosition(), 105);
    // At speed two, two ticks leave the position alone and the third moves it by one, so after six
    // ticks it is at 103.
    for (int i = 0; i < 2; ++i) img.Perform(WM_BANNER_HORIZONTAL);
    EXPECT_EQ(img.BannerPosition(), 105);
    img.Perform(WM_BANNER_HORIZONTAL);
    EXPECT_EQ(img.BannerPosition(), 104);
    for (int i = 0; i < 3; ++i) img.Perform(WM_BANNER_HORIZONTAL);
    EXPECT_EQ(img.BannerPosition(), 103);
    img.Perform(WM_BANNER_VERTICAL);   // not in that mode: nothing moves
    EXPECT_EQ(img.BannerPosition(), 103);

    dir.Write("p.bmp", EncodeBMP(Filled(2, 2, clRed)));
    img.SetImageName(dir.File("p.bmp"));   // a load ends the banner and restores the colour
    EXPECT_FALSE(img.HorizontalBanner());
    EXPECT_EQ(img.Color(), clWhite);
}

TEST(MultiImage, AVerticalBannerShowsEachMessageInTurn) {
    TTempDir dir;
    // The lines after the first eight are the messages: One and Two.
    dir.Write("m.cms", "T\r\n0\r\n-12\r\nArial\r\n9\r\n0000\r\n255\r\n0\r\nOne\r\nTwo\r\n");
    TMultiImage img;
    img.SetImageName(dir.File("m.cms"));
    ASSERT_TRUE(img.VerticalBanner());
    EXPECT_EQ(img.BannerPosition(), 105);
    int steps = 0;
    // The loop stops when the position is back at 105, where the next message begins. The limit of
    // 1000 keeps a banner that never returns from looping forever.
    while (img.BannerPosition() <= 105 && steps < 1000) {
        img.Perform(WM_BANNER_VERTICAL);
        ++steps;
        if (img.BannerPosition() == 105) break;   // the next message starts at the bottom
    }
    EXPECT_GT(steps, 105);
    EXPECT_LT(steps, 1000);
}

TEST(MultiImage, AnIconLoadsIntoThePictureButReportsThatNoSizeWasTaken) {
    TTempDir dir;
    // The pixel at (0, 0) is made fully transparent, so the alpha kept through loading can be
    // checked.
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(qRgba(0, 0, 255, 255));
    icon.setPixel(0, 0, qRgba(0, 0, 0, 0));
    QImageWriter writer(PathToQ(dir.File("a.ico")), "ico");
    ASSERT_TRUE(writer.write(icon)) << writer.errorString().toStdString();
    TMultiImage img;
    img.SetImageName(dir.File("a.ico"));
    // An icon does load into the picture, but its status is the message for types outside the six,
    // and FileType is "ICO".
    EXPECT_EQ(img.ImageName(), "Non TIF, JPeg, BMP, GIF, PNG or PCX Image");
    EXPECT_EQ(img.FileType(), "ICO");
    ASSERT_EQ(img.Picture().Width(), 16);
    TBitmap b = img.Picture().Graphic()->ToBitmap();
    EXPECT_EQ(b.Alpha(0, 0), 0);
    EXPECT_EQ(b.Pixel(5, 5), clBlue);
}
