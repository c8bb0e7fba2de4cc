/*
 * Tests the CUSTOM.HTB record format: a 256-byte caption field whose first byte holds the caption
 * length and whose rest is blanks, then a 32-bit length written low byte first followed by the
 * opening text, then a length and the closing text. ReadCustomButtonRecords parses bytes into a
 * TCustomButtonFile holding up to fifty records plus flags for damage and for records left unread;
 * LoadCustomButtonFile and SaveCustomButtonFile read and write such a file on disk.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "TestUtil.h"
#include "authoring/CustomHtb.h"
#include "platform/SysUtils.h"

namespace {

std::string Int32(int32_t v) {
    std::string s;
    // Writes the value low byte first, so Int32(3) is 03 00 00 00 and negative values keep their
    // two's-complement bytes.
    for (int i = 0; i < 4; ++i) s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}

// One record as the file holds it, with lengths as given.
std::string RawRecord(const std::string& caption, int32_t n1, const std::string& t1, int32_t n2,
                      const std::string& t2) {
    // The lengths are written as given, not taken from the texts, so a record can claim more or
    // less text than follows it.
    std::string r(256, ' ');
    r[0] = static_cast<char>(caption.size());
    r.replace(1, caption.size(), caption);
    return r + Int32(n1) + t1 + Int32(n2) + t2;
}

}  // namespace

TEST(CustomHtb, RecordLayoutAndRoundTrip) {
    const TCustomButtonRecord longCaption{std::string(300, 'c'), "<B>", ""};
    const std::string bytes = CustomButtonRecordBytes(longCaption);
    // A 300-character caption is cut to 255: the length byte is 255 and the record is 256 + 4 + 3
    // ("<B>") + 4 = 267 bytes.
    ASSERT_EQ(bytes.size(), 256u + 4 + 3 + 4);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 255);
    // N1 sits right after the caption field at offset 256, and N2 follows the three text bytes at
    // 263.
    EXPECT_EQ(bytes.substr(256, 4), Int32(3));
    EXPECT_EQ(bytes.substr(263, 4), Int32(0));  // no closing text: N2 = 0

    const TCustomButtonRecord shortCaption{"Bold", "<B>", "</B>"};
    const std::string two = CustomButtonFileBytes({longCaption, shortCaption});
    // The second record starts at bytes.size(); skipping its length byte and "Bold" (5 bytes)
    // leaves 251 blanks to fill its 256.
    EXPECT_EQ(two.substr(bytes.size() + 5, 251), std::string(251, ' '));  // the caption field's rest is blanks

    const TCustomButtonFile file = ReadCustomButtonRecords(two);
    EXPECT_FALSE(file.SaveLoses());
    ASSERT_EQ(file.Records.size(), 2u);
    EXPECT_EQ(file.Records[0].Caption, std::string(255, 'c'));
    EXPECT_EQ(file.Records[0].StartTag, "<B>");
    EXPECT_EQ(file.Records[0].EndTag, "");
    EXPECT_EQ(file.Records[1].Caption, "Bold");
    EXPECT_EQ(file.Records[1].EndTag, "</B>");
}

TEST(CustomHtb, ReadsAtMostFiftyRecords) {
    std::string bytes;
    for (int i = 0; i < 60; ++i) bytes += CustomButtonRecordBytes({"B" + IntToStr(i), "<" + IntToStr(i) + ">", ""});
    const TCustomButtonFile file = ReadCustomButtonRecords(bytes);
    ASSERT_EQ(file.Records.size(), 50u);
    EXPECT_EQ(file.Records[49].Caption, "B49");
    EXPECT_FALSE(file.Damaged);
    EXPECT_TRUE(file.MoreRecords);  // saving these 50 would lose ten
    EXPECT_TRUE(file.SaveLoses());
}

TEST(CustomHtb, DamagedFilesKeepTheWholeRecordsBeforeTheDamage) {
    const std::string good = RawRecord("Ok", 3, "<I>", 4, "</I>");
    struct Case {
        const char* what;
        std::string bytes;
        size_t records;
        bool damaged;
    };
    const Case cases[] = {
        {"empty file", "", 0, false},
        {"negative lengths are no text", RawRecord("Neg", -5, "", -1, ""), 1, false},
        {"caption field cut", good + std::string(100, 'x'), 1, true},
        {"length field cut", good + RawRecord("Cut", 0, "", 0, "").substr(0, 258), 1, true},
        {"opening text past the end", good + RawRecord("Big", 0x7FFFFFFF, "abc", 0, ""), 1, true},
        {"closing text past the end", good + RawRecord("Big", 1, "a", 100, "short"), 1, true},
        {"closing length cut", RawRecord("Cut", 1, "a", 0, "").substr(0, 263), 0, true},
    };
    for (const Case& c : cases) {
        const TCustomButtonFile file = ReadCustomButtonRecords(c.bytes);
        EXPECT_EQ(file.Records.size(), c.records) << c.what;
        EXPECT_EQ(file.Damaged, c.damaged) << c.what;
        // Problem carries a message exactly when the file is damaged.
        EXPECT_EQ(file.Problem.empty(), !c.damaged) << c.what;
    }
    EXPECT_EQ(ReadCustomButtonRecords(cases[1].bytes).Records[0].StartTag, "");
}

TEST(CustomHtb, SaveIsAtomicAndReportsFailure) {
    TTempDir dir;
    const std::string path = dir.File("CUSTOM.HTB");
    std::string error;
    ASSERT_TRUE(SaveCustomButtonFile(path, {{"A", "<A>", "</A>"}}, error));
    TCustomButtonFile file;
    ASSERT_TRUE(LoadCustomButtonFile(path, file));
    ASSERT_EQ(file.Records.size(), 1u);
    EXPECT_EQ(file.Records[0].EndTag, "</A>");

    EXPECT_FALSE(SaveCustomButtonFile(dir.File("missing/CUSTOM.HTB"), {{"A", "", ""}}, error));
    // The error text names the path that failed.
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    EXPECT_FALSE(LoadCustomButtonFile(dir.File("none.htb"), file));
    // A failed load also clears the records left in file by the earlier successful load.
    EXPECT_TRUE(file.Records.empty());
}
