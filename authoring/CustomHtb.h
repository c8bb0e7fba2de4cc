#pragma once
// "CUSTOM.HTB": the definitions of the custom tag buttons, kept in the configuration folder.
// The file is a run of records with no header and no count, integers little-endian:
//   256 bytes  caption: byte 0 its length L (0..255), bytes 1..L its characters, blanks after;
//   4 bytes    N1, the length of the opening text (signed; none follows when N1 <= 0);
//   N1 bytes   the opening text, no terminator;
//   4 bytes    N2, the length of the closing text (signed);
//   N2 bytes   the closing text.
// Reading trusts no length: a record that claims more bytes than the file has left is damage,
// and the records before it are all that is read.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct TCustomButtonRecord {
    std::string Caption;   // at most 255 characters are written
    std::string StartTag;  // the opening text
    std::string EndTag;    // the closing text; empty when the button only inserts
    bool operator==(const TCustomButtonRecord&) const = default;
};

// The most records a load makes buttons of.
constexpr size_t kMaxCustomButtons = 50;

// What a read found.
struct TCustomButtonFile {
    std::vector<TCustomButtonRecord> Records;  // the whole records, at most the maximum asked
    bool Damaged = false;      // the data ends inside a record or a length runs past its end
    bool MoreRecords = false;  // data is left after the maximum number of records
    std::string Problem;       // what is wrong, for the user; empty when nothing is
    // True when saving the records read would lose something of the file.
    bool SaveLoses() const { return Damaged || MoreRecords; }
};

// Reads at most maxRecords records from the bytes of a file.
TCustomButtonFile ReadCustomButtonRecords(std::string_view bytes, size_t maxRecords = kMaxCustomButtons);
// The bytes of one record; a caption longer than 255 characters is cut to its first 255.
std::string CustomButtonRecordBytes(const TCustomButtonRecord& record);
// The bytes of a whole file.
std::string CustomButtonFileBytes(const std::vector<TCustomButtonRecord>& records);

// The file's place: the configuration folder + "CUSTOM.HTB".
std::string CustomButtonFilePath();
// Reads the file; false when it cannot be opened (a missing file is no error: no buttons).
bool LoadCustomButtonFile(const std::string& path, TCustomButtonFile& file);
// Replaces the file atomically with the records; on failure the old file stays whole and error
// says why.
bool SaveCustomButtonFile(const std::string& path, const std::vector<TCustomButtonRecord>& records,
                          std::string& error);
