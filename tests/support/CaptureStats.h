// Figures of a recorded mix (16-bit interleaved samples, as SDL's disk driver writes them): how
// many samples reach a level, the longest run of equal loud samples on one channel (a flat top
// is what a clip or a limiter's hard ceiling leaves) and the peak.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

struct CaptureStats {
  std::size_t samples = 0;
  std::size_t atOrAboveCeiling = 0;
  int longestFlatRun = 0;  // equal consecutive samples of one channel at or above -6 dBFS
  int peak = 0;            // largest absolute sample
  double PeakDb() const { return 20 * std::log10(std::max(peak, 1) / 32767.0); }
};

// The 16-bit level of `db` dBFS, as the limiter's ceiling comes out of the mixer.
inline int Pcm16Level(double db) {
  return static_cast<int>(std::lround(std::pow(10.0, db / 20) * 32767));
}

inline CaptureStats MeasureCapture(const std::vector<std::int16_t>& samples, int channels,
                                   double ceilingDb) {
  CaptureStats s;
  s.samples = samples.size();
  const int ceiling = Pcm16Level(ceilingDb);
  const int loud = Pcm16Level(-6);
  std::vector<int> run(static_cast<std::size_t>(channels), 0);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const int v = samples[i];
    const int a = std::abs(v);
    s.peak = std::max(s.peak, a);
    if (a >= ceiling) ++s.atOrAboveCeiling;
    int& r = run[i % static_cast<std::size_t>(channels)];
    const bool same = i >= static_cast<std::size_t>(channels) && samples[i - channels] == v;
    r = a >= loud ? (same ? r + 1 : 1) : 0;
    s.longestFlatRun = std::max(s.longestFlatRun, r);
  }
  return s;
}

// A raw 16-bit file's samples (native byte order); empty when it cannot be read.
inline std::vector<std::int16_t> ReadRawPcm16(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const auto bytes = static_cast<std::size_t>(in.tellg());
  std::vector<std::int16_t> samples(bytes / 2);
  in.seekg(0);
  in.read(reinterpret_cast<char*>(samples.data()),
          static_cast<std::streamsize>(samples.size() * 2));
  return samples;
}

}  // namespace testsupport
