#pragma once
// pyftpdlib serving a temporary folder to one user, on 127.0.0.1.

#include <string>
#include <vector>

#include "ServerProcess.h"
#include "TestUtil.h"
#include "net/FtpCli.h"

struct TFtpServer {
    static constexpr const char* User = "velmora";
    static constexpr const char* Pass = "pa55word";
    TTempDir Root;
    TServerProcess Process;
    bool Start(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"-m", "pyftpdlib", "-i", "127.0.0.1", "-p", "{PORT}", "-w",
                                         "-d", Root.Path(), "-u", User, "-P", Pass};
        args.insert(args.end(), extra.begin(), extra.end());
        return Process.Start("/usr/bin/python3", args);
    }
    void LogIn(TFtpClient& c) {
        c.HostName = "127.0.0.1";
        c.Port = Process.PortText();
        c.UserName = User;
        c.PassWord = Pass;
    }
    // "127.0.0.1:port", as a host box takes it.
    std::string HostText() const { return "127.0.0.1:" + Process.PortText(); }
};
