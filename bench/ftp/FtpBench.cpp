// FTP speed on loopback against pyftpdlib, side by side with the command-line peers in one run:
// RETR and STOR of one large file (MB/s, ours and curl's) and uploading many small files in one
// session (ms per file, ours and lftp's mput). Ours runs with the transfer block sizes of the
// engine (2,048-byte reads, 1,514-byte send blocks) and with 64 KB blocks, to show what larger
// blocks give.
//
// By hand, in a Release build, for the real figures (200 MB, 500 files):
//   VELMORA_BENCH_FULL=1 build/release/bench/bench_ftp
// Without VELMORA_BENCH_FULL the sizes are small, for the brief run under the sanitizers.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <map>
#include <random>
#include <string>

#include "ServerProcess.h"
#include "net/FtpCli.h"

namespace {

bool Full() { return std::getenv("VELMORA_BENCH_FULL") != nullptr; }
int64_t BigSize() { return Full() ? 200ll * 1024 * 1024 : 2ll * 1024 * 1024; }
int SmallFiles() { return Full() ? 500 : 20; }
const char* kUser = "bench";
const char* kPass = "b3nch";

struct TRow {
    double Value = 0;
    std::string Unit;
};
std::map<std::string, TRow>& Rows() {
    static std::map<std::string, TRow> rows;
    return rows;
}

// One server and its folders for the whole run.
struct TSetup {
    QTemporaryDir ServerRoot, Local;
    TServerProcess Server;
    std::string Error;
    std::string Root() const { return ServerRoot.path().toStdString() + "/"; }
    std::string LocalDir() const { return Local.path().toStdString() + "/"; }

    TSetup() {
        if (!Server.Start("/usr/bin/python3", {"-m", "pyftpdlib", "-i", "127.0.0.1", "-p", "{PORT}", "-w", "-d",
                                               Root(), "-u", kUser, "-P", kPass})) {
            Error = Server.Error();
            return;
        }
        // The large file, random bytes, on both sides.
        std::mt19937_64 gen(5);
        QFile a(QString::fromStdString(Root() + "big.bin")), b(QString::fromStdString(LocalDir() + "big.bin"));
        a.open(QIODevice::WriteOnly);
        b.open(QIODevice::WriteOnly);
        std::string block(1 << 20, '\0');
        for (int64_t done = 0; done < BigSize(); done += static_cast<int64_t>(block.size())) {
            for (size_t i = 0; i < block.size(); i += 8) {
                uint64_t v = gen();
                std::memcpy(&block[i], &v, 8);
            }
            a.write(block.data(), static_cast<qint64>(block.size()));
            b.write(block.data(), static_cast<qint64>(block.size()));
        }
        // The small files: a few kilobytes of text each, as pages of a site.
        QDir().mkpath(QString::fromStdString(LocalDir() + "site"));
        for (int i = 0; i < SmallFiles(); ++i) {
            QFile f(QString::fromStdString(LocalDir() + "site/page" + std::to_string(i) + ".html"));
            f.open(QIODevice::WriteOnly);
            std::string page = "<html><body><p>page " + std::to_string(i) + "</p>" + std::string(2000 + i, 'x') + "</body></html>\n";
            f.write(page.data(), static_cast<qint64>(page.size()));
        }
    }
    std::string Url(const std::string& file) const {
        return "ftp://" + std::string(kUser) + ":" + kPass + "@127.0.0.1:" + Server.PortText() + "/" + file;
    }
};

std::unique_ptr<TSetup>& SetupPtr() {
    static std::unique_ptr<TSetup> s;
    return s;
}
TSetup& Setup() {
    if (!SetupPtr()) SetupPtr() = std::make_unique<TSetup>();
    return *SetupPtr();
}

bool Login(TFtpClient& c) {
    c.HostName = "127.0.0.1";
    c.Port = Setup().Server.PortText();
    c.UserName = kUser;
    c.PassWord = kPass;
    c.Passive = true;
    c.Timeout = 60;
    return c.Connect() && c.TypeSet();
}

bool RunPeer(const QString& program, const QStringList& args) {
    QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty()) return false;
    QProcess p;
    p.start(exe, args);
    const bool finished = p.waitForFinished(120000);
    if (!finished) {
        p.kill();  // this peer only
        p.waitForFinished(5000);
    }
    const bool ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok)
        std::fprintf(stderr, "%s %s:\n%s%s\n", qPrintable(program), finished ? "failed" : "stopped after 2 minutes",
                     p.readAllStandardOutput().right(2000).constData(), p.readAllStandardError().right(2000).constData());
    return ok;
}

void Report(benchmark::State& state, const std::string& row, double value, const char* unit) {
    state.counters[unit] = value;
    Rows()[row] = {value, unit};
}

