// What the script runner's `store` line costs as the save grows: every key and value of the
// store as one JSON line, at 1 000, 10 000 and 100 000 keys of the four value types. The time
// per key stays flat when the dump is linear in the number of keys.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/SavedValueText.h"
#include "engine/SaveStore.h"

namespace {

void FillStore(engine::SaveStore& store, int keys) {
  const auto when = std::chrono::system_clock::from_time_t(1798761600);  // 2027-01-01
  for (int i = 0; i < keys; ++i) {
    const std::string key = "KEY_" + std::to_string(i);
    switch (i % 4) {
      case 0:
        store.SaveInt(key, i);
        break;
      case 1:
        store.SaveBool(key, i % 3 == 0);
        break;
      case 2:
        store.SaveDateTime(key, when + std::chrono::seconds(i));
        break;
      default:
        store.SaveMap(key, {{0, true}, {1, false}, {i, true}});
        break;
    }
  }
}

void BM_StoreDump(benchmark::State& state) {
  engine::MemorySaveStore store;
  FillStore(store, static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string line = game::StoreToJson(store).dump();
    bytes = line.size();
    benchmark::DoNotOptimize(line.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["line_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StoreDump)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
