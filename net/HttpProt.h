#pragma once
// The HTTP/1.0 client: one document fetched over one TNetSocket, with GET, POST and HEAD, an
// optional proxy, Basic authorisation, a cookie, If-Modified-Since and Location redirects.
// Requests run from the event loop and end with OnRequestDone; Get waits for the end.
//
// Beyond a plain client: a redirect to another host drops Username, Password and Cookie; at most
// kMaxRedirects redirects are followed; a request silent for Timeout seconds ends with an error;
// a body shorter than its Content-Length, or a connection closed before any reply, is an error.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/NetSocket.h"
#include "platform/Classes.h"
#include "platform/SysUtils.h"

class QTimer;

class EHttpException : public Exception {
public:
    EHttpException(const std::string& msg, int code) : Exception(msg), ErrorCode(code) {}
    int ErrorCode;
};

enum THttpRequest { httpNone = 0, httpGET = 1, httpPOST = 2, httpHEAD = 3 };

// Request errors besides the socket's numbers.
namespace httperr {
constexpr int Timeout = 12001;       // nothing arrived for Timeout seconds
constexpr int TooManyRedirects = 12002;
constexpr int ShortBody = 12003;     // fewer bytes than Content-Length
constexpr int NoReply = 12004;       // connection closed before a reply
}

class THttpCli {
public:
    static constexpr int kMaxRedirects = 10;
    static constexpr int kBufSize = 8193;

    using TNotifyEvent = std::function<void(THttpCli* Sender)>;
    using TOnCommand = std::function<void(THttpCli* Sender, const std::string& S)>;
    using TDocDataEvent = std::function<void(THttpCli* Sender, const void* Buffer, int Len)>;
    using THttpRequestDone = std::function<void(THttpCli* Sender, THttpRequest RqType, uint16_t Error)>;

    THttpCli();
    virtual ~THttpCli();
    THttpCli(const THttpCli&) = delete;
    THttpCli& operator=(const THttpCli&) = delete;

    // Published properties.
    std::string URL, Proxy, ProxyPort = "80", Sender, Agent, Reference;
    std::string Username, Password, ProxyUsername, ProxyPassword;
    bool NoCache = false;
    double ModifiedSince = 0;  // days since 30 Dec 1899 (fraction = time of day); 0 = not sent
    std::string Cookie;
    std::string ContentTypePost = "application/x-www-form-urlencoded";
    bool MultiThreaded = false;
    int Timeout = 30;  // seconds without progress before a request fails; 0 or less = no limit

    TNotifyEvent OnSessionConnected, OnHeaderBegin, OnHeaderEnd, OnRequestHeaderBegin, OnRequestHeaderEnd,
        OnDocBegin, OnDocEnd, OnSendBegin, OnSendEnd, OnStateChange, OnLocationChange;
    std::function<void(THttpCli* Sender, const std::string& Msg)> OnTrace;
    TOnCommand OnCommand;
    TNotifyEvent OnHeaderData;  // the line is in LastResponse()
    TDocDataEvent OnDocData, OnSendData;
    THttpRequestDone OnRequestDone;

    // Public state.
    TStream* RcvdStream = nullptr;  // not owned
    TStream* SendStream = nullptr;  // not owned
    int StatusCode = 0;
    std::string ReasonPhrase;
    int64_t ContentLength = -1;
    std::string ContentType;
    std::string Location;
    std::string DocName;
    int64_t RcvdCount = 0, SentCount = 0;
    int State() const { return FState; }
    THttpRequest RequestType() const { return FRequestType; }
    int RequestError() const { return FRequestError; }
    const std::string& LastResponse() const { return FLastResponse; }
    TNetSocket& Socket() { return FCtrlSocket; }

    // Starts a request; raises EHttpException 1 (busy) or 2 (POST without SendStream).
    void DoRequestAsync(THttpRequest rq);
    // Starts a request and waits for its end; raises EHttpException at status 400 or more and
    // for a failed request (time-out, redirect loop, short body, no reply).
    void DoRequestSync(THttpRequest rq);
    void Get() { DoRequestSync(httpGET); }
    void Post() { DoRequestSync(httpPOST); }
    void Head() { DoRequestSync(httpHEAD); }
    void GetAsync() { DoRequestAsync(httpGET); }
    void Abort();

protected:
    virtual void SendCommand(const std::string& cmd);
    virtual void StartDnsLookup();
    virtual void CloseConnection();
    virtual void TriggerSessionConnected();
    virtual void TriggerRequestHeaderBegin();
    virtual void TriggerRequestHeaderEnd();
    virtual void TriggerHeaderBegin();
    virtual void TriggerHeaderEnd();
    virtual void TriggerDocBegin();
    virtual void TriggerDocData(const char* data, int len);
    virtual void TriggerDocEnd();
    virtual void TriggerSendBegin();
    virtual void TriggerSendData(const char* data, int len);
    virtual void TriggerSendEnd();

private:
    void SetState(int s);
    void StartRequest();
    void DnsLookupDone(uint16_t error);
    void SessionConnected(uint16_t error);
    void SessionClosed();
    void DataAvailable();
    void DataSent();
    void SendRequest();
    void HeaderLine(const std::string& line);
    void EndHeader();
    void DocData(const char* data, int len);
    void Fail(int error, int status, const std::string& reason);
    void RestartIdleTimer();
    void TimedOut();
    void WndProc(TMessage& msg);

    TNetSocket FCtrlSocket;
    std::unique_ptr<TMessageTarget> FWindow;
    std::unique_ptr<QTimer> FIdle;
    int FState = 0;
    THttpRequest FRequestType = httpNone;
    int FRequestError = 0;
    std::string FHostName, FPort, FPath, FTargetHost, FTargetPort;
    std::string FRcvBuf;         // received and not yet handled (header phase)
    std::string FLastResponse;
    bool FHeaderFirst = true, FLocationChange = false, FDocBegun = false, FHeaderDone = false;
    bool FConnected = false;
    int FRedirects = 0;
    std::string FSendBuf;
};

// URL pieces: scheme, user, password, host, port and path ("/" when missing).
struct THttpUrl {
    std::string Proto, User, Pass, Host, Port, Path;
};
THttpUrl ParseURL(const std::string& url);
// The If-Modified-Since value of a date-time ("Mon, 05 Feb 2024 10:11:12 GMT").
std::string HttpDateText(double dateTime);
