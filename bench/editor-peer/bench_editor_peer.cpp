// The HTML editor, set up as a document window sets it up (syntax colours, bold tags, a large
// undo history), against QScintilla, both offscreen on the same work: load an HTML file, type
// characters at scattered places, type on past the right edge of the window (every key scrolls
// sideways), undo all, search for a word absent from the text, replace all of a common word. A
// typed character is timed from its key event until the event loop has painted what it changed.
// Then files of short lines (6, 12, 24, 48 and 100 characters, each line ending in CR LF) are
// loaded by each editor in a process of its own, for the load time and the resident memory.
//
// By hand, in a Release build, for the real figures (10 MB files, 10,000 characters):
//   VELMORA_BENCH_FULL=1 build/release/bench/bench_editor-peer
// VELMORA_BENCH_MB and VELMORA_BENCH_CHARS set the sizes directly (VELMORA_BENCH_EDGE_CHARS the keys typed past
// the right edge); without any the sizes are
// small, for the brief run under the sanitizers.
//
// Undo: our history is one block of at most 65,535 bytes, so it holds the newest few thousand
// scattered edits; the row compares the time per undone step as well as the totals.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/VeBase.h"
#include "engine/editor/htmledit.h"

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
                              "2b past right edge: mean", "2b past right edge: 99th pct",
                              "2b past right edge: worst", "2b past right edge: CPU 99th", "3 undo: total", "3 undo: per step",
                              "4 search absent word", "5 replace all"};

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

