// conflicts: learned buttons that reception would take for one another.
#include <algorithm>
#include <charconv>
#include <ostream>

#include "cli/cli_command.h"
#include "cli/cli_context.h"
#include "cli/cli_text.h"
#include "platform/locale/cp932_codec.h"
#include "receiver/log_line.h"
#include "session/learning_check.h"
#include "session/signal_conflicts.h"

namespace velmora {
namespace {

// Used when --margin is absent. The help text below states the same default, so the two must
// change together.
constexpr double kDefaultMargin = 2;

double ParseMargin(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing characters, as in "2%". The range test is negated on purpose:
  // from_chars accepts "nan", and since every ordered comparison with NaN is false, the negation
  // refuses it, where "value < 0 || value > 100" would let it through.
  if (error != std::errc() || end != text.data() + text.size() || !(value >= 0 && value <= 100))
    throw CliError("invalid margin: '" + text + "' (a percentage from 0 to 100)");
  return value;
}

// These words are also the first column of the --tsv output, so scripts may depend on them.
const char* KindName(ConflictKind kind) {
  return kind == ConflictKind::kShadowed ? "shadowed" : "near";
}

// Writes no heading, so the first line is already a pair. Ratio is a fraction and becomes a
// percentage here: 0.95 turns into 95.
void PrintTsv(std::ostream& out, const std::vector<SignalConflict>& conflicts) {
  for (const SignalConflict& c : conflicts) {
    out << KindName(c.Kind) << '\t' << c.EarlierRow << '\t' << TsvField(c.EarlierCaption) << '\t'
        << c.LaterRow << '\t' << TsvField(c.LaterCaption) << '\t'
        << FormatLogNumber(c.Ratio * 100, ".") << '\t' << FormatLogNumber(c.Angle, ".") << '\n';
  }
}

// The caption heading is 26 wide while a caption cell is 25 plus a blank, so that a caption
// filling its cell still stands apart from the next column. The ratio's width of 11 matches "Bit
// ratio" and the two blanks after it.
void PrintTable(std::ostream& out, const std::vector<SignalConflict>& conflicts) {
  out << FitToWidth("Kind", 10) << FitToWidth("Row", 6) << FitToWidth("Caption", 26)
      << FitToWidth("Row", 6) << FitToWidth("Caption", 26) << "Bit ratio  Angle\n";
  for (const SignalConflict& c : conflicts) {
    out << FitToWidth(KindName(c.Kind), 10) << FitToWidth(std::to_string(c.EarlierRow), 6)
        << FitToWidth(Cp932ToUtf8(c.EarlierCaption), 25) << ' '
        << FitToWidth(std::to_string(c.LaterRow), 6) << FitToWidth(Cp932ToUtf8(c.LaterCaption), 25)
        << ' ' << FitToWidth(TwoDecimals(c.Ratio * 100) + "%", 11) << TwoDecimals(c.Angle)
        << " Deg\n";
  }
}

int RunConflicts(CliContext& context, const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {"margin"}, {"tsv"});
  if (!parsed.positionals.empty())
    throw CliError("conflicts takes no arguments");
  const double margin = parsed.Has("margin") ? ParseMargin(parsed.Value("margin")) : kDefaultMargin;
  // The thresholds and the tuner count printed below come from this one report, not from a second
  // look at the session's settings.
  const ConflictReport report = context.Session().Conflicts(margin);
  const ConflictSettings& settings = report.Settings;
  const std::vector<SignalConflict>& listed = report.Listed;
  const std::size_t shared = report.TunerShared;
  const std::size_t shadowed = report.Shadowed();

  std::ostream& out = context.Out();
  // Returns before the summary lines, so that the output holds pairs alone and is empty when there
  // are none. The exit code follows the same rule as for the table.
  if (parsed.Has("tsv")) {
    PrintTsv(out, listed);
    return shadowed > 0 ? 1 : 0;
  }
  // The pairs are already chosen at this point; the judge only supplies the thresholds that the
  // summary line names.
  const PairJudge judge(settings.Comparison, margin);
  const std::string within =
      "margin " + FormatLogNumber(margin, ".") + "%: bit ratio above " +
      TwoDecimals(judge.NearThreshold() * 100) + "%" +
      (settings.Comparison.SafeMatch ? ", angle above " + TwoDecimals(judge.NearAngle()) + " Deg"
                                     : std::string(", safe match off"));
  if (listed.empty()) {
    out << "No shadowed or near pairs (" << within << ").\n";
  } else {
    PrintTable(out, listed);
    // The near count is what remains after the shadowed pairs: 5 listed with 2 shadowed gives 3
    // near. This holds only while Listed contains no third kind.
    out << shadowed << " shadowed, " << listed.size() - static_cast<std::size_t>(shadowed)
        << " near (" << within << ").\n";
  }
  // Told even when no pair is listed, and without effect on the exit code.
  if (shared > 0) {
    out << shared << (shared == 1 ? " pair shares its" : " pairs share their")
        << " button between tuners (TunerShare): the current tuner's command runs; not "
           "listed.\n";
  }
  return shadowed > 0 ? 1 : 0;
}

}  // namespace

// A const object at namespace scope has internal linkage by default, and no included header
// declares this one, so without extern the command list could not link to it. The settings member
// is left out and stays kRead.
extern const CliCommand kCliConflicts{
    "conflicts", "conflicts [--margin PERCENT] [--tsv]", "learned buttons that run another command",
    "Compares the learned signal of every command with that of every other one, as reception\n"
    "would compare it under the current MatchLength, MatchThreshold, SafeMatch and\n"
    "SafeMatchThreshold, and lists the pairs by row and caption, the earlier row first, with\n"
    "the bit comparison's ratio and the cosine comparison's angle:\n"
    "  shadowed  the later command's signal, received as it is, matches the earlier command\n"
    "            (by the bit comparison, or by the cosine comparison with the safe match on);\n"
    "            reception runs the first match, so pressing the later button runs the\n"
    "            earlier command.\n"
    "  near      not shadowed, but it would be with MatchThreshold lowered by PERCENT points\n"
    "            or SafeMatchThreshold lowered by PERCENT percent of its angle (default 2): a\n"
    "            slight variation of the button would do it. --margin 0 lists none.\n"
    "With TunerShare on, a control or channel command runs only while its tuner is the\n"
    "current one, so one button learned into those commands of several tuners is no conflict;\n"
    "such pairs are counted, not listed.\n"
    "With --tsv, one line per pair: kind, earlier row, its caption, later row, its caption,\n"
    "bit ratio in percent, angle in degrees, separated by tabs.\n"
    "Exit code 1 when a command is shadowed; 0 otherwise, near pairs alone included.\n",
    RunConflicts};

}  // namespace velmora
