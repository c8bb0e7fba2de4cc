// The folder monitor on real temporary folders: notices for changes (also below the folder),
// re-pointing while running, a missing folder, and freeing it while a notice is queued.

#include <gtest/gtest.h>

#include <sys/inotify.h>

#include <QDir>
#include <chrono>
#include <memory>
#include <thread>

#include "TestUtil.h"
#include "platform/Application.h"
#include "widgets/DiscMonitor.h"

using namespace std::chrono_literals;

namespace {
// Waits for the worker to have its watches in place: it posts nothing when ready, so give it
// a moment by touching a probe until a notice arrives.
bool WaitForNotice(int& notices, int before, std::chrono::milliseconds limit = 3000ms) {
    return WaitUntil([&] { return notices > before; }, limit);
}

std::unique_ptr<TDiscMonitorThread> Start(const std::string& dir, bool subTree, int& notices) {
    auto m = std::make_unique<TDiscMonitorThread>();
    m->SetSubTree(subTree);
    m->SetFilters(FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME);
    m->OnChange = [&notices](TDiscMonitorThread&) { ++notices; };
    m->SetDirectory(dir);
    m->Resume();
    return m;
}

// Makes changes until the monitor reports one (the worker may not watch yet at the first).
bool ChangeUntilNoticed(const std::string& dir, int& notices) {
    for (int i = 0; i < 30; ++i) {
        const int before = notices;
        QDir(QString::fromStdString(dir)).mkdir(QString("probe%1").arg(i));
        if (WaitForNotice(notices, before, 100ms)) return true;
    }
    return false;
}
}  // namespace

TEST(DiscMonitor, FilterMapping) {
    EXPECT_EQ(InotifyMaskForFilters(1), uint32_t(IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO));
    EXPECT_EQ(InotifyMaskForFilters(2), InotifyMaskForFilters(1));
    EXPECT_EQ(InotifyMaskForFilters(4), uint32_t(IN_ATTRIB));
    EXPECT_EQ(InotifyMaskForFilters(8), uint32_t(IN_MODIFY | IN_CLOSE_WRITE));
    EXPECT_EQ(InotifyMaskForFilters(0x10), InotifyMaskForFilters(8));
}

TEST(DiscMonitor, CreateAndDeleteInTheFolderAndBelowIt) {
    TTempDir tmp;
    QDir(QString::fromStdString(tmp.Path())).mkpath("sub/deeper");
    int notices = 0;
    auto m = Start(tmp.Path(), true, notices);
    ASSERT_TRUE(ChangeUntilNoticed(tmp.Path(), notices));
    int before = notices;
    tmp.Write("sub/deeper/new.htm", "x");
    EXPECT_TRUE(WaitForNotice(notices, before)) << "a change two levels down";
    before = notices;
    QDir(QString::fromStdString(tmp.Path())).rmdir("probe0");
    EXPECT_TRUE(WaitForNotice(notices, before)) << "a folder removed";
    // A folder made while running is watched too.
    QDir(QString::fromStdString(tmp.Path())).mkpath("made");
    WaitUntil([] { return false; }, 100ms);
    before = notices;
    tmp.Write("made/in.txt", "x");
    EXPECT_TRUE(WaitForNotice(notices, before)) << "inside a folder created later";
}

TEST(DiscMonitor, WithoutSubTreeOnlyTheFolderItself) {
    TTempDir tmp;
    QDir(QString::fromStdString(tmp.Path())).mkpath("sub");
    int notices = 0;
    auto m = Start(tmp.Path(), false, notices);
    ASSERT_TRUE(ChangeUntilNoticed(tmp.Path(), notices));
    WaitUntil([] { return false; }, 100ms);
    const int before = notices;
    tmp.Write("sub/quiet.txt", "x");
    EXPECT_FALSE(WaitForNotice(notices, before, 300ms));
}

