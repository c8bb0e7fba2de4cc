// The FTP client against a real server (pyftpdlib on 127.0.0.1) and a scripted peer.

#include "net/FtpCli.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTimer>
#include <map>
#include <random>

#include "NetTestPeer.h"
#include "FtpTestServer.h"
#include "ServerProcess.h"
#include "TestUtil.h"

namespace {

// A client that records what it showed and every end of a request.
struct TRecordingClient : TFtpClient {
    // Shown keeps every text passed to OnDisplay, in order. ShownContains and AllShown read it,
    // and a test clears it when it wants to check only what comes after that point.
    std::vector<std::string> Shown;
    // Done gets one pair per finished request: the request kind and the code handed to
    // OnRequestDone. The tests expect 0 after a request that succeeded and the FTP reply code,
    // such as 550 or 426, after one that failed.
    std::vector<std::pair<TFtpRequest, int>> Done;
    TRecordingClient() {
        OnDisplay = [this](TCustomFtpCli*, std::string& m) { Shown.push_back(m); };
        OnRequestDone = [this](TCustomFtpCli*, TFtpRequest rq, uint16_t e) { Done.emplace_back(rq, e); };
        // Tests that need a quick failure lower this value, as the silent-server test does by
        // setting it to 1.
        Timeout = 10;
    }
    // This is a substring match on each shown line, so a prefix such as "> PORT 127,0,0,1,"
    // matches a line whatever port numbers follow it.
    bool ShownContains(const std::string& part) const {
        for (const auto& s : Shown)
            if (s.find(part) != std::string::npos) return true;
        return false;
    }
    // Joins every shown line with a newline, so a failed assertion can print the whole control
    // dialogue.
    std::string AllShown() const {
        std::string all;
        for (const auto& s : Shown) all += s + "\n";
        return all;
    }
};

// Only fills in the address and credentials; each caller still calls Connect itself.
void LogIn(const TFtpServer& server, TFtpClient& c) {
    c.HostName = "127.0.0.1";
    c.Port = server.Process.PortText();
    c.UserName = TFtpServer::User;
    c.PassWord = TFtpServer::Pass;
}

// Each test gets its own server and a client that is already logged in with the type set. TearDown
// quits only while still connected, because some requests leave the control connection closed.
class FtpRealServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Server.Start()) << Server.Process.Error();
        LogIn(Server, Client);
        ASSERT_TRUE(Client.Connect()) << Client.ErrorMessage() << "\n" << Client.AllShown();
        ASSERT_TRUE(Client.TypeSet());  // binary
    }
    void TearDown() override {
        if (Client.Connected()) Client.Quit();
    }
    TFtpServer Server;
    TRecordingClient Client;
    TTempDir Local;
};

// The test user name must be shown in the display, while the password is only ever shown masked.
TEST_F(FtpRealServerTest, LogInShowsNoPassword) {
    EXPECT_EQ(Client.State(), ftpReady);
    EXPECT_TRUE(Client.ShownContains("> USER velmora"));
    EXPECT_TRUE(Client.ShownContains("> PASS ****"));
    EXPECT_FALSE(Client.ShownContains("pa55word")) << Client.AllShown();
    ASSERT_FALSE(Client.Done.empty());
    // The first finished request must be the connect itself, reported with code 0.
    EXPECT_EQ(Client.Done.front(), std::make_pair(ftpConnectAsync, 0));
}

