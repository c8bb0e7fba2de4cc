#pragma once
// pyftpdlib serving a temporary folder to one user, on 127.0.0.1.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "ServerProcess.h"

// The folder the server serves.
class TServedFolder {
public:
    std::string Path() const { return FDir.path().toStdString() + "/"; }
    std::string File(const std::string& name) const { return Path() + name; }
    void Write(const std::string& name, const std::string& bytes) const {
        QFile f(QString::fromStdString(Path() + name));
        // A file that cannot be opened is silently left unwritten, and Read likewise returns an
        // empty string.
        if (f.open(QIODevice::WriteOnly)) f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    std::string Read(const std::string& name) const {
        QFile f(QString::fromStdString(Path() + name));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }

private:
    QTemporaryDir FDir;
};

struct TFtpServer {
    static constexpr const char* User = "velmora";
    static constexpr const char* Pass = "pa55word";
    TServedFolder Root;
    TServerProcess Process;
    bool Start(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"-m", "pyftpdlib", "-i", "127.0.0.1", "-p", "{PORT}", "-w",
                                         "-d", Root.Path(), "-u", User, "-P", Pass};
        // Extra arguments come after the fixed ones, and "{PORT}" in the fixed list is filled in
        // by TServerProcess::Start.
        args.insert(args.end(), extra.begin(), extra.end());
        return Process.Start("/usr/bin/python3", args);
    }
    // "127.0.0.1:port", as a host box takes it.
    std::string HostText() const { return "127.0.0.1:" + Process.PortText(); }
};
