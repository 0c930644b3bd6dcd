// One place sound comes from (music, effects, ...): a clip it plays from the start, looping or
// not, plus any number of one-shots mixed over it. Pause, resume, stop, mute and volume act on
// everything the source plays, its one-shots included, and on nothing else. Sources are made
// and owned by an AudioDevice.
#pragma once

#include <string>

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioDevice;

class AudioSource {
 public:
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  const std::string& name() const { return name_; }
  int id() const { return id_; }

  // The clip Play starts; changing it leaves what is playing alone until the next Play.
  void SetClip(AudioClipPtr clip) { clip_ = std::move(clip); }
  const AudioClipPtr& clip() const { return clip_; }
  void SetLoop(bool loop) { loop_ = loop; }
  bool loop() const { return loop_; }
  // 0..1, applied at once to everything playing.
  void SetVolume(float volume);
  float volume() const { return volume_; }
  // A muted source goes on playing silently, so unmuting picks up where it would be.
  void SetMute(bool mute);
  bool mute() const { return mute_; }

  // Starts the clip from the beginning (a paused source is resumed first); does nothing without
  // a clip. One-shots already playing carry on.
  void Play();
  void Pause();
  void UnPause();
  // Ends the clip and the one-shots.
  void Stop();
  // The clip is sounding (muted counts, paused does not).
  bool IsPlaying() const;
  bool IsPaused() const { return paused_; }
  // Seconds into the clip by the device's clock (wrapped when looping), 0 when stopped.
  float time() const;

  // Plays `clip` once at volume * volumeScale over whatever the source plays; the source's own
  // clip is left as it is.
  void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1);

 private:
  friend class AudioDevice;
  AudioSource(AudioDevice& device, int id, std::string name);

  double Elapsed() const;

  AudioDevice& device_;
  int id_;
  std::string name_;
  AudioClipPtr clip_;
  bool loop_ = false;
  float volume_ = 1;
  bool mute_ = false;
  bool started_ = false;  // Play was called and no Stop since
  bool paused_ = false;
  AudioClipPtr playing_;  // the clip Play started, which SetClip does not change
  double startedAt_ = 0;  // device time of the start, moved on by the time spent paused
  double pausedAt_ = 0;
};

}  // namespace engine
