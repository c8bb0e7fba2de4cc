/*
 * Reads picture sizes for GIF and JPEG files from their headers. It reports failure as false
 * instead of raising, leaving the outputs unset.
 */
#include "PictureSize.h"

#include <QFile>

#include "ImageCodecs.h"
#include "SysUtils.h"
#include "Win1252.h"

bool ReadGIFSize(const std::string& FileName, int& Width, int& Height) {
    QFile f(PathToQ(FileName));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = f.read(10);
    if (head.size() < 10) return false;
    const auto byte = [&](int i) { return static_cast<int>(static_cast<uint8_t>(head[i])); };
    Width = byte(6) | (byte(7) << 8);
    Height = byte(8) | (byte(9) << 8);
    return true;
}

bool ReadJPEGSize(const std::string& FileName, int& Width, int& Height) {
    try {
        const std::string data = ReadFileBytes(FileName);
        const TByteSpan bytes = AsBytes(data);
        // Other formats report false here, even when ReadImageInfo could read them.
        if (SniffImageKind(bytes) != TImageKind::JPEG) return false;
        const TImageInfo info = ReadImageInfo(bytes);
        Width = info.Width;
        Height = info.Height;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
