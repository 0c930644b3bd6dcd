// SilentDevice: a clip sounds until its length has passed on the device clock, or for ever when
// the source loops.
#include "engine/audio/SilentDevice.h"

namespace engine {

bool SilentDevice::IsClipSounding(const AudioSource& source) const {
  const AudioClipPtr& clip = StartedClip(source);
  if (!clip) return false;
  return source.loop() || Elapsed(source) < clip->length();
}

}  // namespace engine
