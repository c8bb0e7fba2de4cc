#pragma once
// Exceptions and the small run-time helpers that every folder uses.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

// Root of every exception the program raises on purpose. An exception that reaches the event
// loop is shown in an error box with its Message and the loop goes on.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }
    std::string Message;
};

// Cancels an operation without a message.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

class EConvertError : public Exception { using Exception::Exception; };
class EStreamError : public Exception { using Exception::Exception; };
class EReadError : public EStreamError { using EStreamError::EStreamError; };
class EWriteError : public EStreamError { using EStreamError::EStreamError; };
class EFOpenError : public EStreamError { using EStreamError::EStreamError; };
class EFCreateError : public EStreamError { using EStreamError::EStreamError; };
class EStringListError : public Exception { using Exception::Exception; };
class EListError : public Exception { using Exception::Exception; };
class EOutOfResources : public Exception { using Exception::Exception; };
class EInvalidOperation : public Exception { using Exception::Exception; };
class EParseError : public Exception { using Exception::Exception; };

[[noreturn]] void Abort();

// printf-style formatting into a std::string.
std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));

// a * b / c with the 64-bit product, rounded to the nearest integer, halves away from zero;
// -1 when c is 0 or the result does not fit in 32 bits (as the Windows call).
int32_t MulDiv(int32_t a, int32_t b, int32_t c);
// Rounds to the nearest integer, halves to even (banker's rounding), as the class library.
int64_t Round(double x);
// Truncates toward zero.
int64_t Trunc(double x);

std::string IntToStr(int64_t v);
std::string IntToHex(uint64_t v, int digits);
// Decimal, or hexadecimal after '$' or "0x"; leading blanks and a sign allowed.
// StrToInt raises EConvertError "'<text>' is not a valid integer value".
int32_t StrToInt(std::string_view s);
int32_t StrToIntDef(std::string_view s, int32_t def);
bool TryStrToInt(std::string_view s, int32_t& out);
int64_t StrToInt64Def(std::string_view s, int64_t def);

// Blanks here are every character up to and including ' ' (control characters too).
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
// 1-based position of sub in s, 0 when absent.
size_t Pos(std::string_view sub, std::string_view s);
// Every occurrence of from replaced, left to right; replaced text is never scanned again and an
// empty from changes nothing.
std::string StringReplaceAll(std::string_view s, std::string_view from, std::string_view to);

// File names in the Linux form: '/' separates folders; an extension is the part from the last
// '.' of the last component.
std::string ExtractFilePath(std::string_view name);   // up to and including the last '/'
std::string ExtractFileDir(std::string_view name);    // without the final '/' (unless the root)
std::string ExtractFileName(std::string_view name);
std::string ExtractFileExt(std::string_view name);    // with the dot; "" when none
std::string ChangeFileExt(std::string_view name, std::string_view ext);
std::string IncludeTrailingPathDelimiter(std::string_view path);
std::string ExcludeTrailingPathDelimiter(std::string_view path);
std::string ExpandFileName(std::string_view name);    // absolute, "." and ".." folded
bool SameFileExt(std::string_view a, std::string_view b);  // without regard to case
bool FileExists(const std::string& name);             // a file, not a folder
bool DirectoryExists(const std::string& name);
bool DeleteFile(const std::string& name);
bool RenameFile(const std::string& from, const std::string& to);
std::string GetCurrentDir();
bool SetCurrentDir(const std::string& dir);

// Reads a whole file; raises EFOpenError "Cannot open file <name>" when it cannot.
std::string ReadFileBytes(const std::string& name);
// Replaces a file atomically with the given bytes (temporary file in the same folder, flushed to
// disk, renamed over the old one). On failure the old file is left whole and the call raises
// EFCreateError naming the file and the system's reason.
void WriteFileAtomic(const std::string& name, std::string_view bytes, unsigned mode = 0644);
