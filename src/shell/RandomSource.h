// The suite's one source of uniform random numbers: a fixed sequence that can be entered anywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qelt {

// Uniform single-precision reals in [0, 1), always the same sequence: never seeded, from the
// clock or otherwise, so a rerun with the same inputs draws the same numbers.
//
// The whole state is the position: the number of draws made so far, 0 at construction. Draw k
// (k = 0, 1, 2, ...) is SplitMix64's output k for the fixed seed kSeed, i.e. the 64-bit
// finaliser mix(kSeed + (k + 1) * kGamma); its top 24 bits times 2^-24 give the float, which is
// exact in single precision and lies in [0, 1) on the grid of 2^-24. Because draw k is computed
// from k alone, advance() is O(1): work split over threads enters the sequence where the
// sequential order would be, and the results do not depend on the number of threads.
// The sequence repeats only after 2^64 draws.
class RandomSource {
 public:
  static constexpr std::uint64_t kSeed = 0x51454C5452414E44;  // "QELTRAND"
  static constexpr std::uint64_t kGamma = 0x9E3779B97F4A7C15;

  // At the fixed starting state, position 0.
  RandomSource() = default;
  // At the state after `position` draws from the start.
  explicit RandomSource(std::uint64_t position) : position_(position) {}

  // The next draw.
  float next() { return uniformAt(position_++); }
  // Skips `draws` draws: the same state as `draws` calls of next().
  void advance(std::uint64_t draws) { position_ += draws; }
  // Draws made since the start.
  std::uint64_t position() const { return position_; }
  // The next out.size() draws into out, in order: the same as calling next() for each element.
  void fill(std::span<float> out);
  void fill(float* out, std::size_t count) { fill(std::span<float>(out, count)); }

  // Draw number `position` of the sequence (0 is the first), without a source. Inline so that
  // loops over many draws can be vectorised where they are used.
  static float uniformAt(std::uint64_t position) {
    std::uint64_t z = kSeed + (position + 1) * kGamma;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    z ^= z >> 31;
    return static_cast<float>(static_cast<std::int32_t>(z >> 40)) * 0x1p-24f;
  }

 private:
  std::uint64_t position_ = 0;
};

}  // namespace qelt
