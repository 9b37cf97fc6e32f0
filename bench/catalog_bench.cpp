// The catalog on a bare theme name that is not in it: every manifest is read
// (LoadThemeCatalog) and every entry compared and measured for a suggestion
// (Lookup). Target: at most 0.5 s for 10,000 small manifests, growing
// linearly with their number. With VELUM_BENCH_QUICK=1, small catalogs and
// one repetition: enough to show that it runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "base/format.h"
#include "base/paths.h"
#include "platform/fs.h"
#include "theme/catalog.h"

namespace velum {
namespace {

constexpr const char* kWords[] = {"nord",   "solar", "ember", "frost", "cedar",
                                  "violet", "dusk",  "pine",  "amber", "slate"};

// A small manifest of the kind users keep in their catalog.
std::string manifestText(int i) {
  const char* word = kWords[i % 10];
  return Sprintf(
      "velum: 0\n"
      "name: %s-theme-%d\n"
      "description: A **%s** theme, number %d, for people who like %s.\n"
      "by: Author %d\n"
      "firefox: 89+\n"
      "download: https://github.com/author%d/%s-theme-%d\n"
      "userChrome: userChrome.css\n"
      "userContent: userContent.css\n"
      "assets:\n  - icons/**\n"
      "config:\n  browser.tabs.drawInTitlebar: true\n  layout.css.devPixelsPerPx: 1.25\n"
      "variants:\n  dark:\n    userChrome: dark/userChrome.css\n",
      word, i, word, i, word, i, i, word, i);
}

// Catalog folders by size, made once and removed at exit.
std::map<int, std::string>& folders() {
  static std::map<int, std::string> made;
  return made;
}

const std::string& catalogOf(int size) {
  auto it = folders().find(size);
  if (it != folders().end()) return it->second;
  Result<std::string> dir = MakeTempDir("/tmp");
  if (!dir.ok()) {
    std::fprintf(stderr, "%s\n", dir.error().text().c_str());
    std::exit(1);
  }
  for (int i = 0; i < size; ++i) {
    std::string name = Sprintf("%s-theme-%d.yaml", kWords[i % 10], i);
    Status written = WriteFile(JoinPaths(*dir, name), manifestText(i), 0600);
    if (!written.ok()) {
      std::fprintf(stderr, "%s\n", written.error().text().c_str());
      std::exit(1);
    }
  }
  return folders()[size] = *dir;
}

void BM_CatalogMissingName(benchmark::State& state) {
  const std::string& folder = catalogOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Result<ThemeStore> store = LoadThemeCatalog(folder);
    if (!store.ok()) {
      state.SkipWithError(store.error().text().c_str());
      break;
    }
    Result<Manifest> found = store->Lookup("no-such-theme-anywhere");
    benchmark::DoNotOptimize(found);
    if (found.ok()) {
      state.SkipWithError("a missing name was found");
      break;
    }
  }
  state.SetComplexityN(state.range(0));
}

bool quickMode() {
  const char* quick = std::getenv("VELUM_BENCH_QUICK");
  return quick != nullptr && std::string(quick) == "1";
}

void registerBenchmarks() {
  auto* bench = benchmark::RegisterBenchmark("BM_CatalogMissingName", BM_CatalogMissingName);
  bench->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
  if (quickMode()) {
    bench->Arg(100)->Arg(1000)->Iterations(2);
  } else {
    bench->Arg(1000)->Arg(2500)->Arg(5000)->Arg(10000)->Repetitions(5)->ReportAggregatesOnly(true);
  }
}

}  // namespace
}  // namespace velum

int main(int argc, char** argv) {
  velum::registerBenchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [size, folder] : velum::folders()) (void)velum::RemoveAll(folder);
  return 0;
}
