/*
 * Turns TIcon objects into shared handles holding a colour image and a 1-bit mask, measures such
 * handles, and moves icons through the Qt clipboard. MakeIconHandle saves the icon to its file
 * image and branches on the 16-bit type word. Type 0 gives a drawn application icon. Types other
 * than 1 are rebuilt from the picture's alpha. Type 1 picks one directory entry by comparing
 * colour counts with ScreenColorBits. The clipboard carries the saved file bytes under a private
 * format, next to a plain image.
 */
#include "ClipIcon.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>

#include "platform/ImageCodecs.h"

// Replaceable, so tests can fix the depth; without a primary screen it reports 24.
std::function<int()> ScreenColorBits = [] {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 24;
};

namespace {
// The application icon of the system: a framed white window with a blue title bar.
HICON ApplicationIcon() {
    auto data = std::make_shared<TIconHandleData>();
    data->Color = TBitmap(SystemIconSize, SystemIconSize, pf24bit);
    data->Mask = TBitmap(SystemIconSize, SystemIconSize, pf1bit);
    for (int y = 0; y < SystemIconSize; ++y)
        for (int x = 0; x < SystemIconSize; ++x) {
            // The window spans x 2–29 and y 4–27 with a one-pixel black border; rows 5–8 are the
            // navy title bar. Everything outside has mask 1 (transparent) and colour black.
            const bool inside = x >= 2 && x < 30 && y >= 4 && y < 28;
            const bool frame = inside && (x == 2 || x == 29 || y == 4 || y == 27);
            data->Color.SetPixel(x, y, !inside ? clBlack : frame ? clBlack : y < 9 ? clNavy : clWhite);
            data->Mask.SetPixelIndex(x, y, inside ? 0 : 1);
        }
    return data;
}

// Colour and mask from a picture with alpha (alpha below 128 is transparent).
HICON FromPicture(const TBitmap& picture) {
    auto data = std::make_shared<TIconHandleData>();
    data->Color = TBitmap(picture.Width(), picture.Height(), pf24bit);
    data->Mask = TBitmap(picture.Width(), picture.Height(), pf1bit);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            // Example: alpha 127 is transparent (mask 1, colour black); alpha 128 keeps its pixel
            // with mask 0.
            const bool clear = picture.Alpha(x, y) < 128;
            data->Color.SetPixel(x, y, clear ? clBlack : picture.Pixel(x, y));
            data->Mask.SetPixelIndex(x, y, clear ? 1 : 0);
        }
    return data;
}
}  // namespace

void GetIconSize(const HICON& icon, int& width, int& height) {
    if (icon && !icon->Color.Empty()) {
        width = icon->Color.Width();
        height = icon->Color.Height();
    } else if (icon && !icon->Mask.Empty()) {
        width = icon->Mask.Width();
        // A monochrome mask stacks the AND rows over the XOR rows, so a 32 × 64 mask means a 32 ×
        // 32 icon.
        height = icon->Mask.Height() / 2;
    } else {
        width = height = SystemIconSize;
    }
}

HICON MakeIconHandle(const TIcon& icon) {
    TMemoryStream s;
    icon.SaveToStream(s);
    // Fewer than 6 bytes cannot hold the header's type word.
    if (s.Size() < 6) throw EOutOfResources("Out of system resources");
    const TByteSpan data = AsBytes(s.Data());
    const int type = data[2] | data[3] << 8;
    if (type == 0) return ApplicationIcon();
    if (type != 1) return FromPicture(icon.ToBitmap());
    const TIconDirectory dir = ReadIconDirectory(data);
    const int bits = ScreenColorBits();
    // Example: 4 bits gives 16 colours, 8 bits gives 256, and 16 bits or more gives 0.
    const uint16_t screenColours = bits >= 16 ? 0 : uint16_t(1u << bits);
    int chosen = -1, candidate = -1, candidateValue = -1;
    for (size_t i = 0; i < dir.Entries.size() && chosen < 0; ++i) {
        const TIconDirEntry& e = dir.Entries[i];
        // Reserved is the high byte, so ColorCount 0 with Reserved 1 reads as 256.
        const int value = e.ColorCount | e.Reserved << 8;
        if (value == screenColours) chosen = int(i);
        else if (value <= screenColours && value > candidateValue) candidate = int(i), candidateValue = value;
    }
    // Example: on a 16-colour screen, entries of value 2 and 256 have no exact match, so entry 0
    // (value 2) is the candidate. On a screen of 0, only value 0 qualifies, otherwise entry 0 is
    // used.
    if (chosen < 0) chosen = candidate < 0 ? 0 : candidate;
    TIconImage image = DecodeIconImage(data, dir.Entries[size_t(chosen)]);
    // A decoded image without a mask gets one from its alpha through FromPicture.
    if (image.Mask.Empty()) return FromPicture(IconImageToBitmap(image));
    auto handle = std::make_shared<TIconHandleData>();
    handle->Color = std::move(image.Color);
    handle->Mask = std::move(image.Mask);
    return handle;
}

void CopyIconToClipboard(const TIcon& icon) {
    TMemoryStream s;
    icon.SaveToStream(s);
    // setMimeData hands ownership of this object to the clipboard.
    auto* mime = new QMimeData;
    mime->setData(IconClipboardFormat, QByteArray(s.Data().data(), qsizetype(s.Data().size())));
    // An empty icon puts only the raw bytes, with no image.
    if (!icon.Empty()) mime->setImageData(icon.ToBitmap().ToQImage());
    QGuiApplication::clipboard()->setMimeData(mime);
}

bool PasteIconFromClipboard(TIcon& icon) {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(IconClipboardFormat)) return false;
    const QByteArray bytes = mime->data(IconClipboardFormat);
    TMemoryStream s(std::string(bytes.constData(), size_t(bytes.size())));
    // Loader exceptions propagate; true is returned only after a successful load.
    icon.LoadFromStream(s);
    return true;
}
