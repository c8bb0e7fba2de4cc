#pragma once
// TPageViewer: the scrollable control that shows one HTML document (or a text file, or a single
// image) laid out by the renderer. It owns the document model, feeds it from a file, a buffer,
// strings or a stream, lays it out for its width, paints it through an off-screen picture,
// tracks links under the mouse, selects text, follows links inside local files and keeps a
// history of visited documents.
//
// Every load and re-format runs under the processing flag: a load, re-format or most property
// changes that arrive while it is set (also from an event fired by the reader) are ignored.

#include <QAbstractScrollArea>
#include <QImage>
#include <QTimer>
#include <functional>
#include <memory>

#include "platform/Types.h"
#include <string>
#include <vector>

#include "HtmlParser.h"
#include "PageDocument.h"
#include "PageSubs.h"
#include "QtCanvas.h"
#include "platform/Classes.h"
#include "platform/Cursors.h"
#include "platform/SysUtils.h"

class TPageViewer;
class TImageObj;
class TFormControlObj;
class TPageControls;

// A file that a load cannot find: "Can't locate file: " and the name.
class EInOutError : public Exception {
    using Exception::Exception;
};

enum THTMLBorderStyle { htFocused, htNone, htSingle };
enum TViewerFileType : uint8_t { ftHTML = 0, ftText = 1, ftImage = 2 };

// Screen cursors of the renderer: the hand over a link, and the text cursor.
constexpr TCursor crLinkHand = 1;
constexpr TCursor crTextCursor = 2;

// The vertical position kept over a re-format and in the history: the top-level block at the
// top of the window and the pixel offset into it. Index -1: no position.
struct TPositionCode {
    int Index = -1;
    int Offset = 0;
    bool operator==(const TPositionCode&) const = default;
};

struct TPositionRec {
    TPositionCode Pos;
    uint8_t FileType = ftHTML;
};

// Given to OnRightClick for one call.
struct TRightClickParameters {
    std::string URL, Target;     // empty unless over a link
    TImageObj* Image = nullptr;  // the image under the mouse, or null
    int ImageX = 0, ImageY = 0;
};

using THotSpotEvent = std::function<void(TObject* Sender, const std::string& SRC)>;
using THotSpotClickEvent = std::function<void(TObject* Sender, const std::string& SRC, bool& Handled)>;
using TGetImageEvent = std::function<void(TObject* Sender, const std::string& SRC, TStream*& Stream)>;
// Color -1 for none, else the transparent colour of the bitmap.
using TGetBitmapEvent =
    std::function<void(TObject* Sender, const std::string& SRC, std::shared_ptr<QImage>& Bitmap, TColor& Color)>;
// The handler owns Results.
using TFormSubmitEvent = std::function<void(TObject* Sender, const std::string& Action, const std::string& Target,
                                            const std::string& EncType, const std::string& Method,
                                            std::unique_ptr<TStringList> Results)>;
using TObjectClickEvent = std::function<void(TObject* Sender, TFormControlObj* Obj, const std::string& OnClick)>;
using TProcessingEvent = std::function<void(TObject* Sender, bool ProcessingOn)>;
using TMetaRefreshType = std::function<void(TObject* Sender, int Delay, const std::string& URL)>;
using TImageClickEvent = std::function<void(TObject* Sender, TImageObj* Obj, Qt::MouseButton Button,
                                            Qt::KeyboardModifiers Shift, int X, int Y)>;
using TImageOverEvent =
    std::function<void(TObject* Sender, TImageObj* Obj, Qt::KeyboardModifiers Shift, int X, int Y)>;
using TRightClickEvent = std::function<void(TObject* Sender, TRightClickParameters& Parameters)>;
using TPagePrinted =
    std::function<void(TObject* Sender, TCanvas& Canvas, int NumPage, int W, int H, bool& StopPrinting)>;

// The drawing surface of a viewer (its scroll area's viewport).
class TPaintPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPaintPanel(TPageViewer* viewer);
    TPageViewer* Viewer;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

class TPageViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TPageViewer(QWidget* parent = nullptr);
    ~TPageViewer() override;

    // ---- loading ----
    // A missing file raises EInOutError "Can't locate file: " + name; an optional "#dest" after
    // the name positions to that anchor. A new file, or a new type, goes into the history.
    void LoadFromFile(const std::string& FileName);
    void LoadTextFile(const std::string& FileName);
    void LoadImageFile(const std::string& FileName);
    // These show the top of the document and add nothing to the history.
    void LoadFromBuffer(const char* Buffer, int BuffSize);
    void LoadStrings(const TStringList& Strings);
    void LoadFromStream(TStream& Stream);
    // Scrolls to a named anchor ("#" optional, any case); false, and nothing moves, when unknown.
    bool PositionTo(const std::string& Dest);
    virtual void Clear();
    // Lays the document out again for the current width, keeping the position.
    void Reformat();
    // Follows FURL (a left click on a link): a '#' destination in this document, another HTML
    // file, or a picture; anything else does nothing. OnHotSpotClick may take it over.
    virtual void HotSpotClick();
    // A link's file part as an absolute local path (relative to BASE, else to the current file).
    virtual std::string HTMLExpandFilename(const std::string& Filename);

    // ---- position ----
    int Position() const;
    void ScrollTo(int Y);
    void SetPosition(int Y) { ScrollTo(Y); }
    int HScrollPosition() const;
    TPositionCode GetPositionCode() const;
    void SetPositionCode(const TPositionCode& code);
    int MaxVertical() const { return FMaxVertical; }
    int ScrollWidth() const { return FScrollWidth; }

    // ---- properties ----
    bool ViewImages() const { return FDocument.List.ImagesShown; }
    void SetViewImages(bool value);
    TColor DefBackground() const { return FDocument.Defaults.Background; }
    void SetDefBackground(TColor value);
    THTMLBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(THTMLBorderStyle value);
    int HistoryMaxCount() const { return FHistoryMaxCount; }
    void SetHistoryMaxCount(int value);
    const std::string& DefFontName() const { return FDocument.Defaults.FontName; }
    void SetDefFontName(const std::string& value);
    const std::string& DefPreFontName() const { return FDocument.Defaults.PreFontName; }
    void SetDefPreFontName(const std::string& value);
    int DefFontSize() const { return FDocument.Defaults.FontSize; }
    void SetDefFontSize(int value);
    TColor DefFontColor() const { return FDocument.Defaults.FontColor; }
    void SetDefFontColor(TColor value);
    TColor DefHotSpotColor() const { return FDocument.Defaults.LinkColor; }
    void SetDefHotSpotColor(TColor value);
    uint8_t CharSet() const { return FCharSet; }
    void SetCharSet(uint8_t value);
    int ImageCacheCount() const { return FImageCacheCount; }
    void SetImageCacheCount(int value);
    bool NoSelect() const { return FNoSelect; }
    void SetNoSelect(bool value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);
    int MarginWidth() const { return FMarginWidth; }
    void SetMarginWidth(int value);
    int MarginHeight() const { return FMarginHeight; }
    void SetMarginHeight(int value);
    const std::string& ServerRoot() const { return FServerRoot; }
    void SetServerRoot(const std::string& value);
    double PrintMarginLeft = 2.0, PrintMarginRight = 2.0, PrintMarginTop = 2.0, PrintMarginBottom = 2.0;

    const std::string& Base() const { return FBase; }
    void SetBase(const std::string& value) { FBase = FBaseEx = value; }
    const std::string& BaseTarget() const { return FBaseTarget; }
    const std::string& DocumentTitle() const { return FTitle; }
    const std::string& CurrentFile() const { return FCurrentFile; }
    const std::string& URL() const { return FURL; }
    const std::string& Target() const { return FTarget; }
    uint8_t FileType() const { return FFileType; }
    int SelStart() const { return FDocument.List.SelStart; }
    int SelLength();
    void SetSelLength(int value);
    int CaretPos() const { return FCaretPos; }
    bool Processing() const { return FProcessing; }

    // History: index 0 is the newest entry; FHistoryIndex the one shown.
    const TStringList& History() const { return FHistory; }
    const TStringList& TitleHistory() const { return FTitleHistory; }
    const std::vector<TPositionRec>& PositionHistory() const { return FPositionHistory; }
    int HistoryIndex() const { return FHistoryIndex; }

    // The document and the measurer it is laid out with.
    TPageDocument& Document() { return FDocument; }
    TSectionList& SectionList() { return FDocument.List; }
    TQtTextMeasurer& Measurer() { return FMeasurer; }
    TPaintPanel* PaintPanel() const { return FPaintPanel; }
    int PanelWidth() const;
    int PanelHeight() const;

    // Paints the clip rectangle of the panel into a picture of the clip's size.
    QImage PaintClip(const QRect& clip);

    // ---- events ----
    THotSpotEvent OnHotSpotCovered;
    THotSpotClickEvent OnHotSpotClick;
    TFormSubmitEvent OnFormSubmit;
    TScriptEvent OnScript;
    TObjectClickEvent OnObjectClick;
    TNotifyEvent OnHistoryChange;
    TProcessingEvent OnProcessing;
    TIncludeType OnInclude;
    TSoundType OnSoundRequest;
    TMetaType OnMeta;
    TMetaRefreshType OnMetaRefresh;
    TImageClickEvent OnImageClick;
    TImageOverEvent OnImageOver;
    TRightClickEvent OnRightClick;
    TPagePrinted OnPrintHeader, OnPrintFooter;
    // Image requests go to the section list, which fires them; set them through these.
    void SetOnBitmapRequest(TGetBitmapEvent e);
    void SetOnImageRequest(TGetImageEvent e);
    void SetOnFormSubmit(TFormSubmitEvent e);

    // ---- mouse (panel coordinates) ----
    virtual void HTMLMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void HTMLMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void HTMLMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void HTMLDoubleClick(int X, int Y);
    virtual void HTMLPaint(TCanvas& canvas, const QRect& clip);
    bool AutoScrolling() const { return FAutoScrollTimer.isActive(); }
    // The animation timer runs while the document has animated pictures and is not printing.
    bool Animating() const { return FAnimationTimer.isActive(); }
    // One animation step: the pictures drawn in the last paint advance when their time has come.
    void AnimationStep();

    // The auto-scroll period while the left button is held outside the window (milliseconds).
    static constexpr int AutoScrollInterval = 100;
    static constexpr int AnimationInterval = 50;
    static constexpr int VSmallChange = 16;
    static constexpr int HSmallChange = 15;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* e) override;

