#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// MD5 as RFC 1321 defines it. Each object holds its own state, so every call is reentrant.
class Md5 {
 public:
  using Digest = std::array<std::uint8_t, 16>;

  Md5();
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  void Update(const std::uint8_t* data, std::size_t size);
  void Update(std::string_view text);
  Digest Final();

  static Digest Of(const std::uint8_t* data, std::size_t size);
  static Digest Of(std::string_view text);

 private:
  void Transform(const std::uint8_t* block);

  std::array<std::uint32_t, 4> state_;
  std::uint64_t length_ = 0;  // in bytes
  std::array<std::uint8_t, 64> buffer_{};
};

// The digest as 32 lower-case hexadecimal digits.
std::string Md5Hex(const Md5::Digest& digest);

// MD5Digest(data, size): the digest text of `size` bytes.
std::string MD5Digest(const std::uint8_t* data, std::size_t size);
std::string MD5Digest(std::string_view text);

}  // namespace velmora
