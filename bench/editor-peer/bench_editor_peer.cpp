// The text file editor against QScintilla, both offscreen on the same work: load an HTML file,
// type characters at scattered places,
// undo all, search for a word absent from the text, replace all of a common word. A typed
// character is timed from its key event until the event loop has painted what it changed.
//
// By hand, in a Release build, for the real figures (a 10 MB file, 10,000 characters):
//   VELMORA_BENCH_FULL=1 build/release/bench/bench_editor-peer
// VELMORA_BENCH_MB and VELMORA_BENCH_CHARS set the sizes directly; without either the sizes are
// small, for the brief run under the sanitizers.
//
// Undo: our history is one block of at most 65,535 bytes, so it holds the newest few thousand
// scattered edits; the row compares the time per undone step as well as the totals.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/VeBase.h"
#include "engine/editor/VeEdit.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double EnvNumber(const char* name, double def) {
    const char* v = std::getenv(name);
    return v && *v ? std::atof(v) : def;
}
bool Full() { return std::getenv("VELMORA_BENCH_FULL") != nullptr; }
double FileMB() { return EnvNumber("VELMORA_BENCH_MB", Full() ? 10 : 0.1); }
int TypedChars() { return static_cast<int>(EnvNumber("VELMORA_BENCH_CHARS", Full() ? 10000 : 100)); }

const char* const kAbsent = "zqxjvw";
// About one row in 25 holds it: the peer's replacements cost in proportion to their offset in the
// text, so a word on every row would keep it busy for hours in a 10 MB file.
const char* const kCommon = "note";
const char* const kReplacement = "span";

std::string MakeHtml(size_t bytes) {
    static const char* const words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing",
                                        "elit", "sed", "eiusmod", "tempor", "incididunt", "labore", "magna"};
    std::mt19937 rng(7);
    std::string s = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\r\n<html>\r\n<head><title>Bench</title></head>\r\n<body>\r\n";
    for (int row = 1; s.size() < bytes; ++row) {
        s += "  <div class=\"row\"><span>Item " + std::to_string(row) + "</span>";
        const int n = 4 + static_cast<int>(rng() % 8);
        for (int i = 0; i < n; ++i) {
            s += ' ';
            s += words[rng() % 14];
        }
        if (rng() % 25 == 0) s += " <em>note</em>";
        s += "</div>\r\n";
    }
    return s + "</body>\r\n</html>\r\n";
}

struct TWork {
    std::string Path;
    int Lines = 0;
    std::vector<std::pair<int, int>> Places;  // 0-based line and column of each typed character
};

TWork& Work() {
    static TWork* w = [] {
        static QTemporaryDir dir;
        auto* work = new TWork;
        work->Path = dir.filePath("bench.htm").toStdString();
        const std::string html = MakeHtml(static_cast<size_t>(FileMB() * 1e6));
        std::ofstream(work->Path, std::ios::binary) << html;
        work->Lines = static_cast<int>(std::count(html.begin(), html.end(), '\n'));
        std::mt19937 rng(42);
        for (int i = 0; i < TypedChars(); ++i)
            work->Places.emplace_back(static_cast<int>(rng() % static_cast<unsigned>(work->Lines - 1)) + 1,
                                      static_cast<int>(rng() % 20));
        return work;
    }();
    return *w;
}

// --- results --------------------------------------------------------------------------------

struct TRow {
    double Ours = 0, Peer = 0;
    std::string Note;
};
std::map<std::string, TRow>& Rows() {
    static std::map<std::string, TRow> r;
    return r;
}
const char* const kOrder[] = {"1 load", "2 type: total", "2 type: mean per char", "2 type: mean edit only",
                              "2 type: 99th percentile", "2 type: worst char", "2 type: chars over 1 ms",
                              "3 undo: total", "3 undo: per step", "4 search absent word", "5 replace all"};

void Record(benchmark::State& st, const std::string& row, bool ours, double ms, const std::string& note = {}) {
    TRow& r = Rows()[row];
    (ours ? r.Ours : r.Peer) = ms;
    if (!note.empty()) r.Note += (r.Note.empty() ? "" : "; ") + note;
    st.counters[row] = ms;
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

void Key(QWidget* w, char c) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c - 'a'), Qt::NoModifier, QString(QChar(c)));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (c - 'a'), Qt::NoModifier, QString(QChar(c)));
    QApplication::sendEvent(w, &release);
}

// --- the two editors ------------------------------------------------------------------------

struct TOurs {
    TVeController Controller;
    TVeCustomTextFileEditor Editor;
    TOurs() {
        Editor.SetController(&Controller);
        Editor.SetUndoBufferSize(65535);
        Editor.resize(900, 700);
        Editor.show();
    }
};
std::unique_ptr<TOurs> gOurs;

struct TPeer {
    QsciScintilla Editor;
    TPeer() {
        Editor.setUtf8(false);
        Editor.resize(900, 700);
        Editor.show();
    }
};
std::unique_ptr<TPeer> gPeer;

