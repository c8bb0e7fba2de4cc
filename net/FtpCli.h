#pragma once
// FTP client (RFC 959) over two sockets: a control connection and a data connection.
//
// TCustomFtpCli is asynchronous: a call starts a request and returns; the request ends exactly
// once with OnRequestDone (Sender, RqType, Error), posted to the component's message target, so
// it always comes from the event loop. A request is one command or a sequence of steps (open,
// log in, change folder, set the type, open the data connection, transfer, quit) run in a fixed
// priority order; a failing step ends the whole request with its reply code.
// TFtpClient adds synchronous calls that wait on the event loop with a time-out.
//
// Error: 0, an FTP reply code, the engine's own 426 (aborted, cancelled, time-out, connection
// lost), 500 (lookup or connect failed, text in LastResponse) or 550 (data connection or local
// file), or a WinSock number (the control connection could not be made).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/NetSocket.h"
#include "platform/Classes.h"
#include "platform/Messages.h"
#include "platform/SysUtils.h"

class FtpException : public Exception {
    using Exception::Exception;
};

enum TFtpState {
    ftpNotConnected, ftpReady, ftpInternalReady, ftpDnsLookup, ftpConnected, ftpAbort, ftpInternalAbort,
    ftpWaitingBanner, ftpWaitingResponse
};

enum TFtpRequest {
    ftpNone, ftpOpenAsync, ftpUserAsync, ftpPassAsync, ftpCwdAsync, ftpConnectAsync, ftpReceiveAsync, ftpDirAsync,
    ftpLsAsync, ftpPortAsync, ftpGetAsync, ftpDirectoryAsync, ftpListAsync, ftpSystemAsync, ftpSystAsync,
    ftpQuitAsync, ftpSizeAsync, ftpPutAsync, ftpAppendAsync, ftpFileSizeAsync, ftpRqAbort, ftpMkdAsync,
    ftpRmdAsync, ftpRenameAsync, ftpDeleAsync, ftpRenAsync, ftpRenToAsync, ftpRenFromAsync, ftpDeleteAsync,
    ftpMkdirAsync, ftpRmdirAsync, ftpPwdAsync, ftpQuoteAsync, ftpCDupAsync, ftpDoQuoteAsync, ftpTransmitAsync,
    ftpTypeSetAsync, ftpRestAsync, ftpRestGetAsync, ftpRestartGetAsync
};

enum TFtpShareMode { ftpShareCompat, ftpShareExclusive, ftpShareDenyWrite, ftpShareDenyRead, ftpShareDenyNone };

// Steps of a sequence (their codes are fixed).
enum TFtpFct {
    ftpFctNone = 0, ftpFctOpen, ftpFctUser, ftpFctPass, ftpFctCwd, ftpFctSize, ftpFctMkd, ftpFctRmd, ftpFctRenFrom,
    ftpFctRenTo, ftpFctGet, ftpFctDir, ftpFctQuit, ftpFctSyst, ftpFctDele, ftpFctPwd, ftpFctQuote, ftpFctPut,
    ftpFctTypeSet, ftpFctRest, ftpFctCDup, ftpFctLs, ftpFctAppend, ftpFctPort
};

// "Not Connected", "Ready", ... as the FTP window shows a state.
const char* FtpStateName(TFtpState state);
// "ftpOpenAsync", ...; "Receiving file" for ftpGetAsync and "Sending file" for ftpPutAsync.
std::string FtpRequestName(TFtpRequest request);
// A line of the FTP dialogue as a transfer log shows it: "!" at the start becomes "<", and a
// PASS command shows as "> PASS ******".
std::string FtpLogLine(const std::string& line);

constexpr uint32_t WM_FTP_REQUEST_DONE = WM_USER + 1;
constexpr uint32_t WM_FTP_SENDDATA = WM_USER + 2;

class TCustomFtpCli {
public:
    using TFtpDisplay = std::function<void(TCustomFtpCli* Sender, std::string& Msg)>;
    using TFtpCommand = std::function<void(TCustomFtpCli* Sender, std::string& Cmd)>;
    using TFtpProgress = std::function<void(TCustomFtpCli* Sender, int64_t Count, bool& Abort)>;
    using TFtpRequestDone = std::function<void(TCustomFtpCli* Sender, TFtpRequest RqType, uint16_t Error)>;
    using TFtpReadyToTransmit = std::function<void(TCustomFtpCli* Sender, bool& bCancel)>;
    using TFtpSessionEvent = std::function<void(TCustomFtpCli* Sender, uint16_t Error)>;
    using TFtpNotify = std::function<void(TCustomFtpCli* Sender)>;

    TCustomFtpCli();
    virtual ~TCustomFtpCli();
    TCustomFtpCli(const TCustomFtpCli&) = delete;
    TCustomFtpCli& operator=(const TCustomFtpCli&) = delete;

