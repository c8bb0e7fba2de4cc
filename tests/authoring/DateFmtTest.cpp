/*
 * Checks the date formatting against one fixed moment: each format code is compared with the exact
 * text it should give, and the time picker's ready-made lines are checked at a few positions.
 */
#include <gtest/gtest.h>

#include "authoring/DateFmt.h"

namespace {
// Tuesday 5 March 2024, 14:07:09.045.
const TDateTimeParts kAfternoon{2024, 3, 5, 14, 7, 9, 45};
}  // namespace

TEST(DateFmt, FormatCodes) {
    const struct {
        const char* Format;
        const char* Text;
    } cases[] = {{"c", "3/5/2024 2:07:09 PM"},
                 {"m/d/yyyy", "3/5/2024"},
                 {"mm/dd/yyyy", "03/05/2024"},
                 {"yy/mm/dd", "24/03/05"},
                 {"dddd mmmm dd, yyyy", "Tuesday March 05, 2024"},
                 {"ddd mmm dd, yy", "Tue Mar 05, 24"},
                 {"t", "2:07 PM"},
                 {"tt", "2:07:09 PM"},
                 {"hh:mm:ss", "14:07:09"},
                 {"h:nn a/p", "2:07 p"},
                 {"h:nn am/pm", "2:07 pm"},
                 {"s.zzz", "9.045"},
                 {"ddddd", "3/5/2024"},
                 {"dddddd", "Tuesday, March 5, 2024"},
                 {"\"day\" d 'of' mmmm", "day 5 of March"}};
    // The format is streamed into the failure message so a broken case names its code.
    for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.Format, kAfternoon), c.Text) << c.Format;
    // At midnight "c" gives the date alone, and hour 0 shows as 12 in the 12-hour codes.
    EXPECT_EQ(FormatDateTime("c", TDateTimeParts{2024, 12, 31, 0, 0, 0, 0}), "12/31/2024");
    EXPECT_EQ(FormatDateTime("t", TDateTimeParts{2024, 1, 1, 0, 5, 0, 0}), "12:05 AM");
    EXPECT_EQ(FormatDateTime("dddd", TDateTimeParts{2000, 1, 1, 0, 0, 0, 0}), "Saturday");
}

TEST(DateFmt, PickerLinesForAFixedClock) {
    const std::vector<std::string> lines = TimeDialogLines(kAfternoon);
    // The picker is expected to offer 38 lines; the first two join the full stamp with the short
    // and the long time.
    ASSERT_EQ(lines.size(), 38u);
    EXPECT_EQ(lines[0], "3/5/2024 2:07:09 PM 2:07 PM");
    EXPECT_EQ(lines[1], "3/5/2024 2:07:09 PM 2:07:09 PM");
    EXPECT_EQ(lines[2], "3/5/2024 2:07:09 PM");
    EXPECT_EQ(lines[3], "3/5/2024 2:07 PM");
    EXPECT_EQ(lines[14], "Tuesday March 05, 2024");
    EXPECT_EQ(lines[35], "05 Mar, 24");
    EXPECT_EQ(lines[36], "2:07 PM");
    EXPECT_EQ(lines[37], "2:07:09 PM");
}
