/*
 * Lays HTML frame sets out as nested Qt widgets and drives their loading and history. TFrameViewer
 * owns one current TFrameSet. Each set holds panes that are either TFrames, showing one
 * TPageViewer or a nested TSubFrameSet, or nested TSubFrameSets, sized from parsed ROWS/COLS
 * dimensions. The top TFrameSet keeps flat lists of frames, frame names and viewers, which
 * UpdateFrameList rebuilds after every change to the tree. Documents come from host callbacks
 * through RequestDocument or from disk. History is kept per frame (newest first, tagged with a
 * global sequence) and per frame set in the viewer, and GoBack/GoFwd choose between the two.
 */
#include "FrameView.h"

#include <QMouseEvent>
#include <QResizeEvent>
#include <QRubberBand>
#include <algorithm>

#include "PagePaths.h"
#include "engine/HtmlEscape.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

namespace {

// Every new frame-history entry takes the next number.
int Seq = 10;

// Splits at the first '#': "a.htm#top" gives file "a.htm" and dest "#top" with the hash kept, and
// with no '#' dest is empty. Joining file + dest rebuilds the name.
void SplitDest(const std::string& name, std::string& file, std::string& dest) {
    const size_t hash = name.find('#');
    file = hash == std::string::npos ? name : name.substr(0, hash);
    dest = hash == std::string::npos ? std::string() : name.substr(hash);
}

// Gives the lower-case extension, dot included, cut to five characters; a longer extension is
// compared by its first five characters.
std::string ExtOf(const std::string& name) { return LowerCase(ExtractFileExt(name)).substr(0, 5); }
bool IsImageName(const std::string& name) {
    const std::string e = ExtOf(name);
    return e == ".gif" || e == ".jpg" || e == ".jpeg" || e == ".bmp" || e == ".png";
}
bool IsTextName(const std::string& name) { return ExtOf(name) == ".txt"; }

// A META refresh: the delay (>= 1) and the name after "url="; false when it is none.
bool ParseRefresh(const std::string& httpEq, const std::string& content, int& delay, std::string& url) {
    // Example: content "5; URL=next.htm" gives delay 5 and url "next.htm". The search for "url="
    // runs on a lower-cased copy whose offsets match the text, so the address keeps its case. A
    // missing semicolon or a delay that is not a number gives -1 and false.
    if (!AnsiSameText(httpEq, "refresh")) return false;
    const size_t semi = content.find(';');
    delay = semi == std::string::npos ? -1 : StrToIntDef(Trim(content.substr(0, semi)), -1);
    if (delay < 1) return false;
    const size_t p = LowerCase(content).find("url=");
    if (p == std::string::npos) return false;
    url = Trim(content.substr(p + 4));
    return !url.empty();
}

constexpr int BorderGrip = 4;    // a point this near a pane's edge belongs to the set around it
constexpr int LineNear = 5;      // how near a border the pointer must be to drag it

}  // namespace

// ---- dimensions --------------------------------------------------------------------------------

std::vector<int16_t> ParseFrameDimensions(const std::string& list) {
    // Encodes each comma-separated item in one int16. A plain number n is n pixels (capped at
    // 5000), "n*" is -n (a weight, capped at 99), "n%" is -(n+100) (capped at -1000), and an item
    // with no number or with 0 is -1, like "1*". Example: "100, 50%, *" gives {100, -150, -1}. An
    // empty list gives {-1}, and at most MaxFrameDims items are read.
    std::vector<int16_t> dims;
    size_t i = 0;
    const size_t n = list.size();
    // Skips blanks and every other character that is not a digit, '*', ',' or '%'.
    auto skip = [&] {
        while (i < n && !std::isdigit(static_cast<unsigned char>(list[i])) && list[i] != '*' && list[i] != ',' &&
               list[i] != '%')
            ++i;
    };
    while (dims.size() < static_cast<size_t>(MaxFrameDims)) {
        skip();
        long long number = 0;
        int digits = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(list[i]))) {
            // Accumulation stops once the number reaches 100000, so a long digit run cannot
            // overflow; every cap below is far under that value.
            if (digits < 20 && number < 100000) number = number * 10 + (list[i] - '0');
            ++digits;
            ++i;
        }
        skip();
        const char unit = i < n ? list[i] : '\0';
        // The unit is consumed only when present. Anything after it, up to the next comma, is
        // skipped by the loop below.
        if (unit == '*' || unit == '%') ++i;
        int16_t d;
        if (digits == 0 || number < 1) {
            d = -1;
        } else if (unit == '*') {
            d = static_cast<int16_t>(-std::min<long long>(99, number));
        } else if (unit == '%') {
            d = static_cast<int16_t>(-std::min<long long>(1000, number + 100));
        } else {
            d = static_cast<int16_t>(std::min<long long>(number, 5000));
        }
        dims.push_back(d);
        // to the next item
        while (i < n && list[i] != ',') ++i;
        // A list without a further comma ends here. A trailing comma starts one more, empty item,
        // which becomes -1.
        if (i >= n) break;
        ++i;
    }
    return dims;
}

std::vector<int> FrameSizes(const std::vector<int16_t>& dims, int extent) {
    // F sums the fixed pixels, W the star weights and P the percentages, which are decoded from
    // -(n+100).
    int F = 0, W = 0, P = 0;
    for (int16_t d : dims) {
        if (d >= 0) F += d;
        else if (d > -100) W += -d;
        else P += -d - 100;
    }
    std::vector<int> sizes(dims.size(), 0);
    const int R = extent - F;
    // When room is left, percentages take at most R, namely extent·P/100, and the rest is shared
    // by weight. Example: dims {100, -150, -1} over 400 give F 100, W 1, P 50 and R 300; pSpace is
    // min(300, 200) = 200 and unit is 100, so the sizes are {100, 200, 100}. Integer division can
    // leave pixels unassigned: 100 pixels over weights 3 gives a unit of 33, 99 in all.
    if (R > 0) {
        const int pSpace = P > 0 ? std::min(R, MulDiv(extent, P, 100)) : 0;
        const int unit = W > 0 ? (R - pSpace) / W : 0;
        for (size_t k = 0; k < dims.size(); ++k) {
            const int d = dims[k];
            if (d >= 0) sizes[k] = d;
            else if (d > -100) sizes[k] = static_cast<int16_t>(-d * unit);
            else sizes[k] = P > 0 ? MulDiv(-d - 100, pSpace, P) : 0;
        }
    } else if (F > 0) {
        // When fixed sizes alone reach or pass the extent, they are scaled in proportion and every
        // relative pane gets 0, so {300, 300, -1} over 400 gives {200, 200, 0}. With no fixed
        // sizes and no room, all sizes stay 0.
        for (size_t k = 0; k < dims.size(); ++k)
            if (dims[k] >= 0) sizes[k] = MulDiv(dims[k], extent, F);
    }
    return sizes;
}

// Rescales pixel sizes from total to extent, so {100, 300} with total 400 over 200 gives {50,
// 150}. A total of 0 or less gives all zeros.
std::vector<int> ScaleFrameSizes(const std::vector<int>& sizes, int total, int extent) {
    std::vector<int> out(sizes.size(), 0);
    if (total <= 0) return out;
    for (size_t k = 0; k < sizes.size(); ++k) out[k] = MulDiv(sizes[k], extent, total);
    return out;
}

// ---- TFrameBase --------------------------------------------------------------------------------

TFrameBase::TFrameBase(QWidget* parent, TFrameSet* master, TSubFrameSet* owner)
    : QFrame(parent), MasterSet(master), LOwner(owner) {
    // Tracking lets moves without a pressed button reach the owner, which sets the splitter cursor
    // near borders.
    setMouseTracking(true);
}

void TFrameBase::mousePressEvent(QMouseEvent* e) {
    // Event points are shifted by this pane's position into the owning set's coordinates, where
    // its Lines offsets are measured. The owner decides whether a border is hit.
    if (LOwner) LOwner->FVMouseDown(e->position().toPoint() + pos());
}
void TFrameBase::mouseMoveEvent(QMouseEvent* e) {
    if (LOwner) LOwner->FVMouseMove(e->position().toPoint() + pos());
}
void TFrameBase::mouseReleaseEvent(QMouseEvent* e) {
    if (LOwner) LOwner->FVMouseUp(e->position().toPoint() + pos());
}

