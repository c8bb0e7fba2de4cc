#pragma once
// The block-model GIF picture: a GIF87a or GIF89a file held as its blocks (logical screen and
// global colour map, sub-images with their extensions and local colour maps, one byte per pixel
// of image data), read, edited and written back. The image data is coded by GIFCoder.
//
// This is the codec's own picture class; the program's windows use the frame-list GIF image,
// which lives in its own namespace as well.

#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/Graphics.h"

namespace gifblocks {

// Fatal errors of the codec, with the texts the codec gives.
class GIFException : public EInvalidGraphic { using EInvalidGraphic::EInvalidGraphic; };

// The image's warning event; the codec passes severity 1.
using TGIFWarning = std::function<void(TObject* Sender, int Severity, const std::string& Message)>;

class TGIFImage;
class TGIFSubImage;
class TGIFPainter;
class TGIFClock;

struct TGIFColor {
    uint8_t Red = 0, Green = 0, Blue = 0;
    bool operator==(const TGIFColor&) const = default;
};

// A colour map of at most 256 entries.
class TGIFColorMap {
public:
    int Count() const { return int(FData.size()); }
    int Capacity() const { return FCapacity; }
    const TGIFColor& Colors(int i) const { return FData[size_t(i)]; }
    void SetColor(int i, TGIFColor c) { FData[size_t(i)] = c; }
    // The index of the colour, added when it is not there yet; "Color table overflow" past 256.
    int Add(TGIFColor c);
    // -1 when absent. An optimized map is searched from the first entry (most used first),
    // otherwise from the last.
    int IndexOf(TGIFColor c) const;
    void Clear();
    // Smallest n in 1..8 with 2^n >= Count; 0 for an empty map.
    int BitsPerPixel() const;
    bool Optimized = false;
    // Sets the entries from 3-byte triplets (red, green, blue).
    void SetTriplets(const uint8_t* data, int count);
    std::vector<TColor> PaletteColors() const;

private:
    friend class TGIFSubImage;
    friend class TGIFImage;
    std::vector<TGIFColor> FData;
    int FCapacity = 0;
};

class TGIFExtension {
public:
    virtual ~TGIFExtension() = default;
    virtual uint8_t Label() const = 0;
    // Reads the block after its label / writes it with '!' and the label.
    virtual void LoadFromStream(TStream& s, TGIFImage& image) = 0;
    virtual void SaveToStream(TStream& s) const = 0;
    virtual std::unique_ptr<TGIFExtension> Clone() const = 0;
    TGIFSubImage* SubImage = nullptr;
};

// Plain text (0x01).
class TGIFTextExtension : public TGIFExtension {
public:
    uint8_t Label() const override { return 0x01; }
    void LoadFromStream(TStream& s, TGIFImage& image) override;
    void SaveToStream(TStream& s) const override;
    std::unique_ptr<TGIFExtension> Clone() const override { return std::make_unique<TGIFTextExtension>(*this); }
    uint16_t Left = 0, Top = 0, GridWidth = 0, GridHeight = 0;
    uint8_t CellWidth = 0, CellHeight = 0, ForegroundColorIndex = 0, BackgroundColorIndex = 0;
    std::vector<std::string> Text;
};

// Graphic control (0xF9): disposal, delay and transparency of its sub-image.
class TGIFGraphicControlExtension : public TGIFExtension {
public:
    ~TGIFGraphicControlExtension() override;
    uint8_t Label() const override { return 0xF9; }
    void LoadFromStream(TStream& s, TGIFImage& image) override;
    void SaveToStream(TStream& s) const override;
    std::unique_ptr<TGIFExtension> Clone() const override;
    uint8_t Packed = 0;
    uint16_t Delay = 0;   // hundredths of a second
    uint8_t TransparentColorIndex = 0;
    bool Transparent() const { return Packed & 1; }
    int Disposal() const { return (Packed >> 2) & 7; }
};

// Comment (0xFE).
class TGIFCommentExtension : public TGIFExtension {
public:
    uint8_t Label() const override { return 0xFE; }
    void LoadFromStream(TStream& s, TGIFImage& image) override;
    void SaveToStream(TStream& s) const override;
    std::unique_ptr<TGIFExtension> Clone() const override { return std::make_unique<TGIFCommentExtension>(*this); }
    std::vector<std::string> Text;
};

// Application extension (0xFF): an 8-byte identifier and a 3-byte authentication code.
class TGIFApplicationExtension : public TGIFExtension {
public:
    uint8_t Label() const override { return 0xFF; }
    void LoadFromStream(TStream& s, TGIFImage& image) override;
    void SaveToStream(TStream& s) const override;
    virtual void LoadData(TStream& s, TGIFImage& image) = 0;
    virtual void SaveData(TStream& s) const = 0;
    std::string Identifier;   // 11 bytes
};

class TGIFUnknownAppExtension : public TGIFApplicationExtension {
public:
    void LoadData(TStream& s, TGIFImage& image) override;
    void SaveData(TStream& s) const override;
    std::unique_ptr<TGIFExtension> Clone() const override { return std::make_unique<TGIFUnknownAppExtension>(*this); }
    std::vector<std::string> Blocks;   // each kept data sub-block
};

// "NETSCAPE2.0": the loop count of an animation (0 loops for ever).
class TGIFAppExtNSLoop : public TGIFApplicationExtension {
public:
    TGIFAppExtNSLoop() { Identifier = "NETSCAPE2.0"; }
    void LoadData(TStream& s, TGIFImage& image) override;
    void SaveData(TStream& s) const override;
    std::unique_ptr<TGIFExtension> Clone() const override { return std::make_unique<TGIFAppExtNSLoop>(*this); }
    uint16_t Loops = 0;
};

using TExtensionFactory = std::function<std::unique_ptr<TGIFExtension>()>;
using TAppExtensionFactory = std::function<std::unique_ptr<TGIFApplicationExtension>()>;
// A later registration of a label or identifier wins.
void RegisterExtension(uint8_t label, TExtensionFactory factory);
void RegisterAppExtension(const std::string& identifier, TAppExtensionFactory factory);

class TGIFHeader {
public:
    uint16_t Width = 0, Height = 0;
    uint8_t Info = 0;
    uint8_t BackgroundColorIndex = 0;
    uint8_t AspectRatio = 0;
    TGIFColorMap ColorMap;
    // 2 when the global map is optimized or the aspect ratio is set, else 1.
    int GetVersion() const { return ColorMap.Optimized || AspectRatio != 0 ? 2 : 1; }
};

class TGIFSubImage {
public:
    explicit TGIFSubImage(TGIFImage* image) : FImage(image) {}
    TGIFSubImage(const TGIFSubImage& other, TGIFImage* image);
    TGIFSubImage(const TGIFSubImage&) = delete;
    TGIFSubImage& operator=(const TGIFSubImage&) = delete;
    ~TGIFSubImage();

