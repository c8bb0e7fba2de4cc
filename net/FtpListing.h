#pragma once
// Remote folder listings: one line of a UNIX long listing (as LIST gives it) read into a record,
// and the cache of the listings the FTP window has shown during its life.

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Classes.h"

struct TUNIXFileInfo {
    char FType = 0;          // '-' file, 'd' folder, 'l' link, 'c', 'b' devices, others as found
    std::string Perm;        // the nine permission characters
    int Links = 0;
    std::string User, Group;
    int64_t Size = 0;
    QDateTime Date;          // invalid when the listing gave no valid date
    std::string FileName;    // may hold blanks
    std::string LinkTarget;  // of a symbolic link, else empty
};

// 1 to 12 for "Jan" to "Dec" (exact letter case); any other text gives 1.
int MonthFromName(const std::string& name);

// Reads one listing line into info (every field cleared first); ok is true only when the whole
// line was understood and the name is not empty. A "total" header fails. A time of day ("hh:mm")
// stands for this year, or the last one when its month lies after today's; a day that does not
// exist in its month (Feb 31) leaves Date invalid and the line still counts.
void ParseUnixListLine(const std::string& line, TUNIXFileInfo& info, bool& ok,
                       QDate today = QDate::currentDate());

// "Mar 03 1998" (English month names); "" for an invalid date.
std::string FormatListDate(const QDateTime& date);

// The listings of the folders visited, each in a file of a private temporary folder that is
// removed with the cache. A folder stored again replaces its earlier listing; folder names
// compare exactly (/Docs and /docs are two folders).
class TCacheManager {
public:
    TCacheManager();
    ~TCacheManager();
    TCacheManager(const TCacheManager&) = delete;
    TCacheManager& operator=(const TCacheManager&) = delete;

    // Stores a copy of lines for dirName; raises EFCreateError when the file cannot be written.
    void Add(const std::string& dirName, const TStringList& lines);
    // The file that holds the listing of dirName, or "".
    std::string Find(const std::string& dirName) const;
    // Forgets dirName's listing (a change made there makes it stale).
    void Remove(const std::string& dirName);
    int Count() const { return static_cast<int>(FDirs.size()); }
    // The private folder (ends in '/'); "" when none could be made.
    std::string Folder() const;

private:
    std::unique_ptr<QTemporaryDir> FTemp;
    std::vector<std::string> FDirs;   // folder names, in the order stored
    std::vector<std::string> FFiles;  // entry i holds the listing of FDirs[i]
    int FNext = 0;                    // number of the next file name
};
