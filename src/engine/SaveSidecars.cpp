// The journal and log checks: the database header, the journal header and the log's frames are
// read as SQLite's file format defines them (big-endian fields; the log's frames are valid up
// to the first whose salt or running checksum fails, and count up to the last commit frame).
#include "engine/SaveSidecars.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace engine {

namespace {

uint32_t Big32(const std::string& bytes, size_t at) {
  const auto b = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i]));
  };
  return b(at) << 24 | b(at + 1) << 16 | b(at + 2) << 8 | b(at + 3);
}

std::string ReadStart(const std::string& path, size_t size) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(size, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fields of a database header that the checks use.
struct DatabaseHeader {
  uint32_t pageSize;
  uint32_t commitNumber;  // the user version
  int32_t applicationId;
};

// Fields of the first page's header, from a page image or the file; none when it is not one.
std::optional<DatabaseHeader> ParseHeader(const std::string& page) {
  static constexpr char kMagic[] = "SQLite format 3";  // with its '\0', 16 bytes
  if (page.size() < 100 || std::memcmp(page.data(), kMagic, sizeof kMagic) != 0) {
    return std::nullopt;
  }
  const uint32_t size = static_cast<uint32_t>(static_cast<unsigned char>(page[16])) << 8 |
                        static_cast<unsigned char>(page[17]);
  return DatabaseHeader{size == 1 ? 65536u : size, Big32(page, 60),
                        static_cast<int32_t>(Big32(page, 68))};
}

std::string Number(uint32_t n) {
  return std::to_string(n);
}

// The log's running checksum over `bytes` (a multiple of 8), in the byte order its magic names.
void Checksum(const std::string& bytes, size_t at, size_t size, bool bigEndian, uint32_t& s0,
              uint32_t& s1) {
  const auto word = [&](size_t i) {
    if (bigEndian) return Big32(bytes, i);
    const auto b = [&](size_t k) {
      return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + k]));
    };
    return b(3) << 24 | b(2) << 16 | b(1) << 8 | b(0);
  };
  for (size_t i = at; i + 8 <= at + size; i += 8) {
    s0 += word(i) + s1;
    s1 += word(i + 4) + s0;
  }
}

// What SQLite would apply from a log: its page size, how many commits, and the copies of the
// first page those commits hold, in order.
struct Committed {
  uint32_t pageSize = 0;
  int commits = 0;
  std::vector<DatabaseHeader> firstPages;
};

Committed ReadCommitted(const std::string& log) {
  constexpr size_t kHeader = 32, kFrameHeader = 24;
  Committed committed;
  std::vector<DatabaseHeader> pending;
  if (log.size() < kHeader) return committed;
  const uint32_t magic = Big32(log, 0);
  if (magic != 0x377f0682 && magic != 0x377f0683) return committed;
  const bool bigEndian = magic == 0x377f0683;
  const uint32_t pageSize = Big32(log, 8);
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return committed;
  uint32_t s0 = 0, s1 = 0;
  Checksum(log, 0, 24, bigEndian, s0, s1);
  if (s0 != Big32(log, 24) || s1 != Big32(log, 28)) return committed;
  committed.pageSize = pageSize;
  for (size_t at = kHeader; at + kFrameHeader + pageSize <= log.size();
       at += kFrameHeader + pageSize) {
    if (Big32(log, at + 8) != Big32(log, 16) || Big32(log, at + 12) != Big32(log, 20)) break;
    Checksum(log, at, 8, bigEndian, s0, s1);
    Checksum(log, at + kFrameHeader, pageSize, bigEndian, s0, s1);
    if (s0 != Big32(log, at + 16) || s1 != Big32(log, at + 20)) break;
    if (Big32(log, at) == 1) {
      if (auto header = ParseHeader(log.substr(at + kFrameHeader, 100))) pending.push_back(*header);
    }
    if (Big32(log, at + 4) != 0) {  // a commit frame
      ++committed.commits;
      committed.firstPages.insert(committed.firstPages.end(), pending.begin(), pending.end());
      pending.clear();
    }
  }
  return committed;
}

}  // namespace

std::string ForeignJournal(const std::string& path, int32_t applicationId) {
  static constexpr unsigned char kMagic[] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
  const std::string journal = ReadStart(path + "-journal", 28);
  if (journal.size() < 28 || std::memcmp(journal.data(), kMagic, sizeof kMagic) != 0) return "";
  const auto file = ParseHeader(ReadStart(path, 100));
  if (!file) return "";  // a new file's first page, cut short: the journal undoes it
  if (file->applicationId == applicationId) {
    return "a rollback journal beside a save file that keeps a write-ahead log";
  }
  const uint32_t pageSize = Big32(journal, 24);
  if (pageSize != file->pageSize) {
    return "its pages are " + Number(pageSize) + " bytes, the file's " + Number(file->pageSize);
  }
  return "";
}

std::string ForeignLog(const std::string& path, int32_t applicationId) {
  const Committed log = ReadCommitted(ReadAll(path + "-wal"));
  const auto file = ParseHeader(ReadStart(path, 100));
  // No commit in it: SQLite applies nothing. No header in the file: the log holds the first
  // page of a file whose writing was cut short.
  if (!file || log.commits == 0) return "";
  if (log.pageSize != file->pageSize) {
    return "its pages are " + Number(log.pageSize) + " bytes, the file's " + Number(file->pageSize);
  }
  for (const DatabaseHeader& page : log.firstPages) {
    if (page.applicationId != applicationId && page.applicationId != 0) {
      return "it holds another program's database";
    }
  }
  if (file->applicationId != applicationId) return "";
  if (log.firstPages.empty()) return "none of its commits is this save file's";
  for (const DatabaseHeader& page : log.firstPages) {
    if (page.applicationId != applicationId) return "it holds another database";
  }
  const uint32_t first = log.firstPages.front().commitNumber;
  const uint32_t last = log.firstPages.back().commitNumber;
  if (last < file->commitNumber) {
    return "it is older than the file: its last commit is number " + Number(last) +
           ", the file's " + Number(file->commitNumber);
  }
  if (first > file->commitNumber + 1) {
    return "it starts at commit number " + Number(first) + ", after the file's " +
           Number(file->commitNumber);
  }
  return "";
}

}  // namespace engine
