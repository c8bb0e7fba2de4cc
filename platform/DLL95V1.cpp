/*
 * Connects the picture control's library calls to the image codecs. Each LoadXXX fixes one format
 * and goes through Load and DecodeFile, which read the file, check its sniffed kind, decode it and
 * turn any failure into a negative library code whose text LibraryMessageText supplies.
 * GetImageInfo reports header facts the same way, and LoadResBitmap takes bitmaps from the Qt
 * search-path prefix "bitmaps". The two Read functions parse the banner text formats.
 */
#include "DLL95V1.h"

#include <QDir>
#include <QFile>

#include "Dialogs.h"
#include "ImageCodecs.h"
#include "Win1252.h"

std::string LibraryMessageText(int16_t code) {
    switch (code) {
    case ilCannotOpen: return "Cannot open the image file";
    case ilUnknownFormat: return "Unknown image file format";
    case ilDamaged: return "The image file is damaged";
    case ilTooLarge: return "The image is too large";
    case ilWrongFormat: return "The image file holds a picture of another format";
    // Codes of 1 or more give an empty text; an unlisted code such as -7 gives "Image library
    // error -7".
    default: return code >= 1 ? std::string() : "Image library error " + IntToStr(code);
    }
}

void ShowLibraryMessage(int16_t code) { MessageDlg(LibraryMessageText(code), mtError, mbOK); }

namespace {

// Reads and decodes; the result code and, on failure, the reader's reason.
int16_t DecodeFile(const std::string& fileName, TImageKind kind, TBitmap& bitmap, std::string& reason) {
    // Emptied first, so every failing return below leaves the bitmap empty.
    bitmap = TBitmap();
    std::string bytes;
    try {
        bytes = ReadFileBytes(fileName);
    } catch (const Exception& e) {
        reason = e.Message;
        return ilCannotOpen;
    }
    // The kind comes from the bytes alone: a PNG file given to LoadJPEG answers ilWrongFormat,
    // unrecognised bytes answer ilUnknownFormat, and the reason is then the file name.
    TImageKind found = SniffImageKind(AsBytes(bytes));
    if (found != kind) {
        reason = fileName;
        return found == TImageKind::Unknown ? ilUnknownFormat : ilWrongFormat;
    }
    try {
        bitmap = DecodeImage(kind, AsBytes(bytes));
        return ilSuccess;
    } catch (const EPictureTooLarge& e) {
        reason = e.Message;
        return ilTooLarge;
    } catch (const Exception& e) {
        reason = e.Message;
        return ilDamaged;
    }
}

bool Load(const std::string& fileName, TImageKind kind, TBitmap& bitmap, bool showErrors) {
    std::string reason;
    int16_t code = DecodeFile(fileName, kind, bitmap, reason);
    // The box joins the code's text and the reason on two lines, e.g. "The image file is damaged:"
    // above the decoder's message.
    if (code >= 1) return true;
    if (showErrors) MessageDlg(LibraryMessageText(code) + ":\r\n" + reason, mtError, mbOK);
    return false;
}

}  // namespace

// Depth, dither and progress callback are ignored; the loaders differ only in the kind they
// demand.
bool LoadBMP(const std::string& f, int, int, const TProgressEvent&, TBitmap& b, bool show) {
    return Load(f, TImageKind::BMP, b, show);
}
bool LoadJPEG(const std::string& f, int, int, const TProgressEvent&, TBitmap& b, bool show) {
    return Load(f, TImageKind::JPEG, b, show);
}
bool LoadGIF(const std::string& f, int, int, const TProgressEvent&, TBitmap& b, bool show) {
    return Load(f, TImageKind::GIF, b, show);
}
bool LoadPCX(const std::string& f, int, int, const TProgressEvent&, TBitmap& b, bool show) {
    return Load(f, TImageKind::PCX, b, show);
}
bool LoadPNG(const std::string& f, int, int, const TProgressEvent&, TBitmap& b, bool show) {
    return Load(f, TImageKind::PNG, b, show);
}
bool LoadTIFF(const std::string& f, int, int, const TProgressEvent&, TBitmap& b, bool show) {
    return Load(f, TImageKind::TIFF, b, show);
}

// No kind is demanded here: whatever format ReadImageInfo recognises is reported, and the two
// further numbers are always 0.
bool GetImageInfo(const std::string& fileName, std::string& typeName, std::string& secondName, int& width,
                  int& height, int& bitsPerPixel, int& info4, int& info5, bool showErrors) {
    int16_t code = ilSuccess;
    std::string reason;
    try {
        TImageInfo info = ReadImageInfo(AsBytes(ReadFileBytes(fileName)));
        typeName = ImageKindName(info.Kind);
        secondName = info.Description.substr(0, 25);
        width = info.Width;
        height = info.Height;
        bitsPerPixel = info.BitsPerPixel;
        info4 = 0;
        info5 = 0;
        return true;
    } catch (const EFOpenError& e) {
        code = ilCannotOpen;
        reason = e.Message;
    } catch (const EPictureTooLarge& e) {
        code = ilTooLarge;
        reason = e.Message;
    } catch (const Exception& e) {
        // With no sniff step, an unknown format is recognised only by this exact exception
        // message; any other message counts as damage.
        code = e.Message == "Unknown picture format" ? ilUnknownFormat : ilDamaged;
        reason = e.Message;
    }
    if (showErrors) MessageDlg(LibraryMessageText(code) + ":\r\n" + reason, mtError, mbOK);
    return false;
}

