/*
 * Makes a uniquely named folder under the system's temporary directory, writes inputs into it, and
 * deletes it with its contents on destruction.
 */
#include "FuzzScratch.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fuzz {

namespace fs = std::filesystem;

FuzzScratch::FuzzScratch() {
  std::string pattern = (fs::temp_directory_path() / "blockhop_fuzz_XXXXXX").string();
  // mkdtemp replaces the X's in place, so the name is kept only after it succeeds.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("FUZZ: cannot make " + pattern);
  folder_ = pattern;
}

FuzzScratch::~FuzzScratch() {
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

std::string FuzzScratch::Write(const std::string& name, const std::uint8_t* data,
                               std::size_t size) const {
  const fs::path path = fs::path(folder_) / name;
  fs::create_directories(path.parent_path());
  // Truncating keeps a shorter input from ending in an earlier one's bytes.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path.string();
}

void FuzzScratch::Clear() const {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder_, ec)) fs::remove_all(entry.path(), ec);
}

}  // namespace fuzz
