#pragma once
// The image view: shows one bitmap at an integer zoom in percent, scrolled by ViewX/ViewY (in
// zoomed pixels), optionally centred, double buffered and with a filtered zoom for enlargements,
// and lets the mouse zoom, scroll and make selections (rectangle, polygon, ellipse, zoom to a
// rectangle). A selection is drawn as a two-colour dashed outline that moves every 150 ms.
//
// Coordinates: "client" coordinates are pixels of the control's client area (inside the frame,
// left of and above the scroll bars); "view" coordinates are pixels of the zoomed picture;
// picture coordinates are pixels of Bitmap(). Selection points are kept in view coordinates.
//
// Invariants: Zoom() >= 1; 0 <= ViewX() <= MaxX() and 0 <= ViewY() <= MaxY() after every Update.

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

#include "imaging/ImxGeometry.h"
#include "imaging/ImxProc.h"
#include "platform/Cursors.h"

class QScrollBar;
class QTimer;

enum TIEMouseInteractItem : unsigned {
    miZoom = 1,
    miScroll = 2,
    miSelect = 4,
    miSelectPolygon = 8,
    miSelectCircle = 16,
    miSelectZoom = 32
};
using TIEMouseInteract = unsigned;

// The view moved (Change 0) or its zoom changed (Change 1).
using TViewChangeEvent = std::function<void(TObject* Sender, int Change)>;

// The view's own cursors, registered under these numbers by RegisterImxCursors: zoom out, zoom
// in, cross, eraser, hand, pen, and two crosses.
constexpr TCursor crZoomMeno = 1778, crZoomPiu = 1779, crCroce = 1780, crGomma = 1781, crMano = 1782,
                  crPenna = 1783, crCroce1 = 1784, crCroce2 = 1785;
// Loads the eight cursors from the program's resources into the cursor table (once).
void RegisterImxCursors();

class TImxView : public QWidget, public TImxViewLink {
    Q_OBJECT
public:
    explicit TImxView(QWidget* parent = nullptr);
    ~TImxView() override;

    // The picture shown. After changing its pixels or size, call Update().
    TBitmap& Bitmap() { return FBitmap; }
    const TBitmap& Bitmap() const { return FBitmap; }

    // Copies of a picture: nullptr fills the picture with Background; a view gives its bitmap,
    // Background and resolution; a bitmap is copied. Then Update and the image-changed event.
    virtual void Assign(const TImxView* source);
    void Assign(const TBitmap& source);
    // Fills the whole picture with Background.
    void Blank();

    TColor Background() const override { return FBackground; }
    void SetBackground(TColor c) override;
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle s);
    bool ScrollBars() const { return FScrollBars; }
    virtual void SetScrollBars(bool v);
    bool Center() const { return FCenter; }
    void SetCenter(bool v);
    TResampleFilter ZoomFilter() const { return FZoomFilter; }
    void SetZoomFilter(TResampleFilter f);
    bool DoubleBuffer() const { return FDoubleBuffer; }
    void SetDoubleBuffer(bool v);
    TIEMouseInteract MouseInteract() const { return FMouseInteract; }
    // Adding a member drops the members that exclude it (see the rules in the source).
    virtual void SetMouseInteract(TIEMouseInteract v);
    bool AnimatedSel() const { return FAnimatedSel; }
    void SetAnimatedSel(bool v) { FAnimatedSel = v; }
    bool DelayZoomFilter = false;
    TViewChangeEvent OnViewChange;
    TNotifyEvent OnImageChange;

    int Zoom() const { return FZoom; }
    // Ignored below 1 or when unchanged; removes the selection.
    void SetZoom(int value);
    int ViewX() const { return FViewX; }
    int ViewY() const { return FViewY; }
    void SetViewX(int x);
    void SetViewY(int y);
    void SetViewXY(int x, int y);
    int MaxX() const;
    int MaxY() const;
    int DpiX() const { return FDpiX; }
    int DpiY() const { return FDpiY; }
    virtual void SetDpiX(int dpi);
    virtual void SetDpiY(int dpi);
    int DpcX() const { return FDpcX; }
    int DpcY() const { return FDpcY; }

    // The client area (inside the frame, without the scroll bars) and where the picture is drawn.
    int ClientWidth() const;
    int ClientHeight() const;
    int OffsetX() const { return FOffsetX; }
    int OffsetY() const { return FOffsetY; }
    int DrawnWidth() const { return FDrawnW; }
    int DrawnHeight() const { return FDrawnH; }
    // The top-left of the client area in widget coordinates.
    QPoint ClientOrigin() const;

    // The largest zoom at which the whole picture fits the control; nothing for an empty picture.
    void Fit();
    // Zooms so that the picture point under client point (x, y) lands in the middle.
    void ZoomAt(int x, int y, int value);
    // Zooms to the selection's rectangle.
    void ZoomSelection();

    // Picture coordinate of a client coordinate.
    int XScr2Bmp(int x) const;
    int YScr2Bmp(int y) const;

    // The selection in picture coordinates; SelX1 = -1 ... when there is none.
    bool HasSelection() const { return FSelected; }
    int SelX1() const;
    int SelY1() const;
    int SelX2() const;
    int SelY2() const;
    int PolySelCount() const;
    // Every selection point in picture coordinates.
    const std::vector<TPoint>& PolySelPoints();
    // A rectangle selection between two client points (nothing when a side would be empty).
    virtual void Select(int x1, int y1, int x2, int y2);
    // Adds a client point (clamped into the drawn picture) to the selection.
    virtual void AddSelPoint(int x, int y);
    void Deselect();

    void LockPaint();
    void UnlockPaint();
    void UnlockPaintNoUpdate();
    int PaintLocked() const { return FLockPaint; }

    // Lays the view out again (after a change of the picture, the size or the options) and
    // repaints.
    virtual void Update();
    // Draws the picture as the control shows it into painter (client coordinates).
    virtual void PaintTo(QPainter& painter);
    // The part of the picture visible in the view, as drawn (DrawnWidth x DrawnHeight, 24 bits):
    // resampled with ZoomFilter whenever it is not rfNone and Zoom != 100.
    void PaintTo(TBitmap& dest) const;
    // The picture as last painted, for tests: a grab of the client area.
    QImage ClientImage();

    // Dash colours and phase of the selection outline (animated by the timer).
    TColor SelColor1 = clBlack, SelColor2 = clWhite;
    int SelPhase() const { return FSel.Phase; }
    // One tick of the outline's timer (public so that tests need not wait).
    void TimerTick();

    // TImxViewLink
    TBitmap& ViewBitmap() override { return FBitmap; }
    bool ViewSelection(int& x1, int& y1, int& x2, int& y2, std::vector<TPoint>& polygon) override;
    void ViewUpdate() override { Update(); }
    void DoImageChange() override;

