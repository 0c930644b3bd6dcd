// The simulator's worker processes: runs played in several workers come back whole and in run
// order, so `blockhop sim` prints the same summary for any --jobs; a worker that dies or throws
// is reported by its run; --jobs is checked.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/CommandLine.h"
#include "app/SimJobs.h"
#include "app/Simulator.h"

extern char** environ;

namespace game {
namespace {

namespace fs = std::filesystem;

struct Child {
  int status = -1;  // as from waitpid
  std::string out;
  std::string err;
};

// Runs the real blockhop with `args`, and `extraEnv` ("NAME=value") added to the environment.
Child RunBlockhop(const std::vector<std::string>& args, const std::string& extraEnv = "") {
  static int serial = 0;
  const fs::path dir = fs::temp_directory_path() / ("blockhop_jobs_" + std::to_string(getpid()) +
                                                    "_" + std::to_string(serial++));
  fs::create_directories(dir);
  const fs::path out = dir / "out.txt", err = dir / "err.txt";
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> all = {BLOCKHOP_EXE};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  std::string added = extraEnv;
  if (!added.empty()) envp.push_back(added.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, BLOCKHOP_EXE, &files, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  Child child;
  EXPECT_EQ(spawned, 0) << "cannot start " << BLOCKHOP_EXE;
  if (spawned == 0) waitpid(pid, &child.status, 0);
  auto slurp = [](const fs::path& p) {
    std::ostringstream text;
    text << std::ifstream(p).rdbuf();
    return text.str();
  };
  child.out = slurp(out);
  child.err = slurp(err);
  fs::remove_all(dir);
  return child;
}

bool ExitedWith(const Child& c, int code) {
  return WIFEXITED(c.status) && WEXITSTATUS(c.status) == code;
}

// The summary without what depends on the machine: the speed lines of the text, and the timing
// and memory fields of the JSON.
std::string WithoutSpeed(const std::string& text) {
  std::istringstream in(text);
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("runs per second", 0) == 0 || line.rfind("sim s per wall s", 0) == 0) continue;
    kept += line + "\n";
  }
  return kept;
}

nlohmann::json WithoutSpeed(nlohmann::json j) {
  for (const char* key : {"wallSeconds", "runsPerSecond", "simSecondsPerWallSecond", "memory"}) {
    EXPECT_TRUE(j.contains(key)) << key;
    j.erase(key);
  }
  return j;
}

// Every field of every run, as the workers sent them back: nothing lost in the round trip, and
// the order is the runs' own, whichever worker finished first.
TEST(SimJobsTest, WorkersPlayTheSameRunsInRunOrder) {
  SimOptions o;
  o.bot = "casual";
  o.runs = 4;
  o.seed = 11;
  o.maxStack = 8;
  const SimReport alone = Simulate(o);
  o.jobs = 3;
  std::vector<int> progress;
  const SimReport split = Simulate(o, [&](const SimProgress& p) { progress.push_back(p.done); });
  EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4}));
  ASSERT_EQ(split.runs.size(), alone.runs.size());
  ASSERT_EQ(split.rssKiB.size(), alone.runs.size());
  ASSERT_EQ(split.peakRssKiB.size(), alone.runs.size());
  for (size_t i = 0; i < alone.runs.size(); ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    const RunResult& a = alone.runs[i];
    const RunResult& b = split.runs[i];
    EXPECT_EQ(b.seed, a.seed);
    EXPECT_EQ(b.score, a.score);
    EXPECT_EQ(b.stack, a.stack);
    EXPECT_EQ(b.landings, a.landings);
    EXPECT_EQ(b.perfect, a.perfect);
    EXPECT_EQ(b.level, a.level);
    EXPECT_EQ(b.coins, a.coins);
    EXPECT_EQ(b.end, a.end);
    EXPECT_EQ(b.deathLevel, a.deathLevel);
    EXPECT_EQ(b.strikingBlock, a.strikingBlock);
    EXPECT_EQ(b.simSeconds, a.simSeconds);
    EXPECT_EQ(b.strikeGap, a.strikeGap);
    EXPECT_EQ(b.unavoidable, a.unavoidable);
    EXPECT_EQ(b.firstArrival, a.firstArrival);
    EXPECT_EQ(b.baseBlocks, a.baseBlocks);
    EXPECT_EQ(b.landingsByLevel, a.landingsByLevel);
    ASSERT_EQ(b.decisions.size(), a.decisions.size());
    for (size_t k = 0; k < a.decisions.size(); ++k) {
      EXPECT_EQ(b.decisions[k].level, a.decisions[k].level);
      EXPECT_EQ(b.decisions[k].seconds, a.decisions[k].seconds);
    }
    EXPECT_GT(split.rssKiB[i], 0);
    if (i > 0) {
      EXPECT_GE(split.peakRssKiB[i], split.peakRssKiB[i - 1]) << "a peak so far";
    }
  }
}