TEST_F(FtpRealServerTest, TransfersAreByteIdenticalInBothModesAndResume) {
    // That is 10,485,760 random bytes, enough that both the transfer and the comparison cover many
    // reads.
    const std::string data = RandomBytes(10 * 1024 * 1024, 26);
    Local.Write("up.bin", data);
    // Active mode runs first and passive second. Each mode uploads under its own name, so each
    // download reads back the file that mode wrote.
    for (bool passive : {false, true}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        Client.Passive = passive;
        Client.LocalFileName = Local.File("up.bin");
        Client.HostFileName = passive ? "p.bin" : "a.bin";
        ASSERT_TRUE(Client.Put()) << Client.ErrorMessage();
        EXPECT_TRUE(SameBytes(Server.Root.Read(Client.HostFileName), data));
        Client.LocalFileName = Local.File("down.bin");
        ASSERT_TRUE(Client.Get()) << Client.ErrorMessage();
        EXPECT_EQ(Client.ByteCount(), static_cast<int64_t>(data.size()));
        EXPECT_TRUE(SameBytes(Local.Read("down.bin"), data));
        // The data socket must be closed after every transfer, so the next mode starts without a
        // leftover connection.
        EXPECT_EQ(Client.DataSocket()->State(), wsClosed);
    }
    // This is checked after the loop because only the active pass sends PORT.
    EXPECT_TRUE(Client.ShownContains("> PORT 127,0,0,1,"));  // the loopback form
    // Resume: half the file is here; REST asks for the rest.
    Local.Write("half.bin", data.substr(0, data.size() / 2));
    Client.LocalFileName = Local.File("half.bin");
    Client.HostFileName = "p.bin";
    // The local file already holds 5,242,880 bytes, so the client must send REST 5242880 and
    // append only the second half.
    ASSERT_TRUE(Client.RestGet()) << Client.ErrorMessage();
    EXPECT_TRUE(Client.ShownContains("> REST " + std::to_string(data.size() / 2)));
    EXPECT_TRUE(SameBytes(Local.Read("half.bin"), data));
    // Nothing to resume: no REST, the file is made from the start.
    Client.Shown.clear();
    // HostFileName is still p.bin. Only the local name changes, to a file that does not exist.
    Client.LocalFileName = Local.File("fresh.bin");
    ASSERT_TRUE(Client.RestGet()) << Client.ErrorMessage();
    EXPECT_FALSE(Client.ShownContains("> REST"));
    EXPECT_TRUE(SameBytes(Local.Read("fresh.bin"), data));
}

TEST_F(FtpRealServerTest, ListingsInBothModes) {
    Server.Root.Write("one.html", "<p>1</p>");
    Server.Root.Write("two.html", "<p>2</p>");
    for (bool passive : {false, true}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        Client.Passive = passive;
        std::vector<std::string> lines;
        // With DisplayFileFlag set and both names cleared, each listed name of the current folder
        // reaches this callback.
        Client.OnDisplayFile = [&](TCustomFtpCli*, std::string& m) { lines.push_back(m); };
        Client.DisplayFileFlag = true;
        Client.LocalFileName.clear();
        Client.HostFileName.clear();
        ASSERT_TRUE(Client.Ls()) << Client.ErrorMessage();
        // Sorted because the server does not promise any order.
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, (std::vector<std::string>{"one.html", "two.html"}));
        Client.DisplayFileFlag = false;
        Client.LocalFileName = Local.File("list.txt");
        // Dir writes the long listing into the local file. Its lines carry more than the names, so
        // the test only searches for each name.
        ASSERT_TRUE(Client.Dir()) << Client.ErrorMessage();
        std::string listing = Local.Read("list.txt");
        EXPECT_NE(listing.find("one.html"), std::string::npos);
        EXPECT_NE(listing.find("two.html"), std::string::npos);
    }
}

TEST_F(FtpRealServerTest, ListingLinesCutByReadsArriveWhole) {
    Server.Root.Write("a rather long file name.html", "x");
    Server.Root.Write("another long name.css", "y");
    // With 5-byte reads, the 28-character name "a rather long file name.html" comes in at least
    // six pieces. The client must join them before it hands over a line.
    Client.RcvBlockSize = 5;  // every line is cut
    std::vector<std::string> names, lines;
    Client.OnDisplayFile = [&](TCustomFtpCli*, std::string& m) { names.push_back(m); };
    Client.DisplayFileFlag = true;
    Client.LocalFileName.clear();
    Client.HostFileName.clear();
    ASSERT_TRUE(Client.Ls()) << Client.ErrorMessage();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a rather long file name.html", "another long name.css"}));
    // DisplayFileFlag is still set and LocalFileName still empty, so each long-format line of Dir
    // comes through the callback. Exactly two whole lines, each ending in a name, prove that no
    // line was cut.
    Client.OnDisplayFile = [&](TCustomFtpCli*, std::string& m) { lines.push_back(m); };
    ASSERT_TRUE(Client.Dir()) << Client.ErrorMessage();
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& l : lines) EXPECT_TRUE(l.ends_with(".html") || l.ends_with(".css")) << l;
}

