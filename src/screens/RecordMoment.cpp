#include "screens/RecordMoment.h"

#include "core/GameManager.h"
#include "core/ScoreManager.h"
#include "engine/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "play/PlayerController.h"

namespace game {

void RecordMoment::OnEnable() {
  stateSubscription_ = GameManager::GameStateChanged().Subscribe(
      [this](GameState next, GameState old) { OnGameStateChanged(next, old); });
  landSubscription_ = PlayerController::PlayerLandBlockCall().Subscribe([this] { OnLanded(); });
  engine::SetActiveIfAlive(_word, false);
}

void RecordMoment::OnDisable() {
  GameManager::GameStateChanged().Unsubscribe(stateSubscription_);
  PlayerController::PlayerLandBlockCall().Unsubscribe(landSubscription_);
}

// A run begins at the change to play from the start screen; a continue's return keeps the run,
// its best at the start and whether its moment has come. The end of play ends a moment still on
// screen, so the game-over screen opens on its own.
void RecordMoment::OnGameStateChanged(GameState newState, GameState oldState) {
  if (newState == GameState::GameOver && sequence_ && sequence_->IsPlaying()) {
    sequence_->Complete();
    engine::SetActiveIfAlive(_word, false);
  }
  if (newState != GameState::Playing || oldState == GameState::Continue) return;
  if (const ScoreManager* score = ScoreManager::Instance()) bestAtStart_ = score->HighScore();
  fired_ = false;
}

// The score is paid before the landing is announced, so it already holds this landing's points.
void RecordMoment::OnLanded() {
  const ScoreManager* score = ScoreManager::Instance();
  if (fired_ || bestAtStart_ <= 0 || !score || score->Score() <= bestAtStart_) return;
  fired_ = true;
  Play();
}

void RecordMoment::Play() {
  if (SoundManager* sounds = SoundManager::Instance(); sounds && newBest) {
    sounds->PlaySound(newBest, false, true, 1.0f);
  }
  // Shown at once, in the landing's own frame; the sequence takes it from its first step on.
  if (engine::SequencePtr sequence = Sequence()) {
    engine::SetActiveIfAlive(_word, true);
    sequence->Restart();
  }
}

// Built once, at the first moment: the plate swings to the flash colour and back, while the word
// pops in, stays and fades out, and is put away at the end.
engine::SequencePtr RecordMoment::Sequence() {
  if (sequence_) return sequence_;
  engine::Image* plate = _bestPlate.get();
  engine::GameObject* word = _word.get();
  if (!plate || !word) return nullptr;
  auto* group = word->GetComponent<engine::CanvasGroup>();
  if (!group) return nullptr;
  group->alpha = 0;
  word->transform().SetLocalScale({look.wordPopFrom, look.wordPopFrom, 1});
  auto fade = [group](float to, float seconds) {
    return engine::Tweens::Fade(*group, to, seconds);
  };
  const engine::Ref<engine::GameObject> wordRef = word;
  sequence_ = engine::Tweens::NewSequence(app());
  sequence_->SetLink(gameObject());
  sequence_->Append(engine::Tweens::Colour(
                        gameObject(), [plate] { return plate->color; },
                        [plate](engine::Color c) { plate->color = c; }, look.flashColour,
                        look.flashSeconds)
                        ->SetLoops(2 * look.flashes, engine::LoopType::Yoyo));
  sequence_->Join(fade(1, look.wordIn));
  sequence_->Join(engine::Tweens::ScaleUniform(word->transform(), 1, look.wordIn)
                      ->SetEase(engine::Ease::OutBack));
  sequence_->Insert(look.wordIn + look.wordHold, fade(0, look.wordOut));
  sequence_->AppendCallback([wordRef] { engine::SetActiveIfAlive(wordRef, false); });
  sequence_->SetAutoKill(false);
  return sequence_;
}

}  // namespace game
