#pragma once
// A private session bus with a Secret Service (gnome-keyring) on it, for one test; both daemons
// are children of the test and end with the object. Ready() is false when the machine has no
// dbus-daemon or gnome-keyring-daemon.

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>


class TKeyringSession {
public:
    TKeyringSession() {
        for (const char* name : {"XDG_RUNTIME_DIR", "HOME", "DBUS_SESSION_BUS_ADDRESS"})
            if (const char* v = std::getenv(name)) FSaved.emplace_back(name, v);
            else FSaved.emplace_back(name, std::nullopt);
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty() ||
            QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty())
            return;
        ::setenv("XDG_RUNTIME_DIR", FRuntime.path().toLocal8Bit().constData(), 1);
        ::setenv("HOME", FRuntime.path().toLocal8Bit().constData(), 1);
        QProcess bus;
        bus.start("dbus-daemon", {"--session", "--fork", "--nopidfile", "--print-address=1", "--print-pid=1"});
        if (!bus.waitForFinished(10000)) return;
        QStringList lines = QString::fromLocal8Bit(bus.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        if (lines.size() < 2) return;
        FBusPid = lines[1].trimmed().toInt();
        ::setenv("DBUS_SESSION_BUS_ADDRESS", lines[0].trimmed().toLocal8Bit().constData(), 1);
        // the daemon stays in the foreground as our child, so the test ends it for sure
        FKeyring.start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
        if (!FKeyring.waitForStarted(10000)) return;
        FKeyring.write("test-password\n");
        FKeyring.waitForBytesWritten(5000);
        FKeyring.closeWriteChannel();
        for (int i = 0; i < 100 && !FReady; ++i) {
            QProcess ask;
            ask.start("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                    "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"});
            ask.waitForFinished(5000);
            FReady = ask.readAllStandardOutput().contains("boolean true");
            if (!FReady) QThread::msleep(100);
        }
    }
    ~TKeyringSession() {
        if (FKeyring.state() != QProcess::NotRunning) {
            FKeyring.terminate();
            if (!FKeyring.waitForFinished(5000)) FKeyring.kill();
            FKeyring.waitForFinished(2000);
        }
        if (FBusPid > 0) ::kill(FBusPid, SIGTERM);
        // the rest of the test program runs without the private bus again
        for (const auto& [name, value] : FSaved)
            if (value) ::setenv(name, value->c_str(), 1);
            else ::unsetenv(name);
    }
    bool Ready() const { return FReady; }

private:
    QTemporaryDir FRuntime;
    QProcess FKeyring;
    int FBusPid = 0;
    bool FReady = false;
    std::vector<std::pair<const char*, std::optional<std::string>>> FSaved;  // the environment before
};
