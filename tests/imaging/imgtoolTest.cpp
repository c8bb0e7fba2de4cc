// The image tool window with its resize and rotate dialogs: opening, saving by extension,
// the picture commands with their undo copy, the clipboard, the previews, zoom and printing.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

#include "ImxTestUtil.h"
#include "TestUtil.h"
#include "imaging/GIFFrames.h"
#include "imaging/ui/ImageBox.h"
#include "imaging/ui/ImxView.h"
#include "imaging/ui/Imx.h"
#include "imaging/ui/Rotate.h"
#include "imaging/ui/imagepre.h"
#include "imaging/ui/imgtool.h"
#include "imaging/ui/resize.h"
#include "platform/Dialogs.h"
#include "platform/ImageCodecs.h"
#include "platform/Jpeg.h"

namespace {

// Four colours in quarters of an 8 x 6 picture.
TBitmap Quarters() {
    // The picture is split into four 4 x 3 quarters: red top left, lime bottom left, blue top
    // right and (200, 100, 50) bottom right.
    return MakePicture(8, 6, [](int x, int y) {
        return x < 4 ? (y < 3 ? clRed : clLime) : (y < 3 ? clBlue : RGB(200, 100, 50));
    });
}

// Each test gets a fresh temporary folder, a dialog script and a new form. The script answers file
// and input dialogs in the order they were queued and records every dialog shown.
class ImageToolTest : public ::testing::Test {
protected:
    TTempDir Dir;
    TDialogScript Script;
    TImageToolForm Form;

    // Saves Quarters as a one-frame GIF with the given transparent colour and, when given, a
    // one-line comment. It returns the full path.
    std::string WriteGIF(const std::string& name, TColor transparent, const std::string& comment = {}) {
        giflist::TGIFImage gif;
        gif.Assign(Quarters());
        gif.Frames(0).SetTransparentColor(transparent);
        if (!comment.empty()) gif.Frames(0).SetComment(TStringList{comment});
        gif.SaveToFile(Dir.File(name));
        return Dir.File(name);
    }
    // The answer is queued before Open1 fires, so the file dialog that Open1 opens returns the
    // given path.
    void Open(const std::string& path) {
        Script.Answer(TDialogAnswer::Accepted(path));
        Form.Action("Open1")->trigger();
    }
    // Returns a reference to the bitmap inside the view, so edits made by commands are seen
    // directly.
    TBitmap& Picture() { return Form.Image1()->Bitmap(); }
    template <class T>
    T* W(const char* name) {
        // Looks up a child widget by object name. It gives null when no child of that type and
        // name exists.
        return Form.findChild<T*>(QString::fromLatin1(name));
    }
    // The texts of the boxes shown so far.
    std::vector<std::string> Boxes() const {
        // Only message boxes count. File and input dialogs recorded by the script are left out.
        std::vector<std::string> out;
        for (const TDialogRecord& r : Script.Shown)
            if (r.Kind == "MessageDlg" || r.Kind == "ShowMessage") out.push_back(r.Text);
        return out;
    }
};

}  // namespace

TEST_F(ImageToolTest, EveryCommandIsInItsMenu) {
    struct Row {
        const char* Menu;
        const char* Name;
        const char* Caption;
        const char* Shortcut;
    };
    // Each row gives the menu, action name, caption and shortcut. Only Cut, Copy and Paste carry
    // shortcuts.
    const Row rows[] = {
        {"&File", "Open1", "&Open...", ""},         {"&File", "Save1", "&Save", ""},
        {"&File", "SaveAs1", "Save &As...", ""},    {"&File", "Print1", "&Print...", ""},
        {"&File", "PrintSetup1", "P&rint Setup...", ""}, {"&File", "Close1", "&Close", ""},
        {"&Edit", "Undo1", "&Undo", ""},            {"&Edit", "Cut1", "Cu&t", "Ctrl+X"},
        {"&Edit", "Copy1", "&Copy", "Ctrl+C"},      {"&Edit", "Paste1", "&Paste", "Ctrl+V"},
        {"&Image", "CalcImagecolors1", "Calc Image colors", ""}, {"&Image", "Negative1", "&Negative", ""},
        {"&Image", "Grayscale1", "&Gray scale", ""}, {"&Image", "Reducecolors1", "Reduce colors", ""},
        {"&Image", "Resize1", "&Resize", ""},       {"&Tools", "Effects1", "&Effects...", ""},
        {"&Tools", "Rotate1", "&Rotate", ""},       {"&Tools", "Verticalflip1", "&Vertical flip", ""},
        {"&Tools", "Horizontalflip1", "&Horizontal flip", ""},
    };
    EXPECT_EQ(Form.windowTitle(), "ImageTool");
    for (const Row& r : rows) {
        QAction* a = Form.Action(r.Name);
        ASSERT_NE(a, nullptr) << r.Name;
        EXPECT_EQ(a->text().toStdString(), r.Caption);
        EXPECT_EQ(a->shortcut().toString().toStdString(), r.Shortcut);
        bool inMenu = false;
        // The action must sit in a menu of the matching title, found among all menus under the
        // menu bar.
        for (QMenu* m : Form.MenuBar()->findChildren<QMenu*>())
            if (m->title() == r.Menu && m->actions().contains(a)) inMenu = true;
        EXPECT_TRUE(inMenu) << r.Name;
    }
}

