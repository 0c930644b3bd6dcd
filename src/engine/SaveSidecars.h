// Whether the rollback journal or write-ahead log found beside a save file belongs to it. SQLite
// applies either at the next opening, whatever made it: a journal left by another database
// would replace the save's pages with that database's, and an old log put back beside a newer
// file would roll its values back. Both checks read the files' headers only.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

// Why the journal beside the database `path` is not its own, or "" when it is, when there is
// none, or when SQLite would not apply it anyway. A file marked with `applicationId` never has
// one (it is kept in the write-ahead log); beside an unmarked file, a journal for another page
// size is not its own.
std::string ForeignJournal(const std::string& path, int32_t applicationId);

// Why the log beside `path` is not its own, or "" as above. Each commit to a file marked with
// `applicationId` writes its first page with the mark and the commit's number (the header's
// user version), so the log's committed copies of that page must carry the mark, and their
// numbers must reach from at most one past the file's number to at least the file's number: a
// log whose last commit is older than the file is stale, one that starts later is from another
// copy. Only the mark is checked beside an unmarked file.
std::string ForeignLog(const std::string& path, int32_t applicationId);

}  // namespace engine
