// The command line: the input split at newlines into arguments after the program name. Parsing
// either fills the options or ends with a message and an exit code; it never crashes.
#include <string>
#include <vector>

#include "app/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words{"blockhop"};
  std::string word;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n') {
      words.push_back(word);
      word.clear();
    } else if (c != '\0') {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  game::CommandLine parsed;
  int exitCode = 0;
  game::ParseCommandLine(static_cast<int>(words.size()), argv.data(), parsed, exitCode);
  return 0;
}
