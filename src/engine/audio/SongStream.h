// A song played from its notes: SongPlan lists every tone of one loop (no samples), and a
// SongStream renders the loop from the plan a block at a time. The frames it gives are bit for
// bit the ones RenderSongSamples gives for the whole loop, before normalising (the stream's
// gain does that): the tones that ring past the loop's end sound over its start, and every
// frame sums its tones in the same order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/ClipStream.h"
#include "engine/audio/Synth.h"
#include "engine/audio/ToneRenderer.h"

namespace engine {

struct SongPlan {
  // One tone of a track: the note's frequency from `start` (a frame of the loop) for `frames`.
  struct Tone {
    int start = 0;
    int frames = 0;
    int order = 0;  // its place among the track's tones, which is the order they are summed in
    double freq = 0, freqEnd = 0, gate = 0;
    std::uint32_t seed = 0;
  };
  struct Part {
    Voice voice;
    float left = 0, right = 0;
    std::vector<Tone> tones;  // by start, then order
    int maxVoices = 0;        // the most tones that sound at once, anywhere in the loop
  };

  // Works out the plan; renders nothing.
  explicit SongPlan(const SongDef& def);

  int loopFrames = 0;
  std::vector<Part> parts;  // one per track, in the song's order
};

class SongStream : public ClipStream {
 public:
  // The stream at the loop's start, `gain` applied to every sample. The tones still ringing from
  // the loop's end are rendered up to where the start finds them, which is the costly part
  // of a start: make one stream and copy it to start again.
  SongStream(std::shared_ptr<const SongPlan> plan, float gain);
  SongStream(const SongStream& other);
  SongStream& operator=(const SongStream&) = delete;

  void SetGain(float gain) { gain_ = gain; }
  void Read(float* out, int frames) override;
  // The frame of the loop the next Read starts at.
  int position() const { return position_; }

  // The most frames a Read works on at once; longer reads are split.
  static constexpr int kBlockFrames = 256;

 private:
  struct Sounding {
    int order;
    ToneRenderer tone;
  };
  struct PartState {
    std::vector<Sounding> sounding;  // by order: the sum order of a frame
    std::size_t next = 0;            // the next tone of the plan to start
  };

  void RenderBlock(float* out, int frames);
  void Start(PartState& state, const SongPlan::Part& part, const SongPlan::Tone& tone);

  std::shared_ptr<const SongPlan> plan_;
  float gain_;
  int position_ = 0;
  std::vector<PartState> states_;
  std::vector<float> part_, tone_;  // one block of a track's frames and of one tone
};

}  // namespace engine
