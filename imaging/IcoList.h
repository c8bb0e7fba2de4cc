#pragma once
// An ordered list of icons (an entry may be empty) with change notification, streamed in the
// "Icons" form:
//   count (i32), then per entry: size (i32; 0 for an empty entry) and that many bytes of the
//   icon in .ico file form.
// The list owns its icons; a change of any icon held tells the list's OnChange as well.

#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics.h"

class TIconList {
public:
    TIconList() = default;
    TIconList(const TIconList&) = delete;
    TIconList& operator=(const TIconList&) = delete;
    virtual ~TIconList();

    // The first BeginUpdate and the last EndUpdate switch the update state; leaving it calls
    // Changed.
    void BeginUpdate();
    void EndUpdate();
    // Calls OnChange when not updating.
    virtual void Changed();

    // Indices outside the list raise EListError "List index out of bounds (%d)".
    virtual TIcon* Get(int index) const;   // nullptr for an empty entry
    virtual int GetCount() const { return int(FList.size()); }
    int Count() const { return GetCount(); }
    TIcon* operator[](int index) const { return Get(index); }
    // Index may equal the count: an entry is appended. The entry becomes a copy of icon (an
    // empty icon when icon is nullptr).
    virtual void Put(int index, const TIcon* icon);
    // A copy of icon (an empty entry for nullptr); returns its index.
    virtual int Add(const TIcon* icon);
    // An icon read from a file or a resource path (":/..."); an unreadable one raises as
    // TIcon::LoadFromFile does.
    virtual int AddResource(const std::string& resName);
    virtual void Insert(int index, const TIcon* icon);
    virtual void InsertResource(int index, const std::string& resName);
    virtual void Clear();
    virtual void Delete(int index);
    virtual void Exchange(int index1, int index2);
    virtual int IndexOf(const TIcon* icon) const;   // -1 when absent
    virtual void Move(int curIndex, int newIndex);
    // The "Icons" form. Loading checks every count and size against the stream: a short stream
    // raises EReadError "Stream read error", and the entries read before it stay.
    virtual void LoadFromStream(TStream& stream);
    virtual void SaveToStream(TStream& stream) const;

    void Assign(const TIconList* source);   // nullptr clears
    void Assign(const TIcon& icon);          // clears and adds a copy

    TNotifyEvent OnChange;

private:
    std::unique_ptr<TIcon> MakeIcon(const TIcon* from);
    void CheckIndex(int index, bool allowEnd = false) const;
    std::vector<std::unique_ptr<TIcon>> FList;
    int FUpdateCount = 0;
};