// ---- TFrame --------------------------------------------------------------------------------------

TFrame::TFrame(QWidget* parent, TFrameSet* master, TSubFrameSet* owner, const TFrameSetNode* attrs)
    : TFrameBase(parent, master, owner) {
    // The timer is single-shot: a META refresh loads once, and MetaRefresh arms it again.
    RefreshTimer.setSingleShot(true);
    connect(&RefreshTimer, &QTimer::timeout, this, [this] { RefreshTimerTimer(); });
    if (attrs) {
        // Margins from the FRAME tag are held to 0..50 before SetupViewer passes them to the
        // viewer.
        frMarginWidth = std::clamp(attrs->MarginWidth, 0, 50);
        frMarginHeight = std::clamp(attrs->MarginHeight, 0, 50);
        NoScroll = attrs->NoScroll;
        WinName = attrs->Name;
        NoReSize = attrs->NoResize;
        // SRC "page.htm#sec" becomes Source "page.htm" and Destination "#sec".
        SplitDest(attrs->Src, Source, Destination);
        TFrameViewer* fv = master->FrameViewer;
        // Paths are resolved only when fv->Requests() is false. Otherwise SRC stays as written for
        // the host's request callbacks.
        if (!Source.empty() && !fv->Requests()) {
            Source = HTMLServerToDos(Source, fv->ServerRoot);
            // A name with no ':' and no leading '/' is relative. Without a BASE it is taken
            // relative to the directory of the master's current file. The base "DosPath" expands
            // it as it stands, and any other base makes it relative to the BASE's directory.
            if (Source.find(':') == std::string::npos && (Source.empty() || Source[0] != '/')) {
                const std::string base = owner ? owner->FBase : std::string();
                if (base.empty())
                    Source = ExpandFileName(ExtractFilePath(master->FCurrentFile) + Source);
                else if (AnsiSameText(base, "DosPath"))
                    Source = ExpandFileName(Source);
                else
                    Source = ExpandFileName(ExtractFilePath(HTMLToDos(base)) + Source);
            }
        }
    }
    // A nested set's border size takes precedence over the master's. With a border, the pane gets
    // a sunken panel of that width.
    const int border = owner ? owner->BorderSize : master->BorderSize;
    if (border > 0) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(border);
    }
}

TFrame::~TFrame() {
    // The master's flat lists and its active viewer are purged of this frame, so none of them
    // keeps a dangling pointer to it or its viewer.
    RefreshTimer.stop();
    if (MasterSet) {
        auto& f = MasterSet->Frames;
        f.erase(std::remove(f.begin(), f.end(), this), f.end());
        auto& n = MasterSet->FrameNames;
        n.erase(std::remove_if(n.begin(), n.end(), [this](const auto& p) { return p.second == this; }), n.end());
        if (Viewer) {
            auto& v = MasterSet->Viewers;
            v.erase(std::remove(v.begin(), v.end(), Viewer), v.end());
            if (MasterSet->FActive == Viewer) MasterSet->FActive = nullptr;
        }
    }
}

void TFrame::PlaceChild() {
    // Both possible children fill the contents rectangle, which lies inside any border line width.
    const QRect r = contentsRect();
    if (Viewer) Viewer->setGeometry(r);
    if (FrameSet) FrameSet->setGeometry(r);
}

void TFrame::resizeEvent(QResizeEvent* e) {
    TFrameBase::resizeEvent(e);
    PlaceChild();
}

void TFrame::CreateViewer() {
    // An existing viewer is reused, so repeated loads into the frame keep one viewer and one entry
    // in the master's Viewers.
    if (Viewer) return;
    Viewer = new TPageViewer(this);
    // SetupViewer makes this viewer the master's active one if none is set yet. The viewer is
    // added to Viewers here directly, not through UpdateFrameList.
    MasterSet->FrameViewer->SetupViewer(this, Viewer);
    MasterSet->Viewers.push_back(Viewer);
    PlaceChild();
    Viewer->show();
}

void TFrame::DropFrameSet() {
    if (!FrameSet) return;
    // The set may hold the viewer whose link led here: it goes when the event ends.
    FrameSet->UnloadFiles();
    // The set is hidden at once, the pointer is cleared and the master's lists are rebuilt, so
    // nothing reaches the set while it waits for deletion.
    FrameSet->hide();
    FrameSet->deleteLater();
    FrameSet = nullptr;
    MasterSet->UpdateFrameList();
}

void TFrame::ShowError(const std::string& name) {
    // Whatever the frame held is replaced by a viewer with a one-line error page and a sunken
    // border, even for a frame set up without a border.
    DropFrameSet();
    CreateViewer();
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The picture never exists, so the error picture shows; the name is text, not markup.
    const std::string head = "<p><img src=\"qw&amp;.bmp\" alt=\"Error\"> Can't load ";
    // The name is cut to 255 minus the head's length and then escaped, so characters such as '<'
    // show as text. A failure to load even this page is swallowed, so showing the error never
    // throws.
    const std::string page = head + HtmlEscape(name.substr(0, std::max<size_t>(0, 255 - head.size())));
    try {
        Viewer->LoadFromBuffer(page.data(), static_cast<int>(page.size()));
    } catch (...) {
    }
}

void TFrame::BuildFrameSet(const TFrameSetDocument& doc) {
    // A frame that becomes a nested set first removes its viewer from the master's Viewers and
    // active slot. The viewer is deleted later because the click that led here may still be
    // running in it.
    if (Viewer) {
        auto& v = MasterSet->Viewers;
        v.erase(std::remove(v.begin(), v.end(), Viewer), v.end());
        if (MasterSet->FActive == Viewer) MasterSet->FActive = nullptr;
        Viewer->hide();
        Viewer->deleteLater();
        Viewer = nullptr;
    }
    setFrameStyle(QFrame::NoFrame);
    // The nested set belongs to the same master and to this frame's owner, and it inherits the
    // owner's (or the master's) base. It is built with top false, so its own BORDER attributes are
    // not read.
    FrameSet = new TSubFrameSet(this, MasterSet, LOwner);
    FrameSet->FBase = LOwner ? LOwner->FBase : MasterSet->FBase;
    FrameSet->Build(doc.Root, false);
    // Parsed must follow Build: it pads Dim and List to equal length and lays the children out,
    // and then the document's BASE and TARGET apply to the nested set.
    FrameSet->Parsed(doc);
    PlaceChild();
    FrameSet->show();
    MasterSet->UpdateFrameList();
}

void TFrame::LoadDocument(const std::string& source, const std::string& dest) {
    TFrameViewer* fv = MasterSet->FrameViewer;
    TPageSource src;
    std::string file = source;
    // Host request callbacks come first, and file is replaced by the name that a file request
    // returns.
    const bool requested = fv->RequestDocument(source, src, file);
    if (!requested) {
        // With no host request, a missing file throws here, and the callers turn that into the
        // error page.
        if (!FileExists(source)) throw EInOutError("Can't locate file: " + source);
        src.Kind = THtmlReader::skFile;
        src.FileName = source;
    }
    // Image and text files are shown straight from disk, chosen by extension, and only when no
    // request callback supplied the document.
    if (!(requested && src.Kind != THtmlReader::skFile) && !requested) {
        if (IsImageName(source)) {
            DropFrameSet();
            CreateViewer();
            Viewer->LoadImageFile(source);
            return;
        }
        if (IsTextName(source)) {
            DropFrameSet();
            CreateViewer();
            Viewer->LoadTextFile(source);
            return;
        }
    }
    // A frame-set document replaces this frame's content with a nested set. Each of its frames
    // loads and records its own history, and a META refresh read from the document is armed on the
    // nested set, not on this frame.
    if (IsFrameSetDocument(src, fv->OnInclude)) {
        TSubFrameSet* pending = nullptr;
        int delay = 0;
        std::string url;
        const TFrameSetDocument doc = fv->ReadFrameSet(src, delay, url);
        DropFrameSet();
        BuildFrameSet(doc);
        pending = FrameSet;
        for (TFrameBase* child : pending->List) child->LoadFiles();
        if (delay > 0) pending->MetaRefresh(delay, url);
        return;
    }
    // A plain document: the viewer gets the owner's base before loading, so relative links resolve
    // against it. File sources load by the name RequestDocument gave back, and the destination is
    // applied only after loading.
    DropFrameSet();
    CreateViewer();
    Viewer->SetBase(LOwner ? LOwner->FBase : MasterSet->FBase);
    switch (src.Kind) {
    case THtmlReader::skStrings: Viewer->LoadStrings(*src.Strings); break;
    case THtmlReader::skStream: Viewer->LoadFromStream(*src.Stream); break;
    case THtmlReader::skBuffer: Viewer->LoadFromBuffer(src.Buffer, src.Length); break;
    default: Viewer->LoadFromFile(file); break;
    }
    if (!dest.empty()) Viewer->PositionTo(dest);
}

