#include "ToolRegistry.h"

#include "AuthoringTools.h"
#include "NetServices.h"

void RegisterTools() {
    TAuthoringTools& tools = AuthoringTools();
    TNetServices& net = NetServices();
    // Each tool that is part of the build sets its entry here, e.g.
    //   tools.ShowToolsDlg = [](QWidget* owner) { return authoring::ShowToolsDlg(owner); };
    //   net.HttpGet = net::HttpGet;
    // This build has no authoring, network or imaging tools yet: every entry stays empty.
    (void)tools;
    (void)net;
}
