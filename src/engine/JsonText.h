// Parsing designer JSON in one place: every failure nlohmann can raise while reading a document
// (bad syntax, a number beyond the range of a double, ...) becomes a message for the caller to
// prefix with its module and file, instead of an exception that names no file.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The parsed document, or none with `error` set to the reason ("not valid JSON (...)").
std::optional<nlohmann::json> ParseJsonText(std::string_view text, std::string& error);

// A JSON number as a finite float: none for non-numbers, and for numbers a float cannot hold
// (beyond ±3.4e38, where a plain conversion would be undefined or infinite).
std::optional<float> FiniteFloat(const nlohmann::json& value);

}  // namespace engine
