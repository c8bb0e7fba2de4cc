// The socket component against in-test peers and real SOCKS proxies on 127.0.0.1.

#include "net/NetSocket.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "NetTestPeer.h"
#include "ServerProcess.h"

namespace {

// A client socket that records its events in order.
struct TRecorder {
    // The flags and codes keep the last event of each kind; Events keeps their order.
    TNetSocket Sock;
    std::vector<std::string> Events;
    std::string Data;
    bool Connected = false, Closed = false;
    int ConnectError = -1, CloseError = -1;

    TRecorder() {
        Sock.OnSessionConnected = [this](TCustomNetSocket*, uint16_t e) {
            Events.push_back("connected " + std::to_string(e));
            Connected = true;
            ConnectError = e;
        };
        Sock.OnDataAvailable = [this](TCustomNetSocket* s, uint16_t) {
            // ReceiveStr takes what is buffered; consecutive data events merge into one "data"
            // entry, so the event order does not depend on how the bytes were split.
            std::string got = s->ReceiveStr();
            if (!got.empty()) {
                Data += got;
                if (Events.empty() || Events.back() != "data") Events.push_back("data");
            }
        };
        Sock.OnSessionClosed = [this](TCustomNetSocket*, uint16_t e) {
            Events.push_back("closed " + std::to_string(e));
            Closed = true;
            CloseError = e;
        };
    }
    void ConnectTo(const std::string& port, const std::string& addr = "127.0.0.1") {
        // Address, port and protocol are set before Connect, as a connected socket refuses changes
        // to them.
        Sock.SetAddr(addr);
        Sock.SetPort(port);
        Sock.SetProto("tcp");
        Sock.Connect();
    }
};

// A client connected to an in-test peer.
class NetSocketPairTest : public ::testing::Test {
protected:
    void SetUp() override {
        c.ConnectTo(peer.PortText());
        // Waits until the client reports connected and the peer has accepted.
        ASSERT_TRUE(WaitFor([&] { return c.Connected && peer.Conn; }));
        ASSERT_EQ(c.ConnectError, 0);
    }
    TTestPeer peer;
    TRecorder c;
};

TEST(NetSocketTest, ErrorNumbersAndTexts) {
    struct Row {
        int err, wsa;
        const char* text;
    } rows[] = {
        {EAGAIN, 10035, "Operation would block"},   {ENOTCONN, 10057, "Socket is not connected"},
        {ECONNREFUSED, 10061, "Connection refused"}, {ECONNRESET, 10054, "Connection reset by peer"},
        {ETIMEDOUT, 10060, "Connection timed out"},  {EADDRINUSE, 10048, "Address already in use"},
        {EPIPE, 10054, "Connection reset by peer"},
    };
    for (const auto& r : rows) {
        // Errno values map to WSA-style numbers, EPIPE and ECONNRESET both to 10054; 12345 is
        // outside the table and gets "Not a WinSock error".
        EXPECT_EQ(WSAErrorFromErrno(r.err), r.wsa) << r.text;
        EXPECT_EQ(SocketErrorDesc(r.wsa), r.text);
    }
    EXPECT_EQ(SocketErrorDesc(0), "No Error");
    EXPECT_EQ(SocketErrorDesc(11001), "Host not found");
    EXPECT_EQ(SocketErrorDesc(12345), "Not a WinSock error");
}

TEST(NetSocketTest, SendQueueBlocksHoldOneFrameEach) {
    TBuffer b(0);
    // A size of 0 gets 1514; writing 2000 bytes takes 1514 and a full block takes 0 more.
    EXPECT_EQ(b.BufSize(), 1514);
    std::string big(2000, 'x');
    EXPECT_EQ(b.Write(big.data(), 2000), 1514);
    EXPECT_EQ(b.Write(big.data(), 1), 0);
    int len = 0;
    b.Remove(1000);
    EXPECT_NE(b.Peek(len), nullptr);
    // After removing 1000 of 1514, Peek gives the remaining 514.
    EXPECT_EQ(len, 514);
    b.SetBufSize(100);  // keeps the unsent bytes
    b.Peek(len);
    EXPECT_EQ(len, 514);
    b.Remove(514);
    EXPECT_EQ(b.Peek(len), nullptr);
    // Once all bytes are removed Peek returns null and the write count is 0.
    EXPECT_EQ(b.WrCount, 0);
}

TEST(NetSocketTest, MisuseIsReportedWithItsText) {
    TNetSocket s;
    // Not connected: -1 and 10057 through OnError.
    int errors = 0;
    s.OnError = [&](TCustomNetSocket*) { ++errors; };
    // Sending while unconnected returns -1, sets 10057 (the ENOTCONN number) and calls OnError
    // once.
    EXPECT_EQ(s.SendStr("x"), -1);
    EXPECT_EQ(s.LastError(), 10057);
    EXPECT_EQ(errors, 1);
    s.OnError = nullptr;
    try {
        // With neither port nor address set, the port is checked first.
        s.Connect();
        FAIL() << "no exception";
    } catch (const ESocketException& e) {
        EXPECT_EQ(e.Message, "Connect: No Port Specified");
    }
    s.SetPort("1");
    try {
        s.Connect();
        FAIL() << "no exception";
    } catch (const ESocketException& e) {
        EXPECT_EQ(e.Message, "Connect: No IP Address Specified");
    }
    try {
        s.SetSendFlags(7);
        FAIL();
    } catch (const ESocketException& e) {
        EXPECT_EQ(e.Message, "Invalid SendFlags");
    }
    try {
        s.SetSocksLevel("6");
        FAIL();
    } catch (const ESocketException& e) {
        EXPECT_EQ(e.Message, "Invalid socks level. Must be 4, 4A or 5.");
    }
    s.SetSocksLevel("4a");
    // A lower-case level is accepted and kept in capitals.
    EXPECT_EQ(s.SocksLevel(), "4A");
}

TEST_F(NetSocketPairTest, ConnectedSocketRefusesSettingChangesAndCloseClearsThem) {
    EXPECT_EQ(c.Sock.State(), wsConnected);
    EXPECT_EQ(c.Sock.GetPeerAddr(), "127.0.0.1");
    EXPECT_NE(c.Sock.GetXPort(), "error");
    struct Row {
        std::function<void()> set;
        const char* text;
    } rows[] = {
        {[&] { c.Sock.SetPort("1"); }, "Cannot change Port if not closed"},
        {[&] { c.Sock.SetAddr("127.0.0.2"); }, "Cannot change Addr if not closed"},
        {[&] { c.Sock.SetProto("udp"); }, "Cannot change Proto if not closed"},
        {[&] { c.Sock.SetLocalPort("5"); }, "Cannot change LocalPort if not closed"},
        {[&] { c.Sock.SetSocksServer("127.0.0.1"); }, "Can't change socks server if not closed"},
        {[&] { c.Sock.Connect(); }, "Connect: Socket already in use"},
    };
    // Each setter and Connect throw with their own text while connected.
    for (const auto& r : rows) {
        try {
            r.set();
            ADD_FAILURE() << "no exception for " << r.text;
        } catch (const ESocketException& e) {
            EXPECT_EQ(e.Message, r.text);
        }
    }
    c.Sock.Close();
    EXPECT_EQ(c.Sock.State(), wsClosed);
    // Close clears port and address, so the next Connect throws.
    EXPECT_EQ(c.Sock.Port(), "");
    EXPECT_EQ(c.Sock.Addr(), "");
    EXPECT_THROW(c.Sock.Connect(), ESocketException);
}

TEST(NetSocketTest, RefusedConnectGivesConnectedWithErrorThenClosed) {
    TRecorder c;
    c.ConnectTo(std::to_string(TServerProcess::FreePort()));
    ASSERT_TRUE(WaitFor([&] { return c.Closed; }));
    ASSERT_EQ(c.Events.size(), 2u);
    // A refused connect reports connected with 10061 and then closed with the same code, with no
    // data event between.
    EXPECT_EQ(c.Events[0], "connected 10061");
    EXPECT_EQ(c.Events[1], "closed 10061");
    EXPECT_EQ(c.Sock.State(), wsClosed);
}

TEST_F(NetSocketPairTest, DataSentWithTheCloseArrivesBeforeSessionClosed) {
    std::string payload(100000, '\0');
    // Byte i is i * 7 modulo 256, so bytes lost or reordered change the result.
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7);
    peer.Send(payload);
    peer.Conn->Flush();
    peer.Conn->Close();
    ASSERT_TRUE(WaitFor([&] { return c.Closed; }));
    EXPECT_EQ(c.Data, payload);
    ASSERT_GE(c.Events.size(), 3u);
    // Events[0] is "connected 0", so the data comes next and the close is the last event.
    EXPECT_EQ(c.Events[1], "data");
    EXPECT_EQ(c.Events.back(), "closed 0");
}

