/*
 * A Qt scroll area that loads, lays out, paints and navigates an HTML document held in FDocument.
 * TPaintPanel is the viewport: it asks the viewer for an off-screen picture of each clip and
 * forwards mouse events. THost routes the document's requests for pictures, paths, repaints,
 * controls and form submissions back to the viewer's events. Each load or re-format runs under a
 * TProcessingScope and goes through PrepareLoad, FDocument.Load, AfterLoad and DoLayout, which
 * sets the scroll bars from the laid-out height and width. The vertical scroll bar holds the
 * scroll position, mirrored into the list's ScrollY; history keeps three parallel lists, and
 * selection runs from an anchor to the caret.
 */
#include "PageView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <exception>

#include "PageControls.h"
#include "PageForms.h"
#include "PageImages.h"
#include "PageObjects.h"
#include "PagePaths.h"
#include "platform/Messages.h"
#include "platform/Win1252.h"

namespace {

// The static flag makes registration happen once per process; later viewers skip it.
void RegisterViewerCursors() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterCursor(crLinkHand, QCursor(Qt::PointingHandCursor));
    RegisterCursor(crTextCursor, QCursor(Qt::IBeamCursor));
}

// Shows the hourglass for one load and restores the screen cursor after it.
class TBusyCursor {
public:
    // Each scope saves the cursor it found, so nested scopes (a load inside LoadWithHistory, a
    // Reformat inside a margin setter) unwind back to the cursor from before the outermost one.
    TBusyCursor() : FSaved(ScreenCursor()) { SetScreenCursor(crHourGlass); }
    ~TBusyCursor() { SetScreenCursor(FSaved); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    TCursor FSaved;
};

// Counts ASCII letters and digits, plus bytes 192 and above except 215 and 247. Spaces,
// punctuation and bytes 128–191 end a word for HTMLDoubleClick.
bool IsWordChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
           (u >= 192 && u != 215 && u != 247);
}

}  // namespace

// The viewer as the host of its document: pictures through its image events, paths through
// HTMLExpandFilename, form submission through OnFormSubmit, repainting through its panel.
class TPageViewer::THost final : public TPageHost {
public:
    explicit THost(TPageViewer& viewer) : V(viewer) {}
    // Reports whether the viewer has a handler. BitmapRequest calls that handler unconditionally,
    // so the document must check this first; the same holds for GivesImageStreams and
    // ImageRequest.
    bool GivesBitmaps() const override { return bool(V.FOnBitmapRequest); }
    void BitmapRequest(const std::string& src, std::shared_ptr<QImage>& bitmap, TColor& color) override {
        V.FOnBitmapRequest(&V, src, bitmap, color);
    }
    bool GivesImageStreams() const override { return bool(V.FOnImageRequest); }
    void ImageRequest(const std::string& src, TStream*& stream) override { V.FOnImageRequest(&V, src, stream); }
    std::string ExpandFilename(const std::string& name) override { return V.HTMLExpandFilename(name); }
    void FormSubmit(const std::string& action, const std::string& target, const std::string& encType,
                    const std::string& method, std::unique_ptr<TStringList> results) override {
        V.FormSubmitCallback(action, target, encType, method, std::move(results));
    }
    // The document is built with this host before the constructor creates the panel, so repaint
    // requests made before then are ignored.
    void Invalidate(const TRect& rect) override {
        if (V.FPaintPanel) V.FPaintPanel->update(ToQRect(rect));
    }
    void InvalidateAll() override {
        if (V.FPaintPanel) V.FPaintPanel->update();
    }
    bool ShowsControls() const override { return V.FControls != nullptr; }
    void ShowControl(TFormControlObj& control, const TRect& rect) override {
        if (V.FControls) V.FControls->Show(control, rect);
    }
    void HideControls() override {
        if (V.FControls) V.FControls->HideAll();
    }
    void ControlChanged(TFormControlObj& control) override {
        if (V.FControls) V.FControls->Changed(control);
    }
    void ControlRemoved(TFormControlObj& control) override {
        if (V.FControls) V.FControls->Removed(control);
    }
    void ControlEntered(TFormControlObj& control) override {
        if (V.FControls) V.FControls->Entered(control);
    }
    void ControlExited(TFormControlObj& control) override {
        if (V.FControls) V.FControls->Exited(control);
    }
    void ObjectClick(TFormControlObj& control, const std::string& onClick) override {
        if (!V.OnObjectClick) return;
        // After the control's own click work (a reset, a submit); a control gone by then is
        // passed as null.
        QPointer<QWidget> window = V.FControls ? V.FControls->FindWindow(control) : nullptr;
        TFormControlObj* obj = &control;
        PostToUiThread(
            [this, window, obj, onClick] {
                // The handler is checked again because it may have been cleared between posting
                // and running.
                if (V.OnObjectClick) V.OnObjectClick(&V, window ? obj : nullptr, onClick);
            },
            &V);
    }

private:
    TPageViewer& V;
};

// One load, re-format or picture switch under the processing flag: however it ends, the panel
// is painted again and the flag is reset. An error of OnProcessing while another error is
// already on its way is dropped in favour of that one.
class TPageViewer::TProcessingScope {
public:
    // Records how many exceptions are already in flight. The destructor compares against this
    // count to tell a normal exit from unwinding.
    explicit TProcessingScope(TPageViewer& viewer) : V(viewer), FErrors(std::uncaught_exceptions()) {
        V.SetProcessing(true);
    }
    // noexcept(false) lets an exception from OnProcessing leave a normal exit. During unwinding it
    // is swallowed, because throwing a second exception would terminate the program.
    ~TProcessingScope() noexcept(false) {
        // The repaint is requested on every exit, before the flag is cleared.
        V.FPaintPanel->update();
        if (std::uncaught_exceptions() == FErrors) {
            V.SetProcessing(false);
            return;
        }
        try {
            V.SetProcessing(false);
        } catch (...) {
        }
    }
    TProcessingScope(const TProcessingScope&) = delete;
    TProcessingScope& operator=(const TProcessingScope&) = delete;

private:
    TPageViewer& V;
    int FErrors;
};

