#pragma once
// The asynchronous socket component: one TCP or UDP socket, non-blocking, whose readiness is
// watched by socket notifiers and turned into messages posted to the component's own message
// target, so every event arrives from the event loop on the thread that made the component.
//
// Layers, each a class: TCustomNetSocket (sockets, send queue, lookups, errors),
// TCustomSocksNetSocket (SOCKS 4, 4A and 5 client), TCustomLineNetSocket (line mode),
// TCustomSyncNetSocket (waits with a time-out), published as TNetSocket.
//
// Error numbers are the WinSock numbers (10035 would block, 10057 not connected, 10061 refused,
// 11001 host not found...), mapped from errno, because messages and callers show them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/Messages.h"
#include "platform/SysUtils.h"

class QSocketNotifier;

class ESocketException : public Exception {
    using Exception::Exception;
};

// WinSock error numbers the component reports.
namespace wsa {
constexpr int EINTR_ = 10004, EBADF_ = 10009, EACCES_ = 10013, EFAULT_ = 10014, EINVAL_ = 10022,
              EMFILE_ = 10024, EWOULDBLOCK_ = 10035, EINPROGRESS_ = 10036, EALREADY_ = 10037,
              ENOTSOCK_ = 10038, ECONNABORTED_ = 10053, ECONNRESET_ = 10054, ENOTCONN_ = 10057,
              ETIMEDOUT_ = 10060, ECONNREFUSED_ = 10061, NOTINITIALISED_ = 10093,
              HOST_NOT_FOUND_ = 11001, TRY_AGAIN_ = 11002, NO_RECOVERY_ = 11003, NO_DATA_ = 11004;
}
// The WinSock number for an errno value (0 stays 0; an unknown value keeps its number + 10000
// only when it matches no entry, so messages still show something).
int WSAErrorFromErrno(int err);
// The description of a WinSock error number ("Connection refused"; "Not a WinSock error").
std::string SocketErrorDesc(int error);
// The last error of the calling thread's socket calls, as WSAGetLastError.
int WSAGetLastError();
void WSASetLastError(int error);

// Replaces name lookups (tests inject failures and names with it): returns 0 and fills the
// dotted IPv4 addresses, or a WinSock error (11001...). Empty function = the system resolver.
using TNetLookupHook = std::function<int(const std::string& name, std::vector<std::string>& addrs)>;
void SetNetLookupHook(TNetLookupHook hook);

enum TSocketState { wsInvalidState, wsOpened, wsBound, wsConnecting, wsConnected, wsAccepting, wsListening, wsClosed };
enum TSocketLingerOnOff { wsLingerOff, wsLingerOn, wsLingerNoSet };
enum TSocketSendFlags { wsSendNormal = 0, wsSendUrgent = 1 };
enum TSocksAuthentication { socksNoAuthentication, socksAuthenticateUsercode };
enum TSocksAuthState { socksAuthStart, socksAuthSuccess, socksAuthFailure, socksAuthNotRequired };

// Event bits of a socket message (WM_SOCKET_ASYNC: WParam the handle, LParam bits | error << 16).
constexpr int FD_READ = 1, FD_WRITE = 2, FD_OOB = 4, FD_ACCEPT = 8, FD_CONNECT = 16, FD_CLOSE = 32;
constexpr uint32_t WM_ASYNCGETHOSTBYNAME = WM_USER + 2;
constexpr uint32_t WM_ASYNCGETHOSTBYADDR = WM_USER + 3;
constexpr uint32_t WM_TRIGGER_DATA_AVAILABLE = WM_USER + 20;

// One block of the send queue. Invariant: RdCount <= WrCount <= BufSize.
class TBuffer {
public:
    explicit TBuffer(int size);
    int Write(const char* data, int len);    // copies what fits; 0 when full
    const char* Peek(int& len) const;        // unsent bytes and their count (nullptr, 0 when none)
    void Remove(int len);                    // drops len sent bytes; empty again when all are sent
    void SetBufSize(int size);               // keeps unsent bytes
    int BufSize() const { return static_cast<int>(FBuf.size()); }
    int WrCount = 0;
    int RdCount = 0;

private:
    std::vector<char> FBuf;
};

