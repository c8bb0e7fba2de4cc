#pragma once
// The animator window's preview: plays the animation in a TKitGIFAnimator, with play, stop,
// rewind, one frame back and forward, the last frame, and a slider over the frames.

#include <QDialog>
#include <memory>

#include "imaging/GIFFrames.h"

namespace Ui { class PreviewForm; }
class TKitGIFAnimator;
class TSpeedItem;

class TPreviewForm : public QDialog {
    Q_OBJECT
public:
    explicit TPreviewForm(QWidget* parent = nullptr);
    ~TPreviewForm() override;
    Ui::PreviewForm& Controls() { return *ui; }
    TKitGIFAnimator& Animator() const;
    TSpeedItem* Button(const char* name) const;

    // The animator gets a copy of image; a non-empty image starts at frame 0.
    void SetImage(const giflist::TGIFImage& image);

    void PlayBtnClick();
    void StopBtnClick();
    void RewindBtnClick();
    void BackBtnClick();
    void NextBtnClick();
    void ForwardBtnClick();
    // The buttons' enabling from the animator's state.
    void UpdateButtons();

protected:
    void showEvent(QShowEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void done(int result) override;

private:
    void FrameChanged();
    void ImageChanged();
    int LastFrame() const;
    std::unique_ptr<Ui::PreviewForm> ui;
    bool FSliding = false;
};

// The preview window on a copy of image, modally; it plays at once when it can.
void ShowGIFPreview(QWidget* owner, const giflist::TGIFImage& image);