// Runs the event loop until what is pending (paints, status messages) has been handled.
void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Types one character at each of the work's places in an editor and records the costs: from the
// key event to the edit, and to the repaint of what it changed.
template <typename MoveFn>
void TypeAtPlaces(benchmark::State& st, bool ours, QWidget* editor, const TWork& w, MoveFn moveTo) {
    double total = 0, worst = 0, edit = 0;
    std::vector<double> each;
    for (auto [line, col] : w.Places) {
        moveTo(line, col);
        Settle();
        auto a = Clock::now();
        Key(editor, 'x');
        auto b = Clock::now();
        Settle();  // the window paints what the edit changed
        const double ms = Ms(a, Clock::now());
        edit += Ms(a, b);
        total += ms;
        worst = std::max(worst, ms);
        each.push_back(ms);
    }
    Settle();
    const double n = static_cast<double>(w.Places.size());
    Record(st, "2 type: total", ours, total);
    Record(st, "2 type: mean per char", ours, total / n);
    Record(st, "2 type: mean edit only", ours, edit / n);
    Record(st, "2 type: worst char", ours, worst);
    Record(st, "2 type: 99th percentile", ours, Percentile(each, 0.99));
    Record(st, "2 type: chars over 1 ms", ours,
           static_cast<double>(std::count_if(each.begin(), each.end(), [](double v) { return v > 1; })));
}

void BM_Ours(benchmark::State& st) {
    for (auto _ : st) {
        const TWork& w = Work();
        gOurs = std::make_unique<TOurs>();
        TVeCustomTextFileEditor& e = gOurs->Editor;
        Settle();

        auto t0 = Clock::now();
        e.LoadFromFile(w.Path);
        e.viewport()->repaint();
        Record(st, "1 load", true, Ms(t0, Clock::now()));

        TypeAtPlaces(st, true, &e, w, [&](int line, int col) { e.MoveCaretToPara(line + 1, col + 1, false, true); });

        int steps = 0;
        t0 = Clock::now();
        while (e.Store().UndoBuffer().CanUndo()) {
            e.ProcessCommand(ccUndo, 0);
            ++steps;
        }
        e.viewport()->repaint();
        const double undo = Ms(t0, Clock::now());
        Record(st, "3 undo: total", true, undo, "ours " + std::to_string(steps) + " steps");
        Record(st, "3 undo: per step", true, steps ? undo / steps : 0);
        Settle();

        e.MoveCaretToPara(1, 1, false, true);
        t0 = Clock::now();
        const bool found = e.SearchText(kAbsent, soGlobal);
        Record(st, "4 search absent word", true, Ms(t0, Clock::now()));
        if (found) st.SkipWithError("the absent word was found");

        t0 = Clock::now();
        const int32_t n = e.Replace(kCommon, kReplacement, soGlobal | soReplaceAll);
        e.viewport()->repaint();
        Record(st, "5 replace all", true, Ms(t0, Clock::now()), "ours " + std::to_string(n) + " replaced");
        Settle();
        gOurs.reset();
    }
}

void BM_Peer(benchmark::State& st) {
    for (auto _ : st) {
        const TWork& w = Work();
        gPeer = std::make_unique<TPeer>();
        QsciScintilla& e = gPeer->Editor;
        Settle();

        auto t0 = Clock::now();
        {
            QFile f(QString::fromStdString(w.Path));
            f.open(QIODevice::ReadOnly);
            e.read(&f);
        }
        e.viewport()->repaint();
        Record(st, "1 load", false, Ms(t0, Clock::now()));

        TypeAtPlaces(st, false, &e, w, [&](int line, int col) { e.setCursorPosition(line, col); });

        int steps = 0;
        t0 = Clock::now();
        while (e.isUndoAvailable()) {
            e.undo();
            ++steps;
        }
        e.viewport()->repaint();
        const double undo = Ms(t0, Clock::now());
        Record(st, "3 undo: total", false, undo, "peer " + std::to_string(steps) + " steps");
        Record(st, "3 undo: per step", false, steps ? undo / steps : 0);
        Settle();

        e.setCursorPosition(0, 0);
        t0 = Clock::now();
        const bool found = e.findFirst(kAbsent, false, false, false, false, true, 0, 0, true);
        Record(st, "4 search absent word", false, Ms(t0, Clock::now()));
        if (found) st.SkipWithError("the absent word was found");

        // replace all through the target API in one undo action (the peer's fastest way)
        t0 = Clock::now();
        const std::string from = kCommon, to = kReplacement;
        int n = 0;
        e.beginUndoAction();
        e.SendScintilla(QsciScintillaBase::SCI_SETSEARCHFLAGS, 0UL);
        long start = 0;
        for (;;) {
            const long end = e.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
            e.SendScintilla(QsciScintillaBase::SCI_SETTARGETSTART, static_cast<unsigned long>(start));
            e.SendScintilla(QsciScintillaBase::SCI_SETTARGETEND, static_cast<unsigned long>(end));
            const long at = e.SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET, from.size(), from.c_str());
            if (at < 0) break;
            e.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, to.size(), to.c_str());
            start = at + static_cast<long>(to.size());
            ++n;
        }
        e.endUndoAction();
        e.viewport()->repaint();
        Record(st, "5 replace all", false, Ms(t0, Clock::now()), "peer " + std::to_string(n) + " replaced");
        Settle();
        gPeer.reset();
    }
}

}  // namespace

BENCHMARK(BM_Ours)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%.2f MB HTML file, %d characters typed; times in ms, counts as such (QScintilla %s as the peer)\n", FileMB(),
                TypedChars(), QSCINTILLA_VERSION_STR);
    std::printf("  %-24s %12s %12s %10s\n", "row", "ours", "peer", "ours/peer");
    for (const char* name : kOrder) {
        const TRow& r = Rows()[name];
        std::printf("  %-24s %12.4f %12.4f %10.3f   %s\n", name, r.Ours, r.Peer, r.Peer > 0 ? r.Ours / r.Peer : 0.0,
                    r.Note.c_str());
    }
    return 0;
}
