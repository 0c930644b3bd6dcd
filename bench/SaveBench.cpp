// What a save costs the game thread: SaveInt on the real file store, timed call by call, with
// the writer thread, with the in-call writer, and against the earlier store's write (a rollback
// journal, synchronous=EXTRA, one transaction per call) in the same run. Syncs per save are
// counted in a second pass through the power-cut file system, which never cuts here.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CrashVfs.h"
#include "engine/SqliteSaveStore.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Mode = engine::SaveWriter::Mode;

// Saves per timed pass: one long record run's worth of best scores.
constexpr int kSaves = 500;

struct Spread {
  double p50 = 0, p99 = 0, max = 0;  // microseconds
};

Spread SpreadOf(std::vector<double> us) {
  std::sort(us.begin(), us.end());
  const auto at = [&](double q) { return us[static_cast<size_t>(q * (us.size() - 1))]; };
  return {at(0.5), at(0.99), us.back()};
}

// The bench's folder on the disk the saves would use (BLOCKHOP_BENCH_DIR, else the temp one).
fs::path BenchRoot() {
  const char* base = std::getenv("BLOCKHOP_BENCH_DIR");
  return fs::path(base ? base : fs::temp_directory_path().string()) /
         ("blockhop-savebench-" + std::to_string(getpid()));
}

