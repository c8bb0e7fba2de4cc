// The HTTP client against a real server (python's http.server on 127.0.0.1) and scripted peers.

#include "net/HttpProt.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <vector>

#include "NetTestPeer.h"
#include "ServerProcess.h"
#include "TestUtil.h"

namespace {

// A scripted web server: each request (up to its empty line) is kept and answered by Reply,
// then the connection is closed (unless Reply returns nothing: a silent server).
struct TScriptedServer {
    // Peer listens on a free loopback port; Requests holds the header part of each request as
    // received.
    TTestPeer Peer;
    std::vector<std::string> Requests;
    std::function<std::string(const std::string& request)> Reply;
    TScriptedServer() {
        Peer.OnReceive = [this](TTestPeer& p) {
            // Only the headers up to the empty line are waited for; any body is not awaited.
            const size_t end = p.Received.find("\r\n\r\n");
            if (end == std::string::npos) return;
            Requests.push_back(p.Received.substr(0, end + 4));
            p.Received.clear();
            const std::string answer = Reply ? Reply(Requests.back()) : std::string();
            // With no reply the connection stays open and silent, which the timeout case relies
            // on.
            if (answer.empty()) return;
            p.Send(answer);
            p.Conn->Close();
        };
    }
    std::string Url(const std::string& path) { return "http://127.0.0.1:" + Peer.PortText() + path; }
};

// A plain-text 200 answer whose Content-Length is the body size, e.g. Ok("final") sends
// Content-Length: 5.
std::string Ok(const std::string& body) {
    return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

bool HasLine(const std::string& request, const std::string& line) {
    // The line must sit between CR LFs or open the request, so "Host: example.test" would not
    // match a longer host such as "Host: example.testing".
    return request.find("\r\n" + line + "\r\n") != std::string::npos || request.rfind(line + "\r\n", 0) == 0;
}

// Names the tests resolve without DNS: "other.test" and "example.test" are 127.0.0.1.
struct TLoopbackNames {
    TLoopbackNames() {
        // Any other name gets HOST_NOT_FOUND_, so lookups of no-such-host.test fail without a DNS
        // query.
        SetNetLookupHook([](const std::string& name, std::vector<std::string>& addrs) {
            if (name != "other.test" && name != "example.test") return wsa::HOST_NOT_FOUND_;
            addrs = {"127.0.0.1"};
            return 0;
        });
    }
    // The hook is cleared when the object goes, at the end of the test that made it.
    ~TLoopbackNames() { SetNetLookupHook({}); }
};

class HttpRealServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Python's http.server serves Root's folder on the loopback address; a failed start prints
        // the process error.
        ASSERT_TRUE(Server.Start("/usr/bin/python3",
                                 {"-m", "http.server", "{PORT}", "--bind", "127.0.0.1", "--directory", Root.Path()}))
            << Server.Error();
        Client.Timeout = 10;
    }
    std::string Url(const std::string& path) { return "http://127.0.0.1:" + Server.PortText() + path; }
    TTempDir Root;
    TServerProcess Server;
    THttpCli Client;
};

TEST_F(HttpRealServerTest, GetDeliversTheDocumentByteForByte) {
    // 300 KiB of random bytes; both ContentLength and RcvdCount must equal it, and DocName is the
    // last path segment.
    const std::string data = RandomBytes(300 * 1024, 28);
    Root.Write("page.bin", data);
    TMemoryStream body;
    Client.URL = Url("/page.bin");
    Client.RcvdStream = &body;
    ASSERT_NO_THROW(Client.Get()) << Client.ReasonPhrase;
    EXPECT_EQ(Client.StatusCode, 200);
    EXPECT_EQ(Client.ContentLength, static_cast<int64_t>(data.size()));
    EXPECT_EQ(Client.RcvdCount, static_cast<int64_t>(data.size()));
    EXPECT_EQ(Client.DocName, "page.bin");
    // State 0 means the client is idle again after the request.
    EXPECT_EQ(Client.State(), 0);
    body.SetPosition(0);
    EXPECT_TRUE(SameBytes(body.ReadString(body.Size()), data));
}

