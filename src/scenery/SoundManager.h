// The game's music and sound effects and the player's two switches (music, sound), which persist
// in the save store. Every part that makes a noise hands one of the manager's entries to
// PlaySound; an entry left unassigned (null) makes that step do nothing. The one piece of logic
// of its own is a per-entry limit on overlapping plays with automatic volume scaling.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/SavedKeys.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Routine.h"
#include "engine/SingleInstance.h"
#include "engine/audio/AudioClip.h"

namespace engine {
class AudioSource;
}

namespace game {

// One named sound entry.
struct Sound {
  engine::AudioClipPtr clip;
  int simultaneousPlayCount = 0;  // plays currently counted as sounding
};
using SoundPtr = std::shared_ptr<Sound>;

class SoundManager : public engine::Component, public engine::SingleInstance<SoundManager> {
 public:
  enum class PlayingState { Playing = 0, Paused = 1, Stopped = 2 };

  static constexpr const char* MUSIC_PREF_KEY = "MusicPreference";
  static constexpr int MUSIC_ON = 1;
  static constexpr int MUSIC_OFF = 0;
  static constexpr const char* SOUND_PREF_KEY = "SoundPreference";
  static constexpr int SOUND_ON = 1;
  static constexpr int SOUND_OFF = 0;
  // What this manager saves, with the value's type.
  static constexpr SavedKey kSavedKeys[] = {{MUSIC_PREF_KEY, SavedType::Int},
                                            {SOUND_PREF_KEY, SavedType::Int}};

  // Raised when a switch's stored value changes.
  static engine::Event<bool>& MusicStatusChanged();
  static engine::Event<bool>& SoundStatusChanged();

  // Starts CRPlaySound on the manager and returns at once.
  void PlaySound(const SoundPtr& sound, bool isSpecialSound, bool autoScaleVolume,
                 float maxVolumeScale);
  engine::Routine CRPlaySound(SoundPtr sound, bool isSpecialSound, bool autoScaleVolume,
                              float maxVolumeScale);

  // Plays `music` from where the music source last left it (from its beginning the first
  // time); the track the source plays already carries on. The source's crossfade covers the
  // change from the track before.
  void PlayMusic(const SoundPtr& music, bool loop);
  void PauseMusic();
  void ResumeMusic();
  void StopMusic();
  PlayingState MusicState() const { return musicState; }

  bool IsMusicOff() const;
  void SetMusicOn(bool isOn);
  void ToggleMusic();
  bool IsSoundOff() const;
  void SetSoundOn(bool isOn);
  void ToggleSound();

  // Designer-set.
  int maxSimultaneousSounds = 7;
  SoundPtr startShake, background, button, blockHit, gameOver, tick, charaJump, charaOnBlock;
  std::vector<SoundPtr> justBlock;
  SoundPtr coinOnBlock, stackNumShow, bgSlide, bg_mountain, giftBoxShake, coinBurst, dialRotate,
      ballFall, gachaOpen, itemGet;
  engine::AudioSource* bgmSource = nullptr;
  engine::AudioSource* sfxSource = nullptr;
  engine::AudioSource* specialSfxSource = nullptr;  // may be absent

  // The entry name of the music playing now, or "" (for the state dump).
  std::string MusicName() const;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  int ReadSwitch(const char* key) const;

  PlayingState musicState = PlayingState::Stopped;
  SoundPtr currentMusic_;
};

// PlaySound(entry, false, true, 1.0) on the scene's manager, if there is one.
void PlayEffect(const SoundPtr SoundManager::*entry);

}  // namespace game
