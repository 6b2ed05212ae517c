#include "platform/locale/locale_log_clock.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "platform/locale/cp932_codec.h"

namespace velmora {
namespace {

constexpr int kCategories = LC_TIME_MASK | LC_NUMERIC_MASK | LC_CTYPE_MASK;

std::string Format(const char* format, const std::tm& time, locale_t locale) {
  std::array<char, 256> buffer{};
  const std::size_t length = strftime_l(buffer.data(), buffer.size(), format, &time, locale);
  return std::string(buffer.data(), length);
}

}  // namespace

LocaleLogClock::LocaleLogClock(const std::string& localeName)
    : locale_(newlocale(kCategories, localeName.c_str(), static_cast<locale_t>(nullptr))) {
  if (locale_ == static_cast<locale_t>(nullptr)) {
    requested_ = false;
    locale_ = newlocale(kCategories, "C", static_cast<locale_t>(nullptr));
    if (locale_ == static_cast<locale_t>(nullptr)) {
      throw std::runtime_error(std::string("newlocale: ") + std::strerror(errno));
    }
  }
  codeset_ = nl_langinfo_l(CODESET, locale_);
  const std::string radix = ToCp932(nl_langinfo_l(RADIXCHAR, locale_));
  separator_ = radix.empty() ? std::string(1, '.') : radix;
}

LocaleLogClock::~LocaleLogClock() {
  freelocale(locale_);
}

LocalTimestamp LocaleLogClock::Now() {
  return At(std::time(nullptr));
}

LocalTimestamp LocaleLogClock::At(std::time_t moment) const {
  std::tm local{};
  localtime_r(&moment, &local);
  LocalTimestamp stamp;
  stamp.ShortDate = ToCp932(Format("%x", local, locale_));
  stamp.LongTime = ToCp932(Format("%X", local, locale_));
  stamp.AtMidnight = local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0;
  return stamp;
}

std::string LocaleLogClock::ToCp932(const std::string& text) const {
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii)
    return text;
  if (codeset_ == "UTF-8")
    return Utf8ToCp932(text);
  // Another multibyte character set (EUC-JP, for instance): iconv converts it directly.
  iconv_t converter = iconv_open("CP932", codeset_.c_str());
  if (converter == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1)))
    return text;
  std::string input = text;
  std::string output(input.size() * 2 + 8, '\0');
  char* in = input.data();
  std::size_t inLeft = input.size();
  char* out = output.data();
  std::size_t outLeft = output.size();
  const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
  iconv_close(converter);
  if (result == static_cast<std::size_t>(-1))
    return text;
  output.resize(output.size() - outLeft);
  return output;
}

}  // namespace velmora
