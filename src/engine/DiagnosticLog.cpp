#include "engine/DiagnosticLog.h"

#include <iostream>

namespace engine {

void LogDiagnostic(std::string_view line) {
#if defined(__EMSCRIPTEN__)
  std::ostream& out = std::cout;
#else
  std::ostream& out = std::cerr;
#endif
  out << line << '\n';
}

}  // namespace engine
