// Installing a theme's assets beside `cp -r` of the same tree: a theme of
// 2,000 files (about 10 MB) in nested folders, copied into an empty profile,
// the two run alternately.
// Target: InstallAssets takes at most 1.3 times as long as `cp -r`. With
// VELUM_BENCH_QUICK=1, a tenth of the files and a few runs: enough to show
// that it runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/paths.h"
#include "install/assets.h"
#include "platform/fs.h"
#include "platform/process.h"

namespace velum {
namespace {

bool quickMode() {
  const char* quick = std::getenv("VELUM_BENCH_QUICK");
  return quick != nullptr && std::string(quick) == "1";
}

const int kTopFolders = quickMode() ? 2 : 20;
constexpr int kSubFolders = 10;
constexpr int kFilesPerFolder = 10;  // 20 * 10 * 10 = 2,000 files

struct Fixture {
  std::string dir;      // holds the theme and the profile
  std::string theme;    // the theme root
  std::string profile;  // the profile folder, emptied before each run
  size_t bytes = 0;
};

// The theme tree, made once and removed at exit.
const Fixture& fixture() {
  static Fixture f = [] {
    Fixture made;
    Result<std::string> dir = MakeTempDir("/tmp");
    if (!dir.ok()) std::abort();
    made.dir = *dir;
    made.theme = JoinPaths(made.dir, "theme");
    made.profile = JoinPaths(made.dir, "profile");
    unsigned seed = 1;
    for (int t = 0; t < kTopFolders; ++t) {
      for (int s = 0; s < kSubFolders; ++s) {
        std::string folder =
            JoinPaths(made.theme, "chrome", Sprintf("part%d", t), Sprintf("icons%d", s));
        if (!MakeDirs(folder, 0700).ok()) std::abort();
        for (int i = 0; i < kFilesPerFolder; ++i) {
          seed = seed * 1103515245 + 12345;
          size_t size = 1024 + seed % 8192;  // 1 to 9 KiB, about 5 KiB on average
          std::string data(size, static_cast<char>('a' + i));
          if (!WriteFile(JoinPaths(folder, Sprintf("icon%d.svg", i)), data, 0600).ok()) {
            std::abort();
          }
          made.bytes += size;
        }
      }
    }
    std::atexit([] { (void)RemoveAll(fixture().dir); });
    return made;
  }();
  return f;
}

void freshProfile(const Fixture& f) {
  if (!RemoveAll(f.profile).ok() || !MakeDirs(f.profile, 0700).ok()) std::abort();
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// InstallAssets and `cp -r` alternately, run for run (each pair in the other
// order than the last), so that a machine getting busier weighs on both. The
// iteration time is InstallAssets'; the counters give both medians and their
// ratio.
void BM_InstallAssetsVsCopy(benchmark::State& state) {
  const Fixture& f = fixture();
  Manifest m = DefaultManifest();
  m.DownloadedTo = f.theme;
  m.Assets = {"chrome/**"};
  m.CopyFrom = "chrome";
  ProcessSpec spec;
  spec.program = "cp";
  spec.args = {"-r", JoinPaths(f.theme, "chrome"), JoinPaths(f.profile, "chrome")};
  std::vector<double> installs, copies;
  for (auto _ : state) {
    double install = 0;
    const bool installFirst = installs.size() % 2 == 0;
    for (int side = 0; side < 2; ++side) {
      freshProfile(f);
      auto start = std::chrono::steady_clock::now();
      if ((side == 0) == installFirst) {
        Status st = InstallAssets(m, "linux", Variant(), f.profile);
        install = secondsSince(start);
        if (!st.ok()) state.SkipWithError(st.error().text().c_str());
        installs.push_back(install);
      } else {
        ProcessResult run = RunProcess(spec);
        copies.push_back(secondsSince(start));
        if (!run.ok()) state.SkipWithError(run.failure.c_str());
      }
    }
    state.SetIterationTime(install);
  }
  if (installs.empty() || copies.empty()) return;
  state.counters["install_ms"] = median(installs) * 1000;
  state.counters["cp_ms"] = median(copies) * 1000;
  state.counters["ratio"] = median(installs) / median(copies);
  state.counters["files"] = static_cast<double>(kTopFolders * kSubFolders * kFilesPerFolder);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

void registerBenchmarks() {
  auto* bench = benchmark::RegisterBenchmark("BM_InstallAssetsVsCopy", BM_InstallAssetsVsCopy);
  bench->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(quickMode() ? 3 : 30);
}

}  // namespace
}  // namespace velum

int main(int argc, char** argv) {
  velum::registerBenchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
