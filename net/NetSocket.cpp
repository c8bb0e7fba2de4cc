/*
 * Wraps a non-blocking IPv4 socket in an event-driven component whose readiness is turned into
 * posted WM_SOCKET_ASYNC messages and then into OnXxx callbacks, with system errors reported as
 * WinSock-style codes. Qt socket notifiers detect readiness, post one message per event, and stay
 * disabled until WndProc handles it; a generation number carried in each message drops events for
 * a descriptor that has since been replaced. Outgoing data queues in TBuffer chunks that TryToSend
 * drains as the socket accepts them, and name lookups run on detached threads that report back
 * through the UI thread. TCustomSocksNetSocket runs a SOCKS 4, 4A or 5 handshake before the owner
 * sees the connection, TCustomLineNetSocket delivers received data one line at a time, and
 * TCustomSyncNetSocket waits on a flag with a time-out.
 */
#include "NetSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <thread>

#include "platform/EventLoop.h"

namespace {

// Per-thread last error for WSAGetLastError and WSASetLastError, so threads do not overwrite each
// other's code.
thread_local int gLastError = 0;
// When set, LookupHostNow calls this instead of the system resolver.
TNetLookupHook gLookupHook;
// Source of lookup ids; each StartLookup takes the next one, and 0 means no lookup is pending.
int gLookupCounter = 0;

// Pairs a WinSock-style error code with the text SocketErrorDesc returns for it.
struct ErrorEntry {
    int code;
    const char* text;
};
// Searched linearly by SocketErrorDesc; a code not listed here gets the generic text.
const ErrorEntry kErrorTexts[] = {
    {0, "No Error"},
    {10004, "Interrupted system call"},
    {10009, "Bad file number"},
    {10013, "Permission denied"},
    {10014, "Bad address"},
    {10022, "Invalid argument"},
    {10024, "Too many open files"},
    {10035, "Operation would block"},
    {10036, "Operation now in progress"},
    {10037, "Operation already in progress"},
    {10038, "Socket operation on non-socket"},
    {10039, "Destination address required"},
    {10040, "Message too long"},
    {10041, "Protocol wrong type for socket"},
    {10042, "Protocol not available"},
    {10043, "Protocol not supported"},
    {10044, "Socket type not supported"},
    {10045, "Operation not supported on socket"},
    {10046, "Protocol family not supported"},
    {10047, "Address family not supported by protocol family"},
    {10048, "Address already in use"},
    {10049, "Address not available"},
    {10050, "Network is down"},
    {10051, "Network is unreachable"},
    {10052, "Network dropped connection on reset"},
    {10053, "Connection aborted"},
    {10054, "Connection reset by peer"},
    {10055, "No buffer space available"},
    {10056, "Socket is already connected"},
    {10057, "Socket is not connected"},
    {10058, "Can't send after socket shutdown"},
    {10059, "Too many references: can't splice"},
    {10060, "Connection timed out"},
    {10061, "Connection refused"},
    {10062, "Too many levels of symbolic links"},
    {10063, "File name too long"},
    {10064, "Host is down"},
    {10065, "No route to host"},
    {10066, "Directory not empty"},
    {10067, "Too many processes"},
    {10068, "Too many users"},
    {10069, "Disc quota exceeded"},
    {10070, "Stale NFS file handle"},
    {10071, "Too many levels of remote in path"},
    {10091, "Network sub-system is unusable"},
    {10092, "WinSock DLL cannot support this application"},
    {10093, "WinSock not initialized"},
    {11001, "Host not found"},
    {11002, "Non-authoritative host not found"},
    {11003, "Non-recoverable error"},
    {11004, "No Data"},
};

// Maps errno values to WinSock-style codes; several errno values share one code, for example EPIPE
// and ECONNRESET both become 10054, so a write to a peer that has gone is treated as a reset.
const struct {
    int err, wsa;
} kErrnoMap[] = {
    {EINTR, 10004},        {EBADF, 10009},        {EACCES, 10013},       {EPERM, 10013},
    {EFAULT, 10014},       {EINVAL, 10022},       {EMFILE, 10024},       {ENFILE, 10024},
    {EAGAIN, 10035},       {EINPROGRESS, 10036},  {EALREADY, 10037},     {ENOTSOCK, 10038},
    {EDESTADDRREQ, 10039}, {EMSGSIZE, 10040},     {EPROTOTYPE, 10041},   {ENOPROTOOPT, 10042},
    {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045}, {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047}, {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049}, {ENETDOWN, 10050},
    {ENETUNREACH, 10051},  {ENETRESET, 10052},    {ECONNABORTED, 10053}, {ECONNRESET, 10054},
    {EPIPE, 10054},        {ENOBUFS, 10055},      {ENOMEM, 10055},       {EISCONN, 10056},
    {ENOTCONN, 10057},     {ESHUTDOWN, 10058},    {ETOOMANYREFS, 10059}, {ETIMEDOUT, 10060},
    {ECONNREFUSED, 10061}, {ELOOP, 10062},        {ENAMETOOLONG, 10063}, {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065}, {ENOTEMPTY, 10066},    {EUSERS, 10068},       {EDQUOT, 10069},
    {ESTALE, 10070},       {EREMOTE, 10071},
};

// Reads errno at the moment of the call, so it must come straight after the failing system call.
int LastSysError() { return WSAErrorFromErrno(errno); }

// Drops every byte with a value up to space, control characters included, from both ends; an
// all-blank string becomes empty.
std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
    return s.substr(a, b - a);
}

// Folds only ASCII A to Z; other bytes pass through unchanged.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Accepts only what inet_pton takes for AF_INET, a full dotted quad; the result is in network byte
// order and addr is untouched on failure.
bool ParseDotted(const std::string& name, uint32_t& addr) {
    in_addr a{};
    if (inet_pton(AF_INET, name.c_str(), &a) != 1) return false;
    addr = a.s_addr;
    return true;
}

// Takes an address in network byte order, the form used by sin_addr throughout this code.
std::string Dotted(uint32_t addr) {
    char buf[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = addr;
    inet_ntop(AF_INET, &a, buf, sizeof buf);
    return buf;
}

// Looks a name up with the system resolver (or the test hook): 0 or a WinSock error.
int LookupHostNow(const std::string& name, std::vector<std::string>& addrs) {
    // The hook's result is returned as is, without the deduplication or empty-list check below.
    if (gLookupHook) return gLookupHook(name, addrs);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    int r = getaddrinfo(name.c_str(), nullptr, &hints, &res);
    if (r != 0) {
        switch (r) {
            case EAI_AGAIN: return wsa::TRY_AGAIN_;
            case EAI_FAIL: return wsa::NO_RECOVERY_;
#ifdef EAI_NODATA
            case EAI_NODATA: return wsa::NO_DATA_;
#endif
            default: return wsa::HOST_NOT_FOUND_;
        }
    }
    // Keeps the resolver's order and skips addresses already listed, since getaddrinfo can return
    // the same address more than once.
    for (addrinfo* p = res; p; p = p->ai_next) {
        std::string d = Dotted(reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr.s_addr);
        if (std::find(addrs.begin(), addrs.end(), d) == addrs.end()) addrs.push_back(d);
    }
    freeaddrinfo(res);
    // A lookup that succeeds but yields no address is reported as NO_DATA, so callers can rely on
    // a non-empty list when 0 comes back.
    return addrs.empty() ? wsa::NO_DATA_ : 0;
}

// Fails with EINVAL_ before any resolver call when the text is not a dotted quad.
int ReverseLookupNow(const std::string& addr, std::vector<std::string>& names) {
    uint32_t a = 0;
    if (!ParseDotted(addr, a)) return wsa::EINVAL_;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = a;
    char host[NI_MAXHOST] = {};
    // NI_NAMEREQD makes an address without a name fail instead of coming back as its own numeric
    // form.
    int r = getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0, NI_NAMEREQD);
    if (r != 0) return r == EAI_AGAIN ? wsa::TRY_AGAIN_ : wsa::HOST_NOT_FOUND_;
    names.push_back(host);
    return 0;
}

}  // namespace

// Converts an errno value to a WinSock-style code; 0 stays 0 so success passes straight through.
int WSAErrorFromErrno(int err) {
    if (err == 0) return 0;
    // Checked before the table because EWOULDBLOCK may share its value with EAGAIN and must map to
    // the would-block code.
    if (err == EWOULDBLOCK) return wsa::EWOULDBLOCK_;
    for (const auto& e : kErrnoMap)
        if (e.err == err) return e.wsa;
    // Unmapped errno values are offset into the WinSock range, for example errno 200 becomes
    // 10200.
    return 10000 + err;
}

// Returns the fixed text for a known code and a generic text for anything else, including the
// offset codes from WSAErrorFromErrno.
std::string SocketErrorDesc(int error) {
    for (const auto& e : kErrorTexts)
        if (e.code == error) return e.text;
    return "Not a WinSock error";
}