TEST_F(ImageToolTest, OpeningAGIFShowsItsTransparencyAndComment) {
    Open(WriteGIF("plain.gif", clNone));
    EXPECT_FALSE(W<QCheckBox>("TransCheck")->isChecked());
    // After opening, the window title shows the file's full path.
    EXPECT_EQ(Form.windowTitle().toStdString(), Dir.File("plain.gif"));
    // Held as 24 bits, so every operation applies.
    EXPECT_EQ(Picture().PixelFormat(), pf24bit);
    EXPECT_TRUE(Picture().SamePixels(Quarters()));

    Open(WriteGIF("clear.gif", clBlue, "made here"));
    EXPECT_TRUE(W<QCheckBox>("TransCheck")->isChecked());
    // Opening a GIF that has a transparent colour ticks the box, takes that colour and loads the
    // frame comment.
    EXPECT_EQ(Form.TransparentColor(), clBlue);
    EXPECT_EQ(W<QPlainTextEdit>("CommentMemo")->toPlainText(), "made here");
    EXPECT_EQ(Form.Image1()->Zoom(), 100);
    EXPECT_TRUE(Boxes().empty());

    // A damaged file is reported and the picture stays.
    Dir.Write("bad.gif", "GIF89a broken");
    Open(Dir.File("bad.gif"));
    // Exactly one box reports the broken file. The form keeps clear.gif's picture and file name.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(Picture().SamePixels(Quarters()));
    EXPECT_EQ(Form.FileName(), Dir.File("clear.gif"));
}

TEST_F(ImageToolTest, IndexedPicturesBecome24BitAndCountTheirColours) {
    // A 5 x 3 two-colour picture with one white pixel among black ones.
    TBitmap bits(5, 3, pf1bit);
    bits.SetPalette({clBlack, clWhite});
    bits.SetPixelIndex(2, 1, 1);
    bits.SaveToFile(Dir.File("mono.bmp"));
    Open(Dir.File("mono.bmp"));
    EXPECT_EQ(Picture().PixelFormat(), pf24bit);
    Form.Action("CalcImagecolors1")->trigger();
    // After opening, the picture is 24-bit yet still holds only its two colours.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Image contains 2 colors"});
    // Gray scale now changes the picture (a colour picture made grey).
    Open(WriteGIF("q.gif", clNone));
    Form.Action("Grayscale1")->trigger();
    // 76 is 0.299 x 255 truncated, which matches the red weight of the usual luma formula.
    EXPECT_EQ(Picture().Pixel(0, 0), RGB(76, 76, 76));
}

