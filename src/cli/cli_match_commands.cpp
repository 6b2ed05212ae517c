// compare and match: why a button does or does not match.
#include <algorithm>
#include <cctype>
#include <ostream>

#include "cli/cli_command.h"
#include "cli/cli_context.h"
#include "command_table/hex_codec.h"
#include "matching/bit_pattern.h"
#include "matching/compare.h"
#include "platform/locale/cp932_codec.h"
#include "receiver/log_line.h"
#include "receiver/match_pass.h"

namespace velmora {
namespace {

// The fixed "." keeps the printed figures alike under every locale; PrintingMatchLog returns the
// same separator for the lines the matching writes.
std::string Number(double value) {
  return FormatLogNumber(value, ".");
}

// Tells a row index from a signal by shape alone: one to nine decimal digits. So "12" is row 12,
// while "1234567890" with its ten digits falls through to BlockFromHex. Nine digits stay below
// 2^31.
bool IsRowText(std::string_view text) {
  return !text.empty() && text.size() < 10 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A block given on the command line: up to 480 hexadecimal digits, the rest zero.
RemoteDataBlock BlockFromHex(std::string_view text) {
  // A leading 0x makes IsRowText fail on the "x", which is how a short all-digit signal is given
  // to compare: "12" is a row there, "0x12" is the single byte 12 hex.
  if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0)
    text.remove_prefix(2);
  // The cast matters because isxdigit is undefined for negative values, and bytes outside ASCII
  // can be negative in a plain char.
  const bool allHex = std::all_of(text.begin(), text.end(), [](char c) {
    return std::isxdigit(static_cast<unsigned char>(c));
  });
  // Two digits make one byte, so an odd count such as "abc" is refused rather than padded. The
  // length is checked before decoding because the block has a fixed size. The message quotes at
  // most 40 characters of a long argument.
  if (!allHex || text.size() % 2 != 0 || text.size() > kRemoteDataSize * 2) {
    throw CliError("not a signal: expected up to 480 hexadecimal digits in pairs, got '" +
                   std::string(text.substr(0, 40)) + (text.size() > 40 ? "...'" : "'"));
  }
  RemoteDataBlock block{};
  HexDecodeInto(text, block);
  return block;
}

// One side of a comparison. The default of learned stands for a block given in hexadecimal, which
// is treated as a learned signal; a row replaces it with the record's own state.
struct Signal {
  std::string label;
  RemoteDataBlock data{};
  bool learned = true;
};

// Turns an operand of compare into its bytes and a label for the output. The row test has to come
// first, since a short row number is also made of valid hexadecimal digits.
Signal SignalOf(CliContext& context, const std::string& argument) {
  Signal signal;
  if (IsRowText(argument)) {
    const TVelmoraCommands record = context.RowAt(argument);
    // Captions are held in code page 932 and the output is UTF-8, hence the conversion here and
    // wherever a caption is printed.
    signal.label = "row " + argument + " (" + Cp932ToUtf8(record.Caption) + ")";
    signal.data = record.RemoteData;
    signal.learned = record.HasLearnedSignal();
  } else {
    signal.data = BlockFromHex(argument);
    signal.label = "the given signal";
  }
  return signal;
}

// The order of the operands matters: the first plays the learned signal and the second the
// received one, and of the two learned flags just the first one's is looked at.
int RunCompare(CliContext& context, const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {}, {});
  if (parsed.positionals.size() != 2)
    throw CliError("compare needs A and B");
  const Signal stored = SignalOf(context, parsed.positionals[0]);
  const Signal received = SignalOf(context, parsed.positionals[1]);
  // The snapshot is kept in a local because s refers into it; it has to live as long as s is used.
  const auto snapshot = context.CurrentSettings();
  const AppSettings& s = snapshot->App;
  const MatchSettings match = MatchSettingsOf(s);
  // Both patterns cover the whole block, including the zero bytes after a short signal.
  const std::string storedBits = Bitpattern(stored.data.data(), stored.data.size());
  const std::string receivedBits = Bitpattern(received.data.data(), received.data.size());

