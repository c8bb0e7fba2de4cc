#pragma once
// Helpers of the block-model GIF tests: saving, loading with warnings collected, and the check
// that giflib reads what our encoder wrote.

#include <gtest/gtest.h>

#include "GifPeer.h"
#include "imaging/GIFBlocks.h"

namespace giftest {
using namespace gifblocks;

inline std::string Save(const TGIFImage& img) {
    TMemoryStream s;
    img.SaveToStream(s);
    return s.Data();
}

inline void Load(TGIFImage& img, const std::string& bytes, std::vector<std::string>* warnings = nullptr) {
    img.OnWarning = [warnings](TObject*, int severity, const std::string& m) {
        EXPECT_EQ(severity, 1);
        if (warnings) warnings->push_back(m);
    };
    TMemoryStream s(bytes);
    img.LoadFromStream(s);
}

// A frame of the given size whose pixels come from f(x, y), with a local map of colours
// entries (grey levels), placed at (left, top).
template <class F>
TGIFSubImage& AddFrame(TGIFImage& img, int w, int h, int colours, F f, int left = 0, int top = 0) {
    TGIFSubImage sub(&img);
    for (int i = 0; i < colours; ++i) sub.ColorMap.Add({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
    sub.Left = uint16_t(left);
    sub.Top = uint16_t(top);
    sub.Width = uint16_t(w);
    sub.Height = uint16_t(h);
    sub.Data.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) sub.Data[size_t(y) * size_t(w) + size_t(x)] = uint8_t(f(x, y));
    return img.Images(img.Add(sub));
}

// Saves img, reads the file back with our reader and with giflib: both give every frame's
// pixels unchanged. Returns the file.
inline std::string ExpectRoundTrip(const TGIFImage& img) {
    const std::string file = Save(img);
    TGIFImage back;
    Load(back, file);
    std::vector<TPeerFrame> peer;
    std::string error;
    EXPECT_TRUE(PeerDecode(file, peer, error)) << error;
    EXPECT_EQ(back.Count(), img.Count());
    EXPECT_EQ(int(peer.size()), img.Count());
    for (int i = 0; i < img.Count() && i < back.Count() && i < int(peer.size()); ++i) {
        EXPECT_EQ(back.Images(i).Data, img.Images(i).Data) << "frame " << i;
        EXPECT_EQ(peer[size_t(i)].Pixels, img.Images(i).Data) << "giflib, frame " << i;
        EXPECT_EQ(peer[size_t(i)].Width, img.Images(i).Width);
    }
    return file;
}
}  // namespace giftest