TEST_F(ImageToolTest, SavingWritesTheFormatOfTheExtension) {
    Open(WriteGIF("q.gif", clNone));
    struct Case {
        const char* Name;
        bool Exact;
    };
    // PNG, BMP and GIF hold the four colours exactly, so their pixels are compared. JPEG is lossy,
    // so only its width is checked. The upper-case .GIF shows the extension match ignores case.
    for (const Case& c : {Case{"out.png", true}, Case{"out.bmp", true}, Case{"out.GIF", true}, Case{"out.jpg", false}}) {
        Script.Answer(TDialogAnswer::Accepted(Dir.File(c.Name)));
        Form.Action("SaveAs1")->trigger();
        const std::string bytes = Dir.Read(c.Name);
        ASSERT_FALSE(bytes.empty()) << c.Name;
        const TBitmap back = DecodeImage(AsBytes(bytes));
        EXPECT_EQ(back.Width(), 8) << c.Name;
        if (c.Exact) {
            EXPECT_TRUE(back.SamePixels(Quarters())) << c.Name;
        }
        // Each successful save makes the saved file the current one.
        EXPECT_EQ(Form.FileName(), Dir.File(c.Name));
    }
    EXPECT_EQ(SniffImageKind(AsBytes(Dir.Read("out.png"))), TImageKind::PNG);
    EXPECT_TRUE(Boxes().empty());

    // An extension the tool cannot write: said so, nothing written, the current file kept.
    Script.Answer(TDialogAnswer::Accepted(Dir.File("out.xyz")));
    Form.Action("SaveAs1")->trigger();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("out.xyz"), std::string::npos);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Dir.File("out.xyz"))));
    // The failed save leaves the last good name, out.jpg, as the current file.
    EXPECT_EQ(Form.FileName(), Dir.File("out.jpg"));

    // Save writes the current file again, without asking for a name.
    Form.Action("SaveAs1")->trigger();   // unanswered: cancelled
    Open(Dir.File("out.png"));
    Form.Action("Negative1")->trigger();
    const size_t asked = Script.Shown.size();
    Form.Action("Save1")->trigger();
    EXPECT_EQ(Script.Shown.size(), asked);
    // Save1 rewrote out.png without a dialog, so the stored top-left pixel is red with every
    // channel inverted.
    EXPECT_EQ(DecodeImage(AsBytes(Dir.Read("out.png"))).Pixel(0, 0), clRed ^ 0xFFFFFF);
}

// "Progressive" writes a progressive JPEG (start-of-frame marker C2), the default a baseline one.
TEST_F(ImageToolTest, TheProgressiveBoxWritesAProgressiveJPEG) {
    Open(WriteGIF("q.gif", clNone));
    const auto hasMarker = [](const std::string& bytes, char marker) {
        // A JPEG marker is the byte 0xFF followed by the marker byte.
        return bytes.find(std::string{'\xFF', marker}) != std::string::npos;
    };
    Script.Answer(TDialogAnswer::Accepted(Dir.File("base.jpg")));
    Form.Action("SaveAs1")->trigger();
    // The box is ticked only after base.jpg is written, so the two files differ by this setting
    // alone.
    Form.findChild<QCheckBox*>(QStringLiteral("ProgressiveCheck"))->setChecked(true);
    Script.Answer(TDialogAnswer::Accepted(Dir.File("prog.jpg")));
    Form.Action("SaveAs1")->trigger();
    const std::string base = Dir.Read("base.jpg"), prog = Dir.Read("prog.jpg");
    EXPECT_TRUE(hasMarker(base, '\xC0'));
    EXPECT_FALSE(hasMarker(base, '\xC2'));
    EXPECT_TRUE(hasMarker(prog, '\xC2'));
    EXPECT_EQ(DecodeImage(AsBytes(prog)).Width(), 8);
}

TEST_F(ImageToolTest, GIFSavesCarryTheTransparentColourAndComment) {
    Open(WriteGIF("q.gif", clNone));
    Form.SetTransparentColor(clLime);
    W<QCheckBox>("TransCheck")->setChecked(true);
    W<QPlainTextEdit>("CommentMemo")->setPlainText("one\ntwo");
    // SaveToFile writes the transparent colour only because TransCheck is ticked. The memo's two
    // lines come back as two comment lines.
    Form.SaveToFile(Dir.File("t.gif"));
    giflist::TGIFImage back;
    back.LoadFromFile(Dir.File("t.gif"));
    EXPECT_EQ(back.Frames(0).TransparentColor(), clLime);
    EXPECT_EQ(back.Frames(0).Comment().ToVector(), (std::vector<std::string>{"one", "two"}));
}

