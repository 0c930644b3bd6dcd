// The typed key-value save store: load with a default, save at once. Four value types: int, bool,
// date-time and map int -> bool. Reading never writes the default back. The application owns one
// store; MemorySaveStore serves tests, the durable file-backed store the game.
//
// Saves made while a SaveStore::Batch lives are one commit: when the outermost batch ends they
// reach the store together, and a durable store makes all of them durable or none. Loads see a
// batched value at once. A player action that moves value (coins paid for a prize, a reward and
// the time of the next one) saves inside one batch.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class SaveStore {
 public:
  using DateTime = std::chrono::system_clock::time_point;
  using BoolMap = std::map<int, bool>;
  using Value = std::variant<int, bool, DateTime, BoolMap>;
  struct Entry {
    std::string key;
    Value value;
  };

  class Batch {
   public:
    explicit Batch(SaveStore& store) : store_(store) { ++store_.batchDepth_; }
    ~Batch() { store_.EndBatch(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    SaveStore& store_;
  };

  virtual ~SaveStore() = default;

  int LoadInt(const std::string& key, int fallback);
  bool LoadBool(const std::string& key, bool fallback);
  DateTime LoadDateTime(const std::string& key, DateTime fallback);
  BoolMap LoadMap(const std::string& key, const BoolMap& fallback);

  void SaveInt(const std::string& key, int value) { Put(key, value); }
  void SaveBool(const std::string& key, bool value) { Put(key, value); }
  void SaveDateTime(const std::string& key, DateTime value) { Put(key, value); }
  void SaveMap(const std::string& key, const BoolMap& value) { Put(key, value); }
  // A value of whichever type it holds (a debug panel's or a tool's save).
  void Save(const std::string& key, Value value) { Put(key, std::move(value)); }

  bool HasKey(const std::string& key) { return Find(key).has_value(); }
  // Every stored key and value, in key order (with an open batch's values).
  std::map<std::string, Value> All();
  // Returns once every save made so far is durable. A store that writes in the call (or keeps
  // nothing) has nothing to wait for.
  virtual void Flush() {}

 protected:
  virtual std::optional<Value> Read(const std::string& key) = 0;
  virtual std::map<std::string, Value> Stored() = 0;
  // Stores `entries` (in order; a key may repeat, the last wins) as one commit: a durable store
  // keeps all of them or none.
  virtual void Write(std::vector<Entry> entries) = 0;

 private:
  template <class T>
  T LoadAs(const std::string& key, const T& fallback);
  std::optional<Value> Find(const std::string& key);
  void Put(const std::string& key, Value value);
  void EndBatch();

  int batchDepth_ = 0;
  std::vector<Entry> pending_;  // the open batch's saves, in order
};

class MemorySaveStore final : public SaveStore {
 protected:
  std::optional<Value> Read(const std::string& key) override;
  std::map<std::string, Value> Stored() override { return values_; }
  void Write(std::vector<Entry> entries) override;

 private:
  std::map<std::string, Value> values_;
};

}  // namespace engine
