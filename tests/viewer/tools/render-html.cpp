// render-html IN.html OUT.png [width]: renders a page offscreen, for looking and for the golden
// pictures of the viewer's tests. The width defaults to 400 pixels.
#include <QApplication>
#include <cstdio>

#include "RenderPage.h"
#include "platform/Win1252.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: render-html IN.html OUT.png [width]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    int width = 400;
    if (argc == 4) {
        width = StrToIntDef(argv[3], -1);
        if (width < 50 || width > 4000) {
            std::fprintf(stderr, "render-html: width must be 50 to 4000 pixels\n");
            return 2;
        }
    }
    try {
        const QImage image = RenderHtmlFile(argv[1], width);
        if (!image.save(PathToQ(argv[2]), "PNG")) {
            std::fprintf(stderr, "render-html: cannot write %s\n", argv[2]);
            return 1;
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "render-html: %s\n", e.Message.c_str());
        return 1;
    }
    return 0;
}
