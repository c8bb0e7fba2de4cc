/*
 * Runs an asynchronous FTP client over a control socket and a data socket, driven by socket events
 * and messages posted to FWindow. A single command goes through ExecAsync, which sends one line
 * and waits in ftpWaitingResponse. Reply bytes are cut into lines by ControlDataAvailable and
 * routed by DispatchLine to the handler that FNext selects. A high-level request puts its steps as
 * bits in FFctSet, and NextExecAsync runs them in kStepOrder; each step's success re-enters
 * NextExecAsync through TriggerRequestDone while FSequence is set. A transfer ends only when both
 * its final reply and the close of the data connection have arrived, and the end is reported
 * through a posted WM_FTP_REQUEST_DONE.
 */
#include "FtpCli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/EventLoop.h"

namespace {

// ControlDataAvailable never reads past the room left under this size, so FReceiveBuf stays at
// most this long.
constexpr size_t kControlBufSize = 4096;  // longest reply line the control connection takes

// Indexed by the TFtpState value, so the order must follow that enum; FtpStateName bounds the
// index at 9 entries.
const char* const kStateNames[] = {"Not Connected", "Ready", "ftpInternalReady", "DnsLookup", "Connected",
                                   "Abort", "ftpInternalAbort", "Waiting for banner", "Waiting for response"};

// Indexed by the TFtpRequest value, so the 40 entries must follow that enum's order.
const char* const kRequestNames[] = {
    "ftpNone", "ftpOpenAsync", "ftpUserAsync", "ftpPassAsync", "ftpCwdAsync", "ftpConnectAsync",
    "ftpReceiveAsync", "ftpDirAsync", "ftpLsAsync", "ftpPortAsync", "ftpGetAsync", "ftpDirectoryAsync",
    "ftpListAsync", "ftpSystemAsync", "ftpSystAsync", "ftpQuitAsync", "ftpSizeAsync", "ftpPutAsync",
    "ftpAppendAsync", "ftpFileSizeAsync", "ftpRqAbort", "ftpMkdAsync", "ftpRmdAsync", "ftpRenameAsync",
    "ftpDeleAsync", "ftpRenAsync", "ftpRenToAsync", "ftpRenFromAsync", "ftpDeleteAsync", "ftpMkdirAsync",
    "ftpRmdirAsync", "ftpPwdAsync", "ftpQuoteAsync", "ftpCDupAsync", "ftpDoQuoteAsync", "ftpTransmitAsync",
    "ftpTypeSetAsync", "ftpRestAsync", "ftpRestGetAsync", "ftpRestartGetAsync"};

// The order in which the steps of a sequence run, whatever order the set was given in.
const TFtpFct kStepOrder[] = {ftpFctOpen,  ftpFctUser,   ftpFctPass,    ftpFctCwd,   ftpFctCDup, ftpFctTypeSet,
                              ftpFctPort,  ftpFctRest,   ftpFctGet,     ftpFctPut,   ftpFctAppend, ftpFctDir,
                              ftpFctLs,    ftpFctSyst,   ftpFctMkd,     ftpFctRmd,   ftpFctRenFrom, ftpFctRenTo,
                              ftpFctSize,  ftpFctDele,   ftpFctPwd,     ftpFctQuote, ftpFctQuit};

// A step's bit in FFctSet; step values must stay below 32 for the shift into a uint32_t.
constexpr uint32_t Bit(TFtpFct f) { return 1u << f; }
// The connect-and-log-in prefix shared by the sequences that open their own connection.
constexpr uint32_t kLogin = Bit(ftpFctOpen) | Bit(ftpFctUser) | Bit(ftpFctPass);

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The leading integer of a reply (blanks, tabs, CR and LF skipped; optional sign); end set past it.
int64_t LeadingInt(const std::string& s, size_t& pos) {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t' || s[pos] == '\r' || s[pos] == '\n')) ++pos;
    // Example: "213 1024" read twice from position 0 gives 213 and then 1024, which is how
    // ExtractResults reads SIZE.
    bool neg = false;
    if (pos < s.size() && (s[pos] == '-' || s[pos] == '+')) neg = s[pos++] == '-';
    int64_t v = 0;
    while (pos < s.size() && IsDigit(s[pos]) && v < (INT64_MAX - 9) / 10) v = v * 10 + (s[pos++] - '0');
    return neg ? -v : v;
}

// RFC 959 quoted path: "a ""b"" c" gives a "b" c; empty when no quote follows.
std::string QuotedString(const std::string& s, size_t pos) {
    while (pos < s.size() && s[pos] == ' ') ++pos;
    std::string out;
    // Only blanks are skipped before the opening quote; any other character there gives an empty
    // result.
    if (pos >= s.size() || s[pos] != '"') return out;
    for (++pos; pos < s.size(); ++pos) {
        if (s[pos] == '"') {
            // A doubled quote stands for one literal quote and a single quote ends the path.
            // Without a closing quote, everything up to the end of the line is taken.
            if (pos + 1 < s.size() && s[pos + 1] == '"') {
                out += '"';
                ++pos;
                continue;
            }
            break;
        }
        out += s[pos];
    }
    return out;
}

// The data port of a 227 reply: "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)". The address is
// not used: the data connection goes to the server of the control connection. -1 when unreadable.
int PassivePort(const std::string& reply) {
    size_t pos = reply.find('(');
    if (pos == std::string::npos) {
        // Without a parenthesis, the scan starts after the three-digit code and runs to the first
        // digit.
        pos = 3;
        while (pos < reply.size() && !IsDigit(reply[pos])) ++pos;
    } else {
        ++pos;
    }
    int fields[6];
    for (int i = 0; i < 6; ++i) {
        // Each field must start with a digit right where the previous comma ended, so "(1, 2,...)"
        // with blanks after the commas is refused.
        if (pos >= reply.size() || !IsDigit(reply[pos])) return -1;
        int64_t v = LeadingInt(reply, pos);
        if (v < 0 || v > 255) return -1;
        fields[i] = static_cast<int>(v);
        if (i < 5) {
            if (pos >= reply.size() || reply[pos] != ',') return -1;
            ++pos;
        }
    }
    // Example: "(192,168,1,2,19,137)" gives 19 * 256 + 137 = 5001; port 0 counts as unreadable.
    int port = fields[4] * 256 + fields[5];
    return port > 0 ? port : -1;
}

}  // namespace

const char* FtpStateName(TFtpState state) {
    int i = static_cast<int>(state);
    // Any state outside the table's 9 entries gives an empty name.
    return i >= 0 && i < 9 ? kStateNames[i] : "";
}

std::string FtpLogLine(const std::string& line) {
    // The text of a sent PASS line is masked. A line starting with '!' has that mark turned into
    // '<': "!x" becomes "<x".
    if (line.starts_with("> PASS")) return "> PASS ******";
    if (!line.empty() && line[0] == '!') return "<" + line.substr(1);
    return line;
}

std::string FtpRequestName(TFtpRequest request) {
    // These two requests get a readable name instead of their table entry.
    if (request == ftpGetAsync) return "Receiving file";
    if (request == ftpPutAsync) return "Sending file";
    int i = static_cast<int>(request);
    return i >= 0 && i < 40 ? kRequestNames[i] : "";
}

// ---------------------------------------------------------------------------------------------

