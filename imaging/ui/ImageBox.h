#pragma once
// A plain picture control: shows the graphic of its Picture at its own size (AutoSize makes the
// control as large as the picture), stretched over the control (Stretch) or centred (Center).
// The image processing component and the I/O component can attach to it.

#include <QWidget>
#include <functional>

#include "imaging/ImxProc.h"

class TImageBox : public QWidget, public TImageLink {
    Q_OBJECT
public:
    explicit TImageBox(QWidget* parent = nullptr);
    ~TImageBox() override;

    TPicture& Picture() override { return FPicture; }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool v);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool v);
    bool Center() const { return FCenter; }
    void SetCenter(bool v);
    // The background behind a transparent or smaller picture; clNone leaves the parent's.
    TColor Color = clNone;

    // A button went down at (x, y) in the control's coordinates.
    std::function<void(Qt::MouseButton button, int x, int y)> OnMouseDown;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void PictureChanged();
    TPicture FPicture;
    bool FAutoSize = false;
    bool FStretch = false;
    bool FCenter = false;
};