TEST_F(FtpRealServerTest, FolderAndFileCommands) {
    Client.HostFileName = "sub dir";
    ASSERT_TRUE(Client.Mkd()) << Client.ErrorMessage();
    // DirResult is taken from the MKD reply and keeps the space in the name.
    EXPECT_EQ(Client.DirResult(), "/sub dir");
    Client.HostDirName = "sub dir";
    ASSERT_TRUE(Client.Cwd());
    ASSERT_TRUE(Client.Pwd());
    EXPECT_EQ(Client.DirResult(), "/sub dir");
    // Back to the root, so the following file commands work on the files written there.
    ASSERT_TRUE(Client.CDup());
    Server.Root.Write("old.txt", "x");
    Client.HostFileName = "old.txt";
    // Ren renames HostFileName to the name held in LocalFileName.
    Client.LocalFileName = "new.txt";
    ASSERT_TRUE(Client.Ren()) << Client.ErrorMessage();
    EXPECT_EQ(Server.Root.Read("new.txt"), "x");
    Client.HostFileName = "new.txt";
    ASSERT_TRUE(Client.Size());
    // The file holds the single byte "x", so its size is 1.
    EXPECT_EQ(Client.SizeResult(), 1);
    ASSERT_TRUE(Client.Dele());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Server.Root.File("new.txt"))));
    Client.HostFileName = "sub dir";
    ASSERT_TRUE(Client.Rmd());
    // A failing command ends with its code and keeps the reply.
    Client.HostFileName = "missing";
    EXPECT_FALSE(Client.Dele());
    // The request type is still kept after the failure, so a caller can tell which request failed.
    EXPECT_EQ(Client.StatusCode(), 550);
    EXPECT_EQ(Client.RequestType(), ftpDeleAsync);
    EXPECT_EQ(Client.Done.back(), std::make_pair(ftpDeleAsync, 550));
}

// The count of open descriptors must not grow after a failed RETR in either mode, which shows that
// neither the local file nor the data socket is left open.
TEST_F(FtpRealServerTest, FailedRetrReleasesTheFileAndTheDataSocket) {
    int before = OpenDescriptors();
    for (bool passive : {false, true}) {
        Client.Passive = passive;
        Client.HostFileName = "missing.bin";
        Client.LocalFileName = Local.File("missing.bin");
        EXPECT_FALSE(Client.Get());
        EXPECT_EQ(Client.StatusCode(), 550);
        EXPECT_EQ(Client.Done.back(), std::make_pair(ftpGetAsync, 550));
        EXPECT_EQ(Client.DataSocket()->State(), wsClosed);
        EXPECT_EQ(OpenDescriptors(), before);
    }
}

TEST_F(FtpRealServerTest, AbortFromProgressEndsWith426) {
    const std::string data = RandomBytes(4 * 1024 * 1024, 3);
    Server.Root.Write("big.bin", data);
    Local.Write("big.bin", data);
    Client.Passive = true;
    // The callback sets abort as soon as more than 100,000 of the 4,194,304 bytes have moved, well
    // before the end of the file.
    Client.OnProgress = [](TCustomFtpCli*, int64_t count, bool& abort) { abort = count > 100000; };
    Client.HostFileName = "big.bin";
    Client.LocalFileName = Local.File("got.bin");
    EXPECT_FALSE(Client.Get());
    EXPECT_EQ(Client.Done.back(), std::make_pair(ftpGetAsync, 426));
    EXPECT_TRUE(Client.ShownContains("! Abort requested"));
    // An upload cut short: the server keeps a truncated file, the request still fails.
    Client.HostFileName = "cut.bin";
    Client.LocalFileName = Local.File("big.bin");
    // Put can return before its end is reported, so the test waits for exactly one new entry in
    // Done.
    size_t before = Client.Done.size();
    EXPECT_FALSE(Client.Put());
    ASSERT_TRUE(WaitFor([&] { return Client.Done.size() == before + 1; }));
    EXPECT_EQ(Client.Done.back(), std::make_pair(ftpPutAsync, 426));
    // The connection is still good for the next request.
    Client.OnProgress = nullptr;
    // A PWD that succeeds proves that the control connection survived both aborts.
    ASSERT_TRUE(Client.Pwd());
}

