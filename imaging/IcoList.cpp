/*
 * Keeps an owned, ordered list of icon entries, where an entry may be null, and reports changes
 * through OnChange. Every icon is a copy made by MakeIcon, whose change handler forwards to the
 * list's Changed. The handler is cleared before an icon is dropped. BeginUpdate and EndUpdate form
 * a counter that batches many edits into a single Changed. Streaming reads and writes a count
 * followed by size-prefixed icon bytes.
 */
#include "IcoList.h"

#include "platform/ImageCodecs.h"

TIconList::~TIconList() {
    // Cleared first so that destroying the list sends no notification.
    OnChange = nullptr;
    Clear();
}

void TIconList::BeginUpdate() { ++FUpdateCount; }

void TIconList::EndUpdate() {
    // An unmatched EndUpdate is ignored; only the step back to zero notifies.
    if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TIconList::Changed() {
    if (FUpdateCount == 0 && OnChange) OnChange(nullptr);
}

void TIconList::CheckIndex(int index, bool allowEnd) const {
    if (index < 0 || index > Count() || (index == Count() && !allowEnd))
        throw EListError(Fmt("List index out of bounds (%d)", index));
}

std::unique_ptr<TIcon> TIconList::MakeIcon(const TIcon* from) {
    auto icon = from ? std::make_unique<TIcon>(*from) : std::make_unique<TIcon>();
    // Every held icon reports its own changes as a change of the list.
    icon->OnChange = [this](TObject*) { Changed(); };
    return icon;
}

TIcon* TIconList::Get(int index) const {
    CheckIndex(index);
    return FList[size_t(index)].get();
}

void TIconList::Put(int index, const TIcon* icon) {
    CheckIndex(index, true);
    BeginUpdate();
    if (index == Count()) FList.push_back(nullptr);
    // Unlike Insert, a null icon here becomes an empty icon, not a null entry; the update pair
    // turns this into a single notification.
    FList[size_t(index)] = MakeIcon(icon);
    EndUpdate();
}

int TIconList::Add(const TIcon* icon) {
    Insert(Count(), icon);
    return Count() - 1;
}

int TIconList::AddResource(const std::string& resName) {
    InsertResource(Count(), resName);
    return Count() - 1;
}

void TIconList::Insert(int index, const TIcon* icon) {
    CheckIndex(index, true);
    // Insertion at Count() appends, so Add's new entry sits at Count() - 1.
    FList.insert(FList.begin() + index, icon ? MakeIcon(icon) : nullptr);
    Changed();
}

void TIconList::InsertResource(int index, const std::string& resName) {
    TIcon icon;
    // A load failure propagates before the list is touched.
    icon.LoadFromFile(resName);
    Insert(index, &icon);
}

void TIconList::Clear() {
    BeginUpdate();
    // Removing from the back inside one update sends a single notification.
    for (int i = Count() - 1; i >= 0; --i) Delete(i);
    EndUpdate();
}

void TIconList::Delete(int index) {
    CheckIndex(index);
    // Unhooked before erasing so that the destroyed icon can no longer call back into the list.
    if (FList[size_t(index)]) FList[size_t(index)]->OnChange = nullptr;
    FList.erase(FList.begin() + index);
    Changed();
}

void TIconList::Exchange(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    std::swap(FList[size_t(index1)], FList[size_t(index2)]);
    Changed();
}

int TIconList::IndexOf(const TIcon* icon) const {
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i].get() == icon) return int(i);
    return -1;
}

void TIconList::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    CheckIndex(curIndex);
    // Both indices must name existing entries: in [a, b, c], moving 0 to 2 gives [b, c, a].
    CheckIndex(newIndex);
    auto icon = std::move(FList[size_t(curIndex)]);
    FList.erase(FList.begin() + curIndex);
    FList.insert(FList.begin() + newIndex, std::move(icon));
    Changed();
}

void TIconList::LoadFromStream(TStream& stream) {
    BeginUpdate();
    struct TEnd {
        TIconList* L;
        ~TEnd() { L->EndUpdate(); }
    } end{this};
    Clear();
    int32_t count = 0;
    stream.ReadBuffer(&count, 4);
    // Every entry takes at least its 4-byte size.
    if (count < 0 || int64_t(count) * 4 > stream.Size() - stream.Position()) throw EReadError("Stream read error");
    for (int32_t i = 0; i < count; ++i) {
        int32_t size = 0;
        stream.ReadBuffer(&size, 4);
        if (size < 0 || size > stream.Size() - stream.Position()) throw EReadError("Stream read error");
        if (size == 0) {
            FList.push_back(nullptr);
            continue;
        }
        // The icon reads from a stream that holds only its own size bytes.
        TMemoryStream work(stream.ReadString(size));
        TIcon icon;
        icon.LoadFromStream(work);
        FList.push_back(MakeIcon(&icon));
    }
}

void TIconList::SaveToStream(TStream& stream) const {
    const int32_t count = Count();
    stream.WriteBuffer(&count, 4);
    for (const auto& icon : FList) {
        TMemoryStream work;
        // Null entries and empty icons are both written with size 0, so both load back as null
        // entries.
        if (icon && !icon->Empty()) icon->SaveToStream(work);
        const int32_t size = int32_t(work.Size());
        stream.WriteBuffer(&size, 4);
        stream.WriteString(work.Data());
    }
}

void TIconList::Assign(const TIconList* source) {
    // Without this check, Clear would empty the source before it was copied.
    if (source == this) return;
    BeginUpdate();
    Clear();
    if (source)
        for (const auto& icon : source->FList) FList.push_back(icon ? MakeIcon(icon.get()) : nullptr);
    EndUpdate();
}

void TIconList::Assign(const TIcon& icon) {
    BeginUpdate();
    Clear();
    Add(&icon);
    EndUpdate();
}
