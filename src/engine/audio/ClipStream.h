// Sound made as it is played instead of held whole: a clip backed by a StreamSource hands out
// ClipStreams, each reading the clip's frames from its start, a block at a time, looping.
#pragma once

#include <chrono>
#include <memory>

namespace engine {

// The part of each frame a loop without threads lends to preparing clips.
inline constexpr std::chrono::milliseconds kPrepareTimePerFrame{4};

class ClipStream {
 public:
  virtual ~ClipStream() = default;
  // Writes the next `frames` interleaved frames to `out`; after the clip's last frame it goes on
  // from its first. Neither allocates nor waits, so the audio callback may call it.
  virtual void Read(float* out, int frames) = 0;
};

class StreamSource {
 public:
  virtual ~StreamSource() = default;
  // Does one bounded piece of the work needed before the first Open (a few milliseconds); true
  // once all of it is done. From one thread at a time.
  virtual bool PrepareStep() = 0;
  virtual bool IsPrepared() const = 0;
  // A stream at the clip's start, cheap once prepared (before that it prepares in place).
  virtual std::unique_ptr<ClipStream> Open() = 0;
};

}  // namespace engine
