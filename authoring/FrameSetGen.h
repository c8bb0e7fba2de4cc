#pragma once
// The frameset text of the frame designer: a page split into rows or columns, each part
// optionally split once more in the other direction, written as FRAMESET and FRAME lines.

#include <string>
#include <vector>

// What one frame writes. Margins of 0 and automatic scrolling are left out.
struct TFrameProps {
    std::string Url, Name;
    int MarginWidth = 0, MarginHeight = 0;
    int Scrolling = 0;  // 0 automatic, 1 yes, 2 no
    bool NoResize = false;
};

// One part of a split: a frame, or, when Parts is not empty, a nested split in the other
// direction. Parts are in visual order (top to bottom, left to right); the last one is the
// rest, which takes whatever share the others leave.
struct TFramePart {
    TFrameProps Frame;
    int Width = 0, Height = 0;  // pixels, on the designer's drawing area
    std::vector<TFramePart> Parts;
};

// "<FRAME SRC = ..." with the frame's attributes, after four blanks per level and four more.
std::string FrameLine(const TFrameProps& frame, int level);

// The whole frameset of an area split first into rows (or columns): the top FRAMESET with each
// part's share (its height or width x 100 div the area's, the rest getting 100 minus the sum),
// the frames and nested framesets in visual order, the closing tag and a NOFRAMES block. No
// lines when the area is not split.
std::vector<std::string> FrameSetLines(const TFramePart& area, bool rows);
