// A save store whose values live in a Disk that outlives the application, so a test can close the
// game at any moment and open the same save again; the disk also keeps every commit it received
// and every key read or written.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/SaveStore.h"

namespace game::testing {

class RecordingSaveStore final : public engine::SaveStore {
 public:
  struct Disk {
    std::map<std::string, Value> values;
    std::vector<std::vector<Entry>> commits;
    std::set<std::string> touched;
  };

  explicit RecordingSaveStore(std::shared_ptr<Disk> disk) : disk_(std::move(disk)) {}

  // The keys of one commit.
  static std::set<std::string> Keys(const std::vector<Entry>& commit) {
    std::set<std::string> keys;
    for (const Entry& entry : commit) keys.insert(entry.key);
    return keys;
  }

 protected:
  std::optional<Value> Read(const std::string& key) override {
    disk_->touched.insert(key);
    auto it = disk_->values.find(key);
    if (it == disk_->values.end()) return std::nullopt;
    return it->second;
  }
  std::map<std::string, Value> Stored() override { return disk_->values; }
  void Write(std::vector<Entry> entries) override {
    for (const Entry& entry : entries) {
      disk_->touched.insert(entry.key);
      disk_->values.insert_or_assign(entry.key, entry.value);
    }
    disk_->commits.push_back(std::move(entries));
  }

 private:
  std::shared_ptr<Disk> disk_;
};

}  // namespace game::testing