TEST_F(HttpRealServerTest, FolderUrlIsNamedDocumentHtmAndMissingPageRaises404) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Root.File("sub"))));
    Root.Write("sub/index.html", "<html>sub</html>");
    TMemoryStream body;
    Client.URL = Url("/sub/");
    Client.RcvdStream = &body;
    ASSERT_NO_THROW(Client.Get());
    // A URL ending in a slash is named document.htm, while http.server answers it with
    // sub/index.html.
    EXPECT_EQ(Client.DocName, "document.htm");
    body.SetPosition(0);
    EXPECT_EQ(body.ReadString(body.Size()), "<html>sub</html>");

    Client.URL = Url("/missing.html");
    try {
        Client.Get();
        ADD_FAILURE() << "no exception";
    } catch (const EHttpException& e) {
        // A missing page raises with ErrorCode 404 and also leaves StatusCode 404; the client is
        // idle again afterwards.
        EXPECT_EQ(e.ErrorCode, 404);
        EXPECT_EQ(Client.StatusCode, 404);
    }
    EXPECT_EQ(Client.State(), 0);
}

TEST(HttpClientTest, UnknownHostAndRefusedConnectionRaise404) {
    TLoopbackNames names;
    THttpCli client;
    client.URL = "http://no-such-host.test/x";
    try {
        client.Get();
        ADD_FAILURE() << "no exception";
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.ErrorCode, 404);
        // Both failures report ErrorCode 404 though no server answered; the ReasonPhrase tells
        // them apart.
        EXPECT_EQ(client.ReasonPhrase, "can't resolve hostname to IP address");
    }
    // FreePort gives a port nothing listens on, so the connect is refused; 10061 is the number the
    // socket tests map ECONNREFUSED to.
    client.URL = "http://127.0.0.1:" + std::to_string(TServerProcess::FreePort()) + "/";
    try {
        client.Get();
        ADD_FAILURE() << "no exception";
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.ErrorCode, 404);
        EXPECT_NE(client.ReasonPhrase.find("(Error #10061)"), std::string::npos) << client.ReasonPhrase;
    }
}

TEST(HttpClientTest, BusyAndNothingToPostRaise) {
    TScriptedServer server;
    THttpCli client;
    client.URL = server.Url("/");
    client.Timeout = 1;
    // The scripted server has no Reply, so this first request hangs until its one-unit timeout.
    client.GetAsync();
    try {
        // A second request while one runs throws code 1.
        client.GetAsync();
        ADD_FAILURE() << "no exception";
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.ErrorCode, 1);
    }
    WaitFor([&] { return client.State() == 0; }, 5000);
    try {
        // Post with no SendStream set throws code 2.
        client.Post();
        ADD_FAILURE() << "no exception";
    } catch (const EHttpException& e) {
        EXPECT_EQ(e.ErrorCode, 2);
    }
}

TEST(HttpClientTest, HeaderlessHtmlReplyIsTheDocument) {
    TScriptedServer server;
    const std::string page = "<HTML><BODY>no header</BODY></HTML>\r\nsecond line\n";
    // The reply has no status line and starts with <HTML>, so the whole reply is taken as the body
    // with StatusCode 0 and type text/html.
    server.Reply = [&](const std::string&) { return page; };
    THttpCli client;
    TMemoryStream body;
    client.URL = server.Url("/old.htm");
    client.RcvdStream = &body;
    ASSERT_NO_THROW(client.Get()) << client.ReasonPhrase;
    EXPECT_EQ(client.StatusCode, 0);
    EXPECT_EQ(client.ContentType, "text/html");
    body.SetPosition(0);
    EXPECT_EQ(body.ReadString(body.Size()), page);
}

TEST(HttpClientTest, RedirectToPathEndsAtTheFinalLocation) {
    TScriptedServer server;
    server.Reply = [](const std::string& rq) {
        if (rq.rfind("GET /start HTTP/1.0\r\n", 0) == 0)
            return std::string("HTTP/1.0 302 Found\r\nLocation: /x\r\nContent-Length: 5\r\n\r\nmoved");
        return Ok("final");
    };
    THttpCli client;
    TMemoryStream body;
    int changes = 0;
    client.OnLocationChange = [&](THttpCli*) { ++changes; };
    client.URL = server.Url("/start");
    client.RcvdStream = &body;
    ASSERT_NO_THROW(client.Get()) << client.ReasonPhrase;
    ASSERT_EQ(server.Requests.size(), 2u);
    EXPECT_TRUE(HasLine(server.Requests[1], "GET /x HTTP/1.0"));
    // The relative Location is resolved against the same host and port and also becomes the URL;
    // the change is reported once and the 302's own body "moved" is not kept.
    EXPECT_EQ(client.Location, server.Url("/x"));
    EXPECT_EQ(client.URL, server.Url("/x"));
    EXPECT_EQ(client.StatusCode, 200);
    EXPECT_EQ(changes, 1);
    body.SetPosition(0);
    EXPECT_EQ(body.ReadString(body.Size()), "final");
}

