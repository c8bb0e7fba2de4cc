#pragma once
// The class library's panel as the kit's bars and splitters stand on it: a colour, an outer and
// an inner bevel of BevelWidth, a border of BorderWidth between them, and the align of Align.h.

#include <QWidget>

#include "platform/Align.h"
#include "platform/Types.h"

enum TPanelBevel { bvNone = 0, bvLowered = 1, bvRaised = 2, bvSpace = 3 };

class TCustomPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int BevelOuter READ BevelOuterInt WRITE SetBevelOuterInt)
    Q_PROPERTY(int BevelInner READ BevelInnerInt WRITE SetBevelInnerInt)
    Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
public:
    explicit TCustomPanel(QWidget* parent = nullptr);

    TPanelBevel BevelOuter() const { return FBevelOuter; }
    virtual void SetBevelOuter(TPanelBevel v);
    TPanelBevel BevelInner() const { return FBevelInner; }
    virtual void SetBevelInner(TPanelBevel v);
    int BevelWidth() const { return FBevelWidth; }
    virtual void SetBevelWidth(int v);
    int BorderWidth() const { return FBorderWidth; }
    virtual void SetBorderWidth(int v);
    int BevelOuterInt() const { return FBevelOuter; }
    void SetBevelOuterInt(int v) { SetBevelOuter(static_cast<TPanelBevel>(v)); }
    int BevelInnerInt() const { return FBevelInner; }
    void SetBevelInnerInt(int v) { SetBevelInner(static_cast<TPanelBevel>(v)); }
    TColor Color() const { return FColor; }
    void SetColor(TColor c);

    virtual TAlign Align() const { return GetAlign(this); }
    virtual void SetAlign(TAlign a) { ::SetAlign(this, a); }
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }

protected:
    // The client rectangle inside the bevels and the border.
    QRect InnerRect() const;
    void PaintPanel(QPainter& p);
    void paintEvent(QPaintEvent*) override;

private:
    TPanelBevel FBevelOuter = bvRaised, FBevelInner = bvNone;
    int FBevelWidth = 1, FBorderWidth = 0;
    TColor FColor = clBtnFace;
};