    TGIFImage* Image() const { return FImage; }
    std::vector<std::unique_ptr<TGIFExtension>> Extensions;
    TGIFColorMap ColorMap;
    uint16_t Left = 0, Top = 0, Width = 0, Height = 0;
    uint8_t Packed = 0;
    std::vector<uint8_t> Data;   // Width x Height indices, rows top down

    bool Interlaced() const { return Packed & 0x40; }
    void SetInterlaced(bool v) { Packed = uint8_t(v ? Packed | 0x40 : Packed & ~0x40); }
    bool Empty() const { return Data.empty() || Width == 0 || Height == 0; }
    bool Transparent() const { return FGraphicControl && FGraphicControl->Transparent(); }
    TGIFGraphicControlExtension* GraphicControlExtension() const { return FGraphicControl; }
    // Adds an extension (the sub-image owns it); returns it.
    TGIFExtension* AddExtension(std::unique_ptr<TGIFExtension> ext);
    // 2 when the local map is optimized or there is any extension, else 1.
    int GetVersion() const { return ColorMap.Optimized || !Extensions.empty() ? 2 : 1; }
    const TGIFColorMap& ActiveColorMap() const;
    // The pixels from a bitmap: size taken, each colour looked up in or added to the local map.
    void Assign(const TBitmap& bitmap);
    // An 8-bit bitmap of the indices with the active map as its palette.
    TBitmap Bitmap() const;
    // The frame's palette: the dithering cube when dithering is in force, the image's palette
    // when the local map is empty, else the local map's.
    std::vector<TColor> Palette() const;
    // The colour of an index of the active map; outside it, the warning "Invalid color index"
    // and black.
    TGIFColor ColorOf(int index) const;
    // Makes index the transparent one (a graphic control extension is added when there is none).
    // An index outside the active map (when it has entries) gives the warning "Invalid color
    // index" and index 0 is taken.
    void SetTransparentColorIndex(int index);
    // Sorts the local map by use, most used first, moving pixels and transparent index along.
    bool OptimizeColorMap();

    void LoadFromStream(TStream& s);
    void SaveToStream(TStream& s) const;

private:
    friend class TGIFGraphicControlExtension;
    TGIFImage* FImage;
    TGIFGraphicControlExtension* FGraphicControl = nullptr;
};

class TGIFImage : public TGraphic {
public:
    TGIFImage();
    TGIFImage(const TGIFImage& other);
    TGIFImage& operator=(const TGIFImage& other);
    ~TGIFImage() override;

