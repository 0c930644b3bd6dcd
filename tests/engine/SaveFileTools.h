// What the save-store tests do to a save file behind the store's back: read and write its bytes,
// and run SQL on it with a plain connection, the way another tool or an older version might.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace engine::testing_tools {

inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs `sql` on the file with a connection of its own, which it leaves open (for a transaction
// still running) until `whileOpen` has run.
inline void ExecRaw(const std::string& path, const std::string& sql,
                    const std::function<void()>& whileOpen = {}) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
      << (message ? message : "");
  sqlite3_free(message);
  if (whileOpen) whileOpen();
  sqlite3_close(db);
}

}  // namespace engine::testing_tools
