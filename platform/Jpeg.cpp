/*
 * Decodes JPEG data into bitmaps and encodes bitmaps as JPEG through libjpeg. ReadJpeg feeds a
 * byte span to the library through a span source manager and returns the header, plus the pixels
 * when asked. EncodeJPEG writes 24-bit RGB rows into a string through a string destination
 * manager. Library errors jump back to the setjmp in whichever of these two started the work.
 * TJPEGImage keeps the compressed bytes and header values, and decodes pixels only when Bitmap()
 * is first called.
 */
#include "Jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ImageCodecs.h"

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

// libjpeg reports errors through its error manager; ours jumps back to the call that started
// the library work, which then frees the library's state and raises EJPEG. Every object with
// a destructor in those calls is created before the jump target is set, so the jump skips none.

namespace {

// Pub must stay the first member: cinfo->err points at Pub, and JpegErrorExit casts that pointer
// back to the whole struct.
struct TJpegError {
    jpeg_error_mgr Pub;
    jmp_buf Jump;
    int Code = 0;
};

// Replaces libjpeg's exit, which must not return. It saves the message code for the EJPEG text,
// then jumps to the setjmp in ReadJpeg or EncodeJPEG.
extern "C" void JpegErrorExit(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<TJpegError*>(cinfo->err);
    e->Code = cinfo->err->msg_code;
    longjmp(e->Jump, 1);
}

// Warnings and trace output are dropped, including the warning for data that ends early.
extern "C" void JpegOutputMessage(j_common_ptr) {}

// jpeg_std_error fills in every default handler first, so only these two are replaced.
void InstallErrorManager(TJpegError& err) {
    jpeg_std_error(&err.Pub);
    err.Pub.error_exit = JpegErrorExit;
    err.Pub.output_message = JpegOutputMessage;
}

const JOCTET FakeEOI[2] = {0xFF, JPEG_EOI};

// Source manager over a byte span. Data that ends early reads as an end-of-image marker (the
// library warns and fills the rest of the picture).
struct TSpanSource {
    jpeg_source_mgr Pub;
};

extern "C" void SrcInit(j_decompress_ptr) {}
// The whole span is handed over at once, so a refill request means the data has run out. Each call
// supplies the end-of-image marker and returns TRUE, so the library never suspends.
extern "C" boolean SrcFill(j_decompress_ptr cinfo) {
    cinfo->src->next_input_byte = FakeEOI;
    cinfo->src->bytes_in_buffer = 2;
    return TRUE;
}
// A skip past the remaining bytes drops them and supplies the end-of-image marker instead. A zero
// or negative count is ignored.
extern "C" void SrcSkip(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    if (static_cast<size_t>(count) > cinfo->src->bytes_in_buffer) {
        SrcFill(cinfo);
        return;
    }
    cinfo->src->next_input_byte += count;
    cinfo->src->bytes_in_buffer -= static_cast<size_t>(count);
}
extern "C" void SrcTerm(j_decompress_ptr) {}

// The whole span becomes the one input buffer; it must outlive the decompression.
void SetSource(jpeg_decompress_struct& cinfo, TSpanSource& src, TByteSpan data) {
    src.Pub.init_source = SrcInit;
    src.Pub.fill_input_buffer = SrcFill;
    src.Pub.skip_input_data = SrcSkip;
    src.Pub.resync_to_restart = jpeg_resync_to_restart;
    src.Pub.term_source = SrcTerm;
    src.Pub.next_input_byte = data.data();
    src.Pub.bytes_in_buffer = data.size();
    cinfo.src = &src.Pub;
}

// Destination manager appending to a string.
struct TStringDest {
    // Pub comes first so the callbacks can cast cinfo->dest back to TStringDest.
    jpeg_destination_mgr Pub;
    std::string* Out;
    JOCTET Buffer[4096];
};

extern "C" void DestInit(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<TStringDest*>(cinfo->dest);
    d->Pub.next_output_byte = d->Buffer;
    d->Pub.free_in_buffer = sizeof d->Buffer;
}
// Turns a failed append into false, because a C++ exception must not unwind through libjpeg's C
// frames.
bool AppendOut(TStringDest* d, size_t n) {
    try {
        d->Out->append(reinterpret_cast<const char*>(d->Buffer), n);
        return true;
    } catch (...) {
        return false;
    }
}
// The library calls this when Buffer is full, so the whole buffer is flushed. On failure,
// error_exit jumps away and never returns.
extern "C" boolean DestEmpty(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<TStringDest*>(cinfo->dest);
    if (!AppendOut(d, sizeof d->Buffer)) {
        cinfo->err->msg_code = JERR_OUT_OF_MEMORY;
        cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
    }
    d->Pub.next_output_byte = d->Buffer;
    d->Pub.free_in_buffer = sizeof d->Buffer;
    return TRUE;
}
// Flushes only the used part: with 1000 bytes still free, 3096 bytes are appended.
extern "C" void DestTerm(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<TStringDest*>(cinfo->dest);
    if (!AppendOut(d, sizeof d->Buffer - d->Pub.free_in_buffer)) {
        cinfo->err->msg_code = JERR_OUT_OF_MEMORY;
        cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
    }
}

struct THeader {
    int Width = 0;
    int Height = 0;
    bool Grayscale = false;
};

// Reads the header, and with pixels also the picture.
THeader ReadJpeg(TByteSpan data, TBitmap* pixels) {
    THeader header;
    std::vector<uint8_t> row;
    jpeg_decompress_struct cinfo;
    TJpegError err;
    TSpanSource src;
    // Zeroed first so that jpeg_destroy_decompress has no library memory to free if create itself
    // fails.
    std::memset(&cinfo, 0, sizeof cinfo);
    // err must be set before jpeg_create_decompress, which keeps that field.
    cinfo.err = &err.Pub;
    InstallErrorManager(err);
    // Nonzero only when JpegErrorExit jumps back here.
    if (setjmp(err.Jump)) {
        jpeg_destroy_decompress(&cinfo);
        throw EJPEG(Fmt("JPEG error #%d", err.Code));
    }
    jpeg_create_decompress(&cinfo);
    // C++ exceptions (size check, layout check, allocation) also end up destroying the library
    // state before they propagate.
    try {
        SetSource(cinfo, src, data);
        jpeg_read_header(&cinfo, TRUE);
        // Refuses oversized pictures before any pixel memory is allocated.
        CheckPictureSize(cinfo.image_width, cinfo.image_height);
        header.Width = static_cast<int>(cinfo.image_width);
        header.Height = static_cast<int>(cinfo.image_height);
        header.Grayscale = cinfo.jpeg_color_space == JCS_GRAYSCALE;
        if (pixels) {
            bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
            // CMYK and YCCK sources both come out as four-component CMYK; every other colour
            // source comes out as RGB.
            cinfo.out_color_space = header.Grayscale ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
            jpeg_start_decompress(&cinfo);
            int comps = cinfo.output_components;
            // Guards the row buffer and the per-pixel loops below against a component count or
            // size other than the one chosen.
            if (static_cast<int>(cinfo.output_width) != header.Width ||
                static_cast<int>(cinfo.output_height) != header.Height ||
                comps != (header.Grayscale ? 1 : cmyk ? 4 : 3))
                throw EJPEG("JPEG image has an unexpected layout");
            TBitmap& b = *pixels;
            // Grey pictures become 8-bit with a 256-entry grey palette. CMYK and RGB both become
            // 24-bit.
            b = TBitmap(header.Width, header.Height, header.Grayscale ? pf8bit : pf24bit);
            if (header.Grayscale) {
                std::vector<TColor> grey(256);
                for (int i = 0; i < 256; ++i) grey[i] = RGB(i, i, i);
                b.SetPalette(std::move(grey));
            }
            row.resize(static_cast<size_t>(header.Width) * comps);
            // Adobe writes CMYK inverted.
            bool inverted = cmyk && cinfo.saw_Adobe_marker;
            while (cinfo.output_scanline < cinfo.output_height) {
                int y = static_cast<int>(cinfo.output_scanline);
                JSAMPROW rows[1] = {row.data()};
                // The fake end-of-image marker lets truncated data still yield rows; the loop
                // stops only if no row comes back.
                if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) break;
                uint8_t* d = b.ScanLine(y);
                if (header.Grayscale) {
                    std::memcpy(d, row.data(), static_cast<size_t>(header.Width));
                } else if (cmyk) {
                    for (int x = 0; x < header.Width; ++x) {
                        int c = row[x * 4], m = row[x * 4 + 1], yl = row[x * 4 + 2], k = row[x * 4 + 3];
                        // Values are turned so that 255 means no ink. For example, Adobe-stored
                        // yl=255 and k=255 give blue 255*255/255 = 255.
                        if (!inverted) c = 255 - c, m = 255 - m, yl = 255 - yl, k = 255 - k;
                        // The scan line is stored blue, green, red, so yellow ink drives byte 0
                        // (blue) and cyan drives byte 2 (red).
                        d[x * 3] = static_cast<uint8_t>(yl * k / 255);
                        d[x * 3 + 1] = static_cast<uint8_t>(m * k / 255);
                        d[x * 3 + 2] = static_cast<uint8_t>(c * k / 255);
                    }
                } else {
                    for (int x = 0; x < header.Width; ++x) {
                        // Swaps the library's RGB order into the bitmap's blue-green-red byte
                        // order.
                        d[x * 3] = row[x * 3 + 2];
                        d[x * 3 + 1] = row[x * 3 + 1];
                        d[x * 3 + 2] = row[x * 3];
                    }
                }
            }
            jpeg_finish_decompress(&cinfo);
        }
    } catch (...) {
        jpeg_destroy_decompress(&cinfo);
        throw;
    }
    jpeg_destroy_decompress(&cinfo);
    return header;
}

}  // namespace

