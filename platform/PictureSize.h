#pragma once
// The width and height of a picture file, read from its header alone, for dialogs that fill
// size fields from a chosen file.

#include <string>

// A GIF's logical screen size: the two little-endian 16-bit numbers after the 6-byte signature
// (the signature itself is not checked). False, with Width and Height untouched, when the file
// cannot be read or is shorter than 10 bytes.
bool ReadGIFSize(const std::string& FileName, int& Width, int& Height);

// A JPEG's size from its frame header through libjpeg. False, with Width and Height untouched,
// when the file cannot be read or is no readable JPEG.
bool ReadJPEGSize(const std::string& FileName, int& Width, int& Height);