TEST(FtpServerTest, PassiveReplyNamingAnotherAddressStillReachesTheServer) {
    TFtpServer server;
    ASSERT_TRUE(server.Start({"-n", "127.0.0.2"})) << server.Process.Error();
    TRecordingClient c;
    LogIn(server, c);
    server.Root.Write("f.txt", "hello");
    TTempDir local;
    c.Passive = true;
    c.HostFileName = "f.txt";
    c.LocalFileName = local.File("f.txt");
    // This test has no fixture, so it connects by hand before the first Get.
    ASSERT_TRUE(c.Connect());
    ASSERT_TRUE(c.Get()) << c.ErrorMessage();
    // The passive reply shown in the display proves that the other address was really offered.
    EXPECT_TRUE(c.ShownContains("(127,0,0,2,"));
    EXPECT_EQ(local.Read("f.txt"), "hello");
    // The whole road in one request: log in, fetch, quit.
    c.LocalFileName = local.File("g.txt");
    ASSERT_TRUE(c.Quit());
    // Receive is called after Quit, so it has to open the connection again, fetch the file and
    // close. Connected is false once it returns.
    ASSERT_TRUE(c.Receive()) << c.ErrorMessage();
    EXPECT_EQ(local.Read("g.txt"), "hello");
    EXPECT_FALSE(c.Connected());
    EXPECT_EQ(c.StatusCode(), 226);  // the reply before QUIT
}

// ---- scripted peer

// Answers each command by its verb; the banner is sent when the client connects.
struct TScriptedFtp {
    TTestPeer Peer;
    // Commands holds each line received from the client, in order and without its CR LF.
    std::vector<std::string> Commands;
    std::map<std::string, std::string> Replies;  // verb -> reply lines (CR LF added per line)
    // OnCommand runs before the canned reply is sent. A test can use it to close the connection,
    // send its own reply, or read the full line from Commands.back().
    std::function<void(const std::string& verb)> OnCommand;
    // An empty banner means nothing is sent on accept, which is how the silent-server test is
    // built.
    std::string Banner = "220 ready";
    TScriptedFtp() {
        Peer.OnAccept = [this](TTestPeer& p) {
            if (!Banner.empty()) p.Send(Banner + "\r\n");
        };
        // Only complete CR LF lines are taken out; a partial line stays in Received until the rest
        // arrives. The verb is the text before the first space, or the whole line when it has
        // none. A verb with no entry, or with an empty entry, gets no reply.
        Peer.OnReceive = [this](TTestPeer& p) {
            size_t pos;
            while ((pos = p.Received.find("\r\n")) != std::string::npos) {
                std::string line = p.Received.substr(0, pos);
                p.Received.erase(0, pos + 2);
                Commands.push_back(line);
                std::string verb = line.substr(0, line.find(' '));
                if (OnCommand) OnCommand(verb);
                auto it = Replies.find(verb);
                if (it != Replies.end() && !it->second.empty()) p.Send(it->second + "\r\n");
            }
        };
    }
    // The peer checks no credentials, so any user name and password will do.
    void Point(TFtpClient& c) {
        c.HostName = "127.0.0.1";
        c.Port = Peer.PortText();
        c.UserName = "u";
        c.PassWord = "p";
    }
};

