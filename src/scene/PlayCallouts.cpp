#include "scene/PlayCallouts.h"

#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "scene/UiBuilders.h"
#include "screens/PerfectHint.h"
#include "screens/RecordMoment.h"
#include "screens/TapHint.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vec2;

// Everything a designer sets on the two callouts, in reference pixels and seconds.
struct CalloutLook {
  // The record word hangs from the top of the safe area just under the run's score, clear of
  // the tower below.
  Vec2 wordFromTop{0, -285};
  Vec2 wordSize{560, 100};
  float wordFont = 64;
  engine::Color wordColour = engine::Color::Hex(0xffd166);
  RecordMomentLook moment{.flashSeconds = 0.12f,
                          .flashes = 3,
                          .flashColour = engine::Color::Hex(0xf5a623),
                          .wordIn = 0.25f,
                          .wordHold = 1.2f,
                          .wordOut = 0.35f,
                          .wordPopFrom = 0.5f};
  // The perfect hint takes the tap hint's place in the upper middle, up to three lines on a plate.
  HintPlateLook hint{.position = {0, 100},
                     .plate = {600, 150},
                     .caption = {564, 130},
                     .font = 28,
                     .plateColour = {0.08f, 0.1f, 0.18f, 0.6f}};
  int earlyRuns = 12;  // starts of play since installation within which it may show
  float hintSeconds = 4;
  float hintFade = 0.2f;
};
const CalloutLook kLook;

void BuildRecordMoment(GameObject& safe, const GameData& data) {
  GameObject& word = safe.CreateChild("NewBestWord");
  Pin(word, {0.5f, 1}, kLook.wordFromTop, kLook.wordSize);
  word.AddComponent<engine::CanvasGroup>();
  engine::Text& text = AddCaption(word, "Caption", "new_best", {0, 0}, kLook.wordSize,
                                  kLook.wordFont, kLook.wordColour);
  text.shrinkToFit = true;

  auto& moment = safe.AddComponent<RecordMoment>();
  moment._word = &word;
  if (GameObject* header = safe.FindChild("GroupHeaderUI")) {
    if (GameObject* best = header->FindChild("Best")) {
      if (GameObject* plate = best->FindChild("Plate")) {
        moment._bestPlate = plate->GetComponent<engine::Image>();
      }
    }
  }
  if (auto it = data.sounds.find("newBest"); it != data.sounds.end()) {
    moment.newBest = std::make_shared<Sound>();
    moment.newBest->clip = it->second;
  }
  moment.look = kLook.moment;
}

void BuildPerfectHint(GameObject& safe, const GameData& data) {
  GameObject& hint =
      AddHintPlate(safe, "PerfectHint", "perfect_hint", kLook.hint, data.sprites.plate);

  auto& perfect = safe.AddComponent<PerfectHint>();
  perfect._hint = &hint;
  perfect._tapHint = safe.GetComponent<TapHint>();
  perfect.earlyRuns = kLook.earlyRuns;
  perfect.showSeconds = kLook.hintSeconds;
  perfect.fadeSeconds = kLook.hintFade;
}

}  // namespace

void BuildPlayCallouts(GameObject& safeArea, const GameData& data) {
  BuildRecordMoment(safeArea, data);
  BuildPerfectHint(safeArea, data);
}

}  // namespace game
