#include "scene/Background.h"

#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "scenery/AirMultiObjCtr.h"
#include "scenery/AirObjCtr.h"
#include "scenery/AnimComp.h"
#include "scenery/BGCtr.h"
#include "scenery/CloudCtr.h"
#include "scenery/ShowSpaceCtr.h"
#include "scenery/StarCtr.h"

namespace game {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec3;
using MoveType = AirObjBase::MoveType;

// One kind of flier: its picture, how it flies, the seconds of its whole flight, and for a
// flock the offsets of its members (a single flier has none).
struct FlierLook {
  std::string name;
  std::string sprite;
  MoveType moveType = MoveType::Horizon;
  float speed = 10;
  std::vector<Vec3> flock;
};

// Everything a designer tunes about the background. Positions are local to the camera (the
// view is about 5.6 units wide and 10 tall around its centre); sorting orders sit behind the
// ground (0), the rope (5) and the blocks (10).
struct BackgroundTuning {
  Vec3 layerPosition;            // z puts the layer in front of the camera
  Vec3 firstCloud;               // also where the cloud template stands
  std::vector<Vec3> spawnTop;    // fliers that cross the screen start just beyond its sides
  std::vector<Vec3> spawnUnder;  // fliers that rise start just below it
  float skyRestY;                // the sky panel waits above the view; at 0 it covers it
  Vec3 skySize;                  // scale of the panel (its picture is one unit square)
  float skyEdgeHeight;
  Color skyEdge;  // the glow along the panel's leading edge
  // Day at the foot, dusk, then night and deep space; the panel starts with entry 1 and the
  // camera with entry 0.
  std::vector<Color> airColours;
  int skyOrder, starOrder, cloudOrder, flierOrder;
  std::vector<FlierLook> fliers;  // the first three fly over the clouds, all five among stars
  Vec3 flierStandIns;             // far below the view, where no flier goes
};

const BackgroundTuning& Tuning() {
  static const BackgroundTuning tuning{
      .layerPosition = {0, 0, 10},
      .firstCloud = {1.5f, -1.4f, 0},
      .spawnTop = {{-3.7f, 3.3f, 0}, {3.7f, 1.9f, 0}},
      .spawnUnder = {{-1.9f, -7.2f, 0}, {1.9f, -7.2f, 0}},
      .skyRestY = 17,
      .skySize = {9, 16, 1},
      .skyEdgeHeight = 1.2f,
      .skyEdge = Color::Hex(0xffffff, 0.55f),
      .airColours = {Color::Hex(0x8fd3ff), Color::Hex(0xffb27a), Color::Hex(0x4a3a8c),
                     Color::Hex(0x0c0b2e)},
      .skyOrder = -40,
      .starOrder = -30,
      .cloudOrder = -20,
      .flierOrder = -15,
      .fliers = {{.name = "Plane",
                  .sprite = "plane",
                  .moveType = MoveType::Horizon,
                  .speed = 8,
                  .flock = {}},
                 {.name = "Balloon",
                  .sprite = "balloon",
                  .moveType = MoveType::Vertical,
                  .speed = 26,
                  .flock = {}},
                 {.name = "Birds",
                  .sprite = "bird",
                  .moveType = MoveType::Horizon,
                  .speed = 10,
                  .flock = {{0.55f, 0.3f, 0}, {0.6f, -0.35f, 0}, {0.25f, 0.05f, 0}, {0, 0, 0}}},
                 {.name = "Satellite",
                  .sprite = "satellite",
                  .moveType = MoveType::Horizon,
                  .speed = 14,
                  .flock = {}},
                 {.name = "Comet",
                  .sprite = "comet",
                  .moveType = MoveType::Diagonal,
                  .speed = 7,
                  .flock = {}}},
      .flierStandIns = {0, -40, 0},
  };
  return tuning;
}

engine::SpriteRenderer& AddSprite(GameObject& o, const GameData& data, const std::string& name,
                                  int order) {
  auto& sprite = o.AddComponent<engine::SpriteRenderer>();
  sprite.sprite = data.sprites.Scenery(name);
  sprite.sortingOrder = order;
  return sprite;
}

engine::TemplateOf<CloudCtr> CloudTemplate(const GameData& data) {
  return {"Cloud", [&data](GameObject& root) {
            root.transform().SetLocalPosition(Tuning().firstCloud);
            GameObject& sway = root.CreateChild("Sway");
            AddSprite(sway, data, "cloud", Tuning().cloudOrder);
            root.AddComponent<CloudCtr>()._cloudTf = &sway;
          }};
}

engine::TemplateOf<StarCtr> StarTemplate(const GameData& data) {
  return {"Star", [&data](GameObject& root) {
            auto& image = AddSprite(root, data, "star", Tuning().starOrder);
            root.AddComponent<StarCtr>().StarImage = &image;
          }};
}

// A flier's root carries its controller; its pictures are children, so the root's scale stays
// free for mirroring.
engine::TemplateOf<AirObjBase> FlierTemplate(const GameData& data, const FlierLook& look) {
  return {look.name, [&data, look](GameObject& root) {
            const int order = Tuning().flierOrder;
            if (look.flock.empty()) {
              auto& flier = root.AddComponent<AirObjCtr>();
              flier.moveType = look.moveType;
              flier.speed = look.speed;
              GameObject& body = root.CreateChild("Body");
              AddSprite(body, data, look.sprite, order);
              body.AddComponent<AnimComp>();
              return;
            }
            auto& flock = root.AddComponent<AirMultiObjCtr>();
            flock.moveType = look.moveType;
            flock.speed = look.speed;
            for (size_t i = 0; i < look.flock.size(); ++i) {
              GameObject& member = root.CreateChild(look.name + std::to_string(i));
              member.transform().SetLocalPosition(look.flock[i]);
              AddSprite(member, data, look.sprite, order);
              member.AddComponent<AnimComp>();
              flock.ShowObjs.emplace_back(&member);
            }
          }};
}

// A flier is made only when it sets off. Stand-ins of every kind, upright and mirrored as they
// fly, hang out of view so that their pictures are made ready before the first flight of each
// kind, which then costs no more than any other frame.
void AddFlierStandIns(const GameData& data, GameObject& layer) {
  GameObject& standIns = layer.CreateChild("FlierStandIns");
  standIns.transform().SetLocalPosition(Tuning().flierStandIns);
  for (const FlierLook& look : Tuning().fliers) {
    for (const bool mirrored : {false, true}) {
      // Only fliers that cross the screen are ever mirrored.
      if (mirrored && look.moveType == MoveType::Vertical) continue;
      GameObject& standIn = standIns.CreateChild(look.name + (mirrored ? "Mirrored" : ""));
      if (mirrored) standIn.transform().SetLocalScale({-1, 1, 1});
      AddSprite(standIn, data, look.sprite, Tuning().flierOrder).readyOutOfView = true;
    }
  }
}

}  // namespace

