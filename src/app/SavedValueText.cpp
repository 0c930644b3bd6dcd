#include "app/SavedValueText.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <regex>

namespace game {
namespace {

using engine::SaveStore;

int ParseInt(const std::string& text, const std::string& what) {
  static const std::regex kWhole("-?[0-9]+");
  if (!std::regex_match(text, kWhole)) {
    throw ValueTextError(what + " must be a whole number, got \"" + text + "\"");
  }
  try {
    const long long v = std::stoll(text);
    if (v >= INT_MIN && v <= INT_MAX) return static_cast<int>(v);
  } catch (const std::out_of_range&) {
  }
  throw ValueTextError(what + " " + text + " does not fit in 32 bits");
}

SaveStore::BoolMap ParseMap(const std::string& text) {
  nlohmann::json parsed;
  try {
    parsed = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error&) {
    throw ValueTextError("a map must be a JSON object of index -> bool, got \"" + text + "\"");
  }
  if (!parsed.is_object()) {
    throw ValueTextError("a map must be a JSON object of index -> bool, got \"" + text + "\"");
  }
  SaveStore::BoolMap map;
  for (const auto& [key, value] : parsed.items()) {
    const int index = ParseInt(key, "map index");
    if (!value.is_boolean()) {
      throw ValueTextError("map entry \"" + key + "\" must be true or false, got " + value.dump());
    }
    map[index] = value.get<bool>();
  }
  return map;
}

// Adds `key` at the end of `object` without the search that operator[] makes through an ordered
// object (linear, so a dump of n keys would take n * n steps). The caller's keys are distinct:
// they come from a map.
void AppendNew(nlohmann::ordered_json& object, std::string key, nlohmann::ordered_json value) {
  using Members = nlohmann::ordered_json::object_t;
  auto& members = object.get_ref<Members&>();
  static_cast<Members::Container&>(members).emplace_back(std::move(key), std::move(value));
}

}  // namespace

std::string IsoLocalTime(SaveStore::DateTime when) {
  using namespace std::chrono;
  const auto seconds = floor<std::chrono::seconds>(when);
  const auto micros = duration_cast<microseconds>(when - seconds).count();
  const std::time_t t = system_clock::to_time_t(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  char text[48];
  const size_t used = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  std::snprintf(text + used, sizeof text - used, ".%06lld", static_cast<long long>(micros));
  return text;
}

SaveStore::DateTime ParseIsoLocalTime(const std::string& text) {
  static const std::regex kIso(
      R"(([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(\.([0-9]{1,6}))?)");
  std::smatch m;
  if (!std::regex_match(text, m, kIso)) {
    throw ValueTextError("a date-time must read YYYY-MM-DDTHH:MM:SS[.ffffff], got \"" + text +
                         "\"");
  }
  // The device clock and the saved date-times count nanoseconds in 64 bits (about 1678 to 2262).
  const int year = std::stoi(m[1]);
  if (year < 1900 || year >= 2200) {
    throw ValueTextError("a date-time must lie in the years 1900 to 2199, got \"" + text + "\"");
  }
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = std::stoi(m[2]) - 1;
  fields.tm_mday = std::stoi(m[3]);
  fields.tm_hour = std::stoi(m[4]);
  fields.tm_min = std::stoi(m[5]);
  fields.tm_sec = std::stoi(m[6]);
  fields.tm_isdst = -1;
  std::tm normalised = fields;
  const std::time_t t = std::mktime(&normalised);
  // mktime rolls 31 February over into March: a changed field means no such time.
  if (t == -1 || normalised.tm_mday != fields.tm_mday || normalised.tm_mon != fields.tm_mon ||
      normalised.tm_hour != fields.tm_hour || normalised.tm_min != fields.tm_min) {
    throw ValueTextError("\"" + text + "\" is not a local date-time that exists");
  }
  std::string fraction = m[8].matched ? m[8].str() : "";
  fraction.resize(6, '0');
  return std::chrono::system_clock::from_time_t(t) + std::chrono::microseconds(std::stol(fraction));
}

SaveStore::Value ParseSavedValue(const SavedKey& key, const std::string& text) {
  switch (key.type) {
    case SavedType::Int:
      return ParseInt(text, std::string(key.key));
    case SavedType::Bool:
      if (text == "true") return true;
      if (text == "false") return false;
      throw ValueTextError(std::string(key.key) + " is a bool: true or false, got \"" + text +
                           "\"");
    case SavedType::DateTime:
      return ParseIsoLocalTime(text);
    case SavedType::Map:
      return ParseMap(text);
  }
  throw ValueTextError("unknown type");
}

nlohmann::ordered_json StoreToJson(SaveStore& store) {
  nlohmann::ordered_json all = nlohmann::ordered_json::object();
  for (const auto& [key, value] : store.All()) {
    if (const int* i = std::get_if<int>(&value)) {
      AppendNew(all, key, *i);
    } else if (const bool* b = std::get_if<bool>(&value)) {
      AppendNew(all, key, *b);
    } else if (const auto* when = std::get_if<SaveStore::DateTime>(&value)) {
      AppendNew(all, key, IsoLocalTime(*when));
    } else {
      nlohmann::ordered_json map = nlohmann::ordered_json::object();
      for (const auto& [k, v] : std::get<SaveStore::BoolMap>(value)) {
        AppendNew(map, std::to_string(k), v);
      }
      AppendNew(all, key, std::move(map));
    }
  }
  return all;
}

}  // namespace game
