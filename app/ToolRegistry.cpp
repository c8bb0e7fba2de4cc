#include "ToolRegistry.h"

#include "AuthoringTools.h"
#include "NetServices.h"
#include "authoring/ui/cssform.h"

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
    (void)net;
}
