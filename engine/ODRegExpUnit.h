#pragma once
// A small regular-expression engine: a pattern is compiled into a compact code string and a
// backtracking matcher finds the first match at or after a position of a text. Positions are
// 1-based.
//
// Patterns: "." any character; "^" first in the pattern, the start of the text; "$" last in the
// pattern, the end of the text (elsewhere both are literals); "[...]" and "[^...]" a class
// (a "-" between two letters or two digits in order is a range, any other "-" a member;
// backslash escapes, backslash-t is TAB); "*" after an item, zero or more of it (greedy; first
// in the pattern a literal); backslash escapes any other character.
//
// Code items, each starting with its tag: "." ; "^" ; "$" ; "@" c ; "[" n c1..cn ; "!" n c1..cn
// (not among) ; "*" item. A class holds at most 255 members.

#include <string>

#include "platform/SysUtils.h"

// Raised by FindMatch for code that CompilePattern cannot produce.
class ERegExpError : public Exception { using Exception::Exception; };

// Compiles Pattern from position Start. An invalid pattern gives an empty Code: a "*" after
// nothing, after "^" or "$", or after another "*"; a class of more than 255 members. A class
// without its "]" adds nothing (the items before it stay).
void CompilePattern(const std::string& Pattern, int Start, std::string& Code);

// The first position p >= Start at which Code matches, with Len the length of the match; 0 when
// there is none, and when Start is past the end of Text. The empty code matches the empty text
// at Start. Without MatchCase, a..z compare as A..Z (other characters as they are).
int FindMatch(const std::string& Text, int Start, const std::string& Code, bool MatchCase, int& Len);
