// The device without sound: every request is accepted and logged and clips keep their length by
// the device clock, so a headless run behaves as the window does.
#pragma once

#include "engine/audio/AudioDevice.h"

namespace engine {

class SilentDevice : public AudioDevice {
 public:
  SilentDevice() = default;

  bool IsSilent() const override { return true; }

 protected:
  void StartClip(AudioSource&, bool) override {}
  void StartOneShot(AudioSource&, const AudioClipPtr&, float) override {}
  void PauseSource(AudioSource&) override {}
  void ResumeSource(AudioSource&) override {}
  void StopSource(AudioSource&) override {}
  void ApplyVolume(AudioSource&) override {}
  bool IsClipSounding(const AudioSource& source) const override;
};

}  // namespace engine
