#pragma once
// TFrameViewer: shows a document that may be a FRAMESET. The top TFrameSet holds nested
// TSubFrameSets and TFrame leaves; every leaf shows its document in a TPageViewer of its own.
// Panes are sized from the ROWS/COLS lists and their borders can be dragged; links go
// to the frame their target names; META refresh reloads frames; and the history has two levels:
// the documents shown at the top level, and per frame the documents shown in that frame,
// ordered across frames by one running sequence number. A plain document is shown in a frame
// set with a single frame.
//
// A frame set document nested deeper than MaxNestLevel frames is not loaded. A frame whose
// document cannot be loaded shows an error page instead.

#include <QFrame>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HtmlParser.h"
#include "PageView.h"

class TFrameViewer;
class TFrameSet;
class TSubFrameSet;
class QRubberBand;

// ---- dimensions --------------------------------------------------------------------------------
// A dimension is 16 bits: >= 0 pixels; -1..-99 a relative weight (-w); -100 and below a
// percentage (-(p + 100)).
constexpr int MaxFrameDims = 20;
std::vector<int16_t> ParseFrameDimensions(const std::string& list);
// The sizes of the items along an extent (the frame set's first layout). What is left over
// is not handed out.
std::vector<int> FrameSizes(const std::vector<int16_t>& dims, int extent);
// The sizes scaled from a total to a new extent; a zero total leaves them all 0.
std::vector<int> ScaleFrameSizes(const std::vector<int>& sizes, int total, int extent);

// ---- the panes ---------------------------------------------------------------------------------

class TFrameBase : public QFrame {
    Q_OBJECT
public:
    TFrameBase(QWidget* parent, TFrameSet* master, TSubFrameSet* owner);
    TFrameSet* MasterSet;
    TSubFrameSet* LOwner;
    virtual void LoadFiles() = 0;
    virtual void ReloadFiles(int position) = 0;
    virtual void UnloadFiles() = 0;
    // A frame reports its NORESIZE as both flags; a set passes them up from its first and last
    // child. True when either is set.
    virtual bool CheckNoResize(bool& lower, bool& upper) = 0;

protected:
    // Mouse events on a pane's border belong to the set around it.
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

// One entry of a frame's history.
struct TFrameHistoryEntry {
    std::string Name;          // the document (with its '#' destination)
    bool FrameSet = false;     // the frame held a nested frame set
    TPositionCode Pos;
    int Seq = 0;
};

class TFrame : public TFrameBase {
    Q_OBJECT
public:
    TFrame(QWidget* parent, TFrameSet* master, TSubFrameSet* owner, const TFrameSetNode* attrs);
    ~TFrame() override;

    std::string Source, Destination, WinName;
    bool NoScroll = false, NoReSize = false;
    int frMarginWidth = 10, frMarginHeight = 5;
    TPageViewer* Viewer = nullptr;          // null while the frame holds a nested set
    TSubFrameSet* FrameSet = nullptr;       // the nested set, or null
    std::vector<TFrameHistoryEntry> frHistory;   // index 0 newest
    int frHistoryIndex = 0;
    QTimer RefreshTimer;
    std::string NextFile;

    void LoadFiles() override;
    void ReloadFiles(int position) override;
    void UnloadFiles() override;
    bool CheckNoResize(bool& lower, bool& upper) override;
    // Loads a document into the frame; bump: make a history entry.
    void frLoadFromFile(const std::string& source, const std::string& dest, bool bump);
    void frGoToHistoryIndex(int index);
    void frBumpHistory(const std::string& name, bool frameSet, const TPositionCode& newPos, const TPositionCode& oldPos);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class TFrameViewer;
    void CreateViewer();
    void LoadDocument(const std::string& source, const std::string& dest);
    void ShowError(const std::string& name);
    void DropFrameSet();
    void BuildFrameSet(const TFrameSetDocument& doc);
    void MetaRefresh(int delay, const std::string& url);
    void RefreshTimerTimer();
    void PlaceChild();
};

class TSubFrameSet : public TFrameBase {
    Q_OBJECT
public:
    TSubFrameSet(QWidget* parent, TFrameSet* master, TSubFrameSet* owner);
    ~TSubFrameSet() override;

