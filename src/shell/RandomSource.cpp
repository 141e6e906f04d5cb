// The bulk draw of RandomSource, built for AVX2 as well as the base instruction set; both give the
// same numbers, since a draw is integer arithmetic and one exact conversion.
#include "shell/RandomSource.h"

namespace qelt {

__attribute__((target_clones("avx2", "default"))) void RandomSource::fill(std::span<float> out) {
  const std::uint64_t start = position_;
  const std::size_t count = out.size();
  float* values = out.data();
  for (std::size_t i = 0; i < count; ++i) values[i] = uniformAt(start + i);
  position_ = start + count;
}

}  // namespace qelt
