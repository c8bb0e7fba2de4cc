/*
 * Scales each font to the viewer's default size and re-measures a font only when its measurer or
 * settings change. It also finds the font entry in effect at a text position by binary search over
 * entries sorted by StartPos. Fonts keep their document point size, so ApplyDefaults can rebuild
 * the face, size and colour from new defaults. Measure stores the measurer, so Refresh can tell
 * when it must measure again.
 */
#include "PageFonts.h"

#include "platform/SysUtils.h"

// The size is scaled against the 12-point base: with a default of 16, 9 points become 16*9/12 = 12
// and 12 points become 16.
int TMyFont::MulDivSize(int defaultSize, int points) { return MulDiv(defaultSize, points, 12); }

void TMyFont::ApplyDefaults(const TFontDefaults& d, TColor color) {
    // Fixed-pitch fonts take the PRE face and all others take the normal face.
    Name = FixedPitch ? d.PreFontName : d.FontName;
    Charset = d.Charset;
    Size = MulDivSize(d.FontSize, PointSize);
    Color = color;
}

void TFontObj::ApplyDefaults(const TFontDefaults& d) {
    // Links take the hot-spot colour. Marking the font changed makes the next Refresh measure it
    // again.
    Font.ApplyDefaults(d, IsLink() ? d.HotSpotColor : d.FontColor);
    Changed();
}

void TFontObj::Measure(TTextMeasurer& m) {
    // Keeps a pointer into the measurer's store rather than a copy, and records which measurer
    // this was for Refresh.
    FM = &m.Measures(Font);
    TextHeight = FM->Metric.Height;
    LineSpacing = FM->Metric.Height + FM->Metric.ExternalLeading;
    Descent = FM->Metric.Descent;
    Overhang = FM->Metric.Overhang;
    FMeasurer = &m;
    FDirty = false;
}

void TFontList::UpdateFonts(const TFontDefaults& d) {
    for (const auto& f : FItems) f->ApplyDefaults(d);
}

TFontObj* TFontList::EntryAt(int pos, int& index) const {
    // Binary search for the last entry with StartPos <= pos.
    int lo = 0, hi = Count() - 1, found = 0;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (FItems[static_cast<size_t>(mid)]->StartPos <= pos) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    index = found;
    // An empty list returns null with index 0.
    return FItems.empty() ? nullptr : FItems[static_cast<size_t>(found)].get();
}

TFontObj* TFontList::FontAt(int pos, int& overhang) const {
    int i;
    TFontObj* f = EntryAt(pos, i);
    overhang = f ? f->Overhang : 0;
    return f;
}

int TFontList::RunLengthAt(int pos, int len) const {
    int i;
    EntryAt(pos, i);
    // Example with starts 0, 5, 12: pos 7 gives 12-7 = 5. From the last entry, or in an empty
    // list, the run goes to len.
    if (i + 1 < Count()) return Items(i + 1)->StartPos - pos;
    return len - pos;
}
