#pragma once
// "Frame Designer": a four-step wizard that builds a frameset. The user chooses rows or
// columns first, splits the drawing area by clicking into it (the first direction splits the
// area itself, the second the part under the mouse), sizes the parts by dragging their bars,
// and gives each frame its name, source, margins, scrolling and resizing. Finish writes the
// frameset lines (FrameSetGen) in the order the parts are seen, top to bottom, left to right.

#include <QDialog>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "authoring/FrameSetGen.h"
#include "widgets/CustomPanel.h"

namespace Ui { class FrameDesigner; }

// One frame or split part of the drawing; its caption is the frame's name.
class Tframepanel : public TCustomPanel {
    Q_OBJECT
public:
    Tframepanel(QWidget* parent, bool row);

    TFrameProps Props;
    const bool Row;  // made by a row split (else by a column split)

protected:
    void paintEvent(QPaintEvent* e) override;
};

class TFrameDesigner : public QDialog {
    Q_OBJECT
public:
    explicit TFrameDesigner(QWidget* owner = nullptr);
    ~TFrameDesigner() override;

    // Default thickness of a new row and of a new column, and of the bar that sizes a part.
    static constexpr int RowHeight = 41, ColWidth = 50, SplitterSize = 6;

    void Next1Click();
    // Next on the rows (columns) page: the first direction needs at least one split.
    void Next2Click();
    void Next3Click();
    // Removes every part made by a row (column) split.
    void Clear1Click();
    void Clear2Click();
    void FinishClick();
    void ViewSourceButtonClick();

    // A left click on the drawing (FrameArea or a part): splits on the rows and columns pages,
    // selects a frame on the finishing page.
    void AreaClick(QWidget* clicked);
    // Adds a row (column) to target, which is FrameArea or a part directly inside it, with the
    // rest part when it is the first; null when the target has no room left for another part.
    Tframepanel* Split(QWidget* target, bool rows);
    void SelectFrame(Tframepanel* frame);
    Tframepanel* Selected() const { return FSelected; }

    // The frameset lines of the drawing as it stands; empty when nothing is split.
    std::vector<std::string> GenerateLines() const;
    // The lines Finish wrote.
    const std::vector<std::string>& Lines() const { return FLines; }

    std::unique_ptr<Ui::FrameDesigner> ui;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void ShowStep(QWidget* page);
    void Clear(bool rows);
    void ShowFrameValues();

    bool FFirstRows = true;      // the first direction chosen
    bool FRowsDone = false, FColsDone = false;
    QPointer<Tframepanel> FSelected;
    std::vector<std::string> FLines;
};

// Shows the designer; true with its frameset lines after Finish.
bool DesignFrameset(QWidget* owner, std::vector<std::string>& lines);
