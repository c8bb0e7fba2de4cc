// Cost of the HTML editor's colouring and painting per edit.
//
// By hand, in a Release build, for the real figures (a 10 MB document):
//   VELMORA_BENCH_FULL=1 QT_QPA_PLATFORM=offscreen build/release/bench/bench_html_editor
// Without VELMORA_BENCH_FULL the document is small, for the brief run under the sanitizers.
//
// Work: colour one 120-character row of HTML (the pure function); one keystroke in the middle of
// the document followed by the repaint of its row (what the window does per typed character);
// a full paint of the window for comparison.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/VeBase.h"
#include "engine/VeCmd.h"
#include "engine/editor/htmledit.h"

namespace {

bool Full() { return std::getenv("VELMORA_BENCH_FULL") != nullptr; }
int Paras() { return Full() ? 200000 : 2000; }  // 50 characters each: 10 MB or 100 KB

const std::string kRow =
    "<td class=\"cell\" title=\"a &amp; b\">Price &euro; 10 <!-- note --> <b>bold</b> &lt;x&gt; "
    "He said \"hi\" <% code %>";

std::string Line(int i) {
    std::string s = "<p class=\"x\">Paragraph " + std::to_string(i) + " &amp; text</p>";
    s.resize(50, 'x');
    return s;
}

struct TFixture {
    TVeController Controller;
    TVeHtmlEditor Editor;
    QImage Canvas;
    TFixture() {
        Editor.SetController(&Controller);
        Editor.resize(900, 700);
        Editor.SetBoldTags(true);
        for (int i = 0; i < Paras(); ++i) {
            const std::string l = Line(i);
            Editor.Store().AppendPara(l.data(), static_cast<int32_t>(l.size()), true);
        }
        Editor.Store().UndoBuffer().Clear();
        Editor.StoreReformatted();
        Editor.show();
        Editor.MoveCaretToPara(Paras() / 2, 20, false, true);
        Canvas = QImage(Editor.viewport()->size(), QImage::Format_RGB32);
    }
    void PaintRows(int32_t fromLine, int32_t toLine) {
        const int lh = Editor.LineHeight();
        const int top = (fromLine - Editor.TopLine()) * lh;
        const QRegion r(0, top, Editor.viewport()->width(), (toLine - fromLine + 1) * lh);
        Editor.viewport()->render(&Canvas, r.boundingRect().topLeft(), r, QWidget::DrawChildren);
    }
};

std::unique_ptr<TFixture> gFixture;  // made on first use, freed before the application

TFixture& Fixture() {
    if (!gFixture) gFixture = std::make_unique<TFixture>();
    return *gFixture;
}

void BM_ColourRow(benchmark::State& st) {
    const THtmlPalette p{0, 0xFF0000, 0xFF, 0x8000, 0xFFFFFF, true};
    std::vector<THtmlCell> cells;
    for (auto _ : st) {
        cells.clear();
        THtmlColourState s = HtmlColourStart(p);
        HtmlColourRow(kRow, 0, 120, false, 0, 0, p, s, cells);
        benchmark::DoNotOptimize(cells.data());
    }
    st.SetItemsProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(kRow.size()));
}
BENCHMARK(BM_ColourRow);

void BM_KeystrokeAndRowRepaint(benchmark::State& st) {
    TFixture& f = Fixture();
    bool typed = false;
    for (auto _ : st) {
        f.Editor.ProcessCommand(typed ? ccBack : ccChar, 'x');
        typed = !typed;
        f.PaintRows(f.Editor.CaretLine(), f.Editor.CaretLine());
    }
    st.counters["paras"] = f.Editor.Store().ParaCount();
}
BENCHMARK(BM_KeystrokeAndRowRepaint)->Unit(benchmark::kMicrosecond);

void BM_FullWindowPaint(benchmark::State& st) {
    TFixture& f = Fixture();
    for (auto _ : st) f.PaintRows(f.Editor.TopLine(), f.Editor.TopLine() + f.Editor.VisibleRows());
    st.counters["rows"] = f.Editor.VisibleRows();
}
BENCHMARK(BM_FullWindowPaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gFixture.reset();
    return 0;
}