class TCustomNetSocket {
public:
    using TSocketEvent = std::function<void(TCustomNetSocket* Sender, uint16_t Error)>;
    using TChangeState = std::function<void(TCustomNetSocket* Sender, TSocketState OldState, TSocketState NewState)>;
    using TBgExceptionEvent = std::function<void(TCustomNetSocket* Sender, const std::exception& E, bool& CanClose)>;

    TCustomNetSocket();
    virtual ~TCustomNetSocket();
    TCustomNetSocket(const TCustomNetSocket&) = delete;
    TCustomNetSocket& operator=(const TCustomNetSocket&) = delete;

    // Properties. Addr, Port, Proto and LocalPort change only while State is wsClosed.
    std::string Addr() const { return FAddrStr; }
    void SetAddr(const std::string& value);
    std::string Port() const { return FPortStr; }
    void SetPort(const std::string& value) { SetRemotePort(value); }
    std::string Proto() const { return FProtoStr; }
    void SetProto(const std::string& value);
    std::string LocalPort() const { return FLocalPortStr; }
    void SetLocalPort(const std::string& value);
    const std::string& DnsResult() const { return FDnsResult; }
    const TStringList& DnsResultList() const { return FDnsResultList; }
    TSocketState State() const { return FState; }
    int64_t ReadCount() const { return FReadCount; }
    int RcvdCount() { return GetRcvdCount(); }
    int LastError() const { return FLastError; }
    bool MultiThreaded = false;
    TSocketSendFlags SendFlags() const { return FSendFlags; }
    void SetSendFlags(int value);
    TSocketLingerOnOff LingerOnOff = wsLingerOff;
    int LingerTimeout = 0;
    int HSocket() const { return FHSocket; }
    bool AllSent() const { return FAllSent; }
    // Bytes a single queue block holds (1,514 unless changed).
    int BufSize() const { return FBufSize; }
    void SetBufSize(int size);

    TSocketEvent OnDataAvailable, OnDataSent, OnSessionClosed, OnSessionAvailable, OnSessionConnected,
        OnDnsLookupDone;
    TChangeState OnChangeState;
    std::function<void(TCustomNetSocket* Sender)> OnError;
    TBgExceptionEvent OnBgException;

    virtual void Connect();
    virtual void Listen();
    virtual void Close();
    virtual void Abort();
    virtual void Flush();
    virtual void WaitForClose();
    virtual int Accept();
    // Dotted address of the peer of the last connection Accept took.
    const std::string& AcceptedAddr() const { return FAcceptedAddr; }
    virtual void Dup(int newHSocket);
    virtual void Shutdown(int how);
    virtual void Pause();
    virtual void Resume();
    // Count read, or -1 with LastError set (10035 when nothing is waiting).
    int Receive(void* buffer, int bufferSize);
    std::string ReceiveStr();
    int ReceiveFrom(void* buffer, int bufferSize, std::string& fromAddr, int& fromPort);
    // Queues len bytes and starts sending; len, or -1 (10057) when not connected.
    int Send(const void* data, int len);
    int SendStr(const std::string& str) { return Send(str.data(), static_cast<int>(str.size())); }
    int SendTo(const std::string& addr, int port, const void* data, int len);
    virtual void DnsLookup(const std::string& hostName);
    virtual void ReverseDnsLookup(const std::string& hostAddr);
    virtual void CancelDnsLookup();
    std::string GetPeerAddr();
    std::string GetPeerName() { return GetPeerAddr(); }
    std::string GetXPort();
    // Local address and port of the socket (dotted, host order port); 0 or the WinSock error.
    int GetSockName(std::string& addr, int& port);
    // Handles pending events once (the wait loops call it).
    void MessagePump();
    // Calls OnError when assigned, else raises ESocketException with msg.
    void RaiseException(const std::string& msg);

protected:
    virtual void SetDefaults();
    virtual void InternalClose(bool bShut, uint16_t error);
    virtual void SetRemotePort(const std::string& value);
    virtual int GetRcvdCount();
    virtual int DoRecv(void* buffer, int bufferSize, int flags);
    virtual void WndProc(TMessage& msg);
    virtual void HandleBackGroundException(const std::exception& e);
    virtual bool TriggerDataAvailable(uint16_t error);
    virtual void TriggerSessionAvailable(uint16_t error);
    virtual void TriggerSessionConnected(uint16_t error);
    virtual void TriggerSessionClosed(uint16_t error);
    virtual void TriggerDataSent(uint16_t error);
    virtual void TriggerChangeState(TSocketState oldState, TSocketState newState);
    virtual void TriggerDnsLookupDone(uint16_t error);
    virtual void TriggerError();

