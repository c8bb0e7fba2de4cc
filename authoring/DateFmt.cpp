/*
 * Formats a broken-down date and time with a pattern of letter codes. Append scans the pattern
 * left to right: quoted text is copied, each run of one code letter is counted and turned into a
 * field, and the codes c, t and long runs of d expand by calling Append on the named short and
 * long formats with depth raised. An hour code makes a following m or mm print minutes, and an
 * am/pm code anywhere after an hour switches it to twelve-hour. TimeDialogLines builds its list of
 * choices from these.
 */
#include "DateFmt.h"

#include <cctype>

#include "platform/SysUtils.h"
#include "platform/Win1252.h"

namespace {

const char* const kShortDate = "m/d/yyyy";
const char* const kLongDate = "dddd, mmmm d, yyyy";
const char* const kShortTime = "h:nn AMPM";
const char* const kLongTime = "h:nn:ss AMPM";

const char* const kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// 0 = Sunday.
int DayOfWeek(int y, int m, int d) {
    // With these offsets and the year lowered by one for January and February, the sum gives the
    // weekday. Example, 1 March 2024: 2024 + 506 - 20 + 5 + 2 + 1 = 2518, and 2518 % 7 = 5,
    // Friday.
    static const int offsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3) --y;
    return (y + y / 4 - y / 100 + y / 400 + offsets[(m + 11) % 12] + d) % 7;
}

std::string Pad(int v, int width) {
    // The sign is dropped and zeros are put in front up to width; wider values stay whole, so
    // Pad(7, 2) is "07" and Pad(2024, 2) is "2024".
    std::string s = IntToStr(v < 0 ? -v : v);
    while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
    return s;
}

bool StartsWithText(const std::string& f, size_t i, const char* word) {
    const std::string w(word);
    // Compares without regard to case; near the end of f the piece compared is shorter than word
    // and cannot match.
    return SameText(std::string_view(f).substr(i, w.size()), w);
}

// True when an am/pm code follows position i of the format.
bool TwelveHour(const std::string& f, size_t i) {
    // Scans the whole rest of the format, not only the next code, so the hour in "hh:nn:ss am/pm"
    // is twelve-hour.
    for (; i < f.size(); ++i)
        if (StartsWithText(f, i, "am/pm") || StartsWithText(f, i, "a/p") || StartsWithText(f, i, "ampm")) return true;
    return false;
}

void Append(std::string& out, const std::string& f, const TDateTimeParts& t, int depth);

std::string Run(const std::string& f, const TDateTimeParts& t, int depth) {
    std::string out;
    Append(out, f, t, depth);
    return out;
}