TEST_F(NetSocketPairTest, EmptySendStillGivesDataSent) {
    int sent = 0;
    c.Sock.OnDataSent = [&](TCustomNetSocket*, uint16_t) { ++sent; };
    // A zero-byte send returns 0 and its OnDataSent comes later from the event loop.
    EXPECT_EQ(c.Sock.Send("", 0), 0);
    EXPECT_EQ(sent, 0);  // from the event loop, never inside the call
    ASSERT_TRUE(WaitFor([&] { return sent == 1; }));
}

TEST_F(NetSocketPairTest, SendThenCloseDeliversEverything) {
    // Linger stays off, so a close after sending is orderly and the peer gets every byte.
    std::string payload(300000, 'q');
    c.Sock.SendStr(payload);
    c.Sock.Flush();
    c.Sock.Close();
    ASSERT_TRUE(WaitFor([&] { return peer.Closed; }));
    // The peer gets all 300000 bytes before it sees the close.
    EXPECT_EQ(peer.Received.size(), payload.size());
}

TEST(NetSocketTest, ResetReleasesTheDescriptor) {
    // Open descriptors are counted before and after both blocks, so neither way of dying may leak
    // one.
    int before = OpenDescriptors();
    {
        TTestPeer peer;
        TRecorder c;
        c.ConnectTo(peer.PortText());
        ASSERT_TRUE(WaitFor([&] { return c.Connected && peer.Conn; }));
        // Reset while the client watches: the close is reported with 10054 and the handle goes.
        peer.Reset();
        ASSERT_TRUE(WaitFor([&] { return c.Closed; }));
        EXPECT_EQ(c.CloseError, 10054);
        EXPECT_EQ(c.Sock.HSocket(), -1);
    }
    EXPECT_EQ(OpenDescriptors(), before);
    {
        // Reset while paused: the next call that meets the dead connection releases it.
        TTestPeer peer;
        TRecorder c;
        c.ConnectTo(peer.PortText());
        ASSERT_TRUE(WaitFor([&] { return c.Connected && peer.Conn; }));
        // While paused the client reads nothing and does not see the reset; the 100 ms wait lets
        // the reset arrive.
        c.Sock.Pause();
        peer.Reset();
        WaitFor([] { return false; }, 100);
        int withClient = OpenDescriptors();
        bool reported = false;
        c.Sock.OnError = [&](TCustomNetSocket*) { reported = true; };
        // GetPeerAddr meets the dead connection, reports 10057 through OnError, closes the socket
        // and frees one descriptor.
        c.Sock.GetPeerAddr();
        EXPECT_TRUE(reported);
        EXPECT_EQ(c.Sock.LastError(), 10057);
        EXPECT_EQ(c.Sock.State(), wsClosed);
        EXPECT_EQ(OpenDescriptors(), withClient - 1);
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST(NetSocketTest, LookupsAnswerDottedAtOnceAndNamesFromTheWorker) {
    TNetSocket s;
    std::vector<int> done;
    s.OnDnsLookupDone = [&](TCustomNetSocket*, uint16_t e) { done.push_back(e); };
    s.DnsLookup("127.0.0.1");
    // A dotted address is answered inside DnsLookup.
    ASSERT_EQ(done.size(), 1u);  // before the call returned
    EXPECT_EQ(done[0], 0);
    EXPECT_EQ(s.DnsResult(), "127.0.0.1");
    // Names are injected: no real query leaves the machine.
    std::vector<std::string> asked;
    SetNetLookupHook([&](const std::string& name, std::vector<std::string>& addrs) {
        asked.push_back(name);
        if (name == "nowhere.invalid") return 11001;
        addrs = {"127.0.0.1", "127.0.0.2"};
        return 0;
    });
    done.clear();
    s.DnsLookup("1st.example");  // starts with a digit, yet a name: looked up, not refused
    // A name goes to the lookup hook and is answered later from the event loop.
    EXPECT_TRUE(done.empty());
    ASSERT_TRUE(WaitFor([&] { return !done.empty(); }));
    EXPECT_EQ(done[0], 0);
    EXPECT_EQ(s.DnsResult(), "127.0.0.1");
    EXPECT_EQ(s.DnsResultList().Count(), 2);
    done.clear();
    s.DnsLookup("nowhere.invalid");
    ASSERT_TRUE(WaitFor([&] { return !done.empty(); }));
    EXPECT_EQ(done[0], 11001);
    // A cancelled lookup reports nothing.
    done.clear();
    s.DnsLookup("1st.example");
    // The cancelled lookup still reaches the hook, as the three names asked show, but its result
    // is never reported.
    s.CancelDnsLookup();
    WaitFor([] { return false; }, 100);
    EXPECT_TRUE(done.empty());
    SetNetLookupHook(nullptr);
    EXPECT_EQ(asked.size(), 3u);
}

TEST_F(NetSocketPairTest, LineModeDeliversWholeLinesAndDropsOverlongOnes) {
    std::vector<std::string> lines;
    c.Sock.OnDataAvailable = [&](TCustomNetSocket* s, uint16_t) {
        char buf[100000];
        // In line mode each Receive returns one whole line with its CR LF; the partial "thi" is
        // held until "rd\r\n" completes it.
        int n = s->Receive(buf, sizeof buf);
        if (n > 0) lines.emplace_back(buf, n);
    };
    int tooLong = 0;
    c.Sock.OnLineTooLong = [&](TCustomNetSocket*) { ++tooLong; };
    c.Sock.SetLineMode(true);
    peer.Send("first\r\nsecond\r\nthi");
    ASSERT_TRUE(WaitFor([&] { return lines.size() == 2; }));
    EXPECT_EQ(lines[0], "first\r\n");
    EXPECT_EQ(lines[1], "second\r\n");
    peer.Send("rd\r\n");
    ASSERT_TRUE(WaitFor([&] { return lines.size() == 3; }));
    EXPECT_EQ(lines[2], "third\r\n");
    // A peer that never ends its line: dropped past the limit, and the next line still comes.
    peer.Send(std::string(200000, 'z'));
    ASSERT_TRUE(WaitFor([&] { return tooLong > 0; }));
    peer.Send("\r\nnext\r\n");
    ASSERT_TRUE(WaitFor([&] { return !lines.empty() && lines.back() == "next\r\n"; }));
    // Every delivered line is at most kLineLimit plus the two line-end bytes.
    for (const auto& l : lines) EXPECT_LE(l.size(), TCustomLineNetSocket::kLineLimit + 2);
    // Line mode off with a partial line buffered: it is delivered from the event loop.
    peer.Send("tail");
    WaitFor([] { return false; }, 100);
    // Turning line mode off with "tail" buffered delivers it from the event loop, without a line
    // end.
    c.Sock.SetLineMode(false);
    ASSERT_TRUE(WaitFor([&] { return lines.back() == "tail"; }));
}

TEST_F(NetSocketPairTest, LineEditTurnsBackspaceAndTabIntoText) {
    std::vector<std::string> lines;
    c.Sock.OnDataAvailable = [&](TCustomNetSocket* s, uint16_t) { lines.push_back(s->ReceiveStr()); };
    c.Sock.SetLineMode(true);
    c.Sock.LineEdit = true;
    c.Sock.LineEcho = true;
    c.Sock.LineEnd = "\n";
    // X followed by a backspace erases the X, and the tab after "abc" becomes five blanks,
    // reaching column 8.
    peer.Send("abX\bc\td\n");
    ASSERT_TRUE(WaitFor([&] { return !lines.empty(); }));
    EXPECT_EQ(lines[0], "abc     d\n");
    ASSERT_TRUE(WaitFor([&] { return peer.Received.size() >= 12; }));
    // The echo sends back what came in, with the backspace echoed as back, blank, back and the tab
    // as its blanks.
    EXPECT_EQ(peer.Received, "abX\b \bc     d\n");
}

TEST(NetSocketTest, WaitUntilReadyEndsOnTheFlagOrTheTimeout) {
    TNetSocket s;
    bool flag = false;
    s.Timeout = 100;
    // The flag is never set, so the wait ends at its 100 timeout with 12001.
    EXPECT_EQ(s.WaitUntilReady(flag), 12001);
    s.Timeout = 5000;
    // Synchronize runs the call and then waits; the timer sets the flag after 10 ms, so the result
    // is 0.
    EXPECT_EQ(s.Synchronize([&] { QTimer::singleShot(10, [&] { flag = true; }); }, flag), 0);
}

// ---- SOCKS

struct TSocksClient : TRecorder {
    std::vector<int> SocksErrors;
    std::vector<TSocksAuthState> AuthStates;
    TSocksClient() {
        // The codes and states are kept in the order the socket reports them.
        Sock.OnSocksError = [this](TCustomNetSocket*, int e, const std::string&) { SocksErrors.push_back(e); };
        Sock.OnSocksAuthState = [this](TCustomNetSocket*, TSocksAuthState s) { AuthStates.push_back(s); };
    }
    void Through(const std::string& level, int proxyPort) {
        // Sends the connection through a proxy on loopback at proxyPort with the given SOCKS
        // level.
        Sock.SetSocksServer("127.0.0.1");
        Sock.SetSocksPort(std::to_string(proxyPort));
        Sock.SetSocksLevel(level);
    }
};

std::string Pattern(size_t n) {
    std::string s(n, '\0');
    // Byte i is (i * 31 + 7) & 0xFF, e.g. 7, 38, 69; 31 is odd, so the values repeat every 256
    // bytes.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + 7) & 0xFF);
    return s;
}

void EchoThrough(TSocksClient& c, TTestPeer& echo) {
    ASSERT_TRUE(WaitFor([&] { return c.Connected; }, 10000));
    // On failure the first SOCKS error is printed.
    ASSERT_EQ(c.ConnectError, 0) << (c.SocksErrors.empty() ? 0 : c.SocksErrors[0]);
    std::string payload = Pattern(70000);
    c.Sock.SendStr(payload);
    ASSERT_TRUE(WaitFor([&] { return c.Data.size() >= payload.size(); }, 10000));
    EXPECT_EQ(c.Data, payload);
    // The echo peer accepted one connection, the one made by the proxy.
    EXPECT_EQ(echo.Accepted, 1);
}

TEST(WSocksTest, ThroughMicrosocksWithoutAndWithPassword) {
    TTestPeer echo;
    echo.Echo();
    {
        TServerProcess proxy;
        ASSERT_TRUE(proxy.Start("microsocks", {"-i", "127.0.0.1", "-p", "{PORT}"})) << proxy.Error();
        TSocksClient c;
        // First run: no authentication.
        c.Through("5", proxy.Port());
        c.ConnectTo(echo.PortText());
        EchoThrough(c, echo);
    }
    TServerProcess proxy;
    ASSERT_TRUE(proxy.Start("microsocks", {"-i", "127.0.0.1", "-p", "{PORT}", "-u", "velmora", "-P", "s3cret"}))
        << proxy.Error();
    {
        TSocksClient c;
        c.Through("5", proxy.Port());
        c.Sock.SocksAuthentication = socksAuthenticateUsercode;
        c.Sock.SocksUsercode = "velmora";
        c.Sock.SocksPassword = "wrong";
        c.ConnectTo(echo.PortText());
        ASSERT_TRUE(WaitFor([&] { return c.Connected; }, 10000));
        // A wrong password gives connect error 20015 and the auth states end with failure.
        EXPECT_EQ(c.ConnectError, 20015);
        ASSERT_FALSE(c.AuthStates.empty());
        EXPECT_EQ(c.AuthStates.back(), socksAuthFailure);
    }
    // The counter is reset because the first run already connected once.
    echo.Accepted = 0;
    TSocksClient c;
    c.Through("5", proxy.Port());
    c.Sock.SocksAuthentication = socksAuthenticateUsercode;
    c.Sock.SocksUsercode = "velmora";
    c.Sock.SocksPassword = "s3cret";
    c.ConnectTo(echo.PortText());
    EchoThrough(c, echo);
    // With the right password the states are start then success, and data echoes through.
    EXPECT_EQ(c.AuthStates, (std::vector<TSocksAuthState>{socksAuthStart, socksAuthSuccess}));
}

TEST(WSocksTest, ThroughDanteWithSocks4) {
    TTestPeer echo;
    echo.Echo();
    TServerProcess proxy;
    // danted is started with this configuration, which passes only connects from loopback to
    // loopback.
    ASSERT_TRUE(proxy.Start("danted", {"-f", "{CONF}"},
                            "logoutput: stderr\n"
                            "internal: 127.0.0.1 port = {PORT}\n"
                            "external: 127.0.0.1\n"
                            "clientmethod: none\n"
                            "socksmethod: none\n"
                            "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                            "socks pass { from: 127.0.0.0/8 to: 127.0.0.0/8 command: connect }\n"
                            "socks block { from: 0.0.0.0/0 to: 0.0.0.0/0 }\n"))
        << proxy.Error();
    TSocksClient c;
    c.Through("4", proxy.Port());
    c.ConnectTo(echo.PortText());
    EchoThrough(c, echo);
}

// A scripted proxy: what the client sent and what the proxy answers.
struct TSocksRow {
    const char* name;
    const char* level;
    std::vector<std::string> answers;  // one per client packet (greeting, request)
    int code;                          // OnSessionConnected's error
};

TEST(WSocksTest, ScriptedProxyRepliesGiveTheirCodes) {
    auto v5ok = std::string("\x05\x00", 2);
    // rep(r) is a version-5 reply with r as its second byte; cd(c) is a version-4 reply with c as
    // its second byte.
    auto rep = [](int r) { return std::string{0x05, static_cast<char>(r), 0x00, 0x01, 0, 0, 0, 0, 0, 0}; };
    auto cd = [](int c) { return std::string{0x00, static_cast<char>(c), 0, 0, 0, 0, 0, 0}; };
    std::vector<TSocksRow> rows = {
        {"method FF", "5", {std::string("\x05\xFF", 2)}, 20003},
        {"wrong version in the greeting answer", "5", {std::string("\x04\x00", 2)}, 20002},
        {"greeting answer too long", "5", {std::string("\x05\x00\x00", 3)}, 20001},
        {"socks 4 rejected (91)", "4", {cd(91)}, 20016},
        {"socks 4 refused (92)", "4", {cd(92)}, 20008},
        {"socks 4 identd mismatch (93)", "4", {cd(93)}, 20015},
        {"socks 4 unassigned code", "4", {cd(99)}, 20012},
        {"REP 9 unassigned", "5", {v5ok, rep(9)}, 20012},
        {"address type 4", "5", {v5ok, std::string{0x05, 0x00, 0x00, 0x04}}, 20011},
    };
    // Replies 1 to 8 expect codes 20004 to 20011, e.g. rep(3) gives 20006.
    for (int r = 1; r <= 8; ++r) rows.push_back({"REP n", "5", {v5ok, rep(r)}, 20003 + r});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name + std::string(" ") + std::to_string(row.code));
        TTestPeer proxy;
        size_t step = 0;
        // The proxy answers the client's packets in order, one scripted answer each, then stays
        // silent.
        proxy.OnReceive = [&](TTestPeer& p) {
            p.Received.clear();
            if (step < row.answers.size()) p.Send(row.answers[step++]);
        };
        TSocksClient c;
        c.Through(row.level, proxy.Port());
        // The proxy never grants the connection, so port 7 is never reached.
        c.ConnectTo("7");
        ASSERT_TRUE(WaitFor([&] { return c.Closed; }));
        // The code shows up both as the connect error and as exactly one SOCKS error.
        EXPECT_EQ(c.ConnectError, row.code);
        ASSERT_EQ(c.SocksErrors.size(), 1u);
        EXPECT_EQ(c.SocksErrors[0], row.code);
    }
}

