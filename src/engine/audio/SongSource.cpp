// SongSource: the steps of a song's preparation.
#include "engine/audio/SongSource.h"

#include <algorithm>
#include <cmath>

namespace engine {

SongSource::SongSource(SongDef def, std::shared_ptr<const ClipCache> cache, std::uint64_t key)
    : def_(std::move(def)), cache_(std::move(cache)), key_(key) {}

bool SongSource::PrepareStep() {
  const std::lock_guard lock(preparing_);
  if (prepared_) return true;
  if (!plan_) {
    plan_ = std::make_shared<const SongPlan>(def_);
    return false;
  }
  if (!start_) {
    start_ = std::make_unique<SongStream>(plan_, 1.0f);
    if (cache_) {
      if (auto stored = cache_->Load(def_.name, key_, 1)) {
        Finish((*stored)[0]);
        return true;
      }
    }
    return false;
  }
  if (!pass_) {
    pass_ = std::make_unique<SongStream>(*start_);
    block_.resize(2 * static_cast<std::size_t>(kStepFrames));
  }
  const int frames = std::min(kStepFrames, plan_->loopFrames - measured_);
  pass_->Read(block_.data(), frames);
  for (int i = 0; i < 2 * frames; ++i) peak_ = std::max(peak_, std::fabs(block_[i]));
  measured_ += frames;
  if (measured_ < plan_->loopFrames) return false;
  if (cache_) cache_->Store(def_.name, key_, {peak_});
  Finish(peak_);
  return true;
}

void SongSource::Finish(float peak) {
  pass_.reset();
  block_ = {};
  // As RenderSongSamples normalises: a silent loop keeps its samples.
  start_->SetGain(peak > 0 ? std::pow(10.0f, def_.peakDb / 20.0f) / peak : 1.0f);
  prepared_ = true;
}

std::unique_ptr<ClipStream> SongSource::Open() {
  while (!PrepareStep()) {
  }
  return std::make_unique<SongStream>(*start_);
}

}  // namespace engine
