#pragma once
// The popup menu of the attributes of one element, with sub-menus of the values an attribute
// takes (attribute table). Callbacks get the attribute's name and the value chosen; captions
// show names and values as they are (an "&" is not taken as a mnemonic).

#include <functional>
#include <string>
#include <vector>

class QMenu;

using TAttrValueClick = std::function<void(const std::string& Attr, const std::string& Value)>;
using TAttrClick = std::function<void(const std::string& Attr)>;

// Rebuilds Menu: one item per attribute admitted by Element, in table order. An attribute with
// values gets a sub-menu of them (OnValueClick); one without gets OnAttrClick. For "FACE" of
// "FONT" and "BASEFONT" the screen fonts follow the other values, 25 at a time, each further 25
// in a "More" sub-menu of the previous ones.
void BuildAttributeMenu(QMenu* Menu, const std::string& Element, TAttrValueClick OnValueClick,
                        TAttrClick OnAttrClick);

// Adds the font items as BuildAttributeMenu does (Fonts in order).
void AddFontValueItems(QMenu* Menu, const std::string& Attr, const std::vector<std::string>& Fonts,
                       const TAttrValueClick& OnValueClick);
// The font families of the screen, in Windows-1252 (names that have no such form are left out).
std::vector<std::string> ScreenFontNames();
