#pragma once
// What the main window needs of the network subsystem: for File > URL one synchronous HTTP GET;
// for File > FTP... the FTP window; for Save As > Remote the upload dialog.
// The entry is filled in by the registry unit (ToolRegistry) when the HTTP client is part of the
// build; while it is empty the command stays disabled.

#include <functional>
#include <string>

class QObject;
class QWidget;
class TStream;

struct THttpAnswer {
    int StatusCode = 0;        // of the last answer
    std::string ReasonPhrase;  // of the last answer
};

struct TNetServices {
    // GET of Url into Body, waiting (the event loop keeps running). An answer status of 400 or
    // above raises EHttpException; Answer holds the status and reason of the last answer.
    std::function<void(const std::string& url, TStream& body, THttpAnswer& answer)> HttpGet;
    // TFTPForm: a new FTP window, shown; it frees itself when closed.
    std::function<QWidget*(QWidget* owner)> CreateFtpWindow;
    // TUploadDlg: uploads the named (saved) file to an FTP site, modally; its modal result.
    std::function<int(QWidget* owner, const std::string& fileName)> SaveRemote;
    // A drag from the FTP window's remote list: true when Source is that list. DownloadDragged
    // then puts Folder in that window's status (the folder downloads go to) and downloads its
    // selected entries there without asking.
    std::function<bool(QObject* source)> IsRemoteListDrag;
    std::function<void(QObject* source, const std::string& folder)> DownloadDragged;
};

TNetServices& NetServices();
