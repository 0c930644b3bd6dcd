#include "app/Simulator.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "app/Bot.h"
#include "app/GameSession.h"
#ifdef BLOCKHOP_SIM_JOBS
#include "app/SimJobs.h"
#endif
#include "collection/GachaUICtr.h"
#include "core/CoinManager.h"
#include "core/GameManager.h"
#include "core/ScoreManager.h"
#include "data/DataError.h"
#include "engine/Application.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "play/BlockManager.h"
#include "play/BlockMovement.h"
#include "play/CharaCtr.h"
#include "play/LevelManager.h"
#include "play/PlayerController.h"

namespace game {
namespace {

// The scene reaches Prepare half a second after it starts; this only guards a broken scene.
constexpr double kPrepareTimeout = 30;
// Levels listed in the summary even when no run reached them.
constexpr int kListedLevels = 6;
// A run lost at one of its first this many blocks counts as ended early.
constexpr int kEarlyBlocks = 10;
// The progress bar is redrawn at most this often.
constexpr double kRedrawSeconds = 0.1;
constexpr int kBarWidth = 30;

// A missing manager reads as Init, which is neither Prepare nor GameOver, so the loops in
// SimulateRun keep stepping until their own time limits end them.
GameState StateNow() {
  const GameManager* game = GameManager::Instance();
  return game ? game->GetGameState() : GameState::Init;
}

int LevelNow() {
  const LevelManager* levels = LevelManager::Instance();
  return levels ? levels->level() : 0;
}

int CoinsNow() {
  const CoinManager* coins = CoinManager::Instance();
  return coins ? coins->Coins() : 0;
}

// The game ended the run because the character fell past the tower, not at a strike.
bool FellOffTheTower(engine::Application& app) {
  const PlayerController* player = app.FindComponent<PlayerController>();
  const CharaCtr* chara = player ? player->Chara() : nullptr;
  return chara && chara->HasFallen();
}

// The block that struck: the oldest not landed on that has stopped sliding (a touch stops it).
const BlockProperties* StrikingBlock(const BlockManager& blocks) {
  // The first match is returned, so "oldest" rests on the list being in order of creation.
  for (const auto& ref : blocks.MovingBlockList) {
    const BlockProperties* b = ref.get();
    if (b && !b->GetBlockMovement()->ShouldMove()) return b;
  }
  // With no striker, SimulateRun leaves strikeGap and unavoidable at their defaults.
  return nullptr;
}

// When the striking block's edge reached the character's side. It slid at its speed until the
// touch stopped it this frame, so a block found past that point (under a character coming down)
// arrived as long before as it took to slide the rest.
double ArrivalTime(const engine::Application& app, const BlockManager& blocks,
                   const BlockProperties& block) {
  // Positive once the block is nearer to x = 0 than its reach. With a reach of 1.5, a block at x =
  // -1.2 and a speed of 3, it is 0.3 past, so it arrived 0.1 s before now. The speed test below
  // also prevents a division by zero.
  const float past = blocks.ReachDistance(block) - std::fabs(block.transform().position().x);
  const float speed = block.GetBlockMovement()->speed;
  const double now = app.time().time();
  return past > 0 && speed > 0 ? now - past / speed : now;
}

// Seconds a jump asked for at a landing needs before the feet are above one block height: the
// impulse waits for the next physics step, then the character rises.
double ClearTime(engine::Application& app, const BlockManager& blocks) {
  const PlayerController* player = app.FindComponent<PlayerController>();
  const CharaCtr* chara = player ? player->Chara() : nullptr;
  const engine::Rigidbody2D* rb = chara ? chara->_rb.get() : nullptr;
  // A clear time of 0 means that only a negative strike gap would count as unavoidable.
  if (!rb) return 0;
  const float gravity = -app.physics().gravity().y * rb->gravityScale();
  const JumpWindow jump =
      JumpWindowFor(chara->jumpForce, rb->mass(), gravity, blocks.BlockHeight());
  return app.time().fixedDeltaTime() + jump.above;
}

// Takes a copy because it sorts. An even count averages the two middle values: {1, 2, 4, 10} gives
// 3.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double Mean(const std::vector<double>& values) {
  if (values.empty()) return 0;
  double sum = 0;
  for (double v : values) sum += v;
  return sum / static_cast<double>(values.size());
}

double Max(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// Three decimals keep the JSON short and the comparisons stable; a risk of about 1 % needs more.
double RoundTo(double v, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double r = std::round(v * scale) / scale;
  return r == 0 ? 0 : r;
}

double Round3(double v) {
  return RoundTo(v, 3);
}

double Share(double part, double whole) {
  return whole > 0 ? part / whole : 0;
}

nlohmann::ordered_json Spread(const std::vector<double>& values) {
  return {{"median", Round3(Median(values))},
          {"mean", Round3(Mean(values))},
          {"max", static_cast<long long>(Max(values))}};
}

// The member pointer lets one helper serve any int field of RunResult; the values become doubles
// so that Median and Mean can take them.
std::vector<double> Column(const std::vector<RunResult>& runs, int RunResult::*field) {
  std::vector<double> out;
  out.reserve(runs.size());
  for (const RunResult& r : runs) out.push_back(r.*field);
  return out;
}

// Counts per level, with levels 0..5 always present.
std::map<int, int> PerLevel(const std::vector<RunResult>& runs, int RunResult::*field) {
  std::map<int, int> counts;
  for (int level = 0; level < kListedLevels; ++level) counts[level] = 0;
  for (const RunResult& r : runs) {
    // A negative field is left out, so the counts can add up to less than the number of runs. A
    // level above the listed ones gets its entry the first time a run shows it.
    if (r.*field >= 0) counts[r.*field] += 1;
  }
  return counts;
}

// The int-keyed map is walked in numeric order and ordered_json keeps insertion order, so "10"
// follows "9" instead of sorting as text after "1".
nlohmann::ordered_json LevelObject(const std::map<int, int>& counts) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& [level, n] : counts) out[std::to_string(level)] = n;
  return out;
}