// ---- TPaintPanel --------------------------------------------------------------------------

TPaintPanel::TPaintPanel(TPageViewer* viewer) : QWidget(viewer), Viewer(viewer) {
    // Mouse tracking delivers moves with no button held, which the hand cursor and
    // OnHotSpotCovered need. The opaque attribute tells Qt that the drawn image covers the whole
    // clip, so no erase is needed first.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintPanel::paintEvent(QPaintEvent* e) {
    // FLayingOut is set for the span of DoLayout; a paint arriving then is skipped.
    if (Viewer->FLayingOut) return;
    const QRect clip = e->rect();
    const QImage image = Viewer->PaintClip(clip);
    if (image.isNull()) return;   // no memory for the off-screen picture: nothing drawn
    QPainter p(this);
    p.drawImage(clip.topLeft(), image);
    if (Viewer->FControls) Viewer->FControls->AfterPaint();
}

void TPaintPanel::mousePressEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    Viewer->HTMLMouseDown(e->button(), e->modifiers(), pt.x(), pt.y());
}

void TPaintPanel::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    Viewer->HTMLMouseMove(e->buttons(), e->modifiers(), pt.x(), pt.y());
}

void TPaintPanel::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    Viewer->HTMLMouseUp(e->button(), e->modifiers(), pt.x(), pt.y());
}

// Qt sends a double-click in place of the second press. A non-left button is therefore handled as
// another press.
void TPaintPanel::mouseDoubleClickEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    if (e->button() == Qt::LeftButton)
        Viewer->HTMLDoubleClick(pt.x(), pt.y());
    else
        Viewer->HTMLMouseDown(e->button(), e->modifiers(), pt.x(), pt.y());
}

// ---- construction -------------------------------------------------------------------------

TPageViewer::TPageViewer(QWidget* parent)
    : QAbstractScrollArea(parent), FHost(std::make_unique<THost>(*this)), FDocument(FHost.get()) {
    RegisterViewerCursors();
    FPaintPanel = new TPaintPanel(this);
    setViewport(FPaintPanel);
    // The controls work on the same section list as the document.
    FControls = new TPageControls(FPaintPanel, FDocument.List);
    // Follows the control that takes the focus. A control up to 400 pixels above the panel scrolls
    // by its top; one below scrolls just enough to show its bottom. With panel height 300 and a
    // control spanning 320–350, the position grows by 51.
    FControls->OnEnter = [this](TFormControlObj&, const QRect& r) {
        // The control that takes the focus is scrolled into view.
        if (r.top() < 0 && r.top() > -400)
            ScrollTo(Position() + r.top());
        else if (r.bottom() >= PanelHeight() && r.top() >= 0)
            ScrollTo(Position() + r.bottom() + 1 - PanelHeight());
    };
    resize(150, 150);
    setFocusPolicy(Qt::StrongFocus);
    // Both bars start off, and DoScrollBars turns them on as the content needs.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(VSmallChange);
    horizontalScrollBar()->setSingleStep(HSmallChange);
    // The bars never take the focus, so keys stay with keyPressEvent.
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
    ApplyBorder();
    SetWidgetCursor(FPaintPanel, crTextCursor);
    FAutoScrollTimer.setInterval(AutoScrollInterval);
    connect(&FAutoScrollTimer, &QTimer::timeout, this, [this] { AutoScrollStep(); });
    ImageCache().SetCacheCount(FImageCacheCount);
    FAnimationTimer.setInterval(AnimationInterval);
    connect(&FAnimationTimer, &QTimer::timeout, this, [this] { AnimationStep(); });
}

// The timers are stopped first so that no tick runs during destruction. The list is cleared here,
// while the panel, controls and host still exist.
TPageViewer::~TPageViewer() {
    FAutoScrollTimer.stop();
    FAnimationTimer.stop();
    FDocument.List.Clear();
}

void TPageViewer::ApplyBorder() {
    if (FBorderStyle == htNone) {
        setFrameStyle(QFrame::NoFrame);
    } else {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    }
}

// The width of a scroll bar as the current style draws it.
int TPageViewer::BarSize() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this); }
int TPageViewer::PanelWidth() const { return FPaintPanel->width(); }
int TPageViewer::PanelHeight() const { return FPaintPanel->height(); }

// OnProcessing fires only when the flag actually changes.
void TPageViewer::SetProcessing(bool value) {
    if (FProcessing == value) return;
    FProcessing = value;
    if (OnProcessing) OnProcessing(this, value);
}

// ---- loading ------------------------------------------------------------------------------

TParseCallbacks TPageViewer::Callbacks() {
    TParseCallbacks cb;
    cb.Sender = this;
    cb.Meta = [this](TObject* s, const std::string& h, const std::string& n, const std::string& c) {
        MetaCallback(s, h, n, c);
    };
    cb.Sound = OnSoundRequest;
    cb.Include = OnInclude;
    cb.Script = OnScript;
    return cb;
}

// "5; url=next.htm" gives delay 5 and URL "next.htm". Without a ';', with a delay below 1 or
// without "url=" (matched in any case), nothing is recorded. The values are only stored here; the
// last refresh META wins, and it fires after the load ends.
void TPageViewer::MetaCallback(TObject*, const std::string& HttpEq, const std::string& Name,
                               const std::string& Content) {
    if (OnMeta) OnMeta(this, HttpEq, Name, Content);
    if (!OnMetaRefresh || !AnsiSameText(HttpEq, "refresh")) return;
    const size_t semi = Content.find(';');
    const int delay = semi == std::string::npos ? -1 : StrToIntDef(Trim(Content.substr(0, semi)), -1);
    if (delay < 1) return;
    const size_t p = LowerCase(Content).find("url=");
    if (p == std::string::npos) return;
    FRefreshURL = Content.substr(p + 4);
    FRefreshDelay = delay;
}

