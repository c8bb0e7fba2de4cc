#pragma once
// TKitSplitter: a thin panel between two aligned controls; dragging it resizes one of them.
// While dragging, a line follows the mouse; sizes change only on release, and Escape cancels.

#include <QPointer>
#include <functional>

#include "CustomPanel.h"
#include "VCLUtils.h"
#include "platform/Classes.h"

using TSplitterMoveEvent = std::function<void(TObject* Sender, int X, int Y, bool& AllowChange)>;

class TKitSplitter : public TCustomPanel {
    Q_OBJECT
    Q_PROPERTY(int TopLeftLimit READ TopLeftLimit WRITE SetTopLeftLimit)
    Q_PROPERTY(int BottomRightLimit READ BottomRightLimit WRITE SetBottomRightLimit)
public:
    explicit TKitSplitter(QWidget* parent = nullptr);
    ~TKitSplitter() override;

    QWidget* ControlFirst() const { return FControlFirst; }
    void SetControlFirst(QWidget* c);
    QWidget* ControlSecond() const { return FControlSecond; }
    void SetControlSecond(QWidget* c);
    int TopLeftLimit() const { return FTopLeftLimit; }
    void SetTopLeftLimit(int v) { FTopLeftLimit = v; }
    int BottomRightLimit() const { return FBottomRightLimit; }
    void SetBottomRightLimit(int v) { FBottomRightLimit = v; }
    // The old form value "LimitOffset" sets both limits.
    void SetLimitOffset(int v) { FTopLeftLimit = FBottomRightLimit = v; }

    // 0 none; 1 first control at top or bottom; 2 second at top or bottom; 3 first at left or
    // right; 4 second at left or right.
    int SplitterStyle() const;
    // crVSplit, crHSplit or crDefault by the style.
    TCursor Cursor() const;
    void SetAlign(TAlign a) override;
    bool Sizing() const { return FSizing; }
    // Where the moving line lies, in splitter coordinates (valid while sizing).
    QPoint LinePos() const { return FPrevPos; }
    bool NoDrop() const { return FNoDrop; }

    TNotifyEvent OnPosChanged;
    TSplitterMoveEvent OnPosChanging;
    TNotifyEvent OnClick;

protected:
    virtual void PosChanging(int x, int y, bool& allow);
    virtual void PosChanged();
    void StopSizing(int x, int y, bool apply);

    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void UpdateCursor();
    void Clamp(int& x, int& y) const;
    void DrawLine(const QPoint& pos);
    void Track(QWidget* c);

    QPointer<QWidget> FControlFirst, FControlSecond;
    bool FSizing = false, FNoDrop = false, FSavedShowHint = true;
    QPoint FOrigin, FPrevPos;
    QPoint FLimitTopLeft, FLimitBottomRight;
    int FTopLeftLimit = 20, FBottomRightLimit = 20;
    TScreenOverlay* FLine = nullptr;
};
