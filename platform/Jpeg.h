#pragma once
// The JPEG picture class over libjpeg. The library's error exit is replaced by one that ends
// the library call and raises EJPEG "JPEG error #<message code>"; it never ends the process.

#include <string>

#include "Graphics.h"

class EJPEG : public EInvalidGraphic { using EInvalidGraphic::EInvalidGraphic; };

// Holds the compressed data as read (saved back unchanged) and decodes it on first use.
// Assigning a bitmap compresses it with CompressionQuality (progressive with ProgressiveEncoding).
class TJPEGImage : public TGraphic {
public:
    const char* ClassName() const override { return "TJPEGImage"; }
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    bool Empty() const override { return FData.empty(); }
    // Reads the header at once (a damaged header raises EJPEG); the pixels on first use.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) const override;
    void Draw(QPainter& painter, const TRect& rect) const override;
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TJPEGImage>(*this); }
    TBitmap ToBitmap() const override { return Bitmap(); }
    void Assign(const TGraphic& source) override;

    // The decoded pixels (decoded once; a damaged body raises EJPEG).
    const TBitmap& Bitmap() const;
    int CompressionQuality = 90;   // 1..100
    bool ProgressiveEncoding = false;   // for the next Assign of a bitmap
    bool Grayscale() const { return FGrayscale; }

private:
    std::string FData;
    int FWidth = 0;
    int FHeight = 0;
    bool FGrayscale = false;
    mutable TBitmap FBitmap;
    mutable bool FDecoded = false;
};
