#pragma once
// Colour operations and the 3 x 3 filter on a rectangle of a 24-bit bitmap (pixels blue, green,
// red). Every routine leaves a bitmap of another pixel format unchanged (Negative also inverts
// 1-bit bitmaps), cuts the area to the bitmap, works row by row in place, reports progress after
// each row and clamps every channel to 0..255.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ImxUtils.h"
#include "platform/Classes.h"

// A filter file that does not start with the filter header: "unrecognized filter".
class EFilterInvalid : public Exception { using Exception::Exception; };

// Nine coefficients in row order, then the divisor (0 is taken as 1).
struct TGraphFilter {
    std::array<int32_t, 9> Values{};
    int32_t Divisor = 0;
    bool operator==(const TGraphFilter&) const = default;
};

// Colour spaces: integer HSV (H 0..359, S and V 0..99) and floating HSL (each 0..1).
void RGBToHSV(int r, int g, int b, int& h, int& s, int& v);
void HSVToRGB(int h, int s, int v, int& r, int& g, int& b);
void RGBToHSL(int r, int g, int b, double& h, double& s, double& l);
void HSLToRGB(double h, double s, double l, int& r, int& g, int& b);

// Grey of a pixel: (R * 30 + G * 59 + B * 11) div 100.
inline int GrayOf(int r, int g, int b) { return (r * 30 + g * 59 + b * 11) / 100; }

void ConvertToGray(TBitmap& bmp, const TImxArea& area);
void Negative(TBitmap& bmp, const TImxArea& area);
void Contrast(TBitmap& bmp, int amount, int meanR, int meanG, int meanB, const TImxArea& area);
void IntensityRGB(TBitmap& bmp, int dR, int dG, int dB, const TImxArea& area);
void AdjustHSL(TBitmap& bmp, int dH, int dS, int dL, const TImxArea& area);
void AdjustHSV(TBitmap& bmp, int dH, int dS, int dV, const TImxArea& area);
void Threshold(TBitmap& bmp, TColor downLimit, TColor upLimit, TColor downValue, TColor upValue,
               const TImxArea& area);
void Levels(TBitmap& bmp, TColor low, TColor high, const TImxArea& area);
void Equalize(TBitmap& bmp, const TImxArea& area);
void ApplyFilter(TBitmap& bmp, const TGraphFilter& filter, const TImxArea& area);
// Means of each channel over the whole bitmap (0 for an empty one).
void GetAverageValues(const TBitmap& bmp, int& meanR, int& meanG, int& meanB);

// Histogram: for each level the counts of red, green, blue and grey.
using THistogram = std::array<std::array<uint32_t, 4>, 256>;
void CalcHistogram(const TBitmap& bmp, const TImxArea& area, THistogram& table);

// The 43-byte filter file: 1, 3, 3, then the record little-endian. The reader raises
// EFilterInvalid "unrecognized filter" for another header and EReadError for a short record.
TGraphFilter ReadGraphFilter(TStream& stream);
std::string GraphFilterBytes(const TGraphFilter& filter);
void LoadFilterFromFile(const std::string& fileName, TGraphFilter& filter);
// Saved atomically.
void SaveFilterToFile(const std::string& fileName, const TGraphFilter& filter);