TEST(FtpScriptedTest, LogInRoads) {
    struct Row {
        const char* name;
        std::string banner;
        std::map<std::string, std::string> replies;
        bool ok;
        int code;
        // For each row, ok is the result Connect must return, code is what the single Done entry
        // must carry, and commands lists what the peer must have received.
        std::vector<std::string> commands;
    } rows[] = {
        {"USER answered 230 skips PASS", "220 hi", {{"USER", "230 in"}}, true, 0, {"USER u"}},
        {"USER 331 then PASS 230", "220 hi", {{"USER", "331 pass?"}, {"PASS", "230 in"}}, true, 0, {"USER u", "PASS p"}},
        {"multi-line banner and reply", "220-Welcome\r\n220-to the test\r\n220 ready",
         {{"USER", "331-Password\r\n331 please"}, {"PASS", "230-a\r\n230 b"}}, true, 0, {"USER u", "PASS p"}},
        {"bare LF line ends", "220 hi\n", {{"USER", "230 in\n"}}, true, 0, {"USER u"}},
        {"bad password", "220 hi", {{"USER", "331 pass?"}, {"PASS", "530 no"}}, false, 530, {"USER u", "PASS p"}},
        {"non-220 banner", "421 Too many users", {}, false, 421, {}},
        {"server closes after PASS", "220 hi", {{"USER", "331 pass?"}}, false, 426, {"USER u", "PASS p"}},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        TScriptedFtp peer;
        peer.Banner = row.banner;
        peer.Replies = row.replies;
        peer.OnCommand = [&](const std::string& verb) {
            // Only for rows without a PASS reply, the peer drops the connection once PASS arrives.
            // The client must then end the connect with 426.
            if (verb == "PASS" && !row.replies.count("PASS")) peer.Peer.Conn->Close();
        };
        TRecordingClient c;
        peer.Point(c);
        EXPECT_EQ(c.Connect(), row.ok) << c.AllShown();
        ASSERT_TRUE(WaitFor([&] { return !c.Done.empty(); }));
        // A short extra wait gives a second, wrong report time to show up before the count is
        // checked.
        WaitFor([] { return false; }, 30);
        ASSERT_EQ(c.Done.size(), 1u);
        EXPECT_EQ(c.Done[0], std::make_pair(ftpConnectAsync, row.code));
        EXPECT_EQ(peer.Commands, row.commands);
    }
}

TEST(FtpScriptedTest, RepliesAreReadWhole) {
    TScriptedFtp peer;
    peer.Replies = {{"USER", "230 in"},
                    {"PWD", "257 \"/a \"\"b\"\" c\" is current; \"ignored\""},
                    {"SYST", "215-first\r\n215-second\r\n215 UNIX Type: L8"},
                    {"XYZ", "250-" + std::string(3000, 'x') + "\r\n250 done"}};
    TRecordingClient c;
    peer.Point(c);
    ASSERT_TRUE(c.Connect());
    ASSERT_TRUE(c.Pwd());
    // In the PWD reply, a doubled quote stands for one quote and the text after the closing quote
    // is ignored, so the path comes out as /a "b" c.
    EXPECT_EQ(c.DirResult(), "/a \"b\" c");
    ASSERT_TRUE(c.Syst());
    // LastResponse is the final line of a multi-line reply, while the middle lines still reach the
    // display with "< ".
    EXPECT_EQ(c.LastResponse(), "215 UNIX Type: L8");
    EXPECT_TRUE(c.ShownContains("< 215-second"));
    // Quote sends LocalFileName as the raw command line. Here the reply starts with a
    // 3000-character continuation line, which must be accepted.
    c.LocalFileName = "XYZ";
    ASSERT_TRUE(c.Quote());
    EXPECT_EQ(c.LastResponse(), "250 done");
    // A reply split into single bytes is still one reply.
    peer.OnCommand = [&](const std::string& verb) {
        if (verb == "NOOP") peer.Peer.SendSlowly("200 split\r\n", 1);
    };
    c.LocalFileName = "NOOP";
    ASSERT_TRUE(c.Quote());
    EXPECT_EQ(c.LastResponse(), "200 split");
    // A line longer than the control buffer closes the connection and fails the request.
    peer.OnCommand = [&](const std::string& verb) {
        // The peer sends 5004 bytes with no line end. Unlike the 3000-character line above, this
        // one must fail the request and drop the connection.
        if (verb == "LONG") peer.Peer.Send("200 " + std::string(5000, 'y'));
    };
    c.LocalFileName = "LONG";
    EXPECT_FALSE(c.Quote());
    EXPECT_FALSE(c.Connected());
}

