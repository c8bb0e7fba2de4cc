/*
 * Turns a table of rows into menus, actions and speed-bar buttons in one pass, and keeps each kind
 * in its own name-keyed hash so it can be found later. A row's Menu is looked up in FMenus when
 * that row is built, so a menu must come before the rows placed in it. Availability rules live
 * apart from the widgets, in FRules plus FRuleOrder. Update walks those rules and enables the item
 * and the button that share each name, so it only has effect after Build.
 */
#include "Commands.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "Artwork.h"
#include "QtText.h"
#include "widgets/SpeedBar.h"

void TCommandSet::Build(QObject* Parent, QMenuBar* MenuBar, const std::vector<TSpeedBar*>& Bars,
                        const std::vector<TCommandInfo>& Rows, const std::function<void(size_t)>& Run) {
    // Keyed by bar name, so each bar lays out its own buttons independently.
    QHash<QString, int> nextLeft;  // per bar: where its next button goes
    for (size_t i = 0; i < Rows.size(); ++i) {
        const TCommandInfo& r = Rows[i];
        const QString name = r.Name ? Q(r.Name) : QString();
        const QString place = r.Menu ? Q(r.Menu) : QString();
        // Gives null for "" or a menu not yet built, which sends a Menu row to the menu bar and
        // leaves an Item in no menu.
        QMenu* parentMenu = FMenus.value(place);
        switch (r.Kind) {
        case TRowKind::Menu: {
            QMenu* m = parentMenu ? parentMenu->addMenu(Q(r.Caption))
                       : MenuBar  ? MenuBar->addMenu(Q(r.Caption))
                                  : new QMenu(Q(r.Caption), qobject_cast<QWidget*>(Parent));
            // Only menus with no parent menu are recorded as top-level, in table order.
            if (!parentMenu) FTopMenus.push_back(m);
            m->setObjectName(name);
            m->menuAction()->setObjectName(name + QStringLiteral("Item"));
            FMenus.insert(name, m);
            break;
        }
        case TRowKind::Popup: {
            auto* m = new QMenu(qobject_cast<QWidget*>(Parent));
            m->setObjectName(name);
            FMenus.insert(name, m);
            break;
        }
        case TRowKind::Separator:
            if (parentMenu) {
                QAction* sep = parentMenu->addSeparator();
                if (!name.isEmpty()) sep->setObjectName(name);
            }
            break;
        case TRowKind::Item:
        case TRowKind::Check: {
            auto* a = new QAction(Q(r.Caption), Parent);
            a->setObjectName(name);
            if (r.Shortcut) a->setShortcut(QKeySequence(Q(r.Shortcut)));
            a->setCheckable(r.Kind == TRowKind::Check);
            // "&Save As..." gives the status tip "Save As".
            QString tip = Q(r.Caption).remove(QLatin1Char('&'));
            if (tip.endsWith(QLatin1String("..."))) tip.chop(3);
            a->setStatusTip(tip);
            if (parentMenu) parentMenu->addAction(a);
            QObject::connect(a, &QAction::triggered, Parent, [Run, i] { Run(i); });
            FItems.insert(name, a);
            break;
        }
        case TRowKind::Button: {
            TSpeedBar* bar = nullptr;
            // When several bars share the name, the last match is used; with no match the button
            // is skipped but its rule is still stored.
            for (TSpeedBar* b : Bars)
                if (b->objectName() == place) bar = b;
            if (!bar) break;
            auto* item = new TSpeedItem(Parent);
            item->SetName(r.Name);
            item->SetCaption(r.Caption);
            item->SetHint(std::string(r.Caption) + "|" + r.Caption);
            item->SetGlyph(ToolGlyph(name).pixmap(20, 20).toImage());
            bar->AddItem(0, item);
            // The first button goes at BtnOffsetHorz and each later one moves right by BtnWidth,
            // e.g. offset 4 and width 24 give 4, 28, 52.
            const int left = nextLeft.value(place, bar->BtnOffsetHorz());
            item->SetLeft(left);
            item->SetTop(bar->BtnOffsetVert());
            item->SetVisible(true);
            nextLeft.insert(place, left + bar->BtnWidth());
            item->SetOnClick([Run, i](TObject*) { Run(i); });
            FButtons.insert(name, item);
            break;
        }
        }
        // Menus and popups never get a rule, and a null When stores none, so those commands are
        // left as they are.
        if (r.When && !name.isEmpty() && r.Kind != TRowKind::Menu && r.Kind != TRowKind::Popup) SetRule(name, r.When);
    }
}

void TCommandSet::SetRule(const QString& name, TAvailability when) {
    // Replacing a rule keeps its original place in the order and adds no duplicate.
    if (!FRules.contains(name)) FRuleOrder.push_back(name);
    FRules.insert(name, when);
}

void TCommandSet::Update(const TCommandState& state) const {
    for (const QString& name : FRuleOrder) {
        const TAvailability when = FRules.value(name);
        // A name with no stored rule reads back as null here and is enabled.
        const bool on = !when || when(state);
        if (QAction* a = FItems.value(name)) a->setEnabled(on);
        if (TSpeedItem* b = FButtons.value(name)) b->SetEnabled(on);
    }
}
