// Feeds arbitrary bytes to the 3 x 3 filter-file reader: it must give a filter or raise a named
// error. Either way a filter (the one read, else the identity) is then applied to a small
// picture, so that any coefficients a file can hold go through the convolution.
#include <cstdlib>

#include "imaging/ImxFilters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TGraphFilter filter{{0, 0, 0, 0, 1, 0, 0, 0, 0}, 1};
    bool read = false;
    try {
        TMemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
        filter = ReadGraphFilter(stream);
        read = true;
        if (stream.Position() != 43) abort();
    } catch (const Exception&) {
    }
    TBitmap pic(5, 4, pf24bit);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) pic.SetPixel(x, y, RGB(x * 60, y * 80, (x * y * 37) & 0xFF));
    ApplyFilter(pic, filter, WholeArea(pic));
    if (read && GraphFilterBytes(filter) != std::string(reinterpret_cast<const char*>(data), 43)) abort();
    return 0;
}