    void ChangeState(TSocketState newState);
    void SocketError(const std::string& where);     // raises or reports "Error N in function ..."
    int RealSend(const char* data, int len);
    void TryToSend();
    void DeleteBufferedData();
    void SetLingerOption();
    void ReadLoop(uint16_t error);
    // Resolution helpers; raise ESocketException. Addresses in network order.
    static uint32_t ResolveHost(const std::string& name);
    static uint16_t ResolvePort(const std::string& port, const std::string& proto);
    static int ResolveProto(const std::string& proto);

    TMessageTarget* Window() const { return FWindow.get(); }
    bool FCloseInvoked = false;   // OnSessionClosed already called for this connection
    bool FPaused = false;
    bool FDestroying = false;
    int FLastError = 0;
    int FHSocket = -1;
    std::string FAddrStr, FPortStr, FProtoStr = "tcp", FLocalPortStr = "0";
    bool FAddrAssigned = false, FPortAssigned = false, FProtoAssigned = true;
    int FProto = 6;
    int FType = 1;  // SOCK_STREAM
    uint32_t FSinAddr = 0;  // network order
    uint16_t FSinPort = 0;  // network order
    int64_t FReadCount = 0;
    int64_t FConsumed = 0;  // bytes taken from the socket by any layer (the read loop's progress)

private:
    void OnNotifier(bool write);
    void UpdateNotifiers();
    void DropNotifiers();
    void CloseHandle();
    void SelectEvents(int mask);
    void HandleSocketEvent(int bits, int error);
    void LookupDone(int id, int error, const std::vector<std::string>& addrs);
    void StartLookup(const std::string& name, uint32_t msg);

    std::unique_ptr<TMessageTarget> FWindow;
    intptr_t FGeneration = 0;   // counts handles taken; a message for an older one is stale
    std::vector<std::string> FLookupAddrs;  // result of the lookup being delivered
    std::unique_ptr<QSocketNotifier> FReadNotifier, FWriteNotifier;
    bool FReadPosted = false, FWritePosted = false;
    int FSelectMask = 0;
    TSocketState FState = wsClosed;
    std::string FDnsResult, FAcceptedAddr;
    TStringList FDnsResultList;
    std::vector<std::unique_ptr<TBuffer>> FBufList;
    int FBufSize = 1514;
    bool FAllSent = true;
    TSocketSendFlags FSendFlags = wsSendNormal;
    int FLookupId = 0;          // id of the lookup in progress; 0 when none
    std::shared_ptr<bool> FAlive;  // cleared by the destructor; lookups check it
};

// SOCKS client layer: a TCP connect goes through a SOCKS 4, 4A or 5 proxy when SocksServer is set;
// the owner sees OnSessionConnected only when the proxy has opened the path (or failed, with a
// code 20001..20016).
class TCustomSocksNetSocket : public TCustomNetSocket {
public:
    using TSocksErrorEvent = std::function<void(TCustomNetSocket* Sender, int Error, const std::string& Msg)>;
    using TSocksAuthStateEvent = std::function<void(TCustomNetSocket* Sender, TSocksAuthState AuthState)>;

