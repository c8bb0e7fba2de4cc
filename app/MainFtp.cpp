// The main window's FTP commands: the FTP window and the one-step upload of the active document.

#include "Childwin.h"
#include "Main.h"
#include "NetServices.h"
#include "platform/Win1252.h"
#include "platform/SysUtils.h"

void TMainForm::OpenRemote1Click() {
    if (NetServices().CreateFtpWindow) NetServices().CreateFtpWindow(this);
}

void TMainForm::SaveAsRemote1Click() {
    TMDIChild* doc = ActiveDocumentWindow();
    if (!doc || !NetServices().SaveRemote) return;
    // What is sent is the file: a new or changed document is saved first (a new one asks for
    // its name), and nothing is sent when that is cancelled or fails.
    if (doc->Modified() || AnsiSameText(doc->FileName(), "Untitled") || !FileExists(doc->FileName())) {
        if (!doc->Save()) return;
        UpdateMenuItems();
    }
    NetServices().SaveRemote(this, doc->FileName());
}