// The animation timer stops before the list is emptied, so no animation step runs over it. An
// anchor of -1 makes ExtendSelection do nothing until the next press.
void TPageViewer::PrepareLoad() {
    FAnimationTimer.stop();
    FDocument.List.Clear();
    // The pictures of the old document are released: the cache ages its unused entries.
    ImageCache().BumpAndCheck();
    FDocument.Reset();
    FCaretPos = 0;
    FSelAnchor = -1;
}

// A page without BASE falls back to FBaseEx. Controls are created only after layout has placed
// them, then hidden until painting shows them.
void TPageViewer::AfterLoad(const TParseResult& r) {
    FTitle = r.Title;
    FBase = r.Base.empty() ? FBaseEx : r.Base;
    FBaseTarget = r.BaseTarget;
    FDocument.List.GetBackgroundImage();
    DoLayout();
    FControls->CreateAll();
    FControls->HideAll();
}

// "page.htm#top" loads "page.htm" and then scrolls to "top", with the anchor cut to 255
// characters. The refresh delay is cleared first so that a refresh from the previous page cannot
// fire. A missing file throws inside the scope, so the flag is still reset and the panel
// repainted.
void TPageViewer::LoadFile(const std::string& FileName, uint8_t Kind) {
    TBusyCursor busy;
    std::string name = FileName, dest;
    const size_t hash = name.find('#');
    if (hash != std::string::npos) {
        dest = name.substr(hash + 1, 255);
        name.erase(hash);
    }
    FRefreshDelay = 0;
    {
        TProcessingScope processing(*this);
        if (!FileExists(name)) throw EInOutError("Can't locate file: " + name);
        PrepareLoad();
        const TParseResult& r = FDocument.Load([&](TSectionList& list, TNameList* names) {
            if (Kind == ftHTML) {
                if (OnSoundRequest) OnSoundRequest(this, "", 0, true);
                return ParseHtmlFile(list, names, name, Callbacks());
            }
            if (Kind == ftImage) {
                // An image is loaded as a one-tag page; the tag is cut to 255 characters.
                const std::string tag = ("<img src=\"" + name + "\">").substr(0, 255);
                return ParseHtmlBuffer(list, names, tag.data(), static_cast<int>(tag.size()), Callbacks());
            }
            ParseTextFile(list, names, name);
            // A text file gives no title, base or base target.
            return TParseResult();
        });
        const std::string previous = FCurrentFile;
        FCurrentFile = ExpandFileName(name);
        FFileType = Kind;
        AfterLoad(r);
        if (dest.empty()) {
            // A different file starts at the top-left. The same file keeps its position, clamped
            // to the new height.
            if (FCurrentFile != previous) {
                ScrollTo(0);
                SetHScroll(0);
            } else {
                ScrollTo(Position());   // the same file again: the position stays, re-clamped
            }
        } else {
            PositionTo(dest);
        }
    }
    // Fired outside the processing scope, so FProcessing is already false and the handler can
    // start another load.
    if (FRefreshDelay > 0 && OnMetaRefresh) OnMetaRefresh(this, FRefreshDelay, FRefreshURL);
}

// The page being left goes into the history only when the file or its kind changed. If LoadFile
// throws, no history entry is added.
void TPageViewer::LoadWithHistory(const std::string& FileName, uint8_t Type) {
    if (FProcessing || FileName.empty()) return;
    const std::string oldFile = FCurrentFile, oldTitle = FTitle;
    const uint8_t oldType = FFileType;
    const TPositionCode oldPos = GetPositionCode();
    LoadFile(FileName, Type);
    if (oldFile != FCurrentFile || oldType != FFileType) AddToHistory(oldFile, oldTitle, oldType, oldPos);
}

void TPageViewer::LoadFromFile(const std::string& FileName) { LoadWithHistory(FileName, ftHTML); }
void TPageViewer::LoadTextFile(const std::string& FileName) { LoadWithHistory(FileName, ftText); }
void TPageViewer::LoadImageFile(const std::string& FileName) { LoadWithHistory(FileName, ftImage); }

// Every buffer, string and stream load shares this path.
void TPageViewer::LoadFromSource(
    const std::function<TParseResult(TSectionList&, TNameList*, const TParseCallbacks&)>& read) {
    if (FProcessing) return;
    TBusyCursor busy;
    FRefreshDelay = 0;
    {
        TProcessingScope processing(*this);
        // The page comes from no file; while it loads, its names resolve against the last one.
        struct TForgetFile {
            std::string& File;
            ~TForgetFile() { File.clear(); }
        } forget{FCurrentFile};
        PrepareLoad();
        if (OnSoundRequest) OnSoundRequest(this, "", 0, true);
        const TParseCallbacks cb = Callbacks();
        AfterLoad(FDocument.Load([&](TSectionList& list, TNameList* names) { return read(list, names, cb); }));
        ScrollTo(0);
        SetHScroll(0);
    }
    if (FRefreshDelay > 0 && OnMetaRefresh) OnMetaRefresh(this, FRefreshDelay, FRefreshURL);
}

void TPageViewer::LoadFromBuffer(const char* Buffer, int BuffSize) {
    LoadFromSource([&](TSectionList& list, TNameList* names, const TParseCallbacks& cb) {
        // A negative size is read as empty.
        return ParseHtmlBuffer(list, names, Buffer, std::max(0, BuffSize), cb);
    });
}

