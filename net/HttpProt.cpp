/*
 * Implements an HTTP/1.0 client driven by socket callbacks, a message target and an idle timer,
 * all wired in the constructor. A request moves through numbered states. DoRequestAsync sets 1,
 * StartRequest parses the URL and looks up the host in 3, DnsLookupDone connects in 4, and
 * SessionConnected sends the header and enters 5. In state 5 DataAvailable gathers header lines,
 * and the blank line or an early <html> line switches to 6, where received blocks go to DocData.
 * SessionClosed either restarts for a redirect or records the final error; it and Fail post
 * WM_HTTP_SET_READY, so the return to 0 and OnRequestDone come later from WndProc.
 */
#include "HttpProt.h"

#include <QByteArray>
#include <QDate>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/EventLoop.h"

namespace {

// Private messages posted to FWindow and handled in WndProc: the done event, the return to idle,
// and a redirect restart.
constexpr uint32_t WM_HTTP_REQUEST_DONE = WM_USER + 1;
constexpr uint32_t WM_HTTP_SET_READY = WM_USER + 2;
constexpr uint32_t WM_HTTP_RESTART = WM_USER + 3;
// Also the receive block size; a header line that reaches this length without a line end fails the
// request.
constexpr int kLineMax = 8192;  // longest header line

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
    // Lowercases only the start of s, so prefix must already be lowercase, as "mailto:", "http:"
    // and "<html>" are.
    return s.size() >= prefix.size() && Lower(s.substr(0, prefix.size())) == prefix;
}

std::string Base64(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size())).toBase64().toStdString();
}

// scheme://host[:port] of a parsed URL.
std::string Origin(const THttpUrl& u) {
    // A missing scheme is written as http, so a proxy request line or a relative Location still
    // gets a full origin.
    std::string r = (u.Proto.empty() ? std::string("http") : u.Proto) + "://" + u.Host;
    if (!u.Port.empty()) r += ":" + u.Port;
    return r;
}

}  // namespace

THttpUrl ParseURL(const std::string& url) {
    THttpUrl u;
    std::string rest = url;
    size_t sep = rest.find("://");
    if (StartsWithNoCase(rest, "mailto:")) {
        u.Proto = "mailto";
        rest = rest.substr(7);
    } else if (sep != std::string::npos && rest.find('/') > sep) {
        u.Proto = Lower(rest.substr(0, sep));
        rest = rest.substr(sep + 3);
    } else if (StartsWithNoCase(rest, "http:")) {
        u.Proto = "http";
        // Scheme-less "http:" form; every leading "//" pair after it is skipped.
        rest = rest.substr(5);
        while (!rest.empty() && rest[0] == '/' && rest.size() > 1 && rest[1] == '/') rest = rest.substr(2);
    }
    size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    u.Path = slash == std::string::npos ? "/" : rest.substr(slash);
    // rfind, so "a@b@h" gives credentials "a@b" and host h.
    size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        std::string cred = authority.substr(0, at);
        authority = authority.substr(at + 1);
        // Only the first colon splits, so a password may itself contain colons.
        size_t colon = cred.find(':');
        u.User = cred.substr(0, colon);
        if (colon != std::string::npos) u.Pass = cred.substr(colon + 1);
    }
    size_t colon = authority.find(':');
    u.Host = authority.substr(0, colon);
    if (colon != std::string::npos) u.Port = authority.substr(colon + 1);
    return u;
}

std::string HttpDateText(double dateTime) {
    static const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Whole days count from the 1899 base date and the fraction is the time of day: a fraction of
    // 0.25 becomes 21600 seconds, 06:00:00.
    const auto days = static_cast<qint64>(dateTime);
    const QDate d = QDate(1899, 12, 30).addDays(days);
    auto secs = static_cast<int>((dateTime - static_cast<double>(days)) * 86400.0 + 0.5);
    // Rounding a fraction just under 1 can give 86400; the clamp keeps 23:59:59 instead of a time
    // past the day the date shows.
    secs = std::clamp(secs, 0, 86399);
    char buf[64];
    // QDate::dayOfWeek is 1 for Monday through 7 for Sunday, hence the minus one.
    std::snprintf(buf, sizeof buf, "%s, %2.2d %s %4.4d %2.2d:%2.2d:%2.2d GMT", kDays[d.dayOfWeek() - 1], d.day(),
                  kMonths[d.month() - 1], d.year(), secs / 3600, secs / 60 % 60, secs % 60);
    return buf;
}