    std::string SocksServer() const { return FSocksServer; }
    void SetSocksServer(const std::string& value);
    std::string SocksPort() const { return FSocksPort; }
    void SetSocksPort(const std::string& value);
    std::string SocksLevel() const { return FSocksLevel; }
    void SetSocksLevel(const std::string& value);
    std::string SocksUsercode, SocksPassword;
    TSocksAuthentication SocksAuthentication = socksNoAuthentication;
    // What a SOCKS 5 proxy reported as its bound address and port.
    const std::string& BoundAddr() const { return FBoundAddr; }
    const std::string& BoundPort() const { return FBoundPort; }

    TSocketEvent OnSocksConnected;
    TSocksErrorEvent OnSocksError;
    TSocksAuthStateEvent OnSocksAuthState;

    void Connect() override;
    void Listen() override;

protected:
    virtual void TriggerSocksConnected(uint16_t error);
    virtual void TriggerSocksError(int error, const std::string& msg);
    void TriggerSocksAuthState(TSocksAuthState state);
    void TriggerSessionConnected(uint16_t error) override;
    void TriggerSessionClosed(uint16_t error) override;
    bool TriggerDataAvailable(uint16_t error) override;
    int GetRcvdCount() override;
    int DoRecv(void* buffer, int bufferSize, int flags) override;
    void SetDefaults() override;
    bool SocksBusy() const { return FSocksPhase != 0; }

private:
    void SocksFailure(int code, const std::string& msg);
    void SocksConnected();
    void SendSocksConnectRequest();
    void ProcessSocksReply();

    std::string FSocksServer, FSocksPort = "1080", FSocksLevel = "5";
    int FSocksPhase = 0;          // 0 none or done, 1 greeting/request answer, 2 user/password, 3 connect
    std::string FDestAddr;        // destination host as given
    uint32_t FDestSinAddr = 0;    // network order, SOCKS 4
    uint16_t FDestSinPort = 0;    // network order
    std::string FRcvBuf;          // proxy answer gathered so far
    std::string FLeftOver;        // data that followed the proxy's answer, delivered first
    bool FUsingSocks = false;
    std::string FBoundAddr, FBoundPort;
};

// Line mode: received data are delivered one line (LineEnd included) per OnDataAvailable.
class TCustomLineNetSocket : public TCustomSocksNetSocket {
public:
    static constexpr size_t kLineLimit = 65536;  // longest line kept; longer ones are dropped
    bool LineMode() const { return FLineMode; }
    virtual void SetLineMode(bool value);
    std::string LineEnd = "\r\n";
    bool LineEcho = false;
    bool LineEdit = false;
    std::function<void(TCustomNetSocket* Sender)> OnLineTooLong;

protected:
    virtual void EditLine(size_t from);
    void WndProc(TMessage& msg) override;
    int DoRecv(void* buffer, int bufferSize, int flags) override;
    int GetRcvdCount() override;
    bool TriggerDataAvailable(uint16_t error) override;
    void TriggerSessionClosed(uint16_t error) override;

private:
    bool FLineMode = false;
    std::string FRcvdPtr;     // received, not yet delivered
    size_t FLineLength = 0;   // length of the line being delivered (0 outside a delivery)
};

// Waits: run the event loop until a flag is set or the time-out passes.
class TCustomSyncNetSocket : public TCustomLineNetSocket {
public:
    int Timeout = 0;  // milliseconds; 0 or less waits without limit
    // Runs proc, then waits for flag: 0, or 12001 when the time-out passed.
    virtual int Synchronize(const std::function<void()>& proc, bool& flag);
    virtual int WaitUntilReady(bool& flag);
};

class TNetSocket : public TCustomSyncNetSocket {};
