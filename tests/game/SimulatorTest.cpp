// The simulator: runs end for the right reason with the right counts, the same seed plays the
// same runs, the summary sums them up correctly, and `blockhop sim` parses and prints as told.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ParsedCommandLine.h"
#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/Simulator.h"
#include "scene/GameData.h"

namespace game {
namespace {

// Options shared by most tests here. The fixed seed makes failures repeatable, and the time cap
// keeps its default. A `maxStack` of nullopt leaves the stack uncapped, so the run then needs
// another end, such as a time cap.
SimOptions Options(const std::string& bot, int runs, std::optional<int> maxStack) {
  SimOptions o;
  o.bot = bot;
  o.runs = runs;
  o.seed = 7;
  o.maxStack = maxStack;
  return o;
}

TEST(SimulatorTest, PerfectBotStopsAtTheMaxStackWithEveryLandingCounted) {
  const SimReport report = Simulate(Options("perfect", 3, 5));
  ASSERT_EQ(report.runs.size(), 3u);
  std::set<std::uint64_t> seeds;
  for (const RunResult& r : report.runs) {
    EXPECT_EQ(r.end, RunEnd::MaxStack);
    EXPECT_EQ(r.stack, 5);
    EXPECT_EQ(r.landings, 5);
    EXPECT_GE(r.perfect, 1);
    EXPECT_LE(r.perfect, r.landings);
    EXPECT_GE(r.score, r.landings);  // at least a point a landing
    EXPECT_EQ(r.deathLevel, -1);
    EXPECT_EQ(r.strikingBlock, 0);
    EXPECT_GT(r.simSeconds, 0);
    EXPECT_EQ(r.landingsByLevel, std::vector<int>{5}) << "every landing tried at level 0";
    seeds.insert(r.seed);
  }
  EXPECT_EQ(seeds.size(), 3u) << "every run has a seed of its own";
}

TEST(SimulatorTest, CasualRunEndsStruckByTheBlockAboveTheStack) {
  const RunResult r = SimulateRun(Options("casual", 1, 400), 0);
  ASSERT_GT(r.strikingBlock, 0) << "ended by " << CauseText(r);
  EXPECT_EQ(r.strikingBlock, r.stack + 1);
  EXPECT_EQ(r.end, RunEnd::Struck);
  EXPECT_EQ(CauseText(r), "struck by block " + std::to_string(r.stack + 1));
  EXPECT_EQ(r.landings, r.stack);
  EXPECT_GE(r.deathLevel, 0);
  EXPECT_LE(r.deathLevel, r.level);
  int counted = 0;
  for (int n : r.landingsByLevel) counted += n;
  EXPECT_EQ(counted, r.landings);
  EXPECT_LE(r.landingsByLevel.size(), size_t(r.deathLevel) + 1) << "nothing tried above it";
}

// Every landing of the perfect bot is perfect: combos 1 to 7 score 2 points and later ones 3, so
// the score reaches 50 (level 1) at the 19th landing and 100 (level 2) 17 landings later. The
// landing that crosses a threshold was tried at the level below it.
TEST(SimulatorTest, LandingsCountAtTheLevelTheyWereTriedAt) {
  const RunResult r = SimulateRun(Options("perfect", 1, 40), 0);
  ASSERT_EQ(r.perfect, r.landings) << "the arithmetic holds for perfect landings only";
  EXPECT_EQ(r.landingsByLevel, (std::vector<int>{19, 17, 4}));

  struct Case {
    const char* name;
    std::vector<int> levelsAfter;  // the level each landing left
    std::vector<int> counted;
  };
  const std::vector<Case> cases = {
      {"no landing", {}, {}},
      {"one at level 0", {0}, {1}},
      {"the landing that raised the level", {0, 1, 1}, {2, 1}},
      {"a level passed over keeps its zero", {0, 2, 2, 3}, {2, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Landing> landings;
    for (int level : c.levelsAfter) landings.push_back({0, int(landings.size()) + 1, level});
    EXPECT_EQ(LandingsByLevel(landings), c.counted);
  }
}

// Fast, close blocks late in the run: in this run the character comes down on the very edge of a
// sliding block, slips off and falls past the tower (whose lower blocks have no physics), where
// no strike would ever end the run. The game ends it, and the simulator counts it as a fall.
TEST(SimulatorTest, ACharacterFallingOffTheTowerEndsTheRun) {
  auto data = std::make_shared<GameData>(*LoadSharedGameData(""));
  data->level.timePatterns[3] = {0.9f, 1.2f};
  data->level.timePatterns[4] = {0.7f, 0.9f};
  data->level.speedPatterns[3] = {2.4f, 8.0f};
  data->level.speedPatterns[4] = {7.0f, 9.0f};
  SimOptions o = Options("casual", 1, 400);
  o.seed = 1;
  o.data = data;
  o.timeCapSeconds = 600;  // without the fall, blocks would pile up above it until then
  const RunResult r = SimulateRun(o, 8117);  // one of 3 falls in 20 000 such runs of seed 1
  ASSERT_EQ(r.end, RunEnd::Fell) << CauseText(r) << " at stack " << r.stack;
  EXPECT_EQ(CauseText(r), "fell off the tower");
  EXPECT_EQ(r.strikingBlock, 0);
  EXPECT_EQ(r.deathLevel, r.level);
  EXPECT_LT(r.simSeconds, 600) << "ended when it fell, not at a cap";
}

TEST(SimulatorTest, TimeCapEndsARunThatGoesOn) {
  SimOptions o = Options("perfect", 1, std::nullopt);
  o.timeCapSeconds = 5;
  const RunResult r = SimulateRun(o, 8117);  // one of 3 falls in 20 000 such runs of seed 1
  EXPECT_EQ(r.end, RunEnd::TimeCap);
  EXPECT_GE(r.simSeconds, 5);
  EXPECT_LT(r.simSeconds, 5.2);
}

TEST(SimulatorTest, SameSeedPlaysTheSameRuns) {
  // The casual bot, so the bot's own noise has to repeat as well as the game's.
  const SimOptions o = Options("casual", 2, 12);
  // Both batches run in the same process, so state left behind by the first would show up as a
  // difference in the second.
  const SimReport first = Simulate(o);
  const SimReport again = Simulate(o);
  // Only the per-run part is compared, because the speed and memory figures of the summary change
  // from one batch to the next.
  EXPECT_EQ(SummaryJson(first)["perRun"], SummaryJson(again)["perRun"]);
  ASSERT_EQ(first.runs.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    // Compared exactly and straight from the results, so that rounding in the summary can't hide a
    // small drift.
    EXPECT_EQ(first.runs[i].simSeconds, again.runs[i].simSeconds) << "run " << i;
  }
}

// Blocks every 0.4 s at one speed reach the character as the one before comes to rest: without
// spacing even the perfect bot is struck, too soon after its landing for any jump, and the death
// is counted as unavoidable; with the spacing of the shipped table it stacks on.
TEST(SimulatorTest, ATightStreamStrikesUnavoidablyUnlessBlocksAreSpaced) {
  const std::shared_ptr<const GameData> shipped = LoadSharedGameData("");
  for (const bool spaced : {false, true}) {
    SCOPED_TRACE(spaced ? "spaced" : "as drawn");
    auto data = std::make_shared<GameData>(*shipped);
    for (TimePattern& row : data->level.timePatterns) row = {0.4f, 0.4f};
    for (SpeedPattern& row : data->level.speedPatterns) row = {3.0f, 3.0f};
    data->level.minArrivalGap = spaced ? shipped->level.minArrivalGap : 0;
    SimOptions o = Options("perfect", 1, 15);
    o.data = data;
    const RunResult r = SimulateRun(o, 8117);  // one of 3 falls in 20 000 such runs of seed 1
    if (spaced) {
      EXPECT_EQ(r.end, RunEnd::MaxStack);
      EXPECT_FALSE(r.unavoidable);
    } else {
      ASSERT_GT(r.strikingBlock, 0) << CauseText(r);
      EXPECT_TRUE(r.unavoidable) << "gap " << r.strikeGap;
      EXPECT_LT(r.strikeGap, 0.1);
    }
  }
}

// The world shifted down every few blocks plays the same run as a world never shifted: the same
// landings at the same moments, the same perfect landings, score and coins.
TEST(SimulatorTest, ShiftingTheWorldDownKeepsThePlayIdentical) {
  constexpr int kStack = 100;
  SimOptions o = Options("perfect", 1, kStack);
  // Zero means the world is never shifted, which gives the run to compare with; 7 shifts it in
  // steps of seven blocks.
  o.rebaseBlocks = 0;
  const RunResult still = SimulateRun(o, 0);
  o.rebaseBlocks = 7;
  const RunResult shifted = SimulateRun(o, 0);
  ASSERT_EQ(still.end, RunEnd::MaxStack);
  EXPECT_EQ(still.baseBlocks, 0);
  // 100 - 14 = 86, and the base moves in multiples of 7, so 91 or 98 passes while 84 means that
  // the shifting stopped too early.
  EXPECT_GE(shifted.baseBlocks, kStack - 2 * 7) << "the world was shifted all the way up";
  EXPECT_EQ(shifted.baseBlocks % 7, 0);
  EXPECT_EQ(shifted.end, still.end);
  EXPECT_EQ(shifted.stack, still.stack);
  EXPECT_EQ(shifted.perfect, still.perfect);
  EXPECT_EQ(shifted.score, still.score);
  EXPECT_EQ(shifted.coins, still.coins);
  // Exact equality on purpose: if moving the world changed a single landing by one frame, the
  // times would part from there on.
  EXPECT_EQ(shifted.simSeconds, still.simSeconds);
  ASSERT_EQ(shifted.decisions.size(), still.decisions.size());
  for (size_t i = 0; i < still.decisions.size(); ++i) {
    // Checked landing by landing, so a failure shows where the two runs first differ.
    EXPECT_EQ(shifted.decisions[i].seconds, still.decisions[i].seconds) << "landing " << i;
  }
}

// Memory is listed after 1, 2, 5, 10, 20, 50... runs and after the last.
TEST(SimulatorTest, MemoryCheckpointsFollowOneTwoFiveAndTheLastRun) {
  const std::vector<int> listed = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
  const std::vector<int> skipped = {3, 4, 6, 11, 25, 99, 150, 1001};
  for (int done : listed) EXPECT_TRUE(IsCheckpoint(done, 10000)) << done;
  for (int done : skipped) EXPECT_FALSE(IsCheckpoint(done, 10000)) << done;
  // 7 is not in the 1, 2, 5 series and counts only as the last of 7 runs; out of 8 it is skipped.
  EXPECT_TRUE(IsCheckpoint(7, 7)) << "the last run";
  EXPECT_FALSE(IsCheckpoint(7, 8));

  // Built by hand with three runs, so 1 and 2 are listed as checkpoints and 3 as the last run. The
  // current memory drops from 140 to 120 while the peak keeps rising, which tells the two lists
  // apart.
  SimReport report;
  report.runs.resize(3);
  report.rssKiB = {90, 140, 120};
  report.peakRssKiB = {100, 150, 160};
  const auto memory = SummaryJson(report)["memory"];
  // The overall peak is the last entry of the peak list, as each entry is the highest so far.
  EXPECT_EQ(memory["peakRssKiB"], 160);
  EXPECT_EQ(memory["rssKiBAfterRuns"], (nlohmann::ordered_json{{"1", 90}, {"2", 140}, {"3", 120}}));
  EXPECT_EQ(memory["peakRssKiBAfterRuns"],
            (nlohmann::ordered_json{{"1", 100}, {"2", 150}, {"3", 160}}));
  EXPECT_GT(RssKiB(), 0);
  EXPECT_GT(PeakRssKiB(), 0);
}

TEST(SimulatorTest, EachLandingPairsWithTheArrivalOfTheBlockAfterIt) {
  struct Case {
    const char* name;
    std::vector<Landing> landings;
    std::vector<double> arrivals;
    std::vector<std::pair<int, double>> gaps;  // level, seconds
  };
  // A landing gives its time, the stack after it and the level; the stack is also the index of the
  // next block's arrival. In the first case the landing at 1.0 pairs with arrivals[1] = 2.5, a gap
  // of 1.5, and the one at 3.0 with arrivals[2] = 4.2, a gap of 1.2. With no such arrival the
  // landing gives no gap. A block already there, 1.9 against 2.0, gives 0 and not -0.1.
  const std::vector<Case> cases = {
      {"two landings", {{1.0, 1, 0}, {3.0, 2, 1}}, {0.5, 2.5, 4.2}, {{0, 1.5}, {1, 1.2}}},
      {"the next block never came", {{1.0, 1, 0}}, {0.5}, {}},
      {"the next block already there", {{2.0, 1, 0}}, {0.5, 1.9}, {{0, 0.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<DecisionGap> gaps = DecisionGaps(c.landings, c.arrivals);
    ASSERT_EQ(gaps.size(), c.gaps.size());
    for (size_t i = 0; i < gaps.size(); ++i) {
      EXPECT_EQ(gaps[i].level, c.gaps[i].first);
      // Differences such as 4.2 - 3.0 are not exact in binary, hence the tolerance.
      EXPECT_NEAR(gaps[i].seconds, c.gaps[i].second, 1e-9);
    }
  }
  // The input need not be sorted, and the result is one of the values, not a blend: of ten values
  // the 90th percentile is the ninth, 9. An empty list gives 0.
  EXPECT_EQ(Percentile({5, 1, 4, 2, 3, 10, 9, 6, 8, 7}, 90), 9);
  EXPECT_EQ(Percentile({4}, 90), 4);
  EXPECT_EQ(Percentile({}, 90), 0);
}

// One wait and one speed for every block: the perfect bot lands each block the same way, so
// every landing leaves the same wait, shorter than the spawn interval, and the first block
// arrives after the first interval plus its slide.
TEST(SimulatorTest, AUniformStreamLeavesTheSameWaitAfterEveryLanding) {
  auto data = std::make_shared<GameData>(*LoadSharedGameData(""));
  constexpr float kWait = 2.0f, kSpeed = 2.5f;
  for (TimePattern& row : data->level.timePatterns) row = {kWait, kWait};
  for (SpeedPattern& row : data->level.speedPatterns) row = {kSpeed, kSpeed};
  data->level.minArrivalGap = 0;
  data->level.firstInterval = 1.0f;
  SimOptions o = Options("perfect", 1, 8);
  o.data = data;
  const RunResult r = SimulateRun(o, 8117);  // one of 3 falls in 20 000 such runs of seed 1
  ASSERT_EQ(r.end, RunEnd::MaxStack);
  ASSERT_GE(r.decisions.size(), 6u);
  const auto [low, high] = std::minmax_element(
      r.decisions.begin(), r.decisions.end(),
      [](const DecisionGap& a, const DecisionGap& b) { return a.seconds < b.seconds; });
  EXPECT_GT(low->seconds, kWait - 1.0);
  EXPECT_LT(high->seconds, kWait);
  EXPECT_LT(high->seconds - low->seconds, 0.06) << "the same wait, within frames";
  for (const DecisionGap& g : r.decisions) EXPECT_EQ(g.level, 0);
  EXPECT_GT(r.firstArrival, 1.0);
  EXPECT_LT(r.firstArrival, 1.0 + 5 / kSpeed);
  const auto pacing = SummaryJson({{r}, 1, {}, {}})["pacing"];
  EXPECT_EQ(pacing["landingToNextArrival"]["0"]["landings"], r.decisions.size());
  EXPECT_NEAR(pacing["landingToNextArrival"]["0"]["p90"].get<double>(), high->seconds, 2e-3);
}

// Game and bot draw from different seeds, so the bot's noise doesn't follow the game's own draws.
// As only the sum of seed and index counts, batches with neighbouring seeds share games: run 1 of
// seed 1 is run 0 of seed 2.
TEST(SimulatorTest, SeedsOfARunDifferForGameAndBotAndFromRunToRun) {
  EXPECT_NE(RunSeed(1, 0), BotSeed(1, 0));
  EXPECT_NE(RunSeed(1, 0), RunSeed(1, 1));
  EXPECT_EQ(RunSeed(1, 1), RunSeed(2, 0)) << "derived from seed + index";
  EXPECT_NE(SplitMix64(0), SplitMix64(1));
}

// Builds a result by hand. `deathLevel` decides how the run ended: 0 or more means struck by the
// block above the stack, -1 means stopped at the stack cap. Landings equal the stack, and each run
// lasts 10 simulated seconds.
RunResult Made(int score, int stack, int level, int perfect, int coins, int deathLevel) {
  RunResult r;
  r.seed = static_cast<std::uint64_t>(score);
  r.score = score;
  r.stack = stack;
  r.landings = stack;
  r.level = level;
  r.perfect = perfect;
  r.coins = coins;
  r.deathLevel = deathLevel;
  r.strikingBlock = deathLevel >= 0 ? stack + 1 : 0;
  r.end = deathLevel >= 0 ? RunEnd::Struck : RunEnd::MaxStack;
  r.simSeconds = 10;
  return r;
}

TEST(SimulatorTest, SummarySumsUpTheRuns) {
  SimReport report;
  // Three deaths and one capped run, out of order, so the medians come out right only if the
  // values are sorted first.
  report.runs = {Made(1, 1, 0, 0, 0, 0), Made(5, 4, 1, 2, 3, 1), Made(3, 2, 0, 1, 1, 0),
                 Made(10, 9, 2, 8, 4, -1)};
  report.runs[1].unavoidable = true;
  report.runs[1].strikeGap = 0.0504;
  report.wallSeconds = 2;
  const auto j = SummaryJson(report);

  EXPECT_EQ(j["runs"], 4);
  // The scores in order are 1, 3, 5, 10. With an even count the median is the mean of the middle
  // two, (3 + 5) / 2 = 4; the mean is 19 / 4 = 4.75.
  EXPECT_DOUBLE_EQ(j["score"]["median"].get<double>(), 4.0);
  EXPECT_DOUBLE_EQ(j["score"]["mean"].get<double>(), 4.75);
  EXPECT_EQ(j["score"]["max"], 10);
  EXPECT_DOUBLE_EQ(j["stack"]["median"].get<double>(), 3.0);
  // 11 / 16 = 0.6875, rounded to three decimals.
  EXPECT_DOUBLE_EQ(j["perfectShare"].get<double>(), 0.688);  // 11 of 16
  // Levels that no run reached are still listed, with 0, so the set of keys stays the same for any
  // batch.
  EXPECT_EQ(j["levels"], nlohmann::ordered_json::parse(R"({"0":2,"1":1,"2":1,"3":0,"4":0,"5":0})"));
  EXPECT_DOUBLE_EQ(j["coins"]["mean"].get<double>(), 2.0);
  EXPECT_EQ(j["coins"]["total"], 8);
  EXPECT_EQ(j["deaths"]["byLevel"],
            nlohmann::ordered_json::parse(R"({"0":2,"1":1,"2":0,"3":0,"4":0,"5":0})"));
  EXPECT_DOUBLE_EQ(j["deaths"]["medianBlock"].get<double>(), 3.0);  // blocks 2, 3 and 5
  EXPECT_EQ(j["endings"]["struck"], 3);
  EXPECT_EQ(j["deaths"]["unavoidable"], 1);
  EXPECT_EQ(j["perRun"][1]["unavoidable"], true);
  EXPECT_EQ(j["perRun"][0]["unavoidable"], false);
  // 0.0504 set above, rounded to three decimals.
  EXPECT_DOUBLE_EQ(j["perRun"][1]["strikeGap"].get<double>(), 0.05);
  EXPECT_TRUE(j["perRun"][3]["strikeGap"].is_null()) << "no death, no gap";
  EXPECT_EQ(j["endings"]["maxStack"], 1);
  EXPECT_DOUBLE_EQ(j["runsPerSecond"].get<double>(), 2.0);
  // Four runs of 10 s make 40 simulated seconds, played in 2 s of wall time.
  EXPECT_DOUBLE_EQ(j["simSecondsPerWallSecond"].get<double>(), 20.0);
  ASSERT_EQ(j["perRun"].size(), 4u);
  for (const char* key :
       {"seed", "score", "stack", "level", "perfect", "landings", "coins", "cause"}) {
    EXPECT_TRUE(j["perRun"][1].contains(key)) << key;
  }
  EXPECT_EQ(j["perRun"][1]["cause"], "struck by block 5");

  const std::string text = SummaryText(report);
  // The text rounds to one decimal, so the mean of 4.75 reads 4.8. The spaces in the last part
  // belong to the column layout, and changing the widths breaks this check.
  for (const char* part : {"score", "4.0", "4.8", "68.8 %", "total 8", "median striking block",
                           "unavoidable deaths    1 of 3"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  }
}

// Six runs whose figures are worked out by hand: the risk at a level is its failures over its
// tries (landings plus failures); a run struck by block 10 ended early, by block 11 not; a fall
// off the tower is lost like a strike; a run that stopped at the max stack adds landings but no
// failure.
TEST(SimulatorTest, SummaryGivesTheRiskPerLevelEarlyEndsAndCoinsPerRun) {
  struct Given {
    std::vector<int> landingsByLevel;
    int deathLevel;  // -1: stopped at the max stack
    int coins;
    bool fell = false;
  };
  const std::vector<Given> given = {{{3}, 0, 0},  {{20, 5}, 1, 4},   {{9}, 0, 1},
                                    {{10}, 0, 2}, {{17, 8}, -1, 13}, {{4, 2}, 1, 0, true}};
  SimReport report;
  for (const Given& g : given) {
    int stack = 0;
    for (int n : g.landingsByLevel) stack += n;
    RunResult r = Made(stack, stack, int(g.landingsByLevel.size()) - 1, 0, g.coins, g.deathLevel);
    r.landingsByLevel = g.landingsByLevel;
    if (g.fell) {
      r.end = RunEnd::Fell;
      r.strikingBlock = 0;
    }
    report.runs.push_back(r);
  }
  const auto j = SummaryJson(report);
  const auto& risk = j["riskByLevel"];
  EXPECT_EQ(risk["0"]["landings"], 63);
  EXPECT_EQ(risk["0"]["failures"], 3);
  EXPECT_DOUBLE_EQ(risk["0"]["perLanding"].get<double>(), 0.045455);  // 3 of 66
  EXPECT_EQ(risk["1"]["landings"], 15);
  EXPECT_EQ(risk["1"]["failures"], 2);
  EXPECT_DOUBLE_EQ(risk["1"]["perLanding"].get<double>(), 0.117647);  // 2 of 17
  EXPECT_EQ(risk["5"],
            nlohmann::ordered_json::parse(R"({"landings":0,"failures":0,"perLanding":0})"))
      << "a level no run reached is listed, without a division by zero";
  EXPECT_EQ(j["deaths"]["early"],
            nlohmann::ordered_json::parse(R"({"withinBlocks":10,"runs":3,"share":0.5})"));
  EXPECT_EQ(j["endings"],
            nlohmann::ordered_json::parse(R"({"struck":4,"fell":1,"maxStack":1,"timeCap":0})"));
  EXPECT_EQ(j["perRun"][5]["cause"], "fell off the tower");
  EXPECT_EQ(j["deaths"]["unavoidable"], 0);
  EXPECT_NEAR(j["coins"]["mean"].get<double>(), 3.333, 1e-9);
  EXPECT_DOUBLE_EQ(j["coins"]["median"].get<double>(), 1.5);
  EXPECT_EQ(j["coins"]["capsulePrice"], 100);
  EXPECT_DOUBLE_EQ(j["coins"]["runsPerCapsule"].get<double>(), 30.0);

  const std::string text = SummaryText(report);
  for (const char* part :
       {"mean 3.3, median 1.5, total 20", "runs per capsule      30.0",
        "struck 4, fell 1, max stack 1, time cap 0", "lost by block 10      50.00 % of runs (3)",
        "  level 0                   63         3    4.545 %",
        "  level 1                   15         2   11.765 %"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  }
}

TEST(SimulatorTest, EmptyReportHasNoMedianBlockAndNoDivisionByZero) {
  const auto j = SummaryJson(SimReport{});
  EXPECT_TRUE(j["deaths"]["medianBlock"].is_null());
  EXPECT_EQ(j["perfectShare"], 0.0);
  EXPECT_EQ(j["runsPerSecond"], 0.0);
  EXPECT_EQ(j["coins"]["runsPerCapsule"], 0.0);
  EXPECT_EQ(j["deaths"]["early"]["share"], 0.0);
}

TEST(SimulatorTest, CommandLineReadsTheSimSubcommandAndKeepsTheOtherOptions) {
  const ParsedCommandLine given = ParseArgs(
      {"sim", "--runs", "7", "--seed", "3", "--bot", "casual", "--max-stack", "4", "--json"});
  ASSERT_TRUE(given.ok);
  EXPECT_TRUE(given.cmd.sim);
  EXPECT_EQ(given.cmd.simOptions.runs, 7);
  EXPECT_EQ(given.cmd.simOptions.seed, 3u);
  EXPECT_EQ(given.cmd.simOptions.bot, "casual");
  EXPECT_EQ(given.cmd.simOptions.maxStack, 4);
  EXPECT_TRUE(std::isinf(given.cmd.simOptions.timeCapSeconds)) << "a stack cap lifts the time cap";
  EXPECT_TRUE(given.cmd.simJson);

  const ParsedCommandLine defaults = ParseArgs({"sim"});
  ASSERT_TRUE(defaults.ok);
  EXPECT_EQ(defaults.cmd.simOptions.runs, 100);
  EXPECT_EQ(defaults.cmd.simOptions.seed, 1u);
  EXPECT_EQ(defaults.cmd.simOptions.bot, "perfect");
  EXPECT_FALSE(defaults.cmd.simOptions.maxStack.has_value());
  EXPECT_EQ(defaults.cmd.simOptions.timeCapSeconds, 3 * 3600);
  EXPECT_FALSE(defaults.cmd.simOptions.rebaseBlocks.has_value()) << "the scene's own";
  EXPECT_EQ(ParseArgs({"sim", "--rebase-blocks", "0"}).cmd.simOptions.rebaseBlocks, 0);
  EXPECT_FALSE(defaults.cmd.simJson);

  const ParsedCommandLine script = ParseArgs({"--headless", "--script", "-", "--seed", "5"});
  ASSERT_TRUE(script.ok);
  EXPECT_FALSE(script.cmd.sim);
  EXPECT_EQ(script.cmd.session.seed, 5u);

  for (std::vector<std::string> bad : {std::vector<std::string>{"sim", "--bot", "lazy"},
                                       {"sim", "--runs", "0"},
                                       {"sim", "--max-stack", "-1"},
                                       {"sim", "--rebase-blocks", "-3"},
                                       {"sim", "--runs", "many"}}) {
    const ParsedCommandLine p = ParseArgs(bad);
    EXPECT_FALSE(p.ok) << bad[1] << " " << bad[2];
    EXPECT_NE(p.exitCode, 0);
  }
}

TEST(SimulatorTest, WindowAutoplayNamesABotAndLeavesTheSimulatorsOwn) {
  const ParsedCommandLine window = ParseArgs({"--autoplay", "perfect", "--seed", "5"});
  ASSERT_TRUE(window.ok);
  EXPECT_FALSE(window.cmd.sim);
  EXPECT_EQ(window.cmd.windowBot, "perfect");
  EXPECT_EQ(ParseArgs({}).cmd.windowBot, "");
  const ParsedCommandLine sim = ParseArgs({"sim", "--bot", "casual"});
  ASSERT_TRUE(sim.ok);
  EXPECT_EQ(sim.cmd.simOptions.bot, "casual");
  EXPECT_EQ(sim.cmd.windowBot, "");
  EXPECT_FALSE(ParseArgs({"--autoplay", "lazy"}).ok);
}

TEST(SimulatorTest, PrintsOneJsonLineAndAProgressBarOnlyOnATerminal) {
  const SimOptions o = Options("perfect", 2, 2);
  std::ostringstream out, err;
  EXPECT_EQ(RunSimulator(o, /*json=*/true, out, err, /*errIsTerminal=*/false), 0);
  const std::string line = out.str();
  ASSERT_FALSE(line.empty());
  // The first newline is also the last character, so scripts can read the output as a single JSON
  // line.
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line";
  const auto j = nlohmann::json::parse(line);
  EXPECT_EQ(j["runs"], 2);
  EXPECT_EQ(j["perRun"][0]["cause"], "max stack");
  EXPECT_TRUE(err.str().empty());

  std::ostringstream textOut, bar;
  EXPECT_EQ(RunSimulator(o, /*json=*/false, textOut, bar, /*errIsTerminal=*/true), 0);
  EXPECT_NE(bar.str().find("2/2 ["), std::string::npos) << bar.str();
  EXPECT_NE(bar.str().find("runs/s"), std::string::npos);
  // The bar redraws itself with carriage returns, which would spoil a summary redirected to a
  // file.
  EXPECT_EQ(textOut.str().find('\r'), std::string::npos) << "the bar stays off stdout";
  EXPECT_NE(textOut.str().find("max stack 2"), std::string::npos) << textOut.str();
}

// With workers too: the runs of all of them are counted, and the memory is theirs (the last
// line's peak is the summary's, not the parent's own).
TEST(SimulatorTest, LogsRunsTimeAndMemoryAtCheckpointsWithoutATerminal) {
  for (const int jobs : {1, 3}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    // A cap of one block keeps the runs short. Three runs give a checkpoint at each: 1, 2 and the
    // last.
    SimOptions o = Options("perfect", 3, 1);
    o.logProgress = true;
    o.jobs = jobs;
    std::ostringstream out, err;
    EXPECT_EQ(RunSimulator(o, /*json=*/true, out, err, /*errIsTerminal=*/false), 0);
    std::istringstream lines(err.str());
    std::vector<std::string> heads;
    std::string last;
    for (std::string line; std::getline(lines, line);) {
      EXPECT_NE(line.find(" KiB"), std::string::npos) << line;
      heads.push_back(line.substr(0, line.find(" runs")));
      last = line;
    }
    EXPECT_EQ(heads, (std::vector<std::string>{"sim: 1/3", "sim: 2/3", "sim: 3/3"}));
    // The last log line and the summary must agree on the peak, also when the runs were played in
    // worker processes.
    const long peak = nlohmann::json::parse(out.str())["memory"]["peakRssKiB"];
    EXPECT_NE(last.find("peak RSS " + std::to_string(peak) + " KiB"), std::string::npos) << last;
  }
}

TEST(SimulatorTest, UnknownBotIsAClearError) {
  // In one process, and from the workers, whose error comes back as the same one.
  for (const int jobs : {1, 3}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    SimOptions o = Options("lazy", 3, 1);
    o.jobs = jobs;
    std::ostringstream out, err;
    // The exit code is 2, and stdout stays empty so that no caller takes the failure for a
    // summary.
    EXPECT_EQ(RunSimulator(o, false, out, err, false), 2);
    EXPECT_NE(err.str().find("SIM: unknown bot \"lazy\""), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");
  }
}

}  // namespace
}  // namespace game
