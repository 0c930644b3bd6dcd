// One place sound comes from (music, effects, ...): a clip it plays from the start or from where
// it left it, looping or not, plus any number of one-shots mixed over it. Pause, resume, stop,
// mute and volume act on everything the source plays, its one-shots included, and on nothing
// else. A source with a crossfade hands over from one streamed clip (a song) to the next by
// fading one out as the other fades in. Sources are made and owned by an AudioDevice.
#pragma once

#include <string>
#include <utility>
#include <vector>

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
  // Seconds over which a streamed clip the source leaves (by Stop or by playing another) fades
  // out and the one it starts then fades in, at equal power; 0 (the default) cuts. Other clips
  // always cut.
  void SetCrossfade(float seconds);
  float crossfade() const { return crossfade_; }

  // Starts the clip from the beginning (a paused source is resumed first); does nothing without
  // a clip. One-shots already playing carry on.
  void Play();
  // As Play, but the clip goes on from where this source last left it (a streamed clip: where
  // its fade-out ended), or starts from its beginning if the source never left it; a clip that
  // is playing already carries on and is not logged again.
  void PlayWhereLeft();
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
  void Start(bool whereLeft);
  // Remembers where the clip playing now is left: where it will be once its fade-out is over.
  void Leave();
  // Seconds into `clip` this source left it, forgetting it; 0 when it never did.
  double TakePlace(const AudioClipPtr& clip);

  AudioDevice& device_;
  int id_;
  std::string name_;
  AudioClipPtr clip_;
  bool loop_ = false;
  float volume_ = 1;
  bool mute_ = false;
  float crossfade_ = 0;
  bool started_ = false;  // Play was called and no Stop since
  bool paused_ = false;
  AudioClipPtr playing_;  // the clip Play started, which SetClip does not change
  double startedAt_ = 0;  // device time of the start, moved on by the time spent paused
  double pausedAt_ = 0;
  // Where the clips this source left were left, in seconds, the latest last.
  std::vector<std::pair<AudioClipPtr, double>> places_;
};

}  // namespace engine
