#pragma once
// Commands as a table of plain rows. One row gives a command its object name, caption,
// shortcut, the menu or tool bar it sits in, the handler it runs and when it is available; the
// menus, the bar buttons, their wiring and their enabling all come from the rows. A command
// whose tool is not in this build has the availability Missing and stays disabled whatever the
// state. Adding a command is one row plus its handler.

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QObject;
class TSpeedBar;
class TSpeedItem;

// What the availability rules look at; the window fills it before each update.
struct TCommandState {
    bool Document = false;        // the active child is a document window
    bool Modified = false;        // the active document's text is modified
    bool AnyChild = false;        // some child window is open
    bool Preview = false;         // the program has the page renderer
    bool PreviewChecked = false;  // View > Preview window is checked
    bool CustomBar = false;       // the custom button bar exists
    // Windows with files of their own besides documents (style sheets): the active child is
    // one (Modified then tells its state), or some document or such window is open.
    bool FileWindow = false;
    bool AnyFileWindow = false;
};

// When a command is enabled; a null rule leaves it enabled always.
using TAvailability = bool (*)(const TCommandState&);

namespace Availability {
inline bool Missing(const TCommandState&) { return false; }
inline bool Document(const TCommandState& s) { return s.Document; }
inline bool ModifiedDocument(const TCommandState& s) { return s.Document && s.Modified; }
inline bool AnyChild(const TCommandState& s) { return s.AnyChild; }
inline bool PreviewOfAChild(const TCommandState& s) { return s.AnyChild && s.Preview; }
inline bool PreviewShown(const TCommandState& s) { return s.Preview && s.PreviewChecked; }
inline bool CustomBar(const TCommandState& s) { return s.CustomBar; }
inline bool SaveableActive(const TCommandState& s) { return s.Document || s.FileWindow; }
inline bool ModifiedSaveable(const TCommandState& s) { return SaveableActive(s) && s.Modified; }
inline bool AnySaveable(const TCommandState& s) { return s.AnyFileWindow; }
}  // namespace Availability

enum class TRowKind : uint8_t {
    Menu,       // a menu: in the menu bar (Menu "") or a submenu of Menu
    Popup,      // a menu of its own, shown on demand
    Item,       // a menu item
    Check,      // a menu item with a check mark
    Separator,  // a separator line in Menu (named when Name is given)
    Button      // a tool-bar button in the bar named Menu; Caption is its hint
};

// A row without its handler: what the builder needs to make the command.
struct TCommandInfo {
    TRowKind Kind;
    const char* Name;      // the object name the command is found by
    const char* Caption;   // the menu text, or the button's hint
    const char* Shortcut;  // null: none
    const char* Menu;      // the object name of the menu or bar it sits in; "" the menu bar
    TAvailability When;
};

template <class Owner>
struct TCommandRow {
    TRowKind Kind;
    const char* Name;
    const char* Caption;
    const char* Shortcut;
    const char* Menu;
    void (Owner::*Handler)();
    TAvailability When;
};

// The menus, items and buttons built from a table, found by name without walking any widget
// tree.
class TCommandSet {
public:
    // Builds every row in order: menus in MenuBar (without one: menus of their own, for a
    // window whose menus another window shows) or their parent menu, items in their menu,
    // buttons on the bar of that name among Bars (placed left to right). Items and buttons are
    // children of Parent; Run gets the row's index when its command is triggered.
    void Build(QObject* Parent, QMenuBar* MenuBar, const std::vector<TSpeedBar*>& Bars,
               const std::vector<TCommandInfo>& Rows, const std::function<void(size_t)>& Run);

    template <class Owner>
    void Build(Owner* owner, QMenuBar* menuBar, const std::vector<TSpeedBar*>& bars,
               std::span<const TCommandRow<Owner>> rows) {
        std::vector<TCommandInfo> info;
        info.reserve(rows.size());
        for (const TCommandRow<Owner>& r : rows) info.push_back({r.Kind, r.Name, r.Caption, r.Shortcut, r.Menu, r.When});
        Build(owner, menuBar, bars, info, [owner, rows](size_t i) {
            if (rows[i].Handler) (owner->*rows[i].Handler)();
        });
    }

    QAction* Item(const QString& name) const { return FItems.value(name); }
    TSpeedItem* Button(const QString& name) const { return FButtons.value(name); }
    QMenu* Menu(const QString& name) const { return FMenus.value(name); }
    // The menus of the menu bar's level, in order.
    const std::vector<QMenu*>& TopMenus() const { return FTopMenus; }

    // Enables each command with a rule as its rule says.
    void Update(const TCommandState& state) const;
    // Replaces the rule of a command (menu item and button of that name).
    void SetRule(const QString& name, TAvailability when);

private:
    QHash<QString, QAction*> FItems;
    QHash<QString, TSpeedItem*> FButtons;
    QHash<QString, QMenu*> FMenus;
    std::vector<QMenu*> FTopMenus;
    QHash<QString, TAvailability> FRules;
    std::vector<QString> FRuleOrder;
};