TCustomFtpCli::TCustomFtpCli()
    : FWindow(std::make_unique<TMessageTarget>()),
      FControlSocket(std::make_unique<TNetSocket>()),
      FDataSocket(std::make_unique<TNetSocket>()) {
    // Posted completion and send messages arrive in WndProc. Only the control socket is wired
    // here; the data socket's handlers are set for each transfer and cleared by ClearDataHandlers.
    FWindow->OnMessage = [this](TMessage& m) { WndProc(m); };
    FControlSocket->OnSessionConnected = [this](TCustomNetSocket*, uint16_t e) { ControlSessionConnected(e); };
    FControlSocket->OnDataAvailable = [this](TCustomNetSocket*, uint16_t) { ControlDataAvailable(); };
    FControlSocket->OnSessionClosed = [this](TCustomNetSocket*, uint16_t e) { ControlSessionClosed(e); };
    FControlSocket->OnDnsLookupDone = [this](TCustomNetSocket*, uint16_t e) { ControlDnsLookupDone(e); };
}

TCustomFtpCli::~TCustomFtpCli() {
    // The sockets go first, quietly: no handler of ours runs while the component is being freed.
    FControlSocket->OnSessionClosed = nullptr;
    FDataSocket->OnSessionClosed = nullptr;
    FDataSocket.reset();
    FControlSocket.reset();
}

// Reverses SetShareMode. Any flag value not listed, including 0x10, reads as ftpShareExclusive.
TFtpShareMode TCustomFtpCli::ShareMode() const {
    switch (FShareFlags) {
        case 0x00: return ftpShareCompat;
        case 0x20: return ftpShareDenyWrite;
        case 0x30: return ftpShareDenyRead;
        case 0x40: return ftpShareDenyNone;
        default: return ftpShareExclusive;
    }
}

void TCustomFtpCli::SetShareMode(TFtpShareMode mode) {
    // Indexed by TFtpShareMode; an out-of-range mode gets 0x10 (exclusive). The flags are ORed
    // into the TFileStream open modes in StartReceive and StartSend.
    static const unsigned kFlags[] = {0x00, 0x10, 0x20, 0x30, 0x40};
    int i = static_cast<int>(mode);
    FShareFlags = i >= 0 && i < 5 ? kFlags[i] : 0x10;
}

// ---- state, display, events

void TCustomFtpCli::SetState(TFtpState state) {
    // OnStateChange fires only on a real change of state.
    if (state == FState) return;
    FState = state;
    if (OnStateChange) OnStateChange(this);
}

void TCustomFtpCli::TriggerDisplay(const std::string& msg) {
    if (!OnDisplay) return;
    // The handler gets a copy, so whatever it does to the text stays out of the caller's string.
    std::string m = msg;
    OnDisplay(this, m);
}

void TCustomFtpCli::TriggerDisplayFile(const std::string& msg) {
    if (!OnDisplayFile) return;
    std::string m = msg;
    OnDisplayFile(this, m);
}

void TCustomFtpCli::TriggerReadyToTransmit(bool& bCancel) {
    if (OnReadyToTransmit) OnReadyToTransmit(this, bCancel);
}

void TCustomFtpCli::SendCommand(const std::string& cmd) {
    // The PASS test below clears bit 0x20 on both sides, so "pass x" and "Pass x" are masked as
    // well. The command is shown even when the control socket is not connected, but it is sent
    // only on wsConnected.
    std::string c = cmd;
    if (OnCommand) OnCommand(this, c);
    // The password never reaches a display or a log.
    if (c.size() >= 5 && std::equal(c.begin(), c.begin() + 5, "PASS ", [](char a, char b) { return (a & ~0x20) == (b & ~0x20); }))
        TriggerDisplay("> PASS ****");
    else
        TriggerDisplay("> " + c);
    if (FControlSocket->State() == wsConnected) FControlSocket->SendStr(c + "\r\n");
}

bool TCustomFtpCli::Progress() {
    bool abort = false;
    // The position passed on adds ResumeAt, so a resumed transfer reports its place in the file,
    // not the bytes of this session. A false return makes the caller stop reading or sending.
    if (OnProgress) OnProgress(this, FByteCount + ResumeAt, abort);
    if (abort) {
        TriggerDisplay("! Abort requested");
        // The request ends with 426 when the final reply is in, whatever that reply says:
        // a cut transfer is never reported as a good one.
        FTransferAborted = true;
        FDataSocket->Close();
    }
    return !abort;
}

void TCustomFtpCli::ShowStats() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - FStartTime).count();
    std::string s = "! " + std::to_string(FByteCount) + " bytes received/sent in " + std::to_string(ms / 1000) + " seconds";
    if (ms != 0) {
        // Below 32768 bytes the multiplication comes first for precision; above, the division
        // comes first to keep the product small. Examples: 10000 bytes in 250 ms give 40000, and
        // 10000000 bytes in 4000 ms give 2500000. The seconds are truncated, so 250 ms shows as 0.
        int64_t rate = FByteCount < 32768 ? FByteCount * 1000 / ms : FByteCount / ms * 1000;
        s += " (" + std::to_string(rate) + " Bytes/sec)";
    }
    TriggerDisplay(s);
}

void TCustomFtpCli::WndProc(TMessage& msg) {
    if (msg.Msg == WM_FTP_REQUEST_DONE) {
        // WParam carries the request type and LParam the low 16 bits of the error, as posted by
        // TriggerRequestDone.
        if (OnRequestDone) OnRequestDone(this, static_cast<TFtpRequest>(msg.WParam), static_cast<uint16_t>(msg.LParam & 0xFFFF));
    } else if (msg.Msg == WM_FTP_SENDDATA) {
        // WM_FTP_SENDDATA starts an active-mode upload once 150 has arrived; the clock restarts so
        // the statistics time only the data.
        FStartTime = std::chrono::steady_clock::now();
        SendPump(0);
    }
}

// ---- requests

void TCustomFtpCli::CheckReady() {
    // ftpInternalReady, the state between the steps of a sequence, accepts the next command as
    // well.
    if (FState != ftpReady && FState != ftpInternalReady) throw FtpException("FTP component not ready");
}

void TCustomFtpCli::CheckConnected() {
    if (!FConnected) throw FtpException("FTP component not connected");
}

