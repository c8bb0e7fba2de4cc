/*
 * Reads lines of a UNIX long listing into TUNIXFileInfo records, formats listing dates, and keeps
 * a cache of listings stored as files in a temporary folder. ParseUnixListLine walks the line
 * column by column with NextToken: mode, links, user, group, size, month, day, and then a year or
 * a time. It takes the rest of the line as the name and splits a link target off at " -> ".
 * TCacheManager keeps FDirs and FFiles as parallel vectors that must stay index-matched. FNext
 * only grows, so a removed folder's file name is never handed out again.
 */
#include "FtpListing.h"

#include "platform/SysUtils.h"

namespace {

// Shared by MonthFromName and FormatListDate; the index is the month minus one.
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The next token from pos: blanks and tabs skipped, then everything up to the next blank, tab or
// the end; control characters inside it are dropped.
std::string NextToken(const std::string& line, size_t& pos) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    std::string token;
    // Bytes below 0x20 are skipped but do not end the token, so a token made only of them comes
    // back empty while pos still moves past it.
    for (; pos < line.size() && !IsBlank(line[pos]); ++pos)
        if (static_cast<unsigned char>(line[pos]) >= 0x20) token += line[pos];
    return token;
}

// Falls back to def whenever TryStrToInt rejects the text, including the empty token read at the
// end of a short line.
int IntOr(const std::string& text, int def) {
    int32_t v = 0;
    return TryStrToInt(text, v) ? v : def;
}

}  // namespace

int MonthFromName(const std::string& name) {
    for (int i = 0; i < 12; ++i)
        if (name == kMonths[i]) return i + 1;
    // An unknown name maps to January instead of failing, so the line can still yield a date.
    return 1;
}

void ParseUnixListLine(const std::string& line, TUNIXFileInfo& info, bool& ok, QDate today) {
    // Reset first, so a reused record never keeps fields from an earlier line when this returns
    // early.
    info = TUNIXFileInfo{};
    ok = false;
    if (line.empty()) return;
    size_t pos = 0;
    const std::string mode = NextToken(line, pos);
    // A mode such as -rw-r--r-- is ten characters: the type letter, then nine permission letters.
    if (mode.size() != 10) return;  // also the "total" header
    info.FType = mode[0];
    info.Perm = mode.substr(1);
    info.Links = IntOr(NextToken(line, pos), 0);
    info.User = NextToken(line, pos);
    info.Group = NextToken(line, pos);
    info.Size = StrToInt64Def(NextToken(line, pos), 0);
    const int month = MonthFromName(NextToken(line, pos));
    const int day = IntOr(NextToken(line, pos), 1);
    const std::string when = NextToken(line, pos);
    int year = 1970, hour = 0, minute = 0;
    // A ':' as the third character marks the hh:mm form; anything else in this column is read as a
    // year, or 1970 if it is not a number.
    if (when.size() >= 3 && when[2] == ':') {
        // Only exactly five characters are accepted, so "12:345" leaves ok false while the fields
        // already read stay filled.
        if (when.size() != 5) return;
        hour = IntOr(when.substr(0, 2), 0);
        minute = IntOr(when.substr(3, 2), 0);
        // With today in March, a listed month of Nov gives last year; Feb or Mar gives this year.
        year = today.year() - (month > today.month() ? 1 : 0);
    } else {
        year = IntOr(when, 1970);
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute);
    if (date.isValid() && time.isValid()) info.Date = QDateTime(date, time);
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    info.FileName = line.substr(pos);
    // The first " -> " splits the text: "a -> b" gives FileName "a" and LinkTarget "b".
    const size_t arrow = info.FileName.find(" -> ");
    if (arrow != std::string::npos) {
        info.LinkTarget = info.FileName.substr(arrow + 4);
        info.FileName.resize(arrow);
    }
    ok = !info.FileName.empty();
}

std::string FormatListDate(const QDateTime& date) {
    if (!date.isValid()) return {};
    const QDate d = date.date();
    // Invalid dates returned above, so month() is 1 to 12 here and the table index stays in range.
    return Fmt("%s %02d %04d", kMonths[d.month() - 1], d.day(), d.year());
}

TCacheManager::TCacheManager() : FTemp(std::make_unique<QTemporaryDir>()) {}

TCacheManager::~TCacheManager() = default;

std::string TCacheManager::Folder() const {
    if (!FTemp->isValid()) return {};
    return IncludeTrailingPathDelimiter(FTemp->path().toStdString());
}

void TCacheManager::Add(const std::string& dirName, const TStringList& lines) {
    const std::string folder = Folder();
    // Checked before anything is written, so no entry is added when the temporary folder is
    // missing.
    if (folder.empty()) throw EFCreateError("Cannot create the listing cache folder");
    // Storing a known folder again rewrites its existing file; FDirs, FFiles and FNext stay
    // unchanged.
    for (size_t i = 0; i < FDirs.size(); ++i)
        if (FDirs[i] == dirName) {
            lines.SaveToFile(FFiles[i]);
            return;
        }
    // Six-digit zero padding: FNext 7 gives "ca000007".
    const std::string file = folder + Fmt("ca%6.6d", FNext);
    // Written before FNext and the vectors change, so a throw from SaveToFile leaves the cache as
    // it was.
    lines.SaveToFile(file);
    ++FNext;
    FDirs.push_back(dirName);
    FFiles.push_back(file);
}

std::string TCacheManager::Find(const std::string& dirName) const {
    for (size_t i = 0; i < FDirs.size(); ++i)
        if (FDirs[i] == dirName) return FFiles[i];
    return {};
}

void TCacheManager::Remove(const std::string& dirName) {
    for (size_t i = 0; i < FDirs.size(); ++i)
        if (FDirs[i] == dirName) {
            // The file and both vector entries go together, keeping FDirs and FFiles
            // index-matched.
            DeleteFile(FFiles[i]);
            FDirs.erase(FDirs.begin() + static_cast<std::ptrdiff_t>(i));
            FFiles.erase(FFiles.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}