void TPageViewer::LoadStrings(const TStringList& Strings) {
    LoadFromSource([&](TSectionList& list, TNameList* names, const TParseCallbacks& cb) {
        return ParseHtmlStrings(list, names, Strings, cb);
    });
}

void TPageViewer::LoadFromStream(TStream& Stream) {
    LoadFromSource([&](TSectionList& list, TNameList* names, const TParseCallbacks& cb) {
        return ParseHtmlStream(list, names, Stream, cb);
    });
}

bool TPageViewer::PositionTo(const std::string& Dest) {
    int top = 0;
    // An unknown anchor returns false and leaves both scroll positions unchanged.
    if (!FDocument.AnchorTop(Dest, top)) return false;
    ScrollTo(top);
    SetHScroll(0);
    return true;
}

// The current file name and the history are kept.
void TPageViewer::Clear() {
    if (FProcessing) return;
    FAnimationTimer.stop();
    FDocument.Reset();
    FBase.clear();
    FBaseTarget.clear();
    FTitle.clear();
    FMaxVertical = 0;
    FScrollWidth = 0;
    verticalScrollBar()->setRange(0, 0);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FDocument.List.SetScrollY(0);
    FCaretPos = 0;
    FSelAnchor = -1;
    if (OnSoundRequest) OnSoundRequest(this, "", 0, true);
    FPaintPanel->update();
}

void TPageViewer::Reformat() {
    if (FProcessing) return;
    TProcessingScope processing(*this);
    LayoutKeepingPosition();
}

// The position is saved as a section index plus offset, so the same text stays at the top after
// section heights change.
void TPageViewer::LayoutKeepingPosition() {
    const TPositionCode code = GetPositionCode();
    DoLayout();
    SetPositionCode(code);
}

// ---- links and history --------------------------------------------------------------------

void TPageViewer::HotSpotClick() {
    bool handled = false;
    if (OnHotSpotClick) OnHotSpotClick(this, FURL, handled);
    if (handled) return;
    const TPositionCode oldPos = GetPositionCode();
    if (!FURL.empty() && FURL[0] == '#') {
        if (PositionTo(FURL)) AddToHistory(FCurrentFile, FTitle, FFileType, oldPos);
        return;
    }
    std::string file = FURL, dest;
    const size_t hash = file.find('#');
    // Unlike LoadFile, the '#' stays in dest here. "doc/a.htm#s" gives the expanded file
    // ".../doc/a.htm" and dest "#s".
    if (hash != std::string::npos) {
        dest = file.substr(hash);
        file.erase(hash);
    }
    file = HTMLExpandFilename(file);
    // The extension is upper-cased and cut to five characters, so ".html" compares as ".HTML".
    // Links with other extensions are ignored.
    const std::string ext = UpperCase(ExtractFileExt(file)).substr(0, 5);
    if (ext == ".HTM" || ext == ".HTML") {
        if (file != FCurrentFile) {
            // LoadFile splits the '#' again and scrolls to the anchor.
            LoadFromFile(file + dest);
        } else if (PositionTo(dest)) {
            AddToHistory(FCurrentFile, FTitle, ftHTML, oldPos);
        }
    } else if (ext == ".BMP" || ext == ".GIF" || ext == ".JPG" || ext == ".JPEG" || ext == ".PNG") {
        LoadImageFile(file);
    }
}

// After trimming and server-root conversion, a name starting with '/' is expanded on its own. A
// base of "DosPath", in any case, leaves the name as it is. With no base, the name is resolved
// against the current file's folder, or the working folder when there is no current file.
std::string TPageViewer::HTMLExpandFilename(const std::string& Filename) {
    const std::string name = HTMLServerToDos(Trim(Filename), FServerRoot);
    if (!name.empty() && name[0] == '/') return ExpandFileName(name);
    if (AnsiSameText(FBase, "DosPath")) return name;
    if (FBase.empty()) {
        const std::string folder = FCurrentFile.empty() ? std::string() : ExtractFilePath(FCurrentFile);
        return ExpandFileName(folder + name);
    }
    return ExpandFileName(HTMLToDos(FBase) + name);
}

// Index 0 is the newest entry, and FHistoryIndex is the entry being shown. The shown slot is
// updated with the old page's position, then the newer entries before it are deleted. Example with
// max 3, entries [C,B,A] and index 1: moving to D gives [B,A], then [D,B,A]. The three lists
// always change together so that their indexes match.
void TPageViewer::AddToHistory(const std::string& OldFile, const std::string& OldTitle, uint8_t OldType,
                               const TPositionCode& OldPos) {
    const TPositionCode current = GetPositionCode();
    if (FHistoryMaxCount == 0 || FCurrentFile.empty()) return;
    // Nothing is added when file, kind and position are all unchanged.
    if (OldFile == FCurrentFile && OldType == FFileType && OldPos == current) return;
    if (FHistory.Count() > 0 && !OldFile.empty()) {
        FHistory.Put(FHistoryIndex, OldFile);
        FTitleHistory.Put(FHistoryIndex, OldTitle);
        FPositionHistory[static_cast<size_t>(FHistoryIndex)] = TPositionRec{OldPos, OldType};
        for (int i = 0; i < FHistoryIndex; ++i) {
            FHistory.Delete(0);
            FTitleHistory.Delete(0);
            FPositionHistory.erase(FPositionHistory.begin());
        }
    }
    FHistoryIndex = 0;
    FHistory.Insert(0, FCurrentFile);
    FTitleHistory.Insert(0, FTitle);
    FPositionHistory.insert(FPositionHistory.begin(), TPositionRec{current, FFileType});
    // At most one entry can be over the limit, since exactly one was inserted.
    if (FHistory.Count() > FHistoryMaxCount) {
        FHistory.Delete(FHistoryMaxCount);
        FTitleHistory.Delete(FHistoryMaxCount);
        FPositionHistory.erase(FPositionHistory.begin() + FHistoryMaxCount);
    }
    if (OnHistoryChange) OnHistoryChange(this);
}

