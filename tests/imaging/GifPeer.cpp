/*
 * Reads a GIF held in memory through giflib's record loop. A callback feeds bytes from a cursor in
 * the string. Each graphic control extension is kept until the next image descriptor claims it,
 * and each image's rows are read in file order into a width x height index buffer. Finished frames
 * are appended to the caller's vector, so frames read before an error stay there and the giflib
 * error text is returned.
 */
#include "GifPeer.h"

#include <gif_lib.h>

#include <cstring>

namespace {
// Read cursor over the caller's string; giflib hands it back through UserData.
struct TSource {
    const std::string* Data;
    size_t Pos = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* buf, int n) {
    auto* src = static_cast<TSource*>(gif->UserData);
    // Copies at most what remains, so at the end of the data giflib gets a short count instead of
    // a read past the string.
    const size_t k = std::min(size_t(n), src->Data->size() - src->Pos);
    std::memcpy(buf, src->Data->data() + src->Pos, k);
    src->Pos += k;
    return int(k);
}
}  // namespace

bool PeerDecode(const std::string& file, std::vector<TPeerFrame>& frames, std::string& error) {
    TSource src{&file};
    int err = 0;
    GifFileType* gif = DGifOpen(&src, ReadFromMemory, &err);
    if (!gif) {
        error = GifErrorString(err);
        return false;
    }
    bool ok = true;
    GraphicsControlBlock gcb{};
    bool haveGcb = false;
    GifRecordType type;
    do {
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            ok = false;
            break;
        }
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR) {
                ok = false;
                break;
            }
            TPeerFrame f;
            f.Left = gif->Image.Left;
            f.Top = gif->Image.Top;
            f.Width = gif->Image.Width;
            f.Height = gif->Image.Height;
            // A control block applies to this image only; clearing the flag leaves later frames at
            // their defaults of -1, 0 and -1.
            if (haveGcb) {
                f.DelayHundredths = gcb.DelayTime;
                f.Disposal = gcb.DisposalMode;
                f.TransparentIndex = gcb.TransparentColor;
                haveGcb = false;
            }
            f.Pixels.assign(size_t(f.Width) * size_t(f.Height), 0);
            std::vector<int> order;
            if (gif->Image.Interlace) {
                // GIF interlacing stores rows in four passes; for a height of 5 the order is 0, 4,
                // 2, 1, 3, and each decoded line goes to its own row.
                const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
                for (int p = 0; p < 4; ++p)
                    for (int y = start[p]; y < f.Height; y += step[p]) order.push_back(y);
            } else {
                for (int y = 0; y < f.Height; ++y) order.push_back(y);
            }
            // The break leaves only this loop; the check after it ends the record loop too.
            for (int y : order)
                if (DGifGetLine(gif, f.Pixels.data() + size_t(y) * size_t(f.Width), f.Width) == GIF_ERROR) {
                    ok = false;
                    break;
                }
            if (!ok) break;
            frames.push_back(std::move(f));
        } else if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* ext;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) {
                ok = false;
                break;
            }
            // ext[0] is the block's length byte, and the block's data follows it.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK)
                haveGcb = true;
            // Every sub-block must be drained, whatever the code, before giflib returns the next
            // record type.
            while (ext) {
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) {
                    ok = false;
                    break;
                }
            }
            if (!ok) break;
        }
    } while (type != TERMINATE_RECORD_TYPE);
    // The error text is read before closing, since the handle is gone afterwards.
    if (!ok) error = GifErrorString(gif->Error);
    DGifCloseFile(gif, &err);
    return ok;
}