void TFrame::LoadFiles() {
    // Nothing loads for a frame without SRC. Nesting stops at MaxNestLevel, so a frame set that
    // includes itself ends after a bounded depth.
    if (Source.empty() || MasterSet->NestLevel >= TFrameViewer::MaxNestLevel) return;
    ++MasterSet->NestLevel;
    // TLevel undoes the increment when the scope ends, including when LoadDocument throws.
    struct TLevel {
        int& L;
        ~TLevel() { --L; }
    } level{MasterSet->NestLevel};
    try {
        LoadDocument(Source, Destination);
        // History records the load only on success. A failed load shows the error page without
        // adding an entry.
        frBumpHistory(Source + Destination, FrameSet != nullptr, Viewer ? Viewer->GetPositionCode() : TPositionCode(),
                      TPositionCode());
    } catch (...) {
        ShowError(Source);
    }
}

void TFrame::ReloadFiles(int position) {
    // A nested set reloads every frame in it.
    if (FrameSet) {
        FrameSet->ReloadFiles(position);
        return;
    }
    // A position of 0 or more sets the position code to {position, 0}, and -1 restores the
    // position the viewer had before. The viewer is checked again because the reloaded document
    // may have turned into a frame set.
    if (!Viewer || Source.empty()) return;
    try {
        const TPositionCode code = Viewer->GetPositionCode();
        LoadDocument(Source, Destination);
        if (Viewer) {
            if (position >= 0)
                Viewer->SetPositionCode(TPositionCode{position, 0});
            else
                Viewer->SetPositionCode(code);
        }
    } catch (...) {
        ShowError(Source);
    }
}

void TFrame::UnloadFiles() {
    RefreshTimer.stop();
    if (FrameSet) FrameSet->UnloadFiles();
}

bool TFrame::CheckNoResize(bool& lower, bool& upper) {
    // A single frame with NORESIZE locks the borders on both of its sides.
    lower = upper = NoReSize;
    return NoReSize;
}

void TFrame::frBumpHistory(const std::string& name, bool frameSet, const TPositionCode& newPos,
                           const TPositionCode& oldPos) {
    // frHistory is newest first: index 0 is the latest load, and Back moves to higher indices. The
    // entry being left gets the position it was left at. The forward entries of every frame are
    // then dropped (unless KeepForwards is set), and the new entry goes to index 0 with the next
    // global Seq, which GoBack and GoFwd compare across frames.
    if (!frHistory.empty() && frHistoryIndex < static_cast<int>(frHistory.size()))
        frHistory[static_cast<size_t>(frHistoryIndex)].Pos = oldPos;
    MasterSet->ClearForwards();
    frHistoryIndex = 0;
    frHistory.insert(frHistory.begin(), TFrameHistoryEntry{name, frameSet, newPos, Seq++});
    MasterSet->UpdateFrameList();
    MasterSet->FrameViewer->HistoryChanged();
}

void TFrame::frLoadFromFile(const std::string& source, const std::string& dest, bool bump) {
    const TPositionCode oldPos = Viewer ? Viewer->GetPositionCode() : TPositionCode();
    // Same file in the same viewer with no nested set: the document is not reloaded.
    if (Viewer && !FrameSet && source == Source) {
        // The same document: only the position moves.
        if (!dest.empty()) Viewer->PositionTo(dest);
        // Only a move that changed the position code is recorded, while Destination still follows
        // dest.
        if (bump && !(Viewer->GetPositionCode() == oldPos)) frBumpHistory(source + dest, false, Viewer->GetPositionCode(), oldPos);
        Destination = dest;
        return;
    }
    // A new document cancels any refresh armed for the old one.
    RefreshTimer.stop();
    Source = source;
    Destination = dest;
    // A failed load shows the error page, yet it is still recorded in history below.
    try {
        LoadDocument(source, dest);
    } catch (...) {
        ShowError(source);
    }
    if (bump) frBumpHistory(source + dest, FrameSet != nullptr, Viewer ? Viewer->GetPositionCode() : TPositionCode(), oldPos);
    // When the master shows just one viewer, the frame viewer's current file, title, base and base
    // target follow this frame's document.
    if (MasterSet->Viewers.size() == 1 && Viewer) {
        MasterSet->FCurrentFile = Viewer->CurrentFile().empty() ? source : Viewer->CurrentFile();
        MasterSet->FTitle = Viewer->DocumentTitle();
        MasterSet->FBase = Viewer->Base();
        MasterSet->FBaseTarget = Viewer->BaseTarget();
    }
}

void TFrame::frGoToHistoryIndex(int index) {
    // Indices out of range and the current index are ignored.
    if (index < 0 || index >= static_cast<int>(frHistory.size()) || index == frHistoryIndex) return;
    RefreshTimer.stop();
    // The position being left is saved into its entry, so returning to it later restores it.
    if (Viewer) frHistory[static_cast<size_t>(frHistoryIndex)].Pos = Viewer->GetPositionCode();
    const TFrameHistoryEntry entry = frHistory[static_cast<size_t>(index)];
    std::string file, dest;
    SplitDest(entry.Name, file, dest);
    Source = file;
    Destination = dest;
    // The frames of a restored frame set start histories of their own; the forward entries
    // of the others stay.
    MasterSet->KeepForwards = true;
    struct TKeep {
        bool& K;
        ~TKeep() { K = false; }
    } keep{MasterSet->KeepForwards};
    try {
        // A frame-set entry gets its destination passed on. A document entry is restored by its
        // saved position code instead.
        LoadDocument(file, entry.FrameSet ? dest : std::string());
        if (Viewer && !entry.FrameSet) Viewer->SetPositionCode(entry.Pos);
    } catch (...) {
        ShowError(file);
    }
    // The index moves even when loading failed and the error page is shown.
    frHistoryIndex = index;
    MasterSet->UpdateFrameList();
    MasterSet->FrameViewer->HistoryChanged();
}

void TFrame::MetaRefresh(int delay, const std::string& url) {
    TFrameViewer* fv = MasterSet->FrameViewer;
    // A refresh needs the fvMetaRefresh option and a delay of at least one second. Without host
    // requests, the target is resolved through this frame's viewer (or expanded as it stands) and
    // must exist. The single-shot timer runs delay·1000 ms, so a delay of 5 waits 5000 ms.
    if (!(fv->fvOptions & fvMetaRefresh) || delay < 1) return;
    std::string file, dest;
    SplitDest(url, file, dest);
    if (!fv->Requests()) {
        file = Viewer ? Viewer->HTMLExpandFilename(file) : ExpandFileName(file);
        if (!FileExists(file)) return;
    }
    NextFile = file + dest;
    RefreshTimer.start(delay * 1000);
}

void TFrame::RefreshTimerTimer() {
    TFrameViewer* fv = MasterSet->FrameViewer;
    // A refresh that falls due while the viewer is processing is dropped: the timer is single-shot
    // and is not armed again here.
    if (fv->Processing() || NextFile.empty()) return;
    const std::string next = NextFile;
    // With one viewer in the whole set, the refresh is a top-level load with its own frame-set
    // history. Otherwise only this frame loads and records frame history.
    if (MasterSet->Viewers.size() == 1) {
        fv->LoadFromFileInternal(next);
        return;
    }
    std::string file, dest;
    SplitDest(next, file, dest);
    frLoadFromFile(file, dest, true);
}

