#include "command_table/base64.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

struct Vector {
  std::string_view bytes;
  std::string_view text;
};

// RFC 4648 section 10, plus bytes above 127 and the two characters after "9".
constexpr Vector kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {"\xfb\xff\xbf", "+/+/"},
    {"user:pa\x83\x41ss", "dXNlcjpwYYNBc3M="},
};

TEST(Base64, EncodesAndDecodesTheKnownVectors) {
  for (const Vector& v : kVectors) {
    const std::string bytes(v.bytes);
    EXPECT_EQ(Base64Encode(bytes), v.text) << v.text;
    EXPECT_EQ(Base64Decode(v.text), bytes) << v.text;
  }
}

TEST(Base64, NulBytesAreEncodedLikeAnyOther) {
  EXPECT_EQ(Base64Encode(std::string(2, '\0')), "AAA=");
  EXPECT_EQ(Base64Decode("AAA="), std::string(2, '\0'));
}

TEST(Base64, RejectsEveryTextThatTheEncoderWouldNotWrite) {
  for (const std::string_view text : {
           "Zg",         // length not a multiple of 4
           "Zg=",        //
           "Zm9vY",      //
           "Zm9v Yg==",  // a blank inside
           "Zm9v\r\n",   // a line break
           "Zm9*",       // a character outside the alphabet
           "Zm-_",       // the URL-safe alphabet
           "Z===",       // three padding characters
           "====",       //
           "Zg==Zg==",   // padding before the end
           "Zm=v",       // padding inside a group
           "Zh==",       // set bits under the padding
           "Zm9=",       //
       }) {
    EXPECT_FALSE(Base64Decode(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace velmora
