#pragma once
// Fonts of the preview document. Every font remembers its size in document points (12 is the
// document's default size) and whether it is fixed-pitch, so that it can be rebuilt when the
// viewer's faces, size, colours or character set change.

#include <string>

#include "Canvas.h"
#include "PageUtil.h"

// The document-wide font settings that every document font is built from.
struct TFontDefaults {
    std::string FontName = "Times New Roman";   // default face
    std::string PreFontName = "Courier New";    // fixed-pitch face
    int FontSize = 12;                          // points; the size of 12-point document text
    TColor FontColor = clBtnText;
    TColor HotSpotColor = clBlue;               // link colour
    uint8_t Charset = 1;
};

class TMyFont : public TFontData {
public:
    int PointSize = 12;      // size in document points
    bool FixedPitch = false;

    void SetPointSize(const TFontDefaults& d, int points) {
        PointSize = points;
        Size = MulDivSize(d.FontSize, points);
    }
    // Face, character set, size and colour from the document defaults.
    void ApplyDefaults(const TFontDefaults& d, TColor color);
    static int MulDivSize(int defaultSize, int points);
};

enum TVShift : uint8_t { vsNone, vsSub, vsSup };

// One font change in a text block: from StartPos on, this font, shift and link.
class TFontObj {
public:
    TFontObj(const TMyFont& font, int pos) : StartPos(pos), Font(font) {}
    TFontObj(const TFontObj&) = default;

    int StartPos;
    TMyFont Font;
    TVShift VShift = vsNone;
    TUrlTarget Link;          // a link when its URL is set
    bool IsLink() const { return !Link.URL.empty(); }

    // Metrics, valid after Refresh with the measurer in use.
    int TextHeight = 0;       // height
    int LineSpacing = 0;      // height + external leading
    int Descent = 0;
    int Overhang = 0;
    const TFontMeasures* FM = nullptr;

    // Re-reads the metrics when the measurer differs from the last one or the font changed.
    void Refresh(TTextMeasurer& m) {
        if (&m != FMeasurer || FDirty) Measure(m);
    }
    void Changed() { FDirty = true; }
    void ApplyDefaults(const TFontDefaults& d);

private:
    void Measure(TTextMeasurer& m);
    TTextMeasurer* FMeasurer = nullptr;
    bool FDirty = true;
};

// The font entries of one text block, in increasing StartPos; the first starts at 0.
class TFontList : public TFreeList<TFontObj> {
public:
    void UpdateFonts(const TFontDefaults& d);
    // The entry in effect at pos (the last with StartPos <= pos), and its index.
    TFontObj* EntryAt(int pos, int& index) const;
    TFontObj* FontAt(int pos, int& overhang) const;
    // Positions from pos to the next entry's start, or to len after the last entry.
    int RunLengthAt(int pos, int len) const;
};