// ---- TSubFrameSet ------------------------------------------------------------------------------

TSubFrameSet::TSubFrameSet(QWidget* parent, TFrameSet* master, TSubFrameSet* owner)
    : TFrameBase(parent, master, owner) {
    RefreshTimer.setSingleShot(true);
    connect(&RefreshTimer, &QTimer::timeout, this, [this] { RefreshTimerTimer(); });
    // The border size comes from the owning set, else from the master. The top TFrameSet has
    // neither, so it keeps its initial value.
    if (owner) BorderSize = owner->BorderSize;
    else if (master) BorderSize = master->BorderSize;
}

TSubFrameSet::~TSubFrameSet() { RefreshTimer.stop(); }

void TSubFrameSet::Build(const TFrameSetNode& node, bool top) {
    // ROWS wins when it has two or more items. Otherwise COLS is used if it is present and either
    // has two or more items or there is no ROWS. A lone ROWS item stays, and with neither
    // attribute Dim is empty, which Parsed turns into {-1}. Example: ROWS "*" with COLS "*,*"
    // splits into columns.
    Dim = ParseFrameDimensions(node.HasRows ? node.RowsSpec : std::string());
    Rows = true;
    if (!node.HasRows || Dim.size() < 2) {
        std::vector<int16_t> cols = ParseFrameDimensions(node.HasCols ? node.ColsSpec : std::string());
        if (node.HasCols && (cols.size() >= 2 || !node.HasRows)) {
            Dim = cols;
            Rows = false;
        } else if (!node.HasRows) {
            Dim.clear();
        }
    }
    // Only the top set reads BORDER (preferred) or FRAMEBORDER. BevelWidth is 2 minus the value,
    // never below 0: border 0 draws a 2-pixel sunken bevel, 1 a 1-pixel bevel, and 2 or more none.
    if (top && (node.HasBorder || node.HasFrameBorder)) {
        const int value = node.HasBorder ? node.Border : node.FrameBorder;
        BorderSize = std::max(0, value);
        BevelWidth = std::max(2 - value, 0);
        if (BevelWidth >= 1) {
            setFrameStyle(QFrame::Panel | QFrame::Sunken);
            setLineWidth(BevelWidth);
        }
    }
    // A set with no master is the top TFrameSet itself, whose constructor passes none.
    TFrameSet* master = MasterSet ? MasterSet : static_cast<TFrameSet*>(this);
    for (const auto& child : node.Children) {
        // Children past MaxFrameDims are not created, matching the cap on parsed dimensions.
        if (static_cast<int>(List.size()) >= MaxFrameDims) break;
        if (child->IsFrame) {
            // Frames and nested sets take this set as owner and share the top master. Nested sets
            // inherit this set's base and are built with top false.
            auto* f = new TFrame(this, master, this, child.get());
            List.push_back(f);
        } else {
            auto* s = new TSubFrameSet(this, master, this);
            s->FBase = FBase;
            s->Build(*child, false);
            List.push_back(s);
        }
    }
}

void TSubFrameSet::Parsed(const TFrameSetDocument& doc) {
    TFrameSet* master = MasterSet ? MasterSet : static_cast<TFrameSet*>(this);
    // Dim and List are made the same length. Missing panes become empty TFrames with no source,
    // and extra panes get a size of -1, one weight.
    if (Dim.empty()) Dim.push_back(-1);
    while (List.size() < Dim.size()) List.push_back(new TFrame(this, master, this, nullptr));
    while (Dim.size() < List.size()) Dim.push_back(-1);
    // A BASE in the document overrides the inherited base. The base target is always taken from
    // the document and is empty when absent.
    if (!doc.Result.Base.empty()) FBase = doc.Result.Base;
    FBaseTarget = doc.Result.BaseTarget;
    // Nested sets are finished with an empty document carrying this set's base. They get no base
    // target of their own, so ActiveTarget looks past them.
    for (TFrameBase* c : List)
        if (auto* s = dynamic_cast<TSubFrameSet*>(c)) {
            if (s->Dim.empty()) s->Dim.push_back(-1);
            TFrameSetDocument none;
            none.Result.Base = FBase;
            s->Parsed(none);
            s->FBaseTarget.clear();
        }
    // There is one NoResize flag per border: index k is the border before pane k, and the last one
    // is the trailing edge. CheckNoResize fills them in.
    NoResize.assign(List.size() + 1, false);
    for (TFrameBase* c : List) c->show();
    InitializeDimensions(0, 0, width(), height());
}

void TSubFrameSet::InitializeDimensions(int, int, int wid, int ht) {
    // x and y are ignored. Sizes are laid out in the contents rectangle, so a width or height
    // beyond it is cut. Recording the size lets resizeEvent skip a resize that matches it.
    const QRect inner = contentsRect();
    const int w = std::max(0, std::min(wid, inner.width())), h = std::max(0, std::min(ht, inner.height()));
    DimF = FrameSizes(Dim, Rows ? h : w);
    Total = 0;
    for (int d : DimF) Total += d;
    PlaceChildren();
    FOldWidth = w;
    FOldHeight = h;
}

void TSubFrameSet::PlaceChildren() {
    const QRect inner = contentsRect();
    // Lines holds border offsets: Lines[0] is 0 and Lines[k+1] is the end of pane k. DimF {100,
    // 200, 100} gives Lines {0, 100, 300, 400}, which dragging and NearestLine use.
    Lines.assign(DimF.size() + 1, 0);
    int at = 0;
    for (size_t k = 0; k < List.size() && k < DimF.size(); ++k) {
        const int size = DimF[k];
        if (Rows)
            List[k]->setGeometry(inner.left(), inner.top() + at, inner.width(), size);
        else
            List[k]->setGeometry(inner.left() + at, inner.top(), size, inner.height());
        at += size;
        Lines[k + 1] = at;
    }
}

void TSubFrameSet::resizeEvent(QResizeEvent* e) {
    TFrameBase::resizeEvent(e);
    const QRect inner = contentsRect();
    // A resize that leaves the contents area unchanged keeps the layout, including dragged
    // borders.
    if (inner.width() == FOldWidth && inner.height() == FOldHeight) return;
    FOldWidth = inner.width();
    FOldHeight = inner.height();
    if (Total <= 0) {
        // Never laid out with room (or all sizes 0): lay out from the ROWS/COLS lists.
        DimF = FrameSizes(Dim, Rows ? inner.height() : inner.width());
    } else {
        // After a first layout, the current sizes are scaled so a dragged layout keeps its
        // proportions: {100, 300} of 400 resized to 200 gives {50, 150}.
        DimF = ScaleFrameSizes(DimF, Total, Rows ? inner.height() : inner.width());
    }
    Total = 0;
    for (int d : DimF) Total += d;
    PlaceChildren();
}

void TSubFrameSet::LoadFiles() {
    for (TFrameBase* c : List) c->LoadFiles();
}

void TSubFrameSet::ReloadFiles(int position) {
    for (TFrameBase* c : List) c->ReloadFiles(position);
}

void TSubFrameSet::UnloadFiles() {
    RefreshTimer.stop();
    for (TFrameBase* c : List) c->UnloadFiles();
}

bool TSubFrameSet::CheckNoResize(bool& lower, bool& upper) {
    // The flags are recomputed on every call from the panes' own locks.
    NoResize.assign(List.size() + 1, false);
    bool any = false;
    for (size_t k = 0; k < List.size(); ++k) {
        bool lo = false, up = false;
        if (List[k]->CheckNoResize(lo, up)) {
            any = true;
            // The borders on both sides of a child that must keep its size stay.
            NoResize[k] = NoResize[k] || lo;
            NoResize[k + 1] = NoResize[k + 1] || up;
        }
    }
    // The outer edges are reported to the caller, so an enclosing set can lock its borders next to
    // this one.
    lower = !List.empty() && NoResize.front();
    upper = !List.empty() && NoResize.back();
    return any;
}

