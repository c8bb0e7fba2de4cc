/*
 * Gathers the program's small run-time helpers: printf-style formatting, exact integer arithmetic
 * and parsing, trimming and searching strings, splitting file names, and file access over POSIX
 * calls. The name functions work on text alone, with '/' as separator. ExpandFileName and
 * GetCurrentDir go through Qt's path handling and the PathToQ/PathFromQ conversions. ReadFileBytes
 * and WriteFileAtomic report failure by raising EStreamError subclasses that carry the system's
 * errno text, while the yes/no file calls return false. The functions share no state.
 */
#include "SysUtils.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Win1252.h"

void Abort() { throw EAbort(); }

std::string Fmt(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    va_list ap2;
    // The list is copied before the first pass because vsnprintf uses up a va_list; the sizing
    // pass with a null buffer returns the length without the terminator.
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    std::string r;
    if (n > 0) {
        // One extra byte holds the terminator that vsnprintf writes, and the next resize drops it;
        // a failing format (n < 0) or empty output gives "".
        r.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(r.data(), r.size(), format, ap2);
        r.resize(static_cast<size_t>(n));
    }
    va_end(ap2);
    return r;
}

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    // Widening before the multiply keeps the product exact: 100000 * 100000 would overflow 32 bits
    // but fits in 64.
    int64_t p = static_cast<int64_t>(a) * b;
    int64_t q = p / c, r = p % c;
    // round half away from zero
    int64_t absr2 = (r < 0 ? -r : r) * 2, absc = c < 0 ? -static_cast<int64_t>(c) : c;
    // Example: MulDiv(7, 3, 2) gives p = 21, q = 10, r = 1; 2·|r| = 2 ≥ |c| = 2 and the signs
    // agree, so q becomes 11. With a = -7 the quotient truncates to -10 and is moved to -11.
    if (absr2 >= absc) q += ((p < 0) != (c < 0)) ? -1 : 1;
    if (q > INT32_MAX || q < INT32_MIN) return -1;
    return static_cast<int32_t>(q);
}

// nearbyint follows the current floating-point rounding mode; under the default mode halves go to
// even, so 2.5 gives 2 and 3.5 gives 4.
int64_t Round(double x) { return static_cast<int64_t>(std::nearbyint(x)); }
int64_t Trunc(double x) { return static_cast<int64_t>(x); }

std::string IntToStr(int64_t v) { return std::to_string(v); }

// The '*' width sets only a minimum and longer values are not cut, so IntToHex(0x1234, 2) gives
// "1234".
std::string IntToHex(uint64_t v, int digits) { return Fmt("%0*llX", digits, static_cast<unsigned long long>(v)); }

