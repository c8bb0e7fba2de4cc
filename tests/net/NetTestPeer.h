#pragma once
// A scripted peer for the network tests: a socket listening on 127.0.0.1 that takes one
// connection at a time and lets the test answer what arrives (or echo it).

#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QTimer>
#include <gtest/gtest.h>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "net/NetSocket.h"
#include "platform/EventLoop.h"

inline std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

// Compares large byte strings without printing them.
inline testing::AssertionResult SameBytes(const std::string& got, const std::string& want) {
    if (got == want) return testing::AssertionSuccess();
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    return testing::AssertionFailure() << "got " << got.size() << " bytes, want " << want.size()
                                       << ", first difference at " << i;
}

// Runs the event loop until cond() holds; false after the time limit.
inline bool WaitFor(const std::function<bool()>& cond, int ms = 5000) {
    return WaitUntil(cond, std::chrono::milliseconds(ms));
}

// Descriptors the process holds open (to show that nothing leaks).
inline int OpenDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

class TTestPeer {
public:
    // Called after bytes arrived; Received holds everything not yet taken by the test.
    std::function<void(TTestPeer&)> OnReceive;
    // Called when a connection has been taken (a server's greeting goes here).
    std::function<void(TTestPeer&)> OnAccept;
    std::string Received;
    bool Closed = false;
    int Accepted = 0;
    std::unique_ptr<TNetSocket> Conn;

    TTestPeer() {
        FListener.SetAddr("127.0.0.1");
        FListener.SetPort("0");
        FListener.OnSessionAvailable = [this](TCustomNetSocket*, uint16_t) {
            int h = FListener.Accept();
            if (h < 0) return;
            Conn = std::make_unique<TNetSocket>();
            Conn->OnDataAvailable = [this](TCustomNetSocket* s, uint16_t) {
                Received += s->ReceiveStr();
                if (OnReceive) OnReceive(*this);
            };
            Conn->OnSessionClosed = [this](TCustomNetSocket*, uint16_t) { Closed = true; };
            Conn->Dup(h);
            int one = 1;
            setsockopt(Conn->HSocket(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            Closed = false;
            ++Accepted;
            if (OnAccept) OnAccept(*this);
        };
        FListener.Listen();
    }
    int Port() {
        std::string a;
        int p = 0;
        FListener.GetSockName(a, p);
        return p;
    }
    std::string PortText() { return std::to_string(Port()); }
    void Send(const std::string& bytes) {
        if (Conn) Conn->SendStr(bytes);
    }
    // Sends one byte per event-loop turn, a few milliseconds apart, so each arrives on its own.
    void SendSlowly(const std::string& bytes, int intervalMs = 3) {
        for (char c : bytes) {
            Send(std::string(1, c));
            QTimer t;
            t.setSingleShot(true);
            t.start(intervalMs);
            WaitFor([&] { return !t.isActive(); });
        }
    }
    // Answers every byte with itself.
    void Echo() {
        OnReceive = [](TTestPeer& p) {
            p.Send(p.Received);
            p.Received.clear();
        };
    }
    // Cuts the connection with a reset (linger on, time-out 0).
    void Reset() {
        if (!Conn) return;
        Conn->LingerOnOff = wsLingerOn;
        Conn->LingerTimeout = 0;
        linger l{1, 0};
        setsockopt(Conn->HSocket(), SOL_SOCKET, SO_LINGER, &l, sizeof l);
        Conn->Abort();
    }

private:
    TNetSocket FListener;
};