void TSubFrameSet::MetaRefresh(int delay, const std::string& url) {
    // Works as TFrame::MetaRefresh does, except that the target is resolved through the frame
    // viewer, against the active viewer or the current file.
    TFrameViewer* fv = (MasterSet ? MasterSet : static_cast<TFrameSet*>(this))->FrameViewer;
    if (!(fv->fvOptions & fvMetaRefresh) || delay < 1) return;
    std::string file, dest;
    SplitDest(url, file, dest);
    if (!fv->Requests()) {
        file = fv->HTMLExpandFilename(file);
        if (!FileExists(file)) return;
    }
    NextFile = file + dest;
    RefreshTimer.start(delay * 1000);
}

void TSubFrameSet::RefreshTimerTimer() {
    TFrameSet* master = MasterSet ? MasterSet : static_cast<TFrameSet*>(this);
    TFrameViewer* fv = master->FrameViewer;
    if (fv->Processing() || NextFile.empty()) return;
    const std::string next = NextFile;
    // A set nested in a frame has that frame load the target, which replaces the set and records
    // frame history. The top set loads through the whole viewer.
    if (auto* frame = dynamic_cast<TFrame*>(parentWidget()); frame && frame->FrameSet == this) {
        std::string file, dest;
        SplitDest(next, file, dest);
        frame->frLoadFromFile(file, dest, true);
        return;
    }
    fv->LoadFromFileInternal(next);
}

int TSubFrameSet::NearestLine(int at, int& distance) const {
    int best = -1;
    distance = 1 << 30;
    // Only inner borders are searched, starting at index 1, so the set's leading edge at Lines[0]
    // is never a drag handle. A result of -1 means no border was found.
    for (int i = 1; i < NumDims() && i < static_cast<int>(Lines.size()); ++i) {
        const int d = std::abs(at - Lines[static_cast<size_t>(i)]);
        // Ties go to the border at or before the pointer.
        if (d < distance || (d == distance && Lines[static_cast<size_t>(i)] <= at)) {
            distance = d;
            best = i;
        }
    }
    return best;
}

void TSubFrameSet::FVMouseMove(QPoint p) {
    TFrameSet* master = MasterSet ? MasterSet : static_cast<TFrameSet*>(this);
    // During a drag only the rubber band moves, held between the neighbouring borders: with Lines
    // {0, 100, 300, 400} and border 1 it stays within 1..299. Sizes change only on release.
    if (master->DraggingSet == this) {
        const int lo = Lines[static_cast<size_t>(LineIndex - 1)] + 1;
        const int hi = Lines[static_cast<size_t>(LineIndex + 1)] - 1;
        const int at = std::clamp(Rows ? p.y() : p.x(), lo, std::max(lo, hi));
        if (FFocusLine) {
            if (Rows) FFocusLine->setGeometry(0, at - 1, width(), 2);
            else FFocusLine->setGeometry(at - 1, 0, 2, height());
        }
        return;
    }
    int distance = 0;
    const int i = NearestLine(Rows ? p.y() : p.x(), distance);
    // The split cursor shows within LineNear pixels of a border (distance 0..4) when that border
    // is not locked by NORESIZE.
    if (i > 0 && distance < LineNear && !(static_cast<size_t>(i) < NoResize.size() && NoResize[static_cast<size_t>(i)]))
        setCursor(Rows ? Qt::SplitVCursor : Qt::SplitHCursor);
    else
        unsetCursor();
}

void TSubFrameSet::FVMouseDown(QPoint p) {
    TFrameSet* master = MasterSet ? MasterSet : static_cast<TFrameSet*>(this);
    int distance = 0;
    const int i = NearestLine(Rows ? p.y() : p.x(), distance);
    // A press away from every unlocked border does nothing.
    if (i <= 0 || distance >= LineNear || (static_cast<size_t>(i) < NoResize.size() && NoResize[static_cast<size_t>(i)]))
        return;
    LineIndex = i;
    // DraggingSet lives in the master, so only one set in the tree drags at a time. Grabbing the
    // mouse keeps moves and the release coming here even outside the set. The first move draws the
    // band at once.
    master->DraggingSet = this;
    if (!FFocusLine) FFocusLine = new QRubberBand(QRubberBand::Line, this);
    FFocusLine->show();
    grabMouse();
    FVMouseMove(p);
}

void TSubFrameSet::FVMouseUp(QPoint p) {
    TFrameSet* master = MasterSet ? MasterSet : static_cast<TFrameSet*>(this);
    // Only the set that started the drag handles the release.
    if (master->DraggingSet != this) return;
    master->DraggingSet = nullptr;
    releaseMouse();
    if (FFocusLine) FFocusLine->hide();
    const int lo = Lines[static_cast<size_t>(LineIndex - 1)] + 1;
    const int hi = Lines[static_cast<size_t>(LineIndex + 1)] - 1;
    // The border is placed where the pointer was let go, within the same limits as during the
    // drag.
    Lines[static_cast<size_t>(LineIndex)] = std::clamp(Rows ? p.y() : p.x(), lo, std::max(lo, hi));
    const int end = Lines.back();
    // Each size is its new span scaled from the end of Lines to Total: Lines {0, 150, 300, 400}
    // with Total 400 gives DimF {150, 150, 100}. Keeping Total lets resizeEvent continue scaling
    // from it.
    if (end > 0) {
        for (size_t k = 0; k < DimF.size(); ++k) DimF[k] = MulDiv(Lines[k + 1] - Lines[k], Total, end);
    }
    PlaceChildren();
    update();
}

void TSubFrameSet::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    // Only the left button starts a drag on the set's own area. Presses inside panes arrive
    // through TFrameBase.
    if (e->button() == Qt::LeftButton) FVMouseDown(p);
}
void TSubFrameSet::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    FVMouseMove(p);
    // Near the set's own edge the point is the parent set's.
    if (LOwner && (p.x() < BorderGrip || p.y() < BorderGrip || p.x() >= width() - BorderGrip ||
                   p.y() >= height() - BorderGrip))
        TFrameBase::mouseMoveEvent(e);
}
void TSubFrameSet::mouseReleaseEvent(QMouseEvent* e) { FVMouseUp(e->position().toPoint()); }

// ---- TFrameSet ---------------------------------------------------------------------------------

TFrameSet::TFrameSet(QWidget* parent, TFrameViewer* viewer)
    : TSubFrameSet(parent, nullptr, nullptr), FrameViewer(viewer) {}

TFrameSet::~TFrameSet() {
    // The panes go before the lists they unregister from.
    for (TFrameBase* c : List) {
        c->setParent(nullptr);
        delete c;
    }
    // List is cleared, so nothing later walks the freed panes.
    List.clear();
}

TFrame* TFrameSet::FindFrame(const std::string& name) const {
    // Names are compared upper-cased, so "Main" and "MAIN" name the same frame. With duplicate
    // names, the first found in tree order wins.
    const std::string key = UpperCase(name);
    for (const auto& [n, f] : FrameNames)
        if (n == key) return f;
    return nullptr;
}

void TFrameSet::UpdateFrameList() {
    // The lists are rebuilt from scratch by walking the tree depth-first in pane order, descending
    // into frames' nested sets and into nested sets. Every frame is listed, names only when set.
    Frames.clear();
    Viewers.clear();
    FrameNames.clear();
    std::function<void(TSubFrameSet*)> walk = [&](TSubFrameSet* set) {
        for (TFrameBase* c : set->List) {
            if (auto* f = dynamic_cast<TFrame*>(c)) {
                Frames.push_back(f);
                if (!f->WinName.empty()) FrameNames.emplace_back(UpperCase(f->WinName), f);
                if (f->Viewer) Viewers.push_back(f->Viewer);
                if (f->FrameSet) walk(f->FrameSet);
            } else if (auto* s = dynamic_cast<TSubFrameSet*>(c)) {
                walk(s);
            }
        }
    };
    walk(this);
    // The active viewer is kept only if it is still in the tree.
    if (FActive && std::find(Viewers.begin(), Viewers.end(), FActive) == Viewers.end()) FActive = nullptr;
}

void TFrameSet::ClearForwards() {
    // Skipped during a frame history jump, so the nested frames it loads do not erase forward
    // entries.
    if (KeepForwards) return;
    for (TFrame* f : Frames) {
        // Entries before frHistoryIndex are the newer, forward ones: at index 2, entries 0 and 1
        // are dropped and the current entry becomes 0.
        if (f->frHistoryIndex <= 0) continue;
        f->frHistory.erase(f->frHistory.begin(), f->frHistory.begin() + f->frHistoryIndex);
        f->frHistoryIndex = 0;
    }
}