void Append(std::string& out, const std::string& f, const TDateTimeParts& t, int depth) {
    if (depth > 2) return;  // the named formats hold no nested named format
    // Set by an hour code and cleared by every other code letter; literal characters, quoted text
    // and am/pm codes leave it alone, so in "h:mm" the mm prints minutes.
    bool afterHour = false;
    size_t i = 0;
    auto run = [&](char c) {
        size_t n = 0;
        while (i + n < f.size() && std::tolower(static_cast<unsigned char>(f[i + n])) == c) ++n;
        return n;
    };
    while (i < f.size()) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(f[i])));
        if (f[i] == '"' || f[i] == '\'') {
            const size_t end = f.find(f[i], i + 1);
            // An unmatched quote copies the rest of the format.
            out += f.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            i = end == std::string::npos ? f.size() : end + 1;
            continue;
        }
        if (StartsWithText(f, i, "am/pm")) {
            // The letters come from the format as written: "AM/PM" gives "AM" or "PM", "am/pm"
            // gives "am" or "pm".
            out += t.Hour < 12 ? f.substr(i, 2) : f.substr(i + 3, 2);
            i += 5;
            continue;
        }
        if (StartsWithText(f, i, "a/p")) {
            out += t.Hour < 12 ? f.substr(i, 1) : f.substr(i + 2, 1);
            i += 3;
            continue;
        }
        if (StartsWithText(f, i, "ampm")) {
            out += t.Hour < 12 ? "AM" : "PM";
            i += 4;
            continue;
        }
        size_t n = 0;
        switch (c) {
        case 'c':
            // Only one c is used per step, so "cc" prints the date and time twice.
            ++i;
            Append(out, kShortDate, t, depth + 1);
            // The long time is added only when some time part is not zero; midnight prints the
            // date alone.
            if (t.Hour || t.Minute || t.Second || t.Msec) {
                out += ' ';
                Append(out, kLongTime, t, depth + 1);
            }
            afterHour = false;
            continue;
        case 'd':
            n = run('d');
            if (n == 1) out += IntToStr(t.Day);
            else if (n == 2) out += Pad(t.Day, 2);
            else if (n == 3) out += std::string(kDayNames[DayOfWeek(t.Year, t.Month, t.Day)]).substr(0, 3);
            else if (n == 4) out += kDayNames[DayOfWeek(t.Year, t.Month, t.Day)];
            else if (n == 5) Append(out, kShortDate, t, depth + 1);
            else Append(out, kLongDate, t, depth + 1);
            afterHour = false;
            break;
        case 'm':
            n = run('m');
            if (afterHour && n <= 2) {
                out += n == 1 ? IntToStr(t.Minute) : Pad(t.Minute, 2);
            } else if (n == 1) {
                out += IntToStr(t.Month);
            } else if (n == 2) {
                out += Pad(t.Month, 2);
            } else if (n == 3) {
                out += std::string(kMonthNames[(t.Month + 11) % 12]).substr(0, 3);
            } else {
                out += kMonthNames[(t.Month + 11) % 12];
            }
            afterHour = false;
            break;
        case 'y':
            n = run('y');
            // One or two y give the last two digits, 2005 as "05"; three or more give four.
            out += n <= 2 ? Pad(t.Year % 100, 2) : Pad(t.Year, 4);
            afterHour = false;
            break;
        case 'h': {
            n = run('h');
            int h = t.Hour;
            // Example: 13:05 with "h:nn AMPM" gives "1:05 PM"; hour 0 becomes 12.
            if (TwelveHour(f, i + n)) {
                h %= 12;
                if (h == 0) h = 12;
            }
            out += n == 1 ? IntToStr(h) : Pad(h, 2);
            i += n;
            afterHour = true;
            continue;
        }
        case 'n':
            n = run('n');
            out += n == 1 ? IntToStr(t.Minute) : Pad(t.Minute, 2);
            afterHour = false;
            break;
        case 's':
            n = run('s');
            out += n == 1 ? IntToStr(t.Second) : Pad(t.Second, 2);
            afterHour = false;
            break;
        case 'z':
            n = run('z');
            out += n < 3 ? IntToStr(t.Msec) : Pad(t.Msec, 3);
            afterHour = false;
            break;
        case 't':
            n = run('t');
            Append(out, n == 1 ? kShortTime : kLongTime, t, depth + 1);
            afterHour = false;
            break;
        default:
            // Any other character, punctuation and blanks included, is copied as it stands.
            out += f[i];
            n = 1;
            break;
        }
        i += n;
    }
}

}  // namespace

std::string FormatDateTime(const std::string& format, const TDateTimeParts& t) { return Run(format, t, 0); }

// The date patterns TimeDialogLines pairs with times, in list order.
const char* const TimeDialogDateFormats[12] = {"c",
                                               "m/d/yyyy",
                                               "mm/dd/yyyy",
                                               "yy/mm/dd",
                                               "dddd mmmm dd, yyyy",
                                               "mmmm dd, yyyy",
                                               "dddd dd mmmm, yyyy",
                                               "dd mmmm, yyyy",
                                               "ddd mmm dd, yy",
                                               "mmm dd, yy",
                                               "ddd dd mmm, yy",
                                               "dd mmm, yy"};

std::vector<std::string> TimeDialogLines(const TDateTimeParts& t) {
    std::vector<std::string> lines;
    // Each of the twelve patterns gives three lines, with the short time, with the long time and
    // alone; the two times alone close the list, 38 lines in all.
    const std::string shortTime = FormatDateTime("t", t), longTime = FormatDateTime("tt", t);
    for (const char* f : TimeDialogDateFormats) {
        const std::string date = FormatDateTime(f, t);
        lines.push_back(date + " " + shortTime);
        lines.push_back(date + " " + longTime);
        lines.push_back(date);
    }
    lines.push_back(shortTime);
    lines.push_back(longTime);
    return lines;
}
