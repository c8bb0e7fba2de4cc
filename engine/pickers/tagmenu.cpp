/*
 * Builds the attribute popup from the attribute table. BuildAttributeMenu empties the menu, then
 * adds one plain action for each attribute that has no values, or else a sub-menu of value actions
 * followed by the screen font names. The font names are placed in nested "More" sub-menus. Each
 * action's lambda holds its own copies of the attribute, the value and the callback, so the items
 * keep working after the build call returns.
 */
#include "tagmenu.h"

#include <QFontDatabase>
#include <QMenu>

#include "engine/attrtab.h"
#include "platform/Win1252.h"

namespace {

// Doubling "&" makes Qt show a literal ampersand rather than underline the next character as a
// mnemonic.
QString Caption(const std::string& text) { return ToQString(text).replace('&', QStringLiteral("&&")); }

void AddValue(QMenu* menu, const std::string& attr, const std::string& value, const TAttrValueClick& click) {
    QAction* a = menu->addAction(Caption(value));
    // An empty callback is skipped, so an unset handler makes the item do nothing.
    QObject::connect(a, &QAction::triggered, menu, [click, attr, value] {
        if (click) click(attr, value);
    });
}

}  // namespace

std::vector<std::string> ScreenFontNames() {
    std::vector<std::string> names;
    for (const QString& family : QFontDatabase::families()) {
        const std::string name = FromQString(family);
        // A family survives only if converting it to Windows-1252 and back gives the same name, so
        // names with characters outside the code page are dropped.
        if (ToQString(name) == family) names.push_back(name);
    }
    return names;
}

void AddFontValueItems(QMenu* Menu, const std::string& Attr, const std::vector<std::string>& Fonts,
                       const TAttrValueClick& OnValueClick) {
    QMenu* column = Menu;
    for (size_t i = 0; i < Fonts.size(); ++i) {
        // With 60 fonts, items 0–24 go in Menu, "More" under Menu holds 25–49, and a "More" inside
        // that one holds 50–59.
        if (i > 0 && i % 25 == 0) column = column->addMenu(QStringLiteral("More"));
        AddValue(column, Attr, Fonts[i], OnValueClick);
    }
}

void BuildAttributeMenu(QMenu* Menu, const std::string& Element, TAttrValueClick OnValueClick,
                        TAttrClick OnAttrClick) {
    TStringList names;
    ListAttributes(Element, names);
    Menu->clear();
    // clear removes the actions, while sub-menus made by addMenu stay as children of Menu;
    // deleting the direct child menus keeps them from piling up over rebuilds.
    qDeleteAll(Menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    for (int i = 0; i < names.Count(); ++i) {
        const std::string attr = names[i];
        const std::vector<std::string> values = AttributeValues(attr, Element);
        const bool fonts = OffersScreenFonts(attr, Element);
        std::vector<std::string> fontNames;
        // The screen fonts are looked up only for the attributes that offer them.
        if (fonts) fontNames = ScreenFontNames();
        if (values.empty() && fontNames.empty()) {
            QAction* a = Menu->addAction(Caption(attr));
            QObject::connect(a, &QAction::triggered, Menu, [OnAttrClick, attr] {
                if (OnAttrClick) OnAttrClick(attr);
            });
            continue;
        }
        QMenu* sub = Menu->addMenu(Caption(attr));
        for (const std::string& v : values) AddValue(sub, attr, v, OnValueClick);
        AddFontValueItems(sub, attr, fontNames, OnValueClick);
    }
}
