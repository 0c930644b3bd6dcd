// A private scratch folder for one fuzz process: the targets whose code reads files (tables,
// sprites, save files) get each input written to a file there. Removed when the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

class FuzzScratch {
 public:
  FuzzScratch();
  ~FuzzScratch();
  FuzzScratch(const FuzzScratch&) = delete;
  FuzzScratch& operator=(const FuzzScratch&) = delete;

  const std::string& folder() const { return folder_; }
  // Writes the bytes to `name` inside the folder (creating subfolders) and returns its path.
  std::string Write(const std::string& name, const std::uint8_t* data, std::size_t size) const;
  // Empties the folder, keeping it.
  void Clear() const;

 private:
  std::string folder_;
};

}  // namespace fuzz
