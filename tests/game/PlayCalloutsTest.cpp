// The words over play: the record moment (once per run, at the landing that first passes the best
// held when the run began, never with a best of 0, a continue included) and the perfect hint
// (once, in an early run after the tap hint, at the first landing that was not perfect; saved).
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "PhoneSession.h"
#include "SceneFixture.h"
#include "ScreenLayout.h"
#include "app/Bot.h"
#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "engine/SqliteSaveStore.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextSurfaces.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "play/CharaCtr.h"
#include "screens/PerfectHint.h"
#include "screens/RecordMoment.h"
#include "screens/TapHint.h"
#include "services/RatingRequester.h"

namespace game::testing {
namespace {

engine::GameObject& Callout(engine::Application& app, const char* name) {
  return *app.FindObject("MainCanvas")->FindChild("SafeArea")->FindChild(name);
}

// Landings are announced the way the character's contact handling does: points paid by the
// judgement first, then the landing call. Without a character no block ends the run meanwhile.
class CalloutFixture : public SceneFixture {
 protected:
  CalloutFixture() { WithoutCharacter(); }
  void Land(int points, bool perfect = false) {
    blocks().justCount = perfect ? blocks().justCount + 1 : 0;
    ScoreManager::Instance()->AddScore(points);
    PlayerController::CharaLandBlock();
  }
  void Continue() {
    game().GameOver();
    game().ContinueGame();
    game().StartGame();
  }
  bool WordShown() { return Callout(app(), "NewBestWord").IsActiveInHierarchy(); }
  RecordMoment& moment() { return *app().FindComponent<RecordMoment>(); }
  // A scene whose best score is `best`, in play.
  void PlayWithBest(int best) {
    Build();
    app().saveStore().SaveInt(ScoreManager::HIGHSCORE, best);
    app().LoadSceneNow("Game");
    StartPlaying();
  }
};

struct RecordCase {
  const char* name;
  int best;
  std::vector<int> points;  // paid at each landing
  int firesAt;              // the landing that brings the moment, -1 for none
};

const RecordCase kRecordCases[] = {
    {"PassingTheBest", 5, {2, 2, 2, 2}, 2},  {"ReachingItIsNotPassing", 4, {2, 2, 1, 1}, 2},
    {"FirstLandingPasses", 1, {2, 1, 1}, 0}, {"NeverWithABestOfZero", 0, {1, 1, 1}, -1},
    {"NotReached", 9, {2, 2, 2}, -1},
};

void PrintTo(const RecordCase& c, std::ostream* out) {
  *out << c.name;
}

class RecordMomentTest : public CalloutFixture, public ::testing::WithParamInterface<RecordCase> {};

// The moment comes at its landing only, and once: the best raised by the run does not move it.
TEST_P(RecordMomentTest, ComesOnceAtTheLandingThatPassesTheBest) {
  const RecordCase& c = GetParam();
  PlayWithBest(c.best);
  engine::Image& plate = *moment()._bestPlate.get();
  const engine::Color rest = plate.color;
  for (int i = 0; i < static_cast<int>(c.points.size()); ++i) {
    Land(c.points[i]);
    app().StepSeconds(0.1);
    EXPECT_EQ(WordShown(), i == c.firesAt) << "landing " << i;
    EXPECT_EQ(!(plate.color == rest), i == c.firesAt) << "the plate's flash, landing " << i;
    app().StepSeconds(2.5);  // the moment is over
    EXPECT_FALSE(WordShown()) << "landing " << i;
    EXPECT_TRUE(plate.color == rest) << "landing " << i;
    EXPECT_EQ(moment().HasFired(), c.firesAt >= 0 && i >= c.firesAt) << "landing " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Landings, RecordMomentTest, ::testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A continue keeps the run: a moment had before it does not come again, and one not yet had
// comes after it. A moment still on screen when play ends goes with it.
TEST_F(CalloutFixture, RecordMomentComesOnceAcrossAContinue) {
  PlayWithBest(3);
  Land(2);
  Land(2);
  ASSERT_TRUE(moment().HasFired());
  const engine::Image& plate = *moment()._bestPlate.get();
  const engine::Color rest = plate.color;
  app().StepSeconds(0.1);
  ASSERT_TRUE(WordShown());
  game().GameOver();  // the end of play ends the moment at once
  EXPECT_FALSE(WordShown());
  app().StepFrame();
  EXPECT_TRUE(plate.color == rest);
  game().ContinueGame();
  game().StartGame();
  Land(2);
  app().StepSeconds(0.1);
  EXPECT_FALSE(WordShown()) << "again after the continue";

  PlayWithBest(5);
  Land(2);
  Land(2);
  Continue();
  ASSERT_FALSE(moment().HasFired());
  Land(2);
  app().StepSeconds(0.1);
  EXPECT_TRUE(WordShown()) << "the best passed after the continue";
}

// With the real scene, the perfect bot and the real landings: the word first shows, and the
// fanfare starts, in the frame whose landing brings the score past the best, and once in the run.
TEST(RecordMomentPlayTest, ShowsInTheFrameTheScorePassesTheBest) {
  SessionOptions options;
  options.seed = 5;
  options.language = "en";
  GameSession session(options);
  engine::Application& app = session.app();
  app.saveStore().SaveInt(ScoreManager::HIGHSCORE, 5);
  app.LoadSceneNow(GameSession::kSceneName);
  app.StepSeconds(1);
  GameManager::Instance()->StartGame();
  const std::unique_ptr<Bot> bot = MakeBot("perfect", 5);
  engine::GameObject& word = Callout(app, "NewBestWord");
  const SoundPtr fanfare = app.FindComponent<RecordMoment>()->newBest;
  ASSERT_NE(fanfare, nullptr) << "no newBest effect in the sound bank";
  int showings = 0;
  int lastScore = 0;
  bool wasShown = false;
  for (int frame = 0; frame < 60 * 14; ++frame) {
    bot->BeforeFrame(app);
    app.StepFrame();
    const int score = ScoreManager::Instance()->Score();
    const bool shown = word.IsActiveInHierarchy();
    if (shown && !wasShown) {
      ++showings;
      EXPECT_EQ(fanfare->simultaneousPlayCount, 1) << "the fanfare does not sound";
      EXPECT_GT(score, 5);
      EXPECT_LE(lastScore, 5) << "the word came a landing late";
    }
    if (score > 5 && lastScore <= 5) {
      EXPECT_TRUE(shown) << "no word at the passing landing";
    }
    wasShown = shown;
    lastScore = score;
  }
  ASSERT_GT(lastScore, 5) << "the bot did not pass the best";
  EXPECT_EQ(showings, 1);
}

// The perfect hint.
class PerfectHintFixture : public CalloutFixture {
 protected:
  PerfectHint& hint() { return *app().FindComponent<PerfectHint>(); }
  bool HintShown() { return Callout(app(), "PerfectHint").IsActiveInHierarchy(); }
  bool Saved() { return app().saveStore().LoadBool(PerfectHint::kShownKey, false); }
  // A new scene in play after `tapRuns` counted tap-hint runs and `gamesPlayed` starts of play.
  void Play(int tapRuns, int gamesPlayed) {
    Build();
    PlayOn(tapRuns, gamesPlayed);
  }
  void PlayOn(int tapRuns, int gamesPlayed) {
    app().saveStore().SaveInt(TapHint::kRunsKey, tapRuns);
    app().saveStore().SaveInt(RatingRequester::GAMES_PLAYED_PPK, gamesPlayed);
    StartPlaying();
  }
};

struct HintCase {
  const char* name;
  int tapRuns;       // counted runs of the tap hint (3 is done)
  int runsLeft;      // early runs still to come after this one
  bool shownBefore;  // saved as shown
  bool perfect;      // the landing
  bool shows;
};

const HintCase kHintCases[] = {
    {"PlainLandingInAnEarlyRun", 3, 1, false, false, true},
    {"LastEarlyRun", 3, 0, false, false, true},
    {"PastTheEarlyRuns", 3, -1, false, false, false},
    {"TapHintNotDone", 2, 1, false, false, false},
    {"AlreadyShown", 3, 1, true, false, false},
    {"PerfectLanding", 3, 1, false, true, false},
};

void PrintTo(const HintCase& c, std::ostream* out) {
  *out << c.name;
}

class PerfectHintTest : public PerfectHintFixture,
                        public ::testing::WithParamInterface<HintCase> {};

TEST_P(PerfectHintTest, ShowsAtAPlainLandingOfAnEarlyRunAfterTheTapHint) {
  const HintCase& c = GetParam();
  Build();
  const int early = hint().earlyRuns;
  ASSERT_GT(early, 3);
  app().saveStore().SaveBool(PerfectHint::kShownKey, c.shownBefore);
  // The start of play is counted as it begins, so this run is number `early - runsLeft`.
  PlayOn(c.tapRuns, early - c.runsLeft - 1);
  EXPECT_FALSE(HintShown()) << "before any landing";
  Land(c.perfect ? 2 : 1, c.perfect);
  EXPECT_EQ(HintShown(), c.shows);
  EXPECT_EQ(Saved(), c.shows || c.shownBefore);
}

INSTANTIATE_TEST_SUITE_P(Runs, PerfectHintTest, ::testing::ValuesIn(kHintCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Shown, it goes at the next tap (not the one of its own frame), at a perfect landing or when
// its time is up, and never comes again in the run or a later one.
TEST_F(PerfectHintFixture, GoesAtATapAPerfectLandingOrItsTimeAndOnlyOnce) {
  enum class Dismiss { Tap, Perfect, Time };
  for (Dismiss dismiss : {Dismiss::Tap, Dismiss::Perfect, Dismiss::Time}) {
    SCOPED_TRACE(static_cast<int>(dismiss));
    Play(3, 4);
    PlayerController::isPlay() = true;  // the character is live, as at any landing
    Land(1);
    ASSERT_TRUE(HintShown());
    app().StepSeconds(0.5);
    ASSERT_TRUE(HintShown());
    switch (dismiss) {
      case Dismiss::Tap:
        Tap();
        break;
      case Dismiss::Perfect:
        Land(2, true);
        break;
      case Dismiss::Time:
        app().StepSeconds(hint().showSeconds - 0.5);
        break;
    }
    app().StepSeconds(0.5);  // its fade
    EXPECT_FALSE(HintShown());
    Land(1);
    EXPECT_FALSE(HintShown()) << "a second time in the run";
  }
}

// What it remembers is in the save file: a new start of the game on the same file does not show
// it again.
TEST_F(PerfectHintFixture, ShownOnceAcrossAReloadOfTheSave) {
  const std::filesystem::path save = std::filesystem::temp_directory_path() /
                                     ("blockhop-perfect-hint-" + std::to_string(getpid()) + ".db");
  std::filesystem::remove(save);
  makeSaveStore_ = [save] {
    std::string error;
    auto store = engine::SqliteSaveStore::Open(save.string(), error);
    EXPECT_TRUE(store) << error;
    return store;
  };
  Play(3, 4);
  Land(1);
  ASSERT_TRUE(HintShown());
  Play(3, 5);
  EXPECT_TRUE(Saved());
  Land(1);
  EXPECT_FALSE(HintShown());
  app_.reset();
  for (const char* extra : {"", "-wal", "-shm", "-journal"}) {
    std::filesystem::remove(save.string() + extra);
  }
}

// Both words fit their boxes in every language without being shrunk, on the smallest screen and
// the reference one, the hint at 18 px or more: drawn as the painter draws them, wrapped at the
// box's width.
TEST(PlayCalloutsFitTest, EveryLanguageFitsUnshrunkAtReadableSizes) {
  constexpr float kMinHintPixels = 18;
  const char* const languages[] = {"en", "ja", "fr", "de",      "it",     "ko",
                                   "pt", "es", "ru", "zh-Hant", "zh-Hans"};
  const engine::Screen screens[] = {{480, 800, {0, 0, 480, 800}}, {640, 1136, {0, 0, 640, 1136}}};
  ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  {
    engine::TextSurfaces surfaces;
    for (const engine::Screen& screen : screens) {
      for (const char* language : languages) {
        SessionOptions options;
        options.seed = 1;
        options.language = language;
        options.screen = screen;
        GameSession session(options);
        session.app().StepSeconds(0.5);
        for (const char* name : {"PerfectHint", "NewBestWord"}) {
          SCOPED_TRACE(std::string(name) + " " + language + " at " + std::to_string(screen.width));
          engine::GameObject& callout = Callout(session.app(), name);
          callout.SetActive(true);
          session.app().StepFrame();  // its caption takes the language's text as it starts
          const auto* label = callout.FindChild("Caption")->GetComponent<engine::Text>();
          ASSERT_NE(label, nullptr);
          ASSERT_FALSE(label->text.empty());
          const engine::UiPlacement place = engine::PlaceUi(label->gameObject());
          engine::TextStyle style{label->font, label->fontSize * place.pixelScale};
          if (std::string(name) == "PerfectHint") {
            EXPECT_GE(style.pixelSize, kMinHintPixels);
          }
          const engine::TextSurfaces::Ink ink =
              surfaces.Find(label->text, style, static_cast<int>(place.rect.width));
          ASSERT_GT(ink.layoutWidth, 0) << label->text;
          EXPECT_LE(ink.layoutWidth, place.rect.width) << label->text;
          EXPECT_LE(ink.layoutHeight, place.rect.height) << label->text;
        }
      }
    }
  }
  TTF_Quit();
}

// Both words at once, the most play ever shows, on four phone shapes: they overlap nothing (the
// score and the header included) and leave the character standing on the tower in sight.
TEST(PlayCalloutsLayoutTest, BothWordsKeepClearOfTheScoreAndTheTowerTop) {
  const Phone phones[] = {
      {"p480x800", {480, 800, {0, 0, 480, 800}}},
      {"p640x1136", {640, 1136, {0, 0, 640, 1136}}},
      {"p1080x2340_notch", {1080, 2340, {0, 80, 1080, 2200}}},
      {"p1536x2048", {1536, 2048, {0, 0, 1536, 2048}}},
  };
  for (const Phone& phone : phones) {
    SCOPED_TRACE(phone.name);
    // The tap hint, which has the same place, is done before the perfect hint can come.
    std::istringstream script("save HINT_TAP_RUNS 3\nwait 1\npress StartGame\nwait 1.2\n");
    std::ostringstream out, err;
    ScriptRunner runner(PhoneOptions(phone.screen), out, err);
    ASSERT_EQ(runner.Run(script), 0) << err.str();
    engine::Application& app = runner.session().app();
    for (const char* name : {"NewBestWord", "PerfectHint"}) {
      engine::GameObject& callout = Callout(app, name);
      callout.SetActive(true);
      callout.GetComponent<engine::CanvasGroup>()->alpha = 1;
    }
    app.StepFrame();
    std::vector<WorldMark> marks;
    const CharaCtr* chara = app.FindComponent<PlayerController>()->Chara();
    ASSERT_NE(chara, nullptr);
    ASSERT_TRUE(PlayerController::isPlay()) << "the character is not on the tower yet";
    const engine::Camera& camera = *engine::Camera::Main(app);
    for (const auto* sprite :
         chara->gameObject().GetComponentsInChildren<engine::SpriteRenderer>()) {
      if (!sprite->sprite) continue;
      const engine::Rect b = sprite->bounds();
      WorldMark mark{"character", {}};
      const engine::Vec3 corners[4] = {{b.x, b.y, 0},
                                       {b.x + b.width, b.y, 0},
                                       {b.x + b.width, b.y + b.height, 0},
                                       {b.x, b.y + b.height, 0}};
      for (int i = 0; i < 4; ++i) mark.corners[i] = camera.WorldToScreenPoint(corners[i]);
      marks.push_back(mark);
    }
    ASSERT_FALSE(marks.empty());
    const std::vector<LayoutElement> shown = ShownElements(app);
    int callouts = 0;
    for (const LayoutElement& e : shown) {
      if (e.name.find("NewBestWord") != std::string::npos ||
          e.name.find("PerfectHint") != std::string::npos) {
        ++callouts;
      }
    }
    EXPECT_GE(callouts, 2) << "the words are not among the shown elements";
    for (const std::string& fault : LayoutFaults(app, shown, marks)) ADD_FAILURE() << fault;
  }
}

}  // namespace
}  // namespace game::testing
