#include "scenery/EffectManager.h"

#include <string>

#include "engine/Application.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/WorldText.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "scenery/SoundManager.h"

namespace game {
namespace {

// One particle system is moved and played again for each use; no copies are made.
void PlayAt(const engine::Ref<engine::ParticleSystem>& fx, engine::Vec3 pos) {
  engine::ParticleSystem* system = fx.get();
  if (!system) return;
  system->transform().SetPosition(pos);
  system->Play();
}

engine::TweenPtr FadeText(engine::WorldText& label, float alpha, float seconds) {
  // The closures hold a Ref, so if the label is destroyed during the fade they read 0 and write
  // nothing.
  engine::Ref<engine::WorldText> ref(&label);
  return engine::Tweens::Float(
      label.gameObject(), [ref] { return ref ? ref->color.a : 0.0f; },
      [ref](float a) {
        if (ref) ref->color.a = a;
      },
      alpha, seconds);
}

}  // namespace

void EffectManager::Awake() {
  ClaimInstance(this);
}

void EffectManager::OnDestroy() {
  ReleaseInstance(this);
}

void EffectManager::Start() {
  // The pop-up is invisible until its first use.
  if (engine::WorldText* label = _scoreUpText.get()) label->color.a = 0;
  HangStackBoard();
}

void EffectManager::OnScreenChanged() {
  HangStackBoard();
}

void EffectManager::HangStackBoard() {
  // The board hangs from a pivot just above the view's top, which a taller screen raises: swung
  // out, it stays out of sight on every screen (the camera fits its size before this).
  engine::GameObject* board = _stackNumBoard.get();
  const engine::Camera* camera =
      board && board->parent() ? board->parent()->GetComponent<engine::Camera>() : nullptr;
  if (camera) {
    const engine::Vec3 p = board->transform().localPosition();
    board->transform().SetLocalPosition(
        {p.x, camera->orthographicSize + stackBoardPivotAboveTop, p.z});
  }
}

void EffectManager::JustEffectScore(int amount) {
  engine::WorldText* label = _scoreUpText.get();
  if (!label) return;
  label->text = "+" + std::to_string(amount);
  // A score that arrives while the pop-up is still showing starts it again from the beginning with
  // the new text.
  if (engine::SequencePtr seq = ScoreUpSeq()) seq->Restart();
}

engine::SequencePtr EffectManager::ScoreUpSeq() {
  engine::WorldText* label = _scoreUpText.get();
  if (_scoreUpSeq || !label) return _scoreUpSeq;
  engine::Transform& tf = label->transform();
  // The resting height is read once, when the sequence is built, so later pop-ups do not climb
  // from where the last one ended.
  const float y0 = tf.localPosition().y;
  _scoreUpSeq = engine::Tweens::NewSequence(app());
  _scoreUpSeq->SetLink(gameObject());
  _scoreUpSeq->Append(FadeText(*label, 1, 0.2f));
  _scoreUpSeq->Join(engine::Tweens::LocalMoveY(tf, y0 + 0.6f, 0.3f));
  // Placed at an absolute time: the label fades in by 0.2 s, stops rising at 0.3 s, and fades out
  // from 0.8 s to 1.0 s.
  _scoreUpSeq->Insert(0.8f, FadeText(*label, 0, 0.2f));
  // Without this the sequence would be killed when it finishes, and the stored one could not be
  // restarted.
  _scoreUpSeq->SetAutoKill(false);
  return _scoreUpSeq;
}

void EffectManager::CoinGetEffect(engine::Vec3 pos) {
  PlayEffect(&SoundManager::coinOnBlock);
  PlayAt(coinGetFx, pos);
}

void EffectManager::BlockJustFx(engine::Transform& tf, float fixY, int justCount) {
  const engine::Vec3 p = tf.position();
  const engine::Vec3 at{p.x, p.y + fixY, 20};
  PlayAt(perfectFxPrefab, at);
  const SoundManager* sounds = SoundManager::Instance();
  const int chimes = sounds ? static_cast<int>(sounds->justBlock.size()) : 0;
  // The extra effect starts once the count reaches the number of chimes: with 8 chimes, from 8 on.
  // Without a SoundManager the number is 0, so a count of 0 already gets it.
  if (justCount >= chimes) PlayAt(perfectFxPrefabEx, at);
}

void EffectManager::StackShow(int stackNum) {
  // Zero is a multiple too, so a call with 0 passes this test.
  if (stackNum % kStackBoardEvery != 0) return;
  if (engine::ParticleSystem* fx = stackShowFx.get()) fx->Play();
  if (engine::WorldText* text = _stackNumBoardText.get()) {
    text->text = std::to_string(stackNum) + "\nBlock";
  }
  if (engine::SequencePtr seq = StackShowSeq()) seq->Restart();
  PlayEffect(&SoundManager::stackNumShow);
}

engine::SequencePtr EffectManager::StackShowSeq() {
  engine::GameObject* board = _stackNumBoard.get();
  if (_stackShowSeq || !board) return _stackShowSeq;
  engine::Transform& tf = board->transform();
  _stackShowSeq = engine::Tweens::NewSequence(app());
  _stackShowSeq->SetLink(gameObject());
  constexpr float kSwingIn = 0.2f, kHold = 2, kSwingOut = 0.3f;
  _stackShowSeq->Append(engine::Tweens::LocalRotate(tf, {0, 0, 0}, kSwingIn));
  _stackShowSeq->AppendInterval(kHold);
  _stackShowSeq->Append(engine::Tweens::LocalRotate(tf, {0, 0, -60}, kSwingOut));
  // The groups in the board's way step aside while it swings in and hangs, and return after.
  for (const engine::Ref<engine::CanvasGroup>& group : _makeRoomForBoard) {
    if (!group) continue;
    auto fade = [this, group](float to) {
      return engine::Tweens::Float(
          group->gameObject(), [group] { return group ? group->alpha : 0.0f; },
          [group](float a) {
            if (group) group->alpha = a;
          },
          to, makeRoomFade);
    };
    _stackShowSeq->Insert(0, fade(0));
    // Starts at 0.2 + 2 + 0.3 = 2.5 s, when the board has swung out, and brings the group to full
    // alpha whatever it had before.
    _stackShowSeq->Insert(kSwingIn + kHold + kSwingOut, fade(1));
  }
  _stackShowSeq->SetAutoKill(false);
  return _stackShowSeq;
}

}  // namespace game