THttpCli::THttpCli() : FWindow(std::make_unique<TMessageTarget>()), FIdle(std::make_unique<QTimer>()) {
    FWindow->OnMessage = [this](TMessage& m) { WndProc(m); };
    // Single-shot and re-armed by RestartIdleTimer after each step, so it fires only after Timeout
    // seconds with no progress.
    FIdle->setSingleShot(true);
    QObject::connect(FIdle.get(), &QTimer::timeout, [this] { TimedOut(); });
    FCtrlSocket.OnDnsLookupDone = [this](TCustomNetSocket*, uint16_t e) { DnsLookupDone(e); };
    FCtrlSocket.OnSessionConnected = [this](TCustomNetSocket*, uint16_t e) { SessionConnected(e); };
    FCtrlSocket.OnSessionClosed = [this](TCustomNetSocket*, uint16_t) { SessionClosed(); };
    FCtrlSocket.OnDataAvailable = [this](TCustomNetSocket*, uint16_t) { DataAvailable(); };
    FCtrlSocket.OnDataSent = [this](TCustomNetSocket*, uint16_t) { DataSent(); };
}

THttpCli::~THttpCli() {
    // Cleared before Abort so closing the socket during destruction cannot run SessionClosed or
    // DnsLookupDone on this object.
    FCtrlSocket.OnSessionClosed = nullptr;
    FCtrlSocket.OnDnsLookupDone = nullptr;
    FCtrlSocket.Abort();
}

void THttpCli::SetState(int s) {
    // An unchanged state fires nothing; entering 0 posts the done message, so OnRequestDone runs
    // after OnStateChange, from the event loop.
    if (FState == s) return;
    FState = s;
    if (OnStateChange) OnStateChange(this);
    if (s == 0) FWindow->Post(WM_HTTP_REQUEST_DONE);
}

void THttpCli::WndProc(TMessage& msg) {
    switch (msg.Msg) {
        case WM_HTTP_REQUEST_DONE:
            if (OnRequestDone) OnRequestDone(this, FRequestType, static_cast<uint16_t>(FRequestError));
            break;
        case WM_HTTP_SET_READY:
            SetState(0);
            break;
        case WM_HTTP_RESTART:
            // Acts only while the request is still open.
            if (FState != 0) StartRequest();
            break;
        default:
            break;
    }
}

void THttpCli::DoRequestAsync(THttpRequest rq) {
    // Checked before any result is reset, so a busy client keeps its current status and counts.
    if (FState != 0) throw EHttpException("HTTP component is busy", 1);
    if (rq == httpPOST && !SendStream) throw EHttpException("HTTP component has nothing to post", 2);
    FRequestType = rq;
    FRequestError = 0;
    StatusCode = 0;
    ReasonPhrase.clear();
    RcvdCount = SentCount = 0;
    DocName.clear();
    ContentLength = -1;
    ContentType.clear();
    // Location starts as URL and follows each redirect; FRedirects counts the redirects of this
    // request only.
    Location = URL;
    FRedirects = 0;
    FCtrlSocket.MultiThreaded = MultiThreaded;
    SetState(1);
    StartRequest();
}

// Waits with WaitUntil until the state is back at 0, then throws. A status of 400 or more is
// reported with the status code, any other failure with FRequestError.
void THttpCli::DoRequestSync(THttpRequest rq) {
    DoRequestAsync(rq);
    while (FState != 0) WaitUntil([this] { return FState == 0; }, std::chrono::hours(1));
    if (StatusCode >= 400 || FRequestError != 0) {
        const std::string text = ReasonPhrase.empty() ? "HTTP request failed" : ReasonPhrase;
        throw EHttpException(text, StatusCode >= 400 ? StatusCode : FRequestError);
    }
}

void THttpCli::Abort() {
    if (FState == 0) return;
    // Keeps the status already received; Fail records the abort error and drops the connection.
    Fail(wsa::ECONNABORTED_, StatusCode, "Request aborted");
}

