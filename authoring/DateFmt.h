#pragma once
// Date and time texts written with the class library's format codes and English names: "d",
// "dd", "ddd", "dddd", "ddddd" (short date), "dddddd" (long date), "m".."mmmm" (minutes right
// after an hour code), "yy", "yyyy", "h", "hh", "n", "nn", "s", "ss", "z", "zzz", "t" (short
// time), "tt" (long time), "c" (short date and, unless midnight, long time), "am/pm", "a/p",
// "ampm" (and 12-hour clock for the hour before them), "/" and ":" as separators, quoted text.
// The English settings: short date "m/d/yyyy", long date "dddd, mmmm d, yyyy", short time
// "h:nn AMPM", long time "h:nn:ss AMPM".

#include <string>
#include <vector>

struct TDateTimeParts {
    int Year = 2000, Month = 1, Day = 1;          // month 1..12, day 1..31
    int Hour = 0, Minute = 0, Second = 0, Msec = 0;
};

std::string FormatDateTime(const std::string& format, const TDateTimeParts& t);

// The date formats the date and time picker offers, in order.
extern const char* const TimeDialogDateFormats[12];
// The picker's lines for a moment: per date format the date with the short time, with the long
// time, and alone; then the short time and the long time alone (38 lines).
std::vector<std::string> TimeDialogLines(const TDateTimeParts& t);