struct Totals {
  long landings = 0;
  long perfect = 0;
  long coins = 0;
  int struck = 0;
  int unavoidable = 0;
  int maxStack = 0;
  int timeCap = 0;
  int fell = 0;
  int endedEarly = 0;  // lost at one of the first kEarlyBlocks blocks
  double simSeconds = 0;
  std::vector<double> strikingBlocks;
};

Totals Sum(const std::vector<RunResult>& runs) {
  Totals t;
  for (const RunResult& r : runs) {
    const bool lost = r.end == RunEnd::Struck || r.end == RunEnd::Fell;
    if (lost && r.stack < kEarlyBlocks) t.endedEarly += 1;
    t.landings += r.landings;
    t.perfect += r.perfect;
    t.coins += r.coins;
    t.simSeconds += r.simSeconds;
    if (r.end == RunEnd::Struck) {
      t.struck += 1;
      if (r.unavoidable) t.unavoidable += 1;
      t.strikingBlocks.push_back(r.strikingBlock);
    } else if (r.end == RunEnd::Fell) {
      t.fell += 1;
    } else if (r.end == RunEnd::MaxStack) {
      t.maxStack += 1;
    } else {
      t.timeCap += 1;
    }
  }
  return t;
}

// The format must hold exactly one conversion for a double. Text beyond 63 characters is cut off.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The leading carriage return makes each drawing overwrite the one before. The count is padded to
// the width of the total, and the trailing space wipes the last letter when the rate loses a
// digit, as from 10.0 to 9.9.
void DrawProgress(std::ostream& err, int done, int total, double elapsed) {
  // Integer division rounds down, so the bar is full only when done reaches total: 7 of 20 fills 7
  // * 30 / 20 = 10 cells. A total of 0 shows a full bar instead of dividing by zero.
  const int filled = total > 0 ? done * kBarWidth / total : kBarWidth;
  const double rate = elapsed > 0 ? done / elapsed : 0;
  char line[160];
  const int digits = static_cast<int>(std::to_string(total).size());
  std::snprintf(line, sizeof line, "\r%*d/%d [%s%s] %.1f runs/s ", digits, done, total,
                std::string(filled, '#').c_str(), std::string(kBarWidth - filled, '.').c_str(),
                rate);
  err << line << std::flush;
}

// Landing-to-arrival waits per level (levels 0..5 always present).
std::map<int, std::vector<double>> GapsByLevel(const std::vector<RunResult>& runs) {
  std::map<int, std::vector<double>> out;
  // operator[] inserts an empty list, which is the whole purpose of this statement.
  for (int level = 0; level < kListedLevels; ++level) out[level];
  for (const RunResult& r : runs) {
    for (const DecisionGap& g : r.decisions) out[g.level].push_back(g.seconds);
  }
  return out;
}

