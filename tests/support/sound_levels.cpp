/*
 * Computes the levels the sound tests compare: the RMS and peak of a run of samples, the RMS of
 * each fixed-length window, and the median of such window levels.
 */
#include "tests/support/sound_levels.h"

#include <algorithm>
#include <cmath>

namespace testsupport {

double rmsOf(const std::vector<float>& samples) {
  if (samples.empty()) return 0.0;
  double sum = 0.0;
  for (float v : samples) sum += double(v) * v;
  return std::sqrt(sum / double(samples.size()));
}

float peakOf(const std::vector<float>& samples) {
  float peak = 0.0f;
  for (float v : samples) peak = std::max(peak, std::fabs(v));
  return peak;
}

std::vector<double> windowLevels(const std::vector<float>& samples, int millis) {
  // Samples per window, truncated: a rate of 48000 and 20 ms give 960. A trailing partial window
  // is dropped, and when n is 0 no levels come back.
  const size_t n = size_t(RECORDING_RATE) * size_t(millis) / 1000;
  std::vector<double> levels;
  for (size_t start = 0; n > 0 && start + n <= samples.size(); start += n) {
    levels.push_back(rmsOf(
        std::vector<float>(samples.begin() + long(start), samples.begin() + long(start + n))));
  }
  return levels;
}

double medianOf(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  // With an even count this takes the upper of the two middle values rather than their mean: {1,
  // 2, 3, 4} gives 3.
  return values[values.size() / 2];
}

}  // namespace testsupport
