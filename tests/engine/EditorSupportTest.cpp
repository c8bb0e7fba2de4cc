/*
 * Tests the editor's small support units: tab expansion, the skip table and the exact or case-free
 * search built on it, the colour pair with its change notice, the timer pool, exception messages
 * and error codes, and the string tables looked up by name and id.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/SRMgr.h"
#include "engine/VeColor.h"
#include "engine/VeExcpt.h"
#include "engine/VeStr.h"
#include "engine/VeTimer.h"
#include "platform/Win1252.h"

// Tab stops are counted from column zero. In "ab\tc" at width 4, the tab fills columns 2 and 3,
// giving two spaces. In "abcd\tc" the text already stands at a stop, so the tab runs to the next
// one and gives four spaces. A width of 0 yields an empty result.
TEST(EditorSupportTest, DetabExpandsToTheNextStopCountedFromZero) {
    EXPECT_EQ(VeDetab("\tx", 8), "        x");
    EXPECT_EQ(VeDetab("ab\tc", 4), "ab  c");
    EXPECT_EQ(VeDetab("abcd\tc", 4), "abcd    c");
    EXPECT_EQ(VeDetab("a\tb", 0), "");
    EXPECT_EQ(VeFill('-', 3), "---");
}

// A character not in the pattern skips the full pattern length. A character in it skips length - 1
// minus the index of its last place before the final one. In "abca", 'a' counts at index 0 (3),
// 'b' at 1 (2) and 'c' at 2 (1).
TEST(EditorSupportTest, SkipTableFollowsThePatternsCharacters) {
    TVeSkipTable t;
    VeMakeSkipTable("abca", t);
    EXPECT_EQ(t['z'], 4);
    EXPECT_EQ(t['a'], 3);  // index 0; the last 'a' does not count
    EXPECT_EQ(t['b'], 2);
    EXPECT_EQ(t['c'], 1);
    VeMakeSkipTable(std::string(300, 'x') + "y", t);
    // A 301-character pattern is capped at a skip of 255.
    EXPECT_EQ(t['q'], 255);
}

TEST(EditorSupportTest, SearchFindsExactOrCaseFreeMatches) {
    struct Row {
        const char* name;
        std::string text, pattern;
        bool ignoreCase;
        bool found;
        size_t pos;
    };
    const Row rows[] = {
        {"exact in the middle", "the cat sat", "sat", false, true, 8},
        {"exact needs the case", "The Cat", "cat", false, false, 0},
        {"case-free ASCII", "The Cat", "CAT", true, true, 4},
        {"case-free accented letters by the Windows-1252 table", "caf\xE9 na\xEFve", AnsiUpperCase("CAF\xC9"), true, true, 0},
        {"longer than the text", "ab", "abc", false, false, 0},
        {"at the very end", "xxxxab", "ab", false, true, 4},
        {"empty pattern is never found", "abc", "", false, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TVeSkipTable t;
        VeMakeSkipTable(r.pattern, t);
        // pos starts at 99, so a match must overwrite it for the check to pass.
        size_t pos = 99;
        bool found = r.ignoreCase ? VeSearchUC(r.text, t, r.pattern, pos) : VeSearch(r.text, t, r.pattern, pos);
        EXPECT_EQ(found, r.found);
        if (r.found) {
            EXPECT_EQ(pos, r.pos);
        }
    }
    TVeSkipTable t;
    VeMakeSkipTable("ab", t);
    size_t pos;
    // The last argument is a start offset; starting at 1 skips the first "ab" and finds the one at
    // 3.
    ASSERT_TRUE(VeSearch("ab ab", t, "ab", pos, 1));
    EXPECT_EQ(pos, 3u);
}

// Setting a colour to the value it already has sends no notice. Changing it clears UseDefault and
// notifies. Turning UseDefault back on restores the default text colour and notifies again. Assign
// copies both colours.
TEST(EditorSupportTest, ColoursClearUseDefaultOnlyForOtherValuesAndNotify) {
    TVeColors c(clHighlightText, clHighlight);
    int notified = 0;
    c.OnChange = [&] { ++notified; };
    c.SetTextColor(clHighlightText);
    EXPECT_EQ(notified, 0);
    c.SetTextColor(clRed);
    EXPECT_FALSE(c.UseDefault());
    EXPECT_EQ(notified, 1);
    c.SetUseDefault(true);
    EXPECT_EQ(c.TextColor(), clHighlightText);
    EXPECT_EQ(notified, 2);
    TVeColors d(clBlack, clWhite);
    d.SetBackColor(clBlue);
    c.Assign(d);
    EXPECT_EQ(c.BackColor(), clBlue);
    EXPECT_EQ(c.TextColor(), clBlack);
}

TEST(EditorSupportTest, TimerPoolPeriodAndFiringFollowTheTriggers) {
    TVeTimerPool pool;
    int64_t now = 1000;
    // An injected clock makes the ticks deterministic.
    pool.Clock = [&] { return now; };
    std::vector<int> fired;
    std::vector<int> all;
    pool.OnAllTriggers = [&](int h, int64_t, uint16_t) { all.push_back(h); };
    int a = pool.Add(200, [&](int h, int64_t, uint16_t) { fired.push_back(h); });
    EXPECT_EQ(pool.Period(), 200);
    int b = pool.Add(300, [&](int h, int64_t, uint16_t) { fired.push_back(h); }, true);
    // The period follows the intervals much like a common divisor: 200 alone gives 200, and 300
    // mod 200 lowers it to 100. A 30 ms timer would lower it further, but it is floored at 55.
    EXPECT_EQ(pool.Period(), 100);  // 300 mod 200 lowers the period to 100
    int c = pool.Add(30, nullptr);
    EXPECT_EQ(pool.Period(), 55);   // never below 55 ms
    pool.Remove(c);
    // At 1180 timer a is 20 ms short of its 200 ms interval, inside the 27 ms tolerance, so it
    // fires. At 1300, one-shot timer b fires and is removed, leaving one timer. OnAllTriggers sees
    // every firing.
    now += 180;  // within 27 ms of a's interval
    pool.Tick();
    EXPECT_EQ(fired, (std::vector<int>{a}));
    now += 120;
    pool.Tick();  // b fires once and goes
    EXPECT_EQ(fired, (std::vector<int>{a, b}));
    EXPECT_EQ(all, fired);
    EXPECT_EQ(pool.Count(), 1);
    pool.Enable(a, false);
    // With its only timer disabled, the pool's period drops to 0.
    EXPECT_EQ(pool.Period(), 0);
}

TEST(EditorSupportTest, ExceptionsCarryTheEditorsMessages) {
    EXPECT_EQ(EInvalidLineOrPara().Message, "Invalid line or paragraph index");
    EXPECT_EQ(EInvalidLineOrCol().Message, "Invalid line or column");
    EXPECT_EQ(EInvalidFixedFont().Message, "Invalid font assignment. Font must be a fixed font");
    EXPECT_EQ(EInvalidFontParam().Message, "Invalid font assignemnt. Font must be a TFont or TVeFixedFont");
    EXPECT_EQ(ENoControllerAssigned().Message, "No Controller assigned");
    EXPECT_EQ(ETableNotFound().Message, "Command table not found or command table index out of range");
    const std::pair<uint16_t, const char*> codes[] = {
        {263, "insufficient memory for requested operation"},
        {264, "Region is too large (> 64K)"},
        {265, "Current operation will exceed the maximum number of allowed paragraphs"},
        {266, "Cannot join paragraphs. New paragraph size exceeds maximum paragraph size"},
        {267, "Current operation will exceed the maximum editor text size"},
        {268, "Current operation will exceed the maximum paragraph size"},
        {7, "Unknown Error condition"},
    };
    // Each known code maps to its message and keeps the code; an unknown code such as 7 falls back
    // to the generic message.
    for (auto [code, text] : codes) {
        EEditorError e = EEditorError::FromCode(code);
        EXPECT_EQ(e.Message, text);
        EXPECT_EQ(e.ErrorCode, code);
    }
    // The editor's exceptions can be caught through the EVeException base.
    try {
        throw EInvalidLineOrPara();
    } catch (const EVeException& e) {
        SUCCEED();
    }
}

// Ids are found by base plus offset. An id with no string gives an empty result. A named reader
// throws for an id it lacks and for a table name that does not exist.
TEST(EditorSupportTest, StringTablesAreFoundByNameAndId) {
    EXPECT_EQ(GetEditorStr(SCommandNameBase + 0), "ccNone");
    EXPECT_EQ(GetEditorStr(SCommandNameBase + 75), "ccWordRight");
    EXPECT_EQ(GetEditorStr(STableDefault), "Default");
    EXPECT_EQ(GetEditorStr(1), "");
    TpsStringResource reader("SRMGR_STRINGS", true);
    EXPECT_EQ(reader.GetString(3), "String resource not found: %s");
    EXPECT_THROW(reader.GetString(99), ETpsStringResourceError);
    EXPECT_THROW(TpsStringResource("NO_SUCH"), ETpsStringResourceError);
}
