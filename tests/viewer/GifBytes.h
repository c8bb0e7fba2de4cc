#pragma once
// GIF files built byte by byte for the picture tests: a header with or without a global table,
// graphic control and NETSCAPE2.0 extensions, and frames whose LZW data holds every pixel as a
// literal code (a clear code before the code width would grow).

#include <cstdint>
#include <string>
#include <vector>

struct TGifRgb {
    uint8_t R, G, B;
};

class TGifBytes {
public:
    std::string Data;

    // "GIF89a" (or "GIF87a") and the screen descriptor; a global table when colours are given.
    explicit TGifBytes(int w, int h, const std::vector<TGifRgb>& colors = {}, bool v89 = true) {
        Data = v89 ? "GIF89a" : "GIF87a";
        U16(w);
        U16(h);
        int bits = TableBits(colors.size());
        Data.push_back(static_cast<char>(colors.empty() ? 0 : 0x80 | (bits - 1)));
        Data.push_back(0);
        Data.push_back(0);
        Table(colors, bits);
    }
    TGifBytes& Loop(int count) {
        Data += "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
        U16(count);
        Data.push_back(0);
        return *this;
    }
    // Graphic control: disposal, delay in hundredths, transparent index (-1 none).
    TGifBytes& Control(int disposal, int delay, int transparent = -1) {
        Data += "\x21\xF9\x04";
        Data.push_back(static_cast<char>((disposal << 2) | (transparent >= 0 ? 1 : 0)));
        U16(delay);
        Data.push_back(static_cast<char>(transparent >= 0 ? transparent : 0));
        Data.push_back(0);
        return *this;
    }
    TGifBytes& Comment(const std::string& text) {
        Data += "\x21\xFE";
        Data.push_back(static_cast<char>(text.size()));
        Data += text;
        Data.push_back(0);
        return *this;
    }
    // A frame of w x h pixel indices (row by row), with a local table when colours are given.
    TGifBytes& Frame(int left, int top, int w, int h, const std::vector<uint8_t>& pixels,
                     const std::vector<TGifRgb>& local = {}, int codeSize = 2) {
        Data.push_back(',');
        U16(left);
        U16(top);
        U16(w);
        U16(h);
        int bits = TableBits(local.size());
        Data.push_back(static_cast<char>(local.empty() ? 0 : 0x80 | (bits - 1)));
        Table(local, bits);
        Data.push_back(static_cast<char>(codeSize));
        const int clear = 1 << codeSize, width = codeSize + 1;
        std::string packed;
        uint32_t acc = 0;
        int n = 0;
        auto put = [&](int code) {
            acc |= static_cast<uint32_t>(code) << n;
            n += width;
            while (n >= 8) {
                packed.push_back(static_cast<char>(acc & 0xFF));
                acc >>= 8;
                n -= 8;
            }
        };
        // After a clear, each literal adds a table entry; clear again before the width grows.
        const int perRun = (1 << width) - clear - 2;
        int run = perRun;
        for (uint8_t p : pixels) {
            if (run == perRun) {
                put(clear);
                run = 0;
            }
            put(p);
            ++run;
        }
        put(clear + 1);
        if (n > 0) packed.push_back(static_cast<char>(acc & 0xFF));
        for (size_t i = 0; i < packed.size(); i += 255) {
            const std::string part = packed.substr(i, 255);
            Data.push_back(static_cast<char>(part.size()));
            Data += part;
        }
        Data.push_back(0);
        return *this;
    }
    TGifBytes& End() {
        Data.push_back(';');
        return *this;
    }

private:
    void U16(int v) {
        Data.push_back(static_cast<char>(v & 0xFF));
        Data.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    static int TableBits(size_t n) {
        int bits = 1;
        while ((size_t(1) << bits) < n) ++bits;
        return bits;
    }
    void Table(const std::vector<TGifRgb>& colors, int bits) {
        if (colors.empty()) return;
        for (size_t i = 0; i < (size_t(1) << bits); ++i) {
            TGifRgb c = i < colors.size() ? colors[i] : TGifRgb{0, 0, 0};
            Data.push_back(static_cast<char>(c.R));
            Data.push_back(static_cast<char>(c.G));
            Data.push_back(static_cast<char>(c.B));
        }
    }
};
