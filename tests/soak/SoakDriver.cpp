// The soak: plays many casual-bot runs of `blockhop sim` split over parallel processes with
// distinct seeds, and fails on a sanitizer report, a failed exit, a missing run, or peak memory
// that keeps growing with the number of runs played.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Options {
  std::string exe;
  int procs = 4;
  int runs = 50;  // per process
  unsigned long long seed = 1;
  std::string bot = "casual";
  int growthFrom = 10;              // peak memory after this many runs is the reference
  double growthShare = 0.1;         // the final peak may exceed the reference by this share...
  long growthSlackKiB = 16 * 1024;  // ...plus this much
  std::string logDir;               // keep each process's output here; empty: a temporary folder
};

struct Child {
  int index = 0;
  unsigned long long seed = 0;
  pid_t pid = 0;
  fs::path out, err;
  int status = 0;
  long maxRssKiB = 0;
};

const char* kUsage =
    "usage: soak_driver --exe BLOCKHOP [--procs P] [--runs R per process] [--seed S]\n"
    "                   [--bot casual|perfect] [--growth-from K] [--growth-share F]\n"
    "                   [--growth-slack-kib N] [--log-dir DIR]\n";

bool Parse(int argc, char** argv, Options& o) {
  using Set = std::function<void(const std::string&)>;
  const std::map<std::string, Set> flags = {
      {"--exe", [&](const std::string& v) { o.exe = v; }},
      {"--procs", [&](const std::string& v) { o.procs = std::stoi(v); }},
      {"--runs", [&](const std::string& v) { o.runs = std::stoi(v); }},
      {"--seed", [&](const std::string& v) { o.seed = std::stoull(v); }},
      {"--bot", [&](const std::string& v) { o.bot = v; }},
      {"--growth-from", [&](const std::string& v) { o.growthFrom = std::stoi(v); }},
      {"--growth-share", [&](const std::string& v) { o.growthShare = std::stod(v); }},
      {"--growth-slack-kib", [&](const std::string& v) { o.growthSlackKiB = std::stol(v); }},
      {"--log-dir", [&](const std::string& v) { o.logDir = v; }},
  };
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    const auto it = flags.find(flag);
    if (it == flags.end() || i + 1 >= argc) {
      std::fprintf(stderr, "soak: %s %s\n%s", flag.c_str(),
                   it == flags.end() ? "is no option" : "needs a value", kUsage);
      return false;
    }
    const std::string value = argv[++i];
    try {
      it->second(value);
    } catch (const std::exception&) {
      std::fprintf(stderr, "soak: %s: not a number: %s\n", flag.c_str(), value.c_str());
      return false;
    }
  }
  if (o.exe.empty() || o.procs < 1 || o.runs < 1 || o.growthFrom < 1 || o.growthFrom > o.runs) {
    std::fprintf(stderr, "soak: need --exe, procs >= 1, 1 <= growth-from <= runs\n%s", kUsage);
    return false;
  }
  return true;
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Launch(const Options& o, Child& c) {
  const std::vector<std::string> args = {o.exe, "sim", "--bot", o.bot, "--runs",
                                         std::to_string(o.runs), "--seed", std::to_string(c.seed),
                                         "--json", "--log-progress",
                                         // one process plays all its runs, so memory growth
                                         // from run to run shows in its own figures
                                         "--jobs", "1"};
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, c.out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, c.err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int failed = posix_spawn(&c.pid, o.exe.c_str(), &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (failed != 0) {
    std::fprintf(stderr, "soak: cannot start %s: %s\n", o.exe.c_str(), std::strerror(failed));
    return false;
  }
  return true;
}

// What went wrong with one process; empty when nothing did.
std::vector<std::string> Check(const Options& o, const Child& c, long& referenceKiB,
                               long& finalKiB) {
  std::vector<std::string> faults;
  const std::string err = Slurp(c.err);
  if (err.find("Sanitizer") != std::string::npos ||
      err.find("runtime error") != std::string::npos) {
    faults.push_back("sanitizer report in " + c.err.string());
  }
  if (!WIFEXITED(c.status) || WEXITSTATUS(c.status) != 0) {
    faults.push_back(WIFSIGNALED(c.status)
                         ? "killed by signal " + std::to_string(WTERMSIG(c.status))
                         : "exit code " + std::to_string(WEXITSTATUS(c.status)));
  }
  nlohmann::json summary;
  try {
    summary = nlohmann::json::parse(Slurp(c.out));
  } catch (const std::exception&) {
    faults.push_back("no JSON summary in " + c.out.string());
    return faults;
  }
  if (summary.value("runs", 0) != o.runs) {
    faults.push_back("played " + std::to_string(summary.value("runs", 0)) + " of " +
                     std::to_string(o.runs) + " runs");
  }
  // Resident memory at the checkpoints, not the peak: data loading at start-up sets the peak,
  // which would hide growth in the runs until it outgrew that.
  const nlohmann::json after = summary["memory"]["rssKiBAfterRuns"];
  const std::string from = std::to_string(o.growthFrom);
  if (!after.contains(from) || !after.contains(std::to_string(o.runs))) {
    faults.push_back("no memory figure after " + from + " and " + std::to_string(o.runs) + " runs");
    return faults;
  }
  referenceKiB = after[from].get<long>();
  finalKiB = after[std::to_string(o.runs)].get<long>();
  const double allowed = static_cast<double>(referenceKiB) * (1 + o.growthShare) +
                         static_cast<double>(o.growthSlackKiB);
  if (static_cast<double>(finalKiB) > allowed) {
    faults.push_back("resident memory grew from " + std::to_string(referenceKiB) + " KiB after " +
                     from + " runs to " + std::to_string(finalKiB) + " KiB after " +
                     std::to_string(o.runs));
  }
  return faults;
}

}  // namespace