TEST(WSocksTest, Socks4aSendsTheNameAndKeepsDataAfterTheAnswer) {
    TTestPeer proxy;
    std::string request;
    proxy.OnReceive = [&](TTestPeer& p) {
        request += p.Received;
        p.Received.clear();
        // Grants once the request ends in a NUL and holds at least four, and sends data in the
        // same packet as the grant.
        if (request.size() >= 2 && request.back() == '\0' && std::count(request.begin(), request.end(), '\0') >= 4)
            p.Send(std::string("\x00\x5A\x00\x00\x00\x00\x00\x00", 8) + "hello after grant");
    };
    TSocksClient c;
    c.Through("4a", proxy.Port());
    c.Sock.SocksUsercode = "joe";
    c.ConnectTo("8080", "echo.internal");
    ASSERT_TRUE(WaitFor([&] { return c.Data.size() >= 17; }));
    EXPECT_EQ(c.ConnectError, 0);
    // The bytes after the eight-byte grant reach the client as data.
    EXPECT_EQ(c.Data, "hello after grant");
    // The request holds the user code and the destination name, each ended by a NUL, so the name
    // goes to the proxy unresolved.
    EXPECT_EQ(request, std::string("\x04\x01\x1F\x90\x00\x00\x00\x01" "joe", 11) + '\0' + "echo.internal" + '\0');
}

