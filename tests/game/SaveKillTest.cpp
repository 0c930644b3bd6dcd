// Kills at scale: the real game plays with a bot and is killed from outside at a random moment,
// over and over on the same save files; each next start must find every value the killed run
// printed, no damage reported and no leftover journal in its way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

#include "GameProcess.h"

extern char** environ;

namespace game {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

bool LongRun() {
  const char* flag = std::getenv("BLOCKHOP_LONG_TESTS");
  return flag && std::string(flag) == "1";
}

// Values that only grow in a bot's run: a next start must hold at least what was printed.
constexpr const char* kNeverBackwards[] = {"HIGHSCORE", "MRLO_COINS"};

// The game's script: print the store at the start and after every half second of play.
constexpr size_t kPrintedLines = 81;
std::string KilledScript() {
  std::string script = "store\nwait 1\npress StartGame\nbot perfect\n";
  for (size_t i = 1; i < kPrintedLines; ++i) script += "wait 0.5\nstore\n";
  return script;
}

using Clock = std::chrono::steady_clock;
constexpr uint64_t kNoDeadlineUs = 3600ull * 1000 * 1000;

std::string Slurp(const fs::path& file) {
  std::ostringstream text;
  text << std::ifstream(file).rdbuf();
  return text.str();
}

size_t LinesIn(const fs::path& file) {
  const std::string text = Slurp(file);
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

struct Tally {
  int iterations = 0;
  int killed = 0;        // ended by our SIGKILL
  int finished = 0;      // done before the kill came
  int journalsLeft = 0;  // a kill left a -journal beside the save
  int logsLeft = 0;      // a kill left a -wal beside the save, replayed at the next start
  int valuesChecked = 0;
  int freshStarts = 0;
  std::vector<std::string> faults;

  void Add(const Tally& other) {
    iterations += other.iterations;
    killed += other.killed;
    finished += other.finished;
    journalsLeft += other.journalsLeft;
    logsLeft += other.logsLeft;
    valuesChecked += other.valuesChecked;
    freshStarts += other.freshStarts;
    faults.insert(faults.end(), other.faults.begin(), other.faults.end());
  }
};

// One chain of runs on one save file, killed at random moments.
class KillChain {
 public:
  KillChain(fs::path dir, fs::path data, uint64_t seed, int maxKillMs)
      : dir_(std::move(dir)), data_(std::move(data)), random_(seed), maxKillMs_(maxKillMs) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "play.txt") << KilledScript();
    std::ofstream(dir_ / "check.txt") << "store\n";
  }

