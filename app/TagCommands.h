#pragma once
// The document window's commands that insert a fixed text: one row each, the menu item's
// object name, caption and shortcut, then the opening text and the closing text. A row with a
// closing text wraps the selection in the pair (or leaves the caret between the two); a row
// without one inserts its opening text. Commands whose text depends on a setting, a prompt or
// the selection are not rows here.

#include <span>

struct TTagCommand {
    const char* Name;      // the menu item's object name
    const char* Caption;
    const char* Shortcut;  // null: none
    const char* Opening;
    const char* Closing;   // null: a text, not a pair
};

std::span<const TTagCommand> TagCommands();
// The row of that name; null when there is none.
const TTagCommand* FindTagCommand(const char* name);
