// Kills during the actions that move value between saved keys: a capsule draw (coins for a
// prize), the daily gift on the start screen and the beginner reward at a game over (a next-reward
// time for coins). The real game is killed with SIGKILL at a random moment inside the action, over
// and over on one save file; the next start must find the action whole or not at all, and every
// other value as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <thread>

#include "GameProcess.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

bool LongRun() {
  const char* flag = std::getenv("BLOCKHOP_LONG_TESTS");
  return flag && std::string(flag) == "1";
}

constexpr int kPrice = 100;          // a capsule
constexpr int kBeginnerCoins = 100;  // the first daily reward
const char* const kCurrentKeys[] = {"MRLO_CURRENT_CHARACTER", "MRLO_CURRENT_PARTS",
                                    "MRLO_CURRENT_BLOCK"};
const char* const kUnlockKeys[] = {"Character_Unlock", "Parts_Unlock", "Block_Unlock"};
constexpr const char* kCoins = "MRLO_COINS";
constexpr const char* kNextReward = "MRLO_NEXT_DAILY_REWARD_TIME";
constexpr const char* kGift = "BeginnerCoin";

int IntOr(const Json& store, const char* key, int otherwise) {
  return store.contains(key) ? store[key].get<int>() : otherwise;
}

// What the next start found of an action: nothing of it, all of it, or a fault (said in text).
struct Verdict {
  enum Kind { None, Whole, Fault } kind;
  std::string fault;
};

// The capsule: all currents were 0 before the draw, and item 0 is never a prize, so a draw
// shows as one current moved to its prize, whose flag is then set, paid with kPrice coins.
Verdict CheckDraw(const Json& before, const Json& after) {
  const int paid = IntOr(before, kCoins, 0) - IntOr(after, kCoins, 0);
  std::vector<int> moved;
  for (int c = 0; c < 3; ++c) {
    const int current = IntOr(after, kCurrentKeys[c], 0);
    const Json flags = after.value(kUnlockKeys[c], Json::object());
    if (current != 0 && flags.value(std::to_string(current), false) != true) {
      return {Verdict::Fault, std::string(kCurrentKeys[c]) + " is " + std::to_string(current) +
                                  ", which is not unlocked"};
    }
    if (current != IntOr(before, kCurrentKeys[c], 0)) moved.push_back(c);
    const Json had = before.value(kUnlockKeys[c], Json::object());
    for (const auto& [index, flag] : had.items()) {
      if (flag == true && flags.value(index, false) != true) {
        return {Verdict::Fault, std::string(kUnlockKeys[c]) + " lost the flag of " + index};
      }
    }
  }
  if (paid == 0 && moved.empty()) {
    for (const char* map : kUnlockKeys) {
      if (before.value(map, Json::object()) != after.value(map, Json::object())) {
        return {Verdict::Fault, std::string(map) + " changed without a paid draw"};
      }
    }
    return {Verdict::None, {}};
  }
  if (paid == kPrice && moved.size() == 1) return {Verdict::Whole, {}};
  return {Verdict::Fault, std::to_string(paid) + " coins paid and " + std::to_string(moved.size()) +
                              " current items moved"};
}

// A daily claim: the next-reward time moves on with its coins, and the beginner flag (when it
// was not set) with them; the beginner reward is exactly kBeginnerCoins.
Verdict CheckClaim(const Json& before, const Json& after) {
  const int gained = IntOr(after, kCoins, 0) - IntOr(before, kCoins, 0);
  const bool timeMoved = before.value(kNextReward, "") != after.value(kNextReward, "");
  const bool beginner = !before.value(kGift, false);
  const bool giftSet = beginner && after.value(kGift, false);
  std::string changed;
  if (gained != 0) changed += " coins (" + std::to_string(gained) + ")";
  if (timeMoved) changed += " the next-reward time";
  if (giftSet) changed += " the beginner flag";
  if (changed.empty()) return {Verdict::None, {}};
  const bool whole =
      timeMoved && gained > 0 && (!beginner || (giftSet && gained == kBeginnerCoins));
  if (whole) return {Verdict::Whole, {}};
  return {Verdict::Fault, "only part of the claim was saved:" + changed};
}

// One value-moving action as a script drives it.
struct Action {
  const char* name = "";
  std::string setup{};  // script lines before the scene's first frame: make the action possible
  std::string reach{};  // lines that bring the game to the action's button
  // When the button is not always offered: its `state` field, and the lines that try again.
  const char* offered = nullptr;
  std::string again{};
  std::string open{};               // lines from the offered button to the action's own
  std::string act{};                // the press and time enough for the whole action
  std::vector<std::string> keys{};  // the keys it may change
  Verdict (*check)(const Json& before, const Json& after) = nullptr;
};