int WSAGetLastError() { return gLastError; }
void WSASetLastError(int error) { gLastError = error; }
// Replacing the hook affects later lookups only; lookups already on a worker thread keep the
// function they started with.
void SetNetLookupHook(TNetLookupHook hook) { gLookupHook = std::move(hook); }

// ---------------------------------------------------------------------------------------------
// TBuffer

TBuffer::TBuffer(int size) : FBuf(size > 0 ? size : 1514) {}

// Copies as much as fits after the written part and returns that count; 0 means the buffer is full
// and Send moves on to a new one.
int TBuffer::Write(const char* data, int len) {
    int n = std::min(len, BufSize() - WrCount);
    if (n <= 0) return 0;
    std::memcpy(FBuf.data() + WrCount, data, n);
    WrCount += n;
    return n;
}

// Sets len to the bytes not yet sent and returns where they start, or nullptr with len 0 when
// nothing is left.
const char* TBuffer::Peek(int& len) const {
    len = WrCount - RdCount;
    return len > 0 ? FBuf.data() + RdCount : nullptr;
}

// Removing more than is unsent removes only what is there.
void TBuffer::Remove(int len) {
    RdCount += std::min(len, WrCount - RdCount);
    // Once drained, both counters go back to 0 so the whole buffer can be written again.
    if (RdCount >= WrCount) RdCount = WrCount = 0;
}

// Reallocates while keeping the unsent bytes, moved to the start of the new storage.
void TBuffer::SetBufSize(int size) {
    if (size <= 0) size = 1514;
    int unsent = WrCount - RdCount;
    // Never shrinks below the unsent data: asking for 100 bytes with 300 unsent gives 300 bytes of
    // storage.
    std::vector<char> nb(std::max(size, unsent));
    if (unsent > 0) std::memcpy(nb.data(), FBuf.data() + RdCount, unsent);
    FBuf.swap(nb);
    RdCount = 0;
    WrCount = unsent;
}

// ---------------------------------------------------------------------------------------------
// TCustomNetSocket

TCustomNetSocket::TCustomNetSocket() : FWindow(std::make_unique<TMessageTarget>()), FAlive(std::make_shared<bool>(true)) {
    // Exceptions thrown by message handling are routed to HandleBackGroundException instead of
    // leaving the event loop.
    FWindow->OnMessage = [this](TMessage& m) {
        try {
            WndProc(m);
        } catch (const std::exception& e) {
            HandleBackGroundException(e);
        }
    };
}

// Closes the descriptor directly rather than through InternalClose, so no state change or close
// callback runs during destruction, and clearing FAlive makes pending lookup results ignored.
TCustomNetSocket::~TCustomNetSocket() {
    FDestroying = true;
    *FAlive = false;
    FLookupId = 0;
    DropNotifiers();
    if (FHSocket >= 0) ::close(FHSocket);
    FHSocket = -1;
    FBufList.clear();
}

// Setting the same value is allowed in any state; a different value needs wsClosed.
void TCustomNetSocket::SetAddr(const std::string& value) {
    std::string v = Trim(value);
    if (v == FAddrStr) return;
    // RaiseException returns when OnError is set, so the early return leaves the value unchanged
    // in that case too.
    if (FState != wsClosed) return RaiseException("Cannot change Addr if not closed");
    FAddrStr = v;
    FAddrAssigned = !v.empty();
}

void TCustomNetSocket::SetRemotePort(const std::string& value) {
    std::string v = Trim(value);
    if (v == FPortStr) return;
    if (FState != wsClosed) return RaiseException("Cannot change Port if not closed");
    FPortStr = v;
    FPortAssigned = !v.empty();
}

void TCustomNetSocket::SetProto(const std::string& value) {
    std::string v = Trim(value);
    if (v == FProtoStr) return;
    if (FState != wsClosed) return RaiseException("Cannot change Proto if not closed");
    FProtoStr = v;
    FProtoAssigned = !v.empty();
}

void TCustomNetSocket::SetLocalPort(const std::string& value) {
    std::string v = Trim(value);
    if (v == FLocalPortStr) return;
    if (FState != wsClosed) return RaiseException("Cannot change LocalPort if not closed");
    FLocalPortStr = v;
}

// Only normal and urgent are accepted; urgent makes RealSend add MSG_OOB.
void TCustomNetSocket::SetSendFlags(int value) {
    if (value != wsSendNormal && value != wsSendUrgent) return RaiseException("Invalid SendFlags");
    FSendFlags = static_cast<TSocketSendFlags>(value);
}

// A size of zero or less falls back to the default; the size applies to buffers created by later
// Send calls.
void TCustomNetSocket::SetBufSize(int size) { FBufSize = size > 0 ? size : 1514; }

// Resets the connection settings to a plain TCP socket with empty address and port, so after any
// close the owner must set Addr and Port again before the next Connect.
void TCustomNetSocket::SetDefaults() {
    FAddrStr.clear();
    FAddrAssigned = false;
    FPortStr.clear();
    FPortAssigned = false;
    FProtoStr = "tcp";
    FProtoAssigned = true;
    FProto = 6;
    FType = SOCK_STREAM;
    FLocalPortStr = "0";
    FSinAddr = 0;
    FSinPort = 0;
    // Only forgets the descriptor: callers run this after the descriptor has been closed.
    FHSocket = -1;
    FAllSent = true;
    FReadCount = 0;
    FPaused = false;
    FCloseInvoked = false;
    // Linger stays off: with linger on and a time-out of 0 a close becomes a reset that drops
    // what the peer has not yet taken.
    LingerOnOff = wsLingerOff;
    LingerTimeout = 0;
}

// With an OnError handler the message text is dropped and the handler runs instead of a throw, so
// callers must return right after this call.
void TCustomNetSocket::RaiseException(const std::string& msg) {
    if (OnError) {
        TriggerError();
        return;
    }
    throw ESocketException(msg);
}

void TCustomNetSocket::TriggerError() {
    if (OnError) OnError(this);
}

// Builds the report from the code in WSAGetLastError, so callers set that code first.
void TCustomNetSocket::SocketError(const std::string& where) {
    int err = WSAGetLastError();
    std::string text = "Error " + std::to_string(err) + " in function " + where + "\r\n" + SocketErrorDesc(err);
    if (err == wsa::ECONNRESET_ || err == wsa::ENOTCONN_) {
        // The connection is gone: release the descriptor now, not only the handle.
        if (FHSocket >= 0) {
            CloseHandle();
            ChangeState(wsClosed);
        }
    }
    // FLastError is stored before RaiseException, which may throw.
    FLastError = err;
    RaiseException(text);
}

// The new state is stored before the callback runs, so a handler reading the state sees the new
// value.
void TCustomNetSocket::ChangeState(TSocketState newState) {
    TSocketState old = FState;
    FState = newState;
    TriggerChangeState(old, newState);
}

void TCustomNetSocket::TriggerChangeState(TSocketState oldState, TSocketState newState) {
    if (OnChangeState) OnChangeState(this, oldState, newState);
}
// The return value tells ReadLoop whether an owner handled the data; without a handler ReadLoop
// drains and discards it.
bool TCustomNetSocket::TriggerDataAvailable(uint16_t error) {
    if (!OnDataAvailable) return false;
    OnDataAvailable(this, error);
    return true;
}
void TCustomNetSocket::TriggerSessionAvailable(uint16_t error) {
    if (OnSessionAvailable) OnSessionAvailable(this, error);
}
void TCustomNetSocket::TriggerSessionConnected(uint16_t error) {
    if (OnSessionConnected) OnSessionConnected(this, error);
}
void TCustomNetSocket::TriggerSessionClosed(uint16_t error) {
    if (OnSessionClosed) OnSessionClosed(this, error);
}
void TCustomNetSocket::TriggerDataSent(uint16_t error) {
    if (OnDataSent) OnDataSent(this, error);
}
void TCustomNetSocket::TriggerDnsLookupDone(uint16_t error) {
    if (OnDnsLookupDone) OnDnsLookupDone(this, error);
}

// Closing is the default; the handler can clear canClose to keep the connection open.
void TCustomNetSocket::HandleBackGroundException(const std::exception& e) {
    bool canClose = true;
    if (OnBgException) OnBgException(this, e, canClose);
    if (canClose) Abort();
}

// ---- resolution

uint32_t TCustomNetSocket::ResolveHost(const std::string& name) {
    // Empty names and names over 256 characters are rejected before any lookup; these errors
    // always throw, whether or not OnError is set.
    if (name.empty() || name.size() > 256)
        throw ESocketException("NetSocketResolveHost: '" + name + "' Invalid Hostname.");
    uint32_t a = 0;
    // A dotted quad is used as is, without a resolver call.
    if (ParseDotted(name, a)) return a;
    // Anything else is a name, also one that starts with a digit.
    std::vector<std::string> addrs;
    if (LookupHostNow(name, addrs) != 0 || addrs.empty() || !ParseDotted(addrs[0], a))
        throw ESocketException("NetSocketResolveHost: Cannot convert host address '" + name + "'");
    return a;
}