    // Settings.
    std::string HostName;
    std::string Port = "ftp";
    std::string UserName, PassWord;
    std::string HostDirName, HostFileName;
    std::string LocalFileName;  // also the new name of RNTO and the raw command of a quote
    bool DisplayFileFlag = false;
    bool Passive = false;
    bool Binary() const { return FType == 'I'; }
    void SetBinary(bool value) { FType = value ? 'I' : 'A'; }
    TFtpShareMode ShareMode() const;
    void SetShareMode(TFtpShareMode mode);
    int64_t ResumeAt = 0;
    // Bytes per read of the data connection and per block sent (2,048 and 1,514): small blocks
    // keep memory flat; larger ones move bulk data with fewer events.
    int RcvBlockSize = 2048;
    int SndBlockSize = 1514;

    // Results.
    TFtpState State() const { return FState; }
    int StatusCode() const { return FStatusCode; }
    const std::string& LastResponse() const { return FLastResponse; }
    const std::string& ErrorMessage() const { return FErrorMessage; }
    const std::string& DirResult() const { return FDirResult; }
    int64_t SizeResult() const { return FSizeResult; }
    TFtpRequest RequestType() const { return FRequestType; }
    int64_t ByteCount() const { return FByteCount; }
    TNetSocket* ControlSocket() const { return FControlSocket.get(); }
    TNetSocket* DataSocket() const { return FDataSocket.get(); }

    TFtpDisplay OnDisplay, OnDisplayFile;
    TFtpCommand OnCommand;
    TFtpNotify OnResponse, OnStateChange;
    TFtpProgress OnProgress;
    TFtpSessionEvent OnSessionConnected, OnSessionClosed;
    TFtpRequestDone OnRequestDone;
    TFtpReadyToTransmit OnReadyToTransmit;

    // Single commands (raise FtpException on misuse; the end comes through OnRequestDone).
    virtual void OpenAsync();
    virtual void UserAsync();
    virtual void PassAsync();
    virtual void CwdAsync();
    virtual void CDupAsync();
    virtual void PwdAsync();
    virtual void SizeAsync();
    virtual void MkdAsync();
    virtual void RmdAsync();
    virtual void DeleAsync();
    virtual void RenFromAsync();
    virtual void RenToAsync();
    virtual void QuitAsync();
    virtual void SystAsync();
    virtual void QuoteAsync();
    virtual void TypeSetAsync();
    virtual void TypeBinaryAsync();
    virtual void TypeAsciiAsync();
    virtual void RestAsync();
    virtual void PortAsync();
    // Data commands; each needs the data connection prepared by PortAsync.
    virtual void RetrAsync();
    virtual void ListCmdAsync();
    virtual void NlstAsync();
    virtual void StorAsync();
    virtual void AppeAsync();
    // Sequences.
    virtual void ConnectAsync();
    virtual void ReceiveAsync();
    virtual void GetAsync();
    virtual void RestGetAsync();
    virtual void RestartGetAsync();
    virtual void PutAsync();
    virtual void TransmitAsync();
    virtual void AppendAsync();
    virtual void AppendFileAsync();
    virtual void DirAsync();
    virtual void DirectoryAsync();
    virtual void LsAsync();
    virtual void ListAsync();
    virtual void SystemAsync();
    virtual void FileSizeAsync();
    virtual void MkdirAsync();
    virtual void RmdirAsync();
    virtual void DeleteAsync();
    virtual void DoQuoteAsync();
    virtual void RenameAsync();
    virtual void RenAsync();
    // Stops everything; a request in progress ends with 426.
    virtual void AbortAsync();

protected:
    virtual void SendCommand(const std::string& cmd);
    virtual void TriggerDisplay(const std::string& msg);
    virtual void TriggerReadyToTransmit(bool& bCancel);
    virtual void TriggerDisplayFile(const std::string& msg);
    virtual bool Progress();
    virtual void ShowStats();
    void SetState(TFtpState state);
    void TriggerRequestDone(int error);
    int RequestResult() const { return FLastRequestError; }
    // Sets ErrorMessage and StatusCode after the fact (the synchronous wait's time-out).
    void SetFailure(int code, const std::string& text) {
        FStatusCode = code;
        FErrorMessage = text;
    }

private:
    // What takes the next complete reply line while a command waits for its answer.
    enum class TNext { None, Standard, RecvFirst, RecvFinal, SendFirst, SendFinal };

    void CheckReady();
    void CheckConnected();
    void CheckLine(const std::string& value, const char* what);
    void StartRequest(TFtpRequest rq);
    void ExecAsync(TFtpRequest rq, const std::string& cmd, std::vector<int> okResponses, bool closeAfterReply = false);
    void HighLevelAsync(TFtpRequest rq, uint32_t steps);
    void NextExecAsync();
    void StartStep(TFtpFct fct);
    void ExtractResults(TFtpFct fct);
    void DispatchLine(const std::string& line);
    void HandleStandardReply();
    void HandleRecvFirst();
    void HandleRecvFinal();
    void HandleSendFirst();
    void HandleSendFinal();
    bool ReplyCode(bool skipContinuation, int& code);
    void EndTransferWithError(int code, const std::string& text);
    // Ends the request with error (code when -1), LastResponse text and StatusCode code.
    void FailRequest(int code, const std::string& text, int error = -1);