// ASan keeps freed memory in a quarantine (256 MiB by default) that fills over the first runs and
// would read as growth; a small one still catches a use of memory freed in the same run.
void LimitQuarantine() {
  const char* given = std::getenv("ASAN_OPTIONS");
  std::string options = given ? given : "";
  if (options.find("quarantine_size_mb") != std::string::npos) return;
  options += std::string(options.empty() ? "" : ":") + "quarantine_size_mb=16";
  setenv("ASAN_OPTIONS", options.c_str(), 1);
}

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) return 2;
  LimitQuarantine();
  const bool keep = !o.logDir.empty();
  fs::path dir = o.logDir;
  if (!keep) {
    std::string pattern = (fs::temp_directory_path() / "blockhop_soak_XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      std::perror("soak: mkdtemp");
      return 2;
    }
    dir = pattern;
  }
  fs::create_directories(dir);

  const auto began = std::chrono::steady_clock::now();
  std::vector<Child> children(o.procs);
  for (int i = 0; i < o.procs; ++i) {
    Child& c = children[i];
    c.index = i;
    // Run seeds derive from the seed plus the run's index: consecutive blocks never overlap.
    c.seed = o.seed + static_cast<unsigned long long>(i) * static_cast<unsigned long long>(o.runs);
    c.out = dir / ("soak_" + std::to_string(i) + ".json");
    c.err = dir / ("soak_" + std::to_string(i) + ".err");
    if (!Launch(o, c)) return 2;
  }
  for (Child& c : children) {
    rusage usage{};
    while (wait4(c.pid, &c.status, 0, &usage) < 0 && errno == EINTR) {
    }
    c.maxRssKiB = usage.ru_maxrss;
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

  int faults = 0;
  for (const Child& c : children) {
    long reference = 0, final = 0;
    const std::vector<std::string> found = Check(o, c, reference, final);
    std::printf(
        "process %d seed %llu: %d runs, RSS %ld KiB after %d runs, %ld KiB after %d "
        "(peak RSS %ld KiB)\n",
        c.index, c.seed, o.runs, reference, o.growthFrom, final, o.runs, c.maxRssKiB);
    for (const std::string& f : found) std::printf("  FAULT: %s\n", f.c_str());
    faults += static_cast<int>(found.size());
  }
  const int total = o.procs * o.runs;
  std::printf("soak: %d runs in %d processes, %.1f s, %.2f runs/s, %d faults\n", total, o.procs,
              wall, wall > 0 ? total / wall : 0.0, faults);
  if (faults == 0 && !keep) fs::remove_all(dir);
  if (faults > 0) std::printf("soak: output kept in %s\n", dir.c_str());
  return faults == 0 ? 0 : 1;
}
