#pragma once
// The windows of a page's form controls: one Qt control per control object, a child of the
// viewer's paint panel. The window and its object keep the same state: what the user does goes
// to the object at once, and what the document does (a reset, a radio button unchecked) comes
// back through Changed. Windows are made when the page is loaded (off view), placed where the
// paint draws their objects and hidden after a scroll until drawn again; while one of them holds
// the focus the others stay shown off view, so that the focus can move on to them.

#include <QObject>
#include <QPointer>
#include <functional>
#include <unordered_map>

#include "Canvas.h"

class QWidget;
class TFormControlObj;
class TSectionList;

class TPageControls : public QObject {
    Q_OBJECT
public:
    // panel: the parent of the windows. Entered is called when a window takes the focus, with
    // its rectangle in the panel (so the viewer can scroll it into view).
    TPageControls(QWidget* panel, TSectionList& list);
    ~TPageControls() override;

    std::function<void(TFormControlObj&, const QRect&)> OnEnter;

    // Gives every control object of the document its window (off view).
    void CreateAll();
    // The window of the object, made when it has none; null for objects without windows.
    QWidget* WindowOf(TFormControlObj& control);
    QWidget* FindWindow(const TFormControlObj& control) const;
    void Show(TFormControlObj& control, const TRect& rect);
    // After a scroll: windows not drawn by the next paint are hidden.
    void HideAll() { FPlacePending = true; }
    // After a paint: hides the windows its objects were not drawn in when a scroll asked for it.
    void AfterPaint();
    void Changed(TFormControlObj& control);
    void Removed(TFormControlObj& control);
    void Entered(TFormControlObj& control);
    void Exited(TFormControlObj& control);
    bool Empty() const { return FWindows.empty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* Make(TFormControlObj& control);
    // Hides what was not drawn, or keeps it off view while a control has the focus.
    void PlaceUnshown();
    bool AControlHasFocus() const;
    QWidget* FPanel;
    TSectionList& FList;
    std::unordered_map<TFormControlObj*, QPointer<QWidget>> FWindows;
    std::unordered_map<QObject*, TFormControlObj*> FByWidget;   // focus widgets to objects
    bool FPlacePending = false;
};