// Parses URL into what to contact and what to ask, then looks up the host.
void THttpCli::StartRequest() {
    // Reset on every start, a redirect restart included, so each connection parses a fresh reply.
    FRcvBuf.clear();
    FHeaderFirst = true;
    FLocationChange = false;
    FDocBegun = false;
    FHeaderDone = false;
    ContentLength = -1;
    const THttpUrl u = ParseURL(URL);
    FHostName = u.Host;
    // Port 80 is the default whatever the scheme, since only the URL's own port is read.
    FPort = u.Port.empty() ? "80" : u.Port;
    if (Proxy.empty()) {
        FTargetHost = FHostName;
        FTargetPort = FPort;
        FPath = u.Path;
    } else {
        FTargetHost = Proxy;
        FTargetPort = ProxyPort.empty() ? "80" : ProxyPort;
        FPath = Origin(u) + u.Path;
    }
    std::string p = u.Path;
    // A path ending in '/' names no file, so a fixed name is used; otherwise the part after the
    // last '/' is used, so /a/b.txt gives b.txt.
    if (!p.empty() && p.back() == '/') {
        DocName = "document.htm";
    } else {
        DocName = p.substr(p.rfind('/') + 1);
    }
    RestartIdleTimer();
    StartDnsLookup();
}

void THttpCli::StartDnsLookup() {
    SetState(3);
    try {
        // A lookup that throws is handled as a failed lookup, on the same path as an asynchronous
        // error.
        FCtrlSocket.DnsLookup(FTargetHost);
    } catch (const std::exception&) {
        DnsLookupDone(wsa::HOST_NOT_FOUND_);
    }
}

void THttpCli::DnsLookupDone(uint16_t error) {
    // A late result is ignored once the request has moved on or been failed.
    if (FState != 3) return;
    if (error != 0) {
        // Lookup and connect failures report status 404 together with the socket error.
        Fail(error, 404, "can't resolve hostname to IP address");
        return;
    }
    SetState(4);
    RestartIdleTimer();
    try {
        FCtrlSocket.SetAddr(FCtrlSocket.DnsResult());
        FCtrlSocket.SetPort(FTargetPort);
        FCtrlSocket.SetProto("tcp");
        FCtrlSocket.Connect();
    } catch (const std::exception& e) {
        // LastError may be 0 after a thrown exception; connection refused is reported then.
        const int err = FCtrlSocket.LastError() ? FCtrlSocket.LastError() : wsa::ECONNREFUSED_;
        Fail(err, 404, std::string(e.what()));
    }
}

void THttpCli::SessionConnected(uint16_t error) {
    if (FState != 4) return;
    if (error != 0) {
        Fail(error, 404, SocketErrorDesc(error) + " (Error #" + std::to_string(error) + ")");
        return;
    }
    FConnected = true;
    // State 2 lasts only while OnSessionConnected runs; 5 then means waiting for the reply header.
    SetState(2);
    TriggerSessionConnected();
    SetState(5);
    RestartIdleTimer();
    SendRequest();
}

void THttpCli::SendCommand(const std::string& cmd) {
    if (OnCommand) OnCommand(this, cmd);
    FSendBuf += cmd + "\r\n";
}

void THttpCli::SendRequest() {
    static const char* const kMethods[] = {"", "GET", "POST", "HEAD"};
    FSendBuf.clear();
    TriggerRequestHeaderBegin();
    SendCommand(std::string(kMethods[FRequestType]) + " " + FPath + " HTTP/1.0");
    if (!Sender.empty()) SendCommand("From: " + Sender);
    if (!Reference.empty()) SendCommand("Referer: " + Reference);
    if (FRequestType == httpPOST && !ContentTypePost.empty()) SendCommand("Content-Type: " + ContentTypePost);
    if (!Agent.empty()) SendCommand("User-Agent: " + Agent);
    // Host is the URL's host even through a proxy, not the address connected to.
    SendCommand("Host: " + FHostName);
    if (NoCache) SendCommand("Pragma: no-cache");
    if (FRequestType == httpPOST) SendCommand("Content-Length: " + std::to_string(SendStream->Size()));
    if (ModifiedSince != 0) SendCommand("If-Modified-Since: " + HttpDateText(ModifiedSince));
    // Basic credentials are the Base64 of "user:password".
    if (!Username.empty()) SendCommand("Authorization: Basic " + Base64(Username + ":" + Password));
    if (!Proxy.empty() && !ProxyUsername.empty())
        SendCommand("Proxy-Authorization: Basic " + Base64(ProxyUsername + ":" + ProxyPassword));
    if (!Cookie.empty()) SendCommand("Cookie: " + Cookie);
    TriggerRequestHeaderEnd();
    // The empty line ends the header; all lines gathered in FSendBuf go out in one SendStr.
    SendCommand("");
    if (FRequestType == httpPOST) {
        SendStream->SetPosition(0);
        TriggerSendBegin();
    }
    FCtrlSocket.SendStr(FSendBuf);
    FSendBuf.clear();
    // The first body block goes out at once; later blocks follow on each OnDataSent event.
    if (FRequestType == httpPOST) DataSent();
}

