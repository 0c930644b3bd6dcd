// Salvage of a damaged save file: every row SQLite can still give is read out one by one, so a
// flipped bit in one row or a file cut short costs only the rows that were really hit. The rows
// come back exactly as stored; decoding them is the store's business.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct sqlite3_value;

namespace engine {

struct SqlValueFree {
  void operator()(sqlite3_value* value) const;
};
// One stored value (integer, real, text, blob or null) copied out of the file.
using SqlValue = std::unique_ptr<sqlite3_value, SqlValueFree>;

struct SalvagedFile {
  // A row of save_values that read whole.
  struct Row {
    std::string key;
    SqlValue type;
    SqlValue value;
  };
  // One row per key. Where the damage left two rows under one key, the one the index names (or
  // else the later one) is taken; the other stays in the kept copy of the file only.
  std::vector<Row> values;
  // The rows of kept_values that read whole, their five columns as stored.
  std::vector<std::vector<SqlValue>> kept;
  // Keys the file's index names that no readable row holds, sorted.
  std::vector<std::string> lostKeys;
  // Some rows could not be read and the index could not be read whole either, so lostKeys may
  // miss some.
  bool unnamedLoss = false;
};

// Reads what it can of the save file at `path` (through the SQLite file system `vfs`, empty for
// the default one) without writing to it. A file SQLite cannot open at all gives nothing.
SalvagedFile SalvageSaveFile(const std::string& path, const std::string& vfs);

}  // namespace engine