void TPageViewer::ClearHistory() {
    const bool had = FHistory.Count() > 0;
    FHistory.Clear();
    FTitleHistory.Clear();
    FPositionHistory.clear();
    FHistoryIndex = 0;
    if (had && OnHistoryChange) OnHistoryChange(this);
}

// ---- forms --------------------------------------------------------------------------------

void TPageViewer::SetOnFormSubmit(TFormSubmitEvent e) { OnFormSubmit = std::move(e); }

void TPageViewer::FormSubmitCallback(const std::string& Action, const std::string& Target, const std::string& EncType,
                                     const std::string& Method, std::unique_ptr<TStringList> Results) {
    if (!OnFormSubmit) return;
    // The event runs after the mouse handling that caused it; the posted call holds its own
    // copies, and a viewer freed before it runs drops it (and the results with it).
    auto results = std::make_shared<std::unique_ptr<TStringList>>(std::move(Results));
    PostToUiThread(
        [this, Action, Target, EncType, Method, results] {
            if (OnFormSubmit) OnFormSubmit(this, Action, Target, EncType, Method, std::move(*results));
        },
        this);
}

void TPageViewer::SetOnBitmapRequest(TGetBitmapEvent e) { FOnBitmapRequest = std::move(e); }
void TPageViewer::SetOnImageRequest(TGetImageEvent e) { FOnImageRequest = std::move(e); }

// ---- properties ---------------------------------------------------------------------------

void TPageViewer::SetViewImages(bool value) {
    if (value == FDocument.List.ImagesShown) return;
    FDocument.List.ImagesShown = value;
    if (FProcessing) return;
    TBusyCursor busy;
    TProcessingScope processing(*this);
    if (FDocument.List.Count() > 0) {
        // The background picture is read again, because whether it shows depends on this flag.
        FDocument.List.BackgroundLoaded = false;
        FDocument.List.GetBackgroundImage();
        LayoutKeepingPosition();
    }
}

void TPageViewer::SetDefBackground(TColor value) {
    if (FProcessing) return;
    FDocument.Defaults.Background = value;
    FDocument.List.ApplyBackground(value);
    FPaintPanel->update();
}

void TPageViewer::SetBorderStyle(THTMLBorderStyle value) {
    FBorderStyle = value;
    ApplyBorder();
    update();
}

void TPageViewer::SetHistoryMaxCount(int value) {
    if (value < 0 || value == FHistoryMaxCount) return;
    // Lowering the limit empties the whole history rather than trimming it. A negative value is
    // ignored.
    if (value < FHistoryMaxCount) ClearHistory();
    FHistoryMaxCount = value;
}

// ApplyDefaults would also reset the list's background, so the page's background is saved and
// restored around it.
void TPageViewer::RefreshFontsAndReformat() {
    // The fonts change; the background stays the page's own.
    const TColor background = FDocument.List.Background;
    FDocument.ApplyDefaults();
    FDocument.List.ApplyBackground(background);
    if (FDocument.List.Count() > 0) Reformat();
    FPaintPanel->update();
}

void TPageViewer::SetDefFontName(const std::string& value) {
    if (FProcessing || AnsiSameText(value, FDocument.Defaults.FontName)) return;
    // The comparison uses the full value, but the stored name is cut to 33 characters.
    FDocument.Defaults.FontName = value.substr(0, 33);
    RefreshFontsAndReformat();
}

void TPageViewer::SetDefPreFontName(const std::string& value) {
    if (FProcessing || AnsiSameText(value, FDocument.Defaults.PreFontName)) return;
    FDocument.Defaults.PreFontName = value.substr(0, 33);
    RefreshFontsAndReformat();
}

void TPageViewer::SetDefFontSize(int value) {
    if (FProcessing) return;
    // Sizes below 6 are raised to 6.
    FDocument.Defaults.FontSize = std::max(6, value);
    RefreshFontsAndReformat();
}

void TPageViewer::SetDefFontColor(TColor value) {
    if (FProcessing) return;
    FDocument.Defaults.FontColor = value;
    // No repaint is requested here; the colour shows at the next paint.
    FDocument.List.FontColor = value;
}

void TPageViewer::SetDefHotSpotColor(TColor value) {
    if (FProcessing) return;
    FDocument.Defaults.LinkColor = value;
    FDocument.List.HotSpotColor = value;
    FPaintPanel->update();
}

void TPageViewer::SetCharSet(uint8_t value) {
    if (FProcessing) return;
    FCharSet = value;
    FDocument.List.Charset = value;
    RefreshFontsAndReformat();
}

void TPageViewer::SetImageCacheCount(int value) {
    // The count is kept within 0 to 20 and passed to the image cache.
    FImageCacheCount = std::clamp(value, 0, 20);
    ImageCache().SetCacheCount(FImageCacheCount);
}

void TPageViewer::SetNoSelect(bool value) {
    FNoSelect = value;
    // Turning selection off empties the current selection (-1 on both ends). Turning it on changes
    // nothing visible.
    if (value) {
        FDocument.List.SelStart = FDocument.List.SelEnd = -1;
        FPaintPanel->update();
    }
}

void TPageViewer::SetScrollBars(TScrollStyle value) {
    FScrollBars = value;
    if (!FProcessing) DoScrollBars();
}

void TPageViewer::SetMarginWidth(int value) {
    // Margins outside 0–50, equal values and calls during processing are ignored.
    if (value < 0 || value > 50 || FProcessing || value == FMarginWidth) return;
    FMarginWidth = value;
    TBusyCursor busy;
    Reformat();
}

void TPageViewer::SetMarginHeight(int value) {
    if (value < 0 || value > 50 || FProcessing || value == FMarginHeight) return;
    FMarginHeight = value;
    TBusyCursor busy;
    Reformat();
}

