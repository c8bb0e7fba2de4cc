/*
 * Implements a string list with attached object pointers, plus byte streams over memory and files.
 * TStringList keeps its items in a vector. When the list is sorted, AddObject places each string
 * with the binary search in Find, the duplicate policy decides what a repeated string does, and
 * Put, Insert and InsertObject are refused. Each change is wrapped in Changing and Changed, which
 * fire OnChanging and OnChange only outside a BeginUpdate/EndUpdate pair, so a batch operation
 * fires one pair. TStream builds size queries, exact-size reads and writes, and copying on the
 * virtual Read, Write and Seek that TMemoryStream and TFileStream supply.
 */
#include "Classes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "Win1252.h"

TStringList::TStringList(std::initializer_list<std::string> items) {
    for (const auto& s : items) Add(s);
}

const std::string& TStringList::Get(int i) const {
    if (i < 0 || i >= Count()) throw EStringListError(Fmt("List index out of bounds (%d)", i));
    return FItems[static_cast<size_t>(i)].S;
}

void TStringList::Put(int i, const std::string& s) {
    if (FSorted) throw EStringListError("Operation not allowed on sorted string list");
    if (i < 0 || i >= Count()) throw EStringListError(Fmt("List index out of bounds (%d)", i));
    Changing();
    FItems[static_cast<size_t>(i)].S = s;
    Changed();
}

TObject* TStringList::GetObject(int i) const {
    if (i < 0 || i >= Count()) throw EStringListError(Fmt("List index out of bounds (%d)", i));
    return FItems[static_cast<size_t>(i)].Obj;
}

void TStringList::PutObject(int i, TObject* obj) {
    if (i < 0 || i >= Count()) throw EStringListError(Fmt("List index out of bounds (%d)", i));
    Changing();
    FItems[static_cast<size_t>(i)].Obj = obj;
    Changed();
}

// Every search, Find and Sort go through this comparison, which is why SetCaseSensitive resorts a
// sorted list.
int TStringList::Compare(std::string_view a, std::string_view b) const {
    return FCaseSensitive ? CompareStr(a, b) : AnsiCompareText(a, b);
}

int TStringList::Add(const std::string& s) { return AddObject(s, nullptr); }

// Unsorted lists append. Sorted lists insert at the index Find gives, so adding b to a,c inserts
// it at 1. With dupAccept a repeated string goes before its equals, since Find then returns the
// first of them.
int TStringList::AddObject(const std::string& s, TObject* obj) {
    int index = Count();
    if (FSorted) {
        if (Find(s, index)) {
            if (FDuplicates == dupIgnore) return index;
            if (FDuplicates == dupError) throw EStringListError("String list does not allow duplicates");
        }
    }
    Changing();
    FItems.insert(FItems.begin() + index, Item{s, obj});
    Changed();
    return index;
}

void TStringList::AddStrings(const TStringList& other) {
    BeginUpdate();
    // Each item goes through AddObject so that a sorted list places it; listeners get one
    // notification pair.
    for (int i = 0; i < other.Count(); ++i) AddObject(other.Get(i), other.GetObject(i));
    EndUpdate();
}

void TStringList::Insert(int index, const std::string& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const std::string& s, TObject* obj) {
    if (FSorted) throw EStringListError("Operation not allowed on sorted string list");
    if (index < 0 || index > Count()) throw EStringListError(Fmt("List index out of bounds (%d)", index));
    Changing();
    FItems.insert(FItems.begin() + index, Item{s, obj});
    Changed();
}

void TStringList::Delete(int index) {
    if (index < 0 || index >= Count()) throw EStringListError(Fmt("List index out of bounds (%d)", index));
    Changing();
    FItems.erase(FItems.begin() + index);
    Changed();
}

void TStringList::Clear() {
    if (FItems.empty()) return;
    Changing();
    FItems.clear();
    Changed();
}

void TStringList::Exchange(int a, int b) {
    if (a < 0 || a >= Count()) throw EStringListError(Fmt("List index out of bounds (%d)", a));
    if (b < 0 || b >= Count()) throw EStringListError(Fmt("List index out of bounds (%d)", b));
    Changing();
    std::swap(FItems[static_cast<size_t>(a)], FItems[static_cast<size_t>(b)]);
    Changed();
}

