#pragma once

#include <cstdint>

namespace velmora {

// Bits in the order sent, least significant first within each field, as one number whose most
// significant bit goes first (how lircd reads a code).
class BitSequence {
 public:
  void LsbFirst(std::uint64_t value, int bits) {
    for (int i = 0; i < bits; ++i) {
      value_ = (value_ << 1) | ((value >> i) & 1U);
      ++count_;
    }
  }
  void MsbFirst(std::uint64_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      value_ = (value_ << 1) | ((value >> i) & 1U);
      ++count_;
    }
  }
  std::uint64_t Value() const { return value_; }
  int Count() const { return count_; }

 private:
  std::uint64_t value_ = 0;
  int count_ = 0;
};

}  // namespace velmora
