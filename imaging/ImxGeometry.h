#pragma once
// Operations that move pixels: flips, quarter turns, rotation by three shears, the filtered
// resampler of zoomed views and the expansion of 1-bit pictures to 24 bits.

#include "ImxUtils.h"

enum TResampleFilter { rfNone, rfTriangle, rfHermite, rfBell, rfBSpline, rfLanczos3, rfMitchell };

// Mirrors the whole bitmap: direction 0 left-right, 1 top-bottom. Every pixel format is moved by
// its own pixel size; rows of 1- and 4-bit pictures stay aligned to their first pixel.
void FlipBitmap(TBitmap& bmp, int direction);

// Quarter turns of a 24-bit bitmap. Left (counter-clockwise): (x, y) goes to (y, W-1-x).
// Right (clockwise): (x, y) goes to (H-1-y, x).
void RotateQuarterLeft(const TBitmap& source, TBitmap& dest);
void RotateQuarterRight(const TBitmap& source, TBitmap& dest);

// Turns a 24-bit bitmap by whole degrees (positive counter-clockwise); quarter turns first, the
// rest (at most 45 degrees) by three shears with uncovered areas filled with background. The
// bitmap grows to hold the turned picture.
void RotateBitmap(TBitmap& bmp, int angle, bool antiAlias, TColor background,
                  const TImxProgressEvent& progress = {}, TObject* sender = nullptr);

// Resamples source into dest at dest's size (both end 24-bit): enlargements by the filter's
// kernel, reductions by area averaging. Nothing for rfNone, a source that is not 24-bit, or an
// empty source or destination.
void Resample(const TBitmap& source, TBitmap& dest, TResampleFilter filter,
              const TImxProgressEvent& progress = {}, TObject* sender = nullptr);

// A 1-bit bitmap as 24 bits: set bits white, clear bits black.
void ExpandTo24(const TBitmap& source, TBitmap& dest, const TImxProgressEvent& progress = {},
                TObject* sender = nullptr);