  // BitCompare hands the ratio back through its third argument. It is a fraction, as is the
  // threshold, so both are multiplied by 100 for display: 0.85 prints as 85%.
  double ratio = 0;
  const bool bitMatch =
      BitCompare(storedBits, receivedBits, ratio, match.MatchThreshold, match.MatchLength);
  // The comparison works with a similarity and SafeMatchLimit, while the user sets and reads
  // degrees. That is why the output passes the similarity through SimilarityAngle and prints
  // SafeMatchThreshold from the settings.
  double similarity = 0;
  const bool cosineMatch =
      CosineCompare(storedBits, receivedBits, similarity, match.SafeMatchLimit, match.MatchLength);
  std::ostream& out = context.Out();
  out << "A: " << stored.label << "\nB: " << received.label << "\n"
      << "BitCompare:    " << Number(ratio * 100) << "% " << (bitMatch ? "match" : "dismatch")
      << "  (threshold " << Number(s.MatchThreshold * 100) << "%, MatchLength " << s.MatchLength
      << ")\n"
      << "CosineCompare: " << Number(SimilarityAngle(similarity)) << " Deg "
      << (cosineMatch ? "match" : "dismatch") << "  (threshold " << Number(s.SafeMatchThreshold)
      << " Deg" << (s.SafeMatch ? "" : ", safe match off: reception skips it")
      << (stored.learned ? "" : ", A holds no learned signal: reception skips it") << ")\n";
  // A cosine match counts just when safe match is on and A is learned. With the bit comparison
  // failing and the cosine comparison matching, the exit code is 0 with SafeMatch on and 1 with it
  // off, though the line above says "match" both times.
  return bitMatch || (cosineMatch && s.SafeMatch && stored.learned) ? 0 : 1;
}

// Passes the matching's log lines to a stream, so that match prints them as they arise. It keeps a
// reference, so the stream must outlive it.
class PrintingMatchLog : public IMatchLog {
 public:
  explicit PrintingMatchLog(std::ostream& out) : out_(out) {}
  bool Enabled() override { return true; }
  void Write(const std::string& message) override { out_ << Cp932ToUtf8(message) << '\n'; }
  std::string DecimalSeparator() override { return "."; }

 private:
  std::ostream& out_;
};

// Unlike compare, this takes no row index: "12" is the byte 12 hex here, because the argument goes
// straight to BlockFromHex.
int RunMatch(CliContext& context, const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {}, {});
  if (parsed.positionals.size() != 1)
    throw CliError("match needs one HEX signal");
  const RemoteDataBlock block = BlockFromHex(parsed.positionals[0]);
  std::ostream& out = context.Out();
  // An argument such as "00" is well-formed but holds no signal, so it ends with exit code 1 like
  // a signal without a match, not with the 2 of a bad argument.
  if (HoldsNoSignal(block)) {
    out << "An all-zero block is no signal: reception ignores it.\n";
    return 1;
  }
  PrintingMatchLog log(out);
  out << "CommandRun Process Start\n";
  // The log writes to the same stream as this function, so the comparison lines land between the
  // Start and End lines.
  const MatchPreview preview = context.Session().PreviewMatch(block, log);
  out << "CommandRun Process End\n";
  if (!preview.Matched()) {
    out << "No command matches.\n";
    return 1;
  }
  out << "Would run row " << preview.Row << ": " << Cp932ToUtf8(preview.Caption) << '\n';
  return 0;
}

}  // namespace

// A const object at namespace scope is private to its source file by default; extern lets the
// command list elsewhere refer to it.
extern const CliCommand kCliCompare{
    "compare", "compare A B", "compare two signals as reception would",
    "Compares signal A (as learned) with signal B (as received) under the current MatchLength,\n"
    "MatchThreshold and SafeMatchThreshold, and prints the bit comparison's ratio and the\n"
    "cosine comparison's angle with their results. A and B are each a row index (from 0) or\n"
    "up to 480 hexadecimal digits (fewer digits: the rest of the 240 bytes is zero; a leading\n"
    "0x forces hexadecimal). Exit code 0 when reception would take B for A.\n",
    RunCompare};

// Without SettingsUse::kSave the program takes no lock on the settings file for this command,
// which fits RunMatch as it never saves.
extern const CliCommand kCliMatch{
    "match", "match HEX", "dry run: which command a signal would run",
    "Matches a received block (up to 480 hexadecimal digits, the rest zero) against the table\n"
    "in table order, printing the comparison lines a receive would log, and names the first\n"
    "command that would run, without running anything. The tuner-share rule, which asks the\n"
    "recorder for its current tuner, is not applied. Exit code 1 when nothing matches.\n",
    RunMatch};

}  // namespace velmora
