#include "app/ScriptFeed.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace game {
namespace {

// A line this long without a break is handed on whole, for the runner to refuse.
constexpr std::size_t kMaxPendingBytes = 64 * 1024;

}  // namespace

ScriptFeed::~ScriptFeed() {
  if (owned_ && fd_ >= 0) close(fd_);
}

bool ScriptFeed::Open(const std::string& path, std::string& error) {
  if (path == "-") {
    fd_ = STDIN_FILENO;
  } else {
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    owned_ = fd_ >= 0;
  }
  if (fd_ < 0) {
    error = "--script: cannot read \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  const int flags = fcntl(fd_, F_GETFL);
  if (flags >= 0) fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
  return true;
}

std::optional<std::string> ScriptFeed::NextLine() {
  std::size_t end = pending_.find('\n');
  while (end == std::string::npos && pending_.size() < kMaxPendingBytes && ReadMore()) {
    end = pending_.find('\n');
  }
  if (end == std::string::npos) {
    // The last line of a script may end without a break; a long one goes on as it is.
    if (pending_.empty() || (!ended_ && pending_.size() < kMaxPendingBytes)) return std::nullopt;
    end = pending_.size();
  }
  std::string line = pending_.substr(0, end);
  pending_.erase(0, end < pending_.size() ? end + 1 : end);
  return line;
}

bool ScriptFeed::ReadMore() {
  if (ended_ || fd_ < 0) return false;
  char buffer[4096];
  const ssize_t n = read(fd_, buffer, sizeof buffer);
  if (n > 0) {
    pending_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) ended_ = true;
  return false;
}

}  // namespace game
