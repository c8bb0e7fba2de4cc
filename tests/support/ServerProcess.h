#pragma once
// A real server for a test, on 127.0.0.1 only: a free port is chosen, the program is started as a
// child process, and the fixture waits until the port accepts connections. The child, and only
// that process, is stopped when the object goes.

#include <QProcess>
#include <QTemporaryFile>
#include <memory>
#include <string>
#include <vector>

class TServerProcess {
public:
    TServerProcess() = default;
    ~TServerProcess() { Stop(); }
    TServerProcess(const TServerProcess&) = delete;
    TServerProcess& operator=(const TServerProcess&) = delete;

    // Starts program with args; each "{PORT}" in an argument or in configText becomes the chosen
    // port. With configText, it is written to a file whose path replaces "{CONF}". False (with
    // Error() saying why) when the program is missing or the port does not accept in 10 s.
    bool Start(const std::string& program, std::vector<std::string> args, const std::string& configText = {});
    void Stop();
    int Port() const { return FPort; }
    std::string PortText() const { return std::to_string(FPort); }
    const std::string& Error() const { return FError; }
    // The end of what the child wrote so far (for failure messages).
    std::string Output();

    // A TCP port on 127.0.0.1 that nothing listens on at the moment of the call.
    static int FreePort();
    // True when a connection to 127.0.0.1:port is accepted.
    static bool Accepts(int port);

private:
    QProcess FProcess;
    int FPort = 0;
    std::string FError;
    std::unique_ptr<QTemporaryFile> FConfig;
    std::unique_ptr<QTemporaryFile> FLog;  // what the child writes
    std::string FConfigPath;
};