TEST_F(ImageToolTest, ReduceColorsOnlyLowersTheCount) {
    Open(WriteGIF("q.gif", clNone));
    // 4 and 9 are not below the picture's four colours. An empty entry, a non-number and 0 are
    // also refused, so the picture stays after each.
    for (const char* entry : {"4", "9", "", "abc", "0"}) {
        Script.Answer(TDialogAnswer::Accepted(entry));
        Form.Action("Reducecolors1")->trigger();
        EXPECT_TRUE(Picture().SamePixels(Quarters())) << '"' << entry << '"';
    }
    Script.Answer(TDialogAnswer::Accepted("2"));
    Form.Action("Reducecolors1")->trigger();
    // ImxProc1 is pointed at the current bitmap before it counts colours.
    Form.ImxProc1().SetBitmap(&Picture());
    EXPECT_LE(Form.ImxProc1().CalcImageNumColors(), 2);
    // Undo brings back the copy taken before the reduction.
    Form.Action("Undo1")->trigger();
    EXPECT_TRUE(Picture().SamePixels(Quarters()));
}

TEST_F(ImageToolTest, TheProgressBarReturnsToZero) {
    Open(WriteGIF("q.gif", clNone));
    int highest = 0;
    // Records the highest value the bar reaches while the command runs.
    QObject::connect(W<QProgressBar>("ProgressBar"), &QProgressBar::valueChanged, [&](int v) { highest = std::max(highest, v); });
    Form.Action("Negative1")->trigger();
    EXPECT_GT(highest, 0);
    EXPECT_EQ(W<QProgressBar>("ProgressBar")->value(), 0);
}

TEST_F(ImageToolTest, ZoomRefusesWhatIsNotAtLeastOne) {
    Open(WriteGIF("q.gif", clNone));
    QComboBox* zoom = W<QComboBox>("ZoomCombo");
    zoom->setCurrentText("200");
    emit zoom->lineEdit()->returnPressed();
    EXPECT_EQ(Form.Image1()->Zoom(), 200);
    // The transparent colour is picked under the mouse, through the zoom.
    Form.Image1MouseDown(9, 7);
    EXPECT_EQ(Form.TransparentColor(), RGB(200, 100, 50));
    for (const char* text : {"0", "-5", "x"}) {
        zoom->setCurrentText(text);
        emit zoom->lineEdit()->returnPressed();
        EXPECT_EQ(Form.Image1()->Zoom(), 200);
    }
    // Each bad entry gives one box, and the zoom stays at 200.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"'0' is not a valid integer value.", "'-5' is not a valid integer value.",
                                                 "'x' is not a valid integer value."}));
}

TEST_F(ImageToolTest, ResizeAppliesTheChosenSizeThroughTheRealDialog) {
    Open(WriteGIF("q.gif", clNone));
    std::string height;
    {
        TRealDialogs real;
        WhenModal([&](QWidget* w) {
            auto* d = static_cast<TfResize*>(w);
            EXPECT_EQ(d->Edit1()->text(), "8");
            EXPECT_EQ(d->ComboBox1()->currentText(), "None");
            // With the aspect ratio kept, width 16 on the 8 x 6 picture gives height 6 x 16 / 8 =
            // 12.
            d->Edit1()->setText("16");   // the aspect ratio follows
            height = d->Edit2()->text().toStdString();
            d->findChild<QPushButton*>("OKBtn")->click();
        });
        Form.Action("Resize1")->trigger();
    }
    EXPECT_EQ(height, "12");
    ASSERT_EQ(Picture().Width(), 16);
    ASSERT_EQ(Picture().Height(), 12);
    EXPECT_EQ(Picture().Pixel(15, 11), RGB(200, 100, 50));
    // Doubling maps the red 4 x 3 quarter to pixels 0 to 7 by 0 to 5, so (7, 5) is still red.
    EXPECT_EQ(Picture().Pixel(7, 5), clRed);
    // A filtered resize.
    {
        TRealDialogs real;
        WhenModal([&](QWidget* w) {
            auto* d = static_cast<TfResize*>(w);
            // With the aspect box cleared, only the width changes: 16 becomes 4 and the height
            // stays 12.
            d->CheckBox1()->setChecked(false);
            d->Edit1()->setText("4");
            d->ComboBox1()->setCurrentIndex(1);
            d->findChild<QPushButton*>("OKBtn")->click();
        });
        Form.Action("Resize1")->trigger();
    }
    EXPECT_EQ(Picture().Width(), 4);
    EXPECT_EQ(Picture().Height(), 12);
    // No size (the scripted dialog fills nothing in): refused, picture kept.
    Script.AnswerButton(mrOk);
    Form.Action("Resize1")->trigger();
    EXPECT_EQ(Picture().Width(), 4);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"The width and height must be at least 1 pixel."});
}

