#include "scene/GameScene.h"

#include <functional>
#include <string>

#include "collection/CharacterManager.h"
#include "core/CoinManager.h"
#include "core/GameManager.h"
#include "core/ScoreManager.h"
#include "engine/Application.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioDevice.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDrawing.h"
#include "engine/ui/UiSystem.h"
#include "play/BlockManager.h"
#include "play/CameraController.h"
#include "play/CameraSizeFit.h"
#include "play/LevelManager.h"
#include "play/PlayerController.h"
#include "play/RigRope.h"
#include "scene/Animations.h"
#include "scene/BackKey.h"
#include "scene/Background.h"
#include "scene/CapsuleMachine.h"
#include "scene/CoinRewardScreen.h"
#include "scene/Screens.h"
#include "scene/Templates.h"
#include "scene/UiBuilders.h"
#include "scenery/EffectManager.h"
#include "scenery/SoundManager.h"
#include "screens/CommonUI.h"
#include "screens/SafeArea.h"
#include "screens/UIManager.h"
#include "services/AchievementUnlocker.h"
#include "services/AdDisplayer.h"
#include "services/AppInfo.h"
#include "services/PremiumFeaturesManager.h"
#include "services/RatingRequester.h"
#include "services/ScoreReporter.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

constexpr int kTargetFrameRate = 60;
constexpr Vec3 kCameraPosition{0, 3.0f, -10};
// Blocks the tower may rise above the world's origin before the world is shifted down.
constexpr int kRebaseBlocks = 100;

// The sound manager with an entry per clip of the sound bank (an entry without a clip stays
// unassigned) and its three sources, which live with the audio device across reloads.
void BuildSound(engine::Application& app, const GameData& data) {
  app.Spawn("SoundManager", [&](GameObject& o) {
    auto& sounds = o.AddComponent<SoundManager>();
    auto entry = [&](const std::string& name) -> SoundPtr {
      auto it = data.sounds.find(name);
      if (it == data.sounds.end()) return nullptr;
      auto sound = std::make_shared<Sound>();
      sound->clip = it->second;
      return sound;
    };
    const std::pair<const char*, SoundPtr SoundManager::*> entries[] = {
        {"startShake", &SoundManager::startShake},
        {"background", &SoundManager::background},
        {"button", &SoundManager::button},
        {"blockHit", &SoundManager::blockHit},
        {"gameOver", &SoundManager::gameOver},
        {"tick", &SoundManager::tick},
        {"charaJump", &SoundManager::charaJump},
        {"charaOnBlock", &SoundManager::charaOnBlock},
        {"coinOnBlock", &SoundManager::coinOnBlock},
        {"stackNumShow", &SoundManager::stackNumShow},
        {"bgSlide", &SoundManager::bgSlide},
        {"bg_mountain", &SoundManager::bg_mountain},
        {"giftBoxShake", &SoundManager::giftBoxShake},
        {"coinBurst", &SoundManager::coinBurst},
        {"dialRotate", &SoundManager::dialRotate},
        {"ballFall", &SoundManager::ballFall},
        {"gachaOpen", &SoundManager::gachaOpen},
        {"itemGet", &SoundManager::itemGet},
    };
    for (const auto& [name, member] : entries) sounds.*member = entry(name);
    for (int i = 1; SoundPtr chime = entry("justBlock" + std::to_string(i)); ++i) {
      sounds.justBlock.push_back(chime);
    }
    engine::AudioDevice& device = app.audio();
    auto source = [&](const char* name) {
      engine::AudioSource* s = device.FindSource(name);
      return s ? s : &device.CreateSource(name);
    };
    sounds.bgmSource = source("music");
    sounds.sfxSource = source("effects");
    sounds.specialSfxSource = source("special");
    // The mix. Three effects can start in one frame at a perfect landing (the landing, the
    // chime and the coin), each peaking at -3 dBFS, on top of the music: the headroom keeps
    // their sum under the mixer's full scale and the limiter brings the loudness back without
    // letting a peak reach -1.2 dBFS: it looks 2 ms ahead, which is the delay it adds.
    constexpr float kMusicLevel = 0.6f;
    // The title and play songs hand over in an equal-power crossfade of this many seconds.
    constexpr float kMusicCrossfadeSeconds = 0.6f;
    constexpr float kEffectsLevel = 1.0f;
    constexpr float kHeadroom = 0.45f;
    constexpr engine::LimiterSettings kLimiter{.thresholdDb = -3,
                                               .kneeDb = -2,
                                               .ceilingDb = -1.2f,
                                               .lookaheadSeconds = 0.002f,
                                               .releaseSeconds = 0.15f,
                                               .makeupGain = 2.1f};
    sounds.bgmSource->SetVolume(kMusicLevel);
    sounds.bgmSource->SetCrossfade(kMusicCrossfadeSeconds);
    sounds.sfxSource->SetVolume(kEffectsLevel);
    sounds.specialSfxSource->SetVolume(kEffectsLevel);
    device.SetMaster(kHeadroom, kLimiter);
  });
}

