#pragma once
// The GIF animator window: builds an animated GIF from pictures, edits the animation's and each
// frame's attributes, previews and saves it. A window of its own that frees itself when closed.

#include <QLabel>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "imaging/GIFFrames.h"

namespace Ui { class AnimatorForm; }
class QCheckBox;
class TFormStorage;
class TSpeedItem;

// A thumbnail box: paints and reports the mouse through its events.
class TFrameBox : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    std::function<void(TFrameBox* box, QPainter& painter)> OnPaint;
    std::function<void(TFrameBox* box, const QPoint& pos)> OnMouseDown, OnMouseMove, OnClick;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
};

// The label of a check box: a single left click toggles the box, focusing it first.
class TClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    QCheckBox* Box = nullptr;

protected:
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override {}
};

// A stand-in for a file dialog's remembered folder, kept by the form storage.
class TDialogFolder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString InitialDir READ InitialDir WRITE SetInitialDir)
public:
    using QObject::QObject;
    QString InitialDir() const { return FDir; }
    void SetInitialDir(const QString& dir) { FDir = dir; }

private:
    QString FDir;
};

class TAnimatorForm : public QWidget {
    Q_OBJECT
public:
    explicit TAnimatorForm(QWidget* parent = nullptr);
    ~TAnimatorForm() override;

    Ui::AnimatorForm& Controls() { return *ui; }
    giflist::TGIFImage& Image() { return FImage; }
    const std::string& FileName() const { return FFileName; }
    bool Modified() const { return FModified; }
    int TopIndex() const { return FTopIndex; }
    TSpeedItem* Button(const char* name) const;
    TFormStorage& Storage() const { return *FStorage; }

    void NewBtnClick();
    void OpenBtnClick();
    // True when the animation was saved; a cancelled dialog or a failed save give false.
    bool SaveBtnClick();
    bool SaveAsBtnClick();
    void InsertBtnClick();
    void CutBtnClick();
    void CopyBtnClick();
    void PasteBtnClick();
    void DeleteBtnClick();
    void UpBtnClick();
    void DownBtnClick();
    void GrayscaleBtnClick();
    void PreviewBtnClick();
    void AboutBtnClick() {}

    // The loading step of Open: a failed or cancelled load leaves an empty animation without a
    // file name (the error is shown; a cancel is silent).
    void LoadFile(const std::string& fileName);
    // When modified, "Save changes to current animation?": true to go on (Yes and saved, or
    // No); false for Cancel or a save that did not happen.
    bool AskSave();
    // Selects frame i (clamped to -1..Count-1), scrolling the thumbnails so that it shows;
    // unless forced, only when it differs from the current frame.
    void SelectFrame(int i, bool force = false);
    // The colour under the mouse on a thumbnail box (0..3).
    TColor ColorAt(int box, const QPoint& pos);

protected:
    void closeEvent(QCloseEvent*) override;
    // The owner's close asks about unsaved work first; Cancel keeps the owner open.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void BuildBar();
    void WireEditors();
    void SetCaption();
    void SetStatus(const std::string& text);
    void SetModified() { FModified = true; }
    void ImageChanged();
    void FillControls();
    void ShowScreenSize();
    void UpdateButtons();
    void RepaintThumbnails();
    void PaintThumbnail(int box, QPainter& painter);
    void Progress(TProgressStage stage, uint8_t percent, const std::string& msg);
    void AddGraphic(const TGraphic* graphic);
    bool SaveTo(const std::string& fileName);
    giflist::TGIFFrame* CurrentFrame() const;
    bool FrameInHand() const { return CurrentFrame() != nullptr; }
    bool CanEdit() const { return !FBusy && !FUpdating; }
    void PickTransparentColor(TColor c);
    static bool ClipboardHasPicture();

    std::unique_ptr<Ui::AnimatorForm> ui;
    giflist::TGIFImage FImage;
    std::string FFileName;
    bool FModified = false;
    bool FBusy = false;          // a file is loading
    bool FUpdating = false;      // the controls are being filled from the image
    bool FCancelRequest = false; // Esc while loading
    int FLastPercent = 0;
    int FTopIndex = -1;          // the frame shown in the first thumbnail box
    TFormStorage* FStorage = nullptr;
    TDialogFolder* FOpenDialog = nullptr;
    TDialogFolder* FSaveDialog = nullptr;
};

// A new animator window, shown; it frees itself when closed.
TAnimatorForm* CreateGIFAnimator(QWidget* owner);
