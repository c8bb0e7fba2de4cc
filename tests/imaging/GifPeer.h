#pragma once
// Decodes a GIF file with giflib, the peer our encoder is checked against: every frame's
// size, de-interlaced pixels, delay and disposal.

#include <cstdint>
#include <string>
#include <vector>

struct TPeerFrame {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::vector<uint8_t> Pixels;
    // From the graphic control extension before the frame (none: -1, 0, -1).
    int DelayHundredths = -1;
    int Disposal = 0;
    int TransparentIndex = -1;
};

// False (and an error text) when giflib refuses the file.
bool PeerDecode(const std::string& file, std::vector<TPeerFrame>& frames, std::string& error);