    bool Rows = false;
    std::vector<TFrameBase*> List;           // the children (owned as child widgets)
    std::vector<int16_t> Dim;                // the ROWS or COLS list, parsed
    std::vector<int> DimF;                   // computed sizes
    std::vector<int> Lines;                  // running borders, Lines[0] = 0
    std::vector<bool> NoResize;              // per border: the child at it must not be resized
    int Total = 0;
    int LineIndex = -1;                      // the border being dragged
    int BorderSize = 2;
    int BevelWidth = 0;
    std::string FBase, FBaseTarget;
    QTimer RefreshTimer;
    std::string NextFile;

    int NumDims() const { return static_cast<int>(Dim.size()); }
    // Builds the children from the parsed set.
    void Build(const TFrameSetNode& node, bool top);
    // Adds missing children and dims, takes BASE and BASE TARGET.
    void Parsed(const TFrameSetDocument& doc);
    void InitializeDimensions(int x, int y, int wid, int ht);
    void LoadFiles() override;
    void ReloadFiles(int position) override;
    void UnloadFiles() override;
    bool CheckNoResize(bool& lower, bool& upper) override;
    void MetaRefresh(int delay, const std::string& url);

    // Border dragging (set coordinates).
    void FVMouseDown(QPoint p);
    void FVMouseMove(QPoint p);
    void FVMouseUp(QPoint p);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void PlaceChildren();
    int NearestLine(int at, int& distance) const;
    void RefreshTimerTimer();
    QRubberBand* FFocusLine = nullptr;
    int FOldWidth = -1, FOldHeight = -1;
};

class TFrameSet : public TSubFrameSet {
    Q_OBJECT
public:
    TFrameSet(QWidget* parent, TFrameViewer* viewer);
    ~TFrameSet() override;

    std::string FTitle, FCurrentFile;
    std::vector<TPageViewer*> Viewers;
    std::vector<TFrame*> Frames;
    std::vector<std::pair<std::string, TFrame*>> FrameNames;   // upper-case name to frame
    TSubFrameSet* DraggingSet = nullptr;
    int NestLevel = 0;
    TPageViewer* FActive = nullptr;
    TFrameViewer* FrameViewer;
    bool KeepForwards = false;   // set while a frame goes to an entry of its history

    void LoadFromFile(const std::string& name, const std::string& dest);
    TFrame* FindFrame(const std::string& name) const;
    // Recollects Viewers, Frames and FrameNames from the tree.
    void UpdateFrameList();
    // In every frame the entries before its history index go.
    void ClearForwards();
};

// The request events: a document name served by the first one assigned.
using TStringsRequestEvent = std::function<void(TObject* Sender, const std::string& SRC, TStringList*& Strings)>;
using TStreamRequestEvent = std::function<void(TObject* Sender, const std::string& SRC, TStream*& Stream)>;
using TBufferRequestEvent =
    std::function<void(TObject* Sender, const std::string& SRC, const char*& Buffer, int& BuffSize)>;
using TFileRequestEvent = std::function<void(TObject* Sender, const std::string& SRC, std::string& NewName)>;
using THotSpotTargetClickEvent = std::function<void(TObject* Sender, const std::string& Target,
                                                    const std::string& URL, bool& Handled)>;
using THotSpotTargetEvent =
    std::function<void(TObject* Sender, const std::string& Target, const std::string& URL)>;
using TWindowRequestEvent =
    std::function<void(TObject* Sender, const std::string& Target, const std::string& URL)>;

enum TfvOption : uint8_t { fvMetaRefresh = 1 };

class TFrameViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxNestLevel = 4;

    explicit TFrameViewer(QWidget* parent = nullptr);
    ~TFrameViewer() override;

