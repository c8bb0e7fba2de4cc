#pragma once
// Animated cursors and animated icons (RIFF form "ACON", the .ani format): a list of icon
// frames with their display rates and sequence numbers, a title and an author. Read only.
//
// Chunks read (numbers 32-bit little-endian, every chunk's data padded to an even length):
// "anih" the animation header (at most its first 36 bytes are used), "rate" and "seq " (the
// first value of each chunk goes to the next frame in order), "LIST" "fram" with "icon"
// sub-chunks (icon or cursor file images), "LIST" "INFO" with "INAM" (title) and "IART"
// (author); everything else is skipped.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics.h"

class TIconList;

class TIconFrame {
public:
    TIconFrame() = default;
    TIconFrame(const TIconFrame& other) { Assign(other); }
    TIconFrame& operator=(const TIconFrame& other) {
        Assign(other);
        return *this;
    }
    // Copies the icon (a frame owns its own), flag, chunk header, hot spot, rate and sequence.
    void Assign(const TIconFrame& other);

    std::unique_ptr<TIcon> Icon;
    bool IsIcon = false;                  // an icon (type 1) rather than a cursor (type 2)
    std::array<uint8_t, 8> TagHeader{};   // the "icon" chunk's identifier and size
    TPoint HotSpot;
    uint32_t JiffRate = 0;                // 1/60 second
    int32_t Seq = -1;                     // -1: not placed by the header
};

struct TAniHeader {
    uint32_t cbSizeOf = 0, cFrames = 0, cSteps = 0, cx = 0, cy = 0, cBitCount = 0, cPlanes = 0, jifRate = 0,
             flags = 0;
};

class TAnimatedCursorImage {
public:
    TAnimatedCursorImage() = default;
    TAnimatedCursorImage(const TAnimatedCursorImage& other) { Assign(&other); }
    TAnimatedCursorImage& operator=(const TAnimatedCursorImage& other) {
        Assign(&other);
        return *this;
    }
    virtual ~TAnimatedCursorImage() = default;

    // Reads from the stream's position to its end (nothing happens for an empty rest). Raises
    // EReadError "Stream read error" when the data is not RIFF "ACON", the header lacks the
    // icon flag or has no steps, or no frame with an icon is left; a truncated chunk ends the
    // reading and the frames read so far stand.
    virtual void LoadFromStream(TStream& stream);
    // Writing is not provided: shows "Function not yet implemented" and aborts silently.
    virtual void SaveToStream(TStream& stream);
    virtual void LoadFromFile(const std::string& fileName);

    void Assign(const TAnimatedCursorImage* source);   // nullptr clears
    // The first frame's icon (an empty icon without frames).
    void AssignTo(TIcon& dest) const;
    // The frame strip on background (the brush colour of a new canvas by default), horizontal, reduced to max(colour count, 16) colours;
    // without frames an empty bitmap.
    void AssignTo(TBitmap& dest, TColor background = clWhite) const;
    // A copy of every frame's icon, inside one update.
    void AssignTo(TIconList& dest) const;
    // The frames side by side (or one above the other), each icon drawn over the background.
    TBitmap FrameStrip(TColor background, bool vertical, bool reduce) const;

    void Clear();
    int Count() const { return int(FFrames.size()); }
    TIconFrame& Frames(int i) const { return *FFrames.at(size_t(i)); }
    TIcon* Icons(int i) const { return FFrames.at(size_t(i))->Icon.get(); }

    TAniHeader Header;
    std::string Title;    // at most 255 characters
    std::string Creator;  // at most 255 characters
    uint16_t IconColors = 0;   // the largest colour count of the frames' images

private:
    bool ReadIcon(std::string data, TIconFrame& frame);
    std::vector<std::unique_ptr<TIconFrame>> FFrames;
};
