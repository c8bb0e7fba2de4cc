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

#include <string>

// Lists from selected lines. Text is the selection as the editor hands it out (lines joined by
// CR LF; a line break at its very end ends the last line and starts no new one). The result is
// a line with the start tag <Tag>, the lines, and a line with the end tag </Tag>, every line
// ended by CR LF; the tag case applies to the tags this adds, never to the lines' own text.
// In a list each non-empty line without "<LI>" (any case) gets "<LI>" in front.
std::string ListFromLines(const std::string& Text, const std::string& Tag);
// <DL> ... </DL>: a non-empty line starting with a blank or a tab gets "<DD>" in front, any
// other non-empty line "<DT>".
std::string DefinitionListFromLines(const std::string& Text);
// The skeleton of a page, each line ended by one LF.
extern const char* const kStandardOutline;
