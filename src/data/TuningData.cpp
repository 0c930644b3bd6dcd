#include "data/TuningData.h"

#include <cmath>
#include <initializer_list>
#include <set>

#include "data/JsonTable.h"

namespace game {
namespace {

enum class Range { Positive, NotNegative, Negative };

struct Field {
  const char* name;
  // Points into the TuningData the caller is filling; ReadSection writes through it and does not
  // keep it.
  float* value;
  Range range = Range::NotNegative;
};

void ReadSection(const JsonTable& table, const char* section, std::initializer_list<Field> fields) {
  if (!table.root().contains(section)) table.Fail(section, "missing");
  // Indexing a const JSON object requires the key to exist, so the check for a missing section has
  // to come first.
  const nlohmann::json& object = table.root()[section];
  if (!object.is_object()) table.Fail(section, "expected an object of fields");
  std::set<std::string> known;
  for (const Field& f : fields) {
    known.insert(f.name);
    if (!object.contains(f.name)) table.Fail(section, std::string("field ") + f.name + ": missing");
    const nlohmann::json& v = object[f.name];
    if (!v.is_number()) table.Fail(section, std::string("field ") + f.name + ": expected a number");
    const double d = v.get<double>();
    // Tested on the double, so the conversion to float below cannot overflow. 1000000 passes and
    // 1000001 does not.
    if (!std::isfinite(d) || std::fabs(d) > 1e6)
      table.Fail(section, std::string("field ") + f.name + ": must be a finite number within 1e6");
    // The sign is tested on the float that gets stored: 1e-60 is above zero as a double but
    // becomes 0 here and fails Positive.
    const float x = static_cast<float>(d);
    const char* broken = nullptr;
    switch (f.range) {
      case Range::Positive:
        if (!(x > 0)) broken = "must be above zero";
        break;
      case Range::NotNegative:
        if (!(x >= 0)) broken = "must not be below zero";
        break;
      case Range::Negative:
        if (!(x < 0)) broken = "must be below zero";
        break;
    }
    if (broken) table.Fail(section, std::string("field ") + f.name + ": " + broken);
    *f.value = x;
  }
  for (const auto& [name, value] : object.items())
    if (!known.contains(name)) table.Fail(section, "field " + name + ": unknown field");
}

}  // namespace

TuningData LoadTuningData(const std::string& path) {
  const JsonTable table(path);
  if (!table.root().is_object()) table.Fail("top level", "expected an object of sections");
  TuningData t;
  auto& c = t.character;
  ReadSection(table, "character",
              {{"jumpForce", &c.jumpForce, Range::Positive},
               {"mass", &c.mass, Range::Positive},
               {"gravityScale", &c.gravityScale, Range::Positive},
               {"dropDelay", &c.dropDelay},
               {"bodyOffDelay", &c.bodyOffDelay},
               {"strikeImpulse", &c.strikeImpulse},
               {"fallDepth", &c.fallDepth, Range::Positive}});
  auto& b = t.blocks;
  ReadSection(table, "blocks",
              {{"blockSnapRange", &b.blockSnapRange},
               {"maxMovementLeft", &b.maxMovementLeft, Range::Negative},
               {"maxMovementRight", &b.maxMovementRight, Range::Positive},
               {"continueSpawnDelay", &b.continueSpawnDelay}});
  ReadSection(table, "coins",
              {{"threshold", &t.coins.threshold}, {"sinkSeconds", &t.coins.sinkSeconds}});
  if (t.coins.threshold > 10) table.Fail("coins", "field threshold: must be within 0..10");
  ReadSection(table, "camera", {{"liftSeconds", &t.camera.liftSeconds}});
  for (const auto& [name, value] : table.root().items()) {
    if (name != "character" && name != "blocks" && name != "coins" && name != "camera")
      table.Fail(name, "unknown section");
  }
  return t;
}

}  // namespace game
