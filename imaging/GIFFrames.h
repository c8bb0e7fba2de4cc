#pragma once
// The frame-list GIF picture: a GIF file held as a list of frames, each keeping its compressed
// image (shared between copies) and decoding it into a bitmap on first use. Frames made from
// bitmaps are compressed when the image is saved. Reads and writes GIF87a and GIF89a.
//
// The program's own windows (the animator, the image tool) use this class; the block-model
// picture of the same name lives in gifblocks.
//
// Errors raise EInvalidGraphicOperation with "Unknown GIF version", "GIF image encoding error",
// "GIF encoded data is corrupt", "GIF code size not in range 2 to 9", "Wrong number of colors;
// must be a power of 2", "Unrecognized extension block: %.2x", "No GIF Data to write", "Cannot
// change the Size of a GIF image" or "Stream read error" (a bad block byte, or a truncated frame
// when corrupt data is not tolerated); short fixed-size reads raise EReadError "Stream read
// error"; a frame above the picture limits of every GIF reader (GifLzw.h) raises
// EPictureTooLarge. After a failed load the image holds the frames read before the error.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics.h"

class TAnimatedCursorImage;

namespace giflist {

// Tolerates damaged image data: a truncated frame is kept and marked corrupt, and decoding stops
// at the damage. On by default.
extern bool TolerateCorruptData;

// The private clipboard format: a 32-bit length followed by the GIF file.
inline constexpr const char* GIFClipboardFormat = "application/x-velmora-gif-image";

// A colour table: Count entries of the 256 RGB triplets are in use.
struct TGIFColorTable {
    int Count = 0;
    std::array<uint8_t, 768> Colors{};
    TColor Color(int i) const { return RGB(Colors[size_t(i) * 3], Colors[size_t(i) * 3 + 1], Colors[size_t(i) * 3 + 2]); }
    void SetColor(int i, TColor c);
    int IndexOf(TColor c) const;   // the first entry of that colour; -1 when none
    bool operator==(const TGIFColorTable&) const = default;
};

// What the frames of one image share.
struct TGIFData {
    TStringList Comment;
    uint8_t AspectRatio = 0;
    int BitsPerPixel = 0;
    int ColorResolution = 0;
    TGIFColorTable ColorTable;   // the global table; Count 0 when there is none
};

// A frame's compressed image, shared between copies of the frame.
struct TGIFItem {
    std::string Data;   // the minimum code size byte, the data sub-blocks and the 0 terminator
    int BitsPerPixel = 0;
    int Width = 0;
    int Height = 0;
    TGIFColorTable ColorTable;   // the local table; Count 0 when the frame has none
};

enum TExtensionKind { ekGraphicControl = 0, ekPlainText = 1, ekApplication = 2, ekComment = 3 };

// An extension block as read: the fixed bytes (the graphic control's 6 with its terminator, the
// plain text's 13, the application's 12 with the block size 11) and the data sub-blocks.
struct TExtension {
    TExtensionKind Kind = ekComment;
    std::array<uint8_t, 13> Data{};
    std::vector<std::string> SubBlocks;
};

class TGIFImage;

class TGIFFrame {
public:
    explicit TGIFFrame(TGIFImage* owner) : FOwner(owner) {}
    // A copy shares the compressed image and copies the decoded bitmap.
    TGIFFrame(const TGIFFrame& other, TGIFImage* owner);
    TGIFFrame(const TGIFFrame&) = delete;
    TGIFFrame& operator=(const TGIFFrame&) = delete;

    TGIFImage* Owner() const { return FOwner; }
    // The picture, decoded from the compressed image on first use (an empty bitmap for a frame
    // without either). Decoding errors pass to the caller.
    TBitmap& Bitmap() const;
    bool HasBitmap() const { return FBitmap != nullptr; }
    // A new picture: the compressed image is dropped and made again when the image is saved.
    void SetBitmap(const TBitmap& bitmap);
    // The compressed image; nullptr until the frame is read or encoded.
    const TGIFItem* Item() const { return FItem.get(); }
    bool HasData() const { return FItem && !FItem->Data.empty(); }

    TPoint Origin() const { return FOrigin; }
    void SetOrigin(TPoint origin);   // grows the owner's screen
    // Milliseconds; written to the file as min(ms div 10, 65535) hundredths.
    uint32_t AnimateInterval() const { return FAnimateInterval; }
    void SetAnimateInterval(uint32_t ms);
    TColor TransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(TColor c);
    // 0 unspecified, 1 leave, 2 restore background, 3 restore previous.
    uint8_t DisposalMethod() const { return FDisposalMethod; }
    void SetDisposalMethod(uint8_t method);
    bool Interlaced = false;
    bool Corrupted() const { return FCorrupt; }
    bool GrayscaleFlag() const { return FGrayscale; }
    void SetGrayscaleFlag(bool v) { FGrayscale = v; }
    bool HasLocalColors() const { return FLocalColors; }
    // The table the frame's pixels index: its own, else the owner's global one.
    const TGIFColorTable& ColorTable() const;
    // The graphic control and comment extensions that preceded the frame.
    std::vector<TExtension> Extensions;
    // The frame's comment: the lines of its comment extensions (one extension's sub-blocks are
    // lines; extensions are separated by an empty line). Setting it replaces them with one.
    TStringList Comment() const;
    void SetComment(const TStringList& lines);

