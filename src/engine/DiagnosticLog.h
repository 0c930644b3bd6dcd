// A developer's diagnostic line (a counter, a step the game took): not a fault. The desktop
// writes it to standard error with the game's other messages; the browser build writes it to
// standard output, which the page logs at the console's log level rather than as an error.
#pragma once

#include <string_view>

namespace engine {

void LogDiagnostic(std::string_view line);

}  // namespace engine
