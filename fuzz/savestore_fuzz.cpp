// The save store reader on a file of arbitrary bytes (a damaged save, or a valid SQLite file of
// the wrong shape): it opens, sets aside or refuses the file, then every key the game saves is
// read with its type, and every row the store lists. No input may crash it.
#include <string>

#include "FuzzScratch.h"
#include "core/SavedKeys.h"
#include "engine/SqliteSaveStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::FuzzScratch scratch;
  scratch.Clear();
  const std::string path = scratch.Write("save.db", data, size);
  std::string error;
  const std::unique_ptr<engine::SqliteSaveStore> store = engine::SqliteSaveStore::Open(path, error);
  if (!store) return 0;
  for (const game::SavedKey& saved : game::SavedKeys()) {
    const std::string key(saved.key);
    switch (saved.type) {
      case game::SavedType::Int:
        store->LoadInt(key, 0);
        break;
      case game::SavedType::Bool:
        store->LoadBool(key, false);
        break;
      case game::SavedType::DateTime:
        store->LoadDateTime(key, {});
        break;
      case game::SavedType::Map:
        store->LoadMap(key, {});
        break;
    }
  }
  store->All();
  return 0;
}