TEST(DiscMonitor, NewDirectoryWhileRunning) {
    TTempDir a, b;
    int notices = 0;
    auto m = Start(a.Path(), false, notices);
    ASSERT_TRUE(ChangeUntilNoticed(a.Path(), notices));
    m->SetDirectory(b.Path());
    EXPECT_FALSE(m->Suspended());
    ASSERT_TRUE(ChangeUntilNoticed(b.Path(), notices));
    WaitUntil([] { return false; }, 100ms);
    const int before = notices;
    a.Write("old.txt", "x");
    EXPECT_FALSE(WaitForNotice(notices, before, 300ms)) << "the old folder is no longer watched";
}

TEST(DiscMonitor, MissingFolderReportsInvalidOnceAndRetriesOnRestart) {
    TTempDir tmp;
    const std::string missing = tmp.Path() + "not-there";
    int invalid = 0, notices = 0;
    TDiscMonitorThread m;
    m.OnInvalid = [&](TDiscMonitorThread&) { ++invalid; };
    m.OnChange = [&](TDiscMonitorThread&) { ++notices; };
    m.SetDirectory(missing);
    m.Resume();
    EXPECT_TRUE(WaitUntil([&] { return invalid > 0; }, 3000ms));
    WaitUntil([] { return false; }, 200ms);
    EXPECT_EQ(invalid, 1);
    EXPECT_EQ(notices, 0);
    // Pointed at a real folder, it watches again.
    m.SetDirectory(tmp.Path());
    EXPECT_TRUE(ChangeUntilNoticed(tmp.Path(), notices));
    EXPECT_EQ(invalid, 1);
}

TEST(DiscMonitor, FreedWhileANoticeIsQueuedReturnsPromptlyAndCallsNothing) {
    TTempDir tmp;
    int notices = 0;
    auto m = Start(tmp.Path(), false, notices);
    ASSERT_TRUE(ChangeUntilNoticed(tmp.Path(), notices));
    const int before = notices;
    // A change the worker hands over while the UI thread is not serving events.
    tmp.Write("late.txt", "x");
    std::this_thread::sleep_for(200ms);
    const auto start = std::chrono::steady_clock::now();
    m.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    ProcessMessages();
    WaitUntil([] { return false; }, 100ms);
    EXPECT_EQ(notices, before);
}

TEST(DiscMonitor, NoticesArrivingTogetherAreMerged) {
    TTempDir tmp;
    int notices = 0;
    auto m = Start(tmp.Path(), false, notices);
    ASSERT_TRUE(ChangeUntilNoticed(tmp.Path(), notices));
    const int before = notices;
    for (int i = 0; i < 50; ++i) tmp.Write("f" + std::to_string(i), "x");
    std::this_thread::sleep_for(200ms);
    WaitUntil([] { return false; }, 100ms);
    EXPECT_GE(notices - before, 1);
    EXPECT_LE(notices - before, 3);
}

// Watches run out (a limit of 3 stands in for the system's): the monitor says so once, keeps
// reporting changes in the folders it does watch, and stops cleanly.
TEST(DiscMonitor, RunningOutOfWatchesIsReportedOnceAndTheWatchedFoldersStillReport) {
    TTempDir tmp;
    for (int i = 0; i < 6; ++i) QDir(QString::fromStdString(tmp.Path())).mkpath(QString("sub%1/deeper").arg(i));
    int notices = 0, limits = 0;
    auto m = std::make_unique<TDiscMonitorThread>();
    m->SetSubTree(true);
    m->SetWatchLimit(3);
    m->OnChange = [&notices](TDiscMonitorThread&) { ++notices; };
    m->OnWatchLimit = [&limits](TDiscMonitorThread&) { ++limits; };
    m->SetDirectory(tmp.Path());
    m->Resume();
    EXPECT_TRUE(WaitUntil([&] { return limits > 0; }, 3000ms));
    EXPECT_TRUE(m->WatchLimitReached());
    ASSERT_TRUE(ChangeUntilNoticed(tmp.Path(), notices)) << "the folder itself is still watched";
    // folders made later meet the limit again: no second report
    QDir(QString::fromStdString(tmp.Path())).mkpath("later/more");
    WaitUntil([] { return false; }, 200ms);
    EXPECT_EQ(limits, 1);
    const auto start = std::chrono::steady_clock::now();
    m.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}
