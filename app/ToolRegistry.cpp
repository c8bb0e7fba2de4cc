#include "ToolRegistry.h"

#include "AuthoringTools.h"
#include "NetServices.h"
#include "authoring/ui/cssform.h"
#include "net/HttpProt.h"
#include "net/ui/FtpForm.h"
#include "net/ui/UploadDlg.h"
#include "platform/Dialogs.h"

void RegisterTools() {
    TAuthoringTools& tools = AuthoringTools();
    TNetServices& net = NetServices();
    // Each tool that is part of the build sets its entry here; an entry left empty keeps the
    // commands that need it disabled.
    tools.CreateCSSEditor = [](QWidget* owner, const std::string& fileName) -> QWidget* {
        auto* editor = new TCSSEditor(owner);
        if (!fileName.empty()) editor->LoadFromFile(fileName);
        return editor;
    };
    net.HttpGet = [](const std::string& url, TStream& body, THttpAnswer& answer) {
        THttpCli http;
        http.URL = url;
        http.RcvdStream = &body;
        try {
            http.Get();
        } catch (...) {
            answer.StatusCode = http.StatusCode;
            answer.ReasonPhrase = http.ReasonPhrase;
            throw;
        }
        answer.StatusCode = http.StatusCode;
        answer.ReasonPhrase = http.ReasonPhrase;
    };
    // FTP: the FTP window and the upload dialog.
    net.CreateFtpWindow = [](QWidget*) -> QWidget* {
        auto* ftp = new TFTPForm(nullptr);  // a window of its own, freed when closed
        ftp->show();
        return ftp;
    };
    net.SaveRemote = [](QWidget* owner, const std::string& fileName) {
        TUploadDlg dlg(owner);
        dlg.SetLocalFileName(fileName);
        return dlg.Execute();
    };
    // Until the open-URL dialog with its address history is part of the build, the address is
    // asked for with the input box.
    tools.AskURL = [](QWidget*, std::string& url) { return InputQuery("Open URL", "Enter URL:", url); };
}
