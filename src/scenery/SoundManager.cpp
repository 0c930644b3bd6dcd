#include "scenery/SoundManager.h"

#include "engine/Application.h"
#include "engine/ClassLevel.h"
#include "engine/audio/AudioSource.h"

namespace game {
namespace {

engine::ClassLevel<engine::Event<bool>> g_musicChanged;
engine::ClassLevel<engine::Event<bool>> g_soundChanged;

// A play frees its slot when this share of the clip has sounded.
constexpr float kSlotFreedAt = 0.7f;

}  // namespace

engine::Event<bool>& SoundManager::MusicStatusChanged() {
  return *g_musicChanged;
}
engine::Event<bool>& SoundManager::SoundStatusChanged() {
  return *g_soundChanged;
}

void SoundManager::Awake() {
  ClaimInstance(this);
}

void SoundManager::OnDestroy() {
  ReleaseInstance(this);
}

// Writes each stored switch back through its setter so the sources get the matching mute. A stored
// 0 or 1, or a missing key, is unchanged by this, so no event is raised.
void SoundManager::Start() {
  SetMusicOn(!IsMusicOff());
  SetSoundOn(!IsSoundOff());
}

void SoundManager::PlaySound(const SoundPtr& sound, bool isSpecialSound, bool autoScaleVolume,
                             float maxVolumeScale) {
  if (!sound) return;
  StartRoutine(CRPlaySound(sound, isSpecialSound, autoScaleVolume, maxVolumeScale));
}

// The entry is taken by value, so the routine shares ownership of it and can still lower its count
// after the wait. With a limit of 7, an eighth overlapping play is dropped, not queued.
engine::Routine SoundManager::CRPlaySound(SoundPtr sound, bool isSpecialSound, bool autoScaleVolume,
                                          float maxVolumeScale) {
  if (!sound || sound->simultaneousPlayCount >= maxSimultaneousSounds) co_return;  // dropped
  sound->simultaneousPlayCount += 1;
  float volume = maxVolumeScale;
  if (autoScaleVolume && sound->simultaneousPlayCount > 0) {
    // The count already includes this play: with a maximum of 1.0 the first sounds at 1.0, the
    // second at 0.5 and the third at about 0.33. Plays already sounding keep their volume.
    volume = maxVolumeScale / static_cast<float>(sound->simultaneousPlayCount);
  }
  engine::AudioSource* source = isSpecialSound && specialSfxSource ? specialSfxSource : sfxSource;
  if (source && sound->clip) source->PlayOneShot(sound->clip, volume);
  // A 2 s clip holds its slot for 1.4 s; an entry without a clip waits 0 s.
  co_await engine::WaitSeconds{kSlotFreedAt * (sound->clip ? sound->clip->length() : 0)};
  sound->simultaneousPlayCount -= 1;
}

void SoundManager::PlayMusic(const SoundPtr& music, bool loop) {
  if (!music || !bgmSource) return;
  // A song asked for again goes on from where it was left, so short runs do not hear the same
  // intro each time; one that plays already carries on (the music source outlives a scene
  // reload, so the title music started at the game over plays on through the restart).
  bgmSource->SetClip(music->clip);
  bgmSource->SetLoop(loop);
  bgmSource->PlayWhereLeft();
  currentMusic_ = music;
  musicState = PlayingState::Playing;
}

void SoundManager::PauseMusic() {
  if (musicState != PlayingState::Playing) return;
  if (bgmSource) bgmSource->Pause();
  musicState = PlayingState::Paused;
}

void SoundManager::ResumeMusic() {
  if (musicState != PlayingState::Paused) return;
  if (bgmSource) bgmSource->UnPause();
  musicState = PlayingState::Playing;
}

// currentMusic_ stays set, so a later PlayMusic restarts the track and does not take the carry-on
// path.
void SoundManager::StopMusic() {
  if (bgmSource) bgmSource->Stop();
  musicState = PlayingState::Stopped;
}

std::string SoundManager::MusicName() const {
  if (musicState == PlayingState::Stopped || !currentMusic_ || !currentMusic_->clip) return {};
  return currentMusic_->clip->name();
}

// A key that was never saved reads as 1, so both switches start out on.
int SoundManager::ReadSwitch(const char* key) const {
  return app().saveStore().LoadInt(key, 1);
}

bool SoundManager::IsMusicOff() const {
  return ReadSwitch(MUSIC_PREF_KEY) == MUSIC_OFF;
}

bool SoundManager::IsSoundOff() const {
  return ReadSwitch(SOUND_PREF_KEY) == SOUND_OFF;
}

void SoundManager::SetMusicOn(bool isOn) {
  // Read before the save below; afterwards the old value would be gone and a change could not be
  // detected.
  const int before = ReadSwitch(MUSIC_PREF_KEY);
  const int now = isOn ? MUSIC_ON : MUSIC_OFF;
  app().saveStore().SaveInt(MUSIC_PREF_KEY, now);
  if (bgmSource) bgmSource->SetMute(!isOn);
  if (before != now) MusicStatusChanged().Raise(isOn);
}

void SoundManager::SetSoundOn(bool isOn) {
  const int before = ReadSwitch(SOUND_PREF_KEY);
  const int now = isOn ? SOUND_ON : SOUND_OFF;
  app().saveStore().SaveInt(SOUND_PREF_KEY, now);
  if (sfxSource) sfxSource->SetMute(!isOn);
  if (specialSfxSource) specialSfxSource->SetMute(!isOn);
  if (before != now) SoundStatusChanged().Raise(isOn);
}

// ResumeMusic acts only on a paused track, so switching on does not revive music that was stopped.
void SoundManager::ToggleMusic() {
  if (IsMusicOff()) {
    SetMusicOn(true);
    ResumeMusic();
  } else {
    SetMusicOn(false);
    PauseMusic();
  }
}

void SoundManager::ToggleSound() {
  SetSoundOn(IsSoundOff());
}

// Taking a pointer to member lets callers name an entry without holding a manager; it is resolved
// on the current instance.
void PlayEffect(const SoundPtr SoundManager::*entry) {
  if (SoundManager* sounds = SoundManager::Instance()) {
    sounds->PlaySound(sounds->*entry, false, true, 1.0f);
  }
}

}  // namespace game
