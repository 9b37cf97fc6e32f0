// Installing a theme's assets beside `cp -r` of the same tree: a theme of
// 2,000 files (about 10 MB) in nested folders, copied into an empty profile.
// Target: InstallAssets takes at most 1.3 times as long as `cp -r`.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "base/format.h"
#include "base/paths.h"
#include "install/assets.h"
#include "platform/fs.h"
#include "platform/process.h"

namespace velum {
namespace {

constexpr int kTopFolders = 20;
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

void BM_InstallAssets(benchmark::State& state) {
  const Fixture& f = fixture();
  Manifest m = DefaultManifest();
  m.DownloadedTo = f.theme;
  m.Assets = {"chrome/**"};
  m.CopyFrom = "chrome";
  for (auto _ : state) {
    state.PauseTiming();
    freshProfile(f);
    state.ResumeTiming();
    Status st = InstallAssets(m, "linux", Variant(), f.profile);
    if (!st.ok()) state.SkipWithError(st.error().text().c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}
BENCHMARK(BM_InstallAssets)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyRecursively(benchmark::State& state) {
  const Fixture& f = fixture();
  ProcessSpec spec;
  spec.program = "cp";
  spec.args = {"-r", JoinPaths(f.theme, "chrome"), JoinPaths(f.profile, "chrome")};
  for (auto _ : state) {
    state.PauseTiming();
    freshProfile(f);
    state.ResumeTiming();
    ProcessResult run = RunProcess(spec);
    if (!run.ok()) state.SkipWithError(run.failure.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}
BENCHMARK(BM_CopyRecursively)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velum

BENCHMARK_MAIN();