void TStringList::Move(int from, int to) {
    if (from == to) return;
    if (from < 0 || from >= Count()) throw EStringListError(Fmt("List index out of bounds (%d)", from));
    if (to < 0 || to >= Count()) throw EStringListError(Fmt("List index out of bounds (%d)", to));
    Changing();
    // Inserting into the shortened vector leaves the item at index to: Move(0,2) on a,b,c gives
    // b,c,a.
    Item it = FItems[static_cast<size_t>(from)];
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + to, it);
    Changed();
}

void TStringList::Assign(const TStringList& other) {
    if (&other == this) return;
    BeginUpdate();
    Clear();
    for (int i = 0; i < other.Count(); ++i) {
        Changing();
        // Items are appended without the sorted insert or the duplicate check, then sorted once,
        // so repeated strings in other are kept.
        FItems.push_back(Item{other.Get(i), other.GetObject(i)});
    }
    if (FSorted) Sort();
    EndUpdate();
}

int TStringList::IndexOf(std::string_view s) const {
    if (FSorted) {
        int i;
        // Sorted lists use the binary search; unsorted ones scan from the front.
        return Find(s, i) ? i : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (Compare(FItems[static_cast<size_t>(i)].S, s) == 0) return i;
    return -1;
}

int TStringList::IndexOfName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        const std::string& s = FItems[static_cast<size_t>(i)].S;
        size_t p = s.find('=');
        if (p != std::string::npos && Compare(std::string_view(s).substr(0, p), name) == 0) return i;
    }
    return -1;
}

int TStringList::IndexOfObject(const TObject* obj) const {
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<size_t>(i)].Obj == obj) return i;
    return -1;
}

