// In-process throughput on real documents: the Markdown engine (Run), the sanitiser
// (SanitizeBytes on the engine's output for the document) and the whole page as pagewright
// makes it, policy construction included. Also the cost of building the policy alone, which
// every request pays.
//
// Usage: pw_bench [benchmark flags] DOCUMENT...   (bench/run assembles the documents)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pagewright/page.h"
#include "scourwell/policies.h"
#include "tarnwick/markdown.h"

namespace {

std::string render(std::string_view markdown) {
  return tarnwick::Run(markdown, {tarnwick::WithNoExtensions()});
}

void registerDocument(const std::string& name, const std::string& markdown) {
  const auto bytes = static_cast<std::int64_t>(markdown.size());
  benchmark::RegisterBenchmark(("Run/" + name).c_str(), [markdown, bytes](benchmark::State& s) {
    for (auto _ : s)
      benchmark::DoNotOptimize(render(markdown));
    s.SetBytesProcessed(s.iterations() * bytes);
  })->Unit(benchmark::kMicrosecond);

  // Throughput is counted in bytes of the Markdown document, so that the three rows compare.
  const std::string fragment = render(markdown);
  benchmark::RegisterBenchmark(("SanitizeBytes/" + name).c_str(), [fragment,
                                                                   bytes](benchmark::State& s) {
    scourwell::Policy policy = scourwell::UGCPolicy();
    for (auto _ : s)
      benchmark::DoNotOptimize(policy.SanitizeBytes(fragment));
    s.SetBytesProcessed(s.iterations() * bytes);
  })->Unit(benchmark::kMicrosecond);

  benchmark::RegisterBenchmark(("Pipeline/" + name).c_str(), [markdown,
                                                              bytes](benchmark::State& s) {
    for (auto _ : s)
      benchmark::DoNotOptimize(pagewright::Page(markdown));
    s.SetBytesProcessed(s.iterations() * bytes);
  })->Unit(benchmark::kMicrosecond);
}

void UGCPolicy(benchmark::State& s) {
  for (auto _ : s)
    benchmark::DoNotOptimize(scourwell::UGCPolicy());
}
BENCHMARK(UGCPolicy)->Unit(benchmark::kMicrosecond);

bool readFile(const std::filesystem::path& path, std::string& data) {
  std::ifstream in(path, std::ios::binary);
  data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return in.good() || in.eof();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    std::string markdown;
    if (!readFile(argv[i], markdown)) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 2;
    }
    registerDocument(std::filesystem::path(argv[i]).stem().string(), markdown);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
