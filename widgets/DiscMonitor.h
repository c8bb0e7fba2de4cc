#pragma once
// Watches one folder (and, with SubTree, every folder below it) on a worker thread and tells
// the UI thread when something in it changed. The worker never touches a widget and never
// waits for the UI thread: a notice is posted, and notices that arrive before the UI thread has
// run the last one are merged into it. Freeing the monitor stops the worker promptly; a notice
// still queued is then dropped.

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// Change filter bits: 1 file names, 2 folder names (created, deleted, moved), 4 attributes,
// 8 size and 0x10 last write (contents modified).
constexpr uint32_t FILE_NOTIFY_CHANGE_FILE_NAME = 0x1;
constexpr uint32_t FILE_NOTIFY_CHANGE_DIR_NAME = 0x2;
constexpr uint32_t FILE_NOTIFY_CHANGE_ATTRIBUTES = 0x4;
constexpr uint32_t FILE_NOTIFY_CHANGE_SIZE = 0x8;
constexpr uint32_t FILE_NOTIFY_CHANGE_LAST_WRITE = 0x10;

// The inotify event mask for a change filter.
uint32_t InotifyMaskForFilters(uint32_t filters);

class TDiscMonitorThread : public QObject {
    Q_OBJECT
public:
    // Created suspended: nothing is watched until Resume.
    explicit TDiscMonitorThread(QObject* parent = nullptr);
    // Stops the worker and waits for it (never long: the worker blocks only in poll()); a
    // notice not yet delivered is dropped and no handler is called.
    ~TDiscMonitorThread() override;

    // Setters take effect at once on a running worker (it re-opens its watches).
    std::string Directory() const;
    void SetDirectory(const std::string& dir);
    uint32_t Filters() const;
    void SetFilters(uint32_t filters);
    bool SubTree() const;
    void SetSubTree(bool v);

    void Resume();
    bool Suspended() const { return !FWorker.joinable(); }
    // True once some subfolder could not be watched because the system's watch limit was met.
    bool WatchLimitReached() const { return FLimitReached; }
    // At most this many watches for this monitor, the folder's own included (0: only the
    // system's limit); a monitor meeting it behaves as one meeting the system's limit. Takes
    // effect at the next (re)start of the watches.
    void SetWatchLimit(size_t n) { FWatchLimit = n; }

    // Called on the UI thread.
    std::function<void(TDiscMonitorThread&)> OnChange;
    std::function<void(TDiscMonitorThread&)> OnInvalid;      // the folder cannot be watched
    std::function<void(TDiscMonitorThread&)> OnWatchLimit;   // once: subfolders left unwatched

private:
    enum : uint64_t { SigRestart = 1, SigStop = 2 };
    void Signal(uint64_t what);
    void Execute();
    void HandOff(std::atomic<bool>& pending, std::function<void(TDiscMonitorThread&)> TDiscMonitorThread::*event);

    mutable std::mutex FLock;        // guards the three settings below
    std::string FDirectory;
    uint32_t FFilters = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME;
    bool FSubTree = false;

    int FWakeFd = -1;                // eventfd: stop and restart requests
    std::atomic<uint64_t> FRequests{0};   // SigRestart | SigStop bits not yet handled
    std::atomic<bool> FChangePending{false};   // a change notice is queued for the UI thread
    std::atomic<bool> FInvalidPending{false};
    std::atomic<bool> FLimitPending{false};
    std::atomic<bool> FLimitReached{false};
    std::atomic<size_t> FWatchLimit{0};
    std::thread FWorker;
};
