/*
 * Ties the view's own processing and I/O components to the view, and passes the settings they
 * share to both.
 */
#include "Imx.h"

TImx::TImx(QWidget* parent) : TImxView(parent) {
    FProc.AutoUndo = true;
    FProc.SetAttachedImx(this);
    FIO.SetAttachedImx(this);
}

// The I/O component's link is cleared before the view part is destroyed.
TImx::~TImx() { FIO.SetAttachedImx(nullptr); }

void TImx::SetNColors(TNColors) {
    Bitmap().SetPixelFormat(pf24bit);
    FNColors = nc24bit;
}

void TImx::SetOnProgress(const TImxProgressEvent& e) {
    FProc.OnProgress = e;
    FIO.OnProgress = e;
}

void TImx::SetMsgLanguage(TMsgLanguage l) {
    FProc.MsgLanguage = l;
    FIO.MsgLanguage = l;
}

void TImx::SetPreviewFont(const TFont& f) {
    FIO.PreviewFont = f;
    FProc.PreviewFont = f;
}

void TImx::Assign(const TImxView* source) {
    // Only a TImx source brings I/O parameters. Any other view copies just the picture and its
    // settings.
    if (const auto* imx = dynamic_cast<const TImx*>(source)) FIO.Params().Assign(imx->IO().Params());
    TImxView::Assign(source);
}
