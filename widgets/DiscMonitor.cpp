/*
 * Watches a folder, and optionally every folder below it, with inotify on a worker thread. It
 * reports changes, loss of the folder and reaching the watch limit to the UI thread through
 * OnChange, OnInvalid and OnWatchLimit. The setters store under FLock and, unless suspended, ask
 * for a restart. Requests are bits OR'd into FRequests, and an eventfd wakes the worker's poll.
 * After each restart the worker reads the settings again and builds a fresh watch set. HandOff
 * lets at most one notice of each kind wait in the UI queue.
 */
#include "DiscMonitor.h"

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <unordered_map>
#include <vector>

#include "platform/Messages.h"

// Name filters map to create, delete and move events, attribute filters to IN_ATTRIB, and size or
// last-write filters to modify and close-write. Other bits add nothing, and with none the mask is
// 0, so only the folder's own removal is noticed.
uint32_t InotifyMaskForFilters(uint32_t filters) {
    uint32_t mask = 0;
    if (filters & (FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME))
        mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    if (filters & FILE_NOTIFY_CHANGE_ATTRIBUTES) mask |= IN_ATTRIB;
    if (filters & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE)) mask |= IN_MODIFY | IN_CLOSE_WRITE;
    return mask;
}

TDiscMonitorThread::TDiscMonitorThread(QObject* parent) : QObject(parent) {
    // If eventfd fails, FWakeFd stays negative and Resume never starts the worker.
    FWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

TDiscMonitorThread::~TDiscMonitorThread() {
    // Handlers are cleared first so no new notice reaches them. The worker must be joined before
    // its wake descriptor is closed.
    OnChange = nullptr;
    OnInvalid = nullptr;
    OnWatchLimit = nullptr;
    Signal(SigStop);
    if (FWorker.joinable()) FWorker.join();
    if (FWakeFd >= 0) close(FWakeFd);
}

std::string TDiscMonitorThread::Directory() const {
    std::lock_guard<std::mutex> g(FLock);
    return FDirectory;
}

uint32_t TDiscMonitorThread::Filters() const {
    std::lock_guard<std::mutex> g(FLock);
    return FFilters;
}

bool TDiscMonitorThread::SubTree() const {
    std::lock_guard<std::mutex> g(FLock);
    return FSubTree;
}

void TDiscMonitorThread::SetDirectory(const std::string& dir) {
    {
        std::lock_guard<std::mutex> g(FLock);
        if (FDirectory == dir) return;
        FDirectory = dir;
    }
    if (!Suspended()) Signal(SigRestart);
}

void TDiscMonitorThread::SetFilters(uint32_t filters) {
    {
        std::lock_guard<std::mutex> g(FLock);
        if (FFilters == filters) return;
        FFilters = filters;
    }
    if (!Suspended()) Signal(SigRestart);
}

void TDiscMonitorThread::SetSubTree(bool v) {
    {
        std::lock_guard<std::mutex> g(FLock);
        if (FSubTree == v) return;
        FSubTree = v;
    }
    if (!Suspended()) Signal(SigRestart);
}

void TDiscMonitorThread::Resume() {
    // A second call does nothing while a worker exists.
    if (!FWorker.joinable() && FWakeFd >= 0) FWorker = std::thread([this] { Execute(); });
}

void TDiscMonitorThread::Signal(uint64_t what) {
    // Bits accumulate, so several requests sent before the worker wakes are all seen. The eventfd
    // counter itself is ignored.
    FRequests.fetch_or(what);
    const uint64_t one = 1;
    if (FWakeFd >= 0) {
        [[maybe_unused]] const ssize_t n = write(FWakeFd, &one, sizeof one);
    }
}

void TDiscMonitorThread::HandOff(std::atomic<bool>& pending,
                                 std::function<void(TDiscMonitorThread&)> TDiscMonitorThread::*event) {
    if (pending.exchange(true)) return;   // the queued notice covers this one too
    PostToUiThread(
        [this, &pending, event] {
            // Cleared before the handler runs, so a change during the handler queues a new notice.
            pending = false;
            // A copy: the handler may free this monitor.
            auto handler = this->*event;
            if (handler) handler(*this);
        },
        this);
}

namespace {

// One inotify instance with its watches: the root folder and, with subtree watching, every
// folder below it (symbolic links are not followed).
struct TWatchSet {
    int Fd = -1;
    int RootWd = -1;
    uint32_t Mask = 0;
    bool LimitHit = false;
    size_t Cap = 0;   // at most this many watches (0: the system's limit only)
    std::unordered_map<int, std::string> Paths;

    ~TWatchSet() {
        if (Fd >= 0) close(Fd);
    }

    // Reaching Cap is reported with ENOSPC, like the system limit, so callers treat both the same
    // way.
    int Add(const std::string& path) {
        if (Cap && Paths.size() >= Cap) {
            LimitHit = true;
            errno = ENOSPC;
            return -1;
        }
        const int wd = inotify_add_watch(Fd, path.c_str(), Mask | IN_ONLYDIR | IN_DONT_FOLLOW);
        if (wd >= 0) Paths[wd] = path;
        else if (errno == ENOSPC) LimitHit = true;
        return wd;
    }

    // Walks depth first with an explicit stack. It adds watches for the folders below path but not
    // for path itself. Folders that cannot be opened are skipped.
    void AddTree(const std::string& path) {
        std::vector<std::string> todo{path};
        while (!todo.empty() && !LimitHit) {
            const std::string dir = todo.back();
            todo.pop_back();
            DIR* d = opendir(dir.c_str());
            if (!d) continue;
            while (dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name == "." || name == "..") continue;
                const std::string sub = dir + "/" + name;
                struct stat st {};
                // For DT_UNKNOWN, lstat decides, so a symbolic link to a folder is not treated as
                // a folder.
                if (e->d_type == DT_DIR || (e->d_type == DT_UNKNOWN && lstat(sub.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
                    // A failure other than the limit, such as a denied permission, still descends
                    // into the folder.
                    if (Add(sub) < 0 && LimitHit) break;
                    todo.push_back(sub);
                }
            }
            closedir(d);
        }
    }
};

}  // namespace

void TDiscMonitorThread::Execute() {
    bool stop = false;
    while (!stop) {
        std::string dir;
        uint32_t filters;
        bool subTree;
        {
            std::lock_guard<std::mutex> g(FLock);
            dir = FDirectory;
            filters = FFilters;
            subTree = FSubTree;
        }
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        const uint32_t report = InotifyMaskForFilters(filters);
        TWatchSet watches;
        // With subtree watching, create and move-in events are watched even when the filters omit
        // them, so new subfolders can get watches. They are reported as changes only if report
        // includes them.
        watches.Mask = report | IN_DELETE_SELF | IN_MOVE_SELF | (subTree ? IN_CREATE | IN_MOVED_TO : 0);
        watches.Cap = FWatchLimit;
        watches.Fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // An empty folder name or a failed root watch leaves RootWd at -1, which is reported as
        // invalid below.
        if (watches.Fd >= 0 && !dir.empty()) watches.RootWd = watches.Add(dir);
        if (watches.RootWd >= 0 && subTree) watches.AddTree(dir);
        // The exchange lets only the first limit hit post a notice while FLimitReached stays set.
        if (watches.LimitHit && !FLimitReached.exchange(true)) HandOff(FLimitPending, &TDiscMonitorThread::OnWatchLimit);
        if (watches.RootWd < 0) HandOff(FInvalidPending, &TDiscMonitorThread::OnInvalid);

        bool reopen = false;
        while (!stop && !reopen) {
            // poll ignores a negative descriptor, so without a root watch only wake requests are
            // awaited.
            pollfd fds[2] = {{FWakeFd, POLLIN, 0}, {watches.RootWd >= 0 ? watches.Fd : -1, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                stop = true;
                break;
            }
            // Wake requests are handled first; waiting inotify events are read on the next pass.
            // Stop wins over restart.
            if (fds[0].revents & POLLIN) {
                uint64_t count;
                [[maybe_unused]] auto n = read(FWakeFd, &count, sizeof count);
                const uint64_t req = FRequests.exchange(0);
                if (req & SigStop) stop = true;
                else if (req & SigRestart) reopen = true;
                continue;
            }
            if (!(fds[1].revents & POLLIN)) continue;
            alignas(inotify_event) char buf[8192];
            const ssize_t len = read(watches.Fd, buf, sizeof buf);
            if (len <= 0) continue;
            bool changed = false, rootGone = false;
            for (ssize_t off = 0; off < len;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
                // Events vary in length: each is a fixed header followed by ev->len bytes of name.
                off += ssize_t(sizeof(inotify_event) + ev->len);
                // A queue overflow means events were lost, so it is reported as a change.
                if (ev->mask & IN_Q_OVERFLOW) changed = true;
                if (ev->mask & report) changed = true;
                if (ev->wd == watches.RootWd && (ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))) {
                    rootGone = true;
                    changed = true;
                }
                // A folder created or moved in may already hold subfolders, so its whole tree is
                // added, not just the folder itself.
                if (subTree && (ev->mask & IN_ISDIR) && (ev->mask & (IN_CREATE | IN_MOVED_TO)) && ev->len > 0) {
                    auto it = watches.Paths.find(ev->wd);
                    if (it != watches.Paths.end()) {
                        const std::string sub = it->second + "/" + ev->name;
                        if (watches.Add(sub) >= 0) watches.AddTree(sub);
                        if (watches.LimitHit && !FLimitReached.exchange(true))
                            HandOff(FLimitPending, &TDiscMonitorThread::OnWatchLimit);
                    }
                }
                // IN_IGNORED means the system dropped that watch, so its path is forgotten.
                if (ev->mask & IN_IGNORED) watches.Paths.erase(ev->wd);
            }
            if (changed) HandOff(FChangePending, &TDiscMonitorThread::OnChange);
            if (rootGone) {
                // The folder itself went away: it can no longer be watched until a restart.
                watches.RootWd = -1;
                HandOff(FInvalidPending, &TDiscMonitorThread::OnInvalid);
            }
        }
    }
}
