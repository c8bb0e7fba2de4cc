#pragma once
// The I/O component of an image view and its parameter set. No file readers or writers sit
// behind it: it keeps the parameters of the picture it is attached to (a view or a picture
// control, at most one of them) and hands them on in copies.

#include <QObject>
#include <QPointer>
#include <string>
#include <vector>

#include "imaging/ImxProc.h"

class TImxView;
class TImageBox;
class TImxIO;

enum TIOPreviewsParam { ioppDefaultLockPreview = 1 };
using TIOPreviewsParams = unsigned;

// The picture's I/O parameters. Resolution and size come from the attached view or bitmap
// while one is attached; the rest are kept here.
class TIOParamsVals {
public:
    explicit TIOParamsVals(TImxIO* owner) : FOwner(owner) { ResetToDefaults(); }
    TIOParamsVals(const TIOParamsVals&) = delete;
    TIOParamsVals& operator=(const TIOParamsVals&) = delete;

    void ResetToDefaults();
    // Every field is copied; the colour map into a buffer of its own.
    void Assign(const TIOParamsVals& source);
    void Assign(const TImxIO& source);

    TImxIO* Owner() const { return FOwner; }
    int BitsPerSample = 8;
    int SamplesPerPixel = 3;
    int DpiX() const;
    int DpiY() const;
    void SetDpiX(int v) { FDpiX = v; }
    void SetDpiY(int v) { FDpiY = v; }
    int Width() const;
    int Height() const;
    void SetWidth(int v) { FWidth = v; }
    void SetHeight(int v) { FHeight = v; }
    std::string Version = "GIF89a";
    // Three bytes (red, green, blue) an entry; ColorMapCount entries.
    std::vector<uint8_t> ColorMap;
    int ColorMapCount = 0;
    std::string FileName;

    // Further format parameters: nothing in the program reads them; they travel with copies.
    int TIFFCompression = 1;
    int TIFFPhotometric = 2;
    int TIFFSubfileType = 0;
    int TIFFRowsPerStrip = 0;
    int JPEGQuality = 50;
    int JPEGSmoothing = 0;
    int PCXVersion = 5;
    int GIFDelayTime = 0;
    int GIFTransparentIndex = 0;
    int GIFImageCount = 0;
    bool JPEGOptimalHuffman = true;
    bool GIFLooping = true;
    bool JPEGProgressive = false;
    bool GIFInterlaced = false;
    int ThumbnailWidth = 16;
    int ThumbnailHeight = 16;
    int IconWidth = 16;
    int IconHeight = 16;
    std::string TIFFDocumentName;
    std::string TIFFImageDescription;
    std::string TIFFPageName;
    TColor GIFBackground = 0;
    TColor GIFTransparentColor = 0;

private:
    TImxIO* FOwner;
    int FDpiX = 0, FDpiY = 0, FWidth = 0, FHeight = 0;
};

class TImxIO : public QObject {
public:
    explicit TImxIO(QObject* owner = nullptr);
    ~TImxIO() override;

    TImxView* AttachedImx() const;
    // Links the view (and its bitmap) and drops an attached picture control.
    void SetAttachedImx(TImxView* view);
    TImageBox* AttachedTImage() const;
    // Links the picture control (and its picture's bitmap) and drops an attached view.
    void SetAttachedTImage(TImageBox* image);
    // The bitmap of the attached view or control; null when none is attached.
    TBitmap* Bitmap() const;

    // The attached view's background, else the component's own.
    TColor Background() const;
    void SetBackground(TColor c);

    TImxProgressEvent OnProgress;
    TMsgLanguage MsgLanguage = msEnglish;
    TIOPreviewsParams PreviewsParams = 0;
    bool StreamHeaders = true;
    TFont PreviewFont;
    TIOParamsVals& Params() { return FParams; }
    const TIOParamsVals& Params() const { return FParams; }

private:
    QPointer<TImxView> FAttachedImx;
    QPointer<TImageBox> FAttachedTImage;
    TColor FBackground = clBtnFace;
    TIOParamsVals FParams{this};
};