    // Raises EInOutError "Can't locate file: " + name when the file is missing.
    void LoadFromFile(const std::string& Name);
    void Reload();
    void GoBack();
    void GoFwd();
    std::string GetCurrentFile() const;
    const std::string& DocumentTitle() const;
    bool FwdButtonEnabled() const;
    bool BackButtonEnabled() const;
    TPageViewer* ActiveViewer() const;
    void ClearHistory();
    TFrameSet* CurFrameSet() const { return FCurFrameSet; }
    bool Processing() const { return FProcessing; }
    // A link's file part as an absolute path (relative to the active viewer's document).
    virtual std::string HTMLExpandFilename(const std::string& Filename);

    // Top-level history: index 0 newest.
    struct THistoryEntry {
        std::string File, Title;
        TPositionCode Pos;
    };
    const std::vector<THistoryEntry>& History() const { return FHistory; }
    int HistoryIndex() const { return FHistoryIndex; }
    int HistoryMaxCount() const { return FHistoryMaxCount; }
    void SetHistoryMaxCount(int value);

    // Passed on to every viewer, now and later.
    bool ViewImages = true;
    int ImageCacheCount = 5;
    bool NoSelect = false;
    TColor DefBackground = clBtnFace;
    std::string DefFontName = "Times New Roman", DefPreFontName = "Courier New";
    int DefFontSize = 12;
    TColor DefFontColor = clBtnText;
    TColor DefHotSpotColor = 0x00FF0000;
    uint8_t CharSet = 1;
    std::string ServerRoot;
    uint8_t fvOptions = 0;
    // Applies the settings above to every viewer of the current set.
    void ApplySettings();

    const std::string& URL() const { return FURL; }
    const std::string& Target() const { return FTarget; }

    // ---- events ----
    THotSpotTargetClickEvent OnHotSpotTargetClick;
    THotSpotTargetEvent OnHotSpotTargetCovered;
    TWindowRequestEvent OnBlankWindowRequest;
    TNotifyEvent OnHistoryChange;
    TProcessingEvent OnProcessing;
    TStringsRequestEvent OnStringsRequest;
    TStreamRequestEvent OnStreamRequest;
    TBufferRequestEvent OnBufferRequest;
    TFileRequestEvent OnFileRequest;
    TFormSubmitEvent OnFormSubmit;
    TObjectClickEvent OnObjectClick;
    TMetaType OnMeta;
    TScriptEvent OnScript;
    TSoundType OnSoundRequest;
    TIncludeType OnInclude;
    TRightClickEvent OnRightClick;
    TGetBitmapEvent OnBitmapRequest;

    // Whether any request event is assigned (names are then not expanded).
    bool Requests() const { return OnStringsRequest || OnStreamRequest || OnBufferRequest || OnFileRequest; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TFrame;
    friend class TSubFrameSet;
    friend class TFrameSet;
    class TProcessingOn;
    void LoadFromFileInternal(const std::string& Name);
    void AddFrameSetToHistory(const std::string& oldFile, const std::string& oldTitle, const TPositionCode& oldPos);
    void GoToHistoryIndex(int index);
    void SetProcessing(bool value);
    void HistoryChanged();
    void HotSpotClick(TPageViewer* viewer, const std::string& URL, bool& Handled);
    void HotSpotCovered(TPageViewer* viewer, const std::string& URL);
    // The target a link of the viewer goes to: its own, else BASE TARGET up the sets.
    std::string ActiveTarget(TPageViewer* viewer) const;
    // Sets up a frame's new viewer.
    void SetupViewer(TFrame* frame, TPageViewer* viewer);
    // A new frame set in place of the current one.
    TFrameSet* NewFrameSet();
    void SwapIn(TFrameSet* set);
    // Reads a frame-set document with the viewer's events; a META refresh it asks for is
    // returned (delay 0: none).
    TFrameSetDocument ReadFrameSet(const TPageSource& source, int& refreshDelay, std::string& refreshURL);
    // Reads a document through the request events: false when none served it.
    bool RequestDocument(const std::string& name, TPageSource& source, std::string& fileName);

    TFrameSet* FCurFrameSet = nullptr;
    std::string FURL, FTarget;
    bool FProcessing = false;
    std::vector<THistoryEntry> FHistory;
    int FHistoryIndex = 0;
    int FHistoryMaxCount = 0;
    // What a request event handed over for the document being read.
    std::unique_ptr<TStringList> FRequestStrings;
};