// As a document window sets up its editor with the default settings.
struct TOurs {
    TVeController Controller;
    TVeHtmlEditor Editor;
    TOurs() {
        Editor.SetController(&Controller);
        Editor.SetSyntaxColors(clBlack, clNavy, clRed, clGreen);
        Editor.SetBoldTags(true);
        Editor.SetScrollBars(ssBoth);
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

// CPU time of the calling thread in ms: what a key costs the program itself, without the time
// the thread waited for a processor on a busy machine.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Types Chars characters at the end of a line that already reaches the right edge, so that each
// key scrolls the window one column sideways. Wall time and the UI thread's CPU time per key:
// on a loaded machine the wall time of a key that loses the processor meanwhile includes the wait.
void TypePastRightEdge(benchmark::State& st, bool ours, QWidget* editor) {
    std::vector<double> each, cpu;
    const int n = static_cast<int>(EnvNumber("VELMORA_BENCH_EDGE_CHARS", std::max(50, TypedChars() / 10)));
    for (int i = 0; i < n; ++i) {
        const double c = ThreadCpuMs();
        auto a = Clock::now();
        Key(editor, static_cast<char>('a' + i % 26));
        Settle();
        each.push_back(Ms(a, Clock::now()));
        cpu.push_back(ThreadCpuMs() - c);
    }
    double sum = 0;
    for (double v : each) sum += v;
    Record(st, "2b past right edge: mean", ours, sum / static_cast<double>(each.size()));
    Record(st, "2b past right edge: 99th pct", ours, Percentile(each, 0.99));
    Record(st, "2b past right edge: worst", ours, *std::max_element(each.begin(), each.end()));
    Record(st, "2b past right edge: CPU 99th", ours, Percentile(cpu, 0.99));
}

constexpr int kEdgePad = 200;

// The line the edge typing happens on: one of the longest at the top of the file.
int EdgeLine(const TWork& w) { return std::min(w.Lines - 1, 8); }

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

        // the caret to the right edge of a line: the end of a line longer than the window
        {
            const int para = EdgeLine(w) + 1;
            const std::string pad(kEdgePad, 'w');  // wider than the window
            e.MoveCaretToPara(para, e.Store().ParaLength(para) + 1, false, true);
            e.InsertString(pad);
            e.MoveCaretToPara(para, e.Store().ParaLength(para) + 1, false, true);
            Settle();
            TypePastRightEdge(st, true, &e);
        }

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

        {
            const int line = EdgeLine(w);
            auto lineEnd = [&] {
                QString t = e.text(line);
                while (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r'))) t.chop(1);
                return static_cast<int>(t.size());
            };
            e.setCursorPosition(line, lineEnd());
            e.insert(QString(kEdgePad, QLatin1Char('w')));  // wider than the window
            e.setCursorPosition(line, lineEnd());
            Settle();
            TypePastRightEdge(st, false, &e);
        }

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

// --- files of short lines, each editor in a process of its own -----------------------------

const int kLineLengths[] = {6, 12, 24, 48, 100};

// A field of /proc/self/status in KB ("VmRSS:", "VmHWM:"); 0 when it cannot be read.
long StatusKB(const char* field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(f, line))
        if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n);
    return 0;
}

// Lines of Len characters of HTML-like text, each ending in CR LF, up to Bytes bytes.
std::string MakeShortLines(size_t bytes, int len) {
    static const char kText[] = "<p>Item &amp; <b>bold</b> \"quoted\" text</p> ";
    std::string s;
    s.reserve(bytes + 128);
    for (size_t i = 0; s.size() < bytes; ++i)
        for (int k = 0; k < len; ++k) s += kText[(i * 7 + static_cast<size_t>(k)) % (sizeof kText - 1)];
    // every line the same length: a line end after each Len characters
    std::string out;
    out.reserve(s.size() + s.size() / static_cast<size_t>(len) * 2 + 2);
    for (size_t at = 0; at < s.size(); at += static_cast<size_t>(len)) out.append(s, at, static_cast<size_t>(len)).append("\r\n");
    return out;
}

// The child: loads Path into one editor and prints the load time (ms) and the resident memory
// (KB) before and after.
int LoadChild(const std::string& who, const std::string& path) {
    std::unique_ptr<TOurs> ours;
    std::unique_ptr<TPeer> peer;
    if (who == "ours")
        ours = std::make_unique<TOurs>();
    else
        peer = std::make_unique<TPeer>();
    Settle();
    const long before = StatusKB("VmRSS:");
    const auto t0 = Clock::now();
    if (ours) {
        ours->Editor.LoadFromFile(path);
        ours->Editor.viewport()->repaint();
    } else {
        QFile f(QString::fromStdString(path));
        if (!f.open(QIODevice::ReadOnly)) return 1;
        peer->Editor.read(&f);
        peer->Editor.viewport()->repaint();
    }
    const double ms = Ms(t0, Clock::now());
    Settle();
    std::printf("%.3f %ld %ld\n", ms, before, StatusKB("VmRSS:"));
    return 0;
}

struct TLoadRow {
    double Ms[2] = {0, 0}, ResidentMB[2] = {0, 0}, GrowthMB[2] = {0, 0};
};
std::map<int, TLoadRow>& LoadRows() {
    static std::map<int, TLoadRow> r;
    return r;
}

void BM_ShortLines(benchmark::State& st) {
    for (auto _ : st) {
        QTemporaryDir dir;
        for (int len : kLineLengths) {
            const std::string path = dir.filePath(QStringLiteral("lines%1.htm").arg(len)).toStdString();
            std::ofstream(path, std::ios::binary) << MakeShortLines(static_cast<size_t>(FileMB() * 1e6), len);
            for (int side = 0; side < 2; ++side) {
                QProcess child;
                child.start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--load-child"), QString::fromLatin1(side == 0 ? "ours" : "peer"),
                             QString::fromStdString(path)});
                child.waitForFinished(-1);
                double ms = 0;
                long before = 0, after = 0;
                if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %ld %ld", &ms, &before, &after) != 3) {
                    st.SkipWithError("a loading child failed");
                    return;
                }
                TLoadRow& r = LoadRows()[len];
                r.Ms[side] = ms;
                r.ResidentMB[side] = static_cast<double>(after) / 1024.0;
                r.GrowthMB[side] = static_cast<double>(after - before) / 1024.0;
                st.counters[(side == 0 ? "ours_" : "peer_") + std::to_string(len) + "_ms"] = ms;
                st.counters[(side == 0 ? "ours_" : "peer_") + std::to_string(len) + "_MB"] = r.ResidentMB[side];
            }
        }
    }
}

}  // namespace

BENCHMARK(BM_Ours)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShortLines)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--load-child") return LoadChild(argv[2], argv[3]);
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
    std::printf("\n%.2f MB files of lines of N characters + CR LF, each editor loading in a process of its own\n",
                FileMB());
    std::printf("  %-6s %10s %10s %12s %12s %12s %12s\n", "N", "ours ms", "peer ms", "ours MB", "peer MB",
                "ours +MB", "peer +MB");
    for (const auto& [len, r] : LoadRows())
        std::printf("  %-6d %10.1f %10.1f %12.1f %12.1f %12.1f %12.1f\n", len, r.Ms[0], r.Ms[1], r.ResidentMB[0],
                    r.ResidentMB[1], r.GrowthMB[0], r.GrowthMB[1]);
    std::printf("  (MB: resident after the load; +MB: growth over the empty editor)\n");
    return 0;
}