protected:
    virtual void DoViewChange(int change);
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    struct TSelRecord {
        std::vector<TPoint> Points;   // view coordinates
        int Phase = 0;                // 0..5
        int Left = 0, Top = 0, Right = 0, Bottom = 0;
        bool Visible = false;
    };

    void SetScrollBarsFor(int clientW, int clientH);
    void ScrollBarAction(QScrollBar* bar, int action);
    void DrawSelection(QPainter& p);
    void DrawRubberLine(QPainter& p);
    const QImage& PictureImage() const;
    QRect SourceRect() const;
    QPoint ClampToDrawn(QPoint p) const;
    QPoint ClientPos(const QMouseEvent* e) const;
    void ZoomClick(bool in, QPoint at);
    void EllipseTo(QPoint p, bool square);
    int BoxToBmp(int v) const;

    TBitmap FBitmap;
    TColor FBackground = clBtnFace;
    TBorderStyle FBorderStyle = bsSingle;
    bool FScrollBars = false;
    bool FCenter = false;
    TResampleFilter FZoomFilter = rfNone;
    bool FDoubleBuffer = false;
    TIEMouseInteract FMouseInteract = 0;
    bool FAnimatedSel = true;

    int FZoom = 100;                 // >= 1
    int FViewX = 0, FViewY = 0;      // 0..MaxX, 0..MaxY
    int FDpiX = 96, FDpiY = 96, FDpcX = 38, FDpcY = 38;
    int FZoomedW = 0, FZoomedH = 0;  // Round(picture side x Zoom / 100)
    int FDrawnW = 0, FDrawnH = 0;    // the part of the zoomed picture inside the client area
    int FOffsetX = 0, FOffsetY = 0;  // non-zero only when centring
    int FLastW = -1, FLastH = -1;    // picture size at the last Update
    int FFilterCountdown = 0;        // timer ticks left before the filter is used again
    int FLockPaint = 0;              // >= 0; paints are suppressed while above 0
    bool FNeedsRedraw = true;        // the off-screen picture is out of date
    bool FInUpdate = false;
    QImage FOffscreen;               // double buffer, client size
    mutable QImage FPicture;         // FBitmap as a QImage; null when out of date

    TSelRecord FSel;
    bool FSelected = false;          // a selection exists
    std::vector<TPoint> FPolyCopy;   // handed out by PolySelPoints
    QTimer* FTimer = nullptr;
    QScrollBar* FHBar = nullptr;
    QScrollBar* FVBar = nullptr;

    // Mouse state: the down point, the view position then, the last point, and the operations
    // in progress.
    QPoint FDown, FDownView, FLast;
    bool FRectSel = false, FPolySel = false, FCircleSel = false;
};