TBitmap DecodeJPEG(TByteSpan data) {
    TBitmap b;
    ReadJpeg(data, &b);
    return b;
}

// Reads every pixel through Pixel(), whatever the bitmap's format, and always writes
// three-component RGB.
std::string EncodeJPEG(const TBitmap& bitmap, int quality, bool progressive) {
    if (bitmap.Empty()) throw EInvalidGraphic("Cannot write an empty picture");
    std::string out;
    std::vector<uint8_t> row(static_cast<size_t>(bitmap.Width()) * 3);
    jpeg_compress_struct cinfo;
    TJpegError err;
    TStringDest dest;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = &err.Pub;
    InstallErrorManager(err);
    if (setjmp(err.Jump)) {
        jpeg_destroy_compress(&cinfo);
        throw EJPEG(Fmt("JPEG error #%d", err.Code));
    }
    jpeg_create_compress(&cinfo);
    try {
        dest.Out = &out;
        dest.Pub.init_destination = DestInit;
        dest.Pub.empty_output_buffer = DestEmpty;
        dest.Pub.term_destination = DestTerm;
        cinfo.dest = &dest.Pub;
        cinfo.image_width = static_cast<JDIMENSION>(bitmap.Width());
        cinfo.image_height = static_cast<JDIMENSION>(bitmap.Height());
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        // Clamps the quality, so 0 becomes 1 and 150 becomes 100. TRUE keeps the quantisation
        // tables within baseline limits.
        jpeg_set_quality(&cinfo, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
        if (progressive) jpeg_simple_progression(&cinfo);
        // TRUE writes a complete set of tables into the output.
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            int y = static_cast<int>(cinfo.next_scanline);
            for (int x = 0; x < bitmap.Width(); ++x) {
                TColor c = bitmap.Pixel(x, y);
                row[x * 3] = static_cast<uint8_t>(GetRValue(c));
                row[x * 3 + 1] = static_cast<uint8_t>(GetGValue(c));
                row[x * 3 + 2] = static_cast<uint8_t>(GetBValue(c));
            }
            JSAMPROW rows[1] = {row.data()};
            jpeg_write_scanlines(&cinfo, rows, 1);
        }
        jpeg_finish_compress(&cinfo);
    } catch (...) {
        jpeg_destroy_compress(&cinfo);
        throw;
    }
    jpeg_destroy_compress(&cinfo);
    return out;
}

