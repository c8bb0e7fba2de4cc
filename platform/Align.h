#pragma once
// The class library's alignment of child controls: a control aligned to an edge of its parent
// keeps its thickness (height for alTop/alBottom, width for alLeft/alRight) and is stretched
// along that edge; alClient takes what is left. Controls are placed in the order alTop,
// alBottom, alLeft, alRight, alClient; controls with the same align are stacked from the edge
// inwards in sibling order (the order in which they were given their align: a control whose
// align changes goes last). alNone controls keep their own geometry. Hidden controls take no
// room. Tool bars, splitters and the main and document windows all use this one layout.

#include <QLayout>
#include <functional>
#include <QPointer>
#include <QRect>
#include <vector>

#include "Types.h"

class QWidget;

// The layout object; one per parent, installed by SetAlign when the parent has no layout.
class TAlignLayout : public QLayout {
    Q_OBJECT
public:
    explicit TAlignLayout(QWidget* parent = nullptr);
    ~TAlignLayout() override;

    void SetControlAlign(QWidget* w, TAlign a);
    TAlign ControlAlign(const QWidget* w) const;  // alNone for controls it does not manage
    // Controls of one align in stacking order (outermost first).
    std::vector<QWidget*> Controls(TAlign a) const;

    // Alignment is suspended while the count is above 0; re-enabling realigns once.
    void DisableAlign() { ++FDisableCount; }
    void EnableAlign();
    // Places every managed control now.
    void AlignControls();
    // Lets an owner shrink the area given to aligned children (the tool bar's bound lines).
    std::function<QRect(const QRect&)> AdjustClientRect;

    // QLayout
    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Entry {
        QLayoutItem* Item;
        TAlign Align;
    };
    int IndexOf(const QWidget* w) const;
    std::vector<Entry> FEntries;
    int FDisableCount = 0;
    bool FAligning = false;
};

// False only for a control hidden on purpose (a new child not shown yet still takes room).
bool IsShownInParent(const QWidget* w);
// The align of a control (alNone when it has none).
TAlign GetAlign(const QWidget* w);
// Gives a control an align among its parent's children and realigns the parent at once.
void SetAlign(QWidget* w, TAlign a);
// The parent's layout, made when asked for with create.
TAlignLayout* AlignLayoutOf(QWidget* parent, bool create = false);
void AlignControls(QWidget* parent);
void DisableAlign(QWidget* parent);
void EnableAlign(QWidget* parent);
