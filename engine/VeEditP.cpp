/*
 * Paragraph store of the editor. Each TParaNode holds one paragraph's text and, when wrapped onto
 * several lines, its line starts in one pooled buffer; nodes form a doubly linked list that
 * TParaList indexes in runs (TChunk), each with its paragraph and line counts. A cache of the last
 * node reached (FCurNode, FCurPara, FCurLine) makes neighbour walks cheap, and after any GetPara
 * FCurLine is that paragraph's first line, which the edit methods read next. An edit finds its
 * node, changes the text, rewraps only the touched lines, then NodeChanged or LinkNode/UnlinkNode
 * update counts, index, cache and the changed line range before undo records, bookmarks and views
 * are updated. Undo and redo replay records with FUndoing set, which turns off recording and limit
 * checks.
 */
#include "VeEditP.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Under AddressSanitizer, free pool slots are poisoned so any access to them is reported; in other
// builds the macros evaluate their arguments and do nothing.
#define VELMORA_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VELMORA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VELMORA_POISON(p, n) ((void)(p), (void)(n))
#define VELMORA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

constexpr int32_t kChunkMax = 256;   // a run splits above this many nodes
constexpr int32_t kChunkMin = 32;    // a run below this many merges with a neighbour

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// A wrap column at or above veNoWrap, or not positive, means no wrapping: Wrap and Rewrap then
// keep the paragraph on one line.
bool NoWrap(int wrapCol) { return wrapCol >= veNoWrap || wrapCol <= 0; }

// Characters of t[0..left) whose display columns (tabs expanded from the line start) stay
// within wrapCol.
int FitWithTabs(const char* t, int left, int tabSize, int wrapCol) {
    // A non-positive tab size counts as 1, which keeps the tab-stop division below defined.
    const int ts = tabSize > 0 ? tabSize : 1;
    int col = 0, n = 0;
    for (; n < left; ++n) {
        // A tab jumps to the next multiple of ts: with ts 8, column 3 goes to 8 and column 8 goes
        // to 16; any other character adds one column.
        int next = t[n] == '\t' ? (col / ts + 1) * ts : col + 1;
        // Stops at the first character that would end past wrapCol, so n counts only whole
        // characters that fit.
        if (next > wrapCol) break;
        col = next;
    }
    return n;
}

// Start of the line after the one starting at s; len when the rest fits on this line.
int NextLineStart(const char* t, int len, int s, int tabSize, int wrapCol, bool hasTab) {
    const int left = len - s;
    // Without tabs every character is one column wide, so the count that fits is simply the
    // smaller of the rest and wrapCol.
    int n = hasTab ? FitWithTabs(t + s, left, tabSize, wrapCol) : std::min(left, wrapCol);
    if (n >= left) return len;
    // At least one character goes on each line, even when a single tab is wider than wrapCol.
    if (n < 1) n = 1;
    int next = -1;
    for (int k = n; k >= 0; --k) {
        const char c = t[s + k];
        if (c == '-') {
            next = s + k + 1;
            break;
        }
        if (IsBlank(c)) {
            next = s + k;
            break;
        }
    }
    // With no break point the line is cut hard after n characters; otherwise blanks after the
    // break stay at the end of this line. Every branch returns a start after s, so the wrap loops
    // always advance.
    if (next < 0)
        next = s + n;
    else
        while (next < len && IsBlank(t[next])) ++next;
    return std::min(next, len);
}

// Slots of one size carved from large blocks, kept on a free list when given back; the blocks
// stay for the life of the program. In sanitizer builds a free slot is poisoned, so a use after
// free is still caught.
class TSlotPool {
public:
    // A slot is at least pointer-sized because a free slot stores the link to the next free slot
    // in its first bytes.
    explicit TSlotPool(size_t Slot) : FSlot(std::max(Slot, sizeof(void*))) {}
    void* Get() {
        void* p;
        if (FFree) {
            p = FFree;
            // The slot is unpoisoned before its stored link is read, or the sanitizer would report
            // that read.
            VELMORA_UNPOISON(p, FSlot);
            FFree = *static_cast<void**>(p);
        } else {
            if (FLeft < FSlot) {
                // A block holds at least 64 slots and at least 256 KiB, rounded down to whole
                // slots: a 40-byte slot gives max(2560, 262144) / 40 * 40 = 262120 bytes.
                const size_t block = std::max<size_t>(FSlot * 64, 256 * 1024) / FSlot * FSlot;
                FNext = static_cast<char*>(std::malloc(block));
                if (!FNext) throw std::bad_alloc();
                FBlocks.push_back(FNext);  // reachable, so no leak report
                FLeft = block;
            }
            p = FNext;
            FNext += FSlot;
            FLeft -= FSlot;
        }
        return p;
    }
    void Put(void* p) {
        *static_cast<void**>(p) = FFree;
        VELMORA_POISON(p, FSlot);
        FFree = p;
    }

private:
    size_t FSlot;
    void* FFree = nullptr;
    char* FNext = nullptr;
    size_t FLeft = 0;
    std::vector<char*> FBlocks;
};

TSlotPool& NodePool() {
    static TSlotPool& pool = *new TSlotPool(sizeof(TParaNode));  // never freed: nodes may outlive statics
    return pool;
}

// Text buffers up to kSmallText bytes come from one pool per multiple of 8 bytes.
constexpr size_t kSmallText = 64;

TSlotPool& TextPool(size_t size) {
    static TSlotPool* pools[kSmallText / 8] = {};
    // Sizes are rounded to multiples of 8 by the callers, so size 8 uses pools[0] and size 64 uses
    // pools[7], each pool's slot exactly that size, created on first use.
    TSlotPool*& p = pools[size / 8 - 1];
    if (!p) p = new TSlotPool(size);
    return *p;
}

