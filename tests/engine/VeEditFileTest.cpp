#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <unistd.h>

#include "engine/VeExcpt.h"
#include "engine/editor/VeEdit.h"
#include "platform/SysUtils.h"
#include "tests/common/TestUtil.h"

namespace {

struct TextFileEditorTest : ::testing::Test {
    TTempDir dir;
    TVeCustomTextFileEditor ed;
    std::vector<std::string> Paras() {
        std::vector<std::string> r;
        for (int32_t p = 1; p <= ed.Store().ParaCount(); ++p) r.push_back(ed.Store().ParaText(p));
        return r;
    }
    std::string RoundTrip(const std::string& bytes) {
        dir.Write("in.txt", bytes);
        ed.LoadFromFile(dir.File("in.txt"));
        ed.SaveToFile(dir.File("out.txt"));
        return dir.Read("out.txt");
    }
};

}  // namespace

TEST_F(TextFileEditorTest, LoadAndSaveRoundTripByteForByte) {
    struct Case {
        std::string in, out;
        std::vector<std::string> paras;
    };
    const std::string l40(40000, 'x');
    const Case cases[] = {
        {"one\r\ntwo\r\nthree\r\n", "one\r\ntwo\r\nthree\r\n", {"one", "two", "three", ""}},
        {"one\r\ntwo", "one\r\ntwo\r\n", {"one", "two", ""}},  // no final line end: one is added
        {"", "", {""}},
        {"\r\n\r\n", "\r\n\r\n", {"", "", ""}},
        {"a\nb\nc\n", "a\nb\nc\n\r\n", {"a\nb\nc\n", ""}},  // LF alone is a character of DOS text
        {"a\rb\r", "a\r\nb\r\n", {"a", "b", ""}},            // CR alone ends a line
        {"\xE9t\xE9\x80\r\n", "\xE9t\xE9\x80\r\n", {"\xE9t\xE9\x80", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundTrip(c.in), c.out) << c.in;
        EXPECT_EQ(Paras(), c.paras) << c.in;
        EXPECT_TRUE(ed.IsOpen());
        EXPECT_FALSE(ed.GetModified());
    }
}

TEST_F(TextFileEditorTest, ALineLongerThanTheLimitContinuesAsFurtherParagraphsWithNothingDropped) {
    // a 40,000-character line without blanks: cut hard at 32767, the rest follows
    const std::string l40 = std::string(40000, 'x');
    EXPECT_EQ(RoundTrip(l40 + "\r\nend\r\n"), l40.substr(0, 32767) + "\r\n" + l40.substr(32767) + "\r\nend\r\n");
    EXPECT_EQ(ed.SplitLines(), std::vector<int32_t>{1});
    // with a small limit the cut falls after the last blank within it
    ed.SetParaLengthLimit(10);
    dir.Write("w.txt", "aaaa bbbb cccc\r\n");
    ed.LoadFromFile(dir.File("w.txt"));
    EXPECT_EQ(Paras(), (std::vector<std::string>{"aaaa bbbb ", "cccc", ""}));
}

TEST_F(TextFileEditorTest, TheLoaderReportsWhichFileLinesItSplit) {
    ed.SetParaLengthLimit(10);
    struct Case { const char* bytes; std::vector<int32_t> split; };
    const Case cases[] = {
        {"short\r\naaaa bbbb cccc\r\nok\r\ndddddddddddd\r\n", {2, 4}},
        {"exactly10!\r\n0123456789a", {2}},  // at the limit is whole; an open last line counts
        {"fits\r\n", {}},                       // a later load forgets the earlier splits
    };
    for (const Case& c : cases) {
        dir.Write("s.txt", c.bytes);
        ed.LoadFromFile(dir.File("s.txt"));
        EXPECT_EQ(ed.SplitLines(), c.split) << c.bytes;
    }
}

TEST_F(TextFileEditorTest, CtrlZEndsTheFileOnlyAsItsLastByte) {
    EXPECT_EQ(RoundTrip("one\r\ntwo\r\n\x1A"), "one\r\ntwo\r\n");
    // text after a Ctrl-Z in the middle is kept
    EXPECT_EQ(RoundTrip("one\x1Atwo\r\nthree\r\n"), "one\x1Atwo\r\nthree\r\n");
}

TEST_F(TextFileEditorTest, TrailingBlanksAreDroppedOnlyWithTrimWhiteSpace) {
    EXPECT_EQ(RoundTrip("a  \t\r\nb\r\n"), "a\r\nb\r\n");
    ed.TrimWhiteSpace = false;
    EXPECT_EQ(RoundTrip("a  \t\r\nb\r\n"), "a  \t\r\nb\r\n");
}

TEST_F(TextFileEditorTest, RegressionAFailedLoadClearsTheFileNameSoASaveCannotOverwriteTheFile) {
    dir.Write("page.htm", "first\r\nsecond\r\nthird\r\n");
    ed.SetParaLimit(2);
    EXPECT_THROW(ed.LoadFromFile(dir.File("page.htm")), EEditorError);
    EXPECT_EQ(ed.FileName(), "");
    EXPECT_FALSE(ed.IsOpen());
    EXPECT_EQ(ed.Store().ParaText(1), "first");  // what was read stays
    // a missing file also leaves no name behind
    ed.SetParaLimit(100);
    ed.SetFileName(dir.File("page.htm"));
    EXPECT_THROW(ed.LoadFromFile(dir.File("missing.htm")), EFOpenError);
    EXPECT_EQ(ed.FileName(), "");
    EXPECT_EQ(dir.Read("page.htm"), "first\r\nsecond\r\nthird\r\n");
}

TEST_F(TextFileEditorTest, ABackupKeepsThePreviousVersion) {
    dir.Write("page.htm", "old\r\n");
    dir.Write("page.BAK", "older\r\n");
    ed.LoadFromFile(dir.File("page.htm"));
    ed.MakeBackup = true;
    ed.MoveCaretToPara(1, 1, false, false);
    ed.ProcessCommand(ccChar, 'n');
    EXPECT_TRUE(ed.GetModified());
    ed.SaveToFile(ed.FileName());
    EXPECT_EQ(dir.Read("page.htm"), "nold\r\n");
    EXPECT_EQ(dir.Read("page.BAK"), "old\r\n");
    EXPECT_FALSE(ed.GetModified());
    // the extension is at most three characters; a name that is its own backup gets none
    ed.SetBackupExt("BACKUP");
    EXPECT_EQ(ed.BackupExt(), "BAC");
    ed.SetBackupExt("htm");
    ed.SaveToFile(dir.File("page.htm"));
    EXPECT_EQ(dir.Read("page.htm"), "nold\r\n");
}

namespace {
// Files written by this process may not grow past Bytes while it stands (a full disk, or a folder
// that takes no new file, even for root); a write past it fails instead of raising SIGXFSZ. The
// limit and the signal's handling are put back afterwards, so later tests write as before.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        FOldHandler = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit lim = FOld;
        lim.rlim_cur = bytes;
        FSet = ::setrlimit(RLIMIT_FSIZE, &lim) == 0;
    }
    ~TFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &FOld);
        ::signal(SIGXFSZ, FOldHandler);
    }
    bool Set() const { return FSet; }

