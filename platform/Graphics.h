#pragma once
// The graphics base: fonts, bitmaps, graphics and pictures, painted through QImage/QPainter.
//
// Every decoded picture in the program is a TBitmap. A decoder delivers the file's own form: an
// indexed bitmap (1, 4 or 8 bits with a palette), 24 bits (blue, green, red) or 32 bits (blue,
// green, red, alpha). Transparency is always carried as alpha in a 32-bit bitmap with HasAlpha
// set; a mask is derived from that alpha where one is needed.

#include <QFont>
#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes.h"
#include "Types.h"

class QPainter;

// A picture that cannot be read or made ("Bitmap image is not valid", "JPEG error #%d", ...).
class EInvalidGraphic : public Exception { using Exception::Exception; };
// A picture above MaxPicturePixels.
class EPictureTooLarge : public EInvalidGraphic { using EInvalidGraphic::EInvalidGraphic; };
// An operation a graphic does not allow (the GIF coder's errors, a size change it refuses).
class EInvalidGraphicOperation : public Exception { using Exception::Exception; };

// The one cap on decoded size: a picture of more pixels than this is refused before anything
// is allocated for it.
constexpr int64_t MaxPicturePixels = int64_t(1) << 26;
// Raises EPictureTooLarge "Image too large (<w> x <h> pixels)" above the cap, and
// "Image has an invalid size (<w> x <h>)" for a negative or zero side.
void CheckPictureSize(int64_t width, int64_t height);

enum TProgressStage { psStarting = 0, psRunning = 1, psEnding = 2 };
using TProgressEvent =
    std::function<void(TObject* Sender, TProgressStage Stage, uint8_t PercentDone, const std::string& Msg)>;

enum TFontPitch { fpDefault, fpVariable, fpFixed };

// A font as the class library describes one. Height is the master value: negative is the
// character height in pixels, positive the cell height; Size is points at 96 pixels per inch
// (Size = -Height * 72 / 96).
class TFont {
public:
    std::string Name = "Arial";
    int Height = -11;
    TColor Color = clWindowText;
    TFontStyles Style = 0;
    TFontPitch Pitch = fpDefault;

    int Size() const;
    void SetSize(int points);
    QFont ToQFont() const;
    bool operator==(const TFont&) const = default;
};

enum TPixelFormat { pf1bit, pf4bit, pf8bit, pf24bit, pf32bit };
int BitsOfPixelFormat(TPixelFormat pf);

class TBitmap;

// Base of every picture class. Width and Height are 0 for an empty graphic.
class TGraphic {
public:
    TGraphic() = default;
    // Copies take the picture, never the event handlers of the original.
    TGraphic(const TGraphic& o) noexcept : Transparent(o.Transparent) {}
    TGraphic& operator=(const TGraphic& o) noexcept {
        Transparent = o.Transparent;
        return *this;
    }
    virtual ~TGraphic() = default;
    virtual const char* ClassName() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const = 0;
    // Reads from the stream's position to its end; raises EInvalidGraphic (or a subclass) for a
    // damaged picture and leaves the graphic empty.
    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) const = 0;
    // Draws the whole picture stretched over rect.
    virtual void Draw(QPainter& painter, const TRect& rect) const = 0;
    virtual std::unique_ptr<TGraphic> Clone() const = 0;
    // The picture as a bitmap (a copy).
    virtual TBitmap ToBitmap() const = 0;
    // Takes the content of another graphic; raises EConvertError "Cannot assign a <source> to a
    // <this>" when the kinds do not convert.
    virtual void Assign(const TGraphic& source);

    void LoadFromFile(const std::string& fileName);
    // Saved atomically.
    void SaveToFile(const std::string& fileName) const;

    bool Transparent = false;
    TNotifyEvent OnChange;
    TProgressEvent OnProgress;

protected:
    void Changed();
    void Progress(TProgressStage stage, uint8_t percent, const std::string& msg = {});
};