// ---- one large file

// range(0): 0 fetches the file (RETR), 1 sends it (STOR); range(1): the block size.
void BM_BigFileOurs(benchmark::State& state) {
    TSetup& s = Setup();
    if (!s.Error.empty()) return state.SkipWithError(s.Error.c_str());
    const bool up = state.range(0) != 0;
    const int block = static_cast<int>(state.range(1));
    for (auto _ : state) {
        TFtpClient c;
        if (!Login(c)) return state.SkipWithError("log-in failed");
        c.RcvBlockSize = block;
        c.SndBlockSize = block;
        c.HostFileName = up ? "up.bin" : "big.bin";
        c.LocalFileName = s.LocalDir() + (up ? "big.bin" : "down.bin");
        QElapsedTimer t;
        t.start();
        if (!(up ? c.Put() : c.Get())) return state.SkipWithError(c.ErrorMessage().c_str());
        double secs = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(secs);
        Report(state, std::string(up ? "STOR" : "RETR") + " ours, " + std::to_string(block) + "-byte blocks",
               BigSize() / 1e6 / secs, "MB/s");
        c.Quit();
    }
}

void BM_BigFileCurl(benchmark::State& state) {
    TSetup& s = Setup();
    if (!s.Error.empty()) return state.SkipWithError(s.Error.c_str());
    const bool up = state.range(0) != 0;
    QStringList args = {"-s", "-S"};
    if (up) args << "-T" << QString::fromStdString(s.LocalDir() + "big.bin") << QString::fromStdString(s.Url("curl-up.bin"));
    else args << "-o" << QString::fromStdString(s.LocalDir() + "curl-down.bin") << QString::fromStdString(s.Url("big.bin"));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!RunPeer("curl", args)) return state.SkipWithError("curl failed or is missing");
        double secs = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(secs);
        Report(state, std::string(up ? "STOR" : "RETR") + " curl", BigSize() / 1e6 / secs, "MB/s");
    }
}

// ---- many small files in one session (log-in included)

void BM_SmallFilesOurs(benchmark::State& state) {
    TSetup& s = Setup();
    if (!s.Error.empty()) return state.SkipWithError(s.Error.c_str());
    QDir().mkpath(QString::fromStdString(s.Root() + "ours"));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        TFtpClient c;
        if (!Login(c)) return state.SkipWithError("log-in failed");
        c.HostDirName = "ours";
        if (!c.Cwd()) return state.SkipWithError("CWD failed");
        for (int i = 0; i < SmallFiles(); ++i) {
            c.HostFileName = "page" + std::to_string(i) + ".html";
            c.LocalFileName = s.LocalDir() + "site/" + c.HostFileName;
            if (!c.Put()) return state.SkipWithError(c.ErrorMessage().c_str());
        }
        c.Quit();
        double secs = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(secs);
        Report(state, "small files ours", secs * 1000 / SmallFiles(), "ms/file");
    }
}

void BM_SmallFilesLftp(benchmark::State& state) {
    TSetup& s = Setup();
    if (!s.Error.empty()) return state.SkipWithError(s.Error.c_str());
    QDir().mkpath(QString::fromStdString(s.Root() + "lftp"));
    for (auto _ : state) {
        QString script = QString("set ftp:ssl-allow no; set ftp:passive-mode on; set net:max-retries 1; set xfer:log no; "
                                 "set cmd:fail-exit yes; lcd %1; cd lftp; mput *.html; quit")
                             .arg(QString::fromStdString(s.LocalDir() + "site"));
        QElapsedTimer t;
        t.start();
        if (!RunPeer("lftp", {"-u", QString("%1,%2").arg(kUser, kPass), "-p", QString::fromStdString(s.Server.PortText()),
                              "-e", script, "127.0.0.1"}))
            return state.SkipWithError("lftp failed or is missing");
        double secs = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(secs);
        Report(state, "small files lftp mput", secs * 1000 / SmallFiles(), "ms/file");
    }
}

// The engine's own sizes (2,048-byte reads, 1,514-byte send blocks) and 64 KB blocks.
BENCHMARK(BM_BigFileCurl)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BigFileOurs)->Args({0, 2048})->Args({0, 65536})->Args({1, 1514})->Args({1, 65536})
    ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallFilesLftp)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallFilesOurs)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetupPtr().reset();  // the server stops while the application object still stands
    std::printf("\n%.0f MB file, %d small files, pyftpdlib on 127.0.0.1, passive mode\n", BigSize() / 1e6 / 1.048576,
                SmallFiles());
    for (const auto& [name, row] : Rows()) std::printf("  %-34s %10.3f %s\n", name.c_str(), row.Value, row.Unit.c_str());
    return 0;
}
