#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <cstdlib>

#include "TestUtil.h"
#include "platform/SecretStore.h"
#include "platform/SysUtils.h"
#include "platform/Win1252.h"

namespace {
// A private session bus with a Secret Service on it, for one test; ended with the test.
class TKeyringSession {
public:
    TKeyringSession() {
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty() ||
            QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty())
            return;
        ::setenv("XDG_RUNTIME_DIR", ExcludeTrailingPathDelimiter(FRuntime.Path()).c_str(), 1);
        ::setenv("HOME", ExcludeTrailingPathDelimiter(FRuntime.Path()).c_str(), 1);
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
    }
    bool Ready() const { return FReady; }

private:
    TTempDir FRuntime;
    QProcess FKeyring;
    int FBusPid = 0;
    bool FReady = false;
};
}  // namespace

TEST(SecretStore, WithoutAKeyringASecretLastsForThisRunOnly) {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    TSecretStore::Reset();
    EXPECT_FALSE(TSecretStore::KeyringAvailable());
    EXPECT_FALSE(TSecretStore::Write("ftp/site", "s3cret"));
    EXPECT_EQ(TSecretStore::Read("ftp/site"), "s3cret");
    TSecretStore::Reset();  // as a new run
    EXPECT_EQ(TSecretStore::Read("ftp/site"), "");
}

TEST(SecretStore, WithAKeyringTheSecretIsKeptThere) {
    TKeyringSession session;
    if (!session.Ready()) GTEST_SKIP() << "no session bus or keyring daemon on this machine";
    TSecretStore::Reset();
    ASSERT_TRUE(TSecretStore::KeyringAvailable());
    EXPECT_TRUE(TSecretStore::Write("ftp/site", "caf\xE9 pass"));
    TSecretStore::Reset();  // forget the run's copy: the keyring must answer
    EXPECT_EQ(TSecretStore::Read("ftp/site"), "caf\xE9 pass");
    TSecretStore::Remove("ftp/site");
    EXPECT_EQ(TSecretStore::Read("ftp/site"), "");
}
