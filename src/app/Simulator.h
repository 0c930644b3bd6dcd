// The simulator behind `blockhop sim`: plays many headless runs with a bot, each in its own
// session and from its own seed, and sums them up (score, stack, perfect landings, levels,
// coins and runs per capsule, causes of death, the risk of a failed landing per level, deaths no
// player could have avoided, the wait from a landing to the next block's arrival per level,
// speed) as aligned text or one line of JSON.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace game {

struct GameData;

struct SimOptions {
  int runs = 100;
  std::uint64_t seed = 1;
  std::string bot = "perfect";       // "perfect" or "casual"
  std::optional<int> maxStack;       // a run ends once the stack reaches it
  double timeCapSeconds = 3 * 3600;  // simulated seconds of play before a run is cut off
  std::string dataDir;               // designer data; empty: the installed assets
  // Blocks the tower may grow above the world's origin before the world is shifted down; empty:
  // the scene's own value, 0: never.
  std::optional<int> rebaseBlocks;
  // Without a terminal for the progress bar: one line on the error stream at 1, 2, 5, 10, 20...
  // runs and at the end, with the elapsed time and the peak memory so far (for long soaks).
  bool logProgress = false;
  // Processes playing the runs: 1 plays them in this one; more fork worker processes (at most
  // one per run) whose results are merged in run order, so the summary is the same.
  int jobs = 1;
  // The data loaded once for all runs; Simulate fills it when empty.
  std::shared_ptr<const GameData> data;
};

// The seeds of run `index`: the game's and the bot's, both derived from the simulator's seed.
std::uint64_t SplitMix64(std::uint64_t x);
std::uint64_t RunSeed(std::uint64_t seed, int index);
std::uint64_t BotSeed(std::uint64_t seed, int index);

// A landing on a new block: when, the stack after it and the level then.
struct Landing {
  double time = 0;
  int stack = 0;
  int level = 0;
};

// The wait a landing leaves the player before the next decision: seconds until the next block's
// edge reaches the character's side (where a jump must have cleared it).
struct DecisionGap {
  int level = 0;
  double seconds = 0;
};

// Pairs each landing with the arrival of the block after it: the block numbered by the stack
// after the landing (block n lands as stack n + 1). `arrivals[n]` is block n's arrival time;
// landings whose next block never came are left out, and a block already there counts as 0.
std::vector<DecisionGap> DecisionGaps(const std::vector<Landing>& landings,
                                      const std::vector<double>& arrivals);

// Landings counted by the level they were tried at: the level the landing before left (0 for the
// first), since a landing's own points may raise the level only after it. Index = level.
std::vector<int> LandingsByLevel(const std::vector<Landing>& landings);

// The p-th percentile (0..100) by nearest rank; 0 for no values.
double Percentile(std::vector<double> values, double p);

// What ended a run.
enum class RunEnd {
  Struck,    // a block struck the character
  MaxStack,  // the stack reached --max-stack
  TimeCap,   // the run played as long as it may
  Fell,      // the game ended the run as the character fell past the tower's top block
};

struct RunResult {
  std::uint64_t seed = 0;  // the game's seed of this run
  int score = 0;
  int stack = 0;
  int landings = 0;
  int perfect = 0;  // landings that kept or started a combo
  int level = 0;    // the highest level reached
  int coins = 0;    // earned during the run
  RunEnd end = RunEnd::TimeCap;
  int deathLevel = -1;    // the level when struck or fallen; -1 when the run did not end so
  int strikingBlock = 0;  // the number of the block that struck; 0 without a death
  double simSeconds = 0;  // simulated seconds from the start of play to the end
  // For a death: seconds from the last landing on a new block (or the start of play) to the
  // striking block's edge reaching the character, and whether that was too soon for a jump
  // started at the landing to clear the block (one physics step plus the rise above one block).
  double strikeGap = 0;
  bool unavoidable = false;
  // Seconds from the start of play to the first block's arrival; -1 if none came.
  double firstArrival = -1;
  std::vector<DecisionGap> decisions;
  std::vector<int> landingsByLevel;  // see LandingsByLevel
  int baseBlocks = 0;  // block heights the world was shifted down by the end of the run
};

// How the summary names a run's end: "struck by block n", "fell off the tower", "max stack" or
// "time cap".
std::string CauseText(const RunResult& run);

// Plays run `index` of `options` from a fresh session to its end. Throws DataError on bad
// designer data and std::invalid_argument on an unknown bot.
RunResult SimulateRun(const SimOptions& options, int index);

struct SimReport {
  std::vector<RunResult> runs;
  double wallSeconds = 0;
  // The process's resident memory in KiB after each run (same order as `runs`): at that
  // moment, and the peak so far (which data loading at start-up usually sets).
  std::vector<long> rssKiB;
  std::vector<long> peakRssKiB;
};

// The process's resident memory now and its peak so far, in KiB (0 where unknown).
long RssKiB();
long PeakRssKiB();

// Whether a summary lists the memory after `done` runs: 1, 2, 5, 10, 20, 50, ... and the last.
bool IsCheckpoint(int done, int total);

// How far a batch is after a run: runs done, and in KiB the resident memory of the process that
// played that run and the highest peak of any process playing the batch so far.
struct SimProgress {
  int done = 0;
  long rssKiB = 0;
  long peakRssKiB = 0;
};

// Plays every run, in this process or in `options.jobs` workers; `progress` is called after each
// one. Throws what a run throws, and std::runtime_error naming the run whose worker died.
SimReport Simulate(const SimOptions& options,
                   const std::function<void(const SimProgress&)>& progress = {});

// The summary as one JSON object (the timing and memory fields depend on the machine, the rest
// on the seed and options only) and as aligned plain text.
nlohmann::ordered_json SummaryJson(const SimReport& report);
std::string SummaryText(const SimReport& report);

// `blockhop sim`: runs, draws a progress bar on `err` when `errIsTerminal`, prints the summary.
// Returns the process exit code.
int RunSimulator(const SimOptions& options, bool json, std::ostream& out, std::ostream& err,
                 bool errIsTerminal);

}  // namespace game
