// The shared defaults suite, side by side: the atomic append beside the naive read-then-write
// it replaces and a bare durable SQLite commit (the floor both pay), and the read that the main
// widget's view makes on every draw. Runs in a temporary home on the real disk.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "foundation/Sqlite.h"
#include "foundation/UserDefaults.h"

namespace {

using foundation::NSUserDefaults;
using foundation::Value;

const std::string kSuite = "group.com.velora.extension";

// A fresh home whose suite holds a list of `length` identifiers and a "keyGroup" text;
// `failure` says why when it could not be filled.
struct Home {
  std::filesystem::path root;
  std::shared_ptr<NSUserDefaults> suite;
  std::string failure;

  explicit Home(int length) {
    std::string pattern = (std::filesystem::temp_directory_path() / "velora-bench-XXXXXX").string();
    root = mkdtemp(pattern.data());
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    suite = NSUserDefaults::initWithSuiteName(kSuite);
    Value::Array items;
    for (int i = 0; i < length; ++i) items.push_back(Value("ID" + std::to_string(i)));
    if (auto set = suite->setObject(Value(std::move(items)), "localIdSaved"); !set) failure = set.error().message;
    if (auto set = suite->setObject(Value("sfondo"), "keyGroup"); !set) failure = set.error().message;
  }
  ~Home() {
    suite.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
};

void BM_AppendAtomic(benchmark::State& state) {
  Home home(static_cast<int>(state.range(0)));
  if (!home.failure.empty()) return state.SkipWithError(home.failure.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(home.suite->appendToArray("localIdSaved", Value("NEW")));
}

void BM_AppendReadThenWrite(benchmark::State& state) {
  Home home(static_cast<int>(state.range(0)));
  if (!home.failure.empty()) return state.SkipWithError(home.failure.c_str());
  for (auto _ : state) {
    Value::Array items = *home.suite->arrayForKey("localIdSaved");
    items.push_back(Value("NEW"));
    benchmark::DoNotOptimize(home.suite->setObject(Value(std::move(items)), "localIdSaved"));
  }
}

// One durable single-row commit on a WAL database with no store around it.
void BM_SqliteDurableCommit(benchmark::State& state) {
  Home home(0);
  if (!home.failure.empty()) return state.SkipWithError(home.failure.c_str());
  foundation::sql::OpenOptions options;
  options.access = foundation::sql::OpenOptions::Access::readWriteCreate;
  auto db = foundation::sql::Connection::open(home.root / "raw.sqlite", options);
  if (!db || !(*db)->exec(
                 "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; CREATE TABLE t (k TEXT PRIMARY KEY, v TEXT)")) {
    state.SkipWithError("cannot make the database");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize((*db)->exec("INSERT OR REPLACE INTO t VALUES ('k', 'v')"));
}

void BM_ReadGroupText(benchmark::State& state) {
  Home home(1);
  if (!home.failure.empty()) return state.SkipWithError(home.failure.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(home.suite->stringForKey("keyGroup"));
}

}  // namespace

BENCHMARK(BM_SqliteDurableCommit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendAtomic)->Arg(1)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendReadThenWrite)->Arg(1)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadGroupText)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
