// The bulk draws of RandomSource: one SplitMix64 output per two draws where the position allows.
#include "shell/RandomSource.h"

#include <cassert>

namespace qelt {

void RandomSource::fill(std::span<float> out) {
  std::size_t i = 0;
  std::uint64_t position = position_;
  // An odd start is the second half of an output and is drawn alone. From position 5 with four
  // elements: draw 5 here, draws 6 and 7 from output 3, draw 8 after the loop.
  if ((position & 1) != 0 && i < out.size()) out[i++] = uniformAt(position++);
  for (std::uint64_t output = position >> 1; i + 1 < out.size(); i += 2, ++output) {
    const std::uint64_t bits = outputAt(output);
    out[i] = firstOf(bits);
    out[i + 1] = secondOf(bits);
  }
  if (i < out.size()) out[i] = uniformAt(position_ + out.size() - 1);
  moveTo(position_ + out.size());
}

void RandomSource::fillGroups(std::span<float> out, std::size_t groupSize) {
  assert(groupSize > 0 && out.size() % groupSize == 0);
  const std::size_t groups = out.size() / groupSize;
  // Only here does each group begin on a whole output, so no pair straddles two groups.
  if ((position_ & 1) == 0 && groupSize % 2 == 0) {
    std::uint64_t output = position_ >> 1;
    for (std::size_t g = 0; g < groups; ++g) {
      for (std::size_t m = 0; m < groupSize; m += 2, ++output) {
        const std::uint64_t bits = outputAt(output);
        // With three groups of two from position 0, `out` holds draws 0, 2, 4, 1, 3, 5.
        out[m * groups + g] = firstOf(bits);
        out[(m + 1) * groups + g] = secondOf(bits);
      }
    }
  } else {
    for (std::size_t g = 0; g < groups; ++g)
      for (std::size_t m = 0; m < groupSize; ++m)
        out[m * groups + g] = uniformAt(position_ + g * groupSize + m);
  }
  // moveTo also reloads pending_ at an odd end, which next() relies on.
  moveTo(position_ + out.size());
}

}  // namespace qelt