// A button offered at random (half the game overs) is tried for in up to this many games.
constexpr int kMaxGames = 30;

const std::string kPastReward = "save MRLO_NEXT_DAILY_REWARD_TIME 2020-01-01T00:00:00\n";
const std::string kToGameOver = "wait 1\npress StartGame\nwait 14\n";

const Action kActions[] = {
    {.name = "capsule draw",
     .setup = "save MRLO_COINS 1000\nsave MRLO_CURRENT_CHARACTER 0\nsave MRLO_CURRENT_PARTS 0\n"
              "save MRLO_CURRENT_BLOCK 0\n",
     .reach = kToGameOver,
     .offered = "/gameOver/_itemGetBtn",
     .again = "press RestartGame\n" + kToGameOver,
     .open = "press Btn_GachaUI\nframes 2\n",
     .act = "press Btn_BoxOpenClose\nframes 2\n",
     .keys = {kCoins, kCurrentKeys[0], kCurrentKeys[1], kCurrentKeys[2], kUnlockKeys[0],
              kUnlockKeys[1], kUnlockKeys[2]},
     .check = CheckDraw},
    {.name = "daily gift on the start screen",
     .setup = "save BeginnerCoin true\n" + kPastReward,
     .reach = "wait 1\n",
     .act = "press Btn_DailyGift\nwait 8\n",
     .keys = {kCoins, kNextReward},
     .check = CheckClaim},
    {.name = "beginner reward at a game over",
     .setup = "save BeginnerCoin false\n" + kPastReward,
     .reach = kToGameOver,
     .act = "press Btn_DailyReward\nwait 4\n",
     .keys = {kCoins, kNextReward, kGift},
     .check = CheckClaim},
};

struct Tally {
  int runs = 0;
  int landed = 0;  // kills inside the action
  int late = 0;    // kills after the action was done and printed, not counted
  int none = 0, whole = 0;
  std::vector<std::string> faults;
};

// One chain of killed runs of one action on one save file.
class ActionChain {
 public:
  ActionChain(const Action& action, fs::path dir, fs::path data, uint64_t seed)
      : action_(action), dir_(std::move(dir)), data_(std::move(data)), random_(seed) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~ActionChain() { fs::remove_all(dir_); }

  // The first run does the action unkilled: it must come out whole, and it times the action,
  // so later kills can be spread over it (from its start to its own store line).
  void Calibrate() {
    GameProcess game(Options("calibrate"));
    std::optional<Json> before = Prepare(game, "calibrate");
    if (!before) return;
    const auto start = Clock::now();
    game.Send(action_.act + "store\n");
    const std::optional<std::string> line = game.ReadLine();
    span_ = Clock::now() - start;
    game.Quit();
    const Json after = line ? Json::parse(*line, nullptr, false) : Json();
    if (!after.is_object()) return Fault("calibrate: no store line after the action");
    const Verdict verdict = action_.check(*before, after);
    if (verdict.kind != Verdict::Whole) {
      Fault("calibrate: the unkilled action did not come out whole: " + verdict.fault);
    }
    calibrated_ = tally_.faults.empty();
    previous_.reset();
  }

  // One run: checks what the last kill left, prepares the action, kills the game during it.
  void Iterate() {
    const std::string name = "run" + std::to_string(++tally_.runs);
    GameProcess game(Options(name));
    std::optional<Json> before = Prepare(game, name);
    if (!before) return;
    game.Send(action_.act + "store\n");
    const auto spanUs = std::chrono::duration_cast<std::chrono::microseconds>(span_).count();
    std::this_thread::sleep_for(std::chrono::microseconds(random_() % (spanUs + 1)));
    const int status = game.Kill();
    if (!WIFSIGNALED(status)) return Fault(name + ": ended by itself: " + game.Errors());
    // A kill after the action's own store line still has its result checked at the next start.
    // The span follows the machine's speed: shorter after a late kill, longer after one inside.
    const bool late = game.ReadLine(std::chrono::milliseconds(0)).has_value();
    ++(late ? tally_.late : tally_.landed);
    span_ = late ? span_ * 4 / 5 : span_ * 21 / 20;
    previous_ = std::move(before);
  }

  // A last start that checks what the last kill left.
  Tally Finish() {
    GameProcess game(Options("check"));
    Absorb(game, "check");
    game.Quit();
    return tally_;
  }

  int Landed() const { return tally_.landed; }
  bool IsCalibrated() const { return calibrated_; }

 private:
  GameProcessOptions Options(const std::string& name) {
    return {.save = dir_ / "save.db",
            .data = data_,
            .errors = dir_ / (name + ".err"),
            .seed = random_() % 1000000};
  }

  void Fault(const std::string& what) {
    tally_.faults.push_back(std::string(action_.name) + " " + dir_.filename().string() + " " +
                            what);
  }