TEST(HttpClientTest, RedirectToAnotherHostDropsCredentialsAndCookie) {
    TLoopbackNames names;
    TScriptedServer first, second;
    first.Reply = [&](const std::string&) {
        // The redirect names other.test, which TLoopbackNames sends to loopback, on the second
        // peer's port.
        return "HTTP/1.0 302 Found\r\nLocation: http://other.test:" + second.Peer.PortText() + "/y\r\n\r\n";
    };
    second.Reply = [](const std::string&) { return Ok("there"); };
    THttpCli client;
    client.URL = first.Url("/start");
    client.Username = "alice";
    client.Password = "secret";
    client.Cookie = "session=42";
    ASSERT_NO_THROW(client.Get()) << client.ReasonPhrase;
    ASSERT_EQ(first.Requests.size(), 1u);
    ASSERT_EQ(second.Requests.size(), 1u);
    // The first request carries the Authorization and Cookie lines, so their absence in the second
    // one comes from the change of host.
    EXPECT_NE(first.Requests[0].find("Authorization: Basic "), std::string::npos);
    EXPECT_NE(first.Requests[0].find("Cookie: session=42"), std::string::npos);
    EXPECT_TRUE(HasLine(second.Requests[0], "GET /y HTTP/1.0"));
    EXPECT_TRUE(HasLine(second.Requests[0], "Host: other.test"));
    EXPECT_EQ(second.Requests[0].find("Authorization"), std::string::npos) << second.Requests[0];
    EXPECT_EQ(second.Requests[0].find("Cookie"), std::string::npos) << second.Requests[0];
    EXPECT_EQ(client.Location, "http://other.test:" + second.Peer.PortText() + "/y");
}

// Requests that end in an error although (part of) an answer came.
TEST(HttpClientTest, FailedRequestsRaise) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> reply;
        int error;
        int status;
        int64_t received;
    };
    // The redirect loop gets 11 requests, one plus ten redirects, before TooManyRedirects; the cut
    // body delivers 40 of its 100 bytes; the closed case sends only a status line.
    const Case cases[] = {
        {"redirect loop", [](const std::string&) { return std::string("HTTP/1.0 302 Found\r\nLocation: /loop\r\n\r\n"); },
         httperr::TooManyRedirects, 302, 0},
        {"silent server", [](const std::string&) { return std::string(); }, httperr::Timeout, 0, 0},
        {"cut body",
         [](const std::string&) {
             return "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(40, 'a');
         },
         httperr::ShortBody, 200, 40},
        {"closed without reply", [](const std::string&) { return std::string("HTTP/1.0 200 OK\r\n"); },
         httperr::NoReply, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedServer server;
        server.Reply = c.reply;
        THttpCli client;
        // A short timeout keeps the silent-server case quick.
        client.Timeout = 1;
        client.URL = server.Url("/a");
        try {
            client.Get();
            ADD_FAILURE() << "no exception";
        } catch (const EHttpException& e) {
            EXPECT_EQ(e.ErrorCode, c.error) << e.Message;
        }
        // RequestError keeps the same code the exception carried.
        EXPECT_EQ(client.RequestError(), c.error);
        EXPECT_EQ(client.StatusCode, c.status);
        EXPECT_EQ(client.RcvdCount, c.received);
        EXPECT_EQ(client.State(), 0);
        if (c.error == httperr::TooManyRedirects) {
            EXPECT_EQ(server.Requests.size(), 11u);
        }
    }
}

