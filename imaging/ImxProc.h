#pragma once
// The image processing component: applies the image operations to one bitmap that it does not
// own, limited to the current selection where an operation allows it, with one undo copy.
//
// It works on the bitmap of an attached image view, of an attached image control, or on a
// bitmap handed to it with SetBitmap. Views and image controls take part through the two link
// interfaces below; they tell the component when they are destroyed, which detaches it.

#include <QObject>
#include <functional>
#include <vector>

#include "ImxFilters.h"
#include "ImxGeometry.h"
#include "ImxUtils.h"

class TImxProc;

// Base of anything a processing component can be attached to. Destroying it detaches every
// component attached to it.
class TImxAttachable {
public:
    TImxAttachable() = default;
    TImxAttachable(const TImxAttachable&) = delete;
    TImxAttachable& operator=(const TImxAttachable&) = delete;
    virtual ~TImxAttachable();

private:
    friend class TImxProc;
    std::vector<TImxProc*> FAttached;
};

// What the component needs of an image view.
class TImxViewLink : public TImxAttachable {
public:
    virtual TBitmap& ViewBitmap() = 0;
    virtual TColor Background() const = 0;
    virtual void SetBackground(TColor c) = 0;
    // The selection in bitmap coordinates (rectangle inclusive, polygon points possibly none);
    // false when the view has no selection.
    virtual bool ViewSelection(int& x1, int& y1, int& x2, int& y2, std::vector<TPoint>& polygon) = 0;
    // Repaints the view and raises its image-changed notification.
    virtual void ViewUpdate() = 0;
    virtual void DoImageChange() = 0;
};

// What the component needs of a plain image control.
class TImageLink : public TImxAttachable {
public:
    virtual TPicture& Picture() = 0;
};

enum TMsgLanguage { msEnglish, msItalian, msGerman };
enum TPRPreviewsParam { prppDefaultLockPreview = 1 };
using TPRPreviewsParams = unsigned;

// The selection an operation works on.
struct TImxSelection {
    int X1 = 0, Y1 = 0, X2 = -1, Y2 = -1;
    std::vector<TPoint> Polygon;
};

class TImxProc : public QObject {
public:
    explicit TImxProc(QObject* owner = nullptr);
    ~TImxProc() override;

    bool AutoUndo = true;
    TImxProgressEvent OnProgress;
    TMsgLanguage MsgLanguage = msEnglish;
    TPRPreviewsParams PreviewsParams = 0;
    TFont PreviewFont;

    TImxViewLink* AttachedImx() const { return FAttachedImx; }
    void SetAttachedImx(TImxViewLink* view);
    TImageLink* AttachedTImage() const { return FAttachedTImage; }
    void SetAttachedTImage(TImageLink* image);
    // A bitmap to work on; nullptr while a view or image is attached changes nothing, any other
    // bitmap detaches both.
    void SetBitmap(TBitmap* bitmap);
    // The bitmap operations work on: the attached view's or image's, else the one set.
    TBitmap* Bitmap() const;

    TColor Background() const;
    void SetBackground(TColor c);

    // The component's own selection, used while no view is attached. x1 = -1 means none; a
    // polygon of fewer than three points is no polygon.
    void SetSelection(int x1, int y1, int x2, int y2, std::vector<TPoint> polygon = {});
    // The selection; false (and the whole bitmap) when there is none.
    bool GetSelection(TImxSelection& sel) const;

    void Update();
    void SaveUndo();
    // Restores the undo copy (which stays for a further Undo); nothing without one.
    void Undo();
    bool CanUndo() const { return FHasUndo; }

    // Runs routine on the selection: directly on its rectangle, or through a copy of the
    // bounding rectangle pasted back through the polygon. Takes the undo copy when AutoUndo and
    // ends with Update. Nothing unless the bitmap is 24-bit (or 1-bit when allow1Bit).
    void ApplyToSelection(const std::function<void(TBitmap&, const TImxArea&)>& routine, bool allow1Bit = false);

    void ConvertToGray();
    void Negative();
    void Flip(int direction);
    void Rotate(int angle, bool antiAlias);
    int CalcImageNumColors();
    void ConvertTo(int colors);
    void GetHistogram(THistogram& table);

private:
    friend class TImxAttachable;
    void Notification(TImxAttachable* gone);
    void Attach(TImxAttachable* link);
    void Detach(TImxAttachable* link);
    TImxArea Area(const TImxSelection& sel);

    TBitmap FUndo;
    bool FHasUndo = false;
    TBitmap* FBitmap = nullptr;
    TImxViewLink* FAttachedImx = nullptr;
    int FX1 = -1, FY1 = -1, FX2 = -1, FY2 = -1;
    std::vector<TPoint> FPolygon;
    TColor FBackground = 0;
    TImageLink* FAttachedTImage = nullptr;
};

// Dest takes source's format, size, palette and pixels.
void CopyBitmap(const TBitmap& source, TBitmap& dest);
// Dest becomes the rectangle (inclusive) of source, in source's format; the rectangle is cut to
// source first.
void CopyRect(const TBitmap& source, TBitmap& dest, int x1, int y1, int x2, int y2);
// Draws part onto dest at (x, y), only where pixel centres lie inside the polygon by the
// odd-even rule. Both bitmaps have one pixel format.
void PasteThroughPolygon(TBitmap& dest, const TBitmap& part, int x, int y, const std::vector<TPoint>& polygon);
