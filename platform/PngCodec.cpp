// The PNG reader over libpng. libpng's error jump lands in DecodePNG itself, which frees the
// library's state and raises; every object with a destructor there exists before the jump
// target is set.
//
// What the library may hold is bounded: text, profile, palette-suggestion and unknown chunks
// are skipped unread (their bytes only pass the checksum), and every allocation of the library
// counts against a budget of a fixed overhead plus a few rows of the picture. A picture so costs
// its pixels plus a small overhead, whatever its chunks declare.

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ImageCodecs.h"

namespace {

struct TPngSource {
    TByteSpan Data;
    size_t Pos = 0;
    char Error[200] = {0};
    // The library's memory: bytes held now, the most held at once, and the limit.
    size_t Held = 0;
    size_t Peak = 0;
    size_t Budget = 0;
};

// The library's fixed overhead (decompressor state, chunk buffers, palette, row pointers).
constexpr size_t LibraryOverhead = size_t(4) << 20;

thread_local size_t LastPeak = 0;

// Each block carries its size in front, so that the budget sees frees.
constexpr size_t BlockHeader = alignof(std::max_align_t);

extern "C" png_voidp PngMalloc(png_structp png, png_alloc_size_t size) {
    auto* s = static_cast<TPngSource*>(png_get_mem_ptr(png));
    if (size > s->Budget - std::min(s->Budget, s->Held)) return nullptr;   // the library reports it
    auto* block = static_cast<unsigned char*>(std::malloc(size + BlockHeader));
    if (!block) return nullptr;
    std::memcpy(block, &size, sizeof size);
    s->Held += size;
    s->Peak = std::max(s->Peak, s->Held);
    return block + BlockHeader;
}

extern "C" void PngFree(png_structp png, png_voidp p) {
    if (!p) return;
    auto* block = static_cast<unsigned char*>(p) - BlockHeader;
    size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    if (auto* s = static_cast<TPngSource*>(png_get_mem_ptr(png))) s->Held -= std::min(s->Held, size);
    std::free(block);
}

extern "C" void PngRead(png_structp png, png_bytep out, png_size_t count) {
    auto* s = static_cast<TPngSource*>(png_get_io_ptr(png));
    if (count > s->Data.size() - s->Pos) png_error(png, "PNG data is truncated");
    std::memcpy(out, s->Data.data() + s->Pos, count);
    s->Pos += count;
}

extern "C" void PngError(png_structp png, png_const_charp msg) {
    auto* s = static_cast<TPngSource*>(png_get_error_ptr(png));
    std::snprintf(s->Error, sizeof s->Error, "%s", msg ? msg : "");
    png_longjmp(png, 1);
}

extern "C" void PngWarning(png_structp, png_const_charp) {}

}  // namespace

TImageInfo ReadPNGInfo(TByteSpan data) {
    // Signature, then the IHDR chunk: length 13, type, width, height, depth, colour type.
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (data.size() < 33 || std::memcmp(data.data(), sig, 8) != 0 || std::memcmp(data.data() + 12, "IHDR", 4) != 0)
        throw EInvalidGraphic("PNG image is not valid");
    auto be32 = [&](size_t i) {
        return (uint32_t(data[i]) << 24) | (uint32_t(data[i + 1]) << 16) | (uint32_t(data[i + 2]) << 8) | data[i + 3];
    };
    int64_t w = be32(16), h = be32(20);
    CheckPictureSize(w, h);
    int depth = data[24], type = data[25];
    int channels = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
    return TImageInfo{TImageKind::PNG, static_cast<int>(w), static_cast<int>(h), depth * channels,
                      "Portable Network Graphics"};
}

TBitmap DecodePNG(TByteSpan data) {
    TBitmap b;
    std::vector<png_bytep> rows;
    TPngSource src;
    src.Data = data;
    src.Budget = LibraryOverhead;
    LastPeak = 0;
    png_structp png =
        png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &src, PngError, PngWarning, &src, PngMalloc, PngFree);
    if (!png) throw EInvalidGraphic("PNG image is not valid: out of memory");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw EInvalidGraphic("PNG image is not valid: out of memory");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        LastPeak = src.Peak;
        throw EInvalidGraphic(Fmt("PNG image is not valid: %s", src.Error));
    }
    try {
        png_set_read_fn(png, &src, PngRead);
        png_set_user_limits(png, 1u << 26, 1u << 26);
        png_set_chunk_cache_max(png, 64);
        png_set_chunk_malloc_max(png, LibraryOverhead / 4);
        static const png_byte skipped[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0hIST\0";
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, skipped, 7);
        png_read_info(png, info);
        png_uint_32 w = 0, h = 0;
        int depth = 0, type = 0, interlace = 0;
        png_get_IHDR(png, info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
        CheckPictureSize(w, h);
        // The library's row buffers: a few rows of at most 8 bytes a pixel.
        src.Budget += size_t(4) * (size_t(w) * 8 + 1);
        if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
        if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
        if (depth == 16) png_set_strip_16(png);
        if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
        png_set_bgr(png);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        int channels = png_get_channels(png, info);
        if ((channels != 3 && channels != 4) || png_get_rowbytes(png, info) != size_t(w) * channels)
            throw EInvalidGraphic("PNG image has an unexpected layout");
        b = TBitmap(static_cast<int>(w), static_cast<int>(h), channels == 4 ? pf32bit : pf24bit);
        b.SetHasAlpha(channels == 4);
        rows.resize(h);
        for (png_uint_32 y = 0; y < h; ++y) rows[y] = b.ScanLine(static_cast<int>(y));
        png_read_image(png, rows.data());
    } catch (...) {
        png_destroy_read_struct(&png, &info, nullptr);
        LastPeak = src.Peak;
        throw;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    LastPeak = src.Peak;
    return b;
}

size_t LastPNGLibraryPeak() { return LastPeak; }
