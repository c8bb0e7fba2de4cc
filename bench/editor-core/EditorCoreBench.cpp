// Speed of the paragraph store and its undo buffer on a large text.
//
// By hand, in a Release build, for the real figures (a 10 MB text):
//   VELMORA_BENCH_FULL=1 build/release/bench/bench_editor_core
// Without VELMORA_BENCH_FULL the sizes are small, for the brief run under the sanitizers.
//
// Work: append 200,000 paragraphs of 50 characters; 100,000 single-character inserts at random
// places; undo them all (as many as the largest undo buffer, 65,535 bytes, holds: each insert at
// a new place is one record of 17 bytes).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "engine/VeEditP.h"

namespace {

bool Full() { return std::getenv("VELMORA_BENCH_FULL") != nullptr; }
int Paras() { return Full() ? 200000 : 2000; }
int Edits() { return Full() ? 100000 : 1000; }

std::string Line(int i) {
    std::string s = "Paragraph " + std::to_string(i) + " of the benchmark text, ";
    s.resize(50, 'x');
    return s;
}

std::unique_ptr<TParaList> Loaded(int paras, bool wrap) {
    auto s = std::make_unique<TParaList>(nullptr, wrap, 65535);
    for (int i = 0; i < paras; ++i) {
        std::string l = Line(i);
        s->AppendPara(l.data(), static_cast<int32_t>(l.size()), true);
    }
    return s;
}

void BM_AppendParagraphs(benchmark::State& state) {
    const int paras = Paras();
    for (auto _ : state) {
        auto s = Loaded(paras, state.range(0) != 0);
        benchmark::DoNotOptimize(s->CharCount());
        state.counters["MB"] = s->CharCount() / 1e6;
    }
    state.counters["paragraphs"] = paras;
}

void BM_RandomInsertsThenUndoAll(benchmark::State& state) {
    const int paras = Paras(), edits = Edits();
    for (auto _ : state) {
        state.PauseTiming();
        auto s = Loaded(paras, state.range(0) != 0);
        std::mt19937 rng(42);
        std::uniform_int_distribution<int> para(1, paras), pos(1, 51);
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < edits; ++i) s->InsertText(nullptr, para(rng), 1, "#", pos(rng));
        auto t1 = std::chrono::steady_clock::now();
        int32_t p, q;
        int undone = 0;
        while (s->UndoGroup(nullptr, p, q)) ++undone;
        auto t2 = std::chrono::steady_clock::now();
        const double insertUs = std::chrono::duration<double, std::micro>(t1 - t0).count();
        const double undoUs = std::chrono::duration<double, std::micro>(t2 - t1).count();
        state.counters["inserts"] = edits;
        state.counters["insert_total_ms"] = insertUs / 1000;
        state.counters["us_per_insert"] = insertUs / edits;
        state.counters["undone"] = undone;
        state.counters["undo_total_ms"] = undoUs / 1000;
        state.counters["us_per_undo"] = undone ? undoUs / undone : 0;
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_AppendParagraphs)->Arg(0)->Arg(1)->ArgName("wrap")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomInsertsThenUndoAll)->Arg(0)->Arg(1)->ArgName("wrap")->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