fs::path FreshDir(const char* name) {
  const fs::path dir = BenchRoot() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The earlier store's write, as it ran in the save call: a rollback journal kept under the
// file's exclusive lock, synchronous=EXTRA, the keep-aside check and the upsert in one
// transaction per save.
class RollbackReference {
 public:
  RollbackReference(const std::string& path, const char* vfs) {
    sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
    for (const char* sql :
         {"PRAGMA locking_mode=EXCLUSIVE", "PRAGMA journal_mode=DELETE", "PRAGMA synchronous=EXTRA",
          "CREATE TABLE IF NOT EXISTS save_values (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT "
          "NULL, value NOT NULL)",
          "CREATE TABLE IF NOT EXISTS kept_values (key TEXT, type TEXT, value, kept_at TEXT, "
          "reason TEXT)"}) {
      sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    }
    sqlite3_prepare_v2(db_,
                       "INSERT INTO kept_values SELECT key, type, value, ?2, 'replaced' FROM "
                       "save_values WHERE key = ?1 AND type IS NOT 'int'",
                       -1, &keep_, nullptr);
    sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO save_values VALUES (?1, 'int', ?2)", -1,
                       &upsert_, nullptr);
  }
  ~RollbackReference() {
    sqlite3_finalize(keep_);
    sqlite3_finalize(upsert_);
    sqlite3_close_v2(db_);
  }
  void SaveInt(const std::string& key, int value) {
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_bind_text(keep_, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(keep_, 2, "2026-01-01T00:00:00Z", -1, SQLITE_STATIC);
    sqlite3_step(keep_);
    sqlite3_reset(keep_);
    sqlite3_bind_text(upsert_, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert_, 2, value);
    sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* keep_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
};

// Times each of kSaves calls of `save(i)`.
Spread TimeCalls(const std::function<void(int)>& save) {
  std::vector<double> us;
  us.reserve(kSaves);
  for (int i = 0; i < kSaves; ++i) {
    const auto start = Clock::now();
    save(i);
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  return SpreadOf(std::move(us));
}

std::unique_ptr<engine::SqliteSaveStore> OpenStore(const fs::path& dir, Mode mode,
                                                   const std::string& vfs = {}) {
  std::string error;
  auto store = engine::SqliteSaveStore::Open((dir / "save.db").string(), error, vfs, mode);
  if (!store) std::fprintf(stderr, "%s\n", error.c_str());
  return store;
}

Spread TimeStore(Mode mode) {
  auto store = OpenStore(FreshDir(mode == Mode::Thread ? "thread" : "incall"), mode);
  if (!store) return {};
  store->SaveInt("MRLO_COINS", 0);
  store->Flush();
  return TimeCalls([&](int i) { store->SaveInt("HIGHSCORE", i); });
}

// Syncs per save over kSaves saves with each one flushed (one commit each, the worst case),
// opening and closing left out.
double SyncsPerSave(Mode mode) {
  engine::CrashVfs& vfs = engine::CrashVfs::Instance();
  auto store = OpenStore(FreshDir("count"), mode, engine::CrashVfs::kName);
  if (!store) return -1;
  store->Flush();
  vfs.Arm(-1);
  for (int i = 0; i < kSaves; ++i) {
    store->SaveInt("HIGHSCORE", i);
    store->Flush();
  }
  const double syncs = static_cast<double>(vfs.Syncs());
  store.reset();
  return syncs / kSaves;
}

double ReferenceSyncsPerSave() {
  engine::CrashVfs& vfs = engine::CrashVfs::Instance();
  RollbackReference reference((FreshDir("count-reference") / "save.db").string(),
                              engine::CrashVfs::kName);
  reference.SaveInt("MRLO_COINS", 0);
  vfs.Arm(-1);
  for (int i = 0; i < kSaves; ++i) reference.SaveInt("HIGHSCORE", i);
  return static_cast<double>(vfs.Syncs()) / kSaves;
}

void BM_SaveIntOnTheGameThread(benchmark::State& state) {
  Spread thread, inCall, reference;
  for (auto _ : state) {
    RollbackReference file((FreshDir("reference") / "save.db").string(), nullptr);
    file.SaveInt("MRLO_COINS", 0);
    reference = TimeCalls([&](int i) { file.SaveInt("HIGHSCORE", i); });
    thread = TimeStore(Mode::Thread);
    inCall = TimeStore(Mode::InCall);
  }
  const auto put = [&](const std::string& name, const Spread& s) {
    state.counters[name + "_p50_us"] = s.p50;
    state.counters[name + "_p99_us"] = s.p99;
    state.counters[name + "_max_us"] = s.max;
  };
  put("thread", thread);
  put("incall", inCall);
  put("before", reference);
  state.counters["p99_before_over_thread"] = reference.p99 / thread.p99;
  state.counters["max_before_over_thread"] = reference.max / thread.max;
  state.counters["syncs_per_save_thread"] = SyncsPerSave(Mode::Thread);
  state.counters["syncs_per_save_incall"] = SyncsPerSave(Mode::InCall);
  state.counters["syncs_per_save_before"] = ReferenceSyncsPerSave();
  std::error_code ec;
  fs::remove_all(BenchRoot(), ec);
}
BENCHMARK(BM_SaveIntOnTheGameThread)->Iterations(1)->Unit(benchmark::kMillisecond);

// What opening costs the game's start: Open alone, on a save file that does not exist yet (made
// at the first save) and on one that holds the game's values; closing and the set-up are left
// out of the time.
void BM_OpenStore(benchmark::State& state) {
  const bool existing = state.range(0) == 1;
  const fs::path dir = FreshDir(existing ? "open-existing" : "open-new");
  const std::string path = (dir / "save.db").string();
  if (existing) {
    auto store = OpenStore(dir, Mode::Thread);
    if (!store) return state.SkipWithError("cannot make the save file");
    for (int i = 0; i < 16; ++i) store->SaveInt("KEY_" + std::to_string(i), i);
  }
  for (auto _ : state) {
    std::string error;
    auto store = engine::SqliteSaveStore::Open(path, error);
    state.PauseTiming();
    if (!store) state.SkipWithError(error.c_str());
    store.reset();
    if (!existing) fs::remove(path);
    state.ResumeTiming();
  }
  state.SetLabel(existing ? "existing file" : "new file");
  std::error_code ec;
  fs::remove_all(BenchRoot(), ec);
}
BENCHMARK(BM_OpenStore)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
