// Program entry: the application object with the title "Velmora", the main window (the only
// form made at start), the event loop; the process ends when the loop returns.

#include <memory>

#include "app/Main.h"
#include "app/ToolRegistry.h"
#include "platform/Application.h"
#include "platform/Win1252.h"

int main(int argc, char** argv) {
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
