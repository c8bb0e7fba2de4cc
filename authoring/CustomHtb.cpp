/*
 * Reads and writes the custom button file's records. ReadCustomButtonRecords steps through the
 * bytes with a bounds-checked reader, stops at the first record that runs short or once the record
 * limit is reached, and reports which of the two happened. CustomButtonRecordBytes lays a record
 * out in the same order with the same little-endian lengths. Load and save wrap these with a file
 * read and an atomic write, turning exceptions into a false result.
 */
#include "CustomHtb.h"

#include <algorithm>
#include <cstdint>

#include "engine/Setup.h"
#include "platform/SysUtils.h"

namespace {

// Fixed width of the caption field: one length byte plus room for 255 characters, padded.
constexpr size_t kCaptionField = 256;

// A reader over the bytes that never steps past their end.
struct TRecordReader {
    std::string_view Data;
    size_t At = 0;

    size_t Left() const { return Data.size() - At; }
    bool Int32(int32_t& v) {
        if (Left() < 4) return false;
        uint32_t u = 0;
        // The byte at At is the lowest: 05 00 00 00 reads as 5, FF FF FF FF as -1.
        for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(Data[At + static_cast<size_t>(i)]);
        v = static_cast<int32_t>(u);
        At += 4;
        return true;
    }
    // A text of length n (none when n <= 0); false when n runs past the end.
    bool Text(int32_t n, std::string& out) {
        out.clear();
        if (n <= 0) return true;
        if (static_cast<size_t>(n) > Left()) return false;
        out.assign(Data.substr(At, static_cast<size_t>(n)));
        At += static_cast<size_t>(n);
        return true;
    }
};

void PutInt32(std::string& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    // Lowest byte first, the order Int32 reads back.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

}  // namespace

TCustomButtonFile ReadCustomButtonRecords(std::string_view bytes, size_t maxRecords) {
    TCustomButtonFile file;
    TRecordReader r{bytes};
    while (r.Left() > 0) {
        // The limit is checked before each record, so exactly maxRecords records with nothing
        // after them leave MoreRecords unset.
        if (file.Records.size() >= maxRecords) {
            file.MoreRecords = true;
            file.Problem = "it holds more than " + IntToStr(static_cast<int64_t>(maxRecords)) +
                           " buttons; only the first " + IntToStr(static_cast<int64_t>(maxRecords)) + " are shown";
            break;
        }
        TCustomButtonRecord rec;
        int32_t n1 = 0, n2 = 0;
        // All 256 caption bytes must be present before the length byte is used; L is at most 255,
        // so the caption never reaches past the field.
        bool whole = r.Left() >= kCaptionField;
        if (whole) {
            const auto len = static_cast<unsigned char>(bytes[r.At]);
            rec.Caption.assign(bytes.substr(r.At + 1, len));
            r.At += kCaptionField;
            whole = r.Int32(n1) && r.Text(n1, rec.StartTag) && r.Int32(n2) && r.Text(n2, rec.EndTag);
        }
        // The records before the broken one are kept; the problem text numbers buttons from 1.
        if (!whole) {
            file.Damaged = true;
            file.Problem = "button " + IntToStr(static_cast<int64_t>(file.Records.size() + 1)) +
                           " is cut short or has a length past the end of the file";
            break;
        }
        file.Records.push_back(std::move(rec));
    }
    return file;
}

std::string CustomButtonRecordBytes(const TCustomButtonRecord& record) {
    // Example: caption "B" with texts "<b>" and "</b>" gives 256 + 4 + 3 + 4 + 4 = 271 bytes.
    std::string out(kCaptionField, ' ');
    const size_t len = std::min<size_t>(record.Caption.size(), 255);
    out[0] = static_cast<char>(len);
    out.replace(1, len, record.Caption, 0, len);
    // Texts of 2 GB and more cannot be described by the format; they are cut at its limit.
    for (const std::string* text : {&record.StartTag, &record.EndTag}) {
        const size_t n = std::min<size_t>(text->size(), INT32_MAX);
        PutInt32(out, static_cast<int32_t>(n));
        out.append(*text, 0, n);
    }
    return out;
}

std::string CustomButtonFileBytes(const std::vector<TCustomButtonRecord>& records) {
    std::string out;
    for (const TCustomButtonRecord& r : records) out += CustomButtonRecordBytes(r);
    return out;
}

std::string CustomButtonFilePath() { return Setup::GetConfigDir() + "CUSTOM.HTB"; }

bool LoadCustomButtonFile(const std::string& path, TCustomButtonFile& file) {
    std::string bytes;
    try {
        bytes = ReadFileBytes(path);
    } catch (const Exception&) {
        // Any read failure leaves an empty result; damage found in bytes that were read is
        // reported in the file's flags and still returns true.
        file = TCustomButtonFile();
        return false;
    }
    file = ReadCustomButtonRecords(bytes);
    return true;
}

bool SaveCustomButtonFile(const std::string& path, const std::vector<TCustomButtonRecord>& records,
                          std::string& error) {
    try {
        WriteFileAtomic(path, CustomButtonFileBytes(records));
        return true;
    } catch (const Exception& e) {
        error = e.Message;
        return false;
    }
}