// What a level asked of the runs: the landings tried there, how many failed, and the share of
// tries that failed (levels 0..5 always present).
struct LevelRisk {
  long landings = 0;
  int failures = 0;
  double perLanding() const { return Share(failures, double(landings) + failures); }
};

std::map<int, LevelRisk> RiskByLevel(const std::vector<RunResult>& runs) {
  std::map<int, LevelRisk> out;
  for (int level = 0; level < kListedLevels; ++level) out[level];
  for (const RunResult& r : runs) {
    for (size_t level = 0; level < r.landingsByLevel.size(); ++level) {
      out[static_cast<int>(level)].landings += r.landingsByLevel[level];
    }
    if (r.deathLevel >= 0) out[r.deathLevel].failures += 1;
  }
  return out;
}

// Capsules' worth of coins a run earns on average, as runs per capsule; 0 when none are earned.
double RunsPerCapsule(double meanCoins) {
  return meanCoins > 0 ? GachaUICtr::kPrice / meanCoins : 0;
}

std::vector<double> FirstArrivals(const std::vector<RunResult>& runs) {
  std::vector<double> out;
  for (const RunResult& r : runs) {
    // Runs with a negative value are left out, so they do not pull the median down.
    if (r.firstArrival >= 0) out.push_back(r.firstArrival);
  }
  return out;
}

}  // namespace

// The stack count at a landing doubles as the index of the next block, because arrivals counts
// from 0. With arrivals {2.0, 3.5}, a landing at 2.4 with stack 1 waits for arrivals[1], which is
// 1.1 s. A landing with stack 2 has no next block yet and is dropped.
std::vector<DecisionGap> DecisionGaps(const std::vector<Landing>& landings,
                                      const std::vector<double>& arrivals) {
  std::vector<DecisionGap> out;
  for (const Landing& landing : landings) {
    if (landing.stack < 0 || landing.stack >= static_cast<int>(arrivals.size())) continue;
    // A block that was already there when the character landed counts as a wait of 0, not a
    // negative one.
    out.push_back({landing.level, std::max(arrivals[landing.stack] - landing.time, 0.0)});
  }
  return out;
}

// The second number in statm is the resident size in pages, so it is scaled by the page size: 500
// pages of 4096 bytes give 2000 KiB. Where the file cannot be opened or parsed the result is 0.
long RssKiB() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  long pages = 0, resident = 0;
  const bool read = std::fscanf(statm, "%ld %ld", &pages, &resident) == 2;
  std::fclose(statm);
  return read ? resident * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// The kernel's high-water mark for the whole process, so it never falls from one run to the next.
long PeakRssKiB() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return usage.ru_maxrss;  // KiB on Linux
}

// True at 1, 2, 5, 10, 20, 50 and so on, and at the last run: a total of 30 gives 1, 2, 5, 10, 20
// and 30.
bool IsCheckpoint(int done, int total) {
  if (done == total) return true;
  for (long decade = 1; decade <= done; decade *= 10) {
    if (done == decade || done == 2 * decade || done == 5 * decade) return true;
  }
  return false;
}

std::vector<int> LandingsByLevel(const std::vector<Landing>& landings) {
  std::vector<int> out;
  int tried = 0;  // the level in force when the next landing was tried
  for (const Landing& landing : landings) {
    if (tried >= static_cast<int>(out.size())) out.resize(tried + 1, 0);
    out[tried] += 1;
    tried = std::max(landing.level, 0);
  }
  return out;
}

// Nearest rank, so the result is one of the values and never an interpolation. For five values p =
// 90 gives ceil(4.5) = 5, the largest. The clamp keeps p = 0 from producing rank 0, which would
// wrap around when 1 is subtracted.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const double rank = std::ceil(p / 100.0 * static_cast<double>(values.size()));
  const size_t index = static_cast<size_t>(std::clamp(rank, 1.0, double(values.size()))) - 1;
  return values[index];
}

