#pragma once
// The Tidy clean-up on libtidy. HTMLTidy reads the page in Input and writes the cleaned page to
// Output. Its options are the values of the section OptionSet of the INI file Config
// ("indent=auto", names and values as libtidy knows them); a missing file or section leaves
// the library's defaults, except that text is read and written as Windows-1252 unless the
// options say otherwise. The program calls it with the option set "SPT" of "tidy.ini".
//
// The result is 0 when Output holds the cleaned page, otherwise not 0 and Output untouched: a
// page the library rejects (errors), an unknown option or value, a file that cannot be read or
// written. Report receives the library's messages and the reason of a failure. Output is
// written atomically.

#include <cstdint>
#include <string>

// With this flag a page that draws only warnings is still written; without it, warnings fail.
constexpr uint32_t kTidyAcceptWarnings = 0x80000000u;

int HTMLTidy(const std::string& Input, const std::string& Output, const std::string& Config,
             const std::string& OptionSet, uint32_t Flags, std::string* Report = nullptr);