    // Compresses the bitmap when the frame has no data ("No GIF Data to write" without a
    // picture). A picture of other than 1, 4 or 8 bits is first reduced to 8 bits.
    void Encode();
    void Decode() const { Bitmap(); }
    int Width() const;
    int Height() const;

private:
    friend class TGIFImage;
    TGIFImage* FOwner;
    mutable std::unique_ptr<TBitmap> FBitmap;
    std::shared_ptr<TGIFItem> FItem;
    TPoint FOrigin;
    mutable bool FCorrupt = false;
    bool FGrayscale = false;
    TColor FTransparentColor = clNone;
    // The transparent index read from the file: kept on save while its entry still holds the
    // transparent colour, so that a table holding the colour twice keeps the pixels it had.
    int FTransparentIndex = -1;
    uint32_t FAnimateInterval = 0;
    uint8_t FDisposalMethod = 0;
    bool FLocalColors = false;
};

class TGIFImage : public TGraphic {
public:
    TGIFImage();
    // A copy shares the image data and copies every frame.
    TGIFImage(const TGIFImage& other);
    TGIFImage& operator=(const TGIFImage& other);
    ~TGIFImage() override;

    const char* ClassName() const override { return "TGIFImage"; }
    // Of the current frame's bitmap; 0 without a current frame.
    int Width() const override;
    int Height() const override;
    // Raise "Cannot change the Size of a GIF image".
    void SetWidth(int);
    void SetHeight(int);
    std::vector<TColor> Palette() const;
    // No frames, or the current frame (frame 0 when none is current) has neither a bitmap nor
    // data.
    bool Empty() const override;
    // The graphic's transparent switch and at least one frame with a transparent colour.
    bool IsTransparent() const;

    // OnProgress hears the start, each frame read (as a share of the file) and the end; an
    // exception it raises (EAbort to cancel) ends the load like a read error.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    // Form data: a 32-bit byte count and the GIF file. The count is checked against the stream.
    void ReadData(TStream& stream);
    void WriteData(TStream& stream) const;
    // The clipboard: the GIF file under GIFClipboardFormat (loaded without decoding) or else a
    // picture, which becomes one frame; false when the clipboard holds neither. Saving puts the
    // current frame's picture there and, when every frame has data, the GIF file.
    bool LoadFromClipboardFormat();
    void SaveToClipboardFormat() const;

    // The current frame stretched over rect; transparent pixels left out when IsTransparent.
    void Draw(QPainter& painter, const TRect& rect) const override;
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TGIFImage>(*this); }
    // The current frame's picture (frame 0 when none is current).
    TBitmap ToBitmap() const override;
    // A giflist::TGIFImage (shares its data), or a TBitmap (one frame); others raise as
    // TGraphic::Assign does.
    void Assign(const TGraphic& source) override;
    // A one-frame image with the frame's owner's global table.
    void Assign(const TGIFFrame& frame);
    // Every icon becomes a frame drawn over the window colour, its delay the frame's rate in
    // sixtieths x 100 div 6 milliseconds.
    void Assign(const TAnimatedCursorImage& cursor);
    void Clear();
    // Same image data object.
    bool Equals(const TGIFImage& other) const { return FData == other.FData; }

    // A new frame from the graphic's picture; its index, which becomes FrameIndex. The version
    // becomes at least 1, and 2 with more than one frame.
    virtual int AddFrame(const TGraphic& value);
    void DeleteFrame(int index);
    void MoveFrame(int curIndex, int newIndex);
    int Count() const { return int(FFrames.size()); }
    TGIFFrame& Frames(int i) const;
    int FrameIndex() const { return FFrameIndex; }
    void SetFrameIndex(int index);   // clamped to -1..Count-1
    const TStringList& Comment() const { return FData->Comment; }
    void SetComment(const TStringList& comment);
    void EncodeAllFrames();
    void DecodeAllFrames();
    // Every frame and the global table in grey; ForceEncoding encodes frames made from
    // pictures at once. "No GIF Data to write" without frames.
    void Grayscale(bool forceEncoding);

    // 0 none, 1 "87a", 2 "89a".
    int Version() const { return FVersion; }
    uint16_t ScreenWidth() const { return FScreenWidth; }
    uint16_t ScreenHeight() const { return FScreenHeight; }
    const TGIFData& Data() const { return *FData; }
    TColor BackgroundColor = clNone;
    bool Looping = false;
    // At most 30000.
    uint16_t RepeatCount() const { return FRepeatCount; }
    void SetRepeatCount(uint16_t n) { FRepeatCount = n > 30000 ? 30000 : n; }
    bool PaletteModified = false;

private:
    friend class TGIFFrame;
    TGIFData& MutableData();
    void RaiseVersion(int v) { FVersion = std::max(FVersion, v); }
    void GrowScreen(const TGIFFrame& frame);
    void ReadBytes(const std::string& bytes, bool decodeFirst);
    void ReadFile(const std::string& bytes);
    std::string WriteFile() const;
    void ResetState();

    std::shared_ptr<TGIFData> FData;
    std::vector<std::unique_ptr<TGIFFrame>> FFrames;
    int FVersion = 0;
    int FFrameIndex = -1;
    uint16_t FScreenWidth = 0;
    uint16_t FScreenHeight = 0;
    uint16_t FRepeatCount = 1;
};

// Registers the picture class for the "gif" extension ("CompuServe GIF Image"), and removes it
// again.
void RegisterGIFImage();
void UnregisterGIFImage();

}  // namespace giflist
