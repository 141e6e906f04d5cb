// The suite's one source of uniform random numbers: a fixed sequence that can be entered anywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qelt {

// Uniform single-precision reals in [0, 1), always the same sequence: never seeded, from the
// clock or otherwise, so a rerun with the same inputs draws the same numbers.
//
// The state is the position: the number of draws made so far, 0 at construction. The
// sequence is SplitMix64 with the fixed seed kSeed, each 64-bit output giving two draws:
// output q = mix(kSeed + (q + 1) * kGamma), with mix SplitMix64's finaliser; draw 2q is its top
// 24 bits (63..40) and draw 2q + 1 the next 24 (39..16), each times 2^-24, which is exact in
// single precision and lies in [0, 1) on the grid of 2^-24. Because a draw is computed from its
// position alone, advance() is O(1): work split over threads enters the sequence where the
// sequential order would be, and results do not depend on the number of threads. The sequence
// repeats after 2^64 draws.
class RandomSource {
 public:
  static constexpr std::uint64_t kSeed = 0x51454C5452414E44;  // "QELTRAND"
  static constexpr std::uint64_t kGamma = 0x9E3779B97F4A7C15;

  // At the fixed starting state, position 0.
  RandomSource() = default;
  // At the state after `position` draws from the start.
  explicit RandomSource(std::uint64_t position) { moveTo(position); }

  // The next draw.
  float next() {
    if ((position_ & 1) == 0) {
      pending_ = outputAt(position_++ >> 1);
      return firstOf(pending_);
    }
    ++position_;
    return secondOf(pending_);
  }
  // Skips `draws` draws: the same state as `draws` calls of next().
  void advance(std::uint64_t draws) { moveTo(position_ + draws); }
  // Draws made since the start.
  std::uint64_t position() const { return position_; }

  // The next out.size() draws into out, in order: the same as calling next() for each element.
  void fill(std::span<float> out);
  void fill(float* out, std::size_t count) { fill(std::span<float>(out, count)); }
  // The next out.size() draws taken as consecutive groups of groupSize draws (out.size() a
  // multiple of groupSize), stored draw by draw: out[m * groups + g] is draw m of group g. Loops
  // over the groups then run over adjacent elements and vectorise.
  void fillGroups(std::span<float> out, std::size_t groupSize);

  // Draw number `position` of the sequence (0 is the first), without a source.
  static float uniformAt(std::uint64_t position) {
    const std::uint64_t bits = outputAt(position >> 1);
    return (position & 1) == 0 ? firstOf(bits) : secondOf(bits);
  }

 private:
  static std::uint64_t outputAt(std::uint64_t output) {
    std::uint64_t z = kSeed + (output + 1) * kGamma;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
  }
  static float firstOf(std::uint64_t bits) {
    return static_cast<float>(static_cast<std::int32_t>(bits >> 40)) * 0x1p-24f;
  }
  static float secondOf(std::uint64_t bits) {
    return static_cast<float>(static_cast<std::int32_t>((bits >> 16) & 0xFFFFFF)) * 0x1p-24f;
  }

  void moveTo(std::uint64_t position) {
    position_ = position;
    if ((position & 1) != 0) pending_ = outputAt(position >> 1);
  }

  std::uint64_t position_ = 0;
  std::uint64_t pending_ = 0;  // at an odd position: the output whose second draw comes next
};

}  // namespace qelt