// Returns the port in network byte order, ready for sin_port.
uint16_t TCustomNetSocket::ResolvePort(const std::string& port, const std::string& proto) {
    if (port.empty() || port.size() >= 32) throw ESocketException("NetSocketResolvePort: Invalid Port.");
    size_t i = 0;
    while (i < port.size() && port[i] == ' ') ++i;
    if (i < port.size() && port[i] >= '0' && port[i] <= '9') {
        long v = 0;
        while (i < port.size() && port[i] >= '0' && port[i] <= '9' && v <= 65535) v = v * 10 + (port[i++] - '0');
        if (v > 65535) throw ESocketException("NetSocketResolvePort: Invalid Port.");
        return htons(static_cast<uint16_t>(v));
    }
    // A port that does not start with a digit is looked up as a service name for the lowercased
    // protocol.
    servent* se = getservbyname(port.c_str(), Lower(proto).c_str());
    if (!se) throw ESocketException("NetSocketResolvePort: Cannot convert port '" + port + "'");
    // s_port from getservbyname is already in network byte order, so it is not converted again.
    return static_cast<uint16_t>(se->s_port);
}

int TCustomNetSocket::ResolveProto(const std::string& proto) {
    if (proto.empty() || proto.size() >= 32) throw ESocketException("NetSocketResolveProto: Invalid Protocol.");
    // A leading digit is read as a protocol number with atoi, so "17" gives 17 and trailing
    // non-digits are ignored.
    if (proto[0] >= '0' && proto[0] <= '9') return std::atoi(proto.c_str());
    std::string p = Lower(proto);
    if (p == "tcp") return IPPROTO_TCP;
    if (p == "udp") return IPPROTO_UDP;
    protoent* pe = getprotobyname(p.c_str());
    if (!pe) throw ESocketException("NetSocketResolveProto: Cannot convert protocol '" + proto + "'");
    return pe->p_proto;
}

// ---- notifiers

void TCustomNetSocket::SelectEvents(int mask) {
    // The mask is kept even without a descriptor; UpdateNotifiers reads it to decide which
    // notifiers to enable.
    FSelectMask = mask;
    if (FHSocket < 0) return;
    // Notifiers are created once per descriptor; DropNotifiers clears them on close so the next
    // descriptor gets new ones.
    if (!FReadNotifier) {
        FReadNotifier = std::make_unique<QSocketNotifier>(FHSocket, QSocketNotifier::Read);
        FWriteNotifier = std::make_unique<QSocketNotifier>(FHSocket, QSocketNotifier::Write);
        FReadNotifier->setEnabled(false);
        FWriteNotifier->setEnabled(false);
        // Connecting with FWindow as context ties the callbacks to FWindow's lifetime.
        QObject::connect(FReadNotifier.get(), &QSocketNotifier::activated, FWindow.get(), [this] { OnNotifier(false); });
        QObject::connect(FWriteNotifier.get(), &QSocketNotifier::activated, FWindow.get(), [this] { OnNotifier(true); });
    }
    UpdateNotifiers();
}

// Clearing the posted flags lets the notifiers of the next descriptor start enabled.
void TCustomNetSocket::DropNotifiers() {
    FReadNotifier.reset();
    FWriteNotifier.reset();
    FReadPosted = FWritePosted = false;
    FSelectMask = 0;
}

// Recomputes both notifiers from the pause flag, event mask, state, unsent data and pending
// messages; callers run it after any of these changes.
void TCustomNetSocket::UpdateNotifiers() {
    if (FHSocket < 0 || !FReadNotifier) return;
    // Read readiness is ignored while connecting, and the read notifier stays off while its
    // message is still queued so a level-triggered notifier does not post the same event again.
    bool wantRead = !FPaused && (FSelectMask & (FD_READ | FD_ACCEPT | FD_CLOSE)) && FState != wsConnecting && !FReadPosted;
    // Write readiness matters only for completing a connect or draining unsent data; otherwise the
    // writable socket would wake the loop constantly.
    bool wantWrite = !FPaused && (FSelectMask & (FD_WRITE | FD_CONNECT)) && (FState == wsConnecting || !FAllSent) && !FWritePosted;
    FReadNotifier->setEnabled(wantRead);
    FWriteNotifier->setEnabled(wantWrite);
}

// Readiness becomes one posted socket message; the notifier rests until that message is handled.
void TCustomNetSocket::OnNotifier(bool write) {
    if (write) {
        FWriteNotifier->setEnabled(false);
        FWritePosted = true;
        // The generation number goes in WParam so WndProc can drop the message if the descriptor
        // is replaced before it is handled.
        FWindow->Post(WM_SOCKET_ASYNC, FGeneration, FState == wsConnecting ? FD_CONNECT : FD_WRITE);
    } else {
        FReadNotifier->setEnabled(false);
        FReadPosted = true;
        FWindow->Post(WM_SOCKET_ASYNC, FGeneration, FState == wsListening ? FD_ACCEPT : FD_READ);
    }
}

// Leaves the state unchanged; callers follow with ChangeState(wsClosed) as needed.
void TCustomNetSocket::CloseHandle() {
    DropNotifiers();
    if (FHSocket >= 0) ::close(FHSocket);
    FHSocket = -1;
}

// ---- messages

void TCustomNetSocket::WndProc(TMessage& msg) {
    switch (msg.Msg) {
        case WM_SOCKET_ASYNC: {
            // Messages from an earlier descriptor, or arriving after close, are discarded.
            if (msg.WParam != FGeneration || FHSocket < 0) return;
            // LParam carries the event bits in its low 16 bits and an error code in its high 16
            // bits, as Connect builds for an immediate refusal.
            int bits = static_cast<int>(msg.LParam & 0xFFFF);
            int error = static_cast<int>((msg.LParam >> 16) & 0xFFFF);
            if (bits & (FD_READ | FD_ACCEPT)) FReadPosted = false;
            if (bits & (FD_WRITE | FD_CONNECT)) FWritePosted = false;
            // While paused the event is dropped; the posted flag is still cleared so Resume can
            // re-enable the notifier.
            if (!FPaused) HandleSocketEvent(bits, error);
            UpdateNotifiers();
            return;
        }
        case WM_ASYNCGETHOSTBYNAME:
        case WM_ASYNCGETHOSTBYADDR: {
            // Only the result for the current lookup id is taken; a cancelled or superseded lookup
            // is ignored.
            if (msg.WParam != FLookupId || FLookupId == 0) return;
            FLookupId = 0;
            // The result lists are filled only on success; on error the previous result stays and
            // only the code is reported.
            if (msg.LParam == 0) {
                FDnsResultList.Clear();
                for (const auto& a : FLookupAddrs) FDnsResultList.Add(a);
                FDnsResult = FLookupAddrs.empty() ? std::string() : FLookupAddrs[0];
            }
            TriggerDnsLookupDone(static_cast<uint16_t>(msg.LParam));
            return;
        }
        default:
            return;
    }
}

