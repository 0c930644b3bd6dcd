// The background layers on the real scene: cloud and star layout and recycling, the stack
// milestones, the flier timer and flights, and the background part of the state dump.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "SceneFixture.h"
#include "app/StateDump.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "scenery/AirMultiObjCtr.h"
#include "scenery/AirObjBase.h"
#include "scenery/AnimComp.h"
#include "scenery/BGCtr.h"
#include "scenery/CloudCtr.h"
#include "scenery/ShowSpaceCtr.h"
#include "scenery/StarCtr.h"

namespace game::testing {
namespace {

using engine::Color;
using engine::Vec3;

// The accessors look their objects up afresh on every call, so they still work after a test has
// built the scene a second time.
class BackgroundTest : public SceneFixture {
 protected:
  // The scene in Prepare: the clouds are laid out and the stack is watched.
  void BuildPrepared() {
    // Without a character nothing here depends on play; the tests drive the background by setting
    // the stack count or calling its landing handler themselves.
    WithoutCharacter();
    Build();
    app().StepSeconds(0.6);
    // A failed ASSERT in a helper leaves the helper, not the test that called it.
    ASSERT_EQ(game().GetGameState(), GameState::Prepare);
  }
  // Dereferences the lookup without a check, so a scene must have been built first.
  BGCtr& bg() { return *app().FindComponent<BGCtr>(); }
  Color Sky() { return engine::Camera::Main(app())->backgroundColor; }
  // Writes the shared stack property that the background watches. Clouds, stars and grass are
  // expected to react within this call; sky slides need frames to run.
  void Stack(int n) { PlayerController::PlayerStackProperty().SetValue(n); }
  // The tower's top in world units. It is compared with world positions to tell when the lowest
  // cloud or star is due for recycling.
  float Top() { return blocks().BlockTotalHeight(); }
};

// The laid-out copies in field coordinates, lowest first.
template <class T>
std::vector<Vec3> LocalPositions(const std::vector<T*>& items) {
  // Returns copies, so a list taken before a landing still holds the old positions afterwards.
  std::vector<Vec3> out;
  for (const T* item : items) out.push_back(item->transform().localPosition());
  return out;
}

TEST_F(BackgroundTest, CloudsAlternateSidesAndClimbFromTheTemplate) {
  BuildPrepared();
  const std::vector<Vec3> clouds = LocalPositions(bg().Clouds());
  ASSERT_EQ(clouds.size(), 6u);
  // Reads the position of the cloud template itself, where the first cloud has to sit exactly; the
  // random offsets start with the second cloud.
  const Vec3 first = bg()._cloudCtr.Preview(app()).transform().localPosition();
  EXPECT_FLOAT_EQ(clouds[0].x, first.x);
  EXPECT_FLOAT_EQ(clouds[0].y, first.y);
  for (size_t i = 1; i < clouds.size(); ++i) {
    // For i = 1 the side is -1, so x must lie in -1.7 to -1.3; for i = 2 it is +1 and x must lie
    // in 1.3 to 1.7.
    const float side = i % 2 == 0 ? 1.0f : -1.0f;  // i counts from 0 here, the layout from 1
    EXPECT_GE(clouds[i].x * side, 1.3f) << i;
    EXPECT_LE(clouds[i].x * side, 1.7f) << i;
    // The gap bounds get a small tolerance because the heights are sums of float steps.
    EXPECT_GE(clouds[i].y - clouds[i - 1].y, 1.8f - 1e-5f) << i;
    EXPECT_LE(clouds[i].y - clouds[i - 1].y, 3.2f + 1e-5f) << i;
  }
}

// What one stack count does, seen 0.8 s later (a sky slide has finished by then).
struct Milestone {
  // The scene jumps straight to this count from its start, so effects of lower milestones are
  // absent from the expected values.
  int stack;
  BGCtr::FieldState field;
  int skyEntry;  // _bgAirColor entry the camera shows; -1 the panel's resting colour; -2 unchanged
  bool grass;
  size_t clouds;
  size_t stars;
};

// Joins the scene helpers with the table, so every row runs on a newly built scene.
class MilestoneTest : public BackgroundTest, public ::testing::WithParamInterface<Milestone> {};

TEST_P(MilestoneTest, StackCountChangesTheScenery) {
  const Milestone& m = GetParam();
  BuildPrepared();
  const Color start = Sky();
  // The resting colour and position are read before the stack changes, since a slide moves the
  // panel and may recolour it.
  const Color resting = bg()._backGroudAir->color;
  const Vec3 panelRest = bg()._backGroudAir->transform().localPosition();
  // If both colours were equal, a slide that ends on the resting colour could not be told from no
  // slide at all.
  ASSERT_NE(start, resting) << "the first slide would not show";
  Stack(m.stack);
  // Stops in the middle of a slide: the panel must already be more than one unit below its rest
  // while the camera keeps its old colour.
  app().StepSeconds(0.4);
  const bool slides = m.skyEntry != -2;
  EXPECT_EQ(bg()._backGroudAir->transform().localPosition().y < panelRest.y - 1, slides);
  EXPECT_EQ(Sky(), start) << "the colour changes only when the panel covers the view";
  // Brings the total to 0.85 s, by which time the colour has changed and the panel is back.
  app().StepSeconds(0.45);

  // Turns the table's code into a colour: at 70 the entry is 2, so _bgAirColor[2]; at 10 it is -1,
  // the panel's resting colour; at 9 it is -2, the colour from the start.
  const Color expected = m.skyEntry >= 0    ? bg()._bgAirColor[m.skyEntry]
                         : m.skyEntry == -1 ? resting
                                            : start;
  EXPECT_EQ(Sky(), expected);
  // The panel has to return to its rest, or the next slide would begin from the wrong height. Rows
  // without a slide must not have moved it.
  EXPECT_FLOAT_EQ(bg()._backGroudAir->transform().localPosition().y, panelRest.y);
  EXPECT_EQ(bg().CurrentFieldState(), m.field);
  // The reference turns false once the grass object is gone, which the table expects at 20.
  EXPECT_EQ(static_cast<bool>(bg()._backGroundGrass), m.grass);
  EXPECT_EQ(bg().Clouds().size(), m.clouds);
  EXPECT_EQ(bg().Stars().size(), m.stars);
}

// 9 and 209 are ordinary counts that must change nothing. 70 expects no stars because the jump
// skips 60, where they are made, and 120 leaves a single cloud.
INSTANTIATE_TEST_SUITE_P(Stack, MilestoneTest,
                         ::testing::Values(Milestone{9, BGCtr::FieldState::Cloud, -2, true, 6, 0},
                                           Milestone{10, BGCtr::FieldState::Cloud, -1, true, 6, 0},
                                           Milestone{20, BGCtr::FieldState::Cloud, -2, false, 6, 0},
                                           Milestone{60, BGCtr::FieldState::Cloud, -2, true, 6, 11},
                                           Milestone{70, BGCtr::FieldState::Star, 2, true, 6, 0},
                                           Milestone{120, BGCtr::FieldState::Cloud, -2, true, 1, 0},
                                           Milestone{200, BGCtr::FieldState::Cloud, 3, true, 6, 0},
                                           Milestone{209, BGCtr::FieldState::Cloud, -2, true, 6,
                                                     0}),
                         [](const auto& info) { return "At" + std::to_string(info.param.stack); });

TEST_F(BackgroundTest, StarsStartAboveTheHighestCloud) {
  BuildPrepared();
  // Clouds are listed lowest first, so the last one is the highest.
  const float highest = LocalPositions(bg().Clouds()).back().y;
  // No frame is stepped before the stars are read, so they have to be laid out while the property
  // notifies its watchers.
  Stack(60);
  const std::vector<Vec3> stars = LocalPositions(bg().Stars());
  ASSERT_EQ(stars.size(), 11u);
  // The stars start from one unit above the highest cloud. With gaps of 0.8 to 1.6 the first star
  // is 1.8 to 2.6 above that cloud, and each later one is measured from the star before it.
  float last = highest + 1.0f;
  for (const Vec3& star : stars) {
    EXPECT_GE(star.y - last, 0.8f - 1e-5f);
    EXPECT_LE(star.y - last, 1.6f + 1e-5f);
    EXPECT_LE(std::abs(star.x), 2.7f);
    last = star.y;
  }
}

// The first count of 210 or more ends the watch: a later milestone count does nothing.
TEST_F(BackgroundTest, WatchEndsAtTheFirstCountFrom210) {
  // Each pass needs its own scene, because the watch stays ended once 210 has been seen.
  for (const int last : {209, 210}) {
    BuildPrepared();
    const Color start = Sky();
    Stack(last);
    Stack(10);
    app().StepSeconds(0.9);
    // After 209 the count of 10 still slides the sky to a new colour; after 210 the same count
    // leaves it as it was. The 0.9 s covers a whole slide.
    EXPECT_EQ(Sky() != start, last == 209) << last;
  }
}

TEST_F(BackgroundTest, LandingScrollsTheFieldAndRecyclesTheLowestCloud) {
  BuildPrepared();
  engine::Transform& field = bg()._fieldTf->transform();
  int recycled = 0;
  for (int landing = 0; landing < 16; ++landing) {
    // The front of the list is the lowest cloud, the one considered for recycling.
    CloudCtr* old = bg().Clouds().front();
    // Heights are compared in field coordinates, which the scrolling does not change, so the gap
    // can still be checked after the landing.
    const float highest = LocalPositions(bg().Clouds()).back().y;
    const Vec3 before = old->transform().localPosition();
    // Worked out before the landing, because the scroll then moves the cloud's world position. A
    // cloud 6 units or more below the tower's top is due.
    const bool due = Top() - old->transform().position().y >= 6.0f;
    const float fieldY = field.localPosition().y;
    bg().PC_LandBlock();
    // Long enough for the scroll to finish; the field must end exactly one block height lower.
    app().StepSeconds(0.35);
    EXPECT_NEAR(field.localPosition().y, fieldY - kBlockHeight, 1e-4f);
    // Checks both directions: a due cloud must leave the front, and one that is not due must stay
    // there.
    EXPECT_EQ(bg().Clouds().front() != old, due) << landing;
    if (!due) continue;
    ++recycled;
    const Vec3 now = old->transform().localPosition();
    EXPECT_EQ(bg().Clouds().back(), old);
    // A recycled cloud keeps its x, and so its side; just its height is drawn anew, one ordinary
    // layout gap above the former highest.
    EXPECT_FLOAT_EQ(now.x, before.x);
    EXPECT_GE(now.y - highest, 1.8f - 1e-5f);
    EXPECT_LE(now.y - highest, 3.2f + 1e-5f);
  }
  // Landings without a due cloud skip the checks above, so this makes sure the recycling branch
  // really ran.
  EXPECT_GE(recycled, 2);
  // The count stays at six because the old cloud is moved to the back of the list, not replaced by
  // a new object.
  EXPECT_EQ(bg().Clouds().size(), 6u);
}

TEST_F(BackgroundTest, InTheStarFieldLandingsRecycleStarsNotClouds) {
  BuildPrepared();
  // 60 creates the stars and 70 switches to the star field. Going straight to 70 would leave the
  // star list empty, and the front() calls below need a star.
  Stack(60);
  Stack(70);
  const std::vector<Vec3> clouds = LocalPositions(bg().Clouds());
  // The allowed star tints, each lowering one component. They are compared exactly, so the
  // divisions must give the same floats as the scenery's own colours.
  const std::vector<Color> tints = {
      {80 / 255.0f, 1, 1, 1}, {1, 160 / 255.0f, 1, 1}, {1, 1, 80 / 255.0f, 1}};
  int recycled = 0;
  for (int landing = 0; landing < 40; ++landing) {
    StarCtr* old = bg().Stars().front();
    const float highest = LocalPositions(bg().Stars()).back().y;
    // Stars are due at 5 units below the top, one unit sooner than clouds.
    const bool due = Top() - old->transform().position().y >= 5.0f;
    bg().PC_LandBlock();
    app().StepSeconds(0.35);
    EXPECT_EQ(bg().Stars().front() != old, due) << landing;
    if (!due) continue;
    ++recycled;
    const Vec3 now = old->transform().localPosition();
    EXPECT_EQ(bg().Stars().back(), old);
    EXPECT_GE(now.y - highest, 0.8f - 1e-5f);
    EXPECT_LE(now.y - highest, 1.6f + 1e-5f);
    // Unlike a cloud, a recycled star may land at a new x, anywhere within 2.7 of the middle.
    EXPECT_LE(std::abs(now.x), 2.7f);
    EXPECT_NE(std::find(tints.begin(), tints.end(), old->StarImage->color), tints.end());
  }
  EXPECT_GE(recycled, 2);
  EXPECT_EQ(LocalPositions(bg().Clouds()).size(), clouds.size());
  for (size_t i = 0; i < clouds.size(); ++i) {
    // Field coordinates ignore the scroll, so any change here would mean that a landing had moved
    // a cloud.
    EXPECT_FLOAT_EQ(LocalPositions(bg().Clouds())[i].y, clouds[i].y) << "clouds stay put";
  }
}

// The band rule: a first draw equal to the last band is drawn again once, and the second is kept.
struct BandCase {
  int before;
  // Scripted results handed out in order in place of random draws.
  std::vector<int> draws;
  int chosen;
  // How many draws the rule may consume: 1 when the first differs from the last band, otherwise 2.
  size_t used;
};

class StarBandTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(StarBandTest, RepeatIsDrawnAgainOnce) {
  const BandCase& c = GetParam();
  size_t used = 0;
  // The counter moves on with each draw, and at() throws if the rule asks for more than the script
  // holds. With last band 0 and draws {0, 2}, the first repeats, the second gives 2, and used ends
  // at 2.
  const int chosen = BGCtr::ChooseStarArea(c.before, [&] { return c.draws.at(used++); });
  EXPECT_EQ(chosen, c.chosen);
  EXPECT_EQ(used, c.used);
}

// {0, 0} after 0 and {2, 2} after 2 show that a second repeat is kept and no third draw is made.
INSTANTIATE_TEST_SUITE_P(Draws, StarBandTest,
                         ::testing::Values(BandCase{0, {1}, 1, 1}, BandCase{0, {2}, 2, 1},
                                           BandCase{0, {0, 2}, 2, 2}, BandCase{0, {0, 0}, 0, 2},
                                           BandCase{1, {1, 0}, 0, 2}, BandCase{2, {2, 2}, 2, 2},
                                           BandCase{2, {0}, 0, 1}));

// Times (seconds after Playing) at which new fliers appear within `seconds`.
class FlierTimerTest : public BackgroundTest, public ::testing::WithParamInterface<bool> {};

// Polls every frame and notes the time at which each flier is first seen, so the result does not
// depend on how long a flier lives.
TEST_P(FlierTimerTest, FirstAfter13sThenEvery16sAndAContinueAddsNoTimer) {
  const bool withContinue = GetParam();
  BuildPrepared();
  game().StartGame();
  std::vector<engine::Ref<AirObjBase>> seen;
  std::vector<double> appeared;
  const double start = app().time().time();
  bool continued = false;
  // The window takes in the fliers at 13, 29 and 45 s and closes well before the next one at 61 s.
  while (app().time().time() - start < 46.5) {
    // The continue comes at 5 s, before the first flier. A second timer started by it would bring
    // extra fliers and break the count of three.
    if (withContinue && !continued && app().time().time() - start > 5) {
      continued = true;
      game().GameOver();
      game().ContinueGame();
      game().StartGame();
      ASSERT_EQ(GameManager::GameCount(), 1);
      ASSERT_EQ(game().GetGameState(), GameState::Playing);
    }
    for (AirObjBase* flier : app().FindComponents<AirObjBase>()) {
      // A stored reference no longer matches once its flier is destroyed, so a new flier at a
      // reused address is still counted as new.
      const bool known = std::any_of(seen.begin(), seen.end(),
                                     [&](const auto& ref) { return ref.get() == flier; });
      if (known) continue;
      seen.emplace_back(flier);
      appeared.push_back(app().time().time() - start);
    }
    app().StepFrame();
  }
  ASSERT_EQ(appeared.size(), 3u);
  // Expected at 13, 13 + 16 = 29 and 29 + 16 = 45; the tolerance allows for a few frames.
  EXPECT_NEAR(appeared[0], 13, 0.05);
  EXPECT_NEAR(appeared[1], 29, 0.05);
  EXPECT_NEAR(appeared[2], 45, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Playing, FlierTimerTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AfterContinue" : "Plain"; });

// One flight from one spawn point: where it starts, whether it is mirrored, where it ends.
struct Flight {
  const char* name;
  // Field x given to both spawn points, whichever one the flier's move type picks.
  float pointX;
  // Mirrored means an x scale of -1 instead of 1.
  bool mirrored;
};

class FlightTest : public BackgroundTest, public ::testing::WithParamInterface<Flight> {};

TEST_P(FlightTest, FlierStartsAtItsPointAndFliesToItsTarget) {
  const Flight& f = GetParam();
  BuildPrepared();
  BGCtr& b = bg();
  const auto tmpl = std::find_if(b._airObjList.begin(), b._airObjList.end(),
                                 [&](const auto& t) { return t.Name() == f.name; });
  ASSERT_NE(tmpl, b._airObjList.end());
  // One template in the list leaves the random choice a single outcome. The braces copy the
  // template before the list is replaced; the iterator must not be used afterwards.
  b._airObjList = {*tmpl};
  // Both lists are cut to one point with the wanted x, so the start is known for every move type;
  // the point keeps its height.
  for (auto* points : {&b._spownPointsTop, &b._spownPointsUnder}) {
    points->resize(1);
    engine::Transform& point = (*points)[0]->transform();
    point.SetLocalPosition({f.pointX, point.localPosition().y, 0});
  }
  game().StartGame();
  // Just past the first spawn at 13 s, so the flier has hardly moved.
  app().StepSeconds(13.05);
  std::vector<AirObjBase*> fliers = app().FindComponents<AirObjBase>();
  ASSERT_EQ(fliers.size(), 1u);
  // A reference rather than a raw pointer, because the loop below needs to notice when the flier
  // is destroyed.
  engine::Ref<AirObjBase> flier = fliers[0];
  const AirObjBase::MoveType type = flier->moveType;
  // Horizontal fliers start from the top points, vertical and diagonal ones from the points below.
  const engine::Transform& point =
      (type == AirObjBase::MoveType::Horizon ? b._spownPointsTop : b._spownPointsUnder)[0]
          ->transform();
  EXPECT_FLOAT_EQ(flier->transform().localScale().x, f.mirrored ? -1 : 1);
  // The flier's local position is compared, so the point's world position is converted into field
  // coordinates first.
  const Vec3 startLocal = b._fieldTf->transform().InverseTransformPoint(point.position());
  Vec3 last = flier->transform().localPosition();
  EXPECT_NEAR(last.x, startLocal.x, 0.2f);
  // Runs until the flier removes itself. The position is saved before each step, so the last value
  // is where it was one frame before it vanished.
  while (flier) {
    last = flier->transform().localPosition();
    app().StepFrame();
  }
  // Horizon crosses without rising, Vertical rises without crossing, and Diagonal does both.
  const bool rises = type != AirObjBase::MoveType::Horizon;
  const bool crosses = type != AirObjBase::MoveType::Vertical;
  // A crossing flight ends at the opposite x: a Plane from -3.7 ends near 3.7. One that does not
  // cross keeps its x.
  EXPECT_NEAR(last.x, crosses ? -f.pointX : f.pointX, 0.05f);
  EXPECT_NEAR(last.y, rises ? startLocal.y + 30 : startLocal.y, 0.5f);
}

// A Plane at 0 is mirrored like one from the left. The Balloon starts on the left too but stays
// unmirrored.
INSTANTIATE_TEST_SUITE_P(Spawn, FlightTest,
                         ::testing::Values(Flight{"Plane", -3.7f, true},
                                           Flight{"Plane", 3.7f, false}, Flight{"Plane", 0, true},
                                           Flight{"Balloon", -1.9f, false},
                                           Flight{"Comet", -1.9f, true},
                                           Flight{"Comet", 1.9f, false}),
                         [](const auto& info) {
                           // The index keeps test names unique; the Plane cases at -3.7 and 0
                           // would otherwise both be PlaneFromLeft.
                           return std::string(info.param.name) +
                                  (info.param.mirrored ? "FromLeft" : "FromRight") +
                                  std::to_string(info.index);
                         });

TEST_F(BackgroundTest, FlockKeepsAtLeastOneMemberAndHidesTheFirstOnes) {
  BuildPrepared();
  const auto tmpl = std::find_if(bg()._airObjList.begin(), bg()._airObjList.end(),
                                 [](const auto& t) { return t.Name() == "Birds"; });
  ASSERT_NE(tmpl, bg()._airObjList.end());
  std::set<int> hiddenCounts;
  for (int i = 0; i < 40; ++i) {
    // The cast to a reference throws if the Birds template is not a flock, which fails the test at
    // once.
    auto& flock = dynamic_cast<AirMultiObjCtr&>(app().Instantiate(*tmpl, bg()._fieldTf.get()));
    flock.Init();
    int hidden = 0;
    for (size_t m = 0; m < flock.ShowObjs.size(); ++m) {
      const bool shown = flock.ShowObjs[m]->activeSelf();
      if (!shown) ++hidden;
      // A hidden member m passes when hidden is already m + 1, meaning all before it are hidden
      // too. For hidden, shown, hidden the last has m = 2 and hidden = 2, so the check fails.
      EXPECT_EQ(shown, static_cast<int>(m) >= hidden) << "hidden members come first";
    }
    EXPECT_LT(hidden, static_cast<int>(flock.ShowObjs.size()));
    hiddenCounts.insert(hidden);
    // Each copy is removed again, so forty flocks do not pile up in the field.
    app().Destroy(flock.gameObject());
  }
  // More than one count over forty flocks shows that the number of hidden members varies.
  EXPECT_GT(hiddenCounts.size(), 1u);
}

TEST_F(BackgroundTest, AnimDestroyRemovesTheFlierAboveIt) {
  BuildPrepared();
  AirObjBase& flier = app().Instantiate(bg()._airObjList.at(0), bg()._fieldTf.get());
  engine::Ref<AirObjBase> ref = &flier;
  // The call is made on a component found by searching the flier's children, yet the whole flier
  // has to go.
  flier.gameObject().GetComponentInChildren<AnimComp>()->Anim_Destroy();
  // The destruction takes effect by the end of a frame, so one step is needed before the reference
  // is checked.
  app().StepFrame();
  EXPECT_FALSE(ref);
  // The field is the flier's parent and must survive, so the removal may not climb past the flier.
  EXPECT_TRUE(bg()._fieldTf);
}

TEST_F(BackgroundTest, SkyFrameFollowsAirColourWhileActive) {
  BuildPrepared();
  ShowSpaceCtr* frame = app().FindComponent<ShowSpaceCtr>();
  ASSERT_NE(frame, nullptr);
  const Color violet = Color::Hex(0x7744cc);
  // Raised by hand, with no slide and no frame; the frame's colour must follow within the call.
  BGCtr::AirColorChange().Raise(violet);
  EXPECT_EQ(frame->_frameSpr->color, violet);
  frame->gameObject().SetActive(false);
  BGCtr::AirColorChange().Raise(Color::White());
  // While inactive the frame ignores the event, so it keeps violet instead of turning white.
  EXPECT_EQ(frame->_frameSpr->color, violet);
}

TEST_F(BackgroundTest, StateDumpListsTheSceneryInWorldUnits) {
  BuildPrepared();
  // 60 makes the stars and 20 takes the grass away, so one dump shows both. Neither count slides
  // the sky, which keeps its opening colour.
  Stack(60);
  Stack(20);
  app().StepFrame();
  const nlohmann::ordered_json dump = DumpState(app())["background"];
  EXPECT_EQ(dump["fieldState"], "Cloud");
  EXPECT_EQ(dump["sky"], "#8FD3FF");
  EXPECT_EQ(dump["grass"], false);
  ASSERT_EQ(dump["clouds"].size(), 6u);
  ASSERT_EQ(dump["stars"].size(), 11u);
  // Entries from the middle of the lists also prove that the dump keeps the scenery's own order.
  const Vec3 cloud = bg().Clouds()[2]->transform().position();
  EXPECT_NEAR(dump["clouds"][2]["x"].get<double>(), cloud.x, 1e-4);
  EXPECT_NEAR(dump["clouds"][2]["y"].get<double>(), cloud.y, 1e-4);
  const Vec3 star = bg().Stars()[5]->transform().position();
  EXPECT_NEAR(dump["stars"][5]["y"].get<double>(), star.y, 1e-4);
  EXPECT_TRUE(dump["fliers"].empty());

  game().StartGame();
  app().StepSeconds(13.05);
  // The dump is a copy taken before play. Its six keys are fieldState, sky, grass, clouds, stars
  // and fliers.
  ASSERT_EQ(dump.size(), 6u);
  // A new dump is needed to see the flier that has appeared since.
  const nlohmann::ordered_json fliers = DumpState(app())["background"]["fliers"];
  ASSERT_EQ(fliers.size(), 1u);
  const AirObjBase* flier = app().FindComponent<AirObjBase>();
  EXPECT_EQ(fliers[0]["template"], flier->gameObject().name());
  // Indexed by the enum value, so the names must stand in the order of the MoveType values.
  const char* types[] = {"Horizon", "Vertical", "Diagonal"};
  EXPECT_EQ(fliers[0]["moveType"], types[static_cast<int>(flier->moveType)]);
  EXPECT_NEAR(fliers[0]["x"].get<double>(), flier->transform().position().x, 1e-4);
}

}  // namespace
}  // namespace game::testing