TEST_F(ImageToolTest, RotateTakesThePreviewThroughTheRealDialog) {
    Open(WriteGIF("q.gif", clNone));
    for (int angle : {0, 90}) {
        TRealDialogs real;
        WhenModal([&](QWidget* w) {
            auto* d = static_cast<TfRotate*>(w);
            EXPECT_EQ(d->windowTitle(), "Rotate preview");
            d->Edit1()->setValue(angle);
            d->findChild<QPushButton*>("OKBtn")->click();
        });
        Form.Action("Rotate1")->trigger();
        if (angle == 0) {
            EXPECT_TRUE(Picture().SamePixels(Quarters())) << "a turn by 0 changes nothing";
        }
    }
    // The 0 turn left the picture alone, so only the 90 turn counts, and 8 x 6 becomes 6 x 8.
    EXPECT_EQ(Picture().Width(), 6);
    EXPECT_EQ(Picture().Height(), 8);
    // Turned counter-clockwise: the top-right quarter (blue) comes to the top left.
    EXPECT_EQ(Picture().Pixel(0, 0), clBlue);
    // One undo goes back past the 90 turn to the original quarters.
    Form.Action("Undo1")->trigger();
    EXPECT_TRUE(Picture().SamePixels(Quarters()));
}

TEST_F(ImageToolTest, CutPutsThePictureOnTheClipboardAndCanBeUndone) {
    Open(WriteGIF("q.gif", clNone));
    Form.Action("Cut1")->trigger();
    const QImage copied = QApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_TRUE(TBitmap::FromQImage(copied).SamePixels(Quarters()));
    // Cut leaves an 8 x 6 white picture in place of the copied one.
    EXPECT_TRUE(Picture().SamePixels(Filled(8, 6, clWhite)));
    Form.Action("Undo1")->trigger();
    EXPECT_TRUE(Picture().SamePixels(Quarters()));

    // Paste: an indexed picture from the clipboard arrives as 24 bits at 100 %.
    QImage indexed(3, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(10, 20, 30)});
    indexed.fill(0);
    QApplication::clipboard()->setImage(indexed);
    W<QComboBox>("ZoomCombo")->setCurrentText("300");
    Form.Action("Paste1")->trigger();
    EXPECT_EQ(Picture().PixelFormat(), pf24bit);
    EXPECT_EQ(Picture().Pixel(2, 1), RGB(10, 20, 30));
    // Paste shows the new picture at 100 %, even though the zoom box was set to 300.
    EXPECT_EQ(W<QComboBox>("ZoomCombo")->currentText(), "100");
    Form.Action("Grayscale1")->trigger();
    // 0.299 x 10 + 0.587 x 20 + 0.114 x 30 = 18.15, truncated to 18.
    EXPECT_EQ(Picture().Pixel(0, 0), RGB(18, 18, 18));
}

TEST_F(ImageToolTest, JPEGPreviewShowsTheCompressedPictureThroughTheRealDialog) {
    Open(WriteGIF("q.gif", clNone));
    // The quality box sets the JPEG quality the preview compresses with.
    W<QComboBox>("QualityCombo")->setCurrentText("90");
    std::string shownClass;
    QSize shownSize;
    TBitmap shown;
    {
        TRealDialogs real;
        WhenModal([&](QWidget* w) {
            // The preview dialog holds the compressed JPEG itself, so its class, size and pixels
            // can be read.
            const TGraphic* g = static_cast<TImagePreview*>(w)->Image1()->Picture().Graphic();
            shownClass = g->ClassName();
            shownSize = QSize(g->Width(), g->Height());
            shown = g->ToBitmap();
            w->close();
        });
        W<QPushButton>("JPEGPreViewButton")->click();
    }
    EXPECT_EQ(shownClass, "TJPEGImage");
    EXPECT_EQ(shownSize, QSize(8, 6));
    // Close to the picture, as a JPEG is.
    const TColor c = shown.Pixel(0, 0);
    EXPECT_NEAR(GetRValue(c), 255, 40);
    EXPECT_NEAR(GetGValue(c), 0, 40);

    // The GIF preview shows the picture as it would be written.
    Script.AnswerButton(mrOk);
    W<QPushButton>("GifPreviewButton")->click();
    ASSERT_FALSE(Script.Shown.empty());
    EXPECT_EQ(Script.Shown.back().Kind, "ShowModal");
    EXPECT_EQ(Script.Shown.back().Caption, "Image Preview");
}

