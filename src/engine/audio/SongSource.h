// The StreamSource of a song clip. Preparing it plans the song, renders the tones that ring
// over the loop's start and measures the loop's peak in one pass a quarter second at a time
// (the whole render normalises to that peak, so the stream must know it before its first
// frame); the peak is kept in the clip cache, so later starts skip the pass. Streams then
// start from a copy of the prepared start, which renders nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/ClipCache.h"
#include "engine/audio/ClipStream.h"
#include "engine/audio/SongStream.h"

namespace engine {

class SongSource : public StreamSource {
 public:
  // Frames the peak pass renders per step.
  static constexpr int kStepFrames = AudioClip::kSampleRate / 4;

  // `cache` may be null: the peak is then measured at every start.
  SongSource(SongDef def, std::shared_ptr<const ClipCache> cache, std::uint64_t key);

  bool PrepareStep() override;
  bool IsPrepared() const override { return prepared_; }
  std::unique_ptr<ClipStream> Open() override;

 private:
  void Finish(float peak);

  SongDef def_;
  std::shared_ptr<const ClipCache> cache_;
  std::uint64_t key_;
  std::mutex preparing_;
  std::shared_ptr<const SongPlan> plan_;
  std::unique_ptr<SongStream> start_;  // at the loop's start; read-only once prepared_
  std::unique_ptr<SongStream> pass_;   // the peak pass
  std::vector<float> block_;
  int measured_ = 0;
  float peak_ = 0;
  std::atomic<bool> prepared_ = false;
};

}  // namespace engine