TEST(FtpScriptedTest, NamesWithLineBreaksAreRefused) {
    TScriptedFtp peer;
    peer.Replies = {{"USER", "230 in"}};
    TRecordingClient c;
    peer.Point(c);
    ASSERT_TRUE(c.Connect());
    size_t sent = peer.Commands.size();
    // The last name is built with an explicit length of 3, so its NUL byte stays inside the
    // string.
    for (std::string bad : {std::string("a\r\nDELE b"), std::string("a\nb"), std::string("a\0b", 3)}) {
        c.HostFileName = bad;
        // The Async forms throw FtpException for a bad name, while the blocking forms return false
        // instead.
        EXPECT_THROW(c.MkdAsync(), FtpException);
        EXPECT_THROW(c.DeleteAsync(), FtpException);
        EXPECT_FALSE(c.Dele());
        c.HostFileName = "ok";
        c.LocalFileName = bad;
        EXPECT_THROW(c.RenToAsync(), FtpException);
        EXPECT_FALSE(c.Quote());
        c.HostDirName = bad;
        EXPECT_FALSE(c.Cwd());
        c.HostDirName.clear();
    }
    WaitFor([] { return false; }, 50);
    // No command may have reached the peer, and the client must stay ready for the next request.
    EXPECT_EQ(peer.Commands.size(), sent);
    EXPECT_EQ(c.State(), ftpReady);
}

TEST(FtpScriptedTest, SilentServerTimesOutOnceWith426) {
    TScriptedFtp peer;
    peer.Banner.clear();
    TRecordingClient c;
    peer.Point(c);
    c.Timeout = 1;
    // The banner never comes, so Connect has to end through the timeout.
    EXPECT_FALSE(c.Connect());
    EXPECT_EQ(c.ErrorMessage(), "426 Timeout");
    EXPECT_EQ(c.StatusCode(), 426);
    EXPECT_FALSE(c.Connected());
    WaitFor([] { return false; }, 50);
    // The timeout must end the connect once, with no second report after it.
    ASSERT_EQ(c.Done.size(), 1u);
    EXPECT_EQ(c.Done[0], std::make_pair(ftpConnectAsync, 426));
}

TEST(FtpScriptedTest, BusyComponentRefusesAndAbortEndsTheRequest) {
    TScriptedFtp peer;
    // SYST gets no reply, so the client stays busy with it.
    peer.Replies = {{"USER", "230 in"}};  // SYST is never answered
    TRecordingClient c;
    peer.Point(c);
    ASSERT_TRUE(c.Connect());
    c.Done.clear();
    c.SystAsync();
    // A second request while busy is turned down: the blocking form returns false and the Async
    // form throws.
    EXPECT_FALSE(c.Pwd());  // at once, without waiting
    EXPECT_THROW(c.PwdAsync(), FtpException);
    // The test waits until SYST has really reached the peer, so the abort cuts a request that is
    // in flight.
    ASSERT_TRUE(WaitFor([&] { return peer.Commands.back() == "SYST"; }));
    c.AbortAsync();
    // The state is back to ready at once. The request's end, with 426, is reported afterwards.
    EXPECT_EQ(c.State(), ftpReady);
    ASSERT_TRUE(WaitFor([&] { return !c.Done.empty(); }));
    WaitFor([] { return false; }, 30);
    ASSERT_EQ(c.Done.size(), 1u);
    EXPECT_EQ(c.Done[0], std::make_pair(ftpSystAsync, 426));
    EXPECT_EQ(c.ErrorMessage(), "426 Operation aborted.");
}

TEST(FtpScriptedTest, CancelledUploadSendsNothing) {
    TScriptedFtp peer;
    // The client stays in active mode here, so only the PORT reply is used.
    peer.Replies = {{"USER", "230 in"}, {"PORT", "200 ok"}, {"PASV", "227 Entering Passive Mode (127,0,0,1,1,2)"}};
    TRecordingClient c;
    peer.Point(c);
    ASSERT_TRUE(c.Connect());
    TTempDir local;
    local.Write("f", "data");
    c.LocalFileName = local.File("f");
    c.HostFileName = "f";
    // The cancel is set in OnReadyToTransmit, so the request fails before any STOR is sent.
    c.OnReadyToTransmit = [](TCustomFtpCli*, bool& cancel) { cancel = true; };
    EXPECT_FALSE(c.Put());
    EXPECT_EQ(c.Done.back(), std::make_pair(ftpPutAsync, 426));
    EXPECT_EQ(c.ErrorMessage(), "426 Transmit cancelled by application");
    // This comparison holds only when the last command begins with "PORT ".
    EXPECT_EQ(peer.Commands.back(), "PORT " + peer.Commands.back().substr(5));
    for (const auto& cmd : peer.Commands) EXPECT_NE(cmd.substr(0, 4), "STOR");
}

