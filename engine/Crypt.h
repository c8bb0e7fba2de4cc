#pragma once
// The reversible scrambling of the password field of older project files: a substitution over
// the 95 printable ASCII characters (codes 32..126) with one random character (codes 65..121)
// added at each end. It hides a text from a glance and nothing more: the program reads such a
// field once, keeps the password in the keyring and writes the field empty.

#include <string>

namespace Crypt {

// True when every character is printable ASCII (codes 32..126), the only ones that survive a
// round trip.
bool CanScramble(const std::string& S);

// The scrambled form of S, two characters longer. Raises EConvertError when S holds a character
// outside 32..126.
std::string ScrambleText(const std::string& S);

// The text that was scrambled into S ("" for a text shorter than two). Raises EConvertError when
// the characters between the pads are not printable ASCII, which no scrambled text holds.
std::string UnscrambleText(const std::string& S);

}  // namespace Crypt
