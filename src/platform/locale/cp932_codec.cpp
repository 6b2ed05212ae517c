#include "platform/locale/cp932_codec.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace velmora {
namespace {

// Linux input methods type a few characters that code page 932 spells with other code points
// (WAVE DASH where Windows has FULLWIDTH TILDE, and its siblings); map them before encoding.
std::string MapToWindowsForms(std::string_view utf8) {
  struct Mapping {
    std::string_view from;
    std::string_view to;
  };
  static constexpr Mapping kMappings[] = {
      {"\u301C", "\uFF5E"},  // WAVE DASH -> FULLWIDTH TILDE
      {"\u2016", "\u2225"},  // DOUBLE VERTICAL LINE -> PARALLEL TO
      {"\u2212", "\uFF0D"},  // MINUS SIGN -> FULLWIDTH HYPHEN-MINUS
      {"\u00A2", "\uFFE0"},  // CENT SIGN -> FULLWIDTH CENT SIGN
      {"\u00A3", "\uFFE1"},  // POUND SIGN -> FULLWIDTH POUND SIGN
      {"\u00AC", "\uFFE2"},  // NOT SIGN -> FULLWIDTH NOT SIGN
      {"\u2014", "\u2015"},  // EM DASH -> HORIZONTAL BAR
  };
  std::string out(utf8);
  for (const auto& m : kMappings) {
    for (std::size_t pos = out.find(m.from); pos != std::string::npos;
         pos = out.find(m.from, pos + m.to.size())) {
      out.replace(pos, m.from.size(), m.to);
    }
  }
  return out;
}

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error("iconv_open failed");
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // Converts `in`; on an unconvertible sequence writes `replacement`, skips `skip` input
  // bytes (or one UTF-8 character when skip is 0) and goes on. Returns false if any was replaced.
  bool Convert(std::string_view in, std::string& out, std::string_view replacement, bool utf8In) {
    bool exact = true;
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buffer[1024];
    while (true) {
      char* dst = buffer;
      std::size_t dstLeft = sizeof buffer;
      const std::size_t rc = iconv(cd_, srcLeft ? &src : nullptr, &srcLeft, &dst, &dstLeft);
      out.append(buffer, sizeof buffer - dstLeft);
      if (rc != static_cast<std::size_t>(-1)) {
        if (srcLeft == 0)
          break;
        continue;
      }
      if (errno == E2BIG)
        continue;
      // EILSEQ or EINVAL: an invalid or incomplete sequence, or one the target lacks.
      exact = false;
      out.append(replacement);
      std::size_t skip = 1;
      if (utf8In) {
        const auto lead = static_cast<unsigned char>(*src);
        skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        skip = std::min(skip, srcLeft);
      }
      src += skip;
      srcLeft -= skip;
      if (srcLeft == 0)
        break;
    }
    return exact;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  Iconv cd("UTF-8", "CP932");
  std::string out;
  cd.Convert(cp932, out, "\uFFFD", false);
  return out;
}

std::string Utf8ToCp932(std::string_view utf8) {
  Iconv cd("CP932", "UTF-8");
  std::string out;
  cd.Convert(MapToWindowsForms(utf8), out, "?", true);
  return out;
}

bool IsCp932Representable(std::string_view utf8) {
  Iconv cd("CP932", "UTF-8");
  std::string out;
  return cd.Convert(MapToWindowsForms(utf8), out, "?", true);
}

}  // namespace velmora
