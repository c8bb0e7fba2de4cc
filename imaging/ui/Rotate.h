#pragma once
// The rotate preview dialog of the image tool: the picture in an image view, turned by the
// entered angle (0..359 degrees) with or without antialiasing and fitted into the view.

#include <QDialog>
#include <memory>

namespace Ui {
class fRotate;
}
class TImx;
class QSpinBox;
class QCheckBox;

class TfRotate : public QDialog {
    Q_OBJECT
public:
    explicit TfRotate(QWidget* owner = nullptr);
    ~TfRotate() override;

    TImx* Imx1() const;
    QSpinBox* Edit1() const;
    QCheckBox* CheckBox1() const;

    // Angle 0, no antialiasing, and the picture as it came kept for the next change.
    void FormActivate();
    // The picture as it came, turned by the angle and fitted.
    void Edit1Change();

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<Ui::fRotate> ui;
    bool FActivating = false;
};