// Values joined to a command must stay one line: a CR, LF or NUL would start another command.
void TCustomFtpCli::CheckLine(const std::string& value, const char* what) {
    // The explicit length of 3 includes the NUL; a plain literal would end before it.
    if (value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        throw FtpException(std::string(what) + " holds a line break or NUL character");
}

void TCustomFtpCli::StartRequest(TFtpRequest rq) {
    // Inside a sequence, FRequestType stays the sequence's own request, so OnRequestDone reports
    // the high-level request and not the step.
    if (!FHighLevelFlag) FRequestType = rq;
    FRequestDoneFlag = false;
    FRequestActive = true;
}

void TCustomFtpCli::ExecAsync(TFtpRequest rq, const std::string& cmd, std::vector<int> okResponses, bool closeAfterReply) {
    // These checks throw before any state changes; a step of a sequence has them caught by
    // StartStep.
    CheckReady();
    CheckConnected();
    CheckLine(cmd, "The command");
    StartRequest(rq);
    // At most 16 accepted codes are kept. An empty list means any code below 500 succeeds (see
    // HandleStandardReply).
    if (okResponses.size() > 16) okResponses.resize(16);
    FOkResponses = std::move(okResponses);
    FNext = TNext::Standard;
    FCloseAfterReply = closeAfterReply;
    // A close after this command counts as expected, so ControlSessionClosed does not turn it into
    // 426.
    if (closeAfterReply) FQuitSent = true;
    SetState(ftpWaitingResponse);
    SendCommand(cmd);
}

void TCustomFtpCli::TriggerRequestDone(int error) {
    // Each request is reported once: later calls return until a new request clears the flag.
    if (FRequestDoneFlag) return;
    if (error == 0 && FSequence) {
        // A successful step of a sequence starts the next step instead of reporting. An abort
        // keeps ftpAbort, so NextExecAsync turns the rest into 426.
        if (FState != ftpAbort) SetState(ftpInternalReady);
        NextExecAsync();
        return;
    }
    FRequestDoneFlag = true;
    FRequestActive = false;
    FSequence = false;
    FNext = TNext::None;
    SetState(ftpReady);
    ClearDataHandlers();
    // Every end releases the data connection and the local file, whichever path led here.
    if (FDataSocket->State() != wsClosed) FDataSocket->Close();
    CloseLocalFile();
    // FStatusCodeSave stays -1 unless a QUIT step ran. When it did, the caller sees the reply
    // before QUIT, not the 221.
    if (FHighLevelFlag && FStatusCodeSave >= 0) {
        FLastResponse = FLastResponseSave;
        FStatusCode = FStatusCodeSave;
    }
    FHighLevelFlag = false;
    FLastRequestError = error;
    // Posted rather than called, so OnRequestDone runs after the current socket handler has
    // returned.
    FWindow->Post(WM_FTP_REQUEST_DONE, FRequestType, error & 0xFFFF);
}

void TCustomFtpCli::FailRequest(int code, const std::string& text, int error) {
    FLastResponse = text;
    FStatusCode = code;
    // The first error text of a request is kept; later failures do not overwrite it.
    if (FErrorMessage.empty()) FErrorMessage = text;
    // A negative error gives the reply code as the result; otherwise the socket error is the
    // result while StatusCode still holds the reply code.
    FRequestResult = error < 0 ? code : error;
    TriggerRequestDone(FRequestResult);
}

// ---- single commands

void TCustomFtpCli::UserAsync() {
    if (UserName.empty()) throw FtpException("UserName emtpy");
    CheckLine(UserName, "UserName");
    FFctPrv = ftpFctUser;
    // 331 asks for a password; 230 means logged in already, and NextExecAsync then skips PASS.
    ExecAsync(ftpUserAsync, "USER " + UserName, {331, 230});
}
void TCustomFtpCli::PassAsync() {
    if (PassWord.empty()) throw FtpException("Password emtpy");
    CheckLine(PassWord, "Password");
    FFctPrv = ftpFctPass;
    ExecAsync(ftpPassAsync, "PASS " + PassWord, {230});
}
void TCustomFtpCli::CwdAsync() {
    if (HostDirName.empty()) throw FtpException("HostDirName emtpy");
    FFctPrv = ftpFctCwd;
    // The whole command line is checked by ExecAsync, so a line break in HostDirName is refused
    // there. An accepted reply's quoted directory goes to FDirResult.
    ExecAsync(ftpCwdAsync, "CWD " + HostDirName, {200, 250, 257});
}
void TCustomFtpCli::SizeAsync() {
    // Cleared first, so a failed SIZE leaves 0 as the result.
    FSizeResult = 0;
    FFctPrv = ftpFctSize;
    ExecAsync(ftpSizeAsync, "SIZE " + HostFileName, {213});
}
void TCustomFtpCli::MkdAsync() {
    FFctPrv = ftpFctMkd;
    ExecAsync(ftpMkdAsync, "MKD " + HostFileName, {257});
}
void TCustomFtpCli::RmdAsync() {
    FFctPrv = ftpFctRmd;
    ExecAsync(ftpRmdAsync, "RMD " + HostFileName, {250, 257});
}
void TCustomFtpCli::RenFromAsync() {
    FFctPrv = ftpFctRenFrom;
    ExecAsync(ftpRenFromAsync, "RNFR " + HostFileName, {350});
}
void TCustomFtpCli::RenToAsync() {
    FFctPrv = ftpFctRenTo;
    // The new name comes from LocalFileName.
    ExecAsync(ftpRenToAsync, "RNTO " + LocalFileName, {250, 257});
}
void TCustomFtpCli::QuitAsync() {
    FFctPrv = ftpFctQuit;
    // After 221 the control connection is closed, and the request ends when that close arrives.
    ExecAsync(ftpQuitAsync, "QUIT", {221}, true);
}
void TCustomFtpCli::SystAsync() {
    FFctPrv = ftpFctSyst;
    ExecAsync(ftpSystAsync, "SYST", {215});
}
void TCustomFtpCli::DeleAsync() {
    FFctPrv = ftpFctDele;
    ExecAsync(ftpDeleAsync, "DELE " + HostFileName, {250, 257});
}
void TCustomFtpCli::PwdAsync() {
    FFctPrv = ftpFctPwd;
    ExecAsync(ftpPwdAsync, "PWD", {250, 257});
}
void TCustomFtpCli::QuoteAsync() {
    FFctPrv = ftpFctQuote;
    // LocalFileName is sent as the whole command line. The empty list accepts any code below 500.
    ExecAsync(ftpQuoteAsync, LocalFileName, {});
}
void TCustomFtpCli::TypeSetAsync() {
    FFctPrv = ftpFctTypeSet;
    ExecAsync(ftpTypeSetAsync, std::string("TYPE ") + FType, {200});
}
void TCustomFtpCli::TypeBinaryAsync() {
    SetBinary(true);
    TypeSetAsync();
}
void TCustomFtpCli::TypeAsciiAsync() {
    SetBinary(false);
    TypeSetAsync();
}
void TCustomFtpCli::CDupAsync() {
    FFctPrv = ftpFctCDup;
    ExecAsync(ftpCDupAsync, "CDUP", {250});
}

void TCustomFtpCli::RestAsync() {
    CheckReady();
    CheckConnected();
    FFctPrv = ftpFctRest;
    // The size stays -1 when no local file is named or stat fails.
    int64_t size = -1;
    if (!LocalFileName.empty()) {
        struct stat st {};
        if (::stat(LocalFileName.c_str(), &st) == 0) size = st.st_size;
    }
    ResumeAt = size;
    // A missing or empty local file sends nothing. NextExecAsync then sees no 350 and resets
    // ResumeAt to 0, so the download starts from the beginning.
    if (size < 1) {
        // Nothing to resume: no command, and the step ends at once.
        StartRequest(ftpRestAsync);
        FNext = TNext::None;
        TriggerRequestDone(0);
        return;
    }
    // The empty list accepts any code below 500, but only a 350 lets the following Get resume at
    // ResumeAt.
    ExecAsync(ftpRestAsync, "REST " + std::to_string(size), {});
}

void TCustomFtpCli::PortAsync() {
    CheckReady();
    CheckConnected();
    // Any previous data connection is dropped before a new listener or connection is prepared.
    if (FDataSocket->State() != wsClosed) FDataSocket->Abort();
    ClearDataHandlers();
    FDataSocket->SetProto("tcp");
    // Port "0" lets the system choose the listening port, which is read back with GetSockName.
    FDataSocket->SetPort("0");
    FDataSocket->LingerOnOff = wsLingerOff;
    FDataSocket->LingerTimeout = 0;
    std::string cmd;
    if (!Passive) {
        // Listen on the address the server already reaches us at, not on every interface.
        std::string localAddr;
        int localPort = 0;
        // If the control socket's local address cannot be read, the listener falls back to the
        // loopback address.
        if (FControlSocket->GetSockName(localAddr, localPort) != 0) localAddr = "127.0.0.1";
        FDataSocket->SetAddr(localAddr);
        FDataSocket->Listen();
        std::string a;
        int port = 0;
        FDataSocket->GetSockName(a, port);
        // When the server is reached over loopback, the PORT address is 127,0,0,1 whatever the
        // local name says.
        if (FControlSocket->GetPeerAddr() == "127.0.0.1") {
            cmd = Fmt("PORT 127,0,0,1,%d,%d", port >> 8, port & 0xFF);
        } else {
            unsigned b[4] = {0, 0, 0, 0};
            std::sscanf(localAddr.c_str(), "%u.%u.%u.%u", &b[0], &b[1], &b[2], &b[3]);
            cmd = Fmt("PORT %u,%u,%u,%u,%d,%d", b[0], b[1], b[2], b[3], port >> 8, port & 0xFF);
        }
    } else {
        // PASV's 227 reply is kept by HandleStandardReply in FPasvResponse; StartPassiveConnect
        // connects later, when the transfer command starts.
        FDataSocket->SetAddr("0.0.0.0");
        cmd = "PASV";
    }
    FFctPrv = ftpFctPort;
    ExecAsync(ftpPortAsync, cmd, {200, 227});
}

// ---- sequences

void TCustomFtpCli::HighLevelAsync(TFtpRequest rq, uint32_t steps) {
    // Only sequences with an Open step refuse an existing connection. Sequences without one rely
    // on each step's own connected check.
    if (FConnected && (steps & Bit(ftpFctOpen))) throw FtpException("FTP component already connected");
    CheckReady();
    // Every value a step will put on the control connection is checked before anything starts.
    if (steps & Bit(ftpFctUser)) CheckLine(UserName, "UserName");
    if (steps & Bit(ftpFctPass)) CheckLine(PassWord, "Password");
    // The host names are checked whatever the steps are, because several steps join them to
    // commands.
    CheckLine(HostDirName, "HostDirName");
    CheckLine(HostFileName, "HostFileName");
    if (steps & (Bit(ftpFctRenTo) | Bit(ftpFctQuote))) CheckLine(LocalFileName, "LocalFileName");
    FLastResponseSave = FLastResponse;
    // -1 marks that no QUIT step has saved a reply yet.
    FStatusCodeSave = -1;
    FRequestType = rq;
    FRequestResult = 0;
    FFctSet = steps;
    FFctPrv = ftpFctNone;
    FHighLevelResult = 0;
    FHighLevelFlag = true;
    FRequestDoneFlag = false;
    FRequestActive = true;
    FLastResponse.clear();
    FErrorMessage.clear();
    // The first step starts inside this call. A step that throws is turned into a failed request
    // by StartStep.
    NextExecAsync();
}

void TCustomFtpCli::ExtractResults(TFtpFct fct) {
    size_t pos = 0;
    switch (fct) {
        case ftpFctSize:
            LeadingInt(FLastResponse, pos);
            // Example: "213 1024" skips the code and sets FSizeResult to 1024.
            FSizeResult = LeadingInt(FLastResponse, pos);
            break;
        case ftpFctCwd:
        case ftpFctMkd:
        case ftpFctPwd:
        case ftpFctCDup:
            LeadingInt(FLastResponse, pos);
            // Example: '257 "/pub" created' gives "/pub"; a reply without a quote gives an empty
            // FDirResult.
            FDirResult = QuotedString(FLastResponse, pos);
            break;
        default:
            break;
    }
}

void TCustomFtpCli::NextExecAsync() {
    if (FState == ftpAbort) {
        // After an abort the remaining steps are dropped, and the request ends as 426.
        FFctSet = 0;
        FHighLevelResult = 426;
        FErrorMessage = "426 Operation aborted.";
    }
    FSequence = true;
    // The step that just finished has its results read from the last reply before the next step
    // starts.
    ExtractResults(FFctPrv);
    for (TFtpFct fct : kStepOrder) {
        if (!(FFctSet & Bit(fct))) continue;
        // The bit is cleared before the step starts, so a step that fails or is skipped is never
        // run again.
        FFctSet &= ~Bit(fct);
        // Example: USER answered with 230 skips PASS; only 331 lets PASS run.
        if (fct == ftpFctPass && FFctPrv == ftpFctUser && FStatusCode != 331) continue;  // logged in by USER
        if (fct == ftpFctCwd && HostDirName.empty()) continue;
        // Example: a 1000-byte local file sends REST 1000. A 350 keeps ResumeAt at 1000, so RETR
        // writes from offset 1000; any other path resets it to 0.
        if (fct == ftpFctGet && !(FFctPrv == ftpFctRest && ResumeAt >= 0 && FStatusCode == 350)) ResumeAt = 0;
        if (fct == ftpFctQuit) {
            // Saved so that TriggerRequestDone can restore the last meaningful reply after QUIT's
            // 221.
            FLastResponseSave = FLastResponse;
            FStatusCodeSave = FStatusCode;
        }
        FFctPrv = fct;
        StartStep(fct);
        return;
    }
    // No steps are left. FSequence and FRequestDoneFlag are cleared so TriggerRequestDone reports
    // FHighLevelResult (0, or 426 after an abort) instead of looping.
    FFctSet = 0;
    FSequence = false;
    FRequestDoneFlag = false;
    TriggerRequestDone(FHighLevelResult);
}

void TCustomFtpCli::StartStep(TFtpFct fct) {
    // Each case only starts its step; the step's completion re-enters NextExecAsync through
    // TriggerRequestDone.
    try {
        switch (fct) {
            case ftpFctOpen: return OpenAsync();
            case ftpFctUser: return UserAsync();
            case ftpFctPass: return PassAsync();
            case ftpFctCwd: return CwdAsync();
            case ftpFctCDup: return CDupAsync();
            case ftpFctTypeSet: return TypeSetAsync();
            case ftpFctPort: return PortAsync();
            case ftpFctRest: return RestAsync();
            case ftpFctGet: return RetrAsync();
            case ftpFctPut: return StorAsync();
            case ftpFctAppend: return AppeAsync();
            case ftpFctDir: return ListCmdAsync();
            case ftpFctLs: return NlstAsync();
            case ftpFctSyst: return SystAsync();
            case ftpFctMkd: return MkdAsync();
            case ftpFctRmd: return RmdAsync();
            case ftpFctRenFrom: return RenFromAsync();
            case ftpFctRenTo: return RenToAsync();
            case ftpFctSize: return SizeAsync();
            case ftpFctDele: return DeleAsync();
            case ftpFctPwd: return PwdAsync();
            case ftpFctQuote: return QuoteAsync();
            case ftpFctQuit: return QuitAsync();
            default: return;
        }
    } catch (const std::exception& e) {
        // A step that cannot start (the server asked for a password none was given, a local
        // file that cannot be read...) ends the request with an error, never silently.
        FSequence = false;
        // Both flags are reset first, so FailRequest's TriggerRequestDone reports the failure
        // instead of starting the next step.
        FRequestDoneFlag = false;
        FailRequest(550, std::string("550 ") + e.what());
    }
}

// Each sequence method passes its request type and step bits to HighLevelAsync. The steps run in
// kStepOrder; ReceiveAsync, for example, runs Open, User, Pass, Cwd, TypeSet, Port, Get and Quit.
#define FTP_SEQUENCE(Name, Rq, Steps) \
    void TCustomFtpCli::Name() { HighLevelAsync(Rq, Steps); }
FTP_SEQUENCE(ConnectAsync, ftpConnectAsync, kLogin)
FTP_SEQUENCE(ReceiveAsync, ftpReceiveAsync, kLogin | Bit(ftpFctCwd) | Bit(ftpFctTypeSet) | Bit(ftpFctPort) | Bit(ftpFctGet) | Bit(ftpFctQuit))
FTP_SEQUENCE(GetAsync, ftpGetAsync, Bit(ftpFctPort) | Bit(ftpFctGet))
FTP_SEQUENCE(RestGetAsync, ftpRestGetAsync, Bit(ftpFctPort) | Bit(ftpFctRest) | Bit(ftpFctGet))
FTP_SEQUENCE(RestartGetAsync, ftpRestartGetAsync, kLogin | Bit(ftpFctCwd) | Bit(ftpFctTypeSet) | Bit(ftpFctPort) | Bit(ftpFctRest) | Bit(ftpFctGet) | Bit(ftpFctQuit))
FTP_SEQUENCE(TransmitAsync, ftpTransmitAsync, kLogin | Bit(ftpFctCwd) | Bit(ftpFctTypeSet) | Bit(ftpFctPort) | Bit(ftpFctPut) | Bit(ftpFctQuit))
FTP_SEQUENCE(AppendFileAsync, ftpTransmitAsync, kLogin | Bit(ftpFctCwd) | Bit(ftpFctTypeSet) | Bit(ftpFctPort) | Bit(ftpFctAppend) | Bit(ftpFctQuit))
FTP_SEQUENCE(DirAsync, ftpDirAsync, Bit(ftpFctPort) | Bit(ftpFctDir))
FTP_SEQUENCE(DirectoryAsync, ftpDirectoryAsync, kLogin | Bit(ftpFctCwd) | Bit(ftpFctPort) | Bit(ftpFctDir) | Bit(ftpFctQuit))
FTP_SEQUENCE(LsAsync, ftpLsAsync, Bit(ftpFctPort) | Bit(ftpFctLs))
FTP_SEQUENCE(ListAsync, ftpListAsync, kLogin | Bit(ftpFctCwd) | Bit(ftpFctPort) | Bit(ftpFctLs) | Bit(ftpFctQuit))
FTP_SEQUENCE(SystemAsync, ftpSystemAsync, kLogin | Bit(ftpFctSyst) | Bit(ftpFctQuit))
FTP_SEQUENCE(FileSizeAsync, ftpFileSizeAsync, kLogin | Bit(ftpFctCwd) | Bit(ftpFctSize) | Bit(ftpFctQuit))
FTP_SEQUENCE(MkdirAsync, ftpMkdirAsync, kLogin | Bit(ftpFctCwd) | Bit(ftpFctMkd) | Bit(ftpFctQuit))
FTP_SEQUENCE(RmdirAsync, ftpRmdirAsync, kLogin | Bit(ftpFctCwd) | Bit(ftpFctRmd) | Bit(ftpFctQuit))
FTP_SEQUENCE(DeleteAsync, ftpDeleteAsync, kLogin | Bit(ftpFctCwd) | Bit(ftpFctDele) | Bit(ftpFctQuit))
FTP_SEQUENCE(DoQuoteAsync, ftpDoQuoteAsync, kLogin | Bit(ftpFctCwd) | Bit(ftpFctQuote) | Bit(ftpFctQuit))
FTP_SEQUENCE(RenameAsync, ftpRenameAsync, kLogin | Bit(ftpFctCwd) | Bit(ftpFctRenFrom) | Bit(ftpFctRenTo) | Bit(ftpFctQuit))
FTP_SEQUENCE(RenAsync, ftpRenAsync, Bit(ftpFctRenFrom) | Bit(ftpFctRenTo))
#undef FTP_SEQUENCE

void TCustomFtpCli::PutAsync() {
    // FAppend decides between APPE and STOR when a passive data connection comes up.
    FAppend = false;
    HighLevelAsync(ftpPutAsync, Bit(ftpFctPort) | Bit(ftpFctPut));
}
void TCustomFtpCli::AppendAsync() {
    FAppend = true;
    HighLevelAsync(ftpAppendAsync, Bit(ftpFctPort) | Bit(ftpFctAppend));
}

// ---- open, control connection

void TCustomFtpCli::OpenAsync() {
    CheckReady();
    if (FConnected) throw FtpException("FTP component already connected");
    StartRequest(ftpOpenAsync);
    // Cleared so that leftover text from an earlier connection is not joined to the new banner.
    FReceiveBuf.clear();
    FRequestResult = 0;
    // Any close before a QUIT is sent now counts as a failure.
    FQuitSent = false;
    SetState(ftpDnsLookup);
    try {
        // The connection goes on in ControlDnsLookupDone; a lookup that fails at once throws here.
        FControlSocket->DnsLookup(HostName);
    } catch (const ESocketException& e) {
        FailRequest(500, "500 " + e.Message);
    }
}

void TCustomFtpCli::ControlDnsLookupDone(uint16_t error) {
    // Lookup results arriving in any other state, such as after an abort, are ignored.
    if (FState != ftpDnsLookup) return;
    if (error != 0) {
        FailRequest(500, "500 " + SocketErrorDesc(error) + " (Winsock error #" + std::to_string(error) + ")", error);
        return;
    }
    try {
        FControlSocket->SetAddr(FControlSocket->DnsResult());
        FControlSocket->SetProto("tcp");
        FControlSocket->SetPort(Port);
        // The state is set before Connect: the banner line, not the connect event, ends the Open
        // step.
        SetState(ftpWaitingBanner);
        FControlSocket->Connect();
    } catch (const std::exception& e) {
        FControlSocket->Abort();
        FailRequest(500, std::string("500 ") + e.what());
    }
}

void TCustomFtpCli::ControlSessionConnected(uint16_t error) {
    if (error != 0) {
        std::string text = "500 " + SocketErrorDesc(error) + " (Winsock error #" + std::to_string(error) + ")";
        FLastResponse = text;
        FStatusCode = 500;
        if (FErrorMessage.empty()) FErrorMessage = text;
        // FSequence is cleared so a failed connection ends the whole sequence, with the socket
        // error as the result.
        FSequence = false;
        TriggerRequestDone(error);
        SetState(ftpReady);
        return;
    }
    FConnected = true;
    // Kept so that AcceptDataConnection can refuse data connections from any other host.
    FControlPeer = FControlSocket->GetPeerAddr();
}

void TCustomFtpCli::ControlDataAvailable() {
    size_t room = kControlBufSize - std::min(FReceiveBuf.size(), kControlBufSize);
    if (room == 0) {
        // A reply line longer than the buffer: the connection is closed (and the request fails).
        FControlSocket->Close();
        return;
    }
    char buf[kControlBufSize];
    // Reads no more than the room left, so the buffer never grows past kControlBufSize.
    int n = FControlSocket->Receive(buf, static_cast<int>(room));
    // Zero bytes means the peer has closed; closing here leads to ControlSessionClosed.
    if (n == 0) {
        FControlSocket->Close();
        return;
    }
    // A negative count ends this call without closing; the next data event reads again.
    if (n < 0) return;
    FReceiveBuf.append(buf, n);
    // Whole lines only: a line ends at CR LF (a bare LF is taken as well).
    for (;;) {
        // Example: "220 ready\r\n230-" dispatches "220 ready" and keeps "230-" until the rest of
        // its line arrives.
        size_t lf = FReceiveBuf.find('\n');
        if (lf == std::string::npos) break;
        std::string line = FReceiveBuf.substr(0, lf);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        FReceiveBuf.erase(0, lf + 1);
        FLastResponse = line;
        if (OnResponse) OnResponse(this);
        DispatchLine(line);
        // If a handler closed the connection, dispatching stops and any buffered text is left
        // unprocessed.
        if (FControlSocket->State() != wsConnected) return;
    }
    // Buffered text that still holds no line end at full size is never finished, so the connection
    // is closed.
    if (FReceiveBuf.size() >= kControlBufSize) FControlSocket->Close();
}

void TCustomFtpCli::DispatchLine(const std::string& line) {
    switch (FState) {
        case ftpWaitingBanner: {
            TriggerDisplay("< " + line);
            int code = 0;
            // Continuation lines such as "220-Welcome" are shown and waited past.
            if (!ReplyCode(true, code)) return;
            if (code != 220) {
                // The request ends through the closed connection with this code.
                if (FErrorMessage.empty()) FErrorMessage = FLastResponse;
                // Example: a 421 banner becomes the result; FQuitSent is false, but
                // ControlSessionClosed keeps the nonzero result instead of 426.
                FRequestResult = code;
                FQuitSent = false;
                FControlSocket->Close();
                return;
            }
            SetState(ftpConnected);
            if (OnSessionConnected) OnSessionConnected(this, 0);
            // A 220 ends the Open step; in a sequence, USER follows.
            TriggerRequestDone(0);
            return;
        }
        case ftpWaitingResponse:
            // FNext selects the handler for the reply this command expects. With TNext::None, no
            // reply is awaited and the line is only shown.
            switch (FNext) {
                case TNext::Standard: return HandleStandardReply();
                case TNext::RecvFirst: return HandleRecvFirst();
                case TNext::RecvFinal: return HandleRecvFinal();
                case TNext::SendFirst: return HandleSendFirst();
                case TNext::SendFinal: return HandleSendFinal();
                case TNext::None: break;
            }
            TriggerDisplay("< " + line);  // a line nobody asked for
            return;
        default:
            TriggerDisplay("< " + line);
            return;
    }
}

// The code of LastResponse; false for a line that does not decide (not a digit, or "123-"
// continuing a multi-line reply when skipContinuation).
bool TCustomFtpCli::ReplyCode(bool skipContinuation, int& code) {
    const std::string& r = FLastResponse;
    if (r.empty() || !IsDigit(r[0])) return false;
    size_t pos = 0;
    code = static_cast<int>(LeadingInt(r, pos));
    // StatusCode is updated even for continuation lines. Example: "230-Hi" gives 230 and false;
    // "230 OK" gives true.
    FStatusCode = code;
    if (skipContinuation && pos < r.size() && r[pos] == '-') return false;
    return true;
}

void TCustomFtpCli::HandleStandardReply() {
    TriggerDisplay("< " + FLastResponse);
    int code = 0;
    if (!ReplyCode(true, code)) return;
    // Example: QUOTE with its empty list fails on "502 ..." and succeeds on "250 ...".
    bool ok = FOkResponses.empty() ? code < 500 : std::find(FOkResponses.begin(), FOkResponses.end(), code) != FOkResponses.end();
    if (ok) {
        FRequestResult = 0;
    } else {
        FRequestResult = code;
        if (FErrorMessage.empty()) FErrorMessage = FLastResponse;
    }
    // The PASV reply is kept for StartPassiveConnect.
    if (Passive && code == 227) FPasvResponse = FLastResponse;
    if (ok) ExtractResults(FFctPrv);
    // An accepted QUIT closes the connection, and ControlSessionClosed ends the request. A refused
    // QUIT is reported at once.
    if (FCloseAfterReply && ok) {
        FCloseAfterReply = false;
        FNext = TNext::None;
        FControlSocket->Close();  // the request ends when the connection has closed
        return;
    }
    FCloseAfterReply = false;
    FNext = TNext::None;
    TriggerRequestDone(FRequestResult);
}

void TCustomFtpCli::ControlSessionClosed(uint16_t error) {
    // OnSessionClosed fires once per connection, guarded by FConnected.
    if (FConnected) {
        FConnected = false;
        if (FState != ftpAbort) SetState(ftpNotConnected);
        if (OnSessionClosed) OnSessionClosed(this, error);
    }
    // After AbortAsync, which reports by itself, the close adds nothing.
    if (FState == ftpAbort) return;
    if (FRequestDoneFlag) {
        SetState(ftpReady);
        return;
    }
    SetState(ftpInternalReady);
    // The result of the last reply, for example the banner code, is carried into the report.
    int result = FRequestResult;
    // Example: the server drops the line during a step with no error code stored; the request ends
    // as "426 Connection closed".
    if (!FQuitSent) {
        // The server went away without being asked: the request fails and a sequence stops.
        FSequence = false;
        if (result == 0) {
            result = 426;
            std::string text = "426 Connection closed";
            if (error != 0) text += " (" + SocketErrorDesc(error) + ", Winsock error #" + std::to_string(error) + ")";
            FLastResponse = text;
            FStatusCode = 426;
            if (FErrorMessage.empty()) FErrorMessage = text;
        }
    }
    // After an expected QUIT the result is normally 0, so a sequence moves on to its end and
    // reports.
    TriggerRequestDone(result);
}

void TCustomFtpCli::AbortAsync() {
    // Taken before anything changes, so only a request that was really running gets a report.
    bool active = FRequestActive && !FRequestDoneFlag;
    if (FState == ftpDnsLookup) FControlSocket->CancelDnsLookup();
    // ftpAbort is held while the sockets are torn down, so a close handler run during that returns
    // early in ControlSessionClosed.
    SetState(ftpAbort);
    ClearDataHandlers();
    if (FControlSocket->State() != wsClosed) FControlSocket->Abort();
    if (FDataSocket->State() != wsClosed) FDataSocket->Abort();
    CloseLocalFile();
    FConnected = false;
    FNext = TNext::None;
    FSequence = false;
    FFctSet = 0;
    SetState(ftpReady);
    if (active) {
        // The request that was running still ends, once, and as a failure.
        FErrorMessage = "426 Operation aborted.";
        FStatusCode = 426;
        FRequestResult = 426;
        TriggerRequestDone(426);
    }
}

// ---- data connection

void TCustomFtpCli::ClearDataHandlers() {
    // Detached so that callbacks of a finished transfer cannot act on the next one.
    FDataSocket->OnSessionAvailable = nullptr;
    FDataSocket->OnSessionClosed = nullptr;
    FDataSocket->OnDataAvailable = nullptr;
    FDataSocket->OnDataSent = nullptr;
    FDataSocket->OnSessionConnected = nullptr;
}

void TCustomFtpCli::CloseLocalFile() { FLocalStream.reset(); }

// Takes the server's data connection; a connection from any other address is turned away.
bool TCustomFtpCli::AcceptDataConnection() {
    int h = FDataSocket->Accept();
    // A negative handle means no connection was taken.
    if (h < 0) return false;
    // With no control peer recorded, any address is accepted.
    if (!FControlPeer.empty() && FDataSocket->AcceptedAddr() != FControlPeer) {
        ::close(h);
        TriggerDisplay("! Data connection from " + FDataSocket->AcceptedAddr() + " refused");
        return false;
    }
    FDataSocket->Dup(h);  // the listener is closed quietly: no close event for the transfer
    // Transfer timing starts when the data connection is taken.
    FStartTime = std::chrono::steady_clock::now();
    return true;
}

bool TCustomFtpCli::StartPassiveConnect(bool sending) {
    // The port comes from the 227 reply kept by the PORT step; an unreadable reply ends the
    // transfer with 550.
    int port = PassivePort(FPasvResponse);
    if (port < 0) {
        EndTransferWithError(550, "550 Unreadable passive reply: " + FPasvResponse);
        return false;
    }
    FDataSocket->OnSessionConnected = [this, sending](TCustomNetSocket*, uint16_t error) {
        if (error != 0) {
            EndTransferWithError(550, "Unable to establish data connection, error #" + std::to_string(error));
            return;
        }
        FStartTime = std::chrono::steady_clock::now();
        // A download sent its command before connecting (see StartReceive); an upload sends STOR
        // or APPE only once the data connection is up.
        if (sending) {
            SetState(ftpWaitingResponse);
            FNext = TNext::SendFirst;
            SendCommand((FAppend ? "APPE " : "STOR ") + HostFileName);
        }
    };
    try {
        if (FDataSocket->State() != wsClosed) FDataSocket->Abort();
        // The data connection goes to the control connection's address, whatever address the 227
        // reply names.
        FDataSocket->SetAddr(FControlSocket->Addr());
        FDataSocket->SetPort(std::to_string(port));
        FDataSocket->SetProto("tcp");
        FDataSocket->LingerOnOff = wsLingerOff;
        FDataSocket->LingerTimeout = 0;
        FDataSocket->Connect();
    } catch (const ESocketException& e) {
        EndTransferWithError(550, "550 ESocketException: " + e.Message);
        return false;
    }
    return true;
}

void TCustomFtpCli::EndTransferWithError(int code, const std::string& text) {
    FNext = TNext::None;
    ClearDataHandlers();
    if (FDataSocket->State() != wsClosed) FDataSocket->Close();
    CloseLocalFile();
    // Reset so that a following Get does not resume at a stale offset.
    ResumeAt = 0;
    FailRequest(code, text);
}

void TCustomFtpCli::StartReceive(const char* command, TFtpRequest rq) {
    // These throws happen before any state changes; in a sequence, StartStep turns them into a
    // failed request.
    if (!FConnected) throw FtpException(std::string(command) + ": not connected");
    // With DisplayFileFlag, no local file is needed: the lines go to OnDisplayFile only.
    if (LocalFileName.empty() && !DisplayFileFlag) throw FtpException("LocalFileName empty");
    CheckLine(HostFileName, "HostFileName");
    StartRequest(rq);
    FDataCommand = command;
    FDisplayTail.clear();
    // TryFinish waits on these flags, so every transfer starts with them cleared.
    FFinalReply = FDataClosed = FEof = FStorAccepted = FTransferAborted = false;
    FByteCount = 0;
    FDataCloseError = 0;
    FDataSocket->OnSessionAvailable = [this](TCustomNetSocket*, uint16_t) { AcceptDataConnection(); };
    FDataSocket->OnDataAvailable = [this](TCustomNetSocket*, uint16_t) { DataReceive(); };
    FDataSocket->OnSessionClosed = [this](TCustomNetSocket*, uint16_t e) { DataSessionClosed(e); };
    CloseLocalFile();
    if (!DisplayFileFlag || !LocalFileName.empty()) {
        try {
            // A resumed download opens the existing file and writes from ResumeAt. Otherwise the
            // file is created with fmCreate.
            if (ResumeAt > 0) {
                FLocalStream = std::make_unique<TFileStream>(LocalFileName, fmOpenWrite | FShareFlags);
                FLocalStream->Seek(ResumeAt, soFromBeginning);
            } else {
                FLocalStream = std::make_unique<TFileStream>(LocalFileName, fmCreate);
            }
        } catch (const std::exception&) {
            FErrorMessage = "Unable to open local file " + LocalFileName;
            EndTransferWithError(550, "Unable to open local file " + LocalFileName);
            return;
        }
    }
    // In passive mode the connect starts and the command follows at once, without waiting for the
    // connection.
    if (Passive && !StartPassiveConnect(false)) return;
    SetState(ftpWaitingResponse);
    FNext = TNext::RecvFirst;
    // An empty HostFileName sends the bare command, for example "LIST" for the current directory.
    SendCommand(HostFileName.empty() ? FDataCommand : FDataCommand + " " + HostFileName);
}

void TCustomFtpCli::RetrAsync() { StartReceive("RETR", ftpGetAsync); }
void TCustomFtpCli::ListCmdAsync() { StartReceive("LIST", ftpDirAsync); }
void TCustomFtpCli::NlstAsync() { StartReceive("NLST", ftpLsAsync); }
void TCustomFtpCli::StorAsync() {
    FAppend = false;
    // The request type is set only outside a sequence, as StartRequest does.
    if (!FHighLevelFlag) FRequestType = ftpPutAsync;
    StartSend(false);
}
void TCustomFtpCli::AppeAsync() {
    FAppend = true;
    if (!FHighLevelFlag) FRequestType = ftpAppendAsync;
    StartSend(true);
}

void TCustomFtpCli::HandleRecvFirst() {
    TriggerDisplay("< " + FLastResponse);
    int code = 0;
    if (!ReplyCode(true, code)) return;
    // 125 or 150 means the transfer is starting; other codes, such as 550, end it. Continuation
    // lines are skipped.
    if (code == 125 || code == 150) {
        FNext = TNext::RecvFinal;
        return;
    }
    if (FErrorMessage.empty()) FErrorMessage = FLastResponse;
    EndTransferWithError(code, FLastResponse);
}

void TCustomFtpCli::HandleRecvFinal() {
    TriggerDisplay("< " + FLastResponse);
    int code = 0;
    if (!ReplyCode(true, code)) return;
    // The transfer ends only once TryFinish has also seen the data connection close.
    if (code == 125 || code == 226 || code == 250) {
        FFinalReply = true;
        FNext = TNext::None;
        TryFinish();
        return;
    }
    if (FErrorMessage.empty()) FErrorMessage = FLastResponse;
    TriggerDisplay("! RETR/LIST/NLST Failed");
    EndTransferWithError(code, FLastResponse);
}

void TCustomFtpCli::DataReceive() {
    // A false from Progress means OnProgress aborted; Progress has already closed the data socket.
    if (!Progress()) return;
    // The buffer holds at least one byte, even when RcvBlockSize is 0 or negative.
    FDataBuf.resize(static_cast<size_t>(std::max(RcvBlockSize, 1)));
    std::vector<char>& buf = FDataBuf;
    int n = FDataSocket->Receive(buf.data(), static_cast<int>(buf.size()));
    if (n > 0) {
        FByteCount += n;
        if (FLocalStream) {
            // A short write stores 550 and shuts the socket down. The close then ends the transfer
            // with 550 through TryFinish.
            if (FLocalStream->Write(buf.data(), n) != n) {
                TriggerDisplay("! Error writing local file");
                FDataCloseError = 550;
                FDataSocket->Shutdown(2);
                return;
            }
        }
        if (DisplayFileFlag) {
            // Runs of CR and LF separate lines; a line that a read cuts waits for its rest.
            FDisplayTail.append(buf.data(), static_cast<size_t>(n));
            // Example: the tail "a\r\nb\r\nc" passes on "a" and "b" and keeps "c". Separators
            // before a line are dropped.
            size_t i = 0, len = FDisplayTail.size(), done = 0;
            while (i < len) {
                while (i < len && (FDisplayTail[i] == '\r' || FDisplayTail[i] == '\n')) ++i;
                done = i;
                size_t start = i;
                while (i < len && FDisplayTail[i] != '\r' && FDisplayTail[i] != '\n') ++i;
                if (i == len) break;
                TriggerDisplayFile(FDisplayTail.substr(start, i - start));
                done = i;
            }
            FDisplayTail.erase(0, done);
            // More than 64 KiB without a separator is passed on whole, so the tail cannot grow
            // without bound.
            if (FDisplayTail.size() > 65536) {  // no line is that long: pass it on as it is
                std::string part;
                part.swap(FDisplayTail);
                TriggerDisplayFile(part);
            }
        }
    } else if (n < 0 && FDataSocket->State() == wsConnected && FDataSocket->LastError() != wsa::EWOULDBLOCK_) {
        TriggerDisplay("! Data: Receive error " + std::to_string(FDataSocket->LastError()));
        FDataSocket->Shutdown(2);
    }
}

void TCustomFtpCli::DataSessionClosed(uint16_t error) {
    // The last line, which has no separator after it, is passed on here.
    if (!FDisplayTail.empty()) {
        std::string last;
        last.swap(FDisplayTail);
        TriggerDisplayFile(last);
    }
    CloseLocalFile();
    FDataClosed = true;
    // An earlier error, such as 550 from a failed write, takes precedence over the close's own
    // error.
    if (FDataCloseError == 0) FDataCloseError = error;
    TryFinish();
}

void TCustomFtpCli::TryFinish() {
    // The final reply and the data close can arrive in either order; whichever comes second
    // finishes the transfer.
    if (!FFinalReply || !FDataClosed) return;
    ShowStats();
    ResumeAt = 0;
    int error = FDataCloseError;
    // A transfer cut through OnProgress ends as 426, even after a 226.
    if (FTransferAborted) {
        error = 426;
        FErrorMessage = "426 Operation aborted.";
        FStatusCode = 426;
    }
    if (error != 0) FRequestResult = error;
    TriggerRequestDone(error);
}

void TCustomFtpCli::StartSend(bool append) {
    if (!FConnected) throw FtpException("STOR/APPE: not connected");
    if (LocalFileName.empty()) throw FtpException("LocalFileName empty");
    CheckLine(HostFileName, "HostFileName");
    StartRequest(append ? ftpAppendAsync : ftpPutAsync);
    FFinalReply = FDataClosed = FEof = FStorAccepted = FTransferAborted = false;
    FByteCount = 0;
    FDataCloseError = 0;
    bool cancel = false;
    // OnReadyToTransmit can cancel the upload before any command is sent, which ends the request
    // as 426.
    TriggerReadyToTransmit(cancel);
    if (cancel) {
        FErrorMessage = "426 Transmit cancelled by application";
        TriggerDisplay("! " + FErrorMessage);
        EndTransferWithError(426, FErrorMessage);
        return;
    }
    FDataSocket->OnSessionAvailable = [this](TCustomNetSocket*, uint16_t) {
        if (!AcceptDataConnection()) return;
        FDataSocket->LingerOnOff = wsLingerOff;
        FDataSocket->LingerTimeout = 0;
        if (FStorAccepted) SendPump(0);  // the go-ahead came before the connection
    };
    FDataSocket->OnSessionClosed = [this](TCustomNetSocket*, uint16_t e) { DataSessionClosed(e); };
    // Whatever the server sends on the upload connection is read and thrown away.
    FDataSocket->OnDataAvailable = [](TCustomNetSocket* s, uint16_t) {
        char buf[2048];
        s->Receive(buf, sizeof buf);
    };
    FDataSocket->OnDataSent = [this](TCustomNetSocket*, uint16_t e) { SendPump(e); };
    CloseLocalFile();
    try {
        FLocalStream = std::make_unique<TFileStream>(LocalFileName, fmOpenRead | FShareFlags);
        // A resumed upload starts reading the local file at ResumeAt.
        if (ResumeAt > 0) FLocalStream->Seek(ResumeAt, soFromBeginning);
    } catch (const std::exception&) {
        FErrorMessage = "426 Unable to open local file " + LocalFileName;
        TriggerDisplay("! " + FErrorMessage);
        EndTransferWithError(426, FErrorMessage);
        return;
    }
    if (Passive) {
        // STOR or APPE is sent from the connect handler set by StartPassiveConnect. A failed
        // connect has already ended the request.
        StartPassiveConnect(true);
        return;
    }
    SetState(ftpWaitingResponse);
    FNext = TNext::SendFirst;
    SendCommand((append ? "APPE " : "STOR ") + HostFileName);
}

void TCustomFtpCli::HandleSendFirst() {
    TriggerDisplay("< " + FLastResponse);
    int code = 0;
    if (!ReplyCode(true, code)) return;
    if (code == 125 || code == 150) {
        FStorAccepted = true;
        FNext = TNext::SendFinal;
        // A passive connection is already up, so sending starts now. In active mode,
        // WM_FTP_SENDDATA starts it through WndProc; if the server has not connected yet, SendPump
        // waits and OnSessionAvailable restarts it.
        if (Passive) SendPump(0);
        else FWindow->Post(WM_FTP_SENDDATA);
        return;
    }
    if (FErrorMessage.empty()) FErrorMessage = FLastResponse;
    EndTransferWithError(code, FLastResponse);
}

void TCustomFtpCli::HandleSendFinal() {
    TriggerDisplay("< " + FLastResponse);
    int code = 0;
    if (!ReplyCode(true, code)) return;
    // The transfer ends only once the data connection has also closed; see TryFinish.
    if (code == 226 || code == 250) {
        FFinalReply = true;
        FNext = TNext::None;
        TryFinish();
        return;
    }
    if (FErrorMessage.empty()) FErrorMessage = FLastResponse;
    TriggerDisplay("! STOR Failed");
    EndTransferWithError(code, FLastResponse);
}

// One block is in flight at a time: the next is read from the file when the last has gone.
void TCustomFtpCli::SendPump(uint16_t error) {
    // With no file open, either the transfer has ended or it never opened one.
    if (!FLocalStream) return;
    if (FDataSocket->State() != wsConnected) return;  // the server has not connected yet
    if (!Progress()) return;
    if (error != 0) {
        TriggerDisplay("! Error #" + std::to_string(error) + " sending data");
        FDataSocket->Close();
        return;
    }
    // Nothing is sent before the server's 150 or after the end of the file.
    if (FEof || !FStorAccepted) return;
    FDataBuf.resize(static_cast<size_t>(std::max(SndBlockSize, 1)));
    std::vector<char>& buf = FDataBuf;
    int64_t n = FLocalStream->Read(buf.data(), static_cast<int64_t>(buf.size()));
    // At the end of the file the data socket is closed; that close marks FDataClosed, and the
    // server's 226 completes the transfer.
    if (n <= 0) {
        FEof = true;
        FDataSocket->Close();
        return;
    }
    FByteCount += n;
    // OnDataSent calls SendPump again for the next block.
    FDataSocket->Send(buf.data(), static_cast<int>(n));
}

// ---------------------------------------------------------------------------------------------
// TFtpClient

bool TFtpClient::Connected() const { return ControlSocket()->State() != wsClosed; }

bool TFtpClient::Progress() {
    bool result = TCustomFtpCli::Progress();
    // Each progress call moves the deadline forward, so Timeout limits idle time and not the whole
    // transfer. Example: with 30, a transfer runs on as long as progress comes within every 30
    // seconds.
    if (Timeout > 0) FDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(Timeout);
    return result;
}

bool TFtpClient::SyncRequest(const std::function<void()>& proc) {
    try {
        proc();
    } catch (const std::exception&) {
        // A request that throws while starting returns false without waiting.
        return false;
    }
    return WaitUntilReady();
}

bool TFtpClient::WaitUntilReady() {
    // With Timeout at 0 or below, the predicate never checks the deadline, so the wait ends only
    // at ftpReady or at application shutdown.
    FDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(Timeout > 0 ? Timeout : 0);
    bool stopped = false;
    WaitUntil(
        [&] {
            // Only ftpReady ends the wait; the ftpInternalReady state between steps of a sequence
            // keeps it going.
            if (State() == ftpReady) return true;
            if (QCoreApplication::closingDown() || (Timeout > 0 && std::chrono::steady_clock::now() >= FDeadline)) {
                stopped = true;
                return true;
            }
            return false;
        },
        std::chrono::milliseconds(INT_MAX));
    // The request's own result decides once it has ended normally.
    if (!stopped) return RequestResult() == 0;
    // On timeout or shutdown the running request is aborted and false is returned, whatever it had
    // reached.
    AbortAsync();
    SetFailure(426, "426 Timeout");
    return false;
}