// Handles one posted event in a fixed order: connect, then read and end-of-stream, then write,
// then accept.
void TCustomNetSocket::HandleSocketEvent(int bits, int error) {
    // Each step after a callback checks that the generation is unchanged, since a handler may
    // close or reconnect the socket.
    intptr_t generation = FGeneration;
    if (bits & FD_CONNECT) {
        if (FState != wsConnecting) return;
        if (error == 0) {
            int soError = 0;
            socklen_t len = sizeof soError;
            if (getsockopt(FHSocket, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
            // With no error in the message, SO_ERROR tells whether the asynchronous connect
            // succeeded.
            error = WSAErrorFromErrno(soError);
        }
        // The state becomes wsConnected even on failure, so OnSessionConnected runs in that state
        // and reads the error code to tell success from failure.
        ChangeState(wsConnected);
        TriggerSessionConnected(static_cast<uint16_t>(error));
        // A failed connect is closed here unless the handler already closed or replaced the
        // socket.
        if (error != 0 && FHSocket >= 0 && FGeneration == generation) InternalClose(false, static_cast<uint16_t>(error));
        return;
    }
    if (bits & FD_READ) {
        ReadLoop(static_cast<uint16_t>(error));
        // The peer's close shows as end of stream once everything before it has been read.
        if (FHSocket >= 0 && FGeneration == generation && !FPaused && FType == SOCK_STREAM && FState == wsConnected) {
            char c;
            // Peeking one byte finds the peer's close without consuming data: 0 is an orderly
            // close, a hard error closes with that error, and would-block means still open.
            ssize_t n = ::recv(FHSocket, &c, 1, MSG_PEEK | MSG_DONTWAIT);
            int closeError = -1;
            if (n == 0) closeError = 0;
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) closeError = LastSysError();
            if (closeError >= 0) {
                if (!FCloseInvoked) {
                    FCloseInvoked = true;
                    TriggerSessionClosed(static_cast<uint16_t>(closeError));
                }
                if (FHSocket >= 0 && FGeneration == generation) InternalClose(false, static_cast<uint16_t>(closeError));
            }
        }
    }
    // The write step drains queued data and fires OnDataSent once the queue is empty.
    if ((bits & FD_WRITE) && FHSocket >= 0 && FGeneration == generation) {
        TryToSend();
        if (FAllSent && FGeneration == generation) TriggerDataSent(static_cast<uint16_t>(error));
    }
    // Accepting is left to the owner's OnSessionAvailable handler, typically through Accept.
    if ((bits & FD_ACCEPT) && FHSocket >= 0) TriggerSessionAvailable(static_cast<uint16_t>(error));
}

// Calls the data handler repeatedly while it keeps consuming and more data waits, so one readiness
// event can deliver several reads.
void TCustomNetSocket::ReadLoop(uint16_t error) {
    FLastError = 0;
    intptr_t generation = FGeneration;
    for (;;) {
        // FConsumed rises with every byte taken through DoRecv or Receive, so comparing it shows
        // whether the handler read anything.
        int64_t before = FConsumed;
        // Without an OnDataAvailable handler, data is read in 1024-byte pieces and discarded so
        // the read event does not repeat forever.
        if (!TriggerDataAvailable(error)) {
            char buf[1024];
            if (DoRecv(buf, sizeof buf, 0) < 0) break;
        }
        if (FHSocket < 0 || FGeneration != generation || FPaused) break;
        if (FConsumed == before) break;  // the handler took nothing: wait for the next event
        int waiting = GetRcvdCount();
        // Stops when the socket reports nothing waiting or a read has failed.
        if (waiting <= 0 || FLastError != 0) break;
    }
}

// ---- connect, listen, accept

void TCustomNetSocket::SetLingerOption() {
    // wsLingerNoSet leaves the system's linger setting untouched.
    if (LingerOnOff == wsLingerNoSet) return;
    // Linger can only be set on an open descriptor.
    if (FHSocket < 0) return RaiseException("Cannot set linger option at this time");
    linger l{};
    l.l_onoff = LingerOnOff == wsLingerOn ? 1 : 0;
    l.l_linger = LingerTimeout;
    if (setsockopt(FHSocket, SOL_SOCKET, SO_LINGER, &l, sizeof l) != 0) {
        WSASetLastError(LastSysError());
        SocketError("setsockopt(SO_LINGER)");
    }
}

// Resolves everything first and then opens a non-blocking socket; TCP completion is reported later
// through OnSessionConnected, while UDP is connected at once.
void TCustomNetSocket::Connect() {
    if (FState != wsClosed) return RaiseException("Connect: Socket already in use");
    if (!FPortAssigned) return RaiseException("Connect: No Port Specified");
    if (!FAddrAssigned) return RaiseException("Connect: No IP Address Specified");
    if (!FProtoAssigned) return RaiseException("Connect: No Protocol Specified");
    // Resolution errors throw straight from the Resolve functions, before any descriptor exists.
    FProto = ResolveProto(FProtoStr);
    FType = FProto == IPPROTO_UDP ? SOCK_DGRAM : SOCK_STREAM;
    FSinPort = ResolvePort(FPortStr, FProtoStr);
    uint16_t localPort = ResolvePort(FLocalPortStr, FProtoStr);
    FSinAddr = ResolveHost(FAddrStr);
    // Data queued for an earlier connection is discarded.
    DeleteBufferedData();

    int fd = ::socket(AF_INET, FType | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        WSASetLastError(LastSysError());
        return SocketError("Connect (socket)");
    }
    FHSocket = fd;
    // A new generation makes messages still queued for a previous descriptor ignored.
    ++FGeneration;
    FCloseInvoked = false;
    ChangeState(wsOpened);
    int one = 1;
    if (FType == SOCK_STREAM) {
        SetLingerOption();
        // SetLingerOption may close the socket through SocketError, in which case the connect
        // stops here.
        if (FHSocket < 0) return;
        if (setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one) != 0) {
            WSASetLastError(LastSysError());
            return SocketError("setsockopt(SO_KEEPALIVE)");
        }
        if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0) {
            WSASetLastError(LastSysError());
            return SocketError("setsockopt(SO_REUSEADDR)");
        }
    } else if (FSinAddr == INADDR_BROADCAST) {
        // SO_BROADCAST is set only for a UDP socket aimed at the limited broadcast address.
        if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0) {
            WSASetLastError(LastSysError());
            return SocketError("setsockopt(SO_BROADCAST)");
        }
    }
    // A local port of 0 skips bind and lets connect choose one.
    if (localPort != 0) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = localPort;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
            return RaiseException(Fmt("winsock.bind failed, error #%d", LastSysError()));
    }
    // Creates the notifiers; they stay disabled until UpdateNotifiers enables them for the current
    // state.
    SelectEvents(FD_READ | FD_WRITE | FD_ACCEPT | FD_CONNECT | FD_CLOSE);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = FSinPort;
    sa.sin_addr.s_addr = FSinAddr;
    // A UDP connect only fixes the peer address, so it completes at once and no OnSessionConnected
    // is fired.
    if (FType == SOCK_DGRAM) {
        if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
            WSASetLastError(LastSysError());
            return SocketError("Connect");
        }
        ChangeState(wsConnected);
        UpdateNotifiers();
        return;
    }
    // A non-blocking TCP connect normally fails with EINPROGRESS; the write notifier then signals
    // completion.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        int err = errno;
        if (err != EINPROGRESS && err != EAGAIN) {
            // A connection the network refuses at once is reported the same way as one refused
            // later: OnSessionConnected with the error, from the event loop.
            if (err == ECONNREFUSED || err == ENETUNREACH || err == EHOSTUNREACH || err == ETIMEDOUT) {
                ChangeState(wsConnecting);
                // Marking the write event as posted keeps the notifier from posting a second
                // FD_CONNECT for the same failure.
                FWritePosted = true;
                FWindow->Post(WM_SOCKET_ASYNC, FGeneration, FD_CONNECT | (WSAErrorFromErrno(err) << 16));
                UpdateNotifiers();
                return;
            }
            WSASetLastError(WSAErrorFromErrno(err));
            return SocketError("Connect");
        }
    }
    ChangeState(wsConnecting);
    UpdateNotifiers();
}

// Binds to the resolved Addr and Port; unlike Connect, it does not check the current state first.
void TCustomNetSocket::Listen() {
    if (!FPortAssigned) {
        WSASetLastError(wsa::EINVAL_);
        return RaiseException("listen: port not assigned");
    }
    if (!FProtoAssigned) {
        WSASetLastError(wsa::EINVAL_);
        return RaiseException("listen: protocol not assigned");
    }
    if (!FAddrAssigned) {
        WSASetLastError(wsa::EINVAL_);
        return RaiseException("listen: address not assigned");
    }
    FProto = ResolveProto(FProtoStr);
    FType = FProto == IPPROTO_UDP ? SOCK_DGRAM : SOCK_STREAM;
    FSinPort = ResolvePort(FPortStr, FProtoStr);
    FSinAddr = ResolveHost(FAddrStr);
    int fd = ::socket(AF_INET, FType | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        WSASetLastError(LastSysError());
        return SocketError("socket");
    }
    FHSocket = fd;
    ++FGeneration;
    FCloseInvoked = false;
    int one = 1;
    // The result is not checked; failure only means the port may not be reused at once.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = FSinPort;
    sa.sin_addr.s_addr = FSinAddr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        WSASetLastError(LastSysError());
        return SocketError("Bind");
    }
    ChangeState(wsBound);
    // A UDP socket has nothing to accept, so it passes through wsListening straight to
    // wsConnected.
    if (FType == SOCK_DGRAM) {
        ChangeState(wsListening);
        ChangeState(wsConnected);
    } else {
        // The backlog of 5 limits how many connections may wait for Accept.
        if (::listen(fd, 5) != 0) {
            WSASetLastError(LastSysError());
            return SocketError("Listen");
        }
        ChangeState(wsListening);
    }
    SelectEvents(FD_READ | FD_WRITE | FD_ACCEPT | FD_CLOSE);
}

// Returns a new non-blocking descriptor for the owner to hand to Dup on another component, or -1
// after SocketError.
int TCustomNetSocket::Accept() {
    if (FState != wsListening) {
        WSASetLastError(wsa::EINVAL_);
        SocketError("not a listening socket");
        return -1;
    }
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // Accept4 makes the new descriptor non-blocking and close-on-exec in the same call.
    int fd = ::accept4(FHSocket, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        WSASetLastError(LastSysError());
        SocketError("Accept");
        return -1;
    }
    // The peer's address and port replace FSinAddr and FSinPort, and the peer's address is kept in
    // dotted form in FAcceptedAddr.
    FSinAddr = sa.sin_addr.s_addr;
    FSinPort = sa.sin_port;
    FAcceptedAddr = Dotted(FSinAddr);
    return fd;
}