// A particle effect placed in the scene, replayed wherever it is needed; null when the effects
// file has no such effect.
engine::ParticleSystem* AddEffect(GameObject& parent, const GameData& data,
                                  const std::string& name) {
  auto it = data.effects.find(name);
  if (it == data.effects.end()) return nullptr;
  GameObject& o = parent.CreateChild(name + "Fx");
  auto& system = o.AddComponent<engine::ParticleSystem>();
  system.settings = it->second;
  return &system;
}

// The effects: bursts in the world, and the pop-up label and the stack board carried by the
// camera, so they keep their place on the screen while the tower grows.
void BuildEffects(engine::Application& app, const GameData& data, GameObject& camera) {
  app.Spawn("EffectManager", [&](GameObject& o) {
    auto& effects = o.AddComponent<EffectManager>();
    effects.perfectFxPrefab = AddEffect(o, data, "perfect");
    effects.perfectFxPrefabEx = AddEffect(o, data, "perfectEx");
    effects.coinGetFx = AddEffect(o, data, "coinGet");

    GameObject& popUp = camera.CreateChild("ScoreUpText");
    popUp.transform().SetLocalPosition({1.1f, -1.2f, 10});
    auto& label = popUp.AddComponent<engine::WorldText>();
    label.fontSize = 0.7f;
    label.color = engine::Color::Hex(0xffd166);
    RingLightText(label);
    effects._scoreUpText = &label;

    // The board hangs from a pivot above the top-right corner; at -60 degrees it is swung out of
    // view, at 0 it hangs in the upper middle of the screen.
    GameObject& board = camera.CreateChild("StackNumBoard");
    // Its height is set at start, just above the view's top (EffectManager).
    board.transform().SetLocalPosition({2.9f, 0, 10});
    board.transform().SetLocalEulerAngles({0, 0, -60});
    GameObject& face = board.CreateChild("Face");
    face.transform().SetLocalPosition({-2.9f, -2.6f, 0});
    face.transform().SetLocalScale({0.42f, 0.3f, 1});
    auto& sprite = face.AddComponent<engine::SpriteRenderer>();
    sprite.sprite = data.sprites.board;
    sprite.sortingOrder = 30;
    // It swings in only every few landings; its picture is ready before then.
    sprite.readyOutOfView = true;
    GameObject& words = board.CreateChild("Text");
    words.transform().SetLocalPosition({-2.9f, -2.6f, 0});
    auto& text = words.AddComponent<engine::WorldText>();
    text.fontSize = 0.55f;
    text.size = {2.2f, 1.8f};
    text.color = kLabelColour;
    RingLightText(text);
    effects._stackNumBoard = &board;
    effects._stackNumBoardText = &text;
    if (engine::ParticleSystem* shower = AddEffect(camera, data, "stackShow")) {
      shower->transform().SetLocalPosition({0, 5.5f, 10});
      effects.stackShowFx = shower;
    }
  });
}

GameObject& BuildCamera(engine::Application& app, const TuningData::Camera& tuning) {
  return app.Spawn("Main Camera", [&](GameObject& o) {
    o.SetTag("MainCamera");
    o.transform().SetPosition(kCameraPosition);
    auto& camera = o.AddComponent<engine::Camera>();
    camera.orthographicSize = 5;
    o.AddComponent<CameraSizeFit>()._camera = &camera;
    o.AddComponent<CameraController>().liftSeconds = tuning.liftSeconds;
  });
}

// The drop rig, in world units on the animated part: the claw hangs just above the character's
// head, its jaws around the head's top (the character's centre is at the tip), and the rope is
// tied to the claw's ring.
struct RigLayout {
  float clawY = 0.135f;  // the claw picture's centre
  float ropeTieY = 0.4f;
  float tipY = -0.35f;
};
constexpr RigLayout kRig;

// The player controller with its drop rig: a top anchor (moved to the safe area's top at start),
// the object the rig hangs from, the animated part 5 units below that, with the claw, the tip and
// the rope up to the anchor.
GameObject& BuildPlayer(engine::Application& app, const GameData& data) {
  return app.Spawn("PlayerController", [&](GameObject& o) {
    auto& player = o.AddComponent<PlayerController>();
    GameObject& base = o.CreateChild("KeitoBase");
    GameObject& hanger = base.CreateChild("KeitoHanger");
    GameObject& rig = hanger.CreateChild("KeitoAnim");
    rig.transform().SetLocalPosition({0, -5, 0});
    auto& animator = rig.AddComponent<engine::Animator>();
    animator.controller = RigAnimations();
    GameObject& rope = rig.CreateChild("Rope");
    auto& strand = rope.AddComponent<engine::SpriteRenderer>();
    strand.sprite = data.sprites.rope;
    strand.sortingOrder = kRigOrder;
    auto& reel = rope.AddComponent<RigRope>();
    reel._anchor = &base;
    reel.tieY = kRig.ropeTieY;
    reel.strandHeight = data.sprites.rope->height();
    GameObject& claw = rig.CreateChild("Claw");
    claw.transform().SetLocalPosition({0, kRig.clawY, 0});
    auto& jaws = claw.AddComponent<engine::SpriteRenderer>();
    jaws.sprite = data.sprites.claw;
    jaws.sortingOrder = kClawOrder;
    GameObject& tip = rig.CreateChild("KeitoTip");
    tip.transform().SetLocalPosition({0, kRig.tipY, 0});
    player._keitoBasePos = &base;
    player._keitoAnim = &animator;
    player._keitoTip = &tip;
  });
}