  // Reads the store at the start and judges the killed action before it; false on no line.
  bool Absorb(GameProcess& game, const std::string& name) {
    const std::optional<Json> found = game.Ask("store");
    if (!found) {
      Fault(name + ": no store line at the start: " + game.Errors());
      return false;
    }
    if (game.Errors().find("SAVE:") != std::string::npos) {
      Fault(name + ": reported " + game.Errors());
    }
    if (!previous_) return true;
    const Json& before = *previous_;
    for (const auto& [key, value] : before.items()) {
      const bool moves =
          std::find(action_.keys.begin(), action_.keys.end(), key) != action_.keys.end();
      if (!found->contains(key)) {
        Fault(name + ": " + key + " is gone");
      } else if (!moves && (*found)[key] != value) {
        Fault(name + ": " + key + " changed from " + value.dump() + " to " + (*found)[key].dump());
      }
    }
    const Verdict verdict = action_.check(before, *found);
    if (verdict.kind == Verdict::Fault) {
      Fault(name + ": " + verdict.fault);
    } else {
      ++(verdict.kind == Verdict::Whole ? tally_.whole : tally_.none);
    }
    return true;
  }

  // Starts the run: judges the last kill, then brings the game to the action and returns the
  // store just before it.
  std::optional<Json> Prepare(GameProcess& game, const std::string& name) {
    if (!game.IsStarted()) {
      Fault(name + ": cannot start the game");
      return std::nullopt;
    }
    if (!Absorb(game, name)) return std::nullopt;
    game.Send(action_.setup + action_.reach);
    for (int tries = 0; action_.offered; ++tries) {
      const std::optional<Json> state = game.Ask("state");
      if (!state) {
        Fault(name + ": no state line: " + game.Errors());
        return std::nullopt;
      }
      if (state->value(Json::json_pointer(action_.offered), false)) break;
      if (tries == kMaxGames) {
        Fault(name + ": the button was not offered in " + std::to_string(tries) + " games");
        return std::nullopt;
      }
      game.Send(action_.again);
    }
    game.Send(action_.open);
    std::optional<Json> before = game.Ask("store");
    if (!before) Fault(name + ": no store line before the action: " + game.Errors());
    return before;
  }

  const Action& action_;
  fs::path dir_;
  fs::path data_;
  std::mt19937_64 random_;
  Clock::duration span_{};
  bool calibrated_ = false;
  std::optional<Json> previous_;  // the store before the action the last run's kill cut short
  Tally tally_;
};

TEST(RewardKillTest, AKillDuringAValueMovingActionLeavesItWholeOrNotAtAll) {
  const int kills = LongRun() ? 500 : 24;  // per action
  constexpr int kChains = 2;               // per action; the machine is shared
  const fs::path root =
      fs::temp_directory_path() / ("blockhop-reward-kills-" + std::to_string(getpid()));
  fs::remove_all(root);
  const fs::path data = QuickData(root / "data");
  std::vector<Tally> tallies(std::size(kActions) * kChains);
  std::vector<std::thread> workers;
  for (size_t a = 0; a < std::size(kActions); ++a) {
    for (int c = 0; c < kChains; ++c) {
      workers.emplace_back([&, a, c] {
        const size_t slot = a * kChains + static_cast<size_t>(c);
        ActionChain chain(kActions[a], root / ("chain" + std::to_string(slot)), data, 500 + slot);
        chain.Calibrate();
        const int share = (kills - c + kChains - 1) / kChains;
        // Kills that land after the action are not counted.
        for (int run = 0; chain.IsCalibrated() && chain.Landed() < share && run < 4 * share;
             ++run) {
          chain.Iterate();
        }
        tallies[slot] = chain.Finish();
      });
    }
  }
  for (std::thread& worker : workers) worker.join();
  fs::remove_all(root);

  for (size_t a = 0; a < std::size(kActions); ++a) {
    Tally total;
    for (int c = 0; c < kChains; ++c) {
      const Tally& t = tallies[a * kChains + static_cast<size_t>(c)];
      total.runs += t.runs;
      total.landed += t.landed;
      total.late += t.late;
      total.none += t.none;
      total.whole += t.whole;
      total.faults.insert(total.faults.end(), t.faults.begin(), t.faults.end());
    }
    std::cout << kActions[a].name << ": " << total.runs << " runs, " << total.landed
              << " killed in the action (" << total.late << " kills came after it), found "
              << total.whole << " whole, " << total.none << " not done, " << total.faults.size()
              << " faults\n";
    for (const std::string& fault : total.faults) ADD_FAILURE() << fault;
    EXPECT_EQ(total.landed, kills) << kActions[a].name;
  }
}

}  // namespace
}  // namespace game::testing