private:
    rlimit FOld{};
    sighandler_t FOldHandler = SIG_DFL;
    bool FSet = false;
};
}  // namespace

TEST_F(TextFileEditorTest, AFailedSaveKeepsTheOriginalAndTheTextModified) {
    dir.Write("page.htm", "original\r\n");
    ed.LoadFromFile(dir.File("page.htm"));
    ed.MakeBackup = true;
    // nothing can be written: no backup is made
    ed.ProcessCommand(ccChar, 'x');
    {
        TFileSizeLimit limit(4);
        ASSERT_TRUE(limit.Set());
        EXPECT_THROW(ed.SaveToFile(ed.FileName()), EStreamError);
    }
    EXPECT_EQ(dir.Read("page.htm"), "original\r\n");
    EXPECT_FALSE(FileExists(dir.File("page.BAK")));
    EXPECT_TRUE(ed.GetModified());
    // a full disk part way through: the write fails before the old file would become the backup
    std::string big;
    for (int i = 0; i < 100; ++i) big += std::string(1000, 'y') + "\r\n";
    ASSERT_EQ(ed.InsertTextAtCaret(big), 0);
    {
        TFileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Set());
        EXPECT_THROW(ed.SaveToFile(ed.FileName()), EStreamError);
    }
    EXPECT_EQ(dir.Read("page.htm"), "original\r\n");
    EXPECT_FALSE(FileExists(dir.File("page.BAK")));
    EXPECT_TRUE(ed.GetModified());
    // the limit is gone with the case: the same save now goes through
    ed.SaveToFile(ed.FileName());
    EXPECT_EQ(dir.Read("page.htm"), "x" + big + "original\r\n");
    EXPECT_EQ(dir.Read("page.BAK"), "original\r\n");
    EXPECT_FALSE(ed.GetModified());
}

TEST_F(TextFileEditorTest, FileNamesCompareExactlyAndLoseOneTrailingDot) {
    dir.Write("Page.htm", "x\r\n");
    ed.SetFileName(dir.File("Page.htm"));
    ed.SetIsOpen(true);
    EXPECT_TRUE(ed.IsOpen());
    EXPECT_EQ(ed.Store().ParaText(1), "x");
    ed.SetFileName(dir.File("Page.htm"));
    EXPECT_TRUE(ed.IsOpen());
    ed.SetFileName(dir.File("page.htm"));  // another file on Linux
    EXPECT_FALSE(ed.IsOpen());
    EXPECT_EQ(ed.Store().ParaText(1), "x");  // the text is not touched
    ed.SetFileName(dir.File("name."));
    EXPECT_EQ(ed.FileName(), dir.File("name"));
    ed.SetFileName(dir.File("Page.htm"));
    ed.SetIsOpen(true);
    ed.SetIsOpen(false);
    EXPECT_EQ(ed.Store().ParaCount(), 1);
    EXPECT_EQ(ed.Store().ParaText(1), "");
}

TEST_F(TextFileEditorTest, AnAttachedTextFileEditorTakesOverTheFileName) {
    dir.Write("a.txt", "shared\r\n");
    ed.LoadFromFile(dir.File("a.txt"));
    TVeCustomTextFileEditor other;
    other.Attach(&ed);
    EXPECT_EQ(other.FileName(), dir.File("a.txt"));
    EXPECT_EQ(other.Store().ParaText(1), "shared");
}