// Takes over a descriptor, such as one from Accept, and treats it as connected.
void TCustomNetSocket::Dup(int newHSocket) {
    // Descriptor 0 is rejected along with negative values.
    if (newHSocket <= 0) {
        WSASetLastError(wsa::EINVAL_);
        return SocketError("Dup");
    }
    if (FHSocket >= 0) {
        CloseHandle();
        ChangeState(wsClosed);
    }
    FHSocket = newHSocket;
    ++FGeneration;
    FCloseInvoked = false;
    FPaused = false;
    // The descriptor is made non-blocking because every read and write here must not block.
    fcntl(FHSocket, F_SETFL, fcntl(FHSocket, F_GETFL) | O_NONBLOCK);
    int type = SOCK_STREAM;
    socklen_t len = sizeof type;
    // The socket's real type decides whether RealSend uses send or sendto.
    getsockopt(FHSocket, SOL_SOCKET, SO_TYPE, &type, &len);
    FType = type;
    SetLingerOption();
    if (FHSocket < 0) return;
    SelectEvents(FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE);
    // No OnSessionConnected is fired; the descriptor is already connected.
    ChangeState(wsConnected);
    UpdateNotifiers();
}

// Only passes the call to the system; state and notifiers are unchanged.
void TCustomNetSocket::Shutdown(int how) {
    if (FHSocket >= 0) ::shutdown(FHSocket, how);
}

// Pausing disables both notifiers, so no events arrive until Resume.
void TCustomNetSocket::Pause() {
    FPaused = true;
    UpdateNotifiers();
}

void TCustomNetSocket::Resume() {
    FPaused = false;
    // Resume selects all events again, since the mask may have been cleared.
    if (FHSocket >= 0) SelectEvents(FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE);
}

// ---- close

void TCustomNetSocket::Close() { InternalClose(true, 0); }

// bShut asks for a graceful close: what can be sent now is sent and the write side is shut down
// first.
void TCustomNetSocket::InternalClose(bool bShut, uint16_t error) {
    // With no descriptor, only a stale state is corrected and no callback runs.
    if (FHSocket < 0) {
        if (FState != wsClosed) ChangeState(wsClosed);
        return;
    }
    if (bShut) {
        TryToSend();  // what the system takes now still goes out before the close
        ::shutdown(FHSocket, SHUT_WR);
    }
    CloseHandle();
    ChangeState(wsClosed);
    // OnSessionClosed fires at most once per connection, and not during destruction; if its
    // handler reconnects, the new settings are kept instead of being reset by SetDefaults.
    if (!FDestroying && !FCloseInvoked) {
        FCloseInvoked = true;
        TriggerSessionClosed(error);
    }
    // A handler that opened a new connection keeps its settings.
    if (FHSocket < 0) SetDefaults();
}

// Drops queued data and closes without a shutdown, cancelling any pending lookup.
void TCustomNetSocket::Abort() {
    CancelDnsLookup();
    DeleteBufferedData();
    InternalClose(false, 0);
}

// Blocks until every queued byte is sent or the socket closes, waiting up to 20 ms at a time and
// pumping messages so other events still run.
void TCustomNetSocket::Flush() {
    while (FHSocket >= 0 && !FAllSent) {
        TryToSend();
        if (FHSocket < 0 || FAllSent) break;
        pollfd p{FHSocket, POLLOUT, 0};
        ::poll(&p, 1, 20);
        MessagePump();
    }
}

void TCustomNetSocket::WaitForClose() {
    // Waits until the descriptor is gone or the application shuts down; the limit is effectively
    // unbounded.
    WaitUntil([this] { return FHSocket < 0 || QCoreApplication::closingDown(); }, std::chrono::milliseconds(INT_MAX));
}

void TCustomNetSocket::MessagePump() { ProcessMessages(); }

// ---- sending

void TCustomNetSocket::DeleteBufferedData() {
    // Queued data is dropped unsent, and FAllSent is set so no write event is awaited.
    FBufList.clear();
    FAllSent = true;
}

