#include "VeEditP.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VELMORA_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VELMORA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VELMORA_POISON(p, n) ((void)(p), (void)(n))
#define VELMORA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

constexpr size_t kChunkMax = 512;    // a block splits above this many nodes
constexpr size_t kChunkMin = 64;     // a block below this many merges with a neighbour

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool NoWrap(int wrapCol) { return wrapCol >= veNoWrap || wrapCol <= 0; }

// Characters of t[0..left) whose display columns (tabs expanded from the line start) stay
// within wrapCol.
int FitWithTabs(const char* t, int left, int tabSize, int wrapCol) {
    const int ts = tabSize > 0 ? tabSize : 1;
    int col = 0, n = 0;
    for (; n < left; ++n) {
        int next = t[n] == '\t' ? (col / ts + 1) * ts : col + 1;
        if (next > wrapCol) break;
        col = next;
    }
    return n;
}

// Start of the line after the one starting at s; len when the rest fits on this line.
int NextLineStart(const char* t, int len, int s, int tabSize, int wrapCol, bool hasTab) {
    const int left = len - s;
    int n = hasTab ? FitWithTabs(t + s, left, tabSize, wrapCol) : std::min(left, wrapCol);
    if (n >= left) return len;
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
    explicit TSlotPool(size_t Slot) : FSlot(std::max(Slot, sizeof(void*))) {}
    void* Get() {
        void* p;
        if (FFree) {
            p = FFree;
            VELMORA_UNPOISON(p, FSlot);
            FFree = *static_cast<void**>(p);
        } else {
            if (FLeft < FSlot) {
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
    TSlotPool*& p = pools[size / 8 - 1];
    if (!p) p = new TSlotPool(size);
    return *p;
}

// A buffer of exactly Size bytes (Size a multiple of 8 when small); null when there is no memory.
char* TextAlloc(size_t Size) {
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
    if (Size <= kSmallText)
        TextPool(Size).Put(Text);
    else
        delete[] Text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TLineStarts

void TLineStarts::push_back(uint16_t v) {
    const size_t n = size(), cap = FData ? FData[1] : 0;
    if (n == cap) {
        const size_t grown = std::min<size_t>(std::max<size_t>(cap * 2, 6), 0xFFFF);
        auto* d = static_cast<uint16_t*>(std::realloc(FData, (grown + 2) * sizeof(uint16_t)));
        if (!d) throw std::bad_alloc();
        if (!FData) d[0] = 0;
        d[1] = static_cast<uint16_t>(grown);
        FData = d;
    }
    FData[2 + n] = v;
    FData[0] = static_cast<uint16_t>(n + 1);
}

void TLineStarts::assign(const uint16_t* First, const uint16_t* Last) {
    TLineStarts fresh;
    for (const uint16_t* p = First; p != Last; ++p) fresh.push_back(*p);
    swap(fresh);
}

// ---------------------------------------------------------------------------------------------
// TParaNode

void* TParaNode::operator new(size_t Size) {
    assert(Size == sizeof(TParaNode));
    (void)Size;
    return NodePool().Get();
}

void TParaNode::operator delete(void* P) noexcept {
    if (P) NodePool().Put(P);
}

TParaNode::TParaNode(const char* S, int Len_, int TabSize, int WrapCol) {
    ++LiveCount;
    if (Len_ > 0) {
        size_t size = static_cast<size_t>(Len_ + 8) / 8 * 8;
        if (!Reserve(size)) {
            --LiveCount;
            throw EOutOfMemory();
        }
        std::memcpy(Text, S, static_cast<size_t>(Len_));
        Text[Len_] = 0;
        Len = static_cast<uint16_t>(Len_);
    }
    Wrap(TabSize, WrapCol);
}

TParaNode::~TParaNode() {
    --LiveCount;
    TextFree(Text, BufSize);
}

bool TParaNode::Reserve(size_t need) {
    if (need <= BufSize) return true;
    if (need <= kSmallText) need = (need + 7) / 8 * 8;
    if (need > 0xFFFF) return false;
    char* buf = TextAlloc(need);
    if (!buf) return false;
    if (Text) std::memcpy(buf, Text, static_cast<size_t>(Len) + 1);
    else buf[0] = 0;
    TextFree(Text, BufSize);
    Text = buf;
    BufSize = static_cast<uint16_t>(need);
    return true;
}

void TParaNode::Wrap(int TabSize, int WrapCol) {
    LineCount = 1;
    FStarts.clear();
    if (NoWrap(WrapCol) || Len == 0) return;
    const bool hasTab = std::memchr(Text, '\t', Len) != nullptr;
    int s = 0;
    for (;;) {
        int next = NextLineStart(Text, Len, s, TabSize, WrapCol, hasTab);
        if (next >= Len) break;
        if (FStarts.empty()) FStarts.push_back(0);
        FStarts.push_back(static_cast<uint16_t>(next));
        s = next;
    }
    LineCount = FStarts.empty() ? 1 : static_cast<uint16_t>(FStarts.size());
}

void TParaNode::Rewrap(int P, int Removed, int Inserted, int TabSize, int WrapCol, int& First, int& Last) {
    if (NoWrap(WrapCol) || Len == 0) {
        LineCount = 1;
        FStarts.clear();
        First = Last = 1;
        return;
    }
    TLineStarts old;
    old.swap(FStarts);
    if (old.empty()) old.push_back(0);
    const int oldCount = static_cast<int>(old.size());
    // k: the old line holding P; work starts on the line before it.
    int k = static_cast<int>(std::upper_bound(old.begin(), old.end(), P) - old.begin()) - 1;
    if (k < 0) k = 0;
    const int from = std::max(0, k - 1);
    FStarts.assign(old.begin(), old.begin() + from + 1);
    const bool hasTab = std::memchr(Text, '\t', Len) != nullptr;
    const int delta = Inserted - Removed;
    int s = FStarts.back();
    int j = from + 1;  // candidate old line for convergence
    int converged = -1;
    for (;;) {
        int next = NextLineStart(Text, Len, s, TabSize, WrapCol, hasTab);
        if (next >= Len) break;
        FStarts.push_back(static_cast<uint16_t>(next));
        if (next >= P + Inserted) {
            const int target = next - delta;
            while (j < oldCount && old[static_cast<size_t>(j)] < target) ++j;
            if (j < oldCount && old[static_cast<size_t>(j)] == target && target >= P + Removed) {
                converged = static_cast<int>(FStarts.size()) - 1;
                for (int m = j + 1; m < oldCount; ++m)
                    FStarts.push_back(static_cast<uint16_t>(old[static_cast<size_t>(m)] + delta));
                break;
            }
        }
        s = next;
    }
    if (FStarts.size() <= 1) FStarts.clear();
    LineCount = FStarts.empty() ? 1 : static_cast<uint16_t>(FStarts.size());
    // Line from + 1 (0-based) starting elsewhere means line `from` ended elsewhere.
    const int newStart1 = LineCount > from + 1 ? LineStart(from + 2) : -1;
    const int oldStart1 = oldCount > from + 1 ? old[static_cast<size_t>(from + 1)] : -1;
    First = (newStart1 != oldStart1 && from < k) ? from + 1 : k + 1;
    Last = converged >= 0 ? converged : LineCount;
    Last = std::max(Last, k + 1);
    Last = std::min(Last, static_cast<int>(LineCount));
    First = std::min(First, Last);
}

uint16_t TParaNode::InsertText(const char* S, int Count, int Pos, int TabSize, int WrapCol, int& First, int& Last) {
    Count = std::max(Count, 0);
    Pos = std::max(Pos, 1);
    const int pad = std::max(0, Pos - 1 - static_cast<int>(Len));
    const size_t newLen = static_cast<size_t>(Len) + static_cast<size_t>(pad) + static_cast<size_t>(Count);
    if (newLen + 1 > BufSize && !Reserve((newLen + 1 + 15) / 16 * 16)) return veErrOutOfMemory;
    if (newLen == Len) {  // nothing to insert
        First = Last = 1;
        return 0;
    }
    const int at = std::min(Pos - 1, static_cast<int>(Len));
    if (pad > 0) {
        std::memset(Text + Len, ' ', static_cast<size_t>(pad));
        Len = static_cast<uint16_t>(Len + pad);
    }
    const int p = Pos - 1;
    std::memmove(Text + p + Count, Text + p, static_cast<size_t>(Len - p));
    if (Count) std::memcpy(Text + p, S, static_cast<size_t>(Count));
    Len = static_cast<uint16_t>(newLen);
    Text[Len] = 0;
    Rewrap(at, 0, pad + Count, TabSize, WrapCol, First, Last);
    return 0;
}

void TParaNode::DeleteText(int Pos, int Count, int TabSize, int WrapCol, int& First, int& Last) {
    First = Last = 1;
    if (Len == 0 || Pos < 1 || Pos > Len || Count <= 0) return;
    const int p = Pos - 1;
    const int n = std::min(Count, Len - p);
    std::memmove(Text + p, Text + p + n, static_cast<size_t>(Len - p - n));
    Len = static_cast<uint16_t>(Len - n);
    Text[Len] = 0;
    Rewrap(p, n, 0, TabSize, WrapCol, First, Last);
}

uint16_t TParaNode::ReplaceText(int Pos, int OldCount, int NewCount, const char* NewText, int TabSize, int WrapCol,
                                int& First, int& Last) {
    const int p = Pos - 1;
    const size_t newLen = static_cast<size_t>(Len) - static_cast<size_t>(OldCount) + static_cast<size_t>(NewCount);
    if (newLen + 1 > BufSize && !Reserve((newLen + 1 + 15) / 16 * 16)) return veErrOutOfMemory;
    if (Text == nullptr) {  // an empty node that never held text: nothing to replace
        First = Last = 1;
        return 0;
    }
    std::memmove(Text + p + NewCount, Text + p + OldCount, static_cast<size_t>(Len - p - OldCount));
    if (NewCount) std::memcpy(Text + p, NewText, static_cast<size_t>(NewCount));
    Len = static_cast<uint16_t>(newLen);
    Text[Len] = 0;
    Rewrap(p, OldCount, NewCount, TabSize, WrapCol, First, Last);
    return 0;
}

int TParaNode::TrimRight(int TabSize, int WrapCol) {
    int n = 0;
    while (n < Len && IsBlank(Text[Len - 1 - n])) ++n;
    if (n) {
        int f, l;
        DeleteText(Len - n + 1, n, TabSize, WrapCol, f, l);
    }
    return n;
}

int TParaNode::CountBlanksBefore(int Pos) const {
    int i = std::min(Pos - 1, static_cast<int>(Len));
    int n = 0;
    while (i - n > 0 && IsBlank(Text[i - n - 1])) ++n;
    return n;
}

std::string_view TParaNode::GetLine(int N) const {
    if (N < 1 || N > LineCount) return {};
    const int s = LineStart(N);
    const int e = N < LineCount ? LineStart(N + 1) : Len;
    return std::string_view(Text ? Text + s : "", static_cast<size_t>(e - s));
}

int TParaNode::PosToLine(int Pos, int& Col) const {
    if (FStarts.empty()) {
        Col = Pos;
        return 1;
    }
    const int p = Pos - 1;
    int line = static_cast<int>(std::upper_bound(FStarts.begin(), FStarts.end(), std::max(p, 0)) - FStarts.begin());
    line = std::max(line, 1);
    Col = Pos - FStarts[static_cast<size_t>(line - 1)];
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
            Pos += c.Count - (c.Pos - 1);
        }
        break;
    case TMarkChange::TextInserted:
        if (Para == c.Para && Pos >= c.Pos) Pos += c.Count;
        break;
    case TMarkChange::ParasJoined:
        if (Para == c.Para + 1) {
            Para = c.Para;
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
void FreeNode(void* node) { delete static_cast<TParaNode*>(node); }
}  // namespace

TParaList::TParaList(TParaView* Editor, bool WordWrap, uint16_t UndoBufferSize)
    : FWordWrap(WordWrap), FUndo(std::make_unique<TUndoBuffer>(UndoBufferSize, &FreeNode)) {
    if (Editor) FViews.push_back(Editor);
    auto* n = new TParaNode(nullptr, 0, FTabSize, EffectiveWrap());
    FHead = FTail = n;
    FChunks.push_back(TChunk{{n}, n->LineCount});
    FParaCount = 1;
    FLineCount = n->LineCount;
    SetCache(n, 1, 1);
}

TParaList::~TParaList() {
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
    return FViews.empty();
}

void TParaList::NotifyViews() {
    for (TParaView* v : std::vector<TParaView*>(FViews)) v->StoreReformatted();
}

void TParaList::FindChunk(int32_t Para, size_t& Chunk, size_t& Index) const {
    if (Para > FParaCount / 2) {  // nearer the end: count from the back
        int32_t last = FParaCount;  // number of the last node of chunk c
        for (size_t c = FChunks.size(); c-- > 0;) {
            const int32_t n = static_cast<int32_t>(FChunks[c].Nodes.size());
            if (Para > last - n || c == 0) {
                Chunk = c;
                Index = static_cast<size_t>(Para - (last - n) - 1);
                if (Para > FParaCount) Index = FChunks[c].Nodes.size();
                return;
            }
            last -= n;
        }
    }
    int32_t base = 0;
    for (size_t c = 0; c < FChunks.size(); ++c) {
        const int32_t n = static_cast<int32_t>(FChunks[c].Nodes.size());
        if (Para <= base + n) {
            Chunk = c;
            Index = static_cast<size_t>(Para - base - 1);
            return;
        }
        base += n;
    }
    Chunk = FChunks.size() - 1;
    Index = FChunks.back().Nodes.size();
}

int32_t TParaList::ComputeFirstLine(size_t Chunk, size_t Index) const {
    int32_t line = 1;
    for (size_t c = 0; c < Chunk; ++c) line += FChunks[c].Lines;
    const auto& nodes = FChunks[Chunk].Nodes;
    for (size_t i = 0; i < Index && i < nodes.size(); ++i) line += nodes[i]->LineCount;
    return line;
}

void TParaList::IndexInsert(int32_t Para, TParaNode* Node) {
    size_t c, i;
    if (Para > FParaCount) {
        c = FChunks.size() - 1;
        i = FChunks[c].Nodes.size();
    } else {
        FindChunk(Para, c, i);
    }
    TChunk& ch = FChunks[c];
    ch.Nodes.insert(ch.Nodes.begin() + static_cast<ptrdiff_t>(i), Node);
    ch.Lines += Node->LineCount;
    if (ch.Nodes.size() > kChunkMax) {
        TChunk right;
        const size_t half = ch.Nodes.size() / 2;
        right.Nodes.assign(ch.Nodes.begin() + static_cast<ptrdiff_t>(half), ch.Nodes.end());
        ch.Nodes.resize(half);
        ch.Nodes.shrink_to_fit();  // a block that grew past its limit would keep 4 times its room
        for (TParaNode* n : right.Nodes) right.Lines += n->LineCount;
        ch.Lines -= right.Lines;
        FChunks.insert(FChunks.begin() + static_cast<ptrdiff_t>(c) + 1, std::move(right));
    }
}

void TParaList::IndexRemove(int32_t Para) {
    size_t c, i;
    FindChunk(Para, c, i);
    TChunk& ch = FChunks[c];
    ch.Lines -= ch.Nodes[i]->LineCount;
    ch.Nodes.erase(ch.Nodes.begin() + static_cast<ptrdiff_t>(i));
    if (ch.Nodes.empty()) {
        if (FChunks.size() > 1) FChunks.erase(FChunks.begin() + static_cast<ptrdiff_t>(c));
        return;
    }
    if (ch.Nodes.size() < kChunkMin) {
        // merge with a neighbour when the two fit in one block
        size_t other = c + 1 < FChunks.size() ? c + 1 : (c > 0 ? c - 1 : c);
        if (other == c) return;
        size_t a = std::min(c, other), b = std::max(c, other);
        if (FChunks[a].Nodes.size() + FChunks[b].Nodes.size() > kChunkMax) return;
        FChunks[a].Nodes.insert(FChunks[a].Nodes.end(), FChunks[b].Nodes.begin(), FChunks[b].Nodes.end());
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
        SetCache(FTail, Para, FLineCount + 1 - FTail->LineCount);
        return FTail;
    }
    size_t c, i;
    FindChunk(Para, c, i);
    TParaNode* n = FChunks[c].Nodes[i];
    SetCache(n, Para, FWordWrap ? ComputeFirstLine(c, i) : Para);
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
    Text = n->GetLine(Line - FCurLine + 1);
    return n;
}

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
        para += static_cast<int32_t>(FChunks[c].Nodes.size());
        ++c;
    }
    const auto& nodes = FChunks[c].Nodes;
    size_t i = 0;
    while (i + 1 < nodes.size() && first + nodes[i]->LineCount <= Line) {
        first += nodes[i]->LineCount;
        ++i;
    }
    para += static_cast<int32_t>(i) + 1;
    SetCache(nodes[i], para, first);
    Pos = nodes[i]->LineStart(Line - first + 1);
    return para;
}

int32_t TParaList::ParaPosToLine(int32_t Para, int32_t Pos, int32_t& Col) {
    Para = std::clamp(Para, 1, FParaCount);
    TParaNode* n = GetPara(Para);
    int32_t inPara = n->PosToLine(Pos, Col);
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
    std::string s;
    s.reserve(static_cast<size_t>(FCharCount));
    for (TParaNode* n = FHead; n; n = n->Next) {
        s.append(n->View());
        if (n->Next) s.append("\r\n");
    }
    return s;
}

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
    return PosToColumn(s, static_cast<int32_t>(s.size()) + 1) - 1;
}

uint16_t TParaList::CheckLimits(int32_t Para, int32_t AddParas, int64_t AddChars) {
    if (FUndoing) return 0;  // a replay restores what the limits once allowed
    if (AddParas > 0 || Para > FParaLimit) {
        int64_t allowance = FParaLimit;
        if (FParaLimit != veMaxInt && FTail->Len == 0) allowance += 1;
        if (static_cast<int64_t>(FParaCount) + AddParas > allowance) return veErrTooManyParas;
    }
    if (static_cast<int64_t>(FCharCount) + AddChars > FByteLimit) return veErrTextTooLarge;
    if (Para > 0 && AddParas == 0 && static_cast<int64_t>(ParaLength(Para)) + AddChars > FParaLengthLimit)
        return veErrParaTooLong;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// TParaList: editing

TParaNode* TParaList::NewNode(const char* Text, int32_t Len) {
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
    return FUndo->AddRecord(Kind, FModified, Len, Data, Pos, Para);
}

void TParaList::Adjust(TParaView* Editor, const TMarkChange& Change) {
    if (!AdjustMarks) return;
    for (TBookmark& b : Bookmarks) {
        if (b.Para == 0 && b.Pos == 0) continue;
        if (!AdjustMarkPos(b.Para, b.Pos, Change, false)) b = TBookmark{};
    }
    for (TParaView* v : std::vector<TParaView*>(FViews)) v->StoreChanged(Editor, Change);
}

void TParaList::NodeChanged(int32_t Para, int32_t FirstLine, int32_t OldLines, TParaNode* Node, int First, int Last) {
    const int32_t delta = Node->LineCount - OldLines;
    FLineCount += delta;
    IndexLines(Para, delta);
    SetCache(Node, Para, FirstLine);
    FChangedFrom = FirstLine + First - 1;
    FChangedTo = delta ? veMaxInt : FirstLine + Last - 1;
}

void TParaList::LinkNode(TParaNode* Node, int32_t Para) {
    Node->Wrap(FTabSize, EffectiveWrap());
    int32_t firstLine;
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
    IndexInsert(Para, Node);
    ++FParaCount;
    FLineCount += Node->LineCount;
    FCharCount += Node->Len + 2;
    SetCache(Node, Para, firstLine);
}

TParaNode* TParaList::UnlinkNode(int32_t Para) {
    TParaNode* n = GetPara(Para);
    const int32_t firstLine = FCurLine;
    IndexRemove(Para);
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
    if (Count + pad == 0) return 0;
    // The padding counts against the limits too: a paragraph never outgrows ParaLengthLimit.
    if (uint16_t e = CheckLimits(Para, 0, Count + pad)) return e;
    const int32_t oldLines = n->LineCount;
    int f, l;
    if (uint16_t e = n->InsertText(Text, Count, Pos, FTabSize, EffectiveWrap(), f, l)) return e;
    const int32_t recPos = pad ? oldLen + 1 : Pos;
    Record(ukInsertText, static_cast<uint16_t>(pad + Count), n->Text + recPos - 1, recPos, Para);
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
    const int32_t count = std::clamp(Count, 0, std::max(0, n->Len - Pos + 1));
    if (count == 0) return 0;
    const int32_t firstLine = FCurLine;
    const int32_t oldLines = n->LineCount;
    Record(ukDeleteText, static_cast<uint16_t>(count), n->Text + Pos - 1, Pos, Para);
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
    if (Pos > n->Len) return InsertText(Editor, Para, NewCount, NewText, Pos);
    OldCount = std::clamp(OldCount, 0, n->Len - Pos + 1);
    if (uint16_t e = CheckLimits(Para, 0, NewCount - OldCount)) return e;
    const int32_t firstLine = FCurLine;
    const int32_t oldLines = n->LineCount;
    const std::string old(n->Text + Pos - 1, static_cast<size_t>(OldCount));
    const bool wasModified = FModified;
    int f, l;
    if (uint16_t e = n->ReplaceText(Pos, OldCount, NewCount, NewText, FTabSize, EffectiveWrap(), f, l)) return e;
    if (!FUndoing)
        FUndo->AddReplaceRecord(wasModified, Para, Pos, static_cast<uint16_t>(OldCount), old.data(),
                                static_cast<uint16_t>(NewCount), n->Text + Pos - 1);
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
    if (Para < 1 || Para > FParaCount) return 0;
    Len = std::max(Len, 0);
    if (uint16_t e = CheckLimits(0, 1, Len + 2)) return e;
    if (Len > FParaLengthLimit) return veErrParaTooLong;
    TParaNode* node = NewNode(Text, Len);
    if (!node) return veErrOutOfMemory;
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
    Pos = std::clamp(Pos, 1, n->Len + 1);
    if (Pos == 1) {
        Indent = 0;
        return InsertPara(Editor, Para, 0, "");
    }
    std::string ind;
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
    Record(ukPosition, 0, nullptr, Pos, Para);
    const bool savedAdjust = AdjustMarks;
    AdjustMarks = false;
    uint16_t err = InsertParaAfter(Editor, Para, tailLen, n->Text + Pos - 1);
    if (err == 0) {
        DeleteText(Editor, Para, tailLen, Pos);
        if (Trim) {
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
    if (Pos == 1) {
        FUndo->BeginGroup(saved);
        AdjustMarks = false;
        DeletePara(Editor, Para);
        AdjustMarks = savedAdjust;
        FUndo->EndGroup(saved);
    } else {
        const int32_t nextLen = n->Next->Len;
        if (CheckLimits(Para, 0, static_cast<int64_t>(Pos - 1 - n->Len) + nextLen)) return veErrJoinTooLong;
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
    if (Para1 == Para2) return DeleteText(Editor, Para1, Pos2 - Pos1, Pos1);
    const int32_t firstLine = FirstLineOfPara(Para1);
    bool saved;
    if (Pos1 == 1 && Pos2 == 1) {
        FUndo->BeginGroup(saved);
        for (int32_t i = Para1; i < Para2; ++i) DeletePara(Editor, Para1);
        FUndo->EndGroup(saved);
    } else {
        const int32_t len1 = ParaLength(Para1), len2 = ParaLength(Para2);
        const int32_t joined = std::min(Pos1 - 1, len1) + (len2 - std::min(Pos2 - 1, len2));
        if (joined > FParaLengthLimit) return veErrJoinTooLong;
        FUndo->BeginGroup(saved);
        if (Pos1 <= len1) DeleteText(Editor, Para1, len1 - Pos1 + 1, Pos1);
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
    for (size_t at = 0; at < Text.size();) {
        size_t lf = Text.find('\n', at);
        size_t end = lf == std::string_view::npos ? Text.size() : lf + 1;
        std::string_view piece = Text.substr(at, end - at);
        std::string_view content = piece;
        while (!content.empty() && (content.back() == '\r' || content.back() == '\n')) content.remove_suffix(1);
        pieces.push_back(TPiece{content, lf != std::string_view::npos});
        at = end;
    }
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
        const int64_t pad = firstBefore ? 0 : std::max<int64_t>(0, Pos - 1 - len);
        if (uint16_t e = CheckLimits(0, static_cast<int32_t>(std::min<int64_t>(lineEnds, veMaxInt)), chars + pad + 2 * lineEnds))
            return e;
        const int64_t tail = firstBefore ? len : std::max<int64_t>(0, len - (Pos - 1));
        for (size_t i = 0; i < pieces.size(); ++i) {
            const int64_t c = static_cast<int64_t>(pieces[i].Content.size());
            int64_t built;
            if (!pieces[i].LineEnd)
                built = c + tail;  // the last piece joins the rest of the paragraph
            else if (i == 0 && !firstBefore)
                built = std::max<int64_t>(Pos - 1, 0) + c;
            else
                built = c;
            if (built > FParaLengthLimit) return veErrParaTooLong;
        }
        if (pieces.back().LineEnd && tail > FParaLengthLimit) return veErrParaTooLong;
    }
    int32_t startCol;
    const int32_t startLine = ParaPosToLine(Para, Pos, startCol);
    bool saved;
    FUndo->BeginGroup(saved);
    uint16_t err = 0;
    for (const TPiece& p : pieces) {
        const int32_t len = static_cast<int32_t>(p.Content.size());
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
    if (Trim)
        while (Len > 0 && IsBlank(Text[Len - 1])) --Len;
    if (uint16_t e = CheckLimits(0, 1, Len + 2)) return e;
    if (Len > FParaLengthLimit) return veErrParaTooLong;
    TParaNode* node = NewNode(Text, Len);
    if (!node) return veErrOutOfMemory;
    LinkNode(node, FParaCount);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// TParaList: undo and redo

void TParaList::ApplyRecord(TParaView* Editor, const TUndoRecord& R, bool Redo, int32_t& Para, int32_t& Pos) {
    Para = R.Para;
    Pos = R.Pos;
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
    int32_t from = veMaxInt;
    do {
        FUndo->PopUndo(r);
        ApplyRecord(Editor, r, false, Para, Pos);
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
    struct TBusy {
        bool On;
        explicit TBusy(bool on) : On(on && BusyHook) { if (On) BusyHook(true); }
        ~TBusy() { if (On) BusyHook(false); }
    } busy(FCharCount > 10000);
    const int wrap = EffectiveWrap();
    FLineCount = 0;
    for (TChunk& c : FChunks) {
        c.Lines = 0;
        for (TParaNode* n : c.Nodes) {
            n->Wrap(FTabSize, wrap);
            c.Lines += n->LineCount;
        }
        FLineCount += c.Lines;
    }
    SetCache(FHead, 1, 1);
    FChangedFrom = 1;
    FChangedTo = veMaxInt;
}

void TParaList::SetTabSize(uint8_t v) {
    if (v == FTabSize) return;
    FTabSize = v;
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
    if (v < 1 || v == FWrapColumn) return;
    FWrapColumn = v;
    if (FWordWrap) {
        RewrapAll();
        NotifyViews();
    }
}

void TParaList::SetUndoBufferSize(uint16_t v) {
    FUndo.reset();
    FUndo = std::make_unique<TUndoBuffer>(v, &FreeNode);
}

void TParaList::SetBookmark(int Index, int32_t Para, int32_t Pos) {
    if (Index < 0 || Index >= 10) return;
    Bookmarks[static_cast<size_t>(Index)] = TBookmark{Para, Pos};
}

void TParaList::SetBookmarkAtLine(int Index, int32_t Line, int32_t Col) {
    if (Index < 0 || Index >= 10) return;
    int32_t offset;
    const int32_t para = LineToPara(Line, offset);
    SetBookmark(Index, para, offset + Col);
}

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
        if (c.Nodes.empty()) return fail("empty block");
        int32_t cl = 0;
        for (TParaNode* node : c.Nodes) {
            if (node != n) return fail("index and list differ at paragraph " + std::to_string(paras + 1));
            if (node->Prev != prev) return fail("broken Prev link");
            ++paras;
            if (node == FCurNode) {
                if (FCurPara != paras || FCurLine != lines + 1) return fail("walking cache is stale");
                cacheSeen = true;
            }
            lines += node->LineCount;
            cl += node->LineCount;
            chars += node->Len + 2;
            TParaNode copy(node->Text, node->Len, FTabSize, EffectiveWrap());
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
    if (chars - 2 != FCharCount) return fail("CharCount");
    if (!cacheSeen) return fail("cache node not in the store");
    return true;
}
