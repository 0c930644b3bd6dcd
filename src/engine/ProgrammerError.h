// Stops the program at once with a message, in every build: for code used the wrong way (a loop
// in the object tree, a manager the game needs and does not have), never for bad data or files.
#pragma once

#include <string>
#include <string_view>
#include <typeinfo>

namespace engine {

// Prints "ENGINE: programmer error: <what>" on standard error and aborts.
[[noreturn]] void ProgrammerError(std::string_view what);
// The readable name of a type, for such messages ("game::BlockManager").
std::string DemangledName(const std::type_info& type);

}  // namespace engine