TEST(FtpScriptedTest, ActiveModeTakesTheDataConnectionOnlyFromTheServer) {
    TScriptedFtp peer;
    peer.Replies = {{"USER", "230 in"}, {"PORT", "200 ok"}};
    int dataPort = 0;
    peer.OnCommand = [&](const std::string& verb) {
        const std::string& cmd = peer.Commands.back();
        if (verb == "PORT") {
            unsigned h[6];
            ASSERT_EQ(std::sscanf(cmd.c_str(), "PORT %u,%u,%u,%u,%u,%u", &h[0], &h[1], &h[2], &h[3], &h[4], &h[5]), 6);
            // The data port is the last two numbers of the PORT line: for ",4,1" it is 4 * 256 + 1
            // = 1025.
            dataPort = static_cast<int>(h[4] * 256 + h[5]);
        }
    };
    TRecordingClient c;
    peer.Point(c);
    ASSERT_TRUE(c.Connect());
    TTempDir local;
    c.LocalFileName = local.File("got");
    c.HostFileName = "f";
    c.GetAsync();
    // Once RETR has arrived, the client is listening on the port it announced.
    ASSERT_TRUE(WaitFor([&] { return !peer.Commands.empty() && peer.Commands.back() == "RETR f"; }));
    // Someone else first: from 127.0.0.2 the connection is turned away.
    auto connectFrom = [&](const char* from) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in src{};
        src.sin_family = AF_INET;
        inet_pton(AF_INET, from, &src.sin_addr);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src), 0);
        sockaddr_in dst{};
        dst.sin_family = AF_INET;
        dst.sin_port = htons(static_cast<uint16_t>(dataPort));
        inet_pton(AF_INET, "127.0.0.1", &dst.sin_addr);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&dst), sizeof dst), 0);
        return fd;
    };
    int rogue = connectFrom("127.0.0.2");
    char b;
    ASSERT_TRUE(WaitFor([&] { return ::recv(rogue, &b, 1, MSG_DONTWAIT) == 0; }));
    ::close(rogue);
    EXPECT_TRUE(c.ShownContains("refused"));
    // Then the server itself.
    int server = connectFrom("127.0.0.1");
    // From the peer's own address, the peer plays the server: it sends 150, the payload, a closed
    // data connection and then 226. Get must end with 0 and the file must hold the payload.
    peer.Peer.Send("150 here it comes\r\n");
    ASSERT_EQ(::send(server, "payload", 7, 0), 7);
    ::close(server);
    peer.Peer.Send("226 done\r\n");
    ASSERT_TRUE(WaitFor([&] { return !c.Done.empty() && c.Done.back().first == ftpGetAsync; }));
    EXPECT_EQ(c.Done.back().second, 0);
    EXPECT_EQ(local.Read("got"), "payload");
}

TEST(FtpScriptedTest, StatesAndRequestsHaveTheirNames) {
    EXPECT_STREQ(FtpStateName(ftpNotConnected), "Not Connected");
    EXPECT_STREQ(FtpStateName(ftpWaitingBanner), "Waiting for banner");
    EXPECT_EQ(FtpRequestName(ftpGetAsync), "Receiving file");
    EXPECT_EQ(FtpRequestName(ftpPutAsync), "Sending file");
    // A request without its own text is named by its enum name.
    EXPECT_EQ(FtpRequestName(ftpRestartGetAsync), "ftpRestartGetAsync");
    EXPECT_EQ(static_cast<int>(ftpRqAbort), 20);
    TFtpClient c;
    // A new client reports ftpReady even though it has never connected.
    EXPECT_EQ(c.State(), ftpReady);
    EXPECT_TRUE(c.Binary());
    EXPECT_EQ(c.Port, "ftp");
    EXPECT_EQ(c.ShareMode(), ftpShareExclusive);
    // The empty-name check runs before the connection check, so it throws first. Once a name is
    // set, the "not connected" message comes next.
    EXPECT_THROW(c.CwdAsync(), FtpException);  // "HostDirName emtpy"
    c.HostDirName = "x";
    try {
        c.CwdAsync();
        FAIL();
    } catch (const FtpException& e) {
        EXPECT_EQ(e.Message, "FTP component not connected");
    }
}

}  // namespace
