#pragma once
// The picture preview window: shows one picture at its own size, centred in a scroll box, sized
// to the picture plus a margin (at most 500 x 400).

#include <QDialog>
#include <memory>

#include "platform/Graphics.h"

namespace Ui {
class ImagePreview;
}
class TImageBox;

class TImagePreview : public QDialog {
    Q_OBJECT
public:
    explicit TImagePreview(QWidget* owner = nullptr);
    ~TImagePreview() override;

    // A copy of the graphic is shown.
    void SetPicture(const TGraphic& graphic);
    TImageBox* Image1() const;
    // Width := picture width + 40, height := picture height + 40; a width above 400 becomes 500
    // and a height above 400 becomes 400.
    void FormShow();

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::ImagePreview> ui;
};
