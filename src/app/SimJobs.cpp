// The simulator's worker processes. Each worker is forked after the designer data is loaded (so
// the tables and sounds are shared, not loaded again) and talks to the parent over one socket:
// the parent sends a run index, the worker plays it and sends a frame with its result.
#include "app/SimJobs.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "data/DataError.h"

namespace game {
namespace {

// What a frame from a worker carries: a result, or the error a run threw (by kind, so the parent
// throws the same kind and the exit code stays that of a single process).
enum class FrameKind : std::uint8_t { Result = 0, BadArgument = 1, BadData = 2, Failure = 3 };

// A frame: u32 payload size, u8 kind, payload. An error's payload: i32 run index, message.
constexpr size_t kHeaderSize = sizeof(std::uint32_t) + sizeof(std::uint8_t);
// Far above any result (a landing costs 12 bytes); more means the stream is broken.
constexpr std::uint32_t kMaxPayload = 1u << 28;

// For the tests only: BLOCKHOP_SIM_FAULT=kill:N makes the worker that is handed run N die by
// SIGKILL, throw:N makes that run throw, so the report of a failed worker can be checked.
constexpr const char* kFaultVariable = "BLOCKHOP_SIM_FAULT";

class Writer {
 public:
  template <class T>
  void Put(T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

class Reader {
 public:
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}
  template <class T>
  T Get() {
    static_assert(std::is_trivially_copyable_v<T>);
    T value{};
    if (at_ + sizeof value > bytes_.size()) {
      ok_ = false;
      return value;
    }
    std::memcpy(&value, bytes_.data() + at_, sizeof value);
    at_ += sizeof value;
    return value;
  }
  size_t Left() const { return bytes_.size() - at_; }
  bool Done() const { return ok_ && at_ == bytes_.size(); }

 private:
  const std::string& bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // MSG_NOSIGNAL: a worker that died must not take the parent down with SIGPIPE.
    const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// False at the end of the stream or on an error.
bool ReadAll(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool SendFrame(int fd, FrameKind kind, const std::string& payload) {
  Writer header;
  header.Put(static_cast<std::uint32_t>(payload.size()));
  header.Put(static_cast<std::uint8_t>(kind));
  const std::string head = header.Take();
  return WriteAll(fd, head.data(), head.size()) && WriteAll(fd, payload.data(), payload.size());
}

std::string ErrorPayload(int index, const std::string& message) {
  Writer w;
  w.Put(static_cast<std::int32_t>(index));
  return w.Take() + message;
}

struct Fault {
  int run = -1;
  bool kill = false;
};

Fault FaultFromEnvironment() {
  Fault fault;
  const char* text = std::getenv(kFaultVariable);
  char how[8] = {};
  if (text && std::sscanf(text, "%7[a-z]:%d", how, &fault.run) == 2) {
    fault.kill = std::strcmp(how, "kill") == 0;
    if (!fault.kill && std::strcmp(how, "throw") != 0) fault.run = -1;
  } else {
    fault.run = -1;
  }
  return fault;
}

// A worker's life: play each index the parent sends until it closes its side.
[[noreturn]] void WorkerMain(const SimOptions& options, int fd) {
  const Fault fault = FaultFromEnvironment();
  for (;;) {
    std::int32_t index = 0;
    if (!ReadAll(fd, &index, sizeof index)) _exit(0);
    if (fault.kill && fault.run == index) raise(SIGKILL);
    FrameKind kind = FrameKind::Result;
    std::string payload;
    try {
      if (fault.run == index) throw std::runtime_error("injected failure");
      WorkerResult result{index, SimulateRun(options, index), RssKiB(), PeakRssKiB()};
      payload = EncodeWorkerResult(result);
    } catch (const DataError& e) {
      kind = FrameKind::BadData;
      payload = ErrorPayload(index, e.what());
    } catch (const std::invalid_argument& e) {
      kind = FrameKind::BadArgument;
      payload = ErrorPayload(index, e.what());
    } catch (const std::exception& e) {
      kind = FrameKind::Failure;
      payload = ErrorPayload(index, e.what());
    } catch (...) {
      kind = FrameKind::Failure;
      payload = ErrorPayload(index, "an exception of unknown type");
    }
    // _exit: the parent's buffered output, atexit handlers and static destructors are its own.
    if (!SendFrame(fd, kind, payload) || kind != FrameKind::Result) _exit(1);
  }
}

struct Worker {
  pid_t pid = -1;
  int fd = -1;       // the parent's end of the socket; -1 once the worker's stream ended
  int running = -1;  // the run it plays; -1 when none
  std::string inbox;
};

// The workers of one batch. Whatever way the batch ends, none outlives it.
class WorkerPool {
 public:
  WorkerPool() = default;
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool() {
    for (Worker& w : workers) {
      if (w.fd >= 0) close(w.fd);
      if (w.pid > 0) {
        kill(w.pid, SIGKILL);
        waitpid(w.pid, nullptr, 0);
      }
    }
  }

  std::vector<Worker> workers;
};

std::string StatusText(int status) {
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    return "was killed by signal " + std::to_string(sig) + " (" + strsignal(sig) + ")";
  }
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  return "stopped (status " + std::to_string(status) + ")";
}

std::string RunName(const SimOptions& options, int index) {
  return "run " + std::to_string(index) + " (game seed " +
         std::to_string(RunSeed(options.seed, index)) + ")";
}

// Forks `count` workers; each is handed to `started` at once, so it can play while the next forks.
void StartWorkers(const SimOptions& options, int count, WorkerPool& pool,
                  const std::function<void(Worker&)>& started) {
  pool.workers.reserve(static_cast<size_t>(count));
  // Output still buffered here must not be written a second time by a child.
  std::fflush(nullptr);
  const pid_t parent = getpid();
  for (int k = 0; k < count; ++k) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
      throw std::runtime_error(std::string("SIM: cannot connect a worker: ") +
                               std::strerror(errno));
    }
    const pid_t pid = fork();
    if (pid < 0) {
      const int error = errno;
      close(ends[0]);
      close(ends[1]);
      throw std::runtime_error("SIM: cannot start worker " + std::to_string(k + 1) + " of " +
                               std::to_string(count) + ": " + std::strerror(error));
    }
    if (pid == 0) {
      // The other workers' sockets stay with the parent, or their ends would never be seen.
      for (const Worker& w : pool.workers) close(w.fd);
      close(ends[0]);
#ifdef __linux__
      // A parent that is killed takes its workers along.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
      if (getppid() != parent) _exit(1);
      WorkerMain(options, ends[1]);
    }
    close(ends[1]);
    pool.workers.push_back({pid, ends[0], -1, {}});
    started(pool.workers.back());
  }
}

}  // namespace

std::string EncodeWorkerResult(const WorkerResult& result) {
  const RunResult& r = result.run;
  Writer w;
  w.Put(static_cast<std::int32_t>(result.index));
  w.Put(r.seed);
  for (int v : {r.score, r.stack, r.landings, r.perfect, r.level, r.coins, r.deathLevel,
                r.strikingBlock, r.baseBlocks}) {
    w.Put(static_cast<std::int32_t>(v));
  }
  w.Put(static_cast<std::uint8_t>(r.end));
  w.Put(static_cast<std::uint8_t>(r.unavoidable));
  w.Put(r.simSeconds);
  w.Put(r.strikeGap);
  w.Put(r.firstArrival);
  w.Put(static_cast<std::int64_t>(result.rssKiB));
  w.Put(static_cast<std::int64_t>(result.peakRssKiB));
  w.Put(static_cast<std::uint32_t>(r.landingsByLevel.size()));
  for (int n : r.landingsByLevel) w.Put(static_cast<std::int32_t>(n));
  w.Put(static_cast<std::uint32_t>(r.decisions.size()));
  for (const DecisionGap& g : r.decisions) {
    w.Put(static_cast<std::int32_t>(g.level));
    w.Put(g.seconds);
  }
  return w.Take();
}

std::optional<WorkerResult> DecodeWorkerResult(const std::string& payload) {
  Reader in(payload);
  WorkerResult result;
  RunResult& r = result.run;
  result.index = in.Get<std::int32_t>();
  r.seed = in.Get<std::uint64_t>();
  for (int* v : {&r.score, &r.stack, &r.landings, &r.perfect, &r.level, &r.coins, &r.deathLevel,
                 &r.strikingBlock, &r.baseBlocks}) {
    *v = in.Get<std::int32_t>();
  }
  const std::uint8_t end = in.Get<std::uint8_t>();
  if (end > static_cast<std::uint8_t>(RunEnd::Fell)) return std::nullopt;
  r.end = static_cast<RunEnd>(end);
  r.unavoidable = in.Get<std::uint8_t>() != 0;
  r.simSeconds = in.Get<double>();
  r.strikeGap = in.Get<double>();
  r.firstArrival = in.Get<double>();
  result.rssKiB = static_cast<long>(in.Get<std::int64_t>());
  result.peakRssKiB = static_cast<long>(in.Get<std::int64_t>());
  const std::uint32_t levels = in.Get<std::uint32_t>();
  if (in.Left() < size_t{levels} * sizeof(std::int32_t)) return std::nullopt;
  r.landingsByLevel.resize(levels);
  for (int& n : r.landingsByLevel) n = in.Get<std::int32_t>();
  const std::uint32_t gaps = in.Get<std::uint32_t>();
  constexpr size_t kGapSize = sizeof(std::int32_t) + sizeof(double);
  if (in.Left() != size_t{gaps} * kGapSize) return std::nullopt;
  r.decisions.resize(gaps);
  for (DecisionGap& g : r.decisions) {
    g.level = in.Get<std::int32_t>();
    g.seconds = in.Get<double>();
  }
  if (!in.Done()) return std::nullopt;
  return result;
}

SimReport SimulateInWorkers(const SimOptions& options, int workers,
                            const std::function<void(const SimProgress&)>& progress) {
  const int runs = options.runs;
  WorkerPool pool;
  int next = 0, done = 0;
  long peakSoFar = 0;  // in the order results come in
  std::vector<std::optional<WorkerResult>> results(static_cast<size_t>(runs));
  // One run at a time per worker: a run takes far longer than the round trip, and the batch's
  // last runs go to whichever worker is free.
  auto handOut = [&](Worker& w) {
    if (next >= runs) {
      w.running = -1;
      shutdown(w.fd, SHUT_WR);  // the worker reads the end and exits
      return;
    }
    w.running = next++;
    const std::int32_t index = w.running;
    // A worker already gone is reported when its stream ends.
    WriteAll(w.fd, &index, sizeof index);
  };
  auto failed = [&](const Worker& w, const std::string& what) {
    return std::runtime_error(w.running >= 0 ? "SIM: the worker playing " +
                                                   RunName(options, w.running) + " " + what
                                             : "SIM: a worker " + what);
  };
  // The frames complete in the worker's inbox; throws on an error frame or a broken one.
  auto takeFrames = [&](Worker& w) {
    while (w.inbox.size() >= kHeaderSize) {
      std::uint32_t size = 0;
      std::memcpy(&size, w.inbox.data(), sizeof size);
      const auto kind = static_cast<FrameKind>(w.inbox[sizeof size]);
      if (size > kMaxPayload) throw failed(w, "sent a broken frame");
      if (w.inbox.size() < kHeaderSize + size) return;
      const std::string payload = w.inbox.substr(kHeaderSize, size);
      w.inbox.erase(0, kHeaderSize + size);
      if (kind != FrameKind::Result) {
        Reader in(payload);
        const int index = in.Get<std::int32_t>();
        const std::string message = payload.size() >= sizeof(std::int32_t)
                                        ? payload.substr(sizeof(std::int32_t))
                                        : std::string("no message");
        if (kind == FrameKind::BadArgument) throw std::invalid_argument(message);
        if (kind == FrameKind::BadData) {
          // The worker's message already starts with DataError's own prefix.
          const std::string prefix = "DATA: ";
          throw DataError(message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message);
        }
        throw std::runtime_error("SIM: " + RunName(options, index) + " failed: " + message);
      }
      std::optional<WorkerResult> result = DecodeWorkerResult(payload);
      if (!result || result->index != w.running) throw failed(w, "sent a broken result");
      ++done;
      peakSoFar = std::max(peakSoFar, result->peakRssKiB);
      if (progress) progress({done, result->rssKiB, peakSoFar});
      const auto index = static_cast<size_t>(result->index);
      results[index] = std::move(result);
      handOut(w);
    }
  };

  StartWorkers(options, std::clamp(workers, 1, runs), pool, handOut);
  std::vector<pollfd> polled;
  for (;;) {
    polled.clear();
    for (const Worker& w : pool.workers) {
      if (w.fd >= 0) polled.push_back({w.fd, POLLIN, 0});
    }
    if (polled.empty()) break;
    if (poll(polled.data(), polled.size(), -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("SIM: waiting for the workers: ") +
                               std::strerror(errno));
    }
    for (const pollfd& p : polled) {
      if (p.revents == 0) continue;
      Worker& w = *std::find_if(pool.workers.begin(), pool.workers.end(),
                                [&](const Worker& x) { return x.fd == p.fd; });
      char buffer[1 << 16];
      const ssize_t n = read(w.fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        w.inbox.append(buffer, static_cast<size_t>(n));
        takeFrames(w);
        continue;
      }
      // The worker's stream ended: it exited, or died.
      close(w.fd);
      w.fd = -1;
      int status = 0;
      waitpid(w.pid, &status, 0);
      w.pid = -1;
      if (w.running >= 0) throw failed(w, StatusText(status));
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("SIM: a worker " + StatusText(status) + " after its last run");
      }
    }
  }

  SimReport report;
  long peak = 0;
  for (std::optional<WorkerResult>& result : results) {
    if (!result) throw std::runtime_error("SIM: a run's result never came back");
    // The peak so far in run order, as one process playing them in turn would report it.
    peak = std::max(peak, result->peakRssKiB);
    report.runs.push_back(std::move(result->run));
    report.rssKiB.push_back(result->rssKiB);
    report.peakRssKiB.push_back(peak);
  }
  return report;
}

}  // namespace game