// The real binary with three workers prints what one process playing the same runs prints.
TEST(SimJobsTest, TheSummaryIsTheSameForAnyNumberOfJobs) {
  for (const char* bot : {"perfect", "casual"}) {
    SimOptions o;
    o.bot = bot;
    o.runs = 4;
    o.seed = 3;
    o.maxStack = 6;
    o.timeCapSeconds = std::numeric_limits<double>::infinity();  // as a given --max-stack does
    const SimReport alone = Simulate(o);
    for (const bool json : {false, true}) {
      SCOPED_TRACE(std::string(bot) + (json ? " json" : " text"));
      std::vector<std::string> args = {"sim", "--runs", "4", "--seed", "3", "--bot", bot};
      args.insert(args.end(), {"--max-stack", "6", "--jobs", "3"});
      if (json) args.push_back("--json");
      const Child split = RunBlockhop(args);
      ASSERT_TRUE(ExitedWith(split, 0)) << split.err;
      if (json) {
        EXPECT_EQ(WithoutSpeed(nlohmann::json::parse(split.out)),
                  WithoutSpeed(nlohmann::json(SummaryJson(alone))));
      } else {
        EXPECT_EQ(WithoutSpeed(split.out), WithoutSpeed(SummaryText(alone)));
      }
    }
  }
}

// A worker killed or a run that throws stops the batch: an error naming the run, a failed exit,
// and no summary that would look complete.
TEST(SimJobsTest, AFailedWorkerIsReportedByItsRun) {
  struct Case {
    const char* fault;
    std::vector<const char*> says;
  };
  const Case cases[] = {
      {"kill:2", {"SIM: the worker playing run 2 (game seed ", "was killed by signal 9"}},
      {"throw:3", {"SIM: run 3 (game seed ", "failed: injected failure"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    const Child child = RunBlockhop({"sim", "--runs", "4", "--max-stack", "2", "--jobs", "2"},
                                    std::string("BLOCKHOP_SIM_FAULT=") + c.fault);
    EXPECT_TRUE(ExitedWith(child, 1)) << "status " << child.status << "\n" << child.err;
    for (const char* part : c.says) EXPECT_THAT(child.err, ::testing::HasSubstr(part));
    EXPECT_EQ(child.out, "");
  }
}

TEST(SimJobsTest, JobsAreCheckedAndDefaultToTheCores) {
  struct Case {
    const char* value;
    bool ok;
  };
  const Case cases[] = {{"1", true},     {"1024", true}, {"0", false},
                        {"1025", false}, {"-2", false},  {"two", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const Child child = RunBlockhop({"sim", "--runs", "1", "--max-stack", "1", "--jobs", c.value});
    EXPECT_EQ(ExitedWith(child, 0), c.ok) << child.err;
    if (!c.ok) {
      EXPECT_THAT(child.err, ::testing::HasSubstr("--jobs")) << child.err;
    }
  }

  std::string name = "blockhop", sim = "sim";
  char* argv[] = {name.data(), sim.data()};
  CommandLine cmd;
  int exitCode = 0;
  ASSERT_TRUE(ParseCommandLine(2, argv, cmd, exitCode));
  EXPECT_EQ(cmd.simOptions.jobs,
            static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}

// A stream cut short or padded is refused rather than read as a result.
TEST(SimJobsTest, ABrokenResultIsRefused) {
  WorkerResult sent;
  sent.index = 4;
  sent.run.seed = 99;
  sent.run.end = RunEnd::Fell;
  sent.run.decisions = {{0, 1.25}, {1, 0.5}};
  sent.run.landingsByLevel = {19, 17, 3};
  const std::string bytes = EncodeWorkerResult(sent);
  const std::optional<WorkerResult> back = DecodeWorkerResult(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->index, 4);
  EXPECT_EQ(back->run.seed, 99u);
  EXPECT_EQ(back->run.end, RunEnd::Fell);
  ASSERT_EQ(back->run.decisions.size(), 2u);
  EXPECT_EQ(back->run.decisions[0].seconds, 1.25);
  EXPECT_EQ(back->run.landingsByLevel, (std::vector<int>{19, 17, 3}));
  EXPECT_FALSE(DecodeWorkerResult(bytes.substr(0, bytes.size() - 1)).has_value());
  EXPECT_FALSE(DecodeWorkerResult(bytes + "x").has_value());
  EXPECT_FALSE(DecodeWorkerResult("").has_value());
}

}  // namespace
}  // namespace game
