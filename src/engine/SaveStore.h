// The typed key-value save store: load with a default, save at once. Four value types: int, bool,
// date-time and map int -> bool. Reading never writes the default back. The application owns one
// store; MemorySaveStore serves tests, the durable file-backed store the game.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace engine {

class SaveStore {
 public:
  using DateTime = std::chrono::system_clock::time_point;
  using BoolMap = std::map<int, bool>;
  using Value = std::variant<int, bool, DateTime, BoolMap>;

  virtual ~SaveStore() = default;

  int LoadInt(const std::string& key, int fallback);
  bool LoadBool(const std::string& key, bool fallback);
  DateTime LoadDateTime(const std::string& key, DateTime fallback);
  BoolMap LoadMap(const std::string& key, const BoolMap& fallback);

  void SaveInt(const std::string& key, int value) { Write(key, value); }
  void SaveBool(const std::string& key, bool value) { Write(key, value); }
  void SaveDateTime(const std::string& key, DateTime value) { Write(key, value); }
  void SaveMap(const std::string& key, const BoolMap& value) { Write(key, value); }

  bool HasKey(const std::string& key) { return Read(key).has_value(); }
  // Every stored key and value, in key order.
  virtual std::map<std::string, Value> All() = 0;
  // Returns once every save made so far is durable. A store that writes in the call (or keeps
  // nothing) has nothing to wait for.
  virtual void Flush() {}

 protected:
  virtual std::optional<Value> Read(const std::string& key) = 0;
  virtual void Write(const std::string& key, const Value& value) = 0;

 private:
  template <class T>
  T LoadAs(const std::string& key, const T& fallback);
};

class MemorySaveStore final : public SaveStore {
 public:
  std::map<std::string, Value> All() override { return values_; }

 protected:
  std::optional<Value> Read(const std::string& key) override;
  void Write(const std::string& key, const Value& value) override { values_[key] = value; }

 private:
  std::map<std::string, Value> values_;
};

}  // namespace engine