void TPageViewer::SetServerRoot(const std::string& value) {
    FServerRoot = Trim(value);
    // Removes one trailing separator: "C:\web\" becomes "C:\web".
    if (!FServerRoot.empty() && (FServerRoot.back() == '/' || FServerRoot.back() == '\\')) FServerRoot.pop_back();
}

int TPageViewer::SelLength() { return FDocument.List.SelectionLength(); }

void TPageViewer::SetSelLength(int value) {
    // Only 0 is accepted, which collapses the selection to its start.
    if (value != 0) return;
    FDocument.List.SelEnd = FDocument.List.SelStart;
    FPaintPanel->update();
}

// ---- layout and scroll bars ---------------------------------------------------------------

void TPageViewer::DoLayout() {
    // No paint while the document is half laid out.
    struct TLayingOut {
        bool& Flag;
        explicit TLayingOut(bool& flag) : Flag(flag) { Flag = true; }
        ~TLayingOut() { Flag = false; }
    } layingOut(FLayingOut);
    FScrollWidth = 0;
    const int allowance = FBorderStyle == htNone ? 1 : 3;
    const bool vertical = FScrollBars == ssVertical || FScrollBars == ssBoth;
    // A vertical bar's width is reserved whenever that bar is allowed, needed or not. For example,
    // width 600, bar 17, border allowance 3 and margin 10 give 600 - 17 - 3 - 20 = 560.
    const int w = width() - (vertical ? BarSize() : 0) - allowance - 2 * FMarginWidth;
    try {
        // The margin height is added once more below the content, or twice when a vertical bar is
        // allowed.
        FMaxVertical = FDocument.Layout(FMeasurer, w, FMarginHeight) + (vertical ? 2 : 1) * FMarginHeight;
    } catch (...) {
        // The document was emptied: nothing of it stays to be laid out or painted.
        FMaxVertical = 0;
        FScrollWidth = 0;
        DoScrollBars();
        // The scroll bars are first set for the emptied document, then the error continues to the
        // caller.
        throw;
    }
    FScrollWidth = FDocument.ScrollWidth;
    DoScrollBars();
    FLastWidth = width();
    UpdateAnimationTimer();
}

void TPageViewer::UpdateAnimationTimer() {
    // Animation runs only while there are animated images and the list is not printing.
    if (!FDocument.List.AnimatedImages.empty() && !FDocument.List.Printing) {
        if (!FAnimationTimer.isActive()) FAnimationTimer.start();
    } else {
        FAnimationTimer.stop();
    }
}

void TPageViewer::AnimationStep() {
    FDocument.List.AnimationStep();
    UpdateAnimationTimer();
}