// Every step can be undone (the multipliers are odd and unsigned overflow wraps), so different
// inputs always give different outputs, even for neighbouring numbers.
std::uint64_t SplitMix64(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// The mix is one to one, so no two runs of a batch share a seed. Only the sum matters: run 3 of
// seed 10 is the same game seed as run 0 of seed 13.
std::uint64_t RunSeed(std::uint64_t seed, int index) {
  return SplitMix64(seed + static_cast<std::uint64_t>(index));
}

// One more round of the mix, so the bot's noise never shares the game's sequence.
std::uint64_t BotSeed(std::uint64_t seed, int index) {
  return SplitMix64(RunSeed(seed, index));
}

std::string CauseText(const RunResult& run) {
  switch (run.end) {
    case RunEnd::Struck:
      return "struck by block " + std::to_string(run.strikingBlock);
    case RunEnd::Fell:
      return "fell off the tower";
    case RunEnd::MaxStack:
      return "max stack";
    case RunEnd::TimeCap:
      break;
  }
  return "time cap";
}

RunResult SimulateRun(const SimOptions& options, int index) {
  RunResult result;
  result.seed = RunSeed(options.seed, index);
  std::unique_ptr<Bot> bot = MakeBot(options.bot, BotSeed(options.seed, index));
  if (!bot) {
    throw std::invalid_argument("SIM: unknown bot \"" + options.bot + "\" (perfect or casual)");
  }

  SessionOptions session;
  session.dataDir = options.dataDir;
  session.seed = result.seed;
  session.language = "en";
  GameSession game(session, options.data ? options.data : LoadSharedGameData(session.dataDir));
  engine::Application& app = game.app();
  if (BlockManager* blocks = BlockManager::Instance(); blocks && options.rebaseBlocks) {
    blocks->rebaseBlocks = *options.rebaseBlocks;
  }

  while (StateNow() != GameState::Prepare) {
    if (app.time().realtimeSinceStartup() > kPrepareTimeout) {
      throw std::runtime_error("SIM: the game did not reach Prepare");
    }
    app.StepFrame();
  }

  // Class-level events belong to this application, so the subscription goes with it.
  double lastLanding = app.time().time();
  std::vector<Landing> landings;
  std::vector<double> arrivals;  // by block number
  const engine::ObservableInt& stack = PlayerController::PlayerStackProperty();
  const engine::SubscriptionId landed = PlayerController::PlayerLandBlockCall().Subscribe([&] {
    lastLanding = app.time().time();
    landings.push_back({lastLanding, stack.Value(), LevelNow()});
    result.landings += 1;
    const BlockManager* blocks = BlockManager::Instance();
    if (blocks && blocks->justCount > 0) result.perfect += 1;
    result.level = std::max(result.level, LevelNow());
  });

  const int coinsAtStart = CoinsNow();
  const double start = app.time().realtimeSinceStartup();
  const double playStart = app.time().time();
  GameManager::Required().StartGame();
  for (;;) {
    if (StateNow() == GameState::GameOver) {
      result.deathLevel = LevelNow();
      if (FellOffTheTower(app)) {
        result.end = RunEnd::Fell;
        break;
      }
      result.strikingBlock = stack.Value() + 1;
      result.end = RunEnd::Struck;
      const BlockManager* blocks = BlockManager::Instance();
      if (const BlockProperties* striker = blocks ? StrikingBlock(*blocks) : nullptr) {
        result.strikeGap = ArrivalTime(app, *blocks, *striker) - lastLanding;
        result.unavoidable = result.strikeGap < ClearTime(app, *blocks);
      }
      break;
    }
    if (options.maxStack && stack.Value() >= *options.maxStack) {
      result.end = RunEnd::MaxStack;
      break;
    }
    if (app.time().realtimeSinceStartup() - start >= options.timeCapSeconds) {
      result.end = RunEnd::TimeCap;
      break;
    }
    bot->BeforeFrame(app);
    app.StepFrame();
    // A new block: it reaches the character's side where it would come to rest, less the
    // reach, at its speed.
    const BlockManager* blocks = BlockManager::Instance();
    if (blocks && blocks->BlockCreateNum() > static_cast<int>(arrivals.size())) {
      const BlockProperties* block = blocks->activeBlock.get();
      const float speed = block ? block->GetBlockMovement()->speed : 0;
      arrivals.resize(blocks->BlockCreateNum(), blocks->LastRestTime());
      if (speed > 0) arrivals.back() -= blocks->ReachDistance(*block) / speed;
    }
  }
  PlayerController::PlayerLandBlockCall().Unsubscribe(landed);

  result.decisions = DecisionGaps(landings, arrivals);
  result.landingsByLevel = LandingsByLevel(landings);
  if (!arrivals.empty()) result.firstArrival = arrivals.front() - playStart;
  result.simSeconds = app.time().realtimeSinceStartup() - start;
  result.stack = stack.Value();
  result.level = std::max(result.level, LevelNow());
  result.coins = CoinsNow() - coinsAtStart;
  if (const BlockManager* blocks = BlockManager::Instance())
    result.baseBlocks = blocks->BaseBlocks();
  if (const ScoreManager* score = ScoreManager::Instance()) result.score = score->Score();
  return result;
}

SimReport Simulate(const SimOptions& given,
                   const std::function<void(const SimProgress&)>& progress) {
  // Designer data (tables, sprites, synthesised sounds) is read once and shared by every run.
  SimOptions options = given;
  // Must happen before any fork, so that the workers inherit the loaded data instead of each
  // reading it.
  if (!options.data) options.data = LoadSharedGameData(options.dataDir);
  SimReport report;
  const auto began = std::chrono::steady_clock::now();
#ifdef BLOCKHOP_SIM_JOBS
  // Workers are used only if at least two would have something to do; one job or one run stays in
  // this process.
  if (std::min(options.jobs, options.runs) > 1) {
    report = SimulateInWorkers(options, options.jobs, progress);
  }
#endif
  // Starts behind the runs already in the report. SimulateInWorkers returns all of them or throws,
  // so after it this loop does nothing; otherwise it begins at 0.
  for (int i = static_cast<int>(report.runs.size()); i < options.runs; ++i) {
    report.runs.push_back(SimulateRun(options, i));
    report.rssKiB.push_back(RssKiB());
    report.peakRssKiB.push_back(PeakRssKiB());
    if (progress) progress({i + 1, report.rssKiB.back(), report.peakRssKiB.back()});
  }
  // The clock started after the data was loaded, so the rates derived from this leave out loading
  // time but include starting the workers.
  report.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  return report;
}

nlohmann::ordered_json SummaryJson(const SimReport& report) {
  const std::vector<RunResult>& runs = report.runs;
  const Totals t = Sum(runs);
  const double wall = report.wallSeconds;

  nlohmann::ordered_json out;
  out["runs"] = runs.size();
  out["score"] = Spread(Column(runs, &RunResult::score));
  out["stack"] = Spread(Column(runs, &RunResult::stack));
  out["perfectShare"] = t.landings > 0 ? Round3(double(t.perfect) / double(t.landings)) : 0.0;
  out["landings"] = {{"total", t.landings}, {"perfect", t.perfect}};
  out["levels"] = LevelObject(PerLevel(runs, &RunResult::level));
  const double meanCoins = Mean(Column(runs, &RunResult::coins));
  out["coins"] = {{"mean", Round3(meanCoins)},
                  {"median", Round3(Median(Column(runs, &RunResult::coins)))},
                  {"total", t.coins},
                  {"capsulePrice", GachaUICtr::kPrice},
                  {"runsPerCapsule", Round3(RunsPerCapsule(meanCoins))}};
  out["endings"] = {
      {"struck", t.struck}, {"fell", t.fell}, {"maxStack", t.maxStack}, {"timeCap", t.timeCap}};
  nlohmann::ordered_json deaths;
  deaths["byLevel"] = LevelObject(PerLevel(runs, &RunResult::deathLevel));
  deaths["medianBlock"] = nullptr;
  if (!t.strikingBlocks.empty()) deaths["medianBlock"] = Round3(Median(t.strikingBlocks));
  deaths["unavoidable"] = t.unavoidable;
  deaths["early"] = {{"withinBlocks", kEarlyBlocks},
                     {"runs", t.endedEarly},
                     {"share", RoundTo(Share(t.endedEarly, double(runs.size())), 4)}};
  out["deaths"] = deaths;
  nlohmann::ordered_json risk = nlohmann::ordered_json::object();
  for (const auto& [level, r] : RiskByLevel(runs)) {
    risk[std::to_string(level)] = {{"landings", r.landings},
                                   {"failures", r.failures},
                                   {"perLanding", RoundTo(r.perLanding(), 6)}};
  }
  out["riskByLevel"] = risk;
  nlohmann::ordered_json pacing;
  const std::vector<double> first = FirstArrivals(runs);
  pacing["firstArrival"] = {{"median", Round3(Median(first))},
                            {"p90", Round3(Percentile(first, 90))}};
  nlohmann::ordered_json byLevel = nlohmann::ordered_json::object();
  for (const auto& [level, gaps] : GapsByLevel(runs)) {
    byLevel[std::to_string(level)] = {{"landings", gaps.size()},
                                      {"median", Round3(Median(gaps))},
                                      {"p90", Round3(Percentile(gaps, 90))}};
  }
  pacing["landingToNextArrival"] = byLevel;
  out["pacing"] = pacing;
  out["simSeconds"] = Round3(t.simSeconds);
  out["wallSeconds"] = Round3(wall);
  out["runsPerSecond"] = Round3(wall > 0 ? double(runs.size()) / wall : 0);
  out["simSecondsPerWallSecond"] = Round3(wall > 0 ? t.simSeconds / wall : 0);
  const int measured = static_cast<int>(std::min(report.rssKiB.size(), report.peakRssKiB.size()));
  nlohmann::ordered_json now = nlohmann::ordered_json::object();
  nlohmann::ordered_json peak = nlohmann::ordered_json::object();
  for (int done = 1; done <= measured; ++done) {
    if (!IsCheckpoint(done, measured)) continue;
    now[std::to_string(done)] = report.rssKiB[done - 1];
    peak[std::to_string(done)] = report.peakRssKiB[done - 1];
  }
  out["memory"] = {{"peakRssKiB", measured > 0 ? report.peakRssKiB[measured - 1] : 0},
                   {"rssKiBAfterRuns", now},
                   {"peakRssKiBAfterRuns", peak}};
  nlohmann::ordered_json perRun = nlohmann::ordered_json::array();
  for (const RunResult& r : runs) {
    perRun.push_back(
        {{"seed", r.seed},
         {"score", r.score},
         {"stack", r.stack},
         {"level", r.level},
         {"perfect", r.perfect},
         {"landings", r.landings},
         {"coins", r.coins},
         {"cause", CauseText(r)},
         {"unavoidable", r.unavoidable},
         {"strikeGap", r.strikingBlock > 0 ? nlohmann::ordered_json(Round3(r.strikeGap))
                                           : nlohmann::ordered_json()}});
  }
  out["perRun"] = perRun;
  return out;
}

std::string SummaryText(const SimReport& report) {
  const std::vector<RunResult>& runs = report.runs;
  const Totals t = Sum(runs);
  const double wall = report.wallSeconds;
  std::string s;
  auto line = [&s](const std::string& label, const std::string& value) {
    char head[32];
    std::snprintf(head, sizeof head, "%-22s", label.c_str());
    s += head + value + "\n";
  };
  auto spread = [&](const char* label, int RunResult::*field) {
    const std::vector<double> v = Column(runs, field);
    char text[96];
    std::snprintf(text, sizeof text, "%10.1f %10.1f %10.0f", Median(v), Mean(v), Max(v));
    line(label, text);
  };
  auto perLevel = [](const std::map<int, int>& counts) {
    std::string text;
    for (const auto& [level, n] : counts) {
      char cell[32];
      std::snprintf(cell, sizeof cell, "%s%d: %-5d", text.empty() ? "" : " ", level, n);
      text += cell;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  };

  line("runs", std::to_string(runs.size()));
  line("", "    median       mean        max");
  spread("score", &RunResult::score);
  spread("stack", &RunResult::stack);
  line("perfect landings", Format("%.1f %%", t.landings ? 100.0 * t.perfect / t.landings : 0) +
                               " (" + std::to_string(t.perfect) + " of " +
                               std::to_string(t.landings) + ")");
  line("level reached", perLevel(PerLevel(runs, &RunResult::level)));
  const double meanCoins = Mean(Column(runs, &RunResult::coins));
  line("coins earned", Format("mean %.1f", meanCoins) +
                           Format(", median %.1f", Median(Column(runs, &RunResult::coins))) +
                           ", total " + std::to_string(t.coins));
  line("runs per capsule", meanCoins > 0
                               ? Format("%.1f", RunsPerCapsule(meanCoins)) + " (" +
                                     std::to_string(GachaUICtr::kPrice) + " coins a capsule)"
                               : std::string("-"));
  line("endings", "struck " + std::to_string(t.struck) + ", fell " + std::to_string(t.fell) +
                      ", max stack " + std::to_string(t.maxStack) + ", time cap " +
                      std::to_string(t.timeCap));
  line("deaths by level", perLevel(PerLevel(runs, &RunResult::deathLevel)));
  line("median striking block",
       t.strikingBlocks.empty() ? std::string("-") : Format("%.1f", Median(t.strikingBlocks)));
  line("unavoidable deaths", std::to_string(t.unavoidable) + " of " + std::to_string(t.struck));
  line("lost by block " + std::to_string(kEarlyBlocks),
       Format("%.2f %%", 100 * Share(t.endedEarly, double(runs.size()))) + " of runs (" +
           std::to_string(t.endedEarly) + ")");
  line("risk per landing", "landings  failures       risk");
  for (const auto& [level, r] : RiskByLevel(runs)) {
    char text[96];
    std::snprintf(text, sizeof text, "%8ld %9d %8.3f %%", r.landings, r.failures,
                  100 * r.perLanding());
    line("  level " + std::to_string(level), text);
  }
  const std::vector<double> first = FirstArrivals(runs);
  line("start to first block",
       Format("median %.2f s", Median(first)) + Format(", p90 %.2f s", Percentile(first, 90)));
  line("landing to next block", "   median        p90   landings");
  for (const auto& [level, gaps] : GapsByLevel(runs)) {
    char text[96];
    std::snprintf(text, sizeof text, "%7.2f s  %7.2f s %10zu", Median(gaps), Percentile(gaps, 90),
                  gaps.size());
    line("  level " + std::to_string(level), text);
  }
  line("runs per second", Format("%.2f", wall > 0 ? runs.size() / wall : 0));
  line("sim s per wall s", Format("%.0f", wall > 0 ? t.simSeconds / wall : 0));
  return s;
}

// The report goes to `out`, while progress and error messages go to `err`, so the output can be
// piped. Returns 0 when the batch finished, 1 when a run failed and 2 for a bad argument; a
// DataError leaves as an exception.
int RunSimulator(const SimOptions& options, bool json, std::ostream& out, std::ostream& err,
                 bool errIsTerminal) {
  const auto began = std::chrono::steady_clock::now();
  // One interval in the past, so the first update is drawn without waiting.
  double lastDraw = -kRedrawSeconds;
  auto progress = [&](const SimProgress& p) {
    const int done = p.done;
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // Updates that come too soon are dropped, except the last one, or the bar could stop short of
    // full.
    if (done < options.runs && elapsed - lastDraw < kRedrawSeconds) return;
    lastDraw = elapsed;
    DrawProgress(err, done, options.runs, elapsed);
    if (done == options.runs) err << "\n" << std::flush;
  };
  // For output that is not a terminal: whole lines at the checkpoints instead of a bar that
  // redraws itself.
  auto logLine = [&](const SimProgress& p) {
    if (!IsCheckpoint(p.done, options.runs)) return;
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    err << "sim: " << p.done << "/" << options.runs << " runs, " << Format("%.1f", elapsed)
        << " s, RSS " << p.rssKiB << " KiB, peak RSS " << p.peakRssKiB << " KiB\n"
        << std::flush;
  };
  // Shows an empty bar at once, since the first update comes only when a run has finished.
  if (errIsTerminal) DrawProgress(err, 0, options.runs, 0);
  SimReport report;
  try {
    if (errIsTerminal) {
      report = Simulate(options, progress);
    } else if (options.logProgress) {
      report = Simulate(options, logLine);
    } else {
      report = Simulate(options);
    }
  } catch (const DataError&) {
    // This handler stands first so that neither of the later ones can turn the error into an exit
    // code.
    throw;  // the caller reports bad designer data
  } catch (const std::invalid_argument& e) {
    err << e.what() << "\n";
    return 2;
  } catch (const std::runtime_error& e) {
    err << e.what() << "\n";
    return 1;
  }
  // Reached only when the whole batch succeeded, so a failed one prints no partial report.
  if (json) {
    out << SummaryJson(report).dump() << "\n";
  } else {
    out << SummaryText(report);
  }
  out.flush();
  return 0;
}

}  // namespace game