GameObject& BuildGround(engine::Application& app, const GameData& data, float blockHeight) {
  return app.Spawn("Ground", [&](GameObject& o) {
    auto& sprite = o.AddComponent<engine::SpriteRenderer>();
    sprite.sprite = data.sprites.ground;
    const float h = data.sprites.ground->height();
    o.transform().SetPosition({0, -blockHeight / 2 - h / 2, 0});
  });
}

// The header: best score at the top left, coins at the top right; the run's score in large
// type below them (its own object, shown only in play and on the game-over screen).
// The application's links, the back key and the start of the mobile services.
void BuildServices(engine::Application& app, const GameData& data) {
  app.Spawn("AppInfo", [&](GameObject& o) { o.AddComponent<AppInfo>().Configure(data.links); });
  BuildBackKey(app);
  app.Spawn("AdDisplayer", [](GameObject& o) { o.AddComponent<AdDisplayer>(); });
  app.Spawn("PremiumFeaturesManager",
            [](GameObject& o) { o.AddComponent<PremiumFeaturesManager>(); });
  app.Spawn("RatingRequester", [](GameObject& o) { o.AddComponent<RatingRequester>(); });
  app.Spawn("ScoreReporter", [](GameObject& o) { o.AddComponent<ScoreReporter>(); });
  app.Spawn("AchievementUnlocker", [&](GameObject& o) {
    o.AddComponent<AchievementUnlocker>().achievements = data.achievements;
  });
}

}  // namespace

void BuildGameScene(engine::Application& app, const GameData& data) {
  engine::SetDefaultParticleSprite(data.sprites.particleDot);
  GameObject& camera = BuildCamera(app, data.tuning.camera);
  BuildEffects(app, data, camera);

  BuildSound(app, data);

  app.Spawn("CoinManager", [](GameObject& o) { o.AddComponent<CoinManager>(); });
  GameObject& player = BuildPlayer(app, data);
  app.Spawn("GameManager", [&](GameObject& o) {
    auto& game = o.AddComponent<GameManager>();
    game.targetFrameRate = kTargetFrameRate;
    game.playerController = &player;
  });
  app.Spawn("ScoreManager", [](GameObject& o) { o.AddComponent<ScoreManager>(); });
  app.Spawn("LevelManager",
            [&](GameObject& o) { o.AddComponent<LevelManager>().levelData = &data.level; });
  app.Spawn("CharacterManager", [&](GameObject& o) {
    auto& catalogue = o.AddComponent<CharacterManager>();
    catalogue.charaInfo = &data.characters;
    catalogue.partsInfo = &data.parts;
    catalogue.blockInfo = &data.blocks;
    catalogue.charaBase = CharaEntryTemplate(data);
    catalogue.partsBase = PartsEntryTemplate(data);
    catalogue.blockBase = BlockEntryTemplate(data);
  });

  const auto blockTemplate = BlockTemplate(data);
  BlockProperties& first = app.Instantiate(blockTemplate, Vec3{0, 0, 0}, Vec3{}, nullptr);
  first.gameObject().SetName("FirstBlock");
  app.Spawn("BlockManager", [&](GameObject& o) {
    auto& blocks = o.AddComponent<BlockManager>();
    blocks.firstBlock = &first;
    blocks.blockPrefab = blockTemplate;
    blocks.effectBlockBase = MarkerTemplate(data);
    blocks.blockOnCoin = CoinTemplate(data);
    blocks.blockSnapRange = data.tuning.blocks.blockSnapRange;
    blocks.coinThreshold = data.tuning.coins.threshold;
    blocks.continueSpawnDelay = data.tuning.blocks.continueSpawnDelay;
    blocks.rebaseBlocks = kRebaseBlocks;
  });
  BuildBackground(data, camera, BuildGround(app, data, first.getHeight()));

  LangLabels labels = BuildScreens(app, data);
  BuildCapsuleMachine(app, data);
  labels.multiCoinGet = BuildRewardScreens(app, data)._multiCoinGetText.get();
  BuildLanguages(app, data, labels);
  BuildCurtain(app, data);
  BuildServices(app, data);
}

void AddGameOverlays(engine::Renderer& renderer, engine::Application& app) {
  renderer.SetCameraPass([&app](const engine::Camera& camera, engine::Painter& painter) {
    engine::DrawCameraCanvases(app, painter, camera);
  });
  renderer.AddOverlay([&app](engine::Painter& painter) { engine::DrawCanvases(app, painter); });
  // Ads, dialogs and the game service's views go over the game's own screens.
  renderer.AddOverlay([&app](engine::Painter& painter) { app.services().Draw(painter); });
}

}  // namespace game