void TFrameSet::LoadFromFile(const std::string& name, const std::string& dest) {
    TFrameViewer* fv = FrameViewer;
    TPageSource src;
    std::string file = name;
    const bool requested = fv->RequestDocument(name, src, file);
    // Only a file read from disk has its name expanded. A requested name is kept as given, and it
    // is the key that LoadFromFileInternal compares against.
    if (!requested) {
        src.Kind = THtmlReader::skFile;
        src.FileName = name;
        FCurrentFile = ExpandFileName(name);
    } else {
        FCurrentFile = name;
    }
    // A frame-set document is built as the top set (reading BORDER), its children are loaded,
    // NORESIZE locks are collected and a META refresh is armed on this set. UpdateFrameList runs
    // before loading, so the children's history calls see the frames, and again afterwards for the
    // frames and viewers the loads created.
    if (IsFrameSetDocument(src, fv->OnInclude)) {
        int delay = 0;
        std::string url;
        const TFrameSetDocument doc = fv->ReadFrameSet(src, delay, url);
        FBase = doc.Result.Base;
        Build(doc.Root, true);
        Parsed(doc);
        FTitle = doc.Result.Title;
        UpdateFrameList();
        for (TFrameBase* c : List) c->LoadFiles();
        bool lo = false, up = false;
        CheckNoResize(lo, up);
        UpdateFrameList();
        if (delay > 0) MetaRefresh(delay, url);
        return;
    }
    // A plain document: one frame.
    auto* f = new TFrame(this, this, this, nullptr);
    f->Source = FCurrentFile;
    f->Destination = dest;
    f->setFrameStyle(QFrame::NoFrame);
    List.push_back(f);
    Dim = {-1};
    TFrameSetDocument none;
    Parsed(none);
    UpdateFrameList();
    f->LoadFiles();
    UpdateFrameList();
    if (f->Viewer) {
        FTitle = f->Viewer->DocumentTitle();
        FBaseTarget = f->Viewer->BaseTarget();
        FBase = f->Viewer->Base();
    }
}

// The frame viewer's processing flag for one load or link, however it ends.
class TFrameViewer::TProcessingOn {
public:
    // Scopes are not counted: whichever ends first clears the flag. HotSpotClick therefore returns
    // before opening its own scope when it calls LoadFromFileInternal, which opens one.
    explicit TProcessingOn(TFrameViewer& v) : V(v) { V.SetProcessing(true); }
    ~TProcessingOn() { V.SetProcessing(false); }
    TProcessingOn(const TProcessingOn&) = delete;
    TProcessingOn& operator=(const TProcessingOn&) = delete;

private:
    TFrameViewer& V;
};

// ---- TFrameViewer --------------------------------------------------------------------------------

TFrameViewer::TFrameViewer(QWidget* parent) : QWidget(parent) {
    // A viewer always starts with an empty frame set that fills it.
    FCurFrameSet = NewFrameSet();
    FCurFrameSet->show();
}

TFrameViewer::~TFrameViewer() {
    // The set is deleted here, while the viewer's members and callbacks still exist, rather than
    // later by QWidget.
    delete FCurFrameSet;
    FCurFrameSet = nullptr;
}

TFrameSet* TFrameViewer::NewFrameSet() {
    // New sets are children of the viewer, sized to it. Callers hide them until SwapIn shows the
    // one that loaded.
    auto* set = new TFrameSet(this, this);
    set->setGeometry(rect());
    return set;
}

void TFrameViewer::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (FCurFrameSet) FCurFrameSet->setGeometry(rect());
}

void TFrameViewer::SetProcessing(bool value) {
    // OnProcessing fires only on a change, so setting the same value again does not notify.
    if (FProcessing == value) return;
    FProcessing = value;
    if (OnProcessing) OnProcessing(nullptr, value);
}

void TFrameViewer::HistoryChanged() {
    if (OnHistoryChange) OnHistoryChange(nullptr);
}

TFrameSetDocument TFrameViewer::ReadFrameSet(const TPageSource& source, int& refreshDelay, std::string& refreshURL) {
    TParseCallbacks cb;
    cb.Sender = this;
    cb.Include = OnInclude;
    cb.Sound = OnSoundRequest;
    cb.Script = OnScript;
    // META tags reach the host's OnMeta and also pass the refresh delay and address back to the
    // caller, which arms the refresh.
    cb.Meta = [&](TObject*, const std::string& h, const std::string& n, const std::string& c) {
        if (OnMeta) OnMeta(this, h, n, c);
        ParseRefresh(h, c, refreshDelay, refreshURL);
    };
    return ParseFrameSetDocument(source, cb);
}

bool TFrameViewer::RequestDocument(const std::string& name, TPageSource& source, std::string& fileName) {
    // Host callbacks are tried in a fixed order: strings, stream, buffer, file. The first one set
    // decides, and if it yields nothing the load throws "Can't locate file". A result of false
    // means no callback is set, so the caller reads the disk.
    if (OnStringsRequest) {
        TStringList* strings = nullptr;
        OnStringsRequest(nullptr, name, strings);
        if (!strings) throw EInOutError("Can't locate file: " + name);
        // The strings are copied into the viewer's own list, which stays valid until the next
        // strings request replaces it.
        FRequestStrings = std::make_unique<TStringList>();
        FRequestStrings->Assign(*strings);
        source.Kind = THtmlReader::skStrings;
        source.Strings = FRequestStrings.get();
        return true;
    }
    if (OnStreamRequest) {
        TStream* stream = nullptr;
        OnStreamRequest(nullptr, name, stream);
        if (!stream) throw EInOutError("Can't locate file: " + name);
        source.Kind = THtmlReader::skStream;
        source.Stream = stream;
        return true;
    }
    if (OnBufferRequest) {
        const char* buffer = nullptr;
        int size = 0;
        OnBufferRequest(nullptr, name, buffer, size);
        if (!buffer || size <= 0) throw EInOutError("Can't locate file: " + name);
        source.Kind = THtmlReader::skBuffer;
        source.Buffer = buffer;
        source.Length = size;
        return true;
    }
    if (OnFileRequest) {
        std::string newName;
        // A file request may rename the document. The new name must exist, and it is passed back
        // for loading.
        OnFileRequest(nullptr, name, newName);
        if (newName.empty() || !FileExists(newName)) throw EInOutError("Can't locate file: " + name);
        source.Kind = THtmlReader::skFile;
        source.FileName = newName;
        fileName = newName;
        return true;
    }
    return false;
}

void TFrameViewer::SetupViewer(TFrame* frame, TPageViewer* v) {
    // A frame in a set with border 0 gets a viewer without a border of its own.
    if ((frame->LOwner ? frame->LOwner->BorderSize : frame->MasterSet->BorderSize) == 0) v->SetBorderStyle(htNone);
    // Link clicks and hovers are routed here, where targets are resolved across frames.
    v->OnHotSpotClick = [this, v](TObject*, const std::string& url, bool& handled) { HotSpotClick(v, url, handled); };
    v->OnHotSpotCovered = [this, v](TObject*, const std::string& url) { HotSpotCovered(v, url); };
    if (frame->NoScroll) v->SetScrollBars(ssNone);
    v->SetDefBackground(DefBackground);
    v->SetViewImages(ViewImages);
    v->SetImageCacheCount(ImageCacheCount);
    v->SetNoSelect(NoSelect);
    v->SetDefFontColor(DefFontColor);
    v->SetDefHotSpotColor(DefHotSpotColor);
    v->SetDefFontSize(DefFontSize);
    v->SetDefFontName(DefFontName);
    v->SetDefPreFontName(DefPreFontName);
    if (OnBitmapRequest) v->SetOnBitmapRequest(OnBitmapRequest);
    if (OnFormSubmit) v->SetOnFormSubmit(OnFormSubmit);
    v->OnMeta = OnMeta;
    // A META refresh in a page is armed on the frame that holds it.
    v->OnMetaRefresh = [frame](TObject*, int delay, const std::string& url) { frame->MetaRefresh(delay, url); };
    // Page viewers keep no history of their own: frame history and frame-set history are kept
    // here.
    v->SetHistoryMaxCount(0);
    v->OnScript = OnScript;
    v->OnObjectClick = OnObjectClick;
    v->OnRightClick = OnRightClick;
    v->SetCharSet(CharSet);
    v->SetMarginWidth(frame->frMarginWidth);
    v->SetMarginHeight(frame->frMarginHeight);
    v->SetServerRoot(ServerRoot);
    // A viewer that takes the focus is the active one.
    v->installEventFilter(this);
    TFrameSet* master = frame->MasterSet;
    // The first viewer set up in a set becomes active until focus or a hover moves the active
    // slot.
    if (!master->FActive) master->FActive = v;
}