// The POST pump: one block of SendStream per data-sent event.
void THttpCli::DataSent() {
    RestartIdleTimer();
    // A block is read only when AllSent reports the queue empty, and only in state 5, so a failed
    // request stops pumping.
    if (FRequestType != httpPOST || !SendStream || FState != 5 || !FCtrlSocket.AllSent()) return;
    // Stops once SentCount reaches the stream's size; TriggerSendEnd fires on the block that
    // reaches it.
    if (SentCount >= SendStream->Size()) return;
    char buf[kBufSize];
    const auto n = static_cast<int>(SendStream->Read(buf, kBufSize));
    if (n <= 0) return;
    SentCount += n;
    TriggerSendData(buf, n);
    FCtrlSocket.Send(buf, n);
    if (SentCount >= SendStream->Size()) TriggerSendEnd();
}

void THttpCli::DataAvailable() {
    char buf[kLineMax];
    for (;;) {
        // Reads until the socket has nothing more or is no longer connected; every read restarts
        // the idle timer.
        if (FCtrlSocket.State() != wsConnected) return;
        const int n = FCtrlSocket.Receive(buf, sizeof buf);
        if (n <= 0) return;
        RestartIdleTimer();
        if (FState == 6) {
            DocData(buf, n);
            continue;
        }
        if (FState != 5) continue;  // a redirect's body, or a request that has ended
        FRcvBuf.append(buf, static_cast<size_t>(n));
        size_t lf;
        // Lines are cut at each '\n' and a trailing '\r' is removed. The loop stops once EndHeader
        // leaves state 5, so bytes after the blank line stay in FRcvBuf as body.
        while (FState == 5 && (lf = FRcvBuf.find('\n')) != std::string::npos) {
            std::string raw = FRcvBuf.substr(0, lf + 1);
            FRcvBuf.erase(0, lf + 1);
            std::string line = raw.substr(0, lf);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // A reply starting with <html> has no status line or headers; that whole line, with
            // its line end, becomes the first body bytes.
            if (FHeaderFirst && StartsWithNoCase(line, "<html>")) {
                FHeaderFirst = false;
                TriggerHeaderBegin();
                if (ContentType.empty()) ContentType = "text/html";
                FHeaderDone = true;
                SetState(6);
                DocData(raw.data(), static_cast<int>(raw.size()));
                break;
            }
            HeaderLine(line);
        }
        // Only an unfinished line is left here; reaching kLineMax without a '\n' fails with error
        // 4.
        if (FState == 5 && FRcvBuf.size() >= kLineMax) {
            Fail(4, StatusCode, "HTTP line too long");
            return;
        }
        // Body bytes that arrived in the same read as the header end are delivered now.
        if (FState == 6 && !FRcvBuf.empty()) {
            std::string rest;
            rest.swap(FRcvBuf);
            DocData(rest.data(), static_cast<int>(rest.size()));
        }
    }
}

