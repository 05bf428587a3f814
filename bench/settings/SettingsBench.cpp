// Loading a settings file whose one key has many children, against reading the same file's lines
// without building keys (the floor), at 8,000 and 80,000 children: a load that finds children
// through its index grows with the file like the floor does, ten times for ten times the keys.
#include "controls/base/TReg.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace {

std::string SiblingsFile(int count) {
    std::string file = "KwtRegFile\r\nVersion=1\r\nKey=\r\nValues\r\nGrid\r\n{\r\n";
    for (int i = 0; i < count; ++i) file += " c" + std::to_string(i) + "\\integ=" + std::to_string(i) + "\r\n";
    return file + "}\r\n";
}

void BM_LoadSiblings(benchmark::State& state) {
    const std::string file = SiblingsFile(int(state.range(0)));
    for (auto _ : state) {
        TReg reg;
        std::istringstream in(file);
        if (!reg.LoadFromStream(in, false)) state.SkipWithError("refused");
        benchmark::DoNotOptimize(reg.FindKey("Grid\\c0"));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The floor: the same lines read and split, no keys made.
void BM_ReadLinesOnly(benchmark::State& state) {
    const std::string file = SiblingsFile(int(state.range(0)));
    for (auto _ : state) {
        std::istringstream in(file);
        std::string line;
        size_t names = 0;
        while (std::getline(in, line)) names += line.find('\\') != std::string::npos;
        benchmark::DoNotOptimize(names);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_LoadSiblings)->Arg(8000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLinesOnly)->Arg(8000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
