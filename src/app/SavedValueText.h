// Saved values as text, both ways: the `store` line prints them, the `save` command reads them.
// Date-times are local ISO 8601 ("2026-12-22T21:32:07.123456", the fraction optional when read),
// maps JSON objects of index -> bool ({"0": false, "3": true}).
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "core/SavedKeys.h"
#include "engine/SaveStore.h"

namespace game {

// Thrown with a reason that names what is wrong.
struct ValueTextError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string IsoLocalTime(engine::SaveStore::DateTime when);
engine::SaveStore::DateTime ParseIsoLocalTime(const std::string& text);
// `text` read as a value of `key`'s type; throws ValueTextError.
engine::SaveStore::Value ParseSavedValue(const SavedKey& key, const std::string& text);
// Every stored key and value as one JSON object, in key order.
nlohmann::ordered_json StoreToJson(engine::SaveStore& store);

}  // namespace game