void TPageViewer::DoScrollBars() {
    // The scroll width is capped at 2000 pixels.
    FScrollWidth = std::min(FScrollWidth, 2000);
    const int bar = BarSize(), border = BorderWidth();
    const int CW = width(), CH = height();
    const bool vAllowed = FScrollBars == ssVertical || FScrollBars == ssBoth;
    const bool hAllowed = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    const int wide = 2 * FMarginWidth + FScrollWidth;
    // Each bar's need counts the other bar's room. With CW 400, CH 300, bar 17, margins 10 and
    // scroll width 390, wide 410 > 400 needs the horizontal bar. Height 290 is then over 300 - 2 -
    // 17 while 410 > 383, so the vertical bar is needed too.
    const bool needV = vAllowed && (FMaxVertical > CH - 2 || (hAllowed && FMaxVertical > CH - 2 - bar && wide > CW - bar));
    const bool needH = hAllowed && (wide > CW || (needV && wide > CW - bar));
    setVerticalScrollBarPolicy(needV ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(needH ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int W = CW - (needV ? bar : 0);
    const int panelW = PanelWidth();
    const int panelH = PanelHeight();
    QScrollBar* h = horizontalScrollBar();
    const int hMax = std::max(0, std::max(wide, W - 2 * border));
    h->setPageStep(std::max(1, W - 20));
    // Ranges run from 0 to content size minus panel size, never below 0.
    h->setRange(0, std::max(0, hMax - panelW));
    QScrollBar* v = verticalScrollBar();
    v->setPageStep(std::max(1, panelH - VSmallChange));
    v->setRange(0, std::max(0, FMaxVertical - panelH));
    // setRange may have clamped the value, so the list's scroll is synced to it.
    FDocument.List.SetScrollY(v->value());
}

int TPageViewer::Position() const { return verticalScrollBar()->value(); }
int TPageViewer::HScrollPosition() const { return horizontalScrollBar()->value(); }

void TPageViewer::ScrollTo(int Y) {
    // The upper bound is applied first, so a document shorter than the panel clamps to 0.
    Y = std::max(0, std::min(Y, FMaxVertical - PanelHeight()));
    QScrollBar* v = verticalScrollBar();
    if (v->value() != Y) {
        v->setValue(Y);   // scrollContentsBy moves the picture
    } else if (FDocument.List.ScrollY != Y) {
        FDocument.List.SetScrollY(Y);
        FPaintPanel->update();
    }
}

void TPageViewer::SetHScroll(int x) {
    QScrollBar* h = horizontalScrollBar();
    h->setValue(std::clamp(x, 0, h->maximum()));
    FPaintPanel->update();
}

void TPageViewer::scrollContentsBy(int dx, int dy) {
    FDocument.List.SetScrollY(verticalScrollBar()->value());
    // One line moves what is on the screen and paints only the uncovered strip; with form
    // controls the whole is painted, as that places them.
    if (dx == 0 && std::abs(dy) == VSmallChange && FControls->Empty())
        FPaintPanel->scroll(0, dy);
    else
        FPaintPanel->update();
}

// Walks section heights: with heights 100 and 200, position 150 gives {1, 50}. A position past the
// end gives the last section with an offset beyond its height. An empty list gives the default
// code.
TPositionCode TPageViewer::GetPositionCode() const {
    const int pos = Position();
    int top = 0;
    for (int i = 0; i < FDocument.List.Count(); ++i) {
        const int h = FDocument.List[i]->Height;
        if (pos < top + h || i == FDocument.List.Count() - 1) return TPositionCode{i, pos - top};
        top += h;
    }
    return TPositionCode{};
}

void TPageViewer::SetPositionCode(const TPositionCode& code) {
    // A negative code or an index beyond the list is ignored.
    if (code.Index < 0 || code.Offset < 0 || code.Index >= FDocument.List.Count()) return;
    ScrollTo(FDocument.List.SectionTop(code.Index) + code.Offset);
}

void TPageViewer::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    // Only a width change reflows the page; a height change adjusts the bars. While processing, no
    // reflow happens.
    if (width() != FLastWidth && !FProcessing) {
        Reformat();
        FLastWidth = width();
    } else {
        DoScrollBars();
    }
    // When the whole page fits in the panel, it returns to the top.
    if (PanelHeight() <= FMaxVertical)
        ScrollTo(Position());
    else
        SetPositionCode(TPositionCode{0, 0});
    SetHScroll(HScrollPosition());
}

// ---- painting -----------------------------------------------------------------------------

QImage TPageViewer::PaintClip(const QRect& clip) {
    QImage image(clip.size(), QImage::Format_RGB32);
    if (image.isNull()) return image;
    QPainter painter(&image);
    // The translation lets drawing use panel coordinates inside an image the size of the clip.
    painter.translate(-clip.topLeft());
    TQtCanvas canvas(painter, FMeasurer);
    // The page background, its tiles anchored at the document's origin.
    canvas.BrushStyle = bsSolid;
    canvas.BrushColor = FDocument.List.Background;
    canvas.FillRect(FromQRect(clip));
    if (FDocument.List.ImagesShown) {
        if (const QImage* bg = FDocument.List.GetBackgroundImage(); bg && !bg->isNull())
            canvas.TileImage(*bg, FromQRect(clip), TPoint{0, -FDocument.List.ScrollY});
    }
    HTMLPaint(canvas, clip);
    UpdateAnimationTimer();
    return image;
}

void TPageViewer::HTMLPaint(TCanvas& canvas, const QRect& clip) {
    // The drawn area spans from the left margin to the panel's right edge over the clip's rows.
    // The horizontal scroll shifts the x origin.
    const TRect r{FMarginWidth, clip.top(), PanelWidth(), clip.bottom() + 1};
    canvas.Font = TFontData{FDocument.Defaults.FontName, FDocument.Defaults.FontSize, FDocument.Defaults.FontColor, 0, FCharSet};
    FDocument.List.Draw(canvas, r, FMarginWidth - HScrollPosition(), PanelWidth() - FMarginWidth, FMarginHeight);
}

bool TPageViewer::viewportEvent(QEvent* e) {
    // Painting and the mouse are the panel's own; the scroll area adds nothing to them.
    switch (e->type()) {
    case QEvent::Paint:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return false;
    default:
        return QAbstractScrollArea::viewportEvent(e);
    }
}

// ---- keys ---------------------------------------------------------------------------------

void TPageViewer::keyPressEvent(QKeyEvent* e) {
    QScrollBar* v = verticalScrollBar();
    int pos = Position();
    bool vertical = true;
    switch (e->key()) {
    case Qt::Key_PageUp: pos -= v->pageStep(); break;
    case Qt::Key_PageDown: pos += v->pageStep(); break;
    case Qt::Key_Up: pos -= VSmallChange; break;
    case Qt::Key_Down: pos += VSmallChange; break;
    case Qt::Key_Home: pos = 0; break;
    // ScrollTo clamps this to the last full screen.
    case Qt::Key_End: pos = FMaxVertical; break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        vertical = false;
        const int step = e->key() == Qt::Key_Left ? -HSmallChange : HSmallChange;
        SetHScroll(HScrollPosition() + step);
        break;
    }
    default:
        // Other keys go to the scroll area unchanged and are not accepted here.
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    if (vertical) ScrollTo(pos);
    e->accept();
}

// ---- mouse --------------------------------------------------------------------------------

void TPageViewer::HTMLMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
    // Any press takes the focus and cancels a pending hot-spot click, which HTMLDoubleClick
    // checks.
    setFocus(Qt::MouseFocusReason);
    FHotSpotClickPending = false;
    if (Button != Qt::LeftButton) return;
    FLeftButtonDown = true;
    FSelecting = true;
    FAutoScrollPoint = QPoint(X, Y);
    const int i = FDocument.PositionAt(FMeasurer, X, Y + Position());
    // A press outside the text keeps the old selection and anchor, but the drag state is already
    // set.
    if (i < 0) return;
    // A visible selection is repainted so that it disappears.
    if (FDocument.List.SelEnd > FDocument.List.SelStart) FPaintPanel->update();
    FDocument.List.SelStart = FDocument.List.SelEnd = i;
    FSelAnchor = i;
    FCaretPos = i;
}

void TPageViewer::ExtendSelection(int X, int Y) {
    if (FNoSelect || !FSelecting || FSelAnchor < 0) return;
    // Y is clamped to the viewer's height, so a drag beyond the panel selects up to the edge.
    Y = std::clamp(Y, 0, height());
    const int i = FDocument.PositionAt(FMeasurer, X, Y + Position());
    if (i < 0 || i == FCaretPos) return;
    // The selection always runs from the smaller to the larger of anchor and position, whichever
    // way the drag goes.
    FDocument.List.SelStart = std::min(i, FSelAnchor);
    FDocument.List.SelEnd = std::max(i, FSelAnchor);
    FCaretPos = i;
    FPaintPanel->update();
}

