#pragma once
// The image tool window: opens a picture (GIF, JPEG, bitmap, icon), shows it at a zoom, changes
// it with the operations of the image processing component, previews GIF and JPEG output,
// saves it by the file name's extension (GIF, JPEG, bitmap, PNG), prints it and exchanges it
// with the clipboard.
//
// The picture is shown in an image view, where a drag of the mouse selects a rectangle and a
// click picks the transparent colour. It is always held as a 24-bit bitmap, so that every
// operation applies to it. The processing component is attached to the view, so operations that
// allow it work on the selection; each picture command first takes the undo copy, and Undo
// restores the picture as it was before the last command. A command's error (a file that
// cannot be read or written, a zoom that is not a number of at least 1) is shown in an error
// box and the window keeps its picture.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "imaging/ImxProc.h"

namespace Ui {
class ImageToolForm;
}
class QAction;
class QMenuBar;
class QPrinter;
class TJPEGImage;
class TImxView;

// The effects window of the processing component: shown modally on the component's bitmap and
// selection; on OK its result goes into that bitmap (true). Empty while the window is not part
// of the build: the tool's Effects command stays disabled.
using TImageEffectsWindow = std::function<bool(TImxProc& proc, bool flag)>;
void SetImageEffectsWindow(TImageEffectsWindow window);

class TImageToolForm : public QDialog {
    Q_OBJECT
public:
    explicit TImageToolForm(QWidget* owner = nullptr);
    ~TImageToolForm() override;

    // The commands, under their component names ("Open1", "Cut1", "Rotate1", ...).
    QAction* Action(const char* name) const;
    QMenuBar* MenuBar() const { return FMenuBar; }
    TImxView* Image1() const;
    TImxProc& ImxProc1() { return FProc; }
    // The printer the Print command draws on (tests point it at a PDF file).
    QPrinter& Printer() { return *FPrinter; }
    const std::string& FileName() const { return FFileName; }
    Ui::ImageToolForm& Controls() { return *ui; }

    // Reads a picture into the window (what Open does after its dialog).
    void LoadFromFile(const std::string& fileName);
    // Writes the picture in the format of the name's extension and makes it the current file.
    void SaveToFile(const std::string& fileName);

    // Handlers.
    void Open1Click();
    void Save1Click();
    void SaveAs1Click();
    void Print1Click();
    void PrintSetup1Click();
    void Undo1Click();
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void CalcImageColors1Click();
    void Negative1Click();
    void GrayScale1Click();
    void ReduceColors1Click();
    void Resize1Click();
    void Effects1Click();
    void Rotate1Click();
    void VerticalFlip1Click();
    void HorizontalFlip1Click();
    void ZoomComboChange();
    // A click at client point (x, y) of the view picks the transparent colour there.
    void Image1MouseDown(int x, int y);
    void GifPreviewButtonClick();
    void JPEGPreViewButtonClick();
    void ImxProc1Progress(int percent);

    // The zoom of ZoomCombo; EConvertError "'<text>' is not a valid integer value" for a text
    // that is not a whole number of at least 1.
    int ZoomValue() const;
    TColor TransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(TColor c);

private:
    void BuildMenus();
    void Guarded(const std::function<void()>& command);
    bool HasBitmap() const;
    TBitmap& PictureBitmap();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Prepare();
    void ReZoom();
    void SetPicture(TBitmap bitmap);
    int Quality() const;
    // The picture compressed as the JPEG boxes say (quality, progressive).
    TJPEGImage CompressedJPEG();

    std::unique_ptr<Ui::ImageToolForm> ui;
    QMenuBar* FMenuBar = nullptr;
    TImxProc FProc;
    std::unique_ptr<QPrinter> FPrinter;
    std::string FFileName;
    TColor FTransparentColor = clWhite;
};

// The picture of a graphic as 24 bits: pixels with alpha are laid over matte.
TBitmap PictureAs24Bit(const TGraphic& graphic, TColor matte = clWhite);
// Writes a PNG file of the bitmap (atomically).
void SavePNGFile(const TBitmap& bitmap, const std::string& fileName);