int TCustomNetSocket::RealSend(const char* data, int len) {
    ssize_t n;
    // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE instead of raising SIGPIPE.
    int flags = MSG_NOSIGNAL | (FSendFlags == wsSendUrgent ? MSG_OOB : 0);
    // UDP sends each piece to FSinAddr and FSinPort; TCP uses the connected stream.
    if (FType == SOCK_DGRAM) {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = FSinPort;
        sa.sin_addr.s_addr = FSinAddr;
        n = ::sendto(FHSocket, data, len, flags, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    } else {
        n = ::send(FHSocket, data, len, flags);
    }
    if (n < 0) WSASetLastError(LastSysError());
    return static_cast<int>(n);
}

// Sends queued buffers in order until the queue is empty or the socket stops taking data; unsent
// bytes wait for the next write event.
void TCustomNetSocket::TryToSend() {
    if (FHSocket < 0 || FBufList.empty()) return;
    for (;;) {
        TBuffer* b = FBufList.front().get();
        int len = 0;
        const char* p = b->Peek(len);
        // An empty front buffer is removed unless it is the last one, which is kept for reuse by
        // the next Send.
        if (len <= 0) {
            if (FBufList.size() > 1) {
                FBufList.erase(FBufList.begin());
                continue;
            }
            FAllSent = true;
            return;
        }
        // RealSend returns a negative count on failure and records the code in WSAGetLastError.
        int n = RealSend(p, len);
        if (n > 0) {
            b->Remove(n);
            if (n < len) return;  // the rest goes on the next write event
            continue;
        }
        int err = WSAGetLastError();
        // These errors mean the connection is gone, so it is closed without a shutdown.
        if (err == wsa::ECONNRESET_ || err == wsa::ENOTSOCK_ || err == wsa::ENOTCONN_ || err == wsa::EINVAL_) {
            FCloseInvoked = true;
            InternalClose(false, static_cast<uint16_t>(err));
            TriggerSessionClosed(static_cast<uint16_t>(err));
            return;
        }
        // Would-block leaves the data queued; the write notifier stays enabled because FAllSent is
        // false.
        if (err == wsa::EWOULDBLOCK_) return;
        SocketError("TryToSend failed");
        return;
    }
}

// Queues all of the data and returns len at once; delivery completes through TryToSend and write
// events, ending with OnDataSent.
int TCustomNetSocket::Send(const void* data, int len) {
    if (FState != wsConnected) {
        WSASetLastError(wsa::ENOTCONN_);
        SocketError("Send");
        return -1;
    }
    // Cleared before queuing so UpdateNotifiers enables the write notifier if TryToSend cannot
    // finish.
    FAllSent = false;
    const char* p = static_cast<const char*>(data);
    int left = len;
    if (FBufList.empty()) FBufList.push_back(std::make_unique<TBuffer>(FBufSize));
    while (left > 0) {
        // Write returns 0 when the last buffer is full: with FBufSize 1514, 4000 bytes fill
        // buffers of 1514, 1514 and 972 bytes.
        int n = FBufList.back()->Write(p, left);
        if (n == 0) {
            FBufList.push_back(std::make_unique<TBuffer>(FBufSize));
            continue;
        }
        p += n;
        left -= n;
    }
    TryToSend();
    // When everything went out at once, a posted write event still delivers OnDataSent from the
    // event loop instead of inside this call.
    if (FAllSent && FHSocket >= 0) FWindow->Post(WM_SOCKET_ASYNC, FGeneration, FD_WRITE);
    UpdateNotifiers();
    return len;
}

// Sends one datagram to the dotted address and host-order port, bypassing the queue; errors go to
// WSAGetLastError only, without SocketError.
int TCustomNetSocket::SendTo(const std::string& addr, int port, const void* data, int len) {
    uint32_t a = 0;
    if (FHSocket < 0 || !ParseDotted(addr, a)) {
        WSASetLastError(FHSocket < 0 ? wsa::ENOTSOCK_ : wsa::EINVAL_);
        return -1;
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    // The port arrives in host byte order, unlike FSinPort.
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr.s_addr = a;
    ssize_t n = ::sendto(FHSocket, data, len, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    if (n < 0) WSASetLastError(LastSysError());
    return static_cast<int>(n);
}

// ---- receiving

int TCustomNetSocket::GetRcvdCount() {
    // -1 means no descriptor or a failed query, which callers treat like nothing waiting.
    if (FHSocket < 0) return -1;
    int n = 0;
    // FIONREAD reports how many bytes can be read now without blocking.
    if (ioctl(FHSocket, FIONREAD, &n) != 0) return -1;
    return n;
}

int TCustomNetSocket::DoRecv(void* buffer, int bufferSize, int flags) {
    if (FHSocket < 0) {
        WSASetLastError(wsa::ENOTSOCK_);
        return -1;
    }
    // MSG_DONTWAIT keeps the call non-blocking regardless of how the descriptor was set up.
    ssize_t n = ::recv(FHSocket, buffer, bufferSize, flags | MSG_DONTWAIT);
    if (n < 0) {
        WSASetLastError(LastSysError());
        return -1;
    }
    // FConsumed counts every byte read so ReadLoop can tell whether a handler took data.
    FConsumed += n;
    return static_cast<int>(n);
}

int TCustomNetSocket::Receive(void* buffer, int bufferSize) {
    int n = DoRecv(buffer, bufferSize, 0);
    // On failure the code is copied to FLastError, which ends ReadLoop's loop.
    if (n < 0) FLastError = WSAGetLastError();
    else {
        FReadCount += n;
        FConsumed += n;
    }
    return n;
}

std::string TCustomNetSocket::ReceiveStr() {
    // Reads exactly what FIONREAD reports; an empty string means nothing was waiting or the read
    // failed.
    int n = GetRcvdCount();
    if (n <= 0) return {};
    std::string s(n, '\0');
    int r = Receive(s.data(), n);
    if (r <= 0) return {};
    s.resize(r);
    return s;
}

int TCustomNetSocket::ReceiveFrom(void* buffer, int bufferSize, std::string& fromAddr, int& fromPort) {
    if (FHSocket < 0) {
        FLastError = wsa::ENOTSOCK_;
        return -1;
    }
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // Takes one datagram and reports its sender; a datagram larger than bufferSize is cut short.
    ssize_t n = ::recvfrom(FHSocket, buffer, bufferSize, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sa), &len);
    if (n < 0) {
        FLastError = LastSysError();
        return -1;
    }
    fromAddr = Dotted(sa.sin_addr.s_addr);
    // fromPort is given in host byte order.
    fromPort = ntohs(sa.sin_port);
    FReadCount += n;
    FConsumed += n;
    return static_cast<int>(n);
}

// ---- lookups

void TCustomNetSocket::DnsLookup(const std::string& hostName) {
    // If RaiseException throws, OnDnsLookupDone is not reached.
    if (hostName.empty()) {
        RaiseException("DNS lookup: invalid host name.");
        TriggerDnsLookupDone(wsa::EINVAL_);
        return;
    }
    // A new lookup replaces a pending one, whose result is then ignored.
    if (FLookupId) CancelDnsLookup();
    uint32_t a = 0;
    // A dotted quad needs no resolver and is reported synchronously, before this call returns.
    if (ParseDotted(hostName, a)) {
        FDnsResult = Dotted(a);
        FDnsResultList.Clear();
        FDnsResultList.Add(FDnsResult);
        TriggerDnsLookupDone(0);
        return;
    }
    StartLookup(hostName, WM_ASYNCGETHOSTBYNAME);
}

// The address is checked only for being empty; a bad address fails later on the worker thread with
// EINVAL_.
void TCustomNetSocket::ReverseDnsLookup(const std::string& hostAddr) {
    if (hostAddr.empty()) {
        RaiseException("DNS lookup: invalid host name.");
        TriggerDnsLookupDone(wsa::EINVAL_);
        return;
    }
    if (FLookupId) CancelDnsLookup();
    StartLookup(hostAddr, WM_ASYNCGETHOSTBYADDR);
}

// The lookup runs on a worker thread; its result comes back through the application object
// and reaches this component only while it lives and the lookup is still the pending one.
void TCustomNetSocket::StartLookup(const std::string& name, uint32_t msg) {
    // Ids stay above zero because 0 in FLookupId means no pending lookup.
    int id = ++gLookupCounter;
    if (id <= 0) id = gLookupCounter = 1;
    FLookupId = id;
    // The thread holds a copy of FAlive, not the component, so it can tell whether the component
    // still exists when the result comes back.
    std::shared_ptr<bool> alive = FAlive;
    TCustomNetSocket* self = this;
    // The thread is detached and blocks in the resolver; cancelling only makes its result ignored.
    std::thread([name, msg, id, alive, self] {
        std::vector<std::string> addrs;
        int err = msg == WM_ASYNCGETHOSTBYADDR ? ReverseLookupNow(name, addrs) : LookupHostNow(name, addrs);
        PostToUiThread([=] {
            // This check runs on the UI thread before self is used, which is why FAlive and the id
            // are read here and not on the worker.
            if (!*alive || self->FLookupId != id) return;
            self->FLookupAddrs = addrs;
            // Send dispatches at once, so WndProc sees FLookupAddrs before this lambda returns;
            // the error travels in LParam.
            self->FWindow->Send(msg, id, err);
        });
    }).detach();
}

// The worker thread keeps running; its result is simply dropped because the id no longer matches.
void TCustomNetSocket::CancelDnsLookup() { FLookupId = 0; }

// ---- addresses

std::string TCustomNetSocket::GetPeerAddr() {
    // Returns the text "error" when not connected or when getpeername fails.
    if (FState != wsConnected || FHSocket < 0) return "error";
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (getpeername(FHSocket, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        WSASetLastError(LastSysError());
        SocketError("GetPeerName");
        return "error";
    }
    return Dotted(sa.sin_addr.s_addr);
}

// Returns the local port as text, or "error" when the state has no bound address.
std::string TCustomNetSocket::GetXPort() {
    if (FState != wsBound && FState != wsConnected && FState != wsListening) return "error";
    std::string addr;
    int port = 0;
    if (GetSockName(addr, port) != 0) return "error";
    return std::to_string(port);
}

// Returns 0 with the local address and host-order port, or a WinSock-style code.
int TCustomNetSocket::GetSockName(std::string& addr, int& port) {
    if (FHSocket < 0) return wsa::ENOTSOCK_;
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (getsockname(FHSocket, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return LastSysError();
    addr = Dotted(sa.sin_addr.s_addr);
    port = ntohs(sa.sin_port);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// TCustomSocksNetSocket

void TCustomSocksNetSocket::SetSocksServer(const std::string& value) {
    std::string v = Trim(value);
    if (v == FSocksServer) return;
    if (State() != wsClosed) return RaiseException("Can't change socks server if not closed");
    FSocksServer = v;
}

void TCustomSocksNetSocket::SetSocksPort(const std::string& value) {
    std::string v = Trim(value);
    if (v == FSocksPort) return;
    if (State() != wsClosed) return RaiseException("Can't change socks port if not closed");
    FSocksPort = v;
}

// "4a" is normalised to "4A" so both spellings compare equal.
void TCustomSocksNetSocket::SetSocksLevel(const std::string& value) {
    std::string v = Trim(value);
    if (v == "4a") v = "4A";
    if (v == FSocksLevel) return;
    if (State() != wsClosed) return RaiseException("Can't change socks level if not closed");
    if (v != "4" && v != "4A" && v != "5") return RaiseException("Invalid socks level. Must be 4, 4A or 5.");
    FSocksLevel = v;
}

// The SOCKS handshake state is reset with the base settings on every close.
void TCustomSocksNetSocket::SetDefaults() {
    TCustomNetSocket::SetDefaults();
    FSocksPhase = 0;
    FRcvBuf.clear();
    FLeftOver.clear();
    FUsingSocks = false;
}

// Listening is refused whenever a SOCKS server is set, since the handshake only covers outgoing
// connections.
void TCustomSocksNetSocket::Listen() {
    if (!FSocksServer.empty()) return RaiseException("listening is not supported thru socks server");
    TCustomNetSocket::Listen();
}

// Without a SOCKS server this is a plain Connect; with one, the socket connects to the proxy and
// the handshake runs before the owner sees OnSessionConnected.
void TCustomSocksNetSocket::Connect() {
    if (FSocksServer.empty()) {
        FUsingSocks = false;
        return TCustomNetSocket::Connect();
    }
    if (State() != wsClosed) return RaiseException("Connect: Socket already in use");
    if (Lower(FProtoStr) != "tcp") return RaiseException("tcp is the only protocol supported thru socks server");
    if (!FPortAssigned) return RaiseException("Connect: No Port Specified");
    if (!FAddrAssigned) return RaiseException("Connect: No IP Address Specified");
    // Every length in the packets is one byte: refuse what cannot be sent whole.
    if (FAddrStr.size() > 255) return RaiseException("SOCKS: the host name is longer than 255 bytes");
    if (SocksUsercode.size() > 255 || SocksPassword.size() > 255)
        return RaiseException("SOCKS: the user code or password is longer than 255 bytes");
    // The destination port is resolved now, in network byte order, as it goes into the request.
    FDestSinPort = ResolvePort(FPortStr, FProtoStr);
    FDestAddr = FAddrStr;
    // Only level 4 needs the destination address here; 4A and 5 send the name for the proxy to
    // resolve.
    FDestSinAddr = FSocksLevel == "4" ? ResolveHost(FDestAddr) : 0;
    // Addr and Port are switched to the proxy so the base Connect opens the path to it.
    FAddrStr = FSocksServer;
    FPortStr = FSocksPort;
    FPortAssigned = FAddrAssigned = true;
    FRcvBuf.clear();
    FLeftOver.clear();
    FBoundAddr.clear();
    FBoundPort.clear();
    FUsingSocks = true;
    // Phase 1 means the proxy connection is being made and, for level 5, that the greeting answer
    // is awaited.
    FSocksPhase = 1;
    // If the base Connect throws, the phase is reset so no handshake step runs for a socket that
    // never opened.
    try {
        TCustomNetSocket::Connect();
    } catch (...) {
        FSocksPhase = 0;
        throw;
    }
}

void TCustomSocksNetSocket::TriggerSocksConnected(uint16_t error) {
    if (OnSocksConnected) OnSocksConnected(this, error);
}

void TCustomSocksNetSocket::TriggerSocksError(int error, const std::string& msg) {
    if (OnSocksError) OnSocksError(this, error, msg);
}

void TCustomSocksNetSocket::TriggerSocksAuthState(TSocksAuthState state) {
    if (OnSocksAuthState) OnSocksAuthState(this, state);
}

void TCustomSocksNetSocket::TriggerSessionConnected(uint16_t error) {
    // Phase 1 with an empty receive buffer marks the proxy connection itself; any other call is
    // the owner's connection result.
    if (FSocksPhase != 1 || !FRcvBuf.empty()) return TCustomNetSocket::TriggerSessionConnected(error);
    // The connection to the proxy itself.
    TriggerSocksConnected(error);
    if (error != 0) {
        FSocksPhase = 0;
        return TCustomNetSocket::TriggerSessionConnected(error);
    }
    // Level 5 first offers one method, user code or none; levels 4 and 4A send the request at
    // once.
    if (FSocksLevel == "5") {
        // The base class has already set wsConnected, so Send accepts the greeting.
        char method = SocksAuthentication == socksAuthenticateUsercode ? 0x02 : 0x00;
        const char greeting[3] = {0x05, 0x01, method};
        Send(greeting, 3);
    } else {
        SendSocksConnectRequest();
    }
}

// Builds the connect request for the destination and moves to phase 3 to await the proxy's reply.
void TCustomSocksNetSocket::SendSocksConnectRequest() {
    std::string p;
    auto port = reinterpret_cast<const char*>(&FDestSinPort);  // already in network order
    if (FSocksLevel == "5") {
        // Level 5 always sends the destination as a host name: its length byte, the name, then the
        // port.
        p = {0x05, 0x01, 0x00, 0x03, static_cast<char>(FDestAddr.size())};
        p += FDestAddr;
        p.append(port, 2);
    } else {
        // Level 4 sends the port and four address bytes, then the user code ended by a zero byte.
        p = {0x04, 0x01};
        p.append(port, 2);
        // Level 4A puts placeholder address bytes in place of a real address and appends the host
        // name after the user code.
        if (FSocksLevel == "4A") {
            p += std::string("\0\0\0\x01", 4);
        } else {
            p.append(reinterpret_cast<const char*>(&FDestSinAddr), 4);
        }
        p += SocksUsercode;
        p += '\0';
        if (FSocksLevel == "4A") {
            p += FDestAddr;
            p += '\0';
        }
    }
    FSocksPhase = 3;
    SendStr(p);
}

// Reports the failure first through OnSocksError and then as a failed OnSessionConnected, then
// closes; the phase is cleared first so the close is not reported as a second handshake failure.
void TCustomSocksNetSocket::SocksFailure(int code, const std::string& msg) {
    FSocksPhase = 0;
    FRcvBuf.clear();
    TriggerSocksError(code, msg);
    TCustomNetSocket::TriggerSessionConnected(static_cast<uint16_t>(code));
    InternalClose(false, static_cast<uint16_t>(code));
}

// The handshake is done, so the owner gets a successful OnSessionConnected and data now flows to
// its handlers.
void TCustomSocksNetSocket::SocksConnected() {
    FSocksPhase = 0;
    TCustomNetSocket::TriggerSessionConnected(0);
}

// During the handshake data goes into FRcvBuf for ProcessSocksReply instead of to the owner.
bool TCustomSocksNetSocket::TriggerDataAvailable(uint16_t error) {
    if (FSocksPhase == 0) return TCustomNetSocket::TriggerDataAvailable(error);
    char buf[1024];
    int n = TCustomNetSocket::DoRecv(buf, sizeof buf, 0);
    if (n < 0) {
        // Would-block just waits for more data; any other read error ends the handshake.
        if (WSAGetLastError() != wsa::EWOULDBLOCK_) SocksFailure(WSAGetLastError(), "data receive error");
        return true;
    }
    // DoRecv has already raised FConsumed, so ReadLoop keeps calling while more of the reply
    // waits.
    FRcvBuf.append(buf, n);
    ProcessSocksReply();
    return true;
}

// Answers are gathered until complete: a proxy's reply may arrive split into any pieces.
void TCustomSocksNetSocket::ProcessSocksReply() {
    // Reads bytes as unsigned so values above 127 compare correctly.
    auto byte = [this](size_t i) { return static_cast<unsigned char>(FRcvBuf[i]); };
    const bool v5 = FSocksLevel == "5";
    if (FSocksPhase == 1) {  // greeting answer: 05 METHOD
        if (!v5) return SocksFailure(20001, "TNetSocket logic error");
        if (FRcvBuf.size() < 2) return;
        // The proxy must send nothing past the two-byte answer before it gets the next request.
        if (FRcvBuf.size() > 2) return SocksFailure(20001, "too much data availaible");
        if (byte(0) != 0x05) return SocksFailure(20002, "socks version error");
        // 0x00 needs no authentication, 0x02 asks for user code and password, and any other choice
        // fails.
        unsigned method = byte(1);
        FRcvBuf.clear();
        if (method == 0x00) return SendSocksConnectRequest();
        if (method == 0x02) {
            TriggerSocksAuthState(socksAuthStart);
            std::string p = {0x01, static_cast<char>(SocksUsercode.size())};
            p += SocksUsercode;
            p += static_cast<char>(SocksPassword.size());
            p += SocksPassword;
            FSocksPhase = 2;
            SendStr(p);
            return;
        }
        return SocksFailure(20003, "authentification method not acceptable");
    }
    // Phase 2 waits for the two-byte answer to the user code and password, where a non-zero status
    // is a refusal.
    if (FSocksPhase == 2) {  // user/password answer: 01 STATUS
        if (FRcvBuf.size() < 2) return;
        if (byte(0) != 0x01) return SocksFailure(20002, "socks version error");
        if (FRcvBuf.size() > 2) return SocksFailure(20001, "too much data availaible");
        if (byte(1) != 0) {
            TriggerSocksAuthState(socksAuthFailure);
            return SocksFailure(20015, "socks authentication failed");
        }
        TriggerSocksAuthState(socksAuthSuccess);
        FRcvBuf.clear();
        return SendSocksConnectRequest();
    }
    // Data in any other phase is left in FRcvBuf untouched.
    if (FSocksPhase != 3) return;
    size_t total = 0;
    if (v5) {  // 05 REP 00 ATYP BND.ADDR BND.PORT
        if (FRcvBuf.size() < 2) return;
        if (byte(0) != 0x05) return SocksFailure(20002, "socks version error");
        unsigned rep = byte(1);
        static const char* const kRepTexts[] = {"general SOCKS server failure", "connection not allowed by ruleset",
                                                "network unreachable", "host unreachable", "connection refused",
                                                "time to live expired", "command not supported", "address type not supported"};
        // Reply codes 1 to 8 become errors 20004 to 20011 with the matching text.
        if (rep >= 1 && rep <= 8) return SocksFailure(20003 + static_cast<int>(rep), kRepTexts[rep - 1]);
        if (rep != 0) return SocksFailure(20012, "unassigned error #" + std::to_string(rep));
        if (FRcvBuf.size() < 4) return;
        unsigned atyp = byte(3);
        // An IPv4 answer totals 4 + 4 + 2 = 10 bytes.
        if (atyp == 1) total = 10;
        else if (atyp == 3) {
            if (FRcvBuf.size() < 5) return;
            // A name answer totals 4 + 1 + length + 2 bytes, so a length byte of 11 gives 18
            // bytes.
            total = 7 + byte(4);
        } else
            return SocksFailure(20011, "address type not supported");
        if (FRcvBuf.size() < total) return;
        if (atyp == 1) {
            uint32_t a;
            std::memcpy(&a, FRcvBuf.data() + 4, 4);
            FBoundAddr = Dotted(a);
        } else {
            // The bound name sits after the length byte at offset 4.
            FBoundAddr = FRcvBuf.substr(5, byte(4));
        }
        // The port is the last two bytes, high byte first: 0x1F then 0x90 gives 31 * 256 + 144 =
        // 8080.
        FBoundPort = std::to_string(byte(total - 2) * 256 + byte(total - 1));
    } else {  // 00 CD DSTPORT DSTIP
        // A level 4 or 4A reply is always 8 bytes, and only the status byte at offset 1 is
        // checked.
        if (FRcvBuf.size() < 8) return;
        unsigned cd = byte(1);
        if (cd == 91) return SocksFailure(20016, "request rejected or failed");
        if (cd == 92) return SocksFailure(20008, "connection refused");
        if (cd == 93) return SocksFailure(20015, "authentification failed");
        if (cd != 90) return SocksFailure(20012, "unassigned error #" + std::to_string(cd));
        total = 8;
    }
    // Bytes after the reply already belong to the destination; they are kept in FLeftOver and
    // served before new socket data.
    FLeftOver = FRcvBuf.substr(total);
    FRcvBuf.clear();
    SocksConnected();
}

// Counts bytes left over from the handshake along with what the socket holds, treating a failed
// socket query as 0.
int TCustomSocksNetSocket::GetRcvdCount() {
    int n = TCustomNetSocket::GetRcvdCount();
    if (FLeftOver.empty()) return n;
    return static_cast<int>(FLeftOver.size()) + std::max(n, 0);
}

// Serves FLeftOver first, even when more would fit; socket data comes with the next call.
int TCustomSocksNetSocket::DoRecv(void* buffer, int bufferSize, int flags) {
    if (FLeftOver.empty() || bufferSize <= 0) return TCustomNetSocket::DoRecv(buffer, bufferSize, flags);
    int n = std::min(bufferSize, static_cast<int>(FLeftOver.size()));
    std::memcpy(buffer, FLeftOver.data(), n);
    // A peek returns the leftover bytes without removing them, though FConsumed still rises.
    if (!(flags & MSG_PEEK)) FLeftOver.erase(0, n);
    FConsumed += n;
    return n;
}

// A close during the handshake is also reported as a failed connect, so the owner gets
// OnSessionConnected with an error before OnSessionClosed.
void TCustomSocksNetSocket::TriggerSessionClosed(uint16_t error) {
    if (FSocksPhase != 0) {
        // The proxy hung up before the path was open: the owner still learns the connect failed.
        if (FSocksPhase == 2) TriggerSocksAuthState(socksAuthFailure);
        FSocksPhase = 0;
        // A clean close mid-handshake is reported as an aborted connection rather than code 0,
        // which would read as success.
        uint16_t code = error ? error : wsa::ECONNABORTED_;
        TriggerSocksError(code, "data receive error");
        TCustomNetSocket::TriggerSessionConnected(code);
    }
    TCustomNetSocket::TriggerSessionClosed(error);
}

// ---------------------------------------------------------------------------------------------
// TCustomLineNetSocket

void TCustomLineNetSocket::SetLineMode(bool value) {
    // Turning line mode off with text still buffered posts a message so that text is delivered as
    // raw data from the event loop.
    if (value == FLineMode) return;
    FLineMode = value;
    if (!value && !FRcvdPtr.empty()) Window()->Post(WM_TRIGGER_DATA_AVAILABLE);
}

void TCustomLineNetSocket::WndProc(TMessage& msg) {
    if (msg.Msg != WM_TRIGGER_DATA_AVAILABLE) return TCustomSocksNetSocket::WndProc(msg);
    // Raw data from line mode is passed to the handler for as long as it keeps taking some.
    while (!FLineMode && !FRcvdPtr.empty()) {
        size_t before = FRcvdPtr.size();
        // Without a data handler the buffered text is discarded.
        if (!TCustomSocksNetSocket::TriggerDataAvailable(0)) FRcvdPtr.clear();
        if (FRcvdPtr.size() == before) break;
    }
}

// Serves reads from the line buffer first; in line mode a handler can read only the current line,
// up to FLineLength.
int TCustomLineNetSocket::DoRecv(void* buffer, int bufferSize, int flags) {
    // Reading part of a line leaves the rest for the next call; FLineLength reaches 0 once the
    // line is all read.
    if (FLineMode && FLineLength > 0) {
        int n = std::min(bufferSize, static_cast<int>(FLineLength));
        std::memcpy(buffer, FRcvdPtr.data(), n);
        FRcvdPtr.erase(0, n);
        FLineLength -= n;
        return n;
    }
    if (!FLineMode && !FRcvdPtr.empty()) {
        int n = std::min(bufferSize, static_cast<int>(FRcvdPtr.size()));
        std::memcpy(buffer, FRcvdPtr.data(), n);
        FRcvdPtr.erase(0, n);
        return n;
    }
    // In line mode with no line pending, reads report would-block so handlers cannot take bytes
    // past the line.
    if (FLineMode && !SocksBusy()) {
        WSASetLastError(wsa::EWOULDBLOCK_);
        return -1;
    }
    return TCustomSocksNetSocket::DoRecv(buffer, bufferSize, flags);
}

// In line mode a pending line counts only its own length; otherwise buffered text is added to what
// the socket holds.
int TCustomLineNetSocket::GetRcvdCount() {
    if (FLineMode && FLineLength > 0) return static_cast<int>(FLineLength);
    int n = TCustomSocksNetSocket::GetRcvdCount();
    if (FLineMode || FRcvdPtr.empty()) return n;
    return static_cast<int>(FRcvdPtr.size()) + std::max(n, 0);
}

// Applies editing to the text appended from offset from and echoes it to the peer when LineEcho is
// set.
void TCustomLineNetSocket::EditLine(size_t from) {
    std::string echo;
    size_t i = from;
    while (i < FRcvdPtr.size()) {
        char c = FRcvdPtr[i];
        // A backspace removes itself and the byte before it, which may be one received earlier,
        // and echoes "\b \b"; a backspace at the very start only removes itself.
        if (LineEdit && c == '\b') {
            if (i > 0) {
                FRcvdPtr.erase(i - 1, 2);
                --i;
                echo += "\b \b";
            } else {
                FRcvdPtr.erase(i, 1);
            }
            continue;
        }
        // A tab becomes blanks up to the next multiple of 8 columns from the start of its line.
        if (LineEdit && c == '\t') {
            size_t lineStart = FRcvdPtr.rfind('\n', i == 0 ? 0 : i - 1);
            lineStart = lineStart == std::string::npos || i == 0 ? 0 : lineStart + 1;
            // For "abc\t" the tab is at column 3, so 8 - 3 % 8 = 5 blanks replace it.
            size_t blanks = 8 - (i - lineStart) % 8;
            FRcvdPtr.replace(i, 1, blanks, ' ');
            echo.append(blanks, ' ');
            i += blanks;
            continue;
        }
        echo += c;
        ++i;
    }
    // Echo is sent only while connected.
    if (LineEcho && !echo.empty() && State() == wsConnected) SendStr(echo);
}

// Reads all available data into FRcvdPtr, then hands each complete line to the owner's handler in
// turn.
bool TCustomLineNetSocket::TriggerDataAvailable(uint16_t error) {
    // Outside line mode, and when SocksBusy() is true, data goes to the base handler unchanged.
    if (!FLineMode || SocksBusy()) return TCustomSocksNetSocket::TriggerDataAvailable(error);
    char buf[4096];
    for (;;) {
        int n = TCustomSocksNetSocket::DoRecv(buf, sizeof buf, 0);
        if (n <= 0) break;
        size_t from = FRcvdPtr.size();
        FRcvdPtr.append(buf, n);
        if (LineEcho || LineEdit) EditLine(from);
        // A short read means the socket is empty for now.
        if (n < static_cast<int>(sizeof buf)) break;
        // Reading stops early once the buffer passes kLineLimit without a line end, so the limit
        // check below can act.
        if (FRcvdPtr.size() > kLineLimit && FRcvdPtr.find(LineEnd) == std::string::npos) break;
    }
    // Stops if a handler closes the socket or turns line mode off.
    while (FLineMode && !LineEnd.empty() && FHSocket >= 0) {
        size_t pos = FRcvdPtr.find(LineEnd);
        if (pos == std::string::npos) break;
        // With LineEnd "\r\n" and "ab\r\ncd" buffered, the line is 4 bytes, the handler sees
        // "ab\r\n", and "cd" stays.
        FLineLength = pos + LineEnd.size();
        TCustomSocksNetSocket::TriggerDataAvailable(error);
        if (FLineLength > 0) {  // the handler did not take the line: it is dropped
            FRcvdPtr.erase(0, FLineLength);
            FLineLength = 0;
        }
    }
    // A peer that never ends its line does not grow the buffer without bound.
    if (FLineMode && FRcvdPtr.size() > kLineLimit) {
        FRcvdPtr.clear();
        if (OnLineTooLong) OnLineTooLong(this);
    }
    return true;
}

// Before the close is reported, buffered text without a line end is handed to the data handler.
void TCustomLineNetSocket::TriggerSessionClosed(uint16_t error) {
    if (FLineMode && !FRcvdPtr.empty() && !SocksBusy()) {
        // The last line had no line end: it is delivered as it stands.
        FLineLength = FRcvdPtr.size();
        TCustomSocksNetSocket::TriggerDataAvailable(0);
        FRcvdPtr.clear();
        FLineLength = 0;
    }
    TCustomSocksNetSocket::TriggerSessionClosed(error);
}

// ---------------------------------------------------------------------------------------------
// TCustomSyncNetSocket

int TCustomSyncNetSocket::Synchronize(const std::function<void()>& proc, bool& flag) {
    // Clears the flag, runs proc, which is expected to start an operation whose handler sets the
    // flag, and waits for it.
    flag = false;
    if (proc) proc();
    return WaitUntilReady(flag);
}

// Returns 0 once the flag is set, or 12001 if time runs out or the application shuts down first.
int TCustomSyncNetSocket::WaitUntilReady(bool& flag) {
    // Timeout is in milliseconds; zero or less means wait with no practical limit.
    auto limit = std::chrono::milliseconds(Timeout > 0 ? Timeout : INT_MAX);
    WaitUntil([&flag] { return flag || QCoreApplication::closingDown(); }, limit);
    // The flag is read again after the wait because the wait also ends on time-out or shutdown.
    return flag ? 0 : 12001;
}