    const char* ClassName() const override { return "TGIFImage"; }
    int Width() const override { return Header.Width; }
    int Height() const override { return Header.Height; }
    bool Empty() const override { return FImages.empty(); }
    // Clears, then reads; after an error the sub-images read so far stay.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    // Draws the first frame into its place in rect (the logical screen stretched over rect),
    // transparent and dithered as DrawOptions say.
    void Draw(QPainter& painter, const TRect& rect) const override;
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TGIFImage>(*this); }
    // The first frame at the screen's size.
    TBitmap ToBitmap() const override;
    void Assign(const TGraphic& source) override;

    TGIFHeader Header;
    int Count() const { return int(FImages.size()); }
    TGIFSubImage& Images(int i) const { return *FImages[size_t(i)]; }
    // Adds a bitmap as a new sub-image, or a copy of a sub-image; returns its index. The screen
    // grows to hold it, with the warning "Image exceeds Logical Screen size".
    int Add(const TBitmap& bitmap);
    int Add(const TGIFSubImage& sub);
    void Delete(int i);
    void Clear();
    // Raise "Image width/height too small for contained frames" below a frame's edge.
    void SetWidth(int w);
    void SetHeight(int h);

    // 1 for 87a, 2 for 89a; 0 without sub-images.
    int Version() const;
    int BitsPerPixel() const;
    int ColorResolution() const;
    // Sorts the global map by the first sub-image's use.
    bool OptimizeGlobalColorMap();

    // The first frame's bitmap when made, else the palette set or made before, else the
    // dithering cube when dithering is in force, else the global map's, else the first
    // frame's. An image without any colour map raises "No global or local color table defined".
    std::vector<TColor> Palette() const;
    // A different palette drops the first-frame bitmap when it differs from it; Changed follows.
    void SetPalette(const std::vector<TColor>& palette);
    // The screen-sized picture of the first frame, made once and kept until the frames, the
    // screen or the palette change.
    const TBitmap& FirstFrameBitmap() const;
    bool HasFirstFrameBitmap() const { return FFirstFrame != nullptr; }
    // GIF pictures do not go through the clipboard: both raise "Clipboard operations not
    // supported for GIF objects".
    void LoadFromClipboardFormat(unsigned format);
    void SaveToClipboardFormat(unsigned& format) const;

    uint16_t DrawOptions = 0x018F;
    // Priority of an asynchronous painter's thread (3, normal). Kept for callers; the painter
    // threads run at the system's normal priority.
    int ThreadPriority = 3;
    TColor BackgroundColor = clNone;
    TGIFWarning OnWarning;
    void Warning(int severity, const std::string& message);

    // Plays the image onto canvas in rect as DrawOptions say: one frame, or animate off, draws
    // the first frame; otherwise a painter plays the animation (a painter already playing on
    // the same canvas and rect is left alone). A synchronous play returns when it ends; an
    // asynchronous one returns once the first frame is drawn, with the painter (nullptr when
    // no painter is playing). onPaint is called on the UI thread after every paint.
    //
    // With goBuffered the animation is not painted on canvas: rect's picture is copied into an
    // off-screen image of the logical screen's size (BufferedCanvas), the painter paints there
    // and the caller shows it (stretched into rect) on each onPaint; an asynchronous play then
    // returns at once, before its first frame.
    TGIFPainter* Play(QImage& canvas, const TRect& rect, TNotifyEvent onPaint = {});
    // The picture a buffered play paints on, at the logical screen's size; null when no
    // buffered play was started since the painters were last stopped.
    const QImage* BufferedCanvas() const { return FBuffered.get(); }
    // Ends every painter of the image.
    void StopPainters();
    // The painters' clock; tests give their own.
    std::shared_ptr<TGIFClock> Clock;
    // Held around every paint of a painter.
    std::recursive_mutex& PaintLock() const { return FPaintLock; }

private:
    friend class TGIFSubImage;
    void ProgressAt(TStream& s, TProgressStage stage, const std::string& msg);
    void ReadHeader(TStream& s);
    void WriteHeader(TStream& s) const;
    void FitScreen(const TGIFSubImage& sub, bool warn);
    std::vector<std::unique_ptr<TGIFSubImage>> FImages;
    void DropFirstFrame();
    TBitmap MakeFirstFrame() const;
    std::vector<std::unique_ptr<TGIFPainter>> FPainters;
    std::unique_ptr<QImage> FBuffered;   // a buffered play's picture (see BufferedCanvas)
    QImage* FBufferedFor = nullptr;      // and the canvas and rect it stands for
    TRect FBufferedRect{};
    mutable std::recursive_mutex FPaintLock;
    mutable std::unique_ptr<TBitmap> FFirstFrame;
    mutable std::vector<TColor> FPalette;
};

// Reads a colour map of count triplets; raises "Premature end of data" when short.
void ReadColorMap(TStream& s, TGIFColorMap& map, int count);

}  // namespace gifblocks