// ----------------------------------------------------------------------------------- TJPEGImage

void TJPEGImage::LoadFromStream(TStream& stream) {
    // Takes everything from the current position to the end of the stream.
    std::string bytes = stream.ReadString(stream.Size() - stream.Position());
    Progress(psStarting, 0);
    // The header is checked before any field changes, so if it raises, the object keeps its
    // previous data.
    THeader h = ReadJpeg(AsBytes(bytes), nullptr);
    FData = std::move(bytes);
    FWidth = h.Width;
    FHeight = h.Height;
    FGrayscale = h.Grayscale;
    // Drops the cached pixels; Bitmap() decodes the new data on its next call.
    FBitmap = TBitmap();
    FDecoded = false;
    Progress(psEnding, 100);
    Changed();
}

void TJPEGImage::SaveToStream(TStream& stream) const { stream.WriteString(FData); }

// Decodes lazily into mutable members. FDecoded is set only after a successful decode, so a
// damaged body raises again on each call. Empty data yields the empty bitmap.
const TBitmap& TJPEGImage::Bitmap() const {
    if (!FDecoded && !FData.empty()) {
        FBitmap = DecodeJPEG(AsBytes(FData));
        FDecoded = true;
    }
    return FBitmap;
}

void TJPEGImage::Draw(QPainter& painter, const TRect& rect) const { Bitmap().Draw(painter, rect); }

void TJPEGImage::Assign(const TGraphic& source) {
    if (auto* j = dynamic_cast<const TJPEGImage*>(&source)) {
        *this = *j;
    } else {
        TBitmap b = source.ToBitmap();
        std::string data = EncodeJPEG(b, CompressionQuality, ProgressiveEncoding);
        // Reads back the encoded header so the width and height match the stored bytes.
        THeader h = ReadJpeg(AsBytes(data), nullptr);
        FData = std::move(data);
        FWidth = h.Width;
        FHeight = h.Height;
        // The encoder always writes RGB, so the result is never grey.
        FGrayscale = false;
        FBitmap = TBitmap();
        FDecoded = false;
    }
    Changed();
}

// Reports 8 bits per pixel for grey and 24 for everything else, CMYK included.
TImageInfo ReadJPEGInfo(TByteSpan data) {
    THeader h = ReadJpeg(data, nullptr);
    return TImageInfo{TImageKind::JPEG, h.Width, h.Height, h.Grayscale ? 8 : 24, "JPEG image"};
}
