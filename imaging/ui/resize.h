#pragma once
// The resize dialog of the image tool: a new width and height in pixels, kept in the starting
// aspect ratio while "Aspect ratio" is ticked, and a resampling filter.

#include <QDialog>
#include <memory>

#include "imaging/ImxGeometry.h"

namespace Ui {
class fResize;
}
class QLineEdit;
class QCheckBox;
class QComboBox;

class TfResize : public QDialog {
    Q_OBJECT
public:
    explicit TfResize(QWidget* owner = nullptr);
    ~TfResize() override;

    // The size the dialog starts from (set before showing).
    int StartWidth = 0;
    int StartHeight = 0;

    // Fills the edits from the starting size and selects the filter "None".
    void FormActivate();
    // The chosen size (a text that is not a number reads as 0) and filter.
    int ChosenWidth() const;
    int ChosenHeight() const;
    TResampleFilter ChosenFilter() const;

    QLineEdit* Edit1() const;
    QLineEdit* Edit2() const;
    QCheckBox* CheckBox1() const;
    QComboBox* ComboBox1() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Edit1Change();
    void Edit2Change();
    std::unique_ptr<Ui::fResize> ui;
    bool FUpdating = false;
};
