// Where a random machine and a random run of the program take their decisions from: the bytes of
// a fuzzer's input, so that the fuzzer steers the run and a crash replays from its input, or a
// seeded generator, for a soak that runs as long as it is asked to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <span>

namespace dimwell::sim {

class Choices {
 public:
  virtual ~Choices() = default;

  // A number in [0, count); 0 when count is 0.
  virtual uint32_t Below(uint32_t count) = 0;
  // True once nothing is left to decide from; a run ends there.
  virtual bool Exhausted() const = 0;

  // A number in [low, high].
  uint32_t Between(uint32_t low, uint32_t high) {
    return high - low == UINT32_MAX ? Below(UINT32_MAX) : low + Below(high - low + 1);
  }
  bool OneIn(uint32_t n) { return Below(n) == 0; }
  template <typename T, size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(static_cast<uint32_t>(N))];
  }
};

// Takes as few bytes as the count needs, little-endian; an input used up answers 0 from then on.
class ByteChoices final : public Choices {
 public:
  explicit ByteChoices(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint32_t Below(uint32_t count) override {
    if (count <= 1) return 0;
    uint64_t value = 0;
    int shift = 0;
    for (uint64_t range = count - 1; range > 0 && next_ < bytes_.size(); range >>= 8, shift += 8)
      value |= uint64_t{bytes_[next_++]} << shift;
    return static_cast<uint32_t>(value % count);
  }
  bool Exhausted() const override { return next_ >= bytes_.size(); }

 private:
  std::span<const uint8_t> bytes_;
  size_t next_ = 0;
};

// Never used up: the same seed plays the same run.
class SeededChoices final : public Choices {
 public:
  explicit SeededChoices(uint64_t seed) : engine_(seed) {}

  uint32_t Below(uint32_t count) override {
    if (count <= 1) return 0;
    return std::uniform_int_distribution<uint32_t>(0, count - 1)(engine_);
  }
  bool Exhausted() const override { return false; }

 private:
  std::mt19937_64 engine_;
};

}  // namespace dimwell::sim