// A buffer of exactly Size bytes (Size a multiple of 8 when small); null when there is no memory.
char* TextAlloc(size_t Size) {
    // A pool's bad_alloc is turned into null so small and large requests report failure the same
    // way.
    if (Size <= kSmallText) {
        try {
            return static_cast<char*>(TextPool(Size).Get());
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    return new (std::nothrow) char[Size];
}

void TextFree(char* Text, size_t Size) {
    if (!Text) return;
    // The Size given must equal the one used to allocate, since it picks the pool or delete[];
    // nodes therefore compute BlockSize from the LineCount the block was made for.
    if (Size <= kSmallText)
        TextPool(Size).Put(Text);
    else
        delete[] Text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TParaNode

namespace {

size_t RoundUp8(size_t n) { return (n + 7) / 8 * 8; }

// Line starts while a wrap is worked out (UI thread only, like the nodes).
std::vector<uint16_t>& ScratchStarts() {
    // One shared vector reused by every wrap to avoid allocating per call; each call clears it, so
    // a caller must finish with it before the next call.
    static std::vector<uint16_t> v;
    v.clear();
    return v;
}

}  // namespace

void* TParaNode::operator new(size_t Size) {
    // The assert keeps the object size equal to the pool's slot size.
    assert(Size == sizeof(TParaNode));
    (void)Size;
    return NodePool().Get();
}

void TParaNode::operator delete(void* P) noexcept {
    if (P) NodePool().Put(P);
}

TParaNode::TParaNode(const char* S, int Len_, int TabSize, int WrapCol) {
    // Each failure path below undoes this count, since a constructor that throws runs no
    // destructor.
    ++LiveCount;
    if (Len_ > 0) {
        // One extra byte for the terminating NUL; Reserve fails above 0xFFF8 bytes of room or
        // without memory, and either is reported as EOutOfMemory.
        if (!Reserve(static_cast<size_t>(Len_) + 1)) {
            --LiveCount;
            throw EOutOfMemory();
        }
        char* t = MutableText();
        std::memcpy(t, S, static_cast<size_t>(Len_));
        t[Len_] = 0;
        Len = static_cast<uint16_t>(Len_);
    }
    try {
        Wrap(TabSize, WrapCol);
    } catch (...) {
        --LiveCount;
        // Wrap can throw bad_alloc from SetStarts; the buffer must be freed here because the
        // destructor will not run.
        if (BufSize) TextFree(Buffer(), BlockSize(LineCount));
        throw;
    }
}

TParaNode::~TParaNode() {
    --LiveCount;
    if (BufSize) TextFree(Buffer(), BlockSize(LineCount));
}

size_t TParaNode::BlockSize(int Lines) const {
    // A block holds BufSize bytes of text room followed by two bytes per line start when there is
    // more than one line, rounded to 8: BufSize 24 with 3 lines gives 24 + 6 = 30, so 32.
    return RoundUp8(static_cast<size_t>(BufSize) + (Lines > 1 ? 2 * static_cast<size_t>(Lines) : 0));
}

bool TParaNode::Reserve(size_t need) {
    // Without a buffer Capacity covers the text held inside the node; growing moves the text into
    // a pooled block.
    if (need <= Capacity()) return true;
    need = RoundUp8(need);
    // 0xFFF8 is the largest multiple of 8 that fits BufSize's 16 bits; the text stays as it was
    // when this fails.
    if (need > 0xFFF8) return false;
    const size_t startBytes = LineCount > 1 ? 2 * static_cast<size_t>(LineCount) : 0;
    // The line starts sit right after the text room, so they are copied to buf + need, their place
    // in the new block.
    char* buf = TextAlloc(RoundUp8(need + startBytes));
    if (!buf) return false;
    std::memcpy(buf, Text(), static_cast<size_t>(Len) + 1);
    if (startBytes) std::memcpy(buf + need, Starts(), startBytes);
    // The old block is freed with the size computed from the unchanged LineCount and BufSize,
    // before BufSize takes its new value.
    if (BufSize) TextFree(Buffer(), BlockSize(LineCount));
    SetBuffer(buf);
    BufSize = static_cast<uint16_t>(need);
    return true;
}

void TParaNode::SetStarts(const uint16_t* S, size_t N) {
    // N of 0 or 1 means one line, for which no starts are stored; staying on one line needs no
    // work.
    const int lines = N > 1 ? static_cast<int>(N) : 1;
    if (lines == 1 && LineCount <= 1) return;
    // A new block is needed when the text is still inside the node or the block size for the new
    // line count differs; otherwise the starts are overwritten in place. Inline text of length 10
    // going to 2 lines gets bufSize 16 and a block of 16 + 4 = 20, rounded to 24.
    if (!BufSize || BlockSize(lines) != BlockSize(LineCount)) {
        // a buffer sized for the new count: the text moves into it when it was held in the node
        const size_t bufSize = BufSize ? BufSize : RoundUp8(static_cast<size_t>(Len) + 1);
        char* buf = TextAlloc(RoundUp8(bufSize + (lines > 1 ? 2 * static_cast<size_t>(lines) : 0)));
        if (!buf) throw std::bad_alloc();
        std::memcpy(buf, Text(), static_cast<size_t>(Len) + 1);
        // LineCount changes only after this free, because BlockSize(LineCount) must describe the
        // old block. S points into the scratch vector, not the freed block.
        if (BufSize) TextFree(Buffer(), BlockSize(LineCount));
        SetBuffer(buf);
        BufSize = static_cast<uint16_t>(bufSize);
    }
    LineCount = static_cast<uint16_t>(lines);
    if (lines > 1) std::memcpy(Buffer() + BufSize, S, N * sizeof(uint16_t));
}

void TParaNode::Wrap(int TabSize, int WrapCol) {
    if (NoWrap(WrapCol) || Len == 0) {
        SetStarts(nullptr, 0);
        return;
    }
    const char* text = Text();
    // Checked once so each NextLineStart call can skip the column count when there are no tabs.
    const bool hasTab = std::memchr(text, '\t', Len) != nullptr;
    std::vector<uint16_t>& starts = ScratchStarts();
    int s = 0;
    for (;;) {
        int next = NextLineStart(text, Len, s, TabSize, WrapCol, hasTab);
        // A start at or past Len means the rest fits on the current line.
        if (next >= Len) break;
        // 0 is pushed only when a second line appears, so a one-line paragraph leaves the vector
        // empty and SetStarts stores nothing.
        if (starts.empty()) starts.push_back(0);
        starts.push_back(static_cast<uint16_t>(next));
        s = next;
    }
    SetStarts(starts.data(), starts.size());
}

void TParaNode::Rewrap(int P, int Removed, int Inserted, int TabSize, int WrapCol, int& First, int& Last) {
    if (NoWrap(WrapCol) || Len == 0) {
        SetStarts(nullptr, 0);
        First = Last = 1;
        return;
    }
    // the old starts stay in the buffer until the new ones are set
    static const uint16_t kOneLine[] = {0};
    // Single-line nodes store no starts; the static array gives the search one start at 0.
    const uint16_t* old = LineCount > 1 ? Starts() : kOneLine;
    const int oldCount = LineCount;
    // k: the old line holding P; work starts on the line before it.
    int k = static_cast<int>(std::upper_bound(old, old + oldCount, P) - old) - 1;
    if (k < 0) k = 0;
    // Work restarts one line earlier because an edit can let text move back onto the previous
    // line, for instance when a deletion shortens the first word of line k.
    const int from = std::max(0, k - 1);
    std::vector<uint16_t>& starts = ScratchStarts();
    starts.assign(old, old + from + 1);
    const char* text = Text();
    const bool hasTab = std::memchr(text, '\t', Len) != nullptr;
    const int delta = Inserted - Removed;
    int s = starts.back();
    int j = from + 1;  // candidate old line for convergence
    int converged = -1;
    for (;;) {
        int next = NextLineStart(text, Len, s, TabSize, WrapCol, hasTab);
        if (next >= Len) break;
        starts.push_back(static_cast<uint16_t>(next));
        // Only a start past the inserted text can match an old one. Shifted back by delta it must
        // equal an old start lying past the removed text; from there the old starts, shifted by
        // delta, hold for the rest. Old {0,10,20,30} with 2 characters inserted at 12: a new start
        // 22 maps to 20 = old[2], so 32 follows without wrapping.
        if (next >= P + Inserted) {
            const int target = next - delta;
            while (j < oldCount && old[j] < target) ++j;
            if (j < oldCount && old[j] == target && target >= P + Removed) {
                converged = static_cast<int>(starts.size()) - 1;
                for (int m = j + 1; m < oldCount; ++m) starts.push_back(static_cast<uint16_t>(old[m] + delta));
                break;
            }
        }
        s = next;
    }
    const int newCount = starts.size() <= 1 ? 1 : static_cast<int>(starts.size());
    // Line from + 1 (0-based) starting elsewhere means line `from` ended elsewhere.
    const int newStart1 = newCount > from + 1 ? starts[static_cast<size_t>(from + 1)] : -1;
    const int oldStart1 = oldCount > from + 1 ? old[from + 1] : -1;
    // First is 1-based: line from + 1 when the previous line's end moved, otherwise the edited
    // line k + 1.
    First = (newStart1 != oldStart1 && from < k) ? from + 1 : k + 1;
    SetStarts(starts.data(), starts.size());
    // converged is the 0-based index of the first line matching its old start, so as a 1-based
    // number it is the last changed line; without convergence every line to the end counts. Last
    // is kept within k+1..LineCount and First no larger than Last.
    Last = converged >= 0 ? converged : LineCount;
    Last = std::max(Last, k + 1);
    Last = std::min(Last, static_cast<int>(LineCount));
    First = std::min(First, Last);
}

uint16_t TParaNode::InsertText(const char* S, int Count, int Pos, int TabSize, int WrapCol, int& First, int& Last) {
    Count = std::max(Count, 0);
    Pos = std::max(Pos, 1);
    // Pos past the end pads with blanks: length 3 and Pos 6 give pad 2, so "abc" becomes "abc  "
    // before the new text at index 5.
    const int pad = std::max(0, Pos - 1 - static_cast<int>(Len));
    const size_t newLen = static_cast<size_t>(Len) + static_cast<size_t>(pad) + static_cast<size_t>(Count);
    // Room grows in 16-byte steps, e.g. newLen 20 needs 21 bytes and reserves 32; on failure
    // nothing has changed.
    if (newLen + 1 > Capacity() && !Reserve((newLen + 1 + 15) / 16 * 16)) return veErrOutOfMemory;
    if (newLen == Len) {  // nothing to insert
        First = Last = 1;
        return 0;
    }
    char* text = MutableText();
    // With padding the rewrap starts at the old end, where the blanks begin, and counts pad +
    // Count as inserted.
    const int at = std::min(Pos - 1, static_cast<int>(Len));
    if (pad > 0) {
        std::memset(text + Len, ' ', static_cast<size_t>(pad));
        Len = static_cast<uint16_t>(Len + pad);
    }
    const int p = Pos - 1;
    // After padding Len is at least p, so the moved tail is never negative; the NUL is written
    // separately below.
    std::memmove(text + p + Count, text + p, static_cast<size_t>(Len - p));
    if (Count) std::memcpy(text + p, S, static_cast<size_t>(Count));
    Len = static_cast<uint16_t>(newLen);
    text[Len] = 0;
    Rewrap(at, 0, pad + Count, TabSize, WrapCol, First, Last);
    return 0;
}

void TParaNode::DeleteText(int Pos, int Count, int TabSize, int WrapCol, int& First, int& Last) {
    First = Last = 1;
    if (Len == 0 || Pos < 1 || Pos > Len || Count <= 0) return;
    char* text = MutableText();
    const int p = Pos - 1;
    const int n = std::min(Count, Len - p);
    std::memmove(text + p, text + p + n, static_cast<size_t>(Len - p - n));
    Len = static_cast<uint16_t>(Len - n);
    text[Len] = 0;
    Rewrap(p, n, 0, TabSize, WrapCol, First, Last);
}

uint16_t TParaNode::ReplaceText(int Pos, int OldCount, int NewCount, const char* NewText, int TabSize, int WrapCol,
                                int& First, int& Last) {
    const int p = Pos - 1;
    // A range reaching past the end is left alone, unlike DeleteText, which clips.
    if (p < 0 || p + OldCount > Len) {  // outside the text: nothing to replace
        First = Last = 1;
        return 0;
    }
    const size_t newLen = static_cast<size_t>(Len) - static_cast<size_t>(OldCount) + static_cast<size_t>(NewCount);
    if (newLen + 1 > Capacity() && !Reserve((newLen + 1 + 15) / 16 * 16)) return veErrOutOfMemory;
    char* text = MutableText();
    std::memmove(text + p + NewCount, text + p + OldCount, static_cast<size_t>(Len - p - OldCount));
    if (NewCount) std::memcpy(text + p, NewText, static_cast<size_t>(NewCount));
    Len = static_cast<uint16_t>(newLen);
    text[Len] = 0;
    Rewrap(p, OldCount, NewCount, TabSize, WrapCol, First, Last);
    return 0;
}

int TParaNode::TrimRight(int TabSize, int WrapCol) {
    const char* text = Text();
    int n = 0;
    while (n < Len && IsBlank(text[Len - 1 - n])) ++n;
    if (n) {
        int f, l;
        DeleteText(Len - n + 1, n, TabSize, WrapCol, f, l);
    }
    return n;
}

int TParaNode::CountBlanksBefore(int Pos) const {
    const char* text = Text();
    // Pos past the end counts from the end; "ab  cd" with Pos 5 looks at indexes 3 and 2 and
    // returns 2.
    int i = std::min(Pos - 1, static_cast<int>(Len));
    int n = 0;
    while (i - n > 0 && IsBlank(text[i - n - 1])) ++n;
    return n;
}

std::string_view TParaNode::GetLine(int N) const {
    if (N < 1 || N > LineCount) return {};
    const int s = LineStart(N);
    // Line N runs to the next line's start, the last line to Len, so trailing blanks left at a
    // break belong to the line before it.
    const int e = N < LineCount ? LineStart(N + 1) : Len;
    return std::string_view(Text() + s, static_cast<size_t>(e - s));
}

int TParaNode::PosToLine(int Pos, int& Col) const {
    if (LineCount <= 1) {
        Col = Pos;
        return 1;
    }
    const uint16_t* starts = Starts();
    const int p = Pos - 1;
    int line = static_cast<int>(std::upper_bound(starts, starts + LineCount, std::max(p, 0)) - starts);
    line = std::max(line, 1);
    Col = Pos - starts[line - 1];
    return line;
}

// ---------------------------------------------------------------------------------------------
// Marks

bool AdjustMarkPos(int32_t& Para, int32_t& Pos, const TMarkChange& c, bool KeepInDeleted) {
    switch (c.Kind) {
    case TMarkChange::ParaDeleted:
        if (Para == c.Para) {
            if (!KeepInDeleted) return false;
            Pos = 1;
        } else if (Para > c.Para) {
            --Para;
        }
        break;
    case TMarkChange::TextDeleted:
        if (Para == c.Para && Pos >= c.Pos) {
            // Marks past the deleted span shift left by Count; a mark inside it moves to the start
            // of the span when kept.
            if (Pos >= c.Pos + c.Count)
                Pos -= c.Count;
            else if (KeepInDeleted)
                Pos = c.Pos;
            else
                return false;
        }
        break;
    case TMarkChange::ParaSplit:
        if (Para > c.Para) {
            ++Para;
        } else if (Para == c.Para && Pos >= c.Pos) {
            ++Para;
            // The mark moves to the new paragraph, where the tail begins after c.Count indent
            // characters: split at 5 with indent 2 moves Pos 7 to 7 + 2 - 4 = 5. An inserted
            // paragraph, sent as a split at 1 with Count 0, moves the whole paragraph's marks down
            // unchanged.
            Pos += c.Count - (c.Pos - 1);
        }
        break;
    case TMarkChange::TextInserted:
        // A mark at the insertion point moves with the inserted text.
        if (Para == c.Para && Pos >= c.Pos) Pos += c.Count;
        break;
    case TMarkChange::ParasJoined:
        if (Para == c.Para + 1) {
            Para = c.Para;
            // The next paragraph's text now starts at c.Pos of Para, so its marks shift by c.Pos -
            // 1.
            Pos += c.Pos - 1;
        } else if (Para > c.Para + 1) {
            --Para;
        }
        break;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// TParaList: construction, views, index

namespace {
// Deleter given to the undo buffer for the nodes its records hold, so they go back to the node
// pool.
void FreeNode(void* node) { delete static_cast<TParaNode*>(node); }
}  // namespace

TParaList::TParaList(TParaView* Editor, bool WordWrap, uint16_t UndoBufferSize)
    : FWordWrap(WordWrap), FUndo(std::make_unique<TUndoBuffer>(UndoBufferSize, &FreeNode)) {
    if (Editor) FViews.push_back(Editor);
    // A list always starts with one empty paragraph in one run, with the cache on it.
    auto* n = new TParaNode(nullptr, 0, FTabSize, EffectiveWrap());
    FHead = FTail = n;
    FChunks.push_back(TChunk{n, 1, n->LineCount});
    FParaCount = 1;
    FLineCount = n->LineCount;
    SetCache(n, 1, 1);
}

TParaList::~TParaList() {
    // The undo buffer, and the nodes its records hold, are released before the linked nodes are
    // deleted from the tail.
    FUndo.reset();
    for (TParaNode* n = FTail; n;) {
        TParaNode* p = n->Prev;
        delete n;
        n = p;
    }
}

void TParaList::AddView(TParaView* View) {
    if (View && std::find(FViews.begin(), FViews.end(), View) == FViews.end()) FViews.push_back(View);
}

bool TParaList::RemoveView(TParaView* View) {
    std::erase(FViews, View);
    // True tells the caller that no view is left.
    return FViews.empty();
}

void TParaList::NotifyViews() {
    // A copy is iterated so a view can add or remove views from inside StoreReformatted.
    for (TParaView* v : std::vector<TParaView*>(FViews)) v->StoreReformatted();
}

// Maps a 1-based paragraph to a run and a 0-based index in it, counting from the back in the
// second half. Counts {3,4}: Para 6 gives run 1, index 6 - 3 - 1 = 2; Para 2 gives run 0, index 1.
// A paragraph past the end gives the last run's Count, the append place.
void TParaList::FindChunk(int32_t Para, size_t& Chunk, size_t& Index) const {
    if (Para > FParaCount / 2) {  // nearer the end: count from the back
        int32_t last = FParaCount;  // number of the last node of chunk c
        for (size_t c = FChunks.size(); c-- > 0;) {
            const int32_t n = FChunks[c].Count;
            if (Para > last - n || c == 0) {
                Chunk = c;
                Index = static_cast<size_t>(Para - (last - n) - 1);
                if (Para > FParaCount) Index = static_cast<size_t>(FChunks[c].Count);
                return;
            }
            last -= n;
        }
    }
    int32_t base = 0;
    for (size_t c = 0; c < FChunks.size(); ++c) {
        const int32_t n = FChunks[c].Count;
        if (Para <= base + n) {
            Chunk = c;
            Index = static_cast<size_t>(Para - base - 1);
            return;
        }
        base += n;
    }
    Chunk = FChunks.size() - 1;
    Index = static_cast<size_t>(FChunks.back().Count);
}

TParaNode* TParaList::NodeAt(size_t Chunk, size_t Index, int32_t& FirstLine) const {
    int32_t line = 1;
    // Earlier runs' lines are only summed with word wrap; without it GetPara uses the paragraph
    // number as the line, as LineToPara does.
    if (FWordWrap)
        for (size_t c = 0; c < Chunk; ++c) line += FChunks[c].Lines;
    const TChunk& ch = FChunks[Chunk];
    TParaNode* n;
    if (Index * 2 <= static_cast<size_t>(ch.Count)) {
        n = ch.First;
        for (size_t i = 0; i < Index; ++i) {
            line += n->LineCount;
            n = n->Next;
        }
    } else {
        // nearer the run's end: back from its last node
        n = Chunk + 1 < FChunks.size() ? FChunks[Chunk + 1].First->Prev : FTail;
        line += ch.Lines - n->LineCount;
        for (size_t i = static_cast<size_t>(ch.Count) - 1; i > Index; --i) {
            n = n->Prev;
            line -= n->LineCount;
        }
    }
    FirstLine = line;
    return n;
}

void TParaList::IndexInsert(int32_t Para, TParaNode* Node) {
    // Node is linked into the list already, as paragraph Para
    size_t c, i;
    // Runs before FParaCount is incremented, so Para > FParaCount means an append at the end of
    // the last run.
    if (Para > FParaCount) {
        c = FChunks.size() - 1;
        i = static_cast<size_t>(FChunks[c].Count);
    } else {
        FindChunk(Para, c, i);
    }
    TChunk& ch = FChunks[c];
    // The new node was linked before the run's old first node, so it becomes the run's first.
    if (i == 0) ch.First = Node;
    ++ch.Count;
    ch.Lines += Node->LineCount;
    // An oversized run splits in half, its line count shared by walking the left half: 257 nodes
    // give runs of 128 and 129.
    if (ch.Count > kChunkMax) {
        TChunk right;
        const int32_t half = ch.Count / 2;
        int32_t leftLines = 0;
        TParaNode* n = ch.First;
        for (int32_t k = 0; k < half; ++k) {
            leftLines += n->LineCount;
            n = n->Next;
        }
        right.First = n;
        right.Count = ch.Count - half;
        right.Lines = ch.Lines - leftLines;
        ch.Count = half;
        ch.Lines = leftLines;
        FChunks.insert(FChunks.begin() + static_cast<ptrdiff_t>(c) + 1, right);
    }
}

void TParaList::IndexRemove(int32_t Para, TParaNode* Node) {
    // Node, paragraph Para, is still linked into the list
    size_t c, i;
    // Called before the node is unlinked, so Node->Next still names the run's new first node.
    FindChunk(Para, c, i);
    TChunk& ch = FChunks[c];
    ch.Lines -= Node->LineCount;
    --ch.Count;
    if (i == 0) ch.First = Node->Next;
    if (ch.Count == 0) {
        // An empty run is erased unless it is the only one.
        if (FChunks.size() > 1) FChunks.erase(FChunks.begin() + static_cast<ptrdiff_t>(c));
        return;
    }
    if (ch.Count < kChunkMin) {
        // merge with a neighbour when the two fit in one run
        size_t other = c + 1 < FChunks.size() ? c + 1 : (c > 0 ? c - 1 : c);
        if (other == c) return;
        size_t a = std::min(c, other), b = std::max(c, other);
        if (FChunks[a].Count + FChunks[b].Count > kChunkMax) return;
        FChunks[a].Count += FChunks[b].Count;
        FChunks[a].Lines += FChunks[b].Lines;
        FChunks.erase(FChunks.begin() + static_cast<ptrdiff_t>(b));
    }
}

void TParaList::IndexLines(int32_t Para, int32_t Delta) {
    if (Delta == 0) return;
    size_t c, i;
    FindChunk(Para, c, i);
    FChunks[c].Lines += Delta;
}

void TParaList::SetCache(TParaNode* Node, int32_t Para, int32_t FirstLine) {
    FCurNode = Node;
    FCurPara = Para;
    FCurLine = FirstLine;
}

TParaNode* TParaList::GetPara(int32_t Para) {
    if (Para < 1 || Para > FParaCount) return nullptr;
    // The cases below are the cheap ones: the cached node, its neighbours and the two ends; only
    // other paragraphs go through the index. Each case leaves the cache, and so FCurLine, on the
    // paragraph returned.
    if (Para == FCurPara) return FCurNode;
    if (Para == FCurPara + 1) {
        SetCache(FCurNode->Next, Para, FCurLine + FCurNode->LineCount);
        return FCurNode;
    }
    if (Para == FCurPara - 1) {
        TParaNode* p = FCurNode->Prev;
        SetCache(p, Para, FCurLine - p->LineCount);
        return FCurNode;
    }
    if (Para == 1) {
        SetCache(FHead, 1, 1);
        return FHead;
    }
    if (Para == FParaCount) {
        // The tail's first line is the total line count plus one minus its own lines.
        SetCache(FTail, Para, FLineCount + 1 - FTail->LineCount);
        return FTail;
    }
    size_t c, i;
    FindChunk(Para, c, i);
    int32_t first;
    TParaNode* n = NodeAt(c, i, first);
    SetCache(n, Para, FWordWrap ? first : Para);
    return n;
}

int32_t TParaList::FirstLineOfPara(int32_t Para) {
    Para = std::clamp(Para, 1, FParaCount);
    GetPara(Para);
    return FCurLine;
}

TParaNode* TParaList::GetLine(int32_t Line, std::string_view& Text) {
    Text = {};
    if (Line < 1 || Line > FLineCount) return nullptr;
    int32_t pos;
    int32_t para = LineToPara(Line, pos);
    TParaNode* n = GetPara(para);
    // LineToPara has put the cache on that paragraph, so GetPara hits it and the line within the
    // paragraph is Line - FCurLine + 1.
    Text = n->GetLine(Line - FCurLine + 1);
    return n;
}

// Pos returns the 0-based offset of the line's start in its paragraph, 0 without wrap. The cached
// node and up to four neighbour steps are tried before the index.
int32_t TParaList::LineToPara(int32_t Line, int32_t& Pos) {
    Line = std::clamp(Line, 1, FLineCount);
    if (!FWordWrap) {
        Pos = 0;
        return Line;
    }
    // near the cache: step a few nodes
    if (Line >= FCurLine && Line < FCurLine + FCurNode->LineCount) {
        Pos = FCurNode->LineStart(Line - FCurLine + 1);
        return FCurPara;
    }
    for (int step = 0; step < 4; ++step) {
        if (Line >= FCurLine + FCurNode->LineCount && FCurNode->Next)
            SetCache(FCurNode->Next, FCurPara + 1, FCurLine + FCurNode->LineCount);
        else if (Line < FCurLine && FCurNode->Prev)
            SetCache(FCurNode->Prev, FCurPara - 1, FCurLine - FCurNode->Prev->LineCount);
        if (Line >= FCurLine && Line < FCurLine + FCurNode->LineCount) {
            Pos = FCurNode->LineStart(Line - FCurLine + 1);
            return FCurPara;
        }
    }
    // through the index
    int32_t first = 1, para = 0;
    size_t c = 0;
    while (c + 1 < FChunks.size() && first + FChunks[c].Lines <= Line) {
        first += FChunks[c].Lines;
        para += FChunks[c].Count;
        ++c;
    }
    TParaNode* n = FChunks[c].First;
    int32_t i = 0;
    while (i + 1 < FChunks[c].Count && first + n->LineCount <= Line) {
        first += n->LineCount;
        n = n->Next;
        ++i;
    }
    para += i + 1;
    SetCache(n, para, first);
    Pos = n->LineStart(Line - first + 1);
    return para;
}

int32_t TParaList::ParaPosToLine(int32_t Para, int32_t Pos, int32_t& Col) {
    Para = std::clamp(Para, 1, FParaCount);
    TParaNode* n = GetPara(Para);
    int32_t inPara = n->PosToLine(Pos, Col);
    // The paragraph's first line plus its line within the paragraph, less one.
    return FCurLine + inPara - 1;
}

std::string TParaList::ParaText(int32_t Para) {
    TParaNode* n = GetPara(Para);
    return n ? std::string(n->View()) : std::string();
}

int32_t TParaList::ParaLength(int32_t Para) {
    TParaNode* n = GetPara(Para);
    return n ? n->Len : 0;
}

int32_t TParaList::LineLength(int32_t Line) { return static_cast<int32_t>(LineText(Line).size()); }

std::string TParaList::Text() {
    // Paragraphs are joined by CR LF with none after the last; FCharCount counts Len + 2 per
    // paragraph less the final 2, which is this string's length.
    std::string s;
    s.reserve(static_cast<size_t>(FCharCount));
    for (TParaNode* n = FHead; n; n = n->Next) {
        s.append(n->View());
        if (n->Next) s.append("\r\n");
    }
    return s;
}

// 1-based column of a 1-based position with tabs expanded; positions past the end count one column
// each. With tab size 4, "a\tb" puts the tab at column 2 and 'b' at column ((1)/4+1)*4+1 = 5.
int32_t TParaList::PosToColumn(std::string_view S, int32_t Pos) const {
    if (S.find('\t') == std::string_view::npos) return Pos;
    const int32_t ts = FTabSize > 0 ? FTabSize : 1;
    int32_t col = 1;
    for (int32_t i = 0; i < Pos - 1; ++i) {
        if (i < static_cast<int32_t>(S.size()) && S[static_cast<size_t>(i)] == '\t')
            col = ((col - 1) / ts + 1) * ts + 1;
        else
            ++col;
    }
    return col;
}

// Inverse of PosToColumn: the character whose columns contain Col. With tab size 4 and "a\tb", Col
// 3 falls in the tab and gives 2; Col 7 lies past the end, where col ends at 6, and gives 3 + 1 +
// 1 = 5.
int32_t TParaList::ColumnToPos(std::string_view S, int32_t Col) const {
    if (S.find('\t') == std::string_view::npos) return Col;
    const int32_t ts = FTabSize > 0 ? FTabSize : 1;
    int32_t col = 1;
    for (size_t i = 0; i < S.size(); ++i) {
        int32_t next = S[i] == '\t' ? ((col - 1) / ts + 1) * ts + 1 : col + 1;
        if (Col < next) return static_cast<int32_t>(i) + 1;
        col = next;
    }
    return static_cast<int32_t>(S.size()) + 1 + (Col - col);
}

int32_t TParaList::LineWidth(int32_t Line) {
    std::string_view s = LineText(Line);
    // The column after the last character, less one, is the line's display width.
    return PosToColumn(s, static_cast<int32_t>(s.size()) + 1) - 1;
}

uint16_t TParaList::CheckLimits(int32_t Para, int32_t AddParas, int64_t AddChars) {
    // A replay is never refused by the limits.
    if (FUndoing) return 0;  // a replay restores what the limits once allowed
    if (AddParas > 0 || Para > FParaLimit) {
        int64_t allowance = FParaLimit;
        // When a limit is set and the last paragraph is empty, one paragraph more is allowed.
        if (FParaLimit != veMaxInt && FTail->Len == 0) allowance += 1;
        if (static_cast<int64_t>(FParaCount) + AddParas > allowance) return veErrTooManyParas;
    }
    if (static_cast<int64_t>(FCharCount) + AddChars > FByteLimit) return veErrTextTooLarge;
    // The length limit applies to growth inside one paragraph; callers that add paragraphs check
    // lengths themselves.
    if (Para > 0 && AddParas == 0 && static_cast<int64_t>(ParaLength(Para)) + AddChars > FParaLengthLimit)
        return veErrParaTooLong;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// TParaList: editing

TParaNode* TParaList::NewNode(const char* Text, int32_t Len) {
    // Constructor failures become null, which callers return as veErrOutOfMemory.
    try {
        return new TParaNode(Text, Len, FTabSize, EffectiveWrap());
    } catch (const EOutOfMemory&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool TParaList::Record(uint8_t Kind, uint16_t Len, const void* Data, int32_t Pos, int32_t Para) {
    if (FUndoing) return false;
    // The current modified flag goes with each record so undo can restore it; the result tells
    // DeletePara whether the record took the node.
    return FUndo->AddRecord(Kind, FModified, Len, Data, Pos, Para);
}

void TParaList::Adjust(TParaView* Editor, const TMarkChange& Change) {
    // Compound edits turn AdjustMarks off and report one combined change when done. Unset
    // bookmarks, 0 and 0, are skipped; one inside deleted text is cleared.
    if (!AdjustMarks) return;
    for (TBookmark& b : Bookmarks) {
        if (b.Para == 0 && b.Pos == 0) continue;
        if (!AdjustMarkPos(b.Para, b.Pos, Change, false)) b = TBookmark{};
    }
    for (TParaView* v : std::vector<TParaView*>(FViews)) v->StoreChanged(Editor, Change);
}

void TParaList::NodeChanged(int32_t Para, int32_t FirstLine, int32_t OldLines, TParaNode* Node, int First, int Last) {
    // A change in the node's line count shifts every following line, so the changed range then
    // runs to the end; otherwise it covers the node's lines First..Last in global numbers.
    const int32_t delta = Node->LineCount - OldLines;
    FLineCount += delta;
    IndexLines(Para, delta);
    SetCache(Node, Para, FirstLine);
    FChangedFrom = FirstLine + First - 1;
    FChangedTo = delta ? veMaxInt : FirstLine + Last - 1;
}

void TParaList::LinkNode(TParaNode* Node, int32_t Para) {
    // Nodes kept by undo records miss RewrapAll, so each node is wrapped again with the current
    // settings when it is linked.
    Node->Wrap(FTabSize, EffectiveWrap());
    int32_t firstLine;
    // The node goes before the paragraph now at Para and takes its first line; Para past the end
    // appends after the tail.
    if (Para <= FParaCount) {
        TParaNode* at = GetPara(Para);
        firstLine = FCurLine;
        Node->Next = at;
        Node->Prev = at->Prev;
        if (at->Prev)
            at->Prev->Next = Node;
        else
            FHead = Node;
        at->Prev = Node;
    } else {
        Para = FParaCount + 1;
        firstLine = FLineCount + 1;
        Node->Prev = FTail;
        Node->Next = nullptr;
        FTail->Next = Node;
        FTail = Node;
    }
    // IndexInsert runs before FParaCount grows, as it expects.
    IndexInsert(Para, Node);
    ++FParaCount;
    FLineCount += Node->LineCount;
    FCharCount += Node->Len + 2;
    SetCache(Node, Para, firstLine);
}

TParaNode* TParaList::UnlinkNode(int32_t Para) {
    TParaNode* n = GetPara(Para);
    const int32_t firstLine = FCurLine;
    // The index is updated while the node is still linked, since IndexRemove reads its Next.
    IndexRemove(Para, n);
    if (n->Prev)
        n->Prev->Next = n->Next;
    else
        FHead = n->Next;
    if (n->Next)
        n->Next->Prev = n->Prev;
    else
        FTail = n->Prev;
    --FParaCount;
    FLineCount -= n->LineCount;
    FCharCount -= n->Len + 2;
    // The cache moves to the previous paragraph, whose first line is the removed node's first line
    // minus the previous node's lines; removing the head moves it to the new head.
    if (n->Prev)
        SetCache(n->Prev, Para - 1, firstLine - n->Prev->LineCount);
    else
        SetCache(FHead, 1, 1);
    n->Next = n->Prev = nullptr;
    return n;
}

uint16_t TParaList::InsertText(TParaView* Editor, int32_t Para, int32_t Count, const char* Text, int32_t Pos) {
    TParaNode* n = GetPara(Para);
    if (!n) return 0;
    Count = std::max(Count, 0);
    Pos = std::max(Pos, 1);
    const int32_t firstLine = FCurLine;
    const int32_t oldLen = n->Len;
    const int32_t pad = std::max(0, Pos - 1 - oldLen);
    // A change of zero characters returns success without a record.
    if (Count + pad == 0) return 0;
    // The padding counts against the limits too: a paragraph never outgrows ParaLengthLimit.
    if (uint16_t e = CheckLimits(Para, 0, Count + pad)) return e;
    const int32_t oldLines = n->LineCount;
    int f, l;
    if (uint16_t e = n->InsertText(Text, Count, Pos, FTabSize, EffectiveWrap(), f, l)) return e;
    // With padding the record starts at the old end and covers the blanks too, so undo removes
    // them: length 3, Pos 6 and Count 2 record 4 characters at Pos 4.
    const int32_t recPos = pad ? oldLen + 1 : Pos;
    Record(ukInsertText, static_cast<uint16_t>(pad + Count), n->Text() + recPos - 1, recPos, Para);
    FCharCount += pad + Count;
    NodeChanged(Para, firstLine, oldLines, n, f, l);
    FModified = true;
    Adjust(Editor, TMarkChange{TMarkChange::TextInserted, Para, Pos, Count});
    return 0;
}

uint16_t TParaList::DeleteText(TParaView* Editor, int32_t Para, int32_t Count, int32_t Pos) {
    TParaNode* n = GetPara(Para);
    if (!n) return 0;
    Pos = std::max(Pos, 1);
    // Count is clipped to the characters from Pos to the end.
    const int32_t count = std::clamp(Count, 0, std::max(0, n->Len - Pos + 1));
    if (count == 0) return 0;
    const int32_t firstLine = FCurLine;
    const int32_t oldLines = n->LineCount;
    // The record reads the text from the node, so it must be made before the deletion.
    Record(ukDeleteText, static_cast<uint16_t>(count), n->Text() + Pos - 1, Pos, Para);
    int f, l;
    n->DeleteText(Pos, count, FTabSize, EffectiveWrap(), f, l);
    FCharCount -= count;
    NodeChanged(Para, firstLine, oldLines, n, f, l);
    FModified = true;
    Adjust(Editor, TMarkChange{TMarkChange::TextDeleted, Para, Pos, count});
    return 0;
}

uint16_t TParaList::ReplaceText(TParaView* Editor, int32_t Para, int32_t NewCount, const char* NewText,
                                int32_t OldCount, int32_t Pos) {
    TParaNode* n = GetPara(Para);
    if (!n) return 0;
    Pos = std::max(Pos, 1);
    NewCount = std::max(NewCount, 0);
    // A position past the end has nothing to replace and becomes an insertion, with padding.
    if (Pos > n->Len) return InsertText(Editor, Para, NewCount, NewText, Pos);
    OldCount = std::clamp(OldCount, 0, n->Len - Pos + 1);
    if (uint16_t e = CheckLimits(Para, 0, NewCount - OldCount)) return e;
    const int32_t firstLine = FCurLine;
    const int32_t oldLines = n->LineCount;
    // The old text and the modified flag are taken before the node is changed, for the replace
    // record.
    const std::string old(n->Text() + Pos - 1, static_cast<size_t>(OldCount));
    const bool wasModified = FModified;
    int f, l;
    if (uint16_t e = n->ReplaceText(Pos, OldCount, NewCount, NewText, FTabSize, EffectiveWrap(), f, l)) return e;
    if (!FUndoing)
        FUndo->AddReplaceRecord(wasModified, Para, Pos, static_cast<uint16_t>(OldCount), old.data(),
                                static_cast<uint16_t>(NewCount), n->Text() + Pos - 1);
    FCharCount += NewCount - OldCount;
    NodeChanged(Para, firstLine, oldLines, n, f, l);
    FModified = true;
    // A shorter text deletes its surplus after the new text; a longer one inserts after the old.
    if (NewCount < OldCount)
        Adjust(Editor, TMarkChange{TMarkChange::TextDeleted, Para, Pos + NewCount, OldCount - NewCount});
    else
        Adjust(Editor, TMarkChange{TMarkChange::TextInserted, Para, Pos + OldCount, NewCount - OldCount});
    return 0;
}

uint16_t TParaList::InsertPara(TParaView* Editor, int32_t Para, int32_t Len, const char* Text) {
    // The new paragraph goes before an existing one, so Para must lie in 1..ParaCount.
    if (Para < 1 || Para > FParaCount) return 0;
    Len = std::max(Len, 0);
    if (uint16_t e = CheckLimits(0, 1, Len + 2)) return e;
    if (Len > FParaLengthLimit) return veErrParaTooLong;
    TParaNode* node = NewNode(Text, Len);
    if (!node) return veErrOutOfMemory;
    // The record holds the node pointer itself; undo unlinks that same node while FUndoing is set,
    // so it is not freed and redo can relink it.
    Record(ukInsertParaBefore, sizeof node, &node, 1, Para);
    LinkNode(node, Para);
    FChangedFrom = std::max(1, FCurLine - 1);
    FChangedTo = veMaxInt;
    FModified = true;
    Adjust(Editor, TMarkChange{TMarkChange::ParaSplit, Para, 1, 0});
    return 0;
}

uint16_t TParaList::InsertParaAfter(TParaView* Editor, int32_t Para, int32_t Len, const char* Text) {
    TParaNode* at = GetPara(Para);
    if (!at) return 0;
    Len = std::max(Len, 0);
    if (Len > FParaLengthLimit) return veErrParaTooLong;
    TParaNode* node = NewNode(Text, Len);
    if (!node) return veErrOutOfMemory;
    // The record's position is the end of paragraph Para, where the new paragraph begins.
    Record(ukInsertParaAfter, sizeof node, &node, at->Len + 1, Para);
    LinkNode(node, Para + 1);
    FChangedFrom = std::max(1, FCurLine - 1);
    FChangedTo = veMaxInt;
    FModified = true;
    Adjust(Editor, TMarkChange{TMarkChange::ParaSplit, Para + 1, 1, 0});
    return 0;
}

uint16_t TParaList::DeletePara(TParaView* Editor, int32_t Para) {
    TParaNode* n = GetPara(Para);
    if (!n || FParaCount == 1) return 0;  // the store keeps at least one paragraph
    // The pointer is recorded before the node is unlinked.
    const bool recorded = Record(ukDeletePara, sizeof n, &n, 1, Para);
    UnlinkNode(Para);
    // The node now belongs to its undo record; while replaying, to the record being replayed.
    if (!recorded && !FUndoing) delete n;
    FChangedFrom = std::max(1, FCurLine);
    FChangedTo = veMaxInt;
    FModified = true;
    Adjust(Editor, TMarkChange{TMarkChange::ParaDeleted, Para, 1, 0});
    return 0;
}

uint16_t TParaList::SplitPara(TParaView* Editor, int32_t Para, bool Trim, int32_t& Indent, int32_t TabSize,
                              int32_t Pos) {
    TParaNode* n = GetPara(Para);
    if (!n) return 0;
    // Pos is clamped to 1..Len+1; a split at 1 is an empty paragraph inserted before, with no
    // indent.
    Pos = std::clamp(Pos, 1, n->Len + 1);
    if (Pos == 1) {
        Indent = 0;
        return InsertPara(Editor, Para, 0, "");
    }
    std::string ind;
    // Indent is in columns and becomes tabs then spaces: Indent 10 with TabSize 4 gives two tabs
    // and two spaces. On success Indent returns the characters inserted, 4 here.
    if (Indent > 0) {
        if (TabSize > 0)
            ind = std::string(static_cast<size_t>(Indent / TabSize), '\t') + std::string(static_cast<size_t>(Indent % TabSize), ' ');
        else
            ind = std::string(static_cast<size_t>(Indent), ' ');
    }
    const int32_t tailLen = n->Len - Pos + 1;
    if (uint16_t e = CheckLimits(0, 1, static_cast<int64_t>(ind.size()) + 2)) return e;
    if (tailLen + static_cast<int32_t>(ind.size()) > FParaLengthLimit) return veErrParaTooLong;
    const int32_t firstLine = FCurLine;
    bool saved;
    FUndo->BeginGroup(saved);
    // ApplyRecord sets the cursor from every record, so these position records decide where the
    // cursor lands when the group is replayed.
    Record(ukPosition, 0, nullptr, Pos, Para);
    const bool savedAdjust = AdjustMarks;
    AdjustMarks = false;
    // The tail is copied into the new node before anything changes n, so reading n's text here is
    // valid.
    uint16_t err = InsertParaAfter(Editor, Para, tailLen, n->Text() + Pos - 1);
    if (err == 0) {
        DeleteText(Editor, Para, tailLen, Pos);
        if (Trim) {
            // Trim drops the blanks left just before the split point.
            const int32_t k = GetPara(Para)->CountBlanksBefore(Pos);
            if (k) DeleteText(Editor, Para, k, Pos - k);
        }
        Indent = 0;
        if (!ind.empty() &&
            InsertText(Editor, Para + 1, static_cast<int32_t>(ind.size()), ind.data(), 1) == 0)
            Indent = static_cast<int32_t>(ind.size());
        Record(ukPosition, 0, nullptr, Indent + 1, Para + 1);
    }
    AdjustMarks = savedAdjust;
    FUndo->EndGroup(saved);
    if (err) return err;
    FChangedFrom = firstLine;
    FChangedTo = veMaxInt;
    // Marks move once for the whole split, with the indent as the shift of the moved tail.
    Adjust(Editor, TMarkChange{TMarkChange::ParaSplit, Para, Pos, Indent});
    return 0;
}

uint16_t TParaList::JoinParas(TParaView* Editor, int32_t Para, int32_t Pos) {
    TParaNode* n = GetPara(Para);
    if (!n || !n->Next) return 0;
    // A join never drops text: it happens at or after the paragraph's end.
    Pos = std::max(Pos, n->Len + 1);
    const int32_t firstLine = FCurLine;
    bool saved;
    const bool savedAdjust = AdjustMarks;
    // Pos 1 is only possible for an empty paragraph; removing it lets the next paragraph take its
    // place.
    if (Pos == 1) {
        FUndo->BeginGroup(saved);
        AdjustMarks = false;
        DeletePara(Editor, Para);
        AdjustMarks = savedAdjust;
        FUndo->EndGroup(saved);
    } else {
        const int32_t nextLen = n->Next->Len;
        // Any limit failure is reported as veErrJoinTooLong; the gap between the end and Pos
        // counts as padding.
        if (CheckLimits(Para, 0, static_cast<int64_t>(Pos - 1 - n->Len) + nextLen)) return veErrJoinTooLong;
        // The next paragraph's text is copied because DeletePara frees the node or hands it to an
        // undo record.
        const std::string next(n->Next->View());
        FUndo->BeginGroup(saved);
        AdjustMarks = false;
        uint16_t err = InsertText(Editor, Para, nextLen, next.data(), Pos);
        if (err == 0) {
            DeletePara(Editor, Para + 1);
            Record(ukPosition, 0, nullptr, Pos, Para);
        }
        AdjustMarks = savedAdjust;
        FUndo->EndGroup(saved);
        if (err) return err;
    }
    FChangedFrom = firstLine;
    FChangedTo = veMaxInt;
    Adjust(Editor, TMarkChange{TMarkChange::ParasJoined, Para, Pos, 0});
    return 0;
}

uint16_t TParaList::DeleteRange(TParaView* Editor, int32_t Para1, int32_t Pos1, int32_t Para2, int32_t Pos2) {
    Para1 = std::clamp(Para1, 1, FParaCount);
    Para2 = std::clamp(Para2, 1, FParaCount);
    Pos1 = std::max(Pos1, 1);
    Pos2 = std::max(Pos2, 1);
    if (Para1 > Para2 || (Para1 == Para2 && Pos1 > Pos2)) {
        std::swap(Para1, Para2);
        std::swap(Pos1, Pos2);
    }
    // Within one paragraph the range is a plain deletion.
    if (Para1 == Para2) return DeleteText(Editor, Para1, Pos2 - Pos1, Pos1);
    const int32_t firstLine = FirstLineOfPara(Para1);
    bool saved;
    if (Pos1 == 1 && Pos2 == 1) {
        FUndo->BeginGroup(saved);
        // Each deletion at Para1 moves the next paragraph up, so Para2 - Para1 deletions remove
        // Para1..Para2-1 and leave Para2's text at Para1.
        for (int32_t i = Para1; i < Para2; ++i) DeletePara(Editor, Para1);
        FUndo->EndGroup(saved);
    } else {
        const int32_t len1 = ParaLength(Para1), len2 = ParaLength(Para2);
        // Length of the joined result, checked before any change: Pos1 4 in 10 characters and Pos2
        // 3 in 8 keep 3 + 6 = 9.
        const int32_t joined = std::min(Pos1 - 1, len1) + (len2 - std::min(Pos2 - 1, len2));
        if (joined > FParaLengthLimit) return veErrJoinTooLong;
        FUndo->BeginGroup(saved);
        if (Pos1 <= len1) DeleteText(Editor, Para1, len1 - Pos1 + 1, Pos1);
        // Para2's head goes while its number is still valid; after the paragraphs between are
        // deleted it is Para1 + 1 and joins at Para1's end.
        DeleteText(Editor, Para2, Pos2 - 1, 1);
        for (int32_t i = Para1 + 1; i < Para2; ++i) DeletePara(Editor, Para1 + 1);
        JoinParas(Editor, Para1, ParaLength(Para1) + 1);
        FUndo->EndGroup(saved);
    }
    FChangedFrom = firstLine;
    FChangedTo = veMaxInt;
    return 0;
}

uint16_t TParaList::InsertMultiLine(TParaView* Editor, int32_t& Para, std::string_view Text, int32_t& Pos) {
    // Text stops at the first NUL.
    if (size_t nul = Text.find('\0'); nul != std::string_view::npos) Text = Text.substr(0, nul);
    if (Text.empty()) return 0;
    TParaNode* n = GetPara(Para);
    if (!n) return 0;
    Pos = std::max(Pos, 1);
    struct TPiece {
        std::string_view Content;
        bool LineEnd;
    };
    std::vector<TPiece> pieces;
    // Pieces end after each LF, trailing CR and LF removed: "ab\r\ncd" gives "ab" ending a line
    // and "cd" not; "ab\n" gives one piece and no empty last one.
    for (size_t at = 0; at < Text.size();) {
        size_t lf = Text.find('\n', at);
        size_t end = lf == std::string_view::npos ? Text.size() : lf + 1;
        std::string_view piece = Text.substr(at, end - at);
        std::string_view content = piece;
        while (!content.empty() && (content.back() == '\r' || content.back() == '\n')) content.remove_suffix(1);
        pieces.push_back(TPiece{content, lf != std::string_view::npos});
        at = end;
    }
    // Text with no line end is a plain insertion; Pos moves past it.
    if (pieces.size() == 1 && !pieces[0].LineEnd) {
        const int32_t len = static_cast<int32_t>(pieces[0].Content.size());
        uint16_t e = InsertText(Editor, Para, len, pieces[0].Content.data(), Pos);
        if (e == 0) Pos += len;
        return e;
    }
    // Check every limit before anything changes: the new paragraphs, the text size and the
    // length of every paragraph the insertion builds.
    {
        const int64_t len = n->Len;
        int64_t lineEnds = 0, chars = 0;
        for (const TPiece& p : pieces) {
            lineEnds += p.LineEnd;
            chars += static_cast<int64_t>(p.Content.size());
        }
        const bool firstBefore = Pos == 1;
        // At Pos 1 the pieces become whole paragraphs before Para, so there is no padding and the
        // whole paragraph is the tail that follows.
        const int64_t pad = firstBefore ? 0 : std::max<int64_t>(0, Pos - 1 - len);
        if (uint16_t e = CheckLimits(0, static_cast<int32_t>(std::min<int64_t>(lineEnds, veMaxInt)), chars + pad + 2 * lineEnds))
            return e;
        const int64_t tail = firstBefore ? len : std::max<int64_t>(0, len - (Pos - 1));
        for (size_t i = 0; i < pieces.size(); ++i) {
            const int64_t c = static_cast<int64_t>(pieces[i].Content.size());
            int64_t built;
            // A last piece without line end joins the tail, and the first piece ending a line
            // joins the text before Pos.
            if (!pieces[i].LineEnd)
                built = c + tail;  // the last piece joins the rest of the paragraph
            else if (i == 0 && !firstBefore)
                built = std::max<int64_t>(Pos - 1, 0) + c;
            else
                built = c;
            if (built > FParaLengthLimit) return veErrParaTooLong;
        }
        // When the last piece ends a line, the tail stands alone as a paragraph.
        if (pieces.back().LineEnd && tail > FParaLengthLimit) return veErrParaTooLong;
    }
    int32_t startCol;
    const int32_t startLine = ParaPosToLine(Para, Pos, startCol);
    bool saved;
    FUndo->BeginGroup(saved);
    uint16_t err = 0;
    for (const TPiece& p : pieces) {
        const int32_t len = static_cast<int32_t>(p.Content.size());
        // At Pos 1 a line-ending piece becomes a new paragraph before Para; otherwise it is
        // inserted and the paragraph split just after it, with blanks before the split trimmed.
        if (p.LineEnd && Pos == 1) {
            err = InsertPara(Editor, Para, len, p.Content.data());
        } else {
            err = InsertText(Editor, Para, len, p.Content.data(), Pos);
            if (err == 0) {
                Pos += len;
                if (p.LineEnd) {
                    int32_t indent = 0;
                    err = SplitPara(Editor, Para, true, indent, FTabSize, Pos);
                }
            }
        }
        if (err) break;
        // Para and Pos follow the inserted text, so they end after it.
        if (p.LineEnd) {
            ++Para;
            Pos = 1;
        }
    }
    FUndo->EndGroup(saved);
    FChangedFrom = std::max(1, startLine - 1);
    FChangedTo = veMaxInt;
    return err;
}

uint16_t TParaList::AppendPara(const char* Text, int32_t Len, bool Trim) {
    Len = std::max(Len, 0);
    // Trim drops trailing blanks and tabs.
    if (Trim)
        while (Len > 0 && IsBlank(Text[Len - 1])) --Len;
    if (uint16_t e = CheckLimits(0, 1, Len + 2)) return e;
    if (Len > FParaLengthLimit) return veErrParaTooLong;
    TParaNode* node = NewNode(Text, Len);
    if (!node) return veErrOutOfMemory;
    // LinkNode inserts before the paragraph at FParaCount, so the node goes before the current
    // last paragraph, which stays last; no undo record or mark change is made.
    LinkNode(node, FParaCount);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// TParaList: undo and redo

void TParaList::ApplyRecord(TParaView* Editor, const TUndoRecord& R, bool Redo, int32_t& Para, int32_t& Pos) {
    Para = R.Para;
    Pos = R.Pos;
    // Relinks a recorded node with InsertPara's bookkeeping but no new record.
    auto linkBack = [&](TParaNode* node, int32_t at) {
        LinkNode(node, at);
        FChangedFrom = std::max(1, FCurLine - 1);
        FChangedTo = veMaxInt;
        FModified = true;
        Adjust(Editor, TMarkChange{TMarkChange::ParaSplit, at, 1, 0});
    };
    switch (R.Kind) {
    case ukPosition:
        break;
    case ukInsertText:
        if (!Redo) {
            DeleteText(Editor, R.Para, R.DataLen, R.Pos);
        } else {
            InsertText(Editor, R.Para, R.DataLen, R.Data, R.Pos);
            Pos += R.DataLen;
        }
        break;
    case ukInsertParaBefore:
    case ukInsertParaAfter: {
        const int32_t at = R.Kind == ukInsertParaBefore ? R.Para : R.Para + 1;
        if (!Redo) {
            // Undoing an inserted paragraph unlinks the recorded node; with FUndoing set
            // DeletePara leaves it to the record for a later redo.
            assert(GetPara(at) == R.Node());
            DeletePara(Editor, at);
        } else {
            linkBack(static_cast<TParaNode*>(R.Node()), at);
            Para = R.Para + 1;
            Pos = 1;
        }
        break;
    }
    case ukDeleteText:
        if (!Redo)
            InsertText(Editor, R.Para, R.DataLen, R.Data, R.Pos);
        else
            DeleteText(Editor, R.Para, R.DataLen, R.Pos);
        break;
    case ukDeletePara:
        if (!Redo) {
            linkBack(static_cast<TParaNode*>(R.Node()), R.Para);
        } else {
            assert(GetPara(R.Para) == R.Node());
            DeletePara(Editor, R.Para);
        }
        break;
    case ukReplaceText: {
        const char* oldText = R.Data;
        // The data holds the old text and one byte, then the new text and one byte: with OldLen 3
        // and DataLen 9 the new text starts at 4 and is 4 long.
        const char* newText = R.Data + R.OldLen + 1;
        const int32_t newLen = R.DataLen - R.OldLen - 2;
        if (!Redo) {
            ReplaceText(Editor, R.Para, R.OldLen, oldText, newLen, R.Pos);
        } else {
            ReplaceText(Editor, R.Para, newLen, newText, R.OldLen, R.Pos);
            Pos += newLen;
        }
        break;
    }
    default:
        break;
    }
}

bool TParaList::UndoGroup(TParaView* Editor, int32_t& Para, int32_t& Pos) {
    if (!FUndo->CanUndo()) return false;
    FUndoing = true;
    const int group = FUndo->UndoGroupNumber();
    TUndoRecord r;
    // The changed range of a group starts at the smallest line any of its records touched.
    int32_t from = veMaxInt;
    do {
        FUndo->PopUndo(r);
        ApplyRecord(Editor, r, false, Para, Pos);
        // Each undone record restores the modified flag it was made with.
        FModified = r.WasModified;
        from = std::min(from, FChangedFrom);
    } while (FUndo->UndoGroupNumber() == group);
    FUndoing = false;
    FChangedFrom = std::max(1, from);
    FChangedTo = veMaxInt;
    return true;
}

bool TParaList::RedoGroup(TParaView* Editor, int32_t& Para, int32_t& Pos) {
    if (!FUndo->CanRedo()) return false;
    FUndoing = true;
    const int group = FUndo->RedoGroupNumber();
    TUndoRecord r;
    int32_t from = veMaxInt;
    do {
        // PopRedo receives the current modified flag before the redo sets it.
        FUndo->PopRedo(FModified, r);
        ApplyRecord(Editor, r, true, Para, Pos);
        FModified = true;
        from = std::min(from, FChangedFrom);
    } while (FUndo->RedoGroupNumber() == group);
    FUndoing = false;
    FChangedFrom = std::max(1, from);
    FChangedTo = veMaxInt;
    return true;
}

// ---------------------------------------------------------------------------------------------
// TParaList: settings, bookmarks, checks

void TParaList::RewrapAll() {
    // Texts over 10000 characters report busy around the rewrap; the destructor ends the report
    // even if a wrap throws.
    struct TBusy {
        bool On;
        explicit TBusy(bool on) : On(on && BusyHook) { if (On) BusyHook(true); }
        ~TBusy() { if (On) BusyHook(false); }
    } busy(FCharCount > 10000);
    const int wrap = EffectiveWrap();
    FLineCount = 0;
    // Every node is wrapped again and each run's line sum and the total are rebuilt.
    for (TChunk& c : FChunks) {
        c.Lines = 0;
        TParaNode* n = c.First;
        for (int32_t k = 0; k < c.Count; ++k, n = n->Next) {
            n->Wrap(FTabSize, wrap);
            c.Lines += n->LineCount;
        }
        FLineCount += c.Lines;
    }
    // Line numbers may all have moved, so the cache restarts at the head.
    SetCache(FHead, 1, 1);
    FChangedFrom = 1;
    FChangedTo = veMaxInt;
}

void TParaList::SetTabSize(uint8_t v) {
    if (v == FTabSize) return;
    FTabSize = v;
    // Tab width changes the wrap only with word wrap on, but the views are told in either case.
    if (FWordWrap) RewrapAll();
    NotifyViews();
}

void TParaList::SetWordWrap(bool v) {
    if (v == FWordWrap) return;
    FWordWrap = v;
    RewrapAll();
    NotifyViews();
}

void TParaList::SetWrapColumn(int32_t v) {
    // Columns below 1 are ignored.
    if (v < 1 || v == FWrapColumn) return;
    FWrapColumn = v;
    if (FWordWrap) {
        RewrapAll();
        NotifyViews();
    }
}

void TParaList::SetUndoBufferSize(uint16_t v) {
    // All undo history is dropped; the old buffer goes before the new one is made.
    FUndo.reset();
    FUndo = std::make_unique<TUndoBuffer>(v, &FreeNode);
}

void TParaList::SetBookmark(int Index, int32_t Para, int32_t Pos) {
    // Bookmarks 0..9; other indexes are ignored.
    if (Index < 0 || Index >= 10) return;
    Bookmarks[static_cast<size_t>(Index)] = TBookmark{Para, Pos};
}

void TParaList::SetBookmarkAtLine(int Index, int32_t Line, int32_t Col) {
    if (Index < 0 || Index >= 10) return;
    int32_t offset;
    const int32_t para = LineToPara(Line, offset);
    // Col is added to the line's offset in its paragraph: a line starting at offset 20 and Col 3
    // give Pos 23.
    SetBookmark(Index, para, offset + Col);
}

// Walks the runs and the list together and checks links, cache, counts, buffer room, the NUL and
// each node's wrap; Why receives the first failure found.
bool TParaList::CheckConsistency(std::string* Why) {
    auto fail = [&](const std::string& m) {
        if (Why) *Why = m;
        return false;
    };
    int32_t paras = 0, lines = 0;
    int64_t chars = 0;
    TParaNode* prev = nullptr;
    TParaNode* n = FHead;
    bool cacheSeen = false;
    for (const TChunk& c : FChunks) {
        if (c.Count <= 0) return fail("empty block");
        if (c.First != n) return fail("index and list differ at paragraph " + std::to_string(paras + 1));
        int32_t cl = 0;
        for (int32_t k = 0; k < c.Count; ++k) {
            TParaNode* node = n;
            if (!node) return fail("block runs past the list end");
            if (node->Prev != prev) return fail("broken Prev link");
            ++paras;
            if (node == FCurNode) {
                if (FCurPara != paras || FCurLine != lines + 1) return fail("walking cache is stale");
                cacheSeen = true;
            }
            lines += node->LineCount;
            cl += node->LineCount;
            chars += node->Len + 2;
            if (node->Len >= (node->BufSize ? node->BufSize : TParaNode::kInlineText + 1) ||
                (node->LineCount > 1 && !node->BufSize) || node->Text()[node->Len] != 0)
                return fail("text outgrows its room at paragraph " + std::to_string(paras));
            // A fresh node built from the same text gives the full wrap that the incremental one
            // must equal.
            TParaNode copy(node->Text(), node->Len, FTabSize, EffectiveWrap());
            if (copy.LineCount != node->LineCount) return fail("wrap differs from a full wrap");
            for (int i = 1; i <= node->LineCount; ++i)
                if (copy.LineStart(i) != node->LineStart(i)) return fail("line start differs from a full wrap");
            prev = node;
            n = node->Next;
        }
        if (cl != c.Lines) return fail("block line sum");
    }
    if (n != nullptr || prev != FTail) return fail("list end");
    if (paras != FParaCount) return fail("ParaCount");
    if (lines != FLineCount) return fail("LineCount");
    // The last paragraph has no line end, hence the 2 less.
    if (chars - 2 != FCharCount) return fail("CharCount");
    if (!cacheSeen) return fail("cache node not in the store");
    return true;
}