TEST(WSocksTest, AnswersSplitIntoSingleBytesStillConnect) {
    TTestPeer proxy;
    int step = 0;
    std::string request;
    proxy.OnReceive = [&](TTestPeer& p) {
        request = p.Received;
        p.Received.clear();
        if (step == 0) {
            ++step;
            p.SendSlowly(std::string("\x05\x00", 2));
        } else if (step == 1) {
            ++step;
            // The reply gives a bound address of type name ("host") and port 0x1234, followed by
            // "xy" as data; SendSlowly sends it piece by piece.
            p.SendSlowly(std::string("\x05\x00\x00\x03\x04host\x12\x34", 11) + "xy");
        }
    };
    TSocksClient c;
    c.Through("5", proxy.Port());
    c.ConnectTo("80", "127.0.0.1");
    ASSERT_TRUE(WaitFor([&] { return c.Data == "xy"; }));
    EXPECT_EQ(c.ConnectError, 0);
    EXPECT_EQ(c.Sock.BoundAddr(), "host");
    // std::to_string(0x1234) is "4660".
    EXPECT_EQ(c.Sock.BoundPort(), std::to_string(0x1234));
    // The connect request names the destination as given, with its port.
    EXPECT_EQ(request, std::string("\x05\x01\x00\x03\x09" "127.0.0.1\x00\x50", 16));
}

TEST(WSocksTest, OverlongNamesAreRefused) {
    TNetSocket s;
    s.SetSocksServer("127.0.0.1");
    s.SetSocksPort("1");
    // A 300-character destination name is refused before any connect.
    s.SetAddr(std::string(300, 'a'));
    s.SetPort("80");
    EXPECT_THROW(s.Connect(), ESocketException);
    s.SetAddr("127.0.0.1");
    s.SocksUsercode = std::string(256, 'u');
    try {
        s.Connect();
        FAIL();
    } catch (const ESocketException& e) {
        // A user code of 256 bytes is refused, and the socket stays closed.
        EXPECT_NE(e.Message.find("longer than 255"), std::string::npos);
    }
    EXPECT_EQ(s.State(), wsClosed);
    // UDP through a SOCKS server is refused with its own text.
    s.SetProto("udp");
    s.SocksUsercode.clear();
    try {
        s.Connect();
        FAIL();
    } catch (const ESocketException& e) {
        EXPECT_EQ(e.Message, "tcp is the only protocol supported thru socks server");
    }
}

}  // namespace
