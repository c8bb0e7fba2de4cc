/*
 * Tests the process helpers: SplitCommandLine and JoinCommandLine as inverse word lists,
 * StartDetached passing each argument untouched and starting in the given folder, and RunAndWait
 * reporting an exit code, a failed start, a time-out or a cancel. The programs run are small shell
 * scripts written into a temporary folder and made executable.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include "TestUtil.h"
#include "platform/EventLoop.h"
#include "platform/Process.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

namespace {

using Words = std::vector<std::string>;

// A shell script in dir that records its arguments, one a line, in "<name>.args" beside it.
std::string RecordingScript(const TTempDir& dir, const std::string& name, const std::string& extra = "") {
    const std::string args = dir.File(name + ".args");
    // The script writes to a .tmp name and then renames it, so the polling test sees the args file
    // only once it is complete.
    dir.Write(name, "#!/bin/sh\n" + extra + "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + args +
                        ".tmp'\nmv '" + args + ".tmp' '" + args + "'\n");
    // Owner read, write and execute is enough to run the script.
    QFile::setPermissions(PathToQ(dir.File(name)), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir.File(name);
}

}  // namespace

TEST(Process, CommandLinesSplitIntoWordsWithoutAShell) {
    struct Row { const char* line; Words words; };
    const Row rows[] = {
        {"", {}},
        {"   \t ", {}},
        {"tidy -m page.htm", {"tidy", "-m", "page.htm"}},
        {"  two   blanks  ", {"two", "blanks"}},
        {"\"/opt/My Tools/lint\" --x", {"/opt/My Tools/lint", "--x"}},
        {"'it''s'", {"its"}},
        {"a\"b c\"d", {"ab cd"}},
        {"say \"\" ''", {"say", "", ""}},
        {"\"say \\\"hi\\\" \\\\ \\n\"", {"say \"hi\" \\ \\n"}},
        {"'single \\ keeps \" all'", {"single \\ keeps \" all"}},
        {"a\\ b c", {"a b", "c"}},
        {"x; rm -rf / | cat > f $HOME `id` *", {"x;", "rm", "-rf", "/", "|", "cat", ">", "f", "$HOME", "`id`", "*"}},
    };
    for (const Row& r : rows) {
        // Prefilled, so the check also shows that a successful split replaces earlier contents.
        Words w{"left over"};
        EXPECT_TRUE(SplitCommandLine(r.line, w)) << r.line;
        EXPECT_EQ(w, r.words) << r.line;
        // and a joined list splits back to the same words
        Words again;
        // Joining and then splitting again must give back the same words, including empty ones and
        // words with quotes or blanks.
        EXPECT_TRUE(SplitCommandLine(JoinCommandLine(r.words), again)) << JoinCommandLine(r.words);
        EXPECT_EQ(again, r.words) << r.line;
    }
    // An unclosed quote fails and leaves the list empty.
    for (const char* open : {"\"unclosed", "it's", "a \"b\" \"c"}) {
        Words w{"x"};
        EXPECT_FALSE(SplitCommandLine(open, w)) << open;
        EXPECT_TRUE(w.empty()) << open;
    }
    EXPECT_EQ(JoinCommandLine({"/bin/prog", "-s", "my file.htm", ""}), "/bin/prog -s \"my file.htm\" \"\"");
}

TEST(Process, ADetachedProgramGetsEachArgumentWholeInItsFolder) {
    TTempDir dir;
    const std::string script = RecordingScript(dir, "rec", "pwd > '" + dir.File("pwd") + "'\n");
    // Blanks, quotes, shell syntax and an empty word must each arrive as one argument, since no
    // shell reads them.
    const Words args{"a b", "\"quoted\"", "$(id)", "; ls", ""};
    std::string error;
    ASSERT_TRUE(StartDetached(script, args, dir.Path(), error)) << error;
    // A detached start returns at once, so the test polls for the args file for up to ten seconds.
    ASSERT_TRUE(WaitUntil([&] { return FileExists(dir.File("rec.args")); }, std::chrono::seconds(10)));
    EXPECT_EQ(dir.Read("rec.args"), "a b\n\"quoted\"\n$(id)\n; ls\n\n");
    // pwd prints no trailing delimiter, so the folder is compared without one.
    EXPECT_EQ(Trim(dir.Read("pwd")), ExcludeTrailingPathDelimiter(dir.Path()));

    EXPECT_FALSE(StartDetached(dir.File("missing"), {}, std::string(), error));
    EXPECT_FALSE(error.empty());
}

TEST(Process, RunAndWaitReportsHowTheProgramEnded) {
    TTempDir dir;
    dir.Write("exit3", "#!/bin/sh\nexit 3\n");
    dir.Write("hang", "#!/bin/sh\nexec sleep 30\n");
    for (const char* name : {"exit3", "hang"})
        QFile::setPermissions(PathToQ(dir.File(name)), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    TRunResult r = RunAndWait(dir.File("exit3"), {}, std::chrono::seconds(30), nullptr);
    EXPECT_EQ(r.End, TRunEnd::Exited);
    EXPECT_EQ(r.ExitCode, 3);

    r = RunAndWait(dir.File("missing"), {}, std::chrono::seconds(30), nullptr);
    EXPECT_EQ(r.End, TRunEnd::FailedToStart);
    EXPECT_FALSE(r.Error.empty());

    // a hung program is killed at the time-out, or when the caller cancels
    QElapsedTimer t;
    t.start();
    // The script sleeps for 30 seconds, far past the 200 ms limit.
    r = RunAndWait(dir.File("hang"), {}, std::chrono::milliseconds(200), nullptr);
    EXPECT_EQ(r.End, TRunEnd::TimedOut);
    bool cancel = false;
    // The flag is set by a Qt timer after 100 ms, so it can change only while events are processed
    // during the wait.
    QTimer::singleShot(100, [&] { cancel = true; });
    r = RunAndWait(dir.File("hang"), {}, std::chrono::seconds(60), [&] { return cancel; });
    EXPECT_EQ(r.End, TRunEnd::Cancelled);
    // Both runs must end well before the 30-second sleep would.
    EXPECT_LT(t.elapsed(), 20000);  // neither waited for the sleep to end
}