void THttpCli::HeaderLine(const std::string& line) {
    // OnHeaderData reads the line from here; the first line of a reply fires TriggerHeaderBegin.
    FLastResponse = line;
    if (FHeaderFirst) {
        FHeaderFirst = false;
        TriggerHeaderBegin();
    }
    if (line.empty()) {
        EndHeader();
        return;
    }
    if (line.rfind("HTTP/1.0", 0) == 0 || line.rfind("HTTP/1.1", 0) == 0) {
        // "HTTP/1.1 404 Not Found" gives code 404 from offsets 9 to 11 and the reason "Not Found"
        // from offset 13.
        StatusCode = line.size() >= 12 ? std::atoi(line.substr(9, 3).c_str()) : 0;
        ReasonPhrase = line.size() > 13 ? line.substr(13) : std::string();
    } else {
        const size_t colon = line.find(':');
        // Field names compare in lowercase; leading blanks and tabs of the value go, trailing ones
        // stay.
        const std::string field = Lower(line.substr(0, colon));
        std::string value = colon == std::string::npos ? std::string() : line.substr(colon + 1);
        while (!value.empty() && (value[0] == ' ' || value[0] == '\t')) value.erase(0, 1);
        if (field == "location" && !value.empty()) {
            const THttpUrl old = ParseURL(URL);
            std::string next;
            if (value[0] == '/') {
                next = Origin(old) + value;
            } else {
                next = value.find("://") == std::string::npos ? "http://" + value : value;
            }
            const THttpUrl nu = ParseURL(next);
            // An empty port counts as 80, so h and h:80 are the same host.
            const auto port = [](const THttpUrl& u) { return u.Port.empty() ? std::string("80") : u.Port; };
            if (Lower(nu.Host) != Lower(old.Host) || port(nu) != port(old)) {
                // Credentials and the cookie belong to the host they were given for.
                Username.clear();
                Password.clear();
                Cookie.clear();
            }
            // The redirect itself runs when the connection closes: EndHeader closes it and
            // SessionClosed restarts.
            FLocationChange = true;
            URL = next;
            Location = next;
        } else if (field == "content-length") {
            // atoll gives 0 for a value that is not a number.
            ContentLength = std::atoll(value.c_str());
        } else if (field == "content-type") {
            ContentType = value;
        }
    }
    if (OnHeaderData) OnHeaderData(this);
}

void THttpCli::EndHeader() {
    FHeaderDone = true;
    // A redirect's body is not read; the counts reset and the connection closes.
    if (FLocationChange) {
        TriggerHeaderEnd();
        RcvdCount = SentCount = 0;
        CloseConnection();
        return;
    }
    // A .exe name served as text/html is renamed, so "setup.exe" becomes "setup.htm".
    if (DocName.size() > 4 && Lower(DocName.substr(DocName.size() - 4)) == ".exe" && ContentType == "text/html")
        DocName = DocName.substr(0, DocName.size() - 3) + "htm";
    SetState(6);
    TriggerHeaderEnd();
    // An error reply's body is cut off by closing; SessionClosed then finishes the request.
    if (StatusCode >= 400) CloseConnection();
}

void THttpCli::DocData(const char* data, int len) {
    if (len <= 0) return;
    if (!FDocBegun) {
        FDocBegun = true;
        TriggerDocBegin();
    }
    RcvdCount += len;
    TriggerDocData(data, len);
    // RcvdStream may be null when the caller only wants the events.
    if (RcvdStream) RcvdStream->WriteBuffer(data, len);
}

void THttpCli::CloseConnection() { FCtrlSocket.Close(); }