bool TFrameViewer::eventFilter(QObject* watched, QEvent* event) {
    // Only viewers of the current set are matched, and the event is never consumed.
    if (event->type() == QEvent::FocusIn && FCurFrameSet)
        for (TPageViewer* v : FCurFrameSet->Viewers)
            if (v == watched) FCurFrameSet->FActive = v;
    return QWidget::eventFilter(watched, event);
}

void TFrameViewer::ApplySettings() {
    // Copies settings to viewers already shown. Callbacks, margins and the history count are set
    // only in SetupViewer.
    if (!FCurFrameSet) return;
    for (TPageViewer* v : FCurFrameSet->Viewers) {
        v->SetDefBackground(DefBackground);
        v->SetViewImages(ViewImages);
        v->SetNoSelect(NoSelect);
        v->SetDefFontColor(DefFontColor);
        v->SetDefHotSpotColor(DefHotSpotColor);
        v->SetDefFontSize(DefFontSize);
        v->SetDefFontName(DefFontName);
        v->SetDefPreFontName(DefPreFontName);
        v->SetCharSet(CharSet);
        v->SetServerRoot(ServerRoot);
    }
}

std::string TFrameViewer::HTMLExpandFilename(const std::string& Filename) {
    // The active viewer resolves names when there is one. Otherwise a name with a leading '/'
    // after server mapping is expanded as it stands, and any other name is taken relative to the
    // current file's directory.
    if (TPageViewer* v = ActiveViewer()) return v->HTMLExpandFilename(Filename);
    std::string name = HTMLServerToDos(Trim(Filename), ServerRoot);
    if (!name.empty() && name[0] == '/') return ExpandFileName(name);
    const std::string cur = FCurFrameSet ? FCurFrameSet->FCurrentFile : std::string();
    return ExpandFileName((cur.empty() ? std::string() : ExtractFilePath(cur)) + name);
}

void TFrameViewer::LoadFromFile(const std::string& Name) {
    // Ignored while a load or link is processing. Without host requests, a missing file throws
    // before anything changes, and any '#' part is kept for LoadFromFileInternal.
    if (FProcessing) return;
    std::string file, dest;
    SplitDest(Name, file, dest);
    if (!Requests() && !FileExists(file)) throw EInOutError("Can't locate file: " + file);
    LoadFromFileInternal(Name);
}

void TFrameViewer::SwapIn(TFrameSet* set) {
    TFrameSet* old = FCurFrameSet;
    // Painting is held off while the new set appears and the old one goes. The old set's timers
    // stop, and it is deleted later because the load may have started from an event inside one of
    // its viewers.
    setUpdatesEnabled(false);
    FCurFrameSet = set;
    set->setGeometry(rect());
    set->show();
    if (old) {
        old->UnloadFiles();
        old->hide();
        old->deleteLater();
    }
    setUpdatesEnabled(true);
}

void TFrameViewer::LoadFromFileInternal(const std::string& Name) {
    TProcessingOn processing(*this);
    std::string file, dest;
    SplitDest(Name, file, dest);
    if (OnSoundRequest) OnSoundRequest(nullptr, "", 0, true);
    // Without host requests the name is expanded, so the comparison with the current file is by
    // full path and ignores case.
    const std::string expanded = Requests() ? file : ExpandFileName(file);
    TFrameSet* cur = FCurFrameSet;
    const std::string oldFile = cur ? cur->FCurrentFile : std::string();
    const std::string oldTitle = cur ? cur->FTitle : std::string();
    // A position is kept for history only when the set shows one viewer; otherwise it is {0, 0}.
    const TPositionCode oldPos =
        cur && cur->Viewers.size() == 1 ? cur->Viewers[0]->GetPositionCode() : TPositionCode{0, 0};
    // A different document loads into a new hidden set. If loading throws, that set is deleted and
    // the exception passes on, with the old set still shown.
    if (!cur || !AnsiSameText(expanded, oldFile)) {
        TFrameSet* set = NewFrameSet();
        set->hide();
        try {
            set->LoadFromFile(expanded, dest);
        } catch (...) {
            delete set;
            throw;
        }
        SwapIn(set);
        AddFrameSetToHistory(oldFile, oldTitle, oldPos);
    } else {
        // The same document: it reloads in place, and the old position is recorded.
        cur->UnloadFiles();
        cur->ReloadFiles(-1);
        if (!dest.empty() && cur->Viewers.size() == 1) cur->Viewers[0]->PositionTo(dest);
        AddFrameSetToHistory(oldFile, oldTitle, oldPos);
    }
}

void TFrameViewer::AddFrameSetToHistory(const std::string& oldFile, const std::string& oldTitle,
                                        const TPositionCode& oldPos) {
    // Nothing is recorded when the maximum is below 1 or nothing is loaded.
    if (FHistoryMaxCount < 1 || !FCurFrameSet || FCurFrameSet->FCurrentFile.empty()) return;
    // FHistory is newest first. The current entry is rewritten with the document being left, its
    // title and its position. Forward entries before FHistoryIndex are then dropped, and the new
    // document goes in at 0 with position {0, 0}. Past the maximum the oldest entry falls off:
    // with a maximum of 3, three entries and index 0, the new one makes 4 and the last is removed.
    if (!FHistory.empty() && !oldFile.empty()) {
        THistoryEntry& e = FHistory[static_cast<size_t>(FHistoryIndex)];
        e.File = oldFile;
        e.Title = oldTitle;
        e.Pos = oldPos;
    }
    FHistory.erase(FHistory.begin(), FHistory.begin() + FHistoryIndex);
    FHistoryIndex = 0;
    FHistory.insert(FHistory.begin(), THistoryEntry{FCurFrameSet->FCurrentFile, FCurFrameSet->FTitle, TPositionCode{0, 0}});
    if (static_cast<int>(FHistory.size()) > FHistoryMaxCount) FHistory.pop_back();
    HistoryChanged();
}

void TFrameViewer::GoToHistoryIndex(int index) {
    // Ignored while processing, and for an invalid or current index.
    if (FProcessing || index < 0 || index >= static_cast<int>(FHistory.size()) || index == FHistoryIndex) return;
    TProcessingOn processing(*this);
    // The entry being left keeps the current title and the first viewer's position.
    THistoryEntry& cur = FHistory[static_cast<size_t>(FHistoryIndex)];
    if (FCurFrameSet) {
        cur.Title = FCurFrameSet->FTitle;
        if (!FCurFrameSet->Viewers.empty()) cur.Pos = FCurFrameSet->Viewers[0]->GetPositionCode();
    }
    const THistoryEntry target = FHistory[static_cast<size_t>(index)];
    // For the same file only the position changes, and only in a single-viewer set. Another file
    // loads into a new set as in LoadFromFileInternal, and the old set stays if loading throws.
    if (FCurFrameSet && FCurFrameSet->FCurrentFile == target.File) {
        if (FCurFrameSet->Viewers.size() == 1) FCurFrameSet->Viewers[0]->SetPositionCode(target.Pos);
    } else {
        TFrameSet* set = NewFrameSet();
        set->hide();
        try {
            set->LoadFromFile(target.File, "");
        } catch (...) {
            delete set;
            throw;
        }
        SwapIn(set);
        if (set->Viewers.size() == 1) set->Viewers[0]->SetPositionCode(target.Pos);
    }
    FHistoryIndex = index;
    HistoryChanged();
}

