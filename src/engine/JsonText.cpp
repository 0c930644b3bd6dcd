/*
 * Turns designer JSON into values without letting a parse exception out: failures come back as an
 * empty optional.
 */
#include "engine/JsonText.h"

#include <cmath>
#include <limits>

namespace engine {

std::optional<nlohmann::json> ParseJsonText(std::string_view text, std::string& error) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // parse_error for syntax, out_of_range for numbers such as 1e400.
    error = std::string("not valid JSON (") + e.what() + ")";
    return std::nullopt;
  }
}

std::optional<float> FiniteFloat(const nlohmann::json& value) {
  if (!value.is_number()) return std::nullopt;
  const double d = value.get<double>();
  // Checked before narrowing: 1e39 is a valid double but yields none, while 0.1 passes and is
  // merely rounded to float.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(d);
}

}  // namespace engine