TEST(HttpClientTest, RequestLines) {
    TLoopbackNames names;
    struct Case {
        const char* name;
        std::function<void(THttpCli&, const std::string& port)> setUp;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // Each case changes the client, then the lines in present must appear whole and the texts in
    // absent must not appear anywhere.
    const Case cases[] = {
        {"plain", [](THttpCli&, const std::string&) {},
         {"GET /p/q.htm HTTP/1.0", "Host: 127.0.0.1"},
         {"If-Modified-Since", "Authorization", "Cookie", "Pragma", "From", "Referer", "User-Agent"}},
        {"modified since",
         [](THttpCli& c, const std::string&) { c.ModifiedSince = 45327.5 + 1.0 / 86400; },  // 2024-02-05 12:00:01
         {"If-Modified-Since: Mon, 05 Feb 2024 12:00:01 GMT"}, {}},
        {"user without password", [](THttpCli& c, const std::string&) { c.Username = "bob"; },
         {"Authorization: Basic " + QByteArray("bob:").toBase64().toStdString()}, {}},
        {"fields",
         [](THttpCli& c, const std::string&) {
             c.Sender = "me@example.test";
             c.Reference = "http://example.test/";
             c.Agent = "Velmora";
             c.NoCache = true;
             c.Cookie = "a=b";
         },
         {"From: me@example.test", "Referer: http://example.test/", "User-Agent: Velmora", "Pragma: no-cache",
          "Cookie: a=b"},
         {}},
        {"proxy",
         [](THttpCli& c, const std::string& port) {
             // The scripted server acts as the proxy: the request line carries the absolute URL,
             // the Host line drops the :8080, and Proxy-Authorization is built from the proxy user
             // and password.
             c.URL = "http://example.test:8080/p/q.htm";
             c.Proxy = "127.0.0.1";
             c.ProxyPort = port;
             c.ProxyUsername = "px";
             c.ProxyPassword = "pw";
         },
         {"GET http://example.test:8080/p/q.htm HTTP/1.0", "Host: example.test",
          "Proxy-Authorization: Basic " + QByteArray("px:pw").toBase64().toStdString()},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedServer server;
        server.Reply = [](const std::string&) { return Ok("x"); };
        THttpCli client;
        // Set before setUp so the proxy case can override it.
        client.URL = server.Url("/p/q.htm");
        c.setUp(client, server.Peer.PortText());
        ASSERT_NO_THROW(client.Get()) << client.ReasonPhrase;
        ASSERT_EQ(server.Requests.size(), 1u);
        const std::string& rq = server.Requests[0];
        for (const auto& line : c.present) EXPECT_TRUE(HasLine(rq, line)) << line << "\n" << rq;
        for (const auto& part : c.absent) EXPECT_EQ(rq.find(part), std::string::npos) << part << "\n" << rq;
        // Every case, the proxy one too, names the document q.htm.
        EXPECT_EQ(client.DocName, "q.htm");
    }
}

TEST(HttpClientTest, PostSendsTheStreamAndHeadTakesNoBody) {
    TScriptedServer server;
    std::string posted;
    const std::string data = RandomBytes(20000, 5);
    // This handler replaces the one the constructor set and waits for the headers plus all 20000
    // body bytes before answering.
    server.Peer.OnReceive = [&](TTestPeer& p) {
        const size_t end = p.Received.find("\r\n\r\n");
        if (end == std::string::npos || p.Received.size() < end + 4 + data.size()) return;
        server.Requests.push_back(p.Received.substr(0, end + 4));
        posted = p.Received.substr(end + 4);
        p.Received.clear();
        p.Send(Ok("done"));
        p.Conn->Close();
    };
    THttpCli client;
    TMemoryStream send(data);
    client.URL = server.Url("/form");
    // The stream is sent as a form-urlencoded body with Content-Length equal to its size.
    client.SendStream = &send;
    ASSERT_NO_THROW(client.Post()) << client.ReasonPhrase;
    ASSERT_EQ(server.Requests.size(), 1u);
    EXPECT_TRUE(HasLine(server.Requests[0], "POST /form HTTP/1.0"));
    EXPECT_TRUE(HasLine(server.Requests[0], "Content-Type: application/x-www-form-urlencoded"));
    EXPECT_TRUE(HasLine(server.Requests[0], "Content-Length: 20000"));
    EXPECT_TRUE(SameBytes(posted, data));
    EXPECT_EQ(client.SentCount, 20000);

    TScriptedServer head;
    // The HEAD answer claims 1234 bytes but sends none; the client reads the length, gets no body
    // and does not wait for one.
    head.Reply = [](const std::string&) { return std::string("HTTP/1.0 200 OK\r\nContent-Length: 1234\r\n\r\n"); };
    client.URL = head.Url("/h");
    ASSERT_NO_THROW(client.Head()) << client.ReasonPhrase;
    EXPECT_TRUE(HasLine(head.Requests.at(0), "HEAD /h HTTP/1.0"));
    EXPECT_EQ(client.ContentLength, 1234);
    EXPECT_EQ(client.RcvdCount, 0);
}

}  // namespace