  // One iteration: starts a run (fresh or on the existing file), kills it, keeps its last line.
  void Iterate(bool fresh) {
    ++tally_.iterations;
    if (fresh) {
      for (const auto& entry : fs::directory_iterator(dir_)) {
        if (entry.path().filename().string().rfind("save.db", 0) == 0) fs::remove(entry.path());
      }
      last_.reset();
      ++tally_.freshStarts;
    }
    const std::string name = "run" + std::to_string(tally_.iterations);
    const pid_t pid = Spawn("play.txt", name, random_());
    const fs::path out = dir_ / (name + ".out");
    if (pid <= 0) return Fault(name + ": cannot start the game");
    // The moment comes from the run's own progress, never from the machine's speed alone: one
    // kill in four lands in the start-up (opening the save, the first writes), at a random time
    // or at the first printed line, whichever comes first; the others after a random number of
    // printed lines, up to half the script's, so they land in play, among the saves, with at
    // least half the play still to come.
    const bool inStartUp = random_() % 4 == 0;
    const size_t lines = inStartUp ? 1 : 1 + random_() % (kPrintedLines / 2);
    const auto deadline =
        Clock::now() +
        std::chrono::microseconds(inStartUp ? random_() % (static_cast<uint64_t>(maxKillMs_) * 1000)
                                            : kNoDeadlineUs);
    int status = 0;
    bool ended = false;
    while (!(ended = waitpid(pid, &status, WNOHANG) == pid) && Clock::now() < deadline &&
           LinesIn(out) < lines) {
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (!ended) {
      if (!inStartUp) std::this_thread::sleep_for(std::chrono::microseconds(random_() % 2000));
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
      ++tally_.killed;
      if (fs::exists(dir_ / "save.db-journal")) ++tally_.journalsLeft;
      if (fs::exists(dir_ / "save.db-wal")) ++tally_.logsLeft;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      ++tally_.finished;
    } else {
      return Fault(name + ": ended with status " + std::to_string(status) + ": " + Err(name));
    }
    Absorb(name);
  }

  int Killed() const { return tally_.killed; }

  // A last, unkilled start that checks what the chain left.
  Tally Finish() {
    const pid_t pid = Spawn("check.txt", "check", 1);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    if (pid <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      Fault("check: ended with status " + std::to_string(status) + ": " + Err("check"));
    } else {
      // A journal may stay after a clean run that wrote nothing: a kill can leave one still
      // empty, which SQLite ignores, and the kills above show a journal never breaks a start.
      Absorb("check");
    }
    fs::remove_all(dir_);
    return tally_;
  }

 private:
  pid_t Spawn(const std::string& script, const std::string& name, uint64_t seed) {
    const fs::path out = dir_ / (name + ".out"), err = dir_ / (name + ".err");
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> args = {BLOCKHOP_EXE, "--headless",
                                     "--script",   (dir_ / script).string(),
                                     "--save",     (dir_ / "save.db").string(),
                                     "--data",     data_.string(),
                                     "--seed",     std::to_string(seed % 1000000)};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, BLOCKHOP_EXE, &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    return spawned == 0 ? pid : -1;
  }

  std::string Err(const std::string& name) const { return Slurp(dir_ / (name + ".err")); }

  void Fault(const std::string& what) {
    tally_.faults.push_back(dir_.filename().string() + " " + what);
  }

  // Checks the run's first printed store against the last one printed before it, and keeps its
  // last complete line for the next run. A run killed before printing defers the check.
  void Absorb(const std::string& name) {
    const std::string err = Err(name);
    if (err.find("SAVE:") != std::string::npos) Fault(name + ": reported " + err);
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename().string().find(".damaged-") != std::string::npos) {
        Fault(name + ": the save was kept aside as damaged");
        fs::remove(entry.path());
      }
    }
    bool first = true;
    // Only whole lines: a kill may cut the last one short.
    std::vector<std::string> lines;
    const std::string all = Slurp(dir_ / (name + ".out"));
    for (size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos;
         start = end + 1) {
      lines.push_back(all.substr(start, end - start));
    }
    for (const std::string& text : lines) {
      const Json now = Json::parse(text, nullptr, false);
      if (now.is_discarded() || !now.is_object())
        return Fault(name + ": not a store line: " + text);
      if (first && last_) Compare(name, *last_, now);
      first = false;
      last_ = now;
    }
    fs::remove(dir_ / (name + ".out"));
    fs::remove(dir_ / (name + ".err"));
  }

  void Compare(const std::string& name, const Json& before, const Json& now) {
    for (const auto& [key, value] : before.items()) {
      ++tally_.valuesChecked;
      if (!now.contains(key)) {
        Fault(name + ": " + key + " is gone");
        continue;
      }
      for (const char* growing : kNeverBackwards) {
        if (key == growing && now[key].get<int>() < value.get<int>()) {
          Fault(name + ": " + key + " went back from " + value.dump() + " to " + now[key].dump());
        }
      }
    }
  }

  fs::path dir_;
  fs::path data_;
  std::mt19937_64 random_;
  int maxKillMs_;
  std::optional<Json> last_;
  Tally tally_;
};

TEST(SaveKillTest, KillsAtRandomMomentsNeverLoseAPrintedValueOrDamageTheSave) {
  const int iterations = LongRun() ? 1000 : 200;
  constexpr int kChains = 4;       // parallel processes: the machine is shared
  constexpr int kFreshEvery = 10;  // the other runs start from the save the last one left
  // About the sanitizer build's start-up, and less than the script's play.
  constexpr int kMaxKillMs = 300;
  const fs::path root = fs::temp_directory_path() / ("blockhop-kills-" + std::to_string(getpid()));
  fs::remove_all(root);
  const fs::path data = game::testing::QuickData(root / "data");
  std::vector<Tally> tallies(kChains);
  std::vector<std::thread> workers;
  for (int c = 0; c < kChains; ++c) {
    workers.emplace_back([&, c] {
      KillChain chain(root / ("chain" + std::to_string(c)), data, 1000 + c, kMaxKillMs);
      // Runs until its share of kills landed; a run that ends first is a fault of its own.
      const int share = (iterations - c + kChains - 1) / kChains;
      for (int run = 0; chain.Killed() < share && run < 2 * share; ++run) {
        chain.Iterate(run % kFreshEvery == 0);
      }
      tallies[c] = chain.Finish();
    });
  }
  for (std::thread& worker : workers) worker.join();
  fs::remove_all(root);

  Tally total;
  for (const Tally& tally : tallies) total.Add(tally);
  std::cout << "kills: " << total.iterations << " runs (" << total.killed << " killed, "
            << total.finished << " done first, " << total.freshStarts << " fresh saves), "
            << total.valuesChecked << " values checked, " << total.journalsLeft << " journals and "
            << total.logsLeft << " logs left by a kill, " << total.faults.size() << " faults\n";
  for (const std::string& fault : total.faults) ADD_FAILURE() << fault;
  // Every chain kills until its share landed inside runs that saved (the kills wait for the
  // run's own progress, so one that finishes first is rare, and is run again).
  EXPECT_EQ(total.killed, iterations);
  EXPECT_GT(total.valuesChecked, iterations);
}

}  // namespace
}  // namespace game
