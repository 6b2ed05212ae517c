#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct SplitCommandLineResult {
  bool Ok = false;
  std::vector<std::string> Arguments;
  std::string Error;  // why the line could not be split, when Ok is false
};

// Splits a command line into arguments the way a POSIX shell would, without any expansion:
// blanks (space, tab, newline) separate arguments; '...' keeps everything literally;
// "..." keeps everything but a backslash before $ ` " \ or a newline; outside quotes a
// backslash keeps the next character literally, and a backslash-newline joins lines.
// Quoted and unquoted pieces next to each other form one argument, and "" is an empty
// argument. $, `, *, ~ and the like stay as they are. A backslash at the very end stays, as
// in a shell; a quote left open is an error.
//
// Works on bytes and takes every byte of 0x80 and above as part of a word, so it suits UTF-8.
// Code page 932 text must be converted first: its second bytes can be 0x5C, the backslash.
SplitCommandLineResult SplitCommandLine(std::string_view commandLine);

}  // namespace velmora