bool LoadResBitmap(const std::string& moduleName, const std::string& resourceName, QWidget*, TBitmap& bitmap) {
    if (!moduleName.empty() || resourceName.empty()) return false;
    // The static initialiser registers the ":/bitmaps" path once per process.
    static const bool searchPathSet = [] {
        QDir::addSearchPath("bitmaps", ":/bitmaps");
        return true;
    }();
    (void)searchPathSet;
    int32_t number = 0;
    // A name that parses as an integer is looked up by that integer's IntToStr form.
    std::string name = TryStrToInt(resourceName, number) ? IntToStr(number) : resourceName;
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos || name == "..") return false;
    // The name is tried as given, then upper-cased; the first file that opens decides the result,
    // and a decoding failure answers False without trying the other spelling.
    for (const std::string& candidate : {name, AnsiUpperCase(name)}) {
        QFile f(QStringLiteral("bitmaps:") + ToQString(candidate) + QStringLiteral(".bmp"));
        if (!f.open(QIODevice::ReadOnly)) continue;
        QByteArray data = f.readAll();
        TByteSpan bytes(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size()));
        try {
            // Data starting with "BM" is a whole BMP file; anything else is decoded as a bare DIB
            // without a file header.
            bitmap = bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M' ? DecodeBMP(bytes) : DecodeDIB(bytes);
            return true;
        } catch (const Exception&) {
            return false;
        }
    }
    return false;
}

// E.g. "dir/Logo.big.bmp" gives "Logo"; the 64-character cut happens before the dot search.
std::string ResourceNameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    name = name.substr(0, 64);
    size_t dot = name.find('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

// Each tag is found at its first occurrence anywhere in text; with "/a|xy/b|" and tags "/a|",
// "/b|" the value is "xy".
bool GetTaggedField(std::string& value, const std::string& text, const std::string& tag, const std::string& nextTag) {
    size_t a = text.find(tag);
    size_t b = text.find(nextTag);
    if (a == std::string::npos || b == std::string::npos) return false;
    size_t start = a + tag.size();
    value = b > start ? text.substr(start, b - start) : std::string();
    return true;
}

namespace {
TFontStyles StyleFrom(const std::string& v) {
    // The first four characters are flags for bold, italic, underline and strike-out; "1010" gives
    // bold and underline, and only '1' sets a style.
    static const TFontStyle order[4] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
    TFontStyles s = 0;
    for (size_t i = 0; i < 4 && i < v.size(); ++i)
        if (v[i] == '1') s |= order[i];
    return s;
}
}  // namespace

bool ReadScrollMessage(const std::string& fileName, TFont& font, int& speed, std::string& text, TColor& background) {
    if (!FileExists(fileName)) return false;
    const std::string all = ReadFileBytes(fileName);
    // When a field's tag or the tag after it is missing, a fixed default is set, while a present
    // but empty field leaves the caller's value; /fs| has no default, and a found /ft| field
    // always replaces the style, clearing it when empty.
    std::string v;
    // Each field runs to the next tag in this order.
    if (!GetTaggedField(v, all, "/fc|", "/fh|")) font.Color = 255;
    else if (!v.empty()) font.Color = StrToInt(v);
    if (!GetTaggedField(v, all, "/fh|", "/fn|")) font.Height = -13;
    else if (!v.empty()) font.Height = StrToInt(v);
    if (!GetTaggedField(v, all, "/fn|", "/fs|")) font.Name = "SYSTEM";
    else if (!v.empty()) font.Name = v;
    if (GetTaggedField(v, all, "/fs|", "/ft|") && !v.empty()) font.SetSize(StrToInt(v));
    if (GetTaggedField(v, all, "/ft|", "/bc|")) font.Style = StyleFrom(v);
    if (!GetTaggedField(v, all, "/bc|", "/sp|")) background = 128;
    else if (!v.empty()) background = StrToInt(v);
    if (!GetTaggedField(v, all, "/sp|", "/sm|")) speed = 1;
    else if (!v.empty()) speed = StrToInt(v);
    if (!GetTaggedField(v, all, "/sm|", "/eo|")) text = " Invallid message format ! ";
    else if (!v.empty()) text = v;
    return true;
}

bool ReadMessageList(const std::string& fileName, TFont& font, int& speed, TStringList& list, TColor& background) {
    if (!FileExists(fileName)) return false;
    list.Clear();
    std::string all = ReadFileBytes(fileName);
    // Text past the first 65527 bytes is dropped before splitting into lines.
    if (all.size() > 65527) all.resize(65527);
    TStringList lines;
    lines.SetText(all);
    font.Color = StrToInt(lines[1]);
    font.Height = StrToInt(lines[2]);
    font.Name = lines[3];
    font.SetSize(StrToInt(lines[4]));
    font.Style = StyleFrom(lines[5]);
    background = StrToInt(lines[6]);
    speed = StrToInt(lines[7]);
    for (int i = 8; i < lines.Count(); ++i) list.Add(lines[i]);
    return true;
}