private:
    friend class TPaintPanel;
    class THost;
    class TProcessingScope;
    void LoadFile(const std::string& Name, uint8_t Kind);
    // Loads a file of the given kind and records the page it replaces in the history.
    void LoadWithHistory(const std::string& FileName, uint8_t Type);
    // The common part of the buffer, strings and stream loads.
    void LoadFromSource(const std::function<TParseResult(TSectionList&, TNameList*, const TParseCallbacks&)>& read);
    // Empties the document for a load; the loads then read into FDocument.
    void PrepareLoad();
    void AfterLoad(const TParseResult& r);
    // Lays out again for the width, keeping the position.
    void LayoutKeepingPosition();
    TParseCallbacks Callbacks();
    void MetaCallback(TObject* Sender, const std::string& HttpEq, const std::string& Name, const std::string& Content);
    void AddToHistory(const std::string& OldFile, const std::string& OldTitle, uint8_t OldType,
                      const TPositionCode& OldPos);
    void ClearHistory();
    void SetProcessing(bool value);
    void DoLayout();
    void DoScrollBars();
    int BarSize() const;
    int BorderWidth() const { return FBorderStyle == htNone ? 0 : 1; }
    void SetHScroll(int x);
    void RefreshFontsAndReformat();
    void ApplyBorder();
    void ExtendSelection(int X, int Y);
    void AutoScrollStep();
    void UpdateAnimationTimer();
    void FormSubmitCallback(const std::string& Action, const std::string& Target, const std::string& EncType,
                            const std::string& Method, std::unique_ptr<TStringList> Results);

    TQtTextMeasurer FMeasurer;
    TPaintPanel* FPaintPanel = nullptr;   // set in the constructor's body
    TPageControls* FControls = nullptr;   // the windows of the form controls (a child of the panel)
    std::unique_ptr<THost> FHost;         // before the document, which refers to it
    TPageDocument FDocument;
    TGetBitmapEvent FOnBitmapRequest;
    TGetImageEvent FOnImageRequest;
    std::string FTitle, FURL, FTarget, FBase, FBaseEx, FBaseTarget, FCurrentFile, FServerRoot;
    uint8_t FFileType = ftHTML;
    TStringList FHistory, FTitleHistory;
    std::vector<TPositionRec> FPositionHistory;
    int FHistoryIndex = 0;
    int FHistoryMaxCount = 0;
    int FRefreshDelay = 0;
    std::string FRefreshURL;
    bool FProcessing = false;
    bool FLayingOut = false;
    int FMaxVertical = 0;
    int FScrollWidth = 0;
    int FCaretPos = 0, FSelAnchor = -1;
    int FLastWidth = -1;
    bool FLeftButtonDown = false, FSelecting = false, FHotSpotClickPending = false;
    QTimer FAutoScrollTimer;
    QTimer FAnimationTimer;
    QPoint FAutoScrollPoint;   // the last pointer position while the left button is held

    TScrollStyle FScrollBars = ssBoth;
    THTMLBorderStyle FBorderStyle = htFocused;
    int FImageCacheCount = 5;
    int FMarginHeight = 5, FMarginWidth = 10;
    uint8_t FCharSet = 1;
    bool FNoSelect = false;
};
