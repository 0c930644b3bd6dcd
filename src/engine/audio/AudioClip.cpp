// AudioClip: level measurement and the in-memory WAV form the mixer loads.
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {

namespace {

// Little-endian writer into a buffer sized up front (growing it with insert trips a false
// g++ 12 overflow warning in release builds).
class ByteWriter {
 public:
  // Allocates the whole buffer at once. The writes advance `at_` without a bounds check, so `size`
  // must cover everything written afterwards.
  explicit ByteWriter(std::size_t size) : bytes_(size) {}
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at_++] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  void U16(std::uint16_t v) {
    bytes_[at_++] = static_cast<std::uint8_t>(v);
    bytes_[at_++] = static_cast<std::uint8_t>(v >> 8);
  }
  void Tag(const char* tag) {
    for (int i = 0; i < 4; ++i) bytes_[at_++] = static_cast<std::uint8_t>(tag[i]);
  }
  // Moves the buffer out, so this has to be the last call on the writer.
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

std::atomic<std::size_t> liveBytes = 0;

void Hold(std::size_t bytes) {
  liveBytes += bytes;
}

// Calls `each` with the clip's samples a block at a time, streamed clips included.
template <class Each>
void ForEachBlock(const AudioClip& clip, Each each) {
  if (!clip.IsStreamed()) {
    each(clip.samples().data(), clip.samples().size());
    return;
  }
  const std::unique_ptr<ClipStream> stream = clip.OpenStream();
  constexpr int kFrames = 4096;
  std::vector<float> block(static_cast<std::size_t>(kFrames) * clip.channels());
  for (int at = 0; at < clip.frameCount(); at += kFrames) {
    const int frames = std::min(kFrames, clip.frameCount() - at);
    stream->Read(block.data(), frames);
    each(block.data(), static_cast<std::size_t>(frames) * clip.channels());
  }
}

}  // namespace

std::int16_t ToPcm16(float v) {
  // Clamping first keeps the scaled value within 16 bits: 2.0 gives 32767 and -1.0 gives -32767,
  // so -32768 is never produced.
  const float c = std::clamp(v, -1.0f, 1.0f);
  return static_cast<std::int16_t>(std::lround(c * 32767.0f));
}

AudioClip::AudioClip(std::string name, int channels, std::vector<float> samples)
    : name_(std::move(name)), channels_(channels), samples_(std::move(samples)) {
  assert(channels_ == 1 || channels_ == 2);
  samples_.resize(samples_.size() - samples_.size() % channels_);
  frameCount_ = static_cast<int>(samples_.size()) / channels_;
  std::call_once(rendered_, [] {});
  ready_ = true;
  Hold(samples_.size() * sizeof(float));
}

AudioClip::AudioClip(std::string name, int channels, int frameCount, Render render)
    : name_(std::move(name)),
      channels_(channels),
      frameCount_(std::max(frameCount, 0)),
      render_(std::move(render)) {
  assert(channels_ == 1 || channels_ == 2);
  assert(render_);
}

AudioClip::AudioClip(std::string name, int channels, int frameCount,
                     std::shared_ptr<StreamSource> source)
    : name_(std::move(name)),
      channels_(channels),
      frameCount_(std::max(frameCount, 0)),
      source_(std::move(source)) {
  assert(channels_ == 1 || channels_ == 2);
  assert(source_);
  render_ = [this] {
    std::vector<float> all(static_cast<std::size_t>(frameCount_) * channels_);
    OpenStream()->Read(all.data(), frameCount_);
    return all;
  };
}

AudioClip::~AudioClip() {
  liveBytes -= samples_.size() * sizeof(float);
}

std::size_t AudioClip::LiveSampleBytes() {
  return liveBytes;
}

std::unique_ptr<ClipStream> AudioClip::OpenStream() const {
  return source_ ? source_->Open() : nullptr;
}

bool AudioClip::PrepareStep() const {
  if (source_) return source_->PrepareStep();
  samples();
  return true;
}

void AudioClip::Prepare() const {
  while (!PrepareStep()) {
  }
}

const std::vector<float>& AudioClip::samples() const {
  std::call_once(rendered_, [this] {
    samples_ = render_();
    render_ = nullptr;
    // The length was promised before rendering; a renderer that disagrees is a bug, and the
    // promise wins so timing stays as announced.
    assert(samples_.size() == static_cast<std::size_t>(frameCount_) * channels_);
    samples_.resize(static_cast<std::size_t>(frameCount_) * channels_);
    Hold(samples_.size() * sizeof(float));
    if (!source_) ready_ = true;
  });
  return samples_;
}

bool AudioClip::IsRendered() const {
  return source_ ? source_->IsPrepared() : ready_.load();
}

float AudioClip::Peak() const {
  float peak = 0;
  ForEachBlock(*this, [&](const float* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) peak = std::max(peak, std::fabs(s[i]));
  });
  return peak;
}

float AudioClip::Rms() const {
  const std::size_t count = static_cast<std::size_t>(frameCount()) * channels();
  if (count == 0) return 0;
  double sum = 0;
  ForEachBlock(*this, [&](const float* s, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) sum += static_cast<double>(s[i]) * s[i];
  });
  return static_cast<float>(std::sqrt(sum / count));
}

std::vector<std::uint8_t> AudioClip::ToWav(int outChannels) const {
  assert(outChannels == 1 || outChannels == 2);
  const std::vector<float>& samples = this->samples();
  const std::uint32_t frames = static_cast<std::uint32_t>(frameCount());
  // Two bytes per sample: 100 stereo frames give 400 bytes of data, a 444-byte file and a RIFF
  // size of 436.
  const std::uint32_t dataBytes = frames * outChannels * 2;
  ByteWriter out(44 + dataBytes);
  out.Tag("RIFF");
  // The RIFF size leaves out the first eight bytes, the tag and this field itself, hence 36 rather
  // than 44.
  out.U32(36 + dataBytes);
  out.Tag("WAVE");
  out.Tag("fmt ");
  out.U32(16);
  out.U16(1);  // integer PCM
  out.U16(static_cast<std::uint16_t>(outChannels));
  out.U32(kSampleRate);
  out.U32(kSampleRate * outChannels * 2);
  out.U16(static_cast<std::uint16_t>(outChannels * 2));
  out.U16(16);
  out.Tag("data");
  out.U32(dataBytes);
  for (std::uint32_t f = 0; f < frames; ++f) {
    const float left = samples[f * channels_];
    const float right = channels_ == 2 ? samples[f * channels_ + 1] : left;
    if (outChannels == 1) {
      // For a mono clip both sides are equal, so the average returns the sample unchanged. The
      // cast keeps the bit pattern of negative values: -32767 is written as 0x8001.
      out.U16(static_cast<std::uint16_t>(ToPcm16(0.5f * (left + right))));
    } else {
      out.U16(static_cast<std::uint16_t>(ToPcm16(left)));
      out.U16(static_cast<std::uint16_t>(ToPcm16(right)));
    }
  }
  return out.Take();
}

}  // namespace engine
