// SongStream: the note sequencer of RenderSongSamples, turned inside out so that it renders
// any stretch of the loop with only the tones sounding there.
#include "engine/audio/SongStream.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>
#include <utility>

namespace engine {

namespace {

constexpr double kRate = AudioClip::kSampleRate;

// The most tones of `part` sounding at one frame: each tone covers an arc of the loop's circle
// (a tone longer than the loop covers it more than once).
int MaxVoices(const std::vector<SongPlan::Tone>& tones, int loopFrames) {
  int everywhere = 0;
  std::vector<std::pair<int, int>> edges;  // frame, +1 where an arc starts, -1 past its end
  for (const SongPlan::Tone& t : tones) {
    everywhere += t.frames / loopFrames;
    const int rest = t.frames % loopFrames;
    if (rest == 0) continue;
    edges.push_back({t.start, 1});
    if (t.start + rest <= loopFrames) {
      edges.push_back({t.start + rest, -1});
    } else {
      edges.push_back({loopFrames, -1});
      edges.push_back({0, 1});
      edges.push_back({t.start + rest - loopFrames, -1});
    }
  }
  std::sort(edges.begin(), edges.end());  // an arc ending at a frame goes before one starting
  int now = 0, most = 0;
  for (const auto& [frame, step] : edges) most = std::max(most, now += step);
  return everywhere + most;
}

}  // namespace

SongPlan::SongPlan(const SongDef& def) {
  const double beatSeconds = 60.0 / def.bpm;
  const double loopBeats = static_cast<double>(def.bars) * def.beatsPerBar;
  loopFrames = SongFrameCount(def);
  if (loopFrames <= 0) return;
  for (std::size_t t = 0; t < def.tracks.size(); ++t) {
    const Track& track = def.tracks[t];
    Part& part = parts.emplace_back();
    part.voice = track.voice;
    double patternBeats = 0;
    for (const Note& n : track.notes) patternBeats += n.beats;
    if (patternBeats <= 0) continue;
    const double angle = (std::clamp(track.pan, -1.0f, 1.0f) + 1) * std::numbers::pi / 4;
    part.left = static_cast<float>(std::cos(angle) * std::numbers::sqrt2);
    part.right = static_cast<float>(std::sin(angle) * std::numbers::sqrt2);
    const double bendRatio = std::exp2(track.bend / 12.0);
    auto seed = static_cast<std::uint32_t>(t * 100003u + 1);
    int order = 0;
    for (double beat = 0; beat < loopBeats - 1e-9;) {
      for (const Note& note : track.notes) {
        if (beat >= loopBeats - 1e-9) break;
        const auto startFrame = static_cast<std::size_t>(std::lround(beat * beatSeconds * kRate));
        const double gate = note.beats * beatSeconds * track.gate;
        const int frames = ToneRenderer::FrameCount(track.voice, gate);
        for (float freq : note.freqs) {
          const double end = track.bend != 0 ? freq * bendRatio : 0;
          const std::uint32_t toneSeed = seed++;
          // A tone of no frames adds nothing anywhere.
          if (frames == 0) continue;
          part.tones.push_back({.start = static_cast<int>(startFrame % loopFrames),
                                .frames = frames,
                                .order = order++,
                                .freq = freq,
                                .freqEnd = end,
                                .gate = gate,
                                .seed = toneSeed});
        }
        beat += note.beats;
      }
    }
    std::stable_sort(part.tones.begin(), part.tones.end(),
                     [](const Tone& a, const Tone& b) { return a.start < b.start; });
    part.maxVoices = MaxVoices(part.tones, loopFrames);
  }
}

SongStream::SongStream(std::shared_ptr<const SongPlan> plan, float gain)
    : plan_(std::move(plan)),
      gain_(gain),
      states_(plan_->parts.size()),
      part_(2 * kBlockFrames),
      tone_(kBlockFrames) {
  const int loop = plan_->loopFrames;
  for (std::size_t p = 0; p < states_.size(); ++p) {
    const SongPlan::Part& part = plan_->parts[p];
    PartState& state = states_[p];
    state.sounding.reserve(static_cast<std::size_t>(part.maxVoices));
    // Every tone rings over the loop's start once per loop it reaches past its end, there at
    // the frame one loop (two, ...) after its own start.
    for (const SongPlan::Tone& tone : part.tones) {
      for (int at = loop - tone.start; at < tone.frames; at += loop) {
        ToneRenderer renderer(part.voice, tone.freq, tone.freqEnd, tone.gate, tone.seed);
        renderer.Skip(at);
        state.sounding.push_back({tone.order, renderer});
      }
    }
    std::sort(
        state.sounding.begin(), state.sounding.end(), [](const Sounding& a, const Sounding& b) {
          return a.order != b.order ? a.order < b.order : a.tone.position() < b.tone.position();
        });
  }
}

SongStream::SongStream(const SongStream& other)
    : plan_(other.plan_),
      gain_(other.gain_),
      position_(other.position_),
      states_(other.states_.size()),
      part_(other.part_.size()),
      tone_(other.tone_.size()) {
  for (std::size_t p = 0; p < states_.size(); ++p) {
    states_[p].sounding.reserve(static_cast<std::size_t>(plan_->parts[p].maxVoices));
    states_[p].sounding = other.states_[p].sounding;
    states_[p].next = other.states_[p].next;
  }
}

void SongStream::Read(float* out, int frames) {
  const int loop = plan_->loopFrames;
  if (loop <= 0) {
    std::fill(out, out + 2 * static_cast<std::ptrdiff_t>(std::max(frames, 0)), 0.0f);
    return;
  }
  while (frames > 0) {
    const int n = std::min({frames, kBlockFrames, loop - position_});
    RenderBlock(out, n);
    out += 2 * n;
    frames -= n;
    position_ += n;
    if (position_ == loop) {
      position_ = 0;
      for (PartState& state : states_) state.next = 0;
    }
  }
}

void SongStream::RenderBlock(float* out, int frames) {
  std::fill(out, out + 2 * frames, 0.0f);
  for (std::size_t p = 0; p < states_.size(); ++p) {
    const SongPlan::Part& part = plan_->parts[p];
    PartState& state = states_[p];
    std::fill(part_.begin(), part_.begin() + 2 * frames, 0.0f);
    // Stretches between tone starts: a tone that ends before the next starts has left the list
    // by then, so the list never holds more than the plan's most at once.
    for (int done = 0; done < frames;) {
      while (state.next < part.tones.size() && part.tones[state.next].start == position_ + done) {
        Start(state, part, part.tones[state.next++]);
      }
      int until = frames;
      if (state.next < part.tones.size())
        until = std::min(until, part.tones[state.next].start - position_);
      const int count = until - done;
      for (Sounding& s : state.sounding) {
        const int got = s.tone.Render(tone_.data(), count);
        float* to = part_.data() + 2 * done;
        for (int i = 0; i < got; ++i) {
          to[2 * i] += tone_[i] * part.left;
          to[2 * i + 1] += tone_[i] * part.right;
        }
      }
      std::erase_if(state.sounding, [](const Sounding& s) { return s.tone.finished(); });
      done = until;
    }
    for (int i = 0; i < 2 * frames; ++i) out[i] += part_[i];
  }
  for (int i = 0; i < 2 * frames; ++i) out[i] *= gain_;
}

void SongStream::Start(PartState& state, const SongPlan::Part& part, const SongPlan::Tone& tone) {
  // Before the tone's older soundings, which are further into it: a frame sums a tone's
  // samples from its start onwards.
  const auto at = std::lower_bound(state.sounding.begin(), state.sounding.end(), tone.order,
                                   [](const Sounding& s, int order) { return s.order < order; });
  assert(state.sounding.size() < state.sounding.capacity());
  state.sounding.insert(
      at, {tone.order, ToneRenderer(part.voice, tone.freq, tone.freqEnd, tone.gate, tone.seed)});
}

}  // namespace engine
