#pragma once
// The undo history of one paragraph store: one fixed block holding variable-length records
// back to back.
//
// Protocol
// - Every primitive change of the store is one record: 0 position marker, 1 text inserted,
//   2 paragraph inserted before Para, 3 paragraph inserted after Para (a split), 4 text deleted,
//   5 paragraph deleted, 6 text replaced (old text NUL new text NUL).
// - A group is what one undo or redo replays. BeginGroup/EndGroup nest; only the outermost
//   BeginGroup takes a new group number. A record added with no group open is a group of its
//   own, unless it merges with the newest record.
// - Merging (no group open, same kind and paragraph as the newest record): typing (kind 1) that
//   continues where the newest insertion ends; forward delete (kind 4 at the same position);
//   backspace (kind 4 ending where the newest deletion starts, which then starts there);
//   overwrite (kind 6 continuing after the newest replacement's old text). Nothing else merges.
// - Save point: each record keeps WasModified, the store's Modified flag before the change.
//   Undo restores it; MarkAllModified (called when the text is saved) sets it everywhere, so that
//   undoing past a save leaves the text modified. Redo stores the present flag into the record.
// - Space: a record takes its data length + 16 bytes. When the block is full the oldest whole
//   groups are dropped, at least a sixteenth of the block at a time. A change larger than the
//   block clears the history. Inside a group, a record that cannot be stored clears the history
//   and suspends recording until the outermost group ends, so no half group is ever replayed.
//   Nothing is ever written outside the block.
// - A new record (or merge) discards every undone record: redo is then impossible.
// - Paragraph nodes: records of kinds 2, 3 and 5 hold a node pointer. A record owns its node
//   exactly when the node is out of the store: an undoable kind 5 (the deleted paragraph) or an
//   undone kind 2 or 3 (the inserted paragraph, taken out by the undo). Dropping, discarding or
//   clearing a record frees the node it owns, through the deleter given at creation.

#include <cstddef>
#include <cstdint>
#include <memory>

enum TUndoKind : uint8_t {
    ukPosition = 0,
    ukInsertText = 1,
    ukInsertParaBefore = 2,
    ukInsertParaAfter = 3,
    ukDeleteText = 4,
    ukDeletePara = 5,
    ukReplaceText = 6,
};

// One record as read from the block. Data stays valid until the buffer changes next.
struct TUndoRecord {
    uint8_t Kind = 0;
    uint8_t Group = 0;
    bool WasModified = false;
    int32_t Para = 0;
    int32_t Pos = 0;
    uint16_t DataLen = 0;
    const char* Data = nullptr;
    uint16_t OldLen = 0;  // kind 6: length of the old text (the data is old NUL new NUL)
    // Kinds 2, 3, 5: the node pointer held in the data.
    void* Node() const;
};

// Reads, writes and frees single records of a block. Fields are little-endian and unaligned.
class TUndoNode {
public:
    static constexpr size_t HeaderSize = 14;  // fields before the data
    static constexpr size_t Overhead = 16;    // header + 2 spare bytes
    static TUndoRecord Read(const uint8_t* rec);
    static uint16_t PrevSize(const uint8_t* rec);
    static void SetPrevSize(uint8_t* rec, uint16_t v);
    static uint16_t DataLen(const uint8_t* rec);
    static size_t Size(const uint8_t* rec) { return DataLen(rec) + Overhead; }
    static void SetWasModified(uint8_t* rec, bool v);
    static void SetPos(uint8_t* rec, int32_t v);
    static void SetDataLen(uint8_t* rec, uint16_t v);
    static void Write(uint8_t* rec, uint16_t prevSize, uint8_t kind, bool wasModified, uint8_t group,
                      int32_t para, int32_t pos, uint16_t dataLen);
};

class TUndoBuffer {
public:
    using TNodeFree = void (*)(void* node);
    // Tries to allocate BufSize bytes, halving (size - size div 2) while the allocation fails and
    // the size is above 16; BufSize() reports the size obtained (0: no undo at all).
    explicit TUndoBuffer(uint16_t BufSize, TNodeFree FreeNode = nullptr);
    ~TUndoBuffer();
    TUndoBuffer(const TUndoBuffer&) = delete;
    TUndoBuffer& operator=(const TUndoBuffer&) = delete;

    void BeginGroup(bool& Saved);
    void EndGroup(bool Saved);

    // Store a change; false when nothing was stored (the change cannot be undone). For kinds 2,
    // 3, 5 the data is the node pointer (DataLen sizeof(void*)).
    bool AddRecord(uint8_t Kind, bool WasModified, uint16_t DataLen, const void* Data, int32_t Pos,
                   int32_t Para);
    bool AddNodeRecord(uint8_t Kind, bool WasModified, void* Node, int32_t Pos, int32_t Para);
    bool AddReplaceRecord(bool WasModified, int32_t Para, int32_t Pos, uint16_t OldLen,
                          const char* OldText, uint16_t NewLen, const char* NewText);

    // The newest undoable record, stepping back; false when there is none.
    bool PopUndo(TUndoRecord& Rec);
    // The oldest undone record with WasModified := Modified, stepping forward; false when none.
    bool PopRedo(bool Modified, TUndoRecord& Rec);
    // Group of the record that PopUndo / PopRedo would return; a value matching no group
    // (the complement of the group byte) when there is none.
    int UndoGroupNumber() const;
    int RedoGroupNumber() const;

    void Clear();
    void MarkAllModified();

    bool CanUndo() const { return FUndoCount > 0; }
    bool CanRedo() const { return FRedoCount > 0; }
    uint16_t BufSize() const { return FBufSize; }
    uint16_t Free() const { return FFree; }
    uint16_t UndoCount() const { return FUndoCount; }
    uint16_t RedoCount() const { return FRedoCount; }
    uint8_t Group() const { return FGroup; }
    bool InGroup() const { return FInGroup; }
    bool Suspended() const { return FSuspended; }
    // The newest undoable record (tests and the store's checks); false when none.
    bool PeekUndo(TUndoRecord& Rec) const;

private:
    size_t UsedEnd() const { return static_cast<size_t>(FBufSize) - FFree; }  // end of the undoable records
    size_t RedoStart() const { return FUndoCount ? FCurrent + TUndoNode::Size(FBuffer.get() + FCurrent) : 0; }
    bool MakeRoom(size_t n);
    bool TryMerge(uint8_t Kind, uint16_t DataLen, const void* Data, int32_t Pos, int32_t Para,
                  uint16_t OldLen);
    bool Store(uint8_t Kind, bool WasModified, size_t DataLen, const void* Data, int32_t Pos, int32_t Para,
               uint16_t OldLen);
    void DiscardRedo();
    void FreeUndoable(size_t from, size_t count);  // owned nodes of undoable records
    void ResetEmpty();

    std::unique_ptr<uint8_t[]> FBuffer;
    uint16_t FBufSize = 0;     // bytes in the block
    uint16_t FFree = 0;        // BufSize minus the bytes of the undoable records (records 0..Current)
    size_t FCurrent = 0;       // offset of the newest undoable record; 0 when UndoCount is 0
    uint16_t FUndoCount = 0;   // undoable records, contiguous from offset 0 up to Current
    uint16_t FRedoCount = 0;   // undone records directly after Current, still intact
    uint8_t FGroup = 0;        // the newest group number taken (wraps 255 -> 0)
    bool FInGroup = false;     // an explicit group is open
    bool FSuspended = false;   // recording off until the outermost group ends
    TNodeFree FFreeNode;
};
