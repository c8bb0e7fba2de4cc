#pragma once
// An image view that carries its own processing component (attached, automatic undo on) and
// I/O component (attached), and forwards their common settings.

#include "ImxIO.h"
#include "ImxView.h"

enum TNColors { nc8bit, nc24bit };

class TImx : public TImxView {
    Q_OBJECT
public:
    explicit TImx(QWidget* parent = nullptr);
    ~TImx() override;

    TImxProc& Proc() { return FProc; }
    TImxIO& IO() { return FIO; }
    const TImxIO& IO() const { return FIO; }

    bool AutoUndo() const { return FProc.AutoUndo; }
    void SetAutoUndo(bool v) { FProc.AutoUndo = v; }
    TNColors NColors() const { return FNColors; }
    // The picture always becomes 24 bits a pixel, whatever is asked for.
    void SetNColors(TNColors);
    const TImxProgressEvent& OnProgress() const { return FProc.OnProgress; }
    void SetOnProgress(const TImxProgressEvent& e);
    TMsgLanguage MsgLanguage() const { return FProc.MsgLanguage; }
    void SetMsgLanguage(TMsgLanguage l);
    TPRPreviewsParams ProcPreviewsParams() const { return FProc.PreviewsParams; }
    void SetProcPreviewsParams(TPRPreviewsParams v) { FProc.PreviewsParams = v; }
    TIOPreviewsParams IOPreviewsParams() const { return FIO.PreviewsParams; }
    void SetIOPreviewsParams(TIOPreviewsParams v) { FIO.PreviewsParams = v; }
    const TFont& PreviewFont() const { return FIO.PreviewFont; }
    void SetPreviewFont(const TFont& f);
    bool StreamHeaders() const { return FIO.StreamHeaders; }
    void SetStreamHeaders(bool v) { FIO.StreamHeaders = v; }

    void SaveUndo() { FProc.SaveUndo(); }
    void Undo() { FProc.Undo(); }
    void Rotate(int angle, bool antiAlias) { FProc.Rotate(angle, antiAlias); }

    // The I/O parameters of another TImx come along; then the view's own copy.
    void Assign(const TImxView* source) override;
    using TImxView::Assign;
    // The parameters of an I/O component, then nothing else.
    void Assign(const TImxIO& source) { FIO.Params().Assign(source.Params()); }

private:
    TImxProc FProc;
    TImxIO FIO;
    TNColors FNColors = nc24bit;
};