void TPageViewer::HTMLMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y) {
    const int docY = Y + Position();
    TUrlTarget link;
    TFormControlObj* control = nullptr;
    std::string url, target;
    TImageObj* obj = nullptr;
    int IX = 0, IY = 0;
    // A link takes priority over an image, and an image over text. Images are looked up only when
    // an image handler exists. A form control gets the hand cursor but no URL.
    if (FDocument.LinkAt(FMeasurer, X, docY, link, control)) {
        SetWidgetCursor(FPaintPanel, crLinkHand);
        if (!control) {
            url = link.URL;
            target = link.Target;
        }
    } else if ((OnImageClick || OnImageOver) && (obj = FDocument.ImageAt(X, docY, IX, IY)) != nullptr) {
        SetWidgetCursor(FPaintPanel, crArrow);
        if (OnImageOver) OnImageOver(this, obj, Shift, X, Y);
    } else {
        const int i = FDocument.PositionAt(FMeasurer, X, docY);
        SetWidgetCursor(FPaintPanel, i >= 0 ? crTextCursor : crArrow);
    }
    // OnHotSpotCovered fires only when the URL under the mouse changes, with an empty string on
    // leaving a link.
    if (url != FURL) {
        FURL = url;
        FTarget = target;
        if (OnHotSpotCovered) OnHotSpotCovered(this, url);
    }
    if ((Buttons & Qt::LeftButton) && FLeftButtonDown) {
        FAutoScrollPoint = QPoint(X, Y);
        // A drag above or below the panel scrolls one step at once, then each timer tick
        // continues.
        if (!FAutoScrollTimer.isActive() && (Y < 1 || Y > height())) {
            AutoScrollStep();
            FAutoScrollTimer.start();
        }
        ExtendSelection(X, Y);
    }
}

void TPageViewer::AutoScrollStep() {
    const int y = FAutoScrollPoint.y();
    // The timer stops as soon as the point is back inside or the button is up.
    if (!FLeftButtonDown || (y >= 1 && y <= height())) {
        FAutoScrollTimer.stop();
        return;
    }
    int pos = Position();
    // Beyond 15 pixels past an edge, each tick scrolls eight lines; nearer the edge, it scrolls
    // one.
    if (y < -15) pos -= 8 * VSmallChange;
    else if (y <= 0) pos -= VSmallChange;
    else if (y > height() + 15) pos += 8 * VSmallChange;
    else pos += VSmallChange;
    ScrollTo(pos);
    ExtendSelection(FAutoScrollPoint.x(), y);
}

void TPageViewer::HTMLMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
    const int docY = Y + Position();
    // Image and right-click events are raised for any button, before the left-button handling.
    if (OnImageClick || OnRightClick) {
        TImageObj* obj = nullptr;
        int IX = 0, IY = 0;
        const bool overImage = (obj = FDocument.ImageAt(X, docY, IX, IY)) != nullptr;
        if (overImage && OnImageClick) OnImageClick(this, obj, Button, Shift, X, Y);
        if (Button == Qt::RightButton && OnRightClick) {
            TRightClickParameters params;
            if (overImage) {
                params.Image = obj;
                params.ImageX = IX;
                params.ImageY = IY;
            }
            TUrlTarget link;
            TFormControlObj* control = nullptr;
            if (FDocument.LinkAt(FMeasurer, X, docY, link, control) && !control) {
                params.URL = link.URL;
                params.Target = link.Target;
            }
            OnRightClick(this, params);
        }
    }
    if (Button != Qt::LeftButton) return;
    FAutoScrollPoint = QPoint(X, Y);
    ExtendSelection(X, Y);
    FSelecting = false;
    FAutoScrollTimer.stop();
    const bool wasDown = FLeftButtonDown;
    FLeftButtonDown = false;
    // A click counts only if the press began in this viewer and no text was selected by the drag.
    if (!wasDown || FDocument.List.SelEnd > FDocument.List.SelStart) return;
    TUrlTarget link;
    TFormControlObj* control = nullptr;
    if (!FDocument.LinkAt(FMeasurer, X, docY, link, control)) return;
    if (control) {
        // An image input submits its form with the point; other controls act on their own.
        if (auto* image = dynamic_cast<TImageFormControlObj*>(control)) image->ImageClick();
        return;
    }
    FURL = link.URL;
    FTarget = link.Target;
    // Set until the next press, so the double-click that follows this click selects nothing.
    FHotSpotClickPending = true;
    HotSpotClick();
}

void TPageViewer::HTMLDoubleClick(int X, int Y) {
    // Double-clicks are ignored during processing and right after a link click.
    if (FNoSelect || FProcessing || FHotSpotClickPending) return;
    const int i = FDocument.PositionAt(FMeasurer, X, Y + Position());
    if (i < 0) return;
    FCaretPos = i;
    char ch = 0;
    TSectionBase* obj = nullptr;
    if (!FDocument.List.GetChAtPos(i, ch, obj) || !IsWordChar(ch)) return;
    TSectionBase* const line = obj;
    // The word grows both ways while characters are word characters in the same section. In "foo
    // bar", a double-click on "a" (index 5) gives start 4 and end 7, which selects "bar".
    int start = i, end = i + 1;
    while (start > 0 && FDocument.List.GetChAtPos(start - 1, ch, obj) && obj == line && IsWordChar(ch)) --start;
    while (FDocument.List.GetChAtPos(end, ch, obj) && obj == line && IsWordChar(ch)) ++end;
    FDocument.List.SelStart = start;
    FDocument.List.SelEnd = end;
    // The anchor is the word's start, so a later drag extends the selection from there.
    FSelAnchor = start;
    FCaretPos = end;
    FPaintPanel->update();
}