    void ControlDnsLookupDone(uint16_t error);
    void ControlSessionConnected(uint16_t error);
    void ControlDataAvailable();
    void ControlSessionClosed(uint16_t error);

    void StartReceive(const char* command, TFtpRequest rq);
    void StartSend(bool append);
    bool StartPassiveConnect(bool sending);
    bool AcceptDataConnection();
    void DataReceive();
    void DataSessionClosed(uint16_t error);
    void SendPump(uint16_t error);
    void TryFinish();
    void CloseLocalFile();
    void ClearDataHandlers();
    void WndProc(TMessage& msg);

    std::unique_ptr<TMessageTarget> FWindow;
    std::unique_ptr<TNetSocket> FControlSocket, FDataSocket;
    TFtpState FState = ftpReady;
    char FType = 'I';
    unsigned FShareFlags = 0x10;
    int FStatusCode = 0;
    std::string FLastResponse, FErrorMessage, FDirResult;
    int64_t FSizeResult = 0;
    TFtpRequest FRequestType = ftpNone;
    int64_t FByteCount = 0;

    bool FConnected = false;        // the control connection is up
    uint32_t FFctSet = 0;           // steps still to run, bit (1 << TFtpFct)
    TFtpFct FFctPrv = ftpFctNone;   // the last step or single command run
    int FRequestResult = 0;         // 0, or the code of the failing reply
    int FHighLevelResult = 0;       // 0, or 426 after an abort
    bool FHighLevelFlag = false;    // a sequence is running
    bool FSequence = false;         // a good step goes on with the next one
    std::string FLastResponseSave;
    int FStatusCodeSave = -1;       // -1: nothing to restore
    bool FRequestDoneFlag = true;   // OnRequestDone already posted for this request
    bool FRequestActive = false;    // a request was started and has not ended
    int FLastRequestError = 0;      // Error of the last request that ended
    std::vector<int> FOkResponses;  // empty: any code below 500
    TNext FNext = TNext::None;
    bool FCloseAfterReply = false;  // QUIT: close the control connection after a good reply
    bool FQuitSent = false;
    std::string FReceiveBuf;        // control input, at most kControlBufSize bytes
    std::string FPasvResponse;
    std::string FDataCommand;
    std::unique_ptr<TFileStream> FLocalStream;
    bool FAppend = false;
    std::chrono::steady_clock::time_point FStartTime;
    int FDataCloseError = 0;
    bool FFinalReply = false, FDataClosed = false, FEof = false, FStorAccepted = false;
    bool FTransferAborted = false;  // the transfer was stopped from OnProgress
    std::string FControlPeer;       // address of the server on the control connection
    std::vector<char> FDataBuf;     // one block of the data connection
    std::string FDisplayTail;       // a listing line not yet ended by CR or LF
};

class TFtpClient : public TCustomFtpCli {
public:
    int Timeout = 15;  // seconds a synchronous call waits without progress; 0 or less: no limit
    bool MultiThreaded = false;

    bool Connected() const;
    bool Open() { return SyncRequest([this] { OpenAsync(); }); }
    bool User() { return SyncRequest([this] { UserAsync(); }); }
    bool Pass() { return SyncRequest([this] { PassAsync(); }); }
    bool Connect() { return SyncRequest([this] { ConnectAsync(); }); }
    bool Cwd() { return SyncRequest([this] { CwdAsync(); }); }
    bool CDup() { return SyncRequest([this] { CDupAsync(); }); }
    bool Pwd() { return SyncRequest([this] { PwdAsync(); }); }
    bool TypeSet() { return SyncRequest([this] { TypeSetAsync(); }); }
    bool Size() { return SyncRequest([this] { SizeAsync(); }); }
    bool Mkd() { return SyncRequest([this] { MkdAsync(); }); }
    bool Rmd() { return SyncRequest([this] { RmdAsync(); }); }
    bool Dele() { return SyncRequest([this] { DeleAsync(); }); }
    bool Ren() { return SyncRequest([this] { RenAsync(); }); }
    bool Syst() { return SyncRequest([this] { SystAsync(); }); }
    bool Quote() { return SyncRequest([this] { QuoteAsync(); }); }
    bool Get() { return SyncRequest([this] { GetAsync(); }); }
    bool RestGet() { return SyncRequest([this] { RestGetAsync(); }); }
    bool Put() { return SyncRequest([this] { PutAsync(); }); }
    bool Append() { return SyncRequest([this] { AppendAsync(); }); }
    bool Dir() { return SyncRequest([this] { DirAsync(); }); }
    bool Ls() { return SyncRequest([this] { LsAsync(); }); }
    bool Receive() { return SyncRequest([this] { ReceiveAsync(); }); }
    bool Transmit() { return SyncRequest([this] { TransmitAsync(); }); }
    bool Quit() { return SyncRequest([this] { QuitAsync(); }); }
    bool Abort() { return SyncRequest([this] { AbortAsync(); }); }

    // Runs proc (an asynchronous call) and waits; false when it raised, failed or timed out.
    bool SyncRequest(const std::function<void()>& proc);
    bool WaitUntilReady();

protected:
    bool Progress() override;

private:
    std::chrono::steady_clock::time_point FDeadline;
};