// A binary search that leaves index where s belongs; it is valid only on a list sorted by Compare.
// For a,c,e and d, mid 1 (c) sets lo to 2 and mid 2 (e) sets hi to 1, giving index 2 and false. On
// a match with dupAccept the search keeps narrowing leftwards, so index is the first equal item;
// otherwise it stops at the match it hit.
bool TStringList::Find(std::string_view s, int& index) const {
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = Compare(FItems[static_cast<size_t>(mid)].S, s);
        if (c < 0) lo = mid + 1;
        else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                if (FDuplicates != dupAccept) lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

void TStringList::Sort() {
    Changing();
    std::stable_sort(FItems.begin(), FItems.end(), [this](const Item& a, const Item& b) { return Compare(a.S, b.S) < 0; });
    Changed();
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare) {
    // sort a permutation, since the comparison looks items up by index
    std::vector<int> order(FItems.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // The comparison sees the list unchanged throughout, since items move only in the swap below.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(FItems.size());
    for (int i : order) sorted.push_back(FItems[static_cast<size_t>(i)]);
    Changing();
    FItems.swap(sorted);
    Changed();
}

void TStringList::SetSorted(bool v) {
    if (v == FSorted) return;
    // Sorting happens before the flag is set; turning sorting off keeps the current order.
    if (v) Sort();
    FSorted = v;
}

void TStringList::SetCaseSensitive(bool v) {
    if (v == FCaseSensitive) return;
    FCaseSensitive = v;
    if (FSorted) Sort();
}

std::string TStringList::Names(int i) const {
    const std::string& s = Get(i);
    size_t p = s.find('=');
    return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStringList::ValueFromIndex(int i) const {
    const std::string& s = Get(i);
    size_t p = s.find('=');
    return p == std::string::npos ? std::string() : s.substr(p + 1);
}

std::string TStringList::Values(std::string_view name) const {
    int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValue(std::string_view name, const std::string& value) {
    int i = IndexOfName(name);
    // An empty value removes the pair. Setting Port to 21 on Host=x appends Port=21. In a sorted
    // list the line is deleted and added again, because Put refuses sorted lists.
    if (value.empty()) {
        if (i >= 0) Delete(i);
        return;
    }
    std::string line = std::string(name) + "=" + value;
    if (i < 0) Add(line);
    else if (FSorted) {
        Delete(i);
        Add(line);
    } else Put(i, line);
}

// Every line, the last one included, ends in CRLF, so SetText of the result gives back the same
// items.
std::string TStringList::Text() const {
    std::string r;
    for (const auto& it : FItems) {
        r += it.S;
        r += "\r\n";
    }
    return r;
}

// Lines may end in CRLF, LF or a lone CR, and a blank line gives an empty item. So a LF LF b gives
// a, an empty item and b, while a trailing break adds nothing.
void TStringList::SetText(std::string_view text) {
    BeginUpdate();
    Clear();
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
        Add(std::string(text.substr(start, i - start)));
        if (i < text.size() && text[i] == '\r') ++i;
        if (i < text.size() && text[i] == '\n') ++i;
    }
    EndUpdate();
}

std::string TStringList::CommaText() const {
    // A single empty item is written as two quotes so that it differs from an empty list. Items
    // holding a blank, a control character, a quote or a comma are quoted, with inner quotes
    // doubled: a b and x give "a b",x.
    if (Count() == 1 && FItems[0].S.empty()) return "\"\"";
    std::string r;
    for (size_t k = 0; k < FItems.size(); ++k) {
        const std::string& s = FItems[k].S;
        bool quote = s.empty() ? false : false;
        for (char ch : s)
            if (static_cast<unsigned char>(ch) <= ' ' || ch == '"' || ch == ',') quote = true;
        if (k) r += ',';
        if (quote) {
            r += '"';
            for (char ch : s) {
                if (ch == '"') r += '"';
                r += ch;
            }
            r += '"';
        } else r += s;
    }
    return r;
}

// Unquoted items end at a blank or a comma, quoted items take a doubled quote as one quote, and a
// NUL ends the text. The text  a, "b ""c""" ,d gives a, b "c" and d; a,,b gives a, an empty item
// and b; and a b gives two items.
void TStringList::SetCommaText(std::string_view text) {
    BeginUpdate();
    Clear();
    size_t i = 0, n = text.size();
    auto blank = [&](size_t k) { return k < n && text[k] != 0 && static_cast<unsigned char>(text[k]) <= ' '; };
    while (blank(i)) ++i;
    while (i < n) {
        std::string s;
        if (text[i] == '"') {
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        s += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                s += text[i++];
            }
        } else {
            size_t start = i;
            while (i < n && static_cast<unsigned char>(text[i]) > ' ' && text[i] != ',') ++i;
            s.assign(text.substr(start, i - start));
        }
        Add(s);
        while (blank(i)) ++i;
        if (i < n && text[i] == ',') {
            // a separator that ends the text stands before an empty last string
            if (i + 1 == n || text[i + 1] == 0) Add("");
            do ++i;
            while (blank(i));
        } else if (i < n && !blank(i) && text[i] != '"') {
            // a character that is neither separator nor blank: carry on with the next item
        }
        if (i < n && text[i] == 0) break;
    }
    EndUpdate();
}

void TStringList::LoadFromFile(const std::string& fileName) { SetText(ReadFileBytes(fileName)); }

void TStringList::SaveToFile(const std::string& fileName) const { WriteFileAtomic(fileName, Text()); }

// Only the outermost BeginUpdate fires OnChanging and only the matching EndUpdate fires OnChange;
// each handler gets a null sender.
void TStringList::BeginUpdate() {
    if (FUpdateCount++ == 0 && OnChanging) OnChanging(nullptr);
}

void TStringList::EndUpdate() {
    if (--FUpdateCount == 0 && OnChange) OnChange(nullptr);
}

void TStringList::Changing() {
    if (FUpdateCount == 0 && OnChanging) OnChanging(nullptr);
}

void TStringList::Changed() {
    if (FUpdateCount == 0 && OnChange) OnChange(nullptr);
}

std::vector<std::string> TStringList::ToVector() const {
    std::vector<std::string> r;
    r.reserve(FItems.size());
    for (const auto& it : FItems) r.push_back(it.S);
    return r;
}

// Compares only the strings and their order, case-sensitively; attached objects are ignored.
bool TStringList::operator==(const TStringList& o) const { return ToVector() == o.ToVector(); }

// ---- streams ----

int64_t TStream::Size() {
    // Works for any stream by seeking to the end and back, leaving the position as it was.
    int64_t pos = Seek(0, soFromCurrent);
    int64_t end = Seek(0, soFromEnd);
    Seek(pos, soFromBeginning);
    return end;
}

void TStream::SetSize(int64_t) { throw EStreamError("Stream size cannot be changed"); }

void TStream::ReadBuffer(void* buffer, int64_t count) {
    // A count of 0 succeeds without calling Read; a short read raises EReadError.
    if (count < 0 || (count != 0 && Read(buffer, count) != count)) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count < 0 || (count != 0 && Write(buffer, count) != count)) throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    // A count of 0 copies the whole source from its start, in chunks of at most 61440 bytes.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    int64_t done = 0;
    char buf[61440];
    while (done < count) {
        int64_t n = std::min<int64_t>(count - done, sizeof buf);
        source.ReadBuffer(buf, n);
        WriteBuffer(buf, n);
        done += n;
    }
    return done;
}

std::string TStream::ReadString(int64_t count) {
    std::string r;
    if (count <= 0) return r;
    r.resize(static_cast<size_t>(count));
    // A stream that ends early gives a shorter string, not an error.
    int64_t n = Read(r.data(), count);
    r.resize(static_cast<size_t>(n < 0 ? 0 : n));
    return r;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    if (count <= 0 || FPos >= Size()) return 0;
    int64_t n = std::min<int64_t>(count, Size() - FPos);
    std::memcpy(buffer, FData.data() + FPos, static_cast<size_t>(n));
    FPos += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    if (FPos == Size()) {
        // Appending: no zero fill of the new bytes before they are copied in.
        FData.append(static_cast<const char*>(buffer), static_cast<size_t>(count));
        FPos += count;
        return count;
    }
    // A write after a seek past the end zero-fills the gap: size 10, position 15 and 3 bytes give
    // size 18, with bytes 10 to 14 zero.
    if (FPos + count > Size()) FData.resize(static_cast<size_t>(FPos + count));
    std::memcpy(FData.data() + FPos, buffer, static_cast<size_t>(count));
    FPos += count;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = origin == soFromBeginning ? 0 : origin == soFromCurrent ? FPos : Size();
    int64_t p = base + offset;
    // Positions below 0 are clamped to 0; positions past the end are kept, and Read returns 0
    // there.
    if (p < 0) p = 0;
    FPos = p;
    return FPos;
}

void TMemoryStream::SetSize(int64_t size) {
    FData.resize(static_cast<size_t>(size < 0 ? 0 : size));
    // Shrinking pulls the position back to the new end.
    if (FPos > Size()) FPos = Size();
}

void TMemoryStream::Clear() {
    FData.clear();
    FPos = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    FData = ReadFileBytes(fileName);
    FPos = 0;
}

void TMemoryStream::SaveToFile(const std::string& fileName) { WriteFileAtomic(fileName, FData); }

void TMemoryStream::LoadFromStream(TStream& s) {
    // The whole source is read from its start, whatever its current position.
    s.SetPosition(0);
    int64_t n = s.Size();
    FData.assign(static_cast<size_t>(n), '\0');
    s.ReadBuffer(FData.data(), n);
    FPos = 0;
}

void TMemoryStream::SaveToStream(TStream& s) { s.WriteBuffer(FData.data(), Size()); }

TFileStream::TFileStream(const std::string& fileName, unsigned mode) : FFileName(fileName) {
    if (mode == fmCreate) {
        // fmCreate creates or truncates the file for reading and writing; other modes take the
        // access from the low 2 bits.
        FHandle = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (FHandle < 0) throw EFCreateError("Cannot create file " + fileName + ". " + std::strerror(errno));
    } else {
        int flags = (mode & 3) == fmOpenWrite ? O_WRONLY : (mode & 3) == fmOpenReadWrite ? O_RDWR : O_RDONLY;
        FHandle = ::open(fileName.c_str(), flags | O_CLOEXEC);
        if (FHandle < 0) throw EFOpenError("Cannot open file " + fileName + ". " + std::strerror(errno));
    }
}

TFileStream::~TFileStream() {
    if (FHandle >= 0) ::close(FHandle);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
    int64_t done = 0;
    while (done < count) {
        ssize_t n = ::read(FHandle, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
        // Retries after a signal and stops at end of file or on an error, so a count short of the
        // request is what ReadBuffer reports as a failure.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    int64_t done = 0;
    while (done < count) {
        ssize_t n = ::write(FHandle, static_cast<const char*>(buffer) + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    int whence = origin == soFromBeginning ? SEEK_SET : origin == soFromCurrent ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(FHandle, static_cast<off_t>(offset), whence);
    return r < 0 ? -1 : static_cast<int64_t>(r);
}

void TFileStream::SetSize(int64_t size) {
    if (::ftruncate(FHandle, static_cast<off_t>(size)) != 0) throw EStreamError("Stream size cannot be changed");
}
