/*
 * An I/O component links to one picture at a time, either a view or a picture control, through
 * guarded pointers that go null when that widget is destroyed. Its parameter set takes resolution
 * from a linked view and size from whichever bitmap is linked, and falls back to its own stored
 * values otherwise. Background follows the same pattern, forwarding to a linked view.
 */
#include "ImxIO.h"

#include "ImageBox.h"
#include "ImxView.h"

void TIOParamsVals::ResetToDefaults() {
    BitsPerSample = 8;
    SamplesPerPixel = 3;
    // All four stored values start at zero, which is what the getters return while nothing is
    // linked.
    FDpiX = FDpiY = FWidth = FHeight = 0;
    Version = "GIF89a";
    ColorMap.clear();
    ColorMapCount = 0;
    FileName.clear();
    TIFFCompression = 1;
    TIFFPhotometric = 2;
    TIFFSubfileType = 0;
    TIFFRowsPerStrip = 0;
    JPEGQuality = 50;
    JPEGSmoothing = 0;
    PCXVersion = 5;
    GIFDelayTime = 0;
    GIFTransparentIndex = 0;
    GIFImageCount = 0;
    JPEGOptimalHuffman = true;
    GIFLooping = true;
    JPEGProgressive = false;
    GIFInterlaced = false;
    ThumbnailWidth = ThumbnailHeight = IconWidth = IconHeight = 16;
    TIFFDocumentName.clear();
    TIFFImageDescription.clear();
    TIFFPageName.clear();
    GIFBackground = 0;
    GIFTransparentColor = 0;
}

void TIOParamsVals::Assign(const TIOParamsVals& s) {
    if (&s == this) return;
    BitsPerSample = s.BitsPerSample;
    SamplesPerPixel = s.SamplesPerPixel;
    // The source's getters are used, so a linked source passes on its live resolution and size.
    // This object's getters still answer from its own link.
    FDpiX = s.DpiX();
    FDpiY = s.DpiY();
    FWidth = s.Width();
    FHeight = s.Height();
    Version = s.Version;
    ColorMapCount = s.ColorMapCount;
    // At most ColorMapCount * 3 bytes are copied, and a negative count copies nothing. The next
    // line pads with zeros, so a count of 4 over 6 source bytes gives 12 bytes, the last 6 zero.
    ColorMap.assign(s.ColorMap.begin(), s.ColorMap.begin() + std::min(s.ColorMap.size(), size_t(std::max(s.ColorMapCount, 0)) * 3));
    ColorMap.resize(size_t(std::max(s.ColorMapCount, 0)) * 3);
    FileName = s.FileName;
    TIFFCompression = s.TIFFCompression;
    TIFFPhotometric = s.TIFFPhotometric;
    TIFFSubfileType = s.TIFFSubfileType;
    TIFFRowsPerStrip = s.TIFFRowsPerStrip;
    JPEGQuality = s.JPEGQuality;
    JPEGSmoothing = s.JPEGSmoothing;
    PCXVersion = s.PCXVersion;
    GIFDelayTime = s.GIFDelayTime;
    GIFTransparentIndex = s.GIFTransparentIndex;
    GIFImageCount = s.GIFImageCount;
    JPEGOptimalHuffman = s.JPEGOptimalHuffman;
    GIFLooping = s.GIFLooping;
    JPEGProgressive = s.JPEGProgressive;
    GIFInterlaced = s.GIFInterlaced;
    ThumbnailWidth = s.ThumbnailWidth;
    ThumbnailHeight = s.ThumbnailHeight;
    IconWidth = s.IconWidth;
    IconHeight = s.IconHeight;
    TIFFDocumentName = s.TIFFDocumentName;
    TIFFImageDescription = s.TIFFImageDescription;
    TIFFPageName = s.TIFFPageName;
    GIFBackground = s.GIFBackground;
    GIFTransparentColor = s.GIFTransparentColor;
}

void TIOParamsVals::Assign(const TImxIO& source) { Assign(source.Params()); }

int TIOParamsVals::DpiX() const {
    // Only a view supplies resolution. A linked picture control leaves the stored value in force.
    if (FOwner && FOwner->AttachedImx()) return FOwner->AttachedImx()->DpiX();
    return FDpiX;
}

int TIOParamsVals::DpiY() const {
    if (FOwner && FOwner->AttachedImx()) return FOwner->AttachedImx()->DpiY();
    return FDpiY;
}

int TIOParamsVals::Width() const {
    // Size comes from either linked bitmap, a view's or a picture control's.
    if (const TBitmap* b = FOwner ? FOwner->Bitmap() : nullptr) return b->Width();
    return FWidth;
}

int TIOParamsVals::Height() const {
    if (const TBitmap* b = FOwner ? FOwner->Bitmap() : nullptr) return b->Height();
    return FHeight;
}

TImxIO::TImxIO(QObject* owner) : QObject(owner) {}

TImxIO::~TImxIO() = default;

TImxView* TImxIO::AttachedImx() const { return FAttachedImx; }
TImageBox* TImxIO::AttachedTImage() const { return FAttachedTImage; }

// Linking a view unlinks a picture control, but passing null clears only the view link.
void TImxIO::SetAttachedImx(TImxView* view) {
    FAttachedImx = view;
    if (view) FAttachedTImage = nullptr;
}

void TImxIO::SetAttachedTImage(TImageBox* image) {
    FAttachedTImage = image;
    if (image) {
        image->Picture().Bitmap();   // the picture holds a bitmap from now on
        FAttachedImx = nullptr;
    }
}

// A view is checked first, although the setters keep at most one link set.
TBitmap* TImxIO::Bitmap() const {
    if (FAttachedImx) return &FAttachedImx->Bitmap();
    if (FAttachedTImage) return &FAttachedTImage->Picture().Bitmap();
    return nullptr;
}

TColor TImxIO::Background() const { return FAttachedImx ? FAttachedImx->Background() : FBackground; }

void TImxIO::SetBackground(TColor c) {
    // Without a view the colour is kept in the component itself.
    if (FAttachedImx) FAttachedImx->SetBackground(c);
    else FBackground = c;
}