TEST_F(ImageToolTest, PrintingDrawsThePictureIntoAPDF) {
    Open(WriteGIF("q.gif", clNone));
    // Printing goes to a PDF file, so the output can be checked without a printer.
    Form.Printer().setOutputFormat(QPrinter::PdfFormat);
    Form.Printer().setOutputFileName(QString::fromStdString(Dir.File("out.pdf")));
    Form.Action("Print1")->trigger();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Dir.Read("out.pdf").substr(0, 5), "%PDF-");
    // Print Setup runs the printer dialog.
    bool shown = false;
    {
        TRealDialogs real;
        // Print Setup is shown through the real dialogs and closed at once. The hook only records
        // that it was shown.
        WhenModal([&](QWidget* w) {
            shown = true;
            w->close();
        });
        Form.Action("PrintSetup1")->trigger();
    }
    EXPECT_TRUE(shown);
}

TEST_F(ImageToolTest, EffectsWaitForTheEffectsWindow) {
    Open(WriteGIF("q.gif", clNone));
    // With no effects window registered, Effects1 starts disabled.
    EXPECT_FALSE(Form.Action("Effects1")->isEnabled());
    int calls = 0;
    SetImageEffectsWindow([&](TImxProc& proc, bool flag) {
        ++calls;
        EXPECT_TRUE(flag);
        // The command hands the hook a processor bound to the form's own picture, so the hook's
        // Negative changes it in place.
        EXPECT_EQ(proc.Bitmap(), &Picture());
        proc.Negative();
        return true;
    });
    TImageToolForm second;
    // A form made after registration starts with Effects1 enabled. The existing form updates when
    // the Tools menu is about to show.
    EXPECT_TRUE(second.Action("Effects1")->isEnabled());
    emit Form.MenuBar()->findChild<QMenu*>("Tools1")->aboutToShow();
    ASSERT_TRUE(Form.Action("Effects1")->isEnabled());
    Form.Action("Effects1")->trigger();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Picture().Pixel(0, 0), clRed ^ 0xFFFFFF);
    Form.Action("Undo1")->trigger();
    EXPECT_TRUE(Picture().SamePixels(Quarters()));
    // The hook is cleared, so later tests see no effects window.
    SetImageEffectsWindow({});
}

TEST_F(ImageToolTest, CommandsWithoutAPictureDoNothing) {
    // Open, Paste, Close, Print Setup and Effects are not in this list. Each listed command must
    // return silently when there is no picture.
    for (const char* name : {"Save1", "SaveAs1", "Print1", "Undo1", "Cut1", "Copy1", "CalcImagecolors1", "Negative1",
                             "Grayscale1", "Reducecolors1", "Resize1", "Rotate1", "Verticalflip1", "Horizontalflip1"})
        Form.Action(name)->trigger();
    EXPECT_TRUE(Script.Shown.empty());
    EXPECT_TRUE(Picture().Empty());
}

TEST_F(ImageToolTest, OperationsKeepToTheSelectionOfTheView) {
    Open(WriteGIF("q.gif", clNone));
    W<QComboBox>("ZoomCombo")->setCurrentText("1000");
    emit W<QComboBox>("ZoomCombo")->lineEdit()->returnPressed();
    // At 1000 % zoom, the view rectangle 0 to 20 by 0 to 30 covers picture columns 0 to 2 and rows
    // 0 to 3.
    Form.Image1()->Select(0, 0, 20, 30);   // picture 0..2 x 0..3
    ASSERT_TRUE(Form.Image1()->HasSelection());
    Form.Action("Negative1")->trigger();
    // Pixel (2, 3) lies inside the selection and is inverted, while (3, 3) and (2, 4) lie just
    // outside and keep lime.
    EXPECT_EQ(Picture().Pixel(2, 3), clLime ^ 0xFFFFFF);
    EXPECT_EQ(Picture().Pixel(3, 3), clLime);
    EXPECT_EQ(Picture().Pixel(2, 4), clLime);
    // A click picks the colour under it and drops the selection.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(75, 25), QPointF(75, 25), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The press at (75, 25) is picture pixel (7, 2) at 1000 %, inside the blue quarter.
    QApplication::sendEvent(Form.Image1(), &press);
    EXPECT_FALSE(Form.Image1()->HasSelection());
    EXPECT_EQ(Form.TransparentColor(), clBlue);
}