// A bitmap held as rows of 4-byte-aligned length (the device-independent row form), stored top
// row first. ScanLine(y) is row y from the top; 24-bit pixels are blue, green, red; 32-bit
// pixels blue, green, red, alpha (alpha read only when HasAlpha); 4-bit pixels put the left
// pixel in the high nibble; 1-bit pixels put the left pixel in bit 7.
class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    TBitmap(int width, int height, TPixelFormat pf = pf24bit);
    TBitmap(const TBitmap&) = default;
    TBitmap& operator=(const TBitmap&) = default;
    TBitmap(TBitmap&&) noexcept = default;
    TBitmap& operator=(TBitmap&&) noexcept = default;

    const char* ClassName() const override { return "TBitmap"; }
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    bool Empty() const override { return FWidth == 0 || FHeight == 0; }
    // A BMP file (see BmpCodec) from the stream's position on.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    void Draw(QPainter& painter, const TRect& rect) const override;
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TBitmap>(*this); }
    TBitmap ToBitmap() const override { return *this; }
    void Assign(const TGraphic& source) override;

    // New size; pixels become 0 (checked against the cap). The pixel format and palette stay.
    void SetSize(int width, int height);
    void SetWidth(int w) { SetSize(w, FHeight); }
    void SetHeight(int h) { SetSize(FWidth, h); }
    TPixelFormat PixelFormat() const { return FPixelFormat; }
    // Converts the pixels. Into an indexed format each colour becomes its nearest palette
    // entry (the palette is the format's default when its size does not fit).
    void SetPixelFormat(TPixelFormat pf);

    int RowBytes() const { return FRowBytes; }
    // Raises EInvalidGraphic "Scan line index out of range" outside 0..Height-1.
    uint8_t* ScanLine(int y);
    const uint8_t* ScanLine(int y) const;

    // Palette of an indexed bitmap: at most 2^bits entries, each 0x00BBGGRR.
    const std::vector<TColor>& Palette() const { return FPalette; }
    void SetPalette(std::vector<TColor> palette);
    static std::vector<TColor> DefaultPalette(TPixelFormat pf);

    bool HasAlpha() const { return FHasAlpha; }
    void SetHasAlpha(bool v) { FHasAlpha = v && FPixelFormat == pf32bit; }

    // One pixel as a colour (indexed pixels through the palette; an index beyond the palette
    // reads as black) and its alpha (255 unless HasAlpha).
    TColor Pixel(int x, int y) const;
    uint8_t Alpha(int x, int y) const;
    // Sets one pixel: indexed bitmaps take the nearest palette entry.
    void SetPixel(int x, int y, TColor c, uint8_t alpha = 255);
    int PixelIndex(int x, int y) const;           // indexed bitmaps only
    void SetPixelIndex(int x, int y, int index);  // indexed bitmaps only

    // Pixel-for-pixel equality of size, colours and alpha (formats may differ).
    bool SamePixels(const TBitmap& other) const;

    QImage ToQImage() const;
    static TBitmap FromQImage(const QImage& image);

private:
    int NearestIndex(TColor c) const;
    void Allocate();

    int FWidth = 0;
    int FHeight = 0;
    int FRowBytes = 0;                     // ((FWidth * bits + 31) / 32) * 4
    TPixelFormat FPixelFormat = pf24bit;
    bool FHasAlpha = false;                // only with pf32bit
    std::vector<uint8_t> FBits;            // FRowBytes * FHeight bytes
    std::vector<TColor> FPalette;          // indexed formats; at most 2^bits entries
};

// A picture kept as the file was read (saved back unchanged) with its decoded pixels.
class TFileImage : public TGraphic {
public:
    int Width() const override { return FImage.Width(); }
    int Height() const override { return FImage.Height(); }
    bool Empty() const override { return FImage.Empty(); }
    void SaveToStream(TStream& stream) const override;
    void Draw(QPainter& painter, const TRect& rect) const override { FImage.Draw(painter, rect); }
    TBitmap ToBitmap() const override { return FImage; }

protected:
    // Takes the file and its pixels and tells the change.
    void Loaded(std::string data, TBitmap image);

private:
    TBitmap FImage;
    std::string FData;   // the file as read
};

// An icon file (".ico"): its largest image, with alpha.
class TIcon : public TFileImage {
public:
    const char* ClassName() const override { return "TIcon"; }
    void LoadFromStream(TStream& stream) override;
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TIcon>(*this); }
};

// A picture in any other format the decoder layer reads (GIF, PNG, PCX, TIFF). The format
// comes from the first bytes.
class TDecodedImage : public TFileImage {
public:
    const char* ClassName() const override { return "TDecodedImage"; }
    void LoadFromStream(TStream& stream) override;
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TDecodedImage>(*this); }
};

using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

// Holds one graphic of any registered kind. Files are loaded by their extension, looked up in
// the registry without regard to case. Every format the decoder layer reads is registered from
// the start: bmp, gif, ico, jpg, jpeg, jpe, pcx, png, tif, tiff.
class TPicture {
public:
    TPicture() = default;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    TGraphic* Graphic() const { return FGraphic.get(); }
    // A copy of graphic (nullptr empties the picture).
    void SetGraphic(const TGraphic* graphic);
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    // The graphic as a bitmap: when it is not a TBitmap it is replaced by one made from it (an
    // empty TBitmap when the picture is empty).
    TBitmap& Bitmap();
    int Width() const { return FGraphic ? FGraphic->Width() : 0; }
    int Height() const { return FGraphic ? FGraphic->Height() : 0; }

    // Raises EInvalidGraphic "Unknown picture file extension (.<ext>)" for an unregistered
    // extension; a reader's error passes to the caller and leaves the picture as it was.
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;
    void Assign(const TPicture* source);   // nullptr empties the picture
    void Assign(const TGraphic* source) { SetGraphic(source); }

    TNotifyEvent OnChange;
    TProgressEvent OnProgress;

    // Extension without the dot. A later registration of the same extension replaces it.
    static void RegisterFileFormat(const std::string& extension, const std::string& description,
                                   TGraphicFactory factory);
    static void UnregisterFileFormat(const std::string& extension);
    static bool IsRegisteredExtension(const std::string& extension);
    // "Description (*.ext)|*.ext|..." of every registered format.
    static std::string GraphicFilter();

private:
    void Changed();
    void Hook();
    std::unique_ptr<TGraphic> FGraphic;
};
