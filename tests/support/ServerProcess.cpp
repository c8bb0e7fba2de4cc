/*
 * Starts a test server as a child process and waits until it listens. Start picks a free loopback
 * port and fills "{PORT}" and "{CONF}" into the arguments and an optional config file. It sends
 * the child's merged output to a log file, then polls the port until it accepts, the child ends,
 * or 10 seconds pass. Output reads the tail of that log for error messages. Stop ends the child
 * and drops the config file, and Start calls it first so one object can be started again.
 */
#include "ServerProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>

namespace {
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that itself contains the
    // pattern is not scanned again and the loop ends.
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
}
sockaddr_in Loopback(int port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sa;
}
}  // namespace

int TServerProcess::FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa = Loopback(0);
    int port = 0;
    // Binding to port 0 lets the kernel pick an unused port, which getsockname reads back. The
    // result is 0 when socket, bind or getsockname fails.
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
        socklen_t len = sizeof sa;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0) port = ntohs(sa.sin_port);
    }
    if (fd >= 0) ::close(fd);
    return port;
}

bool TServerProcess::Accepts(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in sa = Loopback(port);
    // Any failed connect gives false; the socket is closed at once because only whether the
    // connection was accepted matters.
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    ::close(fd);
    return ok;
}

bool TServerProcess::Start(const std::string& program, std::vector<std::string> args, const std::string& configText) {
    Stop();
    QString exe = QString::fromStdString(program);
    // A bare program name is looked up only in these system folders.
    if (!QFileInfo(exe).isAbsolute()) exe = QStandardPaths::findExecutable(exe, {"/usr/sbin", "/usr/bin", "/sbin", "/bin"});
    if (exe.isEmpty() || !QFileInfo(exe).isExecutable()) {
        FError = program + " is not installed";
        return false;
    }
    // The port is chosen before the config file is written because both the config text and the
    // arguments need its number.
    FPort = FreePort();
    std::string portText = std::to_string(FPort);
    if (!configText.empty()) {
        std::string text = configText;
        ReplaceAll(text, "{PORT}", portText);
        FConfig = std::make_unique<QTemporaryFile>();
        if (!FConfig->open()) {
            FError = "cannot write a configuration file";
            return false;
        }
        FConfig->write(text.data(), static_cast<qint64>(text.size()));
        FConfig->flush();
        FConfigPath = FConfig->fileName().toStdString();
    }
    QStringList list;
    for (auto& a : args) {
        ReplaceAll(a, "{PORT}", portText);
        ReplaceAll(a, "{CONF}", FConfigPath);
        list << QString::fromStdString(a);
    }
    // The child writes to a file, not a pipe: a pipe that nobody drains while the test waits on
    // something else fills up and stops a chatty server (pyftpdlib logs every command).
    FLog = std::make_unique<QTemporaryFile>();
    if (!FLog->open()) {
        FError = "cannot write the server's log";
        return false;
    }
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
    // The child must not depend on the test's current folder, which an earlier test may have
    // left and removed.
    FProcess.setWorkingDirectory(QDir::tempPath());
    FProcess.setStandardOutputFile(FLog->fileName(), QIODevice::Append);
    FProcess.start(exe, list);
    if (!FProcess.waitForStarted(5000)) {
        FError = program + " did not start";
        return false;
    }
    QElapsedTimer t;
    t.start();
    // Checking the child's state on each pass makes a server that exits early fail at once with
    // its log, instead of after the full 10 s.
    while (t.elapsed() < 10000) {
        if (FProcess.state() != QProcess::Running) {
            FError = program + " ended: " + Output();
            return false;
        }
        if (Accepts(FPort)) return true;
        QThread::msleep(20);
    }
    FError = program + " does not accept on port " + portText + ": " + Output();
    Stop();
    return false;
}

std::string TServerProcess::Output() {
    if (!FLog) return {};
    QFile log(FLog->fileName());
    if (!log.open(QIODevice::ReadOnly)) return {};
    // Only the last 4000 bytes are kept, so failure messages stay short even for a server that
    // logs every command.
    return log.readAll().right(4000).toStdString();
}

void TServerProcess::Stop() {
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.terminate();  // this child only, by its process id
        if (!FProcess.waitForFinished(3000)) {
            FProcess.kill();
            FProcess.waitForFinished(3000);
        }
    }
    FConfig.reset();
    FConfigPath.clear();
}