void TFrameViewer::GoBack() {
    // Back picks the frame whose current entry is the newest by Seq, among frames that have an
    // older entry, so the last frame navigation is undone first: with frames at Seq 12 and 15, the
    // one at 15 goes back. With no such frame, the frame-set history steps back, where an index
    // past the end is ignored.
    TFrame* best = nullptr;
    int bestSeq = -1;
    if (FCurFrameSet)
        for (TFrame* f : FCurFrameSet->Frames) {
            // index > size - 2 means there is no older entry, which also holds for an empty
            // history.
            if (f->frHistoryIndex > static_cast<int>(f->frHistory.size()) - 2) continue;
            const int seq = f->frHistory[static_cast<size_t>(f->frHistoryIndex)].Seq;
            if (seq > bestSeq) {
                bestSeq = seq;
                best = f;
            }
        }
    if (best)
        best->frGoToHistoryIndex(best->frHistoryIndex + 1);
    else
        GoToHistoryIndex(FHistoryIndex + 1);
    if (OnSoundRequest) OnSoundRequest(nullptr, "", 0, true);
}

void TFrameViewer::GoFwd() {
    // Forward mirrors Back: among frames with a newer entry, the frame whose next entry has the
    // smallest Seq moves first, so navigations replay in their order.
    TFrame* best = nullptr;
    int bestSeq = 1 << 30;
    if (FCurFrameSet)
        for (TFrame* f : FCurFrameSet->Frames) {
            if (f->frHistoryIndex < 1) continue;
            const int seq = f->frHistory[static_cast<size_t>(f->frHistoryIndex - 1)].Seq;
            if (seq < bestSeq) {
                bestSeq = seq;
                best = f;
            }
        }
    if (best)
        best->frGoToHistoryIndex(best->frHistoryIndex - 1);
    else
        GoToHistoryIndex(FHistoryIndex - 1);
    if (OnSoundRequest) OnSoundRequest(nullptr, "", 0, true);
}

std::string TFrameViewer::GetCurrentFile() const { return FCurFrameSet ? FCurFrameSet->FCurrentFile : std::string(); }

const std::string& TFrameViewer::DocumentTitle() const {
    static const std::string none;
    return FCurFrameSet ? FCurFrameSet->FTitle : none;
}

bool TFrameViewer::FwdButtonEnabled() const {
    // Forward is possible in the frame-set history or in any frame. Back below tests for an older
    // entry in the same way.
    if (FHistoryIndex >= 1) return true;
    if (FCurFrameSet)
        for (TFrame* f : FCurFrameSet->Frames)
            if (f->frHistoryIndex >= 1) return true;
    return false;
}

bool TFrameViewer::BackButtonEnabled() const {
    if (FHistoryIndex <= static_cast<int>(FHistory.size()) - 2) return true;
    if (FCurFrameSet)
        for (TFrame* f : FCurFrameSet->Frames)
            if (f->frHistoryIndex <= static_cast<int>(f->frHistory.size()) - 2) return true;
    return false;
}

TPageViewer* TFrameViewer::ActiveViewer() const {
    if (!FCurFrameSet) return nullptr;
    // A single viewer is active by itself. With several, FActive may be null.
    if (FCurFrameSet->Viewers.size() == 1) return FCurFrameSet->Viewers[0];
    return FCurFrameSet->FActive;
}

void TFrameViewer::ClearHistory() {
    // Notifies only when some history existed.
    const bool had = !FHistory.empty();
    FHistory.clear();
    FHistoryIndex = 0;
    bool frames = false;
    if (FCurFrameSet)
        for (TFrame* f : FCurFrameSet->Frames) {
            frames = frames || !f->frHistory.empty();
            f->frHistory.clear();
            f->frHistoryIndex = 0;
        }
    if (had || frames) HistoryChanged();
}

void TFrameViewer::SetHistoryMaxCount(int value) {
    // Negative values are ignored. Any change clears all history, and 0 turns recording off.
    if (value < 0 || value == FHistoryMaxCount) return;
    ClearHistory();
    FHistoryMaxCount = value;
}

void TFrameViewer::Reload() {
    if (FProcessing || !FCurFrameSet) return;
    TProcessingOn processing(*this);
    // Timers stop first, and -1 makes every frame keep its scroll position across the reload.
    FCurFrameSet->UnloadFiles();
    FCurFrameSet->ReloadFiles(-1);
}

std::string TFrameViewer::ActiveTarget(TPageViewer* viewer) const {
    // Targets are taken in this order: the viewer's own target, its BASE target, then the base
    // target of the nearest enclosing set that has one. An empty result means the link's own
    // frame.
    if (!viewer->Target().empty()) return viewer->Target();
    if (!viewer->BaseTarget().empty()) return viewer->BaseTarget();
    for (QWidget* w = viewer->parentWidget(); w && w != this; w = w->parentWidget())
        if (auto* s = dynamic_cast<TSubFrameSet*>(w); s && !s->FBaseTarget.empty()) return s->FBaseTarget;
    return "";
}

void TFrameViewer::HotSpotCovered(TPageViewer* viewer, const std::string& URL) {
    if (FCurFrameSet) FCurFrameSet->FActive = viewer;
    // Hovering makes this viewer active, and the target is reported only for a non-empty URL.
    if (OnHotSpotTargetCovered) OnHotSpotTargetCovered(nullptr, URL.empty() ? std::string() : ActiveTarget(viewer), URL);
}

void TFrameViewer::HotSpotClick(TPageViewer* viewer, const std::string& URL, bool& Handled) {
    // Clicks during processing are swallowed as handled.
    if (FProcessing) {
        Handled = true;
        return;
    }
    FCurFrameSet->FActive = viewer;
    FURL = URL;
    FTarget = ActiveTarget(viewer);
    // The host may handle the click itself. Otherwise the viewer is told the click is handled,
    // because the frame viewer loads the link.
    if (OnHotSpotTargetClick) OnHotSpotTargetClick(nullptr, FTarget, URL, Handled);
    if (Handled) return;
    Handled = true;
    auto* ownFrame = dynamic_cast<TFrame*>(viewer->parentWidget());
    if (!ownFrame) return;
    // The destination: a frame, the whole set (null), or a nested set to replace.
    TFrame* destFrame = nullptr;
    bool top = false;
    // Empty or _self stays in the clicked frame, and _top replaces the whole set. _parent finds
    // the nearest enclosing TFrame, whose nested set the document replaces, or goes to the top
    // when the walk reaches the TFrameSet. A name that is not found goes to OnBlankWindowRequest
    // and nothing loads here.
    if (!FTarget.empty() && !AnsiSameText(FTarget, "_self")) {
        if (AnsiSameText(FTarget, "_top")) {
            top = true;
        } else if (AnsiSameText(FTarget, "_parent")) {
            QWidget* w = ownFrame->parentWidget();
            while (w && !dynamic_cast<TFrame*>(w) && !dynamic_cast<TFrameSet*>(w)) w = w->parentWidget();
            if (auto* f = dynamic_cast<TFrame*>(w)) {
                destFrame = f;   // the nested set it holds is replaced by the document
            } else {
                top = true;
            }
        } else if (TFrame* named = FCurFrameSet->FindFrame(FTarget)) {
            destFrame = named;
        } else {
            if (OnBlankWindowRequest) OnBlankWindowRequest(nullptr, FTarget, URL);
            return;
        }
    } else {
        destFrame = ownFrame;
    }
    std::string file, dest;
    SplitDest(URL, file, dest);
    // A link with only '#name' keeps the current document and just moves to the destination.
    if (!file.empty() && !Requests()) file = viewer->HTMLExpandFilename(file);
    if (file.empty()) file = viewer->CurrentFile();
    // With a single viewer, a link to another document becomes a top-level load, so frame-set
    // history records it.
    if (destFrame && FCurFrameSet->Viewers.size() == 1 && !AnsiSameText(file, FCurFrameSet->FCurrentFile)) top = true;
    if (top) {
        LoadFromFileInternal(file + dest);   // under its own processing scope
        return;
    }
    TProcessingOn processing(*this);
    // Frame loads run under one processing scope and record frame history.
    if (destFrame) destFrame->frLoadFromFile(file, dest, true);
}