void BuildBackground(const GameData& data, GameObject& camera, GameObject& grass) {
  const BackgroundTuning& tuning = Tuning();
  GameObject& layer = camera.CreateChild("Background");
  layer.transform().SetLocalPosition(tuning.layerPosition);
  auto& bg = layer.AddComponent<BGCtr>();

  // The panel's picture is one unit square, scaled to cover the view.
  GameObject& sky = layer.CreateChild("SkyPanel");
  sky.transform().SetLocalPosition({0, tuning.skyRestY, 0});
  sky.transform().SetLocalScale(tuning.skySize);
  auto& skySprite = AddSprite(sky, data, "sky", tuning.skyOrder);
  skySprite.color = tuning.airColours.at(1);
  GameObject& edge = sky.CreateChild("Edge");
  edge.transform().SetLocalPosition({0, -0.5f, 0});
  edge.transform().SetLocalScale({1, tuning.skyEdgeHeight / tuning.skySize.y, 1});
  auto& edgeSprite = AddSprite(edge, data, "sky_edge", tuning.skyOrder + 1);
  edgeSprite.color = tuning.skyEdge;
  edge.AddComponent<ShowSpaceCtr>()._frameSpr = &edgeSprite;
  if (auto* view = camera.GetComponent<engine::Camera>()) {
    view->backgroundColor = tuning.airColours.at(0);
  }

  GameObject& field = layer.CreateChild("Field");
  auto points = [&](const std::vector<Vec3>& at, const std::string& name) {
    std::vector<engine::Ref<GameObject>> out;
    for (size_t i = 0; i < at.size(); ++i) {
      GameObject& point = layer.CreateChild(name + std::to_string(i));
      point.transform().SetLocalPosition(at[i]);
      out.emplace_back(&point);
    }
    return out;
  };

  bg._fieldTf = &field;
  bg._spownPointsTop = points(tuning.spawnTop, "SpawnTop");
  bg._spownPointsUnder = points(tuning.spawnUnder, "SpawnUnder");
  bg._cloudCtr = CloudTemplate(data);
  bg._starCtr = StarTemplate(data);
  bg._backGroundGrass = &grass;
  bg._backGroudAir = &skySprite;
  for (const FlierLook& look : tuning.fliers) bg._airObjList.push_back(FlierTemplate(data, look));
  AddFlierStandIns(data, layer);
  bg._bgAirColor = tuning.airColours;
}

}  // namespace game
