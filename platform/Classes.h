#pragma once
// String lists, streams and the event types shared by every folder.

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "SysUtils.h"

// Every sender of an event is a QObject; plain model objects pass nullptr or themselves.
using TObject = QObject;
using TNotifyEvent = std::function<void(TObject* Sender)>;

enum TDuplicates { dupIgnore, dupAccept, dupError };

// A list of strings, each with an associated object pointer.
// - Unsorted by default; with Sorted the list keeps itself in case-free Windows-1252 order and
//   Add finds the place (Duplicates decides what happens to an equal string).
// - IndexOf, IndexOfName and Values compare without regard to case unless CaseSensitive.
// - Text joins the strings with CR LF after each; setting it splits at CR LF, CR or LF.
// - Objects are not owned.
class TStringList {
public:
    TStringList() = default;
    TStringList(std::initializer_list<std::string> items);
    virtual ~TStringList() = default;

    int Count() const { return static_cast<int>(FItems.size()); }
    const std::string& operator[](int i) const { return Get(i); }
    const std::string& Get(int i) const;   // raises EStringListError "List index out of bounds (i)"
    void Put(int i, const std::string& s);  // not allowed on a sorted list
    TObject* GetObject(int i) const;
    void PutObject(int i, TObject* obj);
    intptr_t GetTag(int i) const { return reinterpret_cast<intptr_t>(GetObject(i)); }

    int Add(const std::string& s);
    int AddObject(const std::string& s, TObject* obj);
    void AddStrings(const TStringList& other);
    void Append(const std::string& s) { Add(s); }
    void Insert(int index, const std::string& s);
    void InsertObject(int index, const std::string& s, TObject* obj);
    void Delete(int index);
    void Clear();
    void Exchange(int a, int b);
    void Move(int from, int to);
    void Assign(const TStringList& other);

    int IndexOf(std::string_view s) const;
    int IndexOfName(std::string_view name) const;
    int IndexOfObject(const TObject* obj) const;
    // Binary search of a sorted list: true and the index when found, else false and the index
    // where the string would go.
    bool Find(std::string_view s, int& index) const;
    void Sort();
    void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool v);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates d) { FDuplicates = d; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool v);

    // "name=value" lines.
    std::string Names(int i) const;
    std::string ValueFromIndex(int i) const;
    std::string Values(std::string_view name) const;
    void SetValue(std::string_view name, const std::string& value);  // "" deletes the line

    std::string Text() const;
    void SetText(std::string_view text);
    std::string CommaText() const;
    void SetCommaText(std::string_view text);

    // Raises EFOpenError / EFCreateError; saving is atomic and writes CR LF line ends.
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

    void BeginUpdate();
    void EndUpdate();

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

    std::vector<std::string> ToVector() const;
    bool operator==(const TStringList& o) const;

protected:
    void Changed();
    void Changing();
    int Compare(std::string_view a, std::string_view b) const;

private:
    struct Item {
        std::string S;
        TObject* Obj = nullptr;
    };
    std::vector<Item> FItems;
    bool FSorted = false;
    bool FCaseSensitive = false;
    TDuplicates FDuplicates = dupIgnore;
    int FUpdateCount = 0;
};

using TStrings = TStringList;

enum TSeekOrigin { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

// Byte streams. ReadBuffer/WriteBuffer raise "Stream read error" / "Stream write error" when
// fewer bytes move than asked.
class TStream {
public:
    virtual ~TStream() = default;
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    int64_t Position() { return Seek(0, soFromCurrent); }
    void SetPosition(int64_t p) { Seek(p, soFromBeginning); }
    virtual int64_t Size();
    virtual void SetSize(int64_t size);
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    int64_t CopyFrom(TStream& source, int64_t count);  // count 0 copies the whole source
    std::string ReadString(int64_t count);             // up to count bytes
    void WriteString(std::string_view s) { WriteBuffer(s.data(), static_cast<int64_t>(s.size())); }
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string data) : FData(std::move(data)) {}
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(FData.size()); }
    void SetSize(int64_t size) override;
    void Clear();
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName);
    void LoadFromStream(TStream& s);
    void SaveToStream(TStream& s);
    const char* Memory() const { return FData.data(); }
    const std::string& Data() const { return FData; }

private:
    std::string FData;
    int64_t FPos = 0;
};

enum TFileMode : unsigned { fmOpenRead = 0, fmOpenWrite = 1, fmOpenReadWrite = 2, fmCreate = 0xFFFF };

// A stream on an open file. Opening raises EFOpenError "Cannot open file <name>"; creating
// raises EFCreateError "Cannot create file <name>".
class TFileStream : public TStream {
public:
    TFileStream(const std::string& fileName, unsigned mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t size) override;
    const std::string& FileName() const { return FFileName; }

private:
    std::string FFileName;
    int FHandle = -1;
};
