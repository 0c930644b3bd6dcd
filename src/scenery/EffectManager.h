// The short visual rewards of the stacking play: the bonus pop-up, the perfect and coin bursts
// and the stack-count board every 50 blocks. It owns no game state; the landing judgement and
// the character's contact handling call it with what to show. The effects are scene objects that
// are moved and replayed, never copied.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/SingleInstance.h"
#include "engine/tween/Sequence.h"

namespace engine {
class CanvasGroup;
class ParticleSystem;
class Transform;
class WorldText;
}  // namespace engine

namespace game {

class EffectManager : public engine::Component, public engine::SingleInstance<EffectManager> {
 public:
  static constexpr int kStackBoardEvery = 50;

  void JustEffectScore(int amount);
  void CoinGetEffect(engine::Vec3 pos);
  void BlockJustFx(engine::Transform& tf, float fixY, int justCount);
  void StackShow(int stackNum);

  // Designer-set.
  engine::Ref<engine::ParticleSystem> perfectFxPrefab;
  engine::Ref<engine::ParticleSystem> perfectFxPrefabEx;
  engine::Ref<engine::ParticleSystem> coinGetFx;
  engine::Ref<engine::WorldText> _scoreUpText;
  engine::Ref<engine::GameObject> _stackNumBoard;
  engine::Ref<engine::WorldText> _stackNumBoardText;
  engine::Ref<engine::ParticleSystem> stackShowFx;
  // How far above the view's top edge the board's pivot sits (world units).
  float stackBoardPivotAboveTop = 0.45f;
  // Screen groups that fade out while the board hangs in view (the big score covers its number,
  // the header lies on its swing) and fade back in once it has swung away; seconds per fade.
  std::vector<engine::Ref<engine::CanvasGroup>> _makeRoomForBoard;
  float makeRoomFade = 0.2f;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnScreenChanged() override;

 private:
  // The board's pivot just above the view's top, which a taller screen raises.
  void HangStackBoard();
  // Built on first use, then restarted for every use.
  engine::SequencePtr ScoreUpSeq();
  engine::SequencePtr StackShowSeq();

  engine::SequencePtr _scoreUpSeq;
  engine::SequencePtr _stackShowSeq;
};

}  // namespace game
