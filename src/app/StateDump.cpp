#include "app/StateDump.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "collection/CharacterManager.h"
#include "collection/CharacterScroller.h"
#include "collection/GachaDirection.h"
#include "collection/GachaUICtr.h"
#include "collection/SelectItem.h"
#include "core/CoinManager.h"
#include "core/GameManager.h"
#include "core/ScoreManager.h"
#include "engine/Application.h"
#include "engine/audio/AudioDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/services/ScriptedServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "play/BlockManager.h"
#include "play/BlockMovement.h"
#include "play/CharaCtr.h"
#include "play/LevelManager.h"
#include "play/PlayerController.h"
#include "scenery/AirObjBase.h"
#include "scenery/BGCtr.h"
#include "scenery/CloudCtr.h"
#include "scenery/SoundManager.h"
#include "scenery/StarCtr.h"
#include "screens/CoinGetUICtr.h"
#include "screens/DailyRewardController.h"
#include "screens/GameOverUICtr.h"
#include "screens/LangManager.h"
#include "screens/RewardUIController.h"
#include "screens/UIManager.h"
#include "services/AdDisplayer.h"

namespace game {
namespace {

// Four decimals: enough to read positions and times, and stable to compare.
double Round(double v) {
  // For example 1.23456 becomes 12345.6, then 12346, then 1.2346. A tiny negative such as -0.00004
  // becomes -0.4 and rounds to -0.0, which compares equal to 0 and so takes the first branch
  // below.
  const double r = std::round(v * 10000.0) / 10000.0;
  return r == 0 ? 0 : r;  // no "-0"
}

// Lists the blocks from the bottom of the tower to the top, so a position in the array follows
// height and not the order in which the search found them.
nlohmann::ordered_json DumpBlocks(engine::Application& app) {
  std::vector<BlockProperties*> blocks = app.FindComponents<BlockProperties>();
  // A stable sort keeps blocks of equal height in the order the search returned them, so a tie
  // adds no reordering of its own between dumps.
  std::stable_sort(blocks.begin(), blocks.end(), [](BlockProperties* a, BlockProperties* b) {
    return a->transform().position().y < b->transform().position().y;
  });
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (BlockProperties* block : blocks) {
    const engine::Vec3 p = block->transform().position();
    // A block may have no mover; it is then reported as not moving. Each {"key", value} pair below
    // matters to the JSON library: a braced list made up only of such pairs becomes an object,
    // anything else an array.
    const BlockMovement* mover = block->GetBlockMovement();
    out.push_back({{"x", Round(p.x)},
                   {"y", Round(p.y)},
                   {"moving", mover && mover->ShouldMove()},
                   {"charaOn", block->CharaOn}});
  }
  return out;
}

// The character is reached through the player controller, so the result is null both when there is
// no controller and when the controller holds no character.
nlohmann::ordered_json DumpChara(engine::Application& app) {
  const PlayerController* player = app.FindComponent<PlayerController>();
  const CharaCtr* chara = player ? player->Chara() : nullptr;
  if (!chara) return nullptr;
  const engine::Vec3 p = chara->transform().position();
  return {{"x", Round(p.x)}, {"y", Round(p.y)}, {"isGround", chara->isGround()}};
}

// Takes the block manager DumpState has already looked up, which may be null and then gives an
// empty array.
nlohmann::ordered_json DumpMarkers(const BlockManager* blocks) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  if (!blocks) return out;
  for (const auto& ref : blocks->BlockEffectList) {
    const BlockEffect* marker = ref.get();
    // Empty references in the list are skipped, so the array can be shorter than BlockEffectList
    // and its positions need not match the list's.
    if (!marker) continue;
    const engine::Vec3 p = marker->transform().position();
    // The glow is read back from the sprite's shader property, the value held by the renderer; a
    // marker without a renderer reports 0.
    const engine::SpriteRenderer* sprite = marker->_spRdr.get();
    out.push_back({{"x", Round(p.x)},
                   {"y", Round(p.y)},
                   {"justNum", marker->JustNum},
                   {"glow", Round(sprite ? sprite->GetFloat(BlockEffect::shPropId) : 0)}});
  }
  return out;
}

// Gives the three chosen indices together, or a single null in place of the object when there is
// no character manager.
nlohmann::ordered_json DumpCurrent() {
  const CharacterManager* c = CharacterManager::Instance();
  if (!c) return nullptr;
  return {{"character", c->CurrentCharacterIndex()},
          {"parts", c->CurrentPartsIndex()},
          {"block", c->CurrentBlockIndex()}};
}

// Each screen group or panel of the screen manager by its field name: shown or not.
nlohmann::ordered_json DumpScreens(engine::Application& app) {
  const UIManager* ui = app.FindComponent<UIManager>();
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  // Without the screen manager the object stays empty, and the panels found by other routes
  // further down are left out as well.
  if (!ui) return out;
  // Three outcomes are kept apart here: true for active, false for assigned but inactive, and null
  // for a reference that is not set.
  auto shown = [](const engine::Ref<engine::GameObject>& o) {
    return o ? nlohmann::ordered_json(o->IsActiveInHierarchy()) : nlohmann::ordered_json(nullptr);
  };
  out["mainCanvas"] = shown(ui->mainCanvas);
  out["_groupStartUI"] = shown(ui->_groupStartUI);
  out["_groupHeaderUI"] = shown(ui->_groupHeaderUI);
  out["_groupGameOverUI"] = shown(ui->_groupGameOverUI);
  out["settingsUI"] = shown(ui->settingsUI);
  out["characterSelectionUI"] = shown(ui->characterSelectionUI);
  const GameOverUICtr* gameOver = app.FindComponent<GameOverUICtr>();
  out["_gachaUI"] = gameOver ? shown(gameOver->_gachaUI) : nlohmann::ordered_json(nullptr);
  // The coin panel is reached through the game-over screen, so it is null whenever that screen is
  // missing, even if such a panel exists elsewhere in the scene.
  const CoinGetUICtr* coinGet = gameOver ? gameOver->_coinGetUI.get() : nullptr;
  out["_coinGetUI"] = coinGet ? nlohmann::ordered_json(coinGet->gameObject().IsActiveInHierarchy())
                              : nlohmann::ordered_json(nullptr);
  const RewardUIController* reward = app.FindComponent<RewardUIController>();
  out["rewardUI"] = reward ? nlohmann::ordered_json(reward->gameObject().IsActiveInHierarchy())
                           : nlohmann::ordered_json(nullptr);
  return out;
}

// Unlike the lambda in DumpScreens, this folds an unset reference into false, for callers that
// only need to know whether something can be seen.
bool Shown(const engine::Ref<engine::GameObject>& o) {
  return o && o->IsActiveInHierarchy();
}

// The game-over screen's offers as the player sees them; the count-down digit or null.
nlohmann::ordered_json DumpGameOver(engine::Application& app) {
  const GameOverUICtr* screen = app.FindComponent<GameOverUICtr>();
  if (!screen) return nullptr;
  const engine::GameObject* daily = screen->_dailyRewardBtn.get();
  // The button component is looked for beneath the daily reward object. If either is missing,
  // dailyInteractable comes out false and not null.
  const engine::Button* button = daily ? daily->GetComponentInChildren<engine::Button>() : nullptr;
  const engine::Text* caption = screen->_dailyRewardText.get();
  const engine::Text* count = screen->_reStartCountText.get();
  // The caption is written even while its label is hidden, whereas the countdown is null unless
  // its label is active; a stale digit therefore never appears in the dump.
  return {{"_adsContinueBtn", Shown(screen->_adsContinueBtn)},
          {"_adsCoinBtn", Shown(screen->_adsCoinBtn)},
          {"_dailyRewardBtn", Shown(screen->_dailyRewardBtn)},
          {"_itemGetBtn", Shown(screen->_itemGetBtn)},
          {"dailyInteractable", button && button->interactable},
          {"dailyCaption", caption ? nlohmann::ordered_json(caption->text) : nullptr},
          {"countdown", count && count->gameObject().IsActiveInHierarchy()
                            ? nlohmann::ordered_json(count->text)
                            : nlohmann::ordered_json(nullptr)}};
}

// The coin reward screen: shown, the amount as displayed (null while hidden), its buttons.
nlohmann::ordered_json DumpCoinReward(engine::Application& app) {
  const CoinGetUICtr* screen = app.FindComponent<CoinGetUICtr>();
  if (!screen) return nullptr;
  const engine::Text* amount = screen->AmountText();
  // Visibility is judged on _coinNum while the words come from AmountText(), so both must be
  // present before an amount is written.
  const bool amountShown = Shown(screen->_coinNum);
  return {{"shown", screen->gameObject().IsActiveInHierarchy()},
          {"amount", amount && amountShown ? nlohmann::ordered_json(amount->text)
                                           : nlohmann::ordered_json(nullptr)},
          {"close", Shown(screen->_closeBtn)},
          {"double", Shown(screen->_adsMultiBtn)}};
}

// The daily reward timer: due or not, and whole seconds left (negative when overdue).
nlohmann::ordered_json DumpDaily() {
  const DailyRewardController* daily = DailyRewardController::Instance();
  if (!daily) return nullptr;
  // The cast drops a fraction toward zero: 1.9 s gives 1 and -0.9 s gives 0. A value of 0 can thus
  // fall on either side of the due time, and canReward is the field that settles it.
  const auto left = std::chrono::duration_cast<std::chrono::seconds>(daily->TimeUntilReward());
  return {{"canReward", daily->CanRewardNow()}, {"secondsUntil", left.count()}};
}

// The capsule panel: its button's state, which face shows, the new mark's alpha and the last
// draw; null when the scene has no panel.
nlohmann::ordered_json DumpCapsule(engine::Application& app) {
  const GachaUICtr* panel = app.FindComponent<GachaUICtr>();
  if (!panel) return nullptr;
  auto shown = [](const engine::GameObject* o) { return o && o->IsActiveInHierarchy(); };
  nlohmann::ordered_json face = nullptr;
  if (shown(panel->_btnOpen.get())) {
    face = "open";
  } else if (shown(panel->_btnClose.get())) {
    face = "close";
  }
  const engine::Image* mark = panel->_newMark.get();
  nlohmann::ordered_json prize = nullptr;
  if (const GachaDirection* direction = panel->_gachaDirection.get()) {
    if (const auto& p = direction->LastPrize()) {
      prize = {{"category", static_cast<int>(p->category)}, {"index", p->index}, {"new", p->isNew}};
    }
  }
  const engine::Text* name = panel->_prizeName.get();
  return {{"btnState", panel->State() == GachaUICtr::BtnState::Open ? "Open" : "Close"},
          {"button", shown(panel->_btn.get())},
          {"face", face},
          {"newMark", Round(mark ? mark->color.a : 0)},
          {"prize", prize},
          {"prizeName", name && shown(&name->gameObject()) ? nlohmann::ordered_json(name->text)
                                                           : nlohmann::ordered_json(nullptr)}};
}

// Reports the header texts as they are seen, with an empty object when there is no screen manager.
nlohmann::ordered_json DumpTexts(engine::Application& app) {
  const UIManager* ui = app.FindComponent<UIManager>();
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  if (!ui) return out;
  // A hidden label gives null just like an unset one, so the text left in an inactive label is not
  // mistaken for one on screen.
  auto text = [](const engine::Ref<engine::Text>& t) {
    if (!t) return nlohmann::ordered_json(nullptr);
    return t->gameObject().IsActiveInHierarchy() ? nlohmann::ordered_json(t->text)
                                                 : nlohmann::ordered_json(nullptr);
  };
  out["score"] = text(ui->score);
  out["bestScore"] = text(ui->bestScore);
  out["coinText"] = text(ui->coinText);
  return out;
}

// The language of the fixed texts: the chosen column, the font given to the managed labels
// ("file#face"; null for none) and those labels' texts by key (null for an unassigned label).
nlohmann::ordered_json DumpLang() {
  const LangManager* lang = LangManager::Instance();
  if (!lang) return nullptr;
  // Starts as JSON null and turns into an object at the first assignment by key.
  nlohmann::ordered_json out;
  out["column"] = ColumnName(lang->Column());
  const engine::FontPtr& font = lang->ChosenFont();
  // The face index tells apart fonts that share one file: path "a.ttc" with face 2 gives
  // "a.ttc#2".
  out["font"] = font ? nlohmann::ordered_json(font->path + "#" + std::to_string(font->faceIndex))
                     : nlohmann::ordered_json(nullptr);
  nlohmann::ordered_json labels = nlohmann::ordered_json::object();
  for (const auto& [key, label] : lang->ManagedLabels()) {
    labels[key] = label ? nlohmann::ordered_json(label->text) : nlohmann::ordered_json(nullptr);
  }
  out["labels"] = std::move(labels);
  return out;
}

// The selection carousel; entries in table order, positions in the carousel's own space.
nlohmann::ordered_json DumpCarousel(engine::Application& app) {
  const CharacterScroller* carousel = app.FindComponent<CharacterScroller>();
  if (!carousel) return nullptr;
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  for (const auto& ref : carousel->listCharacter()) {
    const SelectItem* entry = ref.get();
    if (!entry) continue;
    const engine::Vec3 p = entry->transform().localPosition();
    entries.push_back({{"index", entry->sequenceNumber},
                       {"x", Round(p.x)},
                       {"y", Round(p.y)},
                       {"scale", Round(entry->transform().localScale().x)},
                       {"unlocked", entry->IsUnlocked()}});
  }
  const SelectItem* centred = carousel->currentCharacter();
  const engine::Text* name = carousel->_itemNameText.get();
  return {{"category", ChoseTypeName(carousel->currentChoseType())},
          {"centred", centred ? nlohmann::ordered_json(centred->sequenceNumber)
                              : nlohmann::ordered_json(nullptr)},
          {"status", carousel->selectBtnStatus() == SelectBtnStatus::Select ? "Select" : "Lock"},
          {"snapping", carousel->IsSnapping()},
          {"bobbing", carousel->IsBobbing()},
          {"name", name ? nlohmann::ordered_json(name->text) : nlohmann::ordered_json(nullptr)},
          {"entries", entries}};
}

// Always returns an object, because the game count is static and needs no displayer. A null
// "pending" means either that no reward is waiting or that there is no displayer.
nlohmann::ordered_json DumpAds() {
  const AdDisplayer* ads = AdDisplayer::Instance();
  const AdDisplayer::RewardPurpose pending =
      ads ? ads->PendingPurpose() : AdDisplayer::RewardPurpose::None;
  return {{"gameCount", AdDisplayer::gameCount()},
          {"pending", pending == AdDisplayer::RewardPurpose::None
                          ? nlohmann::ordered_json(nullptr)
                          : nlohmann::ordered_json(RewardPurposeName(pending))}};
}

nlohmann::ordered_json DumpCamera(engine::Application& app) {
  const engine::Camera* camera = engine::Camera::Main(app);
  if (!camera) return nullptr;
  return {{"y", Round(camera->transform().position().y)},
          {"orthographicSize", Round(camera->orthographicSize)}};
}

nlohmann::ordered_json DumpSound() {
  const SoundManager* sounds = SoundManager::Instance();
  if (!sounds) return nullptr;
  const std::string music = sounds->MusicName();
  // The manager answers whether something is off, so both flags are negated to read as on. An
  // empty music name becomes null.
  return {
      {"musicOn", !sounds->IsMusicOff()},
      {"soundOn", !sounds->IsSoundOff()},
      {"music", music.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(music)}};
}

// Alpha is dropped. For example (1, 0.5, 0) gives 255, 127.5 rounded to 128, and 0, hence
// "#FF8000".
std::string HexColour(engine::Color c) {
  auto byte = [](float v) {
    // The clamp comes before the scaling so that each channel stays within 0..255 and takes
    // exactly two hex digits; 1.5 would otherwise give 383, three digits.
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  // Holds exactly the "#", six digits and the closing null.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
  return text;
}

// The scenery: which field recycles, the sky colour, whether the grass is there, and every
// laid-out cloud, star and flier in world units.
nlohmann::ordered_json DumpBackground(engine::Application& app) {
  const BGCtr* bg = app.FindComponent<BGCtr>();
  if (!bg) return nullptr;
  auto where = [](const engine::Component& c) {
    const engine::Vec3 p = c.transform().position();
    return nlohmann::ordered_json{{"x", Round(p.x)}, {"y", Round(p.y)}};
  };
  nlohmann::ordered_json clouds = nlohmann::ordered_json::array();
  for (const CloudCtr* cloud : bg->Clouds()) clouds.push_back(where(*cloud));
  nlohmann::ordered_json stars = nlohmann::ordered_json::array();
  for (const StarCtr* star : bg->Stars()) stars.push_back(where(*star));
  nlohmann::ordered_json fliers = nlohmann::ordered_json::array();
  // Indexed by the numeric value of moveType, so the names must stay in the enum's order, and a
  // new move type needs its name added here.
  static constexpr const char* kMoveTypes[] = {"Horizon", "Vertical", "Diagonal"};
  // Fliers are searched for in the whole application and not asked of the background controller,
  // though without that controller this point is not reached.
  for (const AirObjBase* flier : app.FindComponents<AirObjBase>()) {
    const engine::Vec3 p = flier->transform().position();
    fliers.push_back({{"template", flier->gameObject().name()},
                      {"moveType", kMoveTypes[static_cast<int>(flier->moveType)]},
                      {"x", Round(p.x)},
                      {"y", Round(p.y)}});
  }
  const engine::Camera* camera = engine::Camera::Main(app);
  // The sky is the main camera's clear colour, null without a camera. "grass" tells only whether
  // the reference is still set, not whether the object is active.
  return {{"fieldState", bg->CurrentFieldState() == BGCtr::FieldState::Cloud ? "Cloud" : "Star"},
          {"sky", camera ? nlohmann::ordered_json(HexColour(camera->backgroundColor))
                         : nlohmann::ordered_json(nullptr)},
          {"grass", static_cast<bool>(bg->_backGroundGrass)},
          {"clouds", clouds},
          {"stars", stars},
          {"fliers", fliers}};
}

}  // namespace

nlohmann::ordered_json DumpAudio(engine::Application& app) {
  nlohmann::ordered_json plays = nlohmann::ordered_json::array();
  // Taking the log hands each play out once, so a caller that needs the records again must keep
  // this result.
  for (const engine::PlayRecord& r : app.audio().TakePlayLog()) {
    plays.push_back({{"entry", r.clip},
                     {"source", r.source},
                     {"volume", Round(r.volume)},
                     {"muted", r.muted},
                     {"time", Round(r.time)}});
  }
  return {{"plays", plays}};
}

nlohmann::ordered_json DumpState(engine::Application& app) {
  nlohmann::ordered_json s;
  s["time"] = Round(app.time().time());
  const GameManager* game = GameManager::Instance();
  s["state"] = game ? std::string(GameStateName(game->GetGameState())) : "None";
  s["gameCount"] = GameManager::GameCount();
  const LevelManager* levels = LevelManager::Instance();
  s["level"] = levels ? levels->level() : 0;
  s["pattern"] = levels ? levels->pattern : std::vector<int>{};
  const BlockManager* blocks = BlockManager::Instance();
  s["blockCreateNum"] = blocks ? blocks->BlockCreateNum() : 0;
  // World positions are taken from the shifted origin: this many block heights lie below it.
  s["worldBase"] = blocks ? blocks->BaseBlocks() : 0;
  s["timeOut"] = blocks ? Round(blocks->TimeOut()) : 0.0;
  s["blocks"] = DumpBlocks(app);
  const ScoreManager* score = ScoreManager::Instance();
  s["score"] = score ? score->Score() : 0;
  s["highScore"] = score ? score->HighScore() : 0;
  const CoinManager* coins = CoinManager::Instance();
  s["coins"] = coins ? coins->Coins() : 0;
  s["stack"] = PlayerController::PlayerStackProperty().Value();
  s["combo"] = blocks ? blocks->justCount : 0;
  s["isPlay"] = PlayerController::isPlay();
  s["chara"] = DumpChara(app);
  s["markers"] = DumpMarkers(blocks);
  s["current"] = DumpCurrent();
  if (const auto* scripted = dynamic_cast<const engine::ScriptedServices*>(&app.services())) {
    s["services"] = scripted->ToJson();
  } else {
    // The window's services show themselves; whether one of their overlays is up.
    s["services"] = {{"overlayOpen", app.services().IsOverlayOpen()}};
  }
  s["screens"] = DumpScreens(app);
  s["texts"] = DumpTexts(app);
  s["lang"] = DumpLang();
  s["camera"] = DumpCamera(app);
  s["sound"] = DumpSound();
  s["carousel"] = DumpCarousel(app);
  s["ads"] = DumpAds();
  s["capsule"] = DumpCapsule(app);
  s["gameOver"] = DumpGameOver(app);
  s["coinReward"] = DumpCoinReward(app);
  s["daily"] = DumpDaily();
  s["background"] = DumpBackground(app);
  return s;
}

}  // namespace game
