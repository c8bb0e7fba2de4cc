#pragma once
// "Edit Right Mouse Button Menu": which menu items and buttons the document's right-button menu
// holds, kept in the settings section "CustomMenuItems" as the components' object names under
// "0", "1", ... in menu order (the list ends at the first missing or empty value).
//
// Components come from three places: the main window (its menu items, QActions, and its bar
// buttons, TSpeedItems: both its direct children), the active document window (the same kinds
// among its direct children) and the custom button bar (its TCustButtons). A name is looked up
// in that order, letter case ignored; a name found nowhere is left out.

#include <QDialog>
#include <QListWidget>
#include <memory>
#include <string>

namespace Ui { class MenuEditor; }

// Where the editor finds components; any may be null.
struct TMenuSources {
    QObject* Main = nullptr;
    QObject* Document = nullptr;
    QObject* CustomBar = nullptr;
};

// The list the items are dragged from: a drag carries the selected items' object names.
class TMenuItemListBox : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;
    static const char* const kMimeType;  // names, one per line

protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
};

class TMenuEditor : public QDialog {
    Q_OBJECT
public:
    explicit TMenuEditor(const TMenuSources& sources, QWidget* owner = nullptr);
    ~TMenuEditor() override;

    // Appends the named component to the menu list, unless an item of the same caption is
    // there ("\"caption\" is already on the menu." then); the new item becomes the selection.
    void AddMenuItem(const std::string& name);
    void UpButtonClick();
    void DownButtonClick();
    void RemoveButtonClick();
    // Erases the section and writes the menu list's names.
    void OkButtonClick();

    // What a list item shows: the caption with its first "&" removed.
    static std::string ShownCaption(const std::string& caption);
    // The kind text of a component: "Menu Item", "Button", "Custom Button" or "Unknown".
    static std::string KindText(const QObject* component);

    std::unique_ptr<Ui::MenuEditor> ui;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QObject* FindComponent(const std::string& name) const;
    void FillAvailable();
    void FillMenu();
    QListWidgetItem* MakeItem(QObject* component) const;

    TMenuSources FSources;
};

// The editor on the owner's components (owner: the main window); true on OK.
bool EditCustomMenuItems(QWidget* owner);
