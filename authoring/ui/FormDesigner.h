#pragma once
// The form designer: form controls dropped on a grey creation area, dragged and resized there
// and given their properties through a right-click dialog; OK turns the visible controls, top to
// bottom, into FORM lines and, when asked, a validation script.

#include <QDialog>
#include <QPoint>
#include <memory>
#include <string>
#include <vector>

#include "authoring/FormGen.h"

namespace Ui {
class FormDesigner;
class FormInputProp;
class FormHiddenProp;
class FormTextAreaProp;
class FormSelectProp;
}  // namespace Ui

class QAbstractButton;
class QButtonGroup;

// What every mock control carries: its kind and fields, and the widget that shows it.
class TFDItem {
public:
    virtual ~TFDItem() = default;
    TFDControl Data;
    virtual QWidget* Widget() = 0;
    // Shows the fields (caption, size) after a change.
    virtual void Refresh() {}
    // Takes what was typed in place (a text area's or paragraph's lines).
    virtual void Collect() {}
};

// The property dialogs; Deleted is set when the dialog was left through Delete.
class TFormInputProp : public QDialog {
    Q_OBJECT
public:
    explicit TFormInputProp(QWidget* owner = nullptr);
    ~TFormInputProp() override;
    bool Deleted = false;
    std::unique_ptr<Ui::FormInputProp> ui;
};

class TFormHiddenProp : public QDialog {
    Q_OBJECT
public:
    explicit TFormHiddenProp(QWidget* owner = nullptr);
    ~TFormHiddenProp() override;
    bool Deleted = false;
    std::unique_ptr<Ui::FormHiddenProp> ui;
};

class TFormTextAreaProp : public QDialog {
    Q_OBJECT
public:
    explicit TFormTextAreaProp(QWidget* owner = nullptr);
    ~TFormTextAreaProp() override;
    bool Deleted = false;
    std::unique_ptr<Ui::FormTextAreaProp> ui;
};

class TFormSelectProp : public QDialog {
    Q_OBJECT
public:
    explicit TFormSelectProp(QWidget* owner = nullptr);
    ~TFormSelectProp() override;
    bool Deleted = false;
    std::unique_ptr<Ui::FormSelectProp> ui;
};

class TFormDesigner : public QDialog {
    Q_OBJECT
public:
    explicit TFormDesigner(QWidget* owner = nullptr);
    ~TFormDesigner() override;

    // The JavaScript folder (the program's "js/" folder unless a caller sets another).
    std::string JsDir;
    // The generated lines (FORM and script) of the last GenerateFormHTML.
    std::vector<std::string> Lines;

    // Arms the tool of a kind: the next press on the creation area drops such a control.
    void ToolClick(TFDKind kind);
    // Drops a control of the armed kind at a point of the creation area; null when none is armed.
    TFDItem* CreationAreaMouseDown(QPoint at);
    // Picks the picture for the next image control; false when cancelled.
    bool ImageButtonClick();
    void SetPictureFile(const std::string& file) { FPictureFile = file; }
    // The kind's property dialog for a control (a right click on it).
    void EditProperties(TFDItem& item);
    // Every control created, deleted ones included, in creation order.
    const std::vector<TFDItem*>& Controls() const { return FControls; }

    // Builds Lines from the visible controls ordered by Top; false (with the error shown) when a
    // verification function is refused or its text cannot be read.
    bool GenerateFormHTML();
    void OKButtonClick();
    void PreviewButtonClick();
    void SourceButtonClick();
    void ClearAllButtonClick();

    std::unique_ptr<Ui::FormDesigner> ui;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Adopt(TFDItem* item);
    // The control a watched widget belongs to (the widget itself or its viewport).
    TFDItem* ItemOf(QObject* watched) const;

    QWidget* FCanvas = nullptr;
    QButtonGroup* FTools = nullptr;
    std::vector<TFDItem*> FControls;
    bool FArmed = false;
    TFDKind FKind = TFDKind::Text;
    std::string FPictureFile;
    // Mouse handling of the control being dragged or resized.
    enum TMouseMode { mmNone, mmMove, mmLeft, mmRight, mmTop, mmBottom };
    TMouseMode FMode = mmNone;
    TFDItem* FGrabbed = nullptr;
    QPoint FOffset;   // the press point in the control
    QRect FStartGeometry;
    QPoint FStartGlobal;
};

// The designer modally; its generated lines on OK.
bool DesignForm(QWidget* owner, std::vector<std::string>& lines);