bool TryStrToInt(std::string_view s, int32_t& out) {
    // Only spaces and tabs are skipped before the sign, and nothing may follow the digits, so
    // trailing blanks make the text invalid.
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Text that is only blanks, a sign or a prefix has no digits and is refused.
    if (i >= s.size()) return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        int d;
        char ch = s[i];
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (base == 16 && ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        else if (base == 16 && ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        else return false;
        v = v * base + d;
        // Bounding v after each digit keeps the 64-bit accumulator from overflowing. The decimal
        // limit is INT32_MAX + 1 so that "-2147483648" gets through here and is checked once the
        // sign is applied.
        if (v > (base == 16 ? int64_t(0xFFFFFFFF) : int64_t(INT32_MAX) + 1)) return false;
    }
    if (base == 16) {
        // hexadecimal text is taken as the 32-bit pattern it spells
        int32_t pat = static_cast<int32_t>(static_cast<uint32_t>(v));
        // Example: "$FFFFFFFF" gives pat = -1, and "-$FFFFFFFF" gives 1.
        out = neg ? -pat : pat;
        return true;
    }
    if (neg) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    out = static_cast<int32_t>(v);
    return true;
}

int32_t StrToInt(std::string_view s) {
    int32_t v;
    if (!TryStrToInt(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
    return v;
}

int32_t StrToIntDef(std::string_view s, int32_t def) {
    int32_t v;
    return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64Def(std::string_view s, int64_t def) {
    // Unlike TryStrToInt, this takes decimal only and trims blanks on both sides first. strtoll's
    // ERANGE rejects values beyond 64 bits, and any character left over makes it return def.
    std::string t = Trim(s);
    if (t.empty()) return def;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(t.c_str(), &end, 10);
    if (errno != 0 || *end != 0) return def;
    return v;
}

std::string TrimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
    return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

size_t Pos(std::string_view sub, std::string_view s) {
    // The 1-based result lets 0 mean absent, e.g. Pos("b", "abc") is 2; an empty sub counts as
    // absent.
    if (sub.empty()) return 0;
    size_t p = s.find(sub);
    return p == std::string_view::npos ? 0 : p + 1;
}

std::string StringReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
    if (from.empty()) return std::string(s);
    std::string r;
    size_t i = 0;
    for (;;) {
        size_t p = s.find(from, i);
        if (p == std::string_view::npos) break;
        r.append(s.substr(i, p - i));
        r.append(to);
        // Resuming after the match keeps inserted text from being scanned again: replacing "a"
        // with "aa" in "aa" gives "aaaa".
        i = p + from.size();
    }
    r.append(s.substr(i));
    return r;
}

std::string ExtractFilePath(std::string_view name) {
    // ExtractFilePath("/tmp/x.txt") is "/tmp/" while ExtractFileDir gives "/tmp"; with no '/' both
    // give "".
    size_t p = name.rfind('/');
    return p == std::string_view::npos ? std::string() : std::string(name.substr(0, p + 1));
}

std::string ExtractFileDir(std::string_view name) {
    size_t p = name.rfind('/');
    if (p == std::string_view::npos) return std::string();
    // A file directly under the root keeps "/" instead of an empty folder.
    if (p == 0) return "/";
    return std::string(name.substr(0, p));
}

std::string ExtractFileName(std::string_view name) {
    size_t p = name.rfind('/');
    return std::string(p == std::string_view::npos ? name : name.substr(p + 1));
}

std::string ExtractFileExt(std::string_view name) {
    size_t slash = name.rfind('/');
    size_t dot = name.rfind('.');
    // A dot inside a folder name, as in "/a.b/c", is not an extension. A leading dot does count,
    // so ".bashrc" has the extension ".bashrc".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::string();
    return std::string(name.substr(dot));
}

std::string ChangeFileExt(std::string_view name, std::string_view ext) {
    std::string e = ExtractFileExt(name);
    // With no extension the whole name is kept and ext appended: ChangeFileExt("a", ".txt") is
    // "a.txt".
    return std::string(name.substr(0, name.size() - e.size())) + std::string(ext);
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
    std::string r(path);
    // An empty path becomes "/".
    if (r.empty() || r.back() != '/') r.push_back('/');
    return r;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
    std::string r(path);
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    return r;
}

std::string ExpandFileName(std::string_view name) {
    QString q = PathToQ(std::string(name));
    // Relative names are resolved against the process's current folder, so the result changes
    // after SetCurrentDir.
    return PathFromQ(QDir::cleanPath(QDir::current().absoluteFilePath(q)));
}

bool SameFileExt(std::string_view a, std::string_view b) { return AnsiSameText(a, b); }

bool FileExists(const std::string& name) {
    struct stat st;
    // stat follows symbolic links, so a link is judged by what it points to and a broken link
    // counts as absent.
    return !name.empty() && ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& name) {
    struct stat st;
    return !name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(const std::string& name) { return ::unlink(name.c_str()) == 0; }

bool RenameFile(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

std::string GetCurrentDir() { return PathFromQ(QDir::currentPath()); }

bool SetCurrentDir(const std::string& dir) { return ::chdir(dir.c_str()) == 0; }

std::string ReadFileBytes(const std::string& name) {
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw EFOpenError("Cannot open file " + name + ". " + std::strerror(errno));
    // Read straight into a buffer of the file's size (one allocation, no copies); a file that
    // grows meanwhile is read to its end all the same.
    std::string r;
    struct stat st {};
    // Only a regular file of known size is presized; for pipes and special files every byte comes
    // through the side buffer.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) r.resize(static_cast<size_t>(st.st_size));
    size_t have = 0;
    char more[65536];
    for (;;) {
        // Once the presized part is full, further reads go to the stack buffer and are appended,
        // so a file that grew past its fstat size is still read to its end; the final resize trims
        // the string if the file shrank.
        const bool inPlace = have < r.size();
        ssize_t n = inPlace ? ::read(fd, r.data() + have, r.size() - have) : ::read(fd, more, sizeof more);
        if (n < 0) {
            // A read interrupted by a signal is retried, not reported.
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            throw EReadError("Cannot read file " + name + ". " + std::strerror(e));
        }
        if (n == 0) break;
        if (!inPlace) r.append(more, static_cast<size_t>(n));
        have += static_cast<size_t>(n);
    }
    ::close(fd);
    r.resize(have);
    return r;
}

void WriteFileAtomic(const std::string& name, std::string_view bytes, unsigned mode) {
    std::string dir = ExtractFilePath(name);
    // The temporary is a hidden ".name.XXXXXX" beside the target because rename replaces
    // atomically only within one file system. mkstemp rewrites the X's in place and creates the
    // file exclusively, so it needs the writable, zero-terminated copy built next.
    std::string tmpl = (dir.empty() ? std::string("./") : dir) + "." + ExtractFileName(name) + ".XXXXXX";
    std::vector<char> path(tmpl.begin(), tmpl.end());
    path.push_back(0);
    int fd = ::mkstemp(path.data());
    if (fd < 0) throw EFCreateError("Cannot create file " + name + ". " + std::strerror(errno));
    auto fail = [&](int e) {
        ::close(fd);
        ::unlink(path.data());
        throw EFCreateError("Cannot create file " + name + ". " + std::strerror(e));
    };
    // keep the mode of a file being replaced
    struct stat st;
    // An existing target's permission bits take precedence over mode. They are applied with
    // fchmod, which the process umask does not narrow.
    if (::stat(name.c_str(), &st) == 0) mode = st.st_mode & 07777;
    if (::fchmod(fd, mode) != 0) fail(errno);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        done += static_cast<size_t>(n);
    }
    // Flushing before the rename keeps a crash from leaving the name pointing at incomplete data.
    if (::fsync(fd) != 0) fail(errno);
    if (::close(fd) != 0) {
        int e = errno;
        ::unlink(path.data());
        throw EFCreateError("Cannot create file " + name + ". " + std::strerror(e));
    }
    // The old file is untouched until this rename succeeds, and each failure path up to here
    // removes the temporary.
    if (::rename(path.data(), name.c_str()) != 0) {
        int e = errno;
        ::unlink(path.data());
        throw EFCreateError("Cannot create file " + name + ". " + std::strerror(e));
    }
    // Syncing the folder makes the rename itself durable; a failure here is ignored because the
    // new file is already in place.
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}
