// Program entry: the application object with the title "Velmora", the main window (the only
// form made at start), the event loop; the process ends when the loop returns.
//
// "velmora --check-startup" makes the main window offscreen with every box recorded instead of
// shown, prints what the start-up checks reported (missing tag tables, help or script folders,
// companion files) and quits: exit status 0 when they reported nothing, 1 otherwise.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/Main.h"
#include "app/ToolRegistry.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Win1252.h"

namespace {

int CheckStartup(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TApplication app(argc, argv);
    SetApplicationTitle("Velmora");
    TDialogScript script;
    {
        TMainForm form;
    }
    for (const TDialogRecord& r : script.Shown) std::fprintf(stderr, "start-up: %s: %s\n", r.Kind.c_str(), r.Text.c_str());
    if (script.Shown.empty()) std::fprintf(stderr, "start-up: no problems reported\n");
    return script.Shown.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--check-startup") == 0) return CheckStartup(argc, argv);
    TApplication app(argc, argv);
    SetApplicationTitle("Velmora");
    std::vector<std::string> files;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) files.push_back(PathFromQ(args[i]));
    int result = 0;
    RegisterTools();
    {
        auto form = std::make_unique<TMainForm>();
        form->CommandLineFiles = std::move(files);
        form->show();
        result = app.exec();
    }
    return result;
}
