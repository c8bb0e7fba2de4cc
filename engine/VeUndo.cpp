/*
 * Keeps the undo and redo history in one fixed byte buffer of variable-length records laid out
 * back to back from offset 0. The undoable records come first, with FCurrent at the newest,
 * followed by the undone ones, whose bytes FFree already counts as free. Each record holds the
 * size of the one before it, so PopUndo steps backward while PopRedo takes the record just after
 * the newest undoable one. A new record first discards all redo records, then may merge into the
 * newest record, and otherwise drops whole oldest groups to make room. Paragraph nodes held by
 * discarded records go to FFreeNode.
 */
#include "VeUndo.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>
#include <vector>

namespace {
template <typename T>
T Get(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename T>
void Put(uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}
// A delete-paragraph record's node is freed while the record is undoable; an insert-paragraph
// record's node is freed only while that record is among the redo records.
bool OwnsNodeWhenUndoable(uint8_t kind) { return kind == ukDeletePara; }
bool OwnsNodeWhenUndone(uint8_t kind) { return kind == ukInsertParaBefore || kind == ukInsertParaAfter; }
}  // namespace

// A node record's data is the pointer itself; any other data length gives null.
void* TUndoRecord::Node() const {
    if (DataLen != sizeof(void*)) return nullptr;
    void* p;
    std::memcpy(&p, Data, sizeof p);
    return p;
}

// Layout: 0 PrevSize u16, 2 Kind|WasModified<<7, 3 Group, 4 Para i32, 8 Pos i32, 12 DataLen u16,
// 14 data, then 2 spare bytes (a replace record keeps its old text's length there).
TUndoRecord TUndoNode::Read(const uint8_t* rec) {
    TUndoRecord r;
    r.Kind = rec[2] & 0x7F;
    r.WasModified = (rec[2] & 0x80) != 0;
    r.Group = rec[3];
    r.Para = Get<int32_t>(rec + 4);
    r.Pos = Get<int32_t>(rec + 8);
    r.DataLen = Get<uint16_t>(rec + 12);
    // Data points into the buffer, so it stays in place only until the record is moved or
    // overwritten.
    r.Data = reinterpret_cast<const char*>(rec + HeaderSize);
    // Only a replace record's spare bytes are read: the length of the old text that opens its
    // data.
    if (r.Kind == ukReplaceText) r.OldLen = Get<uint16_t>(rec + HeaderSize + r.DataLen);
    return r;
}
uint16_t TUndoNode::PrevSize(const uint8_t* rec) { return Get<uint16_t>(rec); }
void TUndoNode::SetPrevSize(uint8_t* rec, uint16_t v) { Put(rec, v); }
uint16_t TUndoNode::DataLen(const uint8_t* rec) { return Get<uint16_t>(rec + 12); }
void TUndoNode::SetWasModified(uint8_t* rec, bool v) {
    rec[2] = static_cast<uint8_t>((rec[2] & 0x7F) | (v ? 0x80 : 0));
}
void TUndoNode::SetPos(uint8_t* rec, int32_t v) { Put(rec + 8, v); }
void TUndoNode::SetDataLen(uint8_t* rec, uint16_t v) { Put(rec + 12, v); }
void TUndoNode::Write(uint8_t* rec, uint16_t prevSize, uint8_t kind, bool wasModified, uint8_t group,
                      int32_t para, int32_t pos, uint16_t dataLen) {
    Put(rec, prevSize);
    rec[2] = static_cast<uint8_t>((kind & 0x7F) | (wasModified ? 0x80 : 0));
    rec[3] = group;
    Put(rec + 4, para);
    Put(rec + 8, pos);
    Put(rec + 12, dataLen);
}

namespace {
uint16_t OldLenOf(const uint8_t* rec) { return Get<uint16_t>(rec + TUndoNode::HeaderSize + TUndoNode::DataLen(rec)); }
void SetOldLen(uint8_t* rec, uint16_t v) { Put(rec + TUndoNode::HeaderSize + TUndoNode::DataLen(rec), v); }
}  // namespace

// Halves the request until an allocation succeeds, so 1000 is followed by 500. At 16 bytes or less
// it gives up with an empty buffer, after which every Store finds its record too large and nothing
// is recorded.
TUndoBuffer::TUndoBuffer(uint16_t BufSize, TNodeFree FreeNode) : FFreeNode(FreeNode) {
    size_t size = BufSize;
    while (size > 0) {
        FBuffer.reset(new (std::nothrow) uint8_t[size]);
        if (FBuffer) break;
        if (size <= 16) {
            size = 0;
            break;
        }
        size -= size / 2;
    }
    FBufSize = static_cast<uint16_t>(size);
    FFree = FBufSize;
}

TUndoBuffer::~TUndoBuffer() { Clear(); }

// Groups nest: only the outermost BeginGroup takes a new group number, and Saved carries the
// previous state to the matching EndGroup.
void TUndoBuffer::BeginGroup(bool& Saved) {
    Saved = FInGroup;
    if (!FInGroup) {
        FInGroup = true;
        ++FGroup;
    }
}

void TUndoBuffer::EndGroup(bool Saved) {
    FInGroup = Saved;
    // Leaving the outermost group lifts a suspension set by MakeRoom, so recording resumes with
    // the next edit.
    if (!FInGroup) FSuspended = false;
}

void TUndoBuffer::FreeUndoable(size_t from, size_t count) {
    size_t off = from;
    for (size_t i = 0; i < count; ++i) {
        TUndoRecord r = TUndoNode::Read(FBuffer.get() + off);
        if (OwnsNodeWhenUndoable(r.Kind) && FFreeNode) FFreeNode(r.Node());
        off += r.DataLen + TUndoNode::Overhead;
    }
}

// After the nodes of undone insert records are freed, only the count is cleared, because the bytes
// of these records are already counted in FFree.
void TUndoBuffer::DiscardRedo() {
    if (FRedoCount == 0) return;
    size_t off = RedoStart();
    for (uint16_t i = 0; i < FRedoCount; ++i) {
        TUndoRecord r = TUndoNode::Read(FBuffer.get() + off);
        if (OwnsNodeWhenUndone(r.Kind) && FFreeNode) FFreeNode(r.Node());
        off += r.DataLen + TUndoNode::Overhead;
    }
    FRedoCount = 0;
}

void TUndoBuffer::ResetEmpty() {
    FFree = FBufSize;
    FUndoCount = 0;
    FRedoCount = 0;
    FCurrent = 0;
    FGroup = 0;
}

void TUndoBuffer::Clear() {
    // Redo records go first, since the nodes of undone inserts are freed through them; then every
    // undoable record from offset 0 is walked.
    DiscardRedo();
    if (FUndoCount) FreeUndoable(0, FUndoCount);
    ResetEmpty();
}

void TUndoBuffer::MarkAllModified() {
    size_t off = 0;
    for (int i = 0; i < FUndoCount + FRedoCount; ++i) {
        TUndoNode::SetWasModified(FBuffer.get() + off, true);
        off += TUndoNode::Size(FBuffer.get() + off);
    }
}

bool TUndoBuffer::MakeRoom(size_t n) {
    // A record larger than the whole buffer clears the history. Inside a group, recording is then
    // suspended, so the later records of the same group are refused as well.
    if (FSuspended) return false;
    if (n > FBufSize) {
        Clear();
        FSuspended = FInGroup;
        return false;
    }
    if (FFree >= n) return true;
    // Records beyond the undoable ones would be overwritten by the move below.
    DiscardRedo();
    // At least a sixteenth of the buffer is freed at a time; for example, with 4096 bytes and a
    // 20-byte record, groups are dropped until 256 bytes are free.
    const size_t target = std::max<size_t>(n, FBufSize / 16);
    size_t off = 0;
    uint16_t dropped = 0;
    size_t free = FFree;
    // Whole groups are dropped, oldest first, so no group is left partly undoable.
    while (dropped < FUndoCount && free < target) {
        const uint8_t group = FBuffer[off + 3];
        while (dropped < FUndoCount && FBuffer[off + 3] == group) {
            TUndoRecord r = TUndoNode::Read(FBuffer.get() + off);
            if (OwnsNodeWhenUndoable(r.Kind) && FFreeNode) FFreeNode(r.Node());
            size_t size = r.DataLen + TUndoNode::Overhead;
            free += size;
            off += size;
            ++dropped;
        }
    }
    // The remaining records move to offset 0; the first one has no predecessor, hence PrevSize 0,
    // and FCurrent moves back by the dropped bytes.
    if (dropped < FUndoCount) {
        const size_t end = UsedEnd();
        std::memmove(FBuffer.get(), FBuffer.get() + off, end - off);
        TUndoNode::SetPrevSize(FBuffer.get(), 0);
        FUndoCount = static_cast<uint16_t>(FUndoCount - dropped);
        FCurrent -= off;
        FFree = static_cast<uint16_t>(free);
        return true;
    }
    // Every record went (their nodes are already freed).
    FUndoCount = 0;
    // Everything was dropped. Inside a group, recording is suspended and the record refused;
    // outside one, the empty buffer takes the record, since n was checked against its size.
    ResetEmpty();
    FSuspended = FInGroup;
    return !FInGroup;
}

bool TUndoBuffer::TryMerge(uint8_t Kind, uint16_t DataLen, const void* Data, int32_t Pos, int32_t Para,
                           uint16_t OldLen) {
    // Only outside a group, and only for the same kind and paragraph as the newest record: typing
    // on at the end of an insert, deleting again at the same position (append) or just before it
    // (prepend), or a replace starting where the recorded old text ended. Example: with a deletion
    // of x recorded at 9, deleting y at 8 gives 8 + 1 = 9, so the data becomes yx at position 8.
    if (FUndoCount == 0 || FInGroup) return false;
    uint8_t* cur = FBuffer.get() + FCurrent;
    TUndoRecord c = TUndoNode::Read(cur);
    if (c.Kind != Kind || c.Para != Para) return false;
    enum { Append, Prepend, Replace } how;
    if (Kind == ukInsertText && Pos == c.Pos + c.DataLen)
        how = Append;
    else if (Kind == ukDeleteText && Pos == c.Pos)
        how = Append;
    else if (Kind == ukDeleteText && c.Pos == Pos + DataLen)
        how = Prepend;
    else if (Kind == ukReplaceText && Pos == c.Pos + OldLenOf(cur))
        how = Replace;
    else
        return false;
    // A merged record that would no longer fit the buffer is stored as a record of its own
    // instead.
    if (static_cast<size_t>(c.DataLen) + DataLen + TUndoNode::Overhead > FBufSize) return false;
    if (!MakeRoom(DataLen)) return false;
    if (FUndoCount == 0) return false;  // the record to extend was dropped: store a record of its own
    // MakeRoom may have moved the records, so the newest record is read again.
    cur = FBuffer.get() + FCurrent;
    c = TUndoNode::Read(cur);
    uint8_t* data = cur + TUndoNode::HeaderSize;
    const auto* add = static_cast<const uint8_t*>(Data);
    // The newest record ends the used bytes, because Store discarded the redo records, so it can
    // grow into the free space after it.
    if (how == Append) {
        std::memcpy(data + c.DataLen, add, DataLen);
    } else if (how == Prepend) {
        std::memmove(data + DataLen, data, c.DataLen);
        std::memcpy(data, add, DataLen);
        TUndoNode::SetPos(cur, Pos);
    } else {
        // old NUL new NUL  +  addOld NUL addNew NUL  ->  old addOld NUL new addNew NUL
        const uint16_t oldLen = OldLenOf(cur);
        // Example: data ab NUL xy NUL (old length 2) merged with c NUL z NUL gives abc NUL xyz
        // NUL, with data length 8 and old length 3.
        const uint16_t newLen = static_cast<uint16_t>(c.DataLen - oldLen - 2);
        const uint16_t addNew = static_cast<uint16_t>(DataLen - OldLen - 2);
        std::memmove(data + oldLen + OldLen + 1, data + oldLen + 1, newLen + 1u);
        std::memcpy(data + oldLen, add, OldLen);
        data[oldLen + OldLen] = 0;
        std::memcpy(data + oldLen + OldLen + 1 + newLen, add + OldLen + 1, addNew);
        data[oldLen + OldLen + 1 + newLen + addNew] = 0;
        const uint16_t grow = static_cast<uint16_t>(OldLen + addNew);
        TUndoNode::SetDataLen(cur, static_cast<uint16_t>(c.DataLen + grow));
        // The old length lives in the spare bytes after the data, so it can only be written once
        // the new data length is set.
        SetOldLen(cur, static_cast<uint16_t>(oldLen + OldLen));
        FFree = static_cast<uint16_t>(FFree - grow);
        return true;
    }
    TUndoNode::SetDataLen(cur, static_cast<uint16_t>(c.DataLen + DataLen));
    FFree = static_cast<uint16_t>(FFree - DataLen);
    return true;
}

bool TUndoBuffer::Store(uint8_t Kind, bool WasModified, size_t DataLen, const void* Data, int32_t Pos,
                        int32_t Para, uint16_t OldLen) {
    // Any new record ends the redo history; a record too large for the buffer clears the history
    // through MakeRoom and is not stored.
    DiscardRedo();
    const size_t n = DataLen + TUndoNode::Overhead;
    if (n > FBufSize) {  // also every size beyond 16 bits
        MakeRoom(n);
        return false;
    }
    if (TryMerge(Kind, static_cast<uint16_t>(DataLen), Data, Pos, Para, OldLen)) return true;
    if (!MakeRoom(n)) return false;
    // Outside a group, each record gets a group number of its own; the number is a single byte and
    // wraps after 255.
    if (!FInGroup) ++FGroup;
    const size_t at = UsedEnd();
    assert(at + n <= FBufSize);
    uint8_t* rec = FBuffer.get() + at;
    // PrevSize links the new record to the newest undoable one, or is 0 for the first record.
    const uint16_t prevSize = FUndoCount ? static_cast<uint16_t>(TUndoNode::Size(FBuffer.get() + FCurrent)) : 0;
    TUndoNode::Write(rec, prevSize, Kind, WasModified, FGroup, Para, Pos, static_cast<uint16_t>(DataLen));
    if (DataLen) std::memcpy(rec + TUndoNode::HeaderSize, Data, DataLen);
    // The spare bytes after the data always receive OldLen, which is 0 for every record but a
    // replace.
    Put<uint16_t>(rec + TUndoNode::HeaderSize + DataLen, OldLen);
    FCurrent = at;
    ++FUndoCount;
    FFree = static_cast<uint16_t>(FFree - n);
    return true;
}

bool TUndoBuffer::AddRecord(uint8_t Kind, bool WasModified, uint16_t DataLen, const void* Data, int32_t Pos,
                            int32_t Para) {
    return Store(Kind, WasModified, DataLen, Data, Pos, Para, 0);
}

bool TUndoBuffer::AddNodeRecord(uint8_t Kind, bool WasModified, void* Node, int32_t Pos, int32_t Para) {
    return Store(Kind, WasModified, sizeof Node, &Node, Pos, Para, 0);
}

bool TUndoBuffer::AddReplaceRecord(bool WasModified, int32_t Para, int32_t Pos, uint16_t OldLen,
                                   const char* OldText, uint16_t NewLen, const char* NewText) {
    // The data is the old text, a NUL, the new text and a NUL; old ab and new xyz give 7 bytes.
    const size_t len = static_cast<size_t>(OldLen) + NewLen + 2;
    // A record too large for the buffer clears the history as Store does, and the change goes
    // unrecorded.
    if (len + TUndoNode::Overhead > FBufSize) {
        DiscardRedo();
        MakeRoom(len + TUndoNode::Overhead);
        return false;
    }
    std::vector<uint8_t> data(len, 0);
    if (OldLen) std::memcpy(data.data(), OldText, OldLen);
    if (NewLen) std::memcpy(data.data() + OldLen + 1, NewText, NewLen);
    return Store(ukReplaceText, WasModified, len, data.data(), Pos, Para, OldLen);
}

// The record stays in place as the first redo record: its bytes are only counted as free, and
// FCurrent steps back by its PrevSize.
bool TUndoBuffer::PopUndo(TUndoRecord& Rec) {
    if (FUndoCount == 0) return false;
    const uint8_t* cur = FBuffer.get() + FCurrent;
    Rec = TUndoNode::Read(cur);
    FFree = static_cast<uint16_t>(FFree + Rec.DataLen + TUndoNode::Overhead);
    --FUndoCount;
    ++FRedoCount;
    FCurrent -= TUndoNode::PrevSize(cur);
    if (FUndoCount == 0) FCurrent = 0;
    return true;
}

// Takes the first redo record back as the newest undoable one, writing the caller's Modified flag
// into it before reading it.
bool TUndoBuffer::PopRedo(bool Modified, TUndoRecord& Rec) {
    if (FRedoCount == 0) return false;
    const size_t off = RedoStart();
    uint8_t* rec = FBuffer.get() + off;
    TUndoNode::SetWasModified(rec, Modified);
    Rec = TUndoNode::Read(rec);
    --FRedoCount;
    ++FUndoCount;
    FFree = static_cast<uint16_t>(FFree - (Rec.DataLen + TUndoNode::Overhead));
    FCurrent = off;
    return true;
}

bool TUndoBuffer::PeekUndo(TUndoRecord& Rec) const {
    if (FUndoCount == 0) return false;
    Rec = TUndoNode::Read(FBuffer.get() + FCurrent);
    return true;
}

// Gives the group byte of the newest undoable record, or -1 when there is none.
int TUndoBuffer::UndoGroupNumber() const { return FUndoCount ? FBuffer[FCurrent + 3] : -1; }

int TUndoBuffer::RedoGroupNumber() const { return FRedoCount ? FBuffer[RedoStart() + 3] : -1; }