void THttpCli::SessionClosed() {
    FConnected = false;
    if (FState == 0 || FState == 1 || FState == 3) return;  // ended already or between connections
    if (FLocationChange && FRequestError == 0) {
        // The counter grows once per redirect: with kMaxRedirects at 10, the eleventh fails.
        if (++FRedirects > kMaxRedirects) {
            Fail(httperr::TooManyRedirects, StatusCode,
                 "Too many redirects (more than " + std::to_string(kMaxRedirects) + ")");
            return;
        }
        if (OnLocationChange) OnLocationChange(this);
        SetState(1);
        // Posted, so StartRequest runs after this close handler returns; until then state 1 makes
        // SessionClosed and DataAvailable ignore the socket.
        FWindow->Post(WM_HTTP_RESTART);
        return;
    }
    // A non-empty last line does not end the header, so FHeaderDone stays false and NoReply is set
    // below.
    if (FState == 5 && FHeaderFirst == false && !FRcvBuf.empty()) {
        // The last header line had no line end.
        std::string line = FRcvBuf;
        FRcvBuf.clear();
        if (!line.empty() && line.back() == '\r') line.pop_back();
        HeaderLine(line);
    } else if (FState == 5 && FHeaderFirst && StartsWithNoCase(FRcvBuf, "<html>")) {
        std::string rest;
        rest.swap(FRcvBuf);
        TriggerHeaderBegin();
        if (ContentType.empty()) ContentType = "text/html";
        FHeaderDone = true;
        SetState(6);
        DocData(rest.data(), static_cast<int>(rest.size()));
    }
    // OnDocEnd fires only when some body arrived.
    if (FDocBegun) TriggerDocEnd();
    if (FRequestError == 0) {
        // Without the blank line there is no complete header, which gives NoReply. Otherwise a
        // Content-Length above what arrived gives ShortBody, except for error statuses, HEAD, 304
        // and 204. For example, 600 of 1000 bytes gives "Document cut short: 600 of 1000 bytes".
        if (!FHeaderDone) {
            FRequestError = httperr::NoReply;
            if (ReasonPhrase.empty() || StatusCode == 0) ReasonPhrase = "Connection closed before the reply";
        } else if (ContentLength >= 0 && StatusCode < 400 && FRequestType != httpHEAD && StatusCode != 304 &&
                   StatusCode != 204 && RcvdCount < ContentLength) {
            FRequestError = httperr::ShortBody;
            ReasonPhrase = "Document cut short: " + std::to_string(RcvdCount) + " of " +
                           std::to_string(ContentLength) + " bytes";
        }
    }
    FIdle->stop();
    // State 0, and with it OnStateChange and OnRequestDone, follows later from WndProc.
    FWindow->Post(WM_HTTP_SET_READY);
}

// Ends the request with an error; the connection, if any, is dropped.
void THttpCli::Fail(int error, int status, const std::string& reason) {
    FRequestError = error;
    StatusCode = status;
    ReasonPhrase = reason;
    FIdle->stop();
    const bool docBegun = FDocBegun;
    FLocationChange = false;
    FState = FState == 0 ? 0 : 1;  // keeps SessionClosed from ending the request a second time
    // Cancelling the lookup and aborting covers whichever step was running; DnsLookupDone and
    // SessionConnected then find state 1 and return.
    FCtrlSocket.CancelDnsLookup();
    FCtrlSocket.Abort();
    FConnected = false;
    // Read into docBegun before the flag is cleared, so an open document still gets OnDocEnd once.
    if (docBegun) TriggerDocEnd();
    FDocBegun = false;
    FWindow->Post(WM_HTTP_SET_READY);
}

void THttpCli::RestartIdleTimer() {
    // Each call restarts the full interval; Timeout is in seconds and start takes milliseconds.
    if (Timeout > 0) FIdle->start(Timeout * 1000);
}

void THttpCli::TimedOut() {
    // A timer that fires after the request has ended does nothing.
    if (FState == 0) return;
    Fail(httperr::Timeout, StatusCode, "Timeout: no answer in " + std::to_string(Timeout) + " seconds");
}

// The trigger methods are virtual so a subclass can act on each event; these base versions call
// the matching handler when one is set.
void THttpCli::TriggerSessionConnected() {
    if (OnSessionConnected) OnSessionConnected(this);
}
void THttpCli::TriggerRequestHeaderBegin() {
    if (OnRequestHeaderBegin) OnRequestHeaderBegin(this);
}
void THttpCli::TriggerRequestHeaderEnd() {
    if (OnRequestHeaderEnd) OnRequestHeaderEnd(this);
}
void THttpCli::TriggerHeaderBegin() {
    if (OnHeaderBegin) OnHeaderBegin(this);
}
void THttpCli::TriggerHeaderEnd() {
    if (OnHeaderEnd) OnHeaderEnd(this);
}
void THttpCli::TriggerDocBegin() {
    if (OnDocBegin) OnDocBegin(this);
}
void THttpCli::TriggerDocData(const char* data, int len) {
    if (OnDocData) OnDocData(this, data, len);
}
void THttpCli::TriggerDocEnd() {
    if (OnDocEnd) OnDocEnd(this);
}
void THttpCli::TriggerSendBegin() {
    if (OnSendBegin) OnSendBegin(this);
}
void THttpCli::TriggerSendData(const char* data, int len) {
    if (OnSendData) OnSendData(this, data, len);
}
void THttpCli::TriggerSendEnd() {
    if (OnSendEnd) OnSendEnd(this);
}
