// Keystroke to preview: the time from a character typed into a document window (its key press
// and key release events) until the event loop has painted the rebuilt preview of its page
// (buffer built, page parsed and laid out, view scrolled to the caret, the editor's row and the
// preview painted). The goal is one frame (16 ms) as the median over 200 keystrokes on a 100 KB
// page.
//
// Sizes come from the environment so that CI's brief run stays small:
//   VELMORA_PREVIEW_KB    page size in KB (default 10; the goal is measured at 100)
//   VELMORA_PREVIEW_KEYS  keystrokes per run (default 20; the goal is measured over 200)
// By hand, in a Release build:
//   VELMORA_PREVIEW_KB=100 VELMORA_PREVIEW_KEYS=200 bench/bench_preview

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Childwin.h"
#include "engine/VeBase.h"
#include "engine/VeCmd.h"
#include "engine/VeEditP.h"
#include "platform/SysUtils.h"

namespace {

int EnvInt(const char* name, int def) {
    const char* v = std::getenv(name);
    return v && *v ? std::max(1, std::atoi(v)) : def;
}

// A page of headings, paragraphs with inline markup and links, lists and small tables.
std::string MakePage(size_t bytes) {
    std::string page = "<HTML>\n<HEAD>\n<TITLE>Benchmark page</TITLE>\n</HEAD>\n<BODY BGCOLOR=\"#ffffff\">\n";
    for (int i = 0; page.size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        page += "<H2>Section " + n + "</H2>\n";
        page += "<P>This is paragraph " + n + " with <B>bold</B>, <I>italic</I> and a <A HREF=\"page" + n +
                ".htm\">link</A> &amp; an entity.\nIt runs over a second line of the source so that the\n"
                "preview joins the lines as words.</P>\n";
        page += "<UL>\n<LI>First item " + n + "\n<LI>Second item\n<LI>Third item</UL>\n";
        if (i % 4 == 0)
            page += "<TABLE BORDER=1>\n<TR><TD>a" + n + "</TD><TD>b</TD><TD>c</TD></TR>\n"
                    "<TR><TD>d</TD><TD>e</TD><TD>f</TD></TR>\n</TABLE>\n";
    }
    page += "</BODY>\n</HTML>\n";
    return page;
}

void BM_KeystrokeToPreview(benchmark::State& state) {
    const size_t kb = static_cast<size_t>(EnvInt("VELMORA_PREVIEW_KB", 10));
    const int keys = EnvInt("VELMORA_PREVIEW_KEYS", 20);
    QObject owner;
    TMDIChild doc(nullptr);
    doc.Editor->SetController(CreateMainController(&owner));
    doc.resize(1200, 800);
    doc.show();
    doc.SetPreview(true);
    const std::string page = MakePage(kb * 1024);
    TParaList& store = doc.Editor->Store();
    size_t at = 0;
    while (at < page.size()) {
        const size_t nl = page.find('\n', at);
        store.AppendPara(page.data() + at, static_cast<int32_t>(nl - at), false);
        at = nl + 1;
    }
    store.NotifyViews();
    // The caret in the middle of the page, at the end of a line's text.
    const int32_t line = store.LineCount() / 2;
    doc.Editor->MoveCaret(store.LineLength(line) + 1, line, true, false, true);
    doc.Editor->setFocus();
    doc.RefreshPreview();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();

    std::vector<double> ms;
    for (auto _ : state) {
        for (int k = 0; k < keys; ++k) {
            const char c = static_cast<char>('a' + k % 26);
            const auto key = static_cast<Qt::Key>(Qt::Key_A + (c - 'a'));
            const auto t0 = std::chrono::steady_clock::now();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(c)));
            QApplication::sendEvent(doc.Editor, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(QChar(c)));
            QApplication::sendEvent(doc.Editor, &release);
            for (int i = 0; i < 3; ++i) QApplication::processEvents();  // the paints
            const auto t1 = std::chrono::steady_clock::now();
            ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["page_KB"] = static_cast<double>(page.size()) / 1024.0;
    state.counters["keystrokes"] = static_cast<double>(ms.size());
    state.counters["median_ms"] = ms.empty() ? 0.0 : ms[ms.size() / 2];
    state.counters["p90_ms"] = ms.empty() ? 0.0 : ms[ms.size() * 9 / 10];
    state.counters["max_ms"] = ms.empty() ? 0.0 : ms.back();
}
BENCHMARK(BM_KeystrokeToPreview)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
