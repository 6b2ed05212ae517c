#include "remote_files/remote_export.h"

#include <algorithm>
#include <set>

#include "infrared/converted_block.h"
#include "remote_files/export_signal.h"
#include "remote_files/remote_file.h"

namespace velmora {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return out;
}

// The caption as a name the format's readers take whole: no line breaks or other control
// characters anywhere; for lircd.conf and Pronto lines, whose readers split at blanks, no
// blanks either; no colon where a colon ends the name; nothing a reader takes for a comment or
// a keyword. Letters of any script stay as they are (UTF-8).
std::string ValidName(ExportFormat format, std::string_view caption) {
  std::string name;
  for (char c : caption) {
    const auto byte = static_cast<unsigned char>(c);
    name += byte < 0x20 || byte == 0x7F ? ' ' : c;
  }
  const auto first = name.find_first_not_of(' ');
  name = first == std::string::npos ? std::string() : name.substr(first);
  name.erase(name.find_last_not_of(' ') + 1);
  if (format != ExportFormat::kIrSignals) {
    std::string joined;
    for (char c : name) {
      if (!IsBlank(c))
        joined += c;
      else if (joined.empty() || joined.back() != '_')
        joined += '_';
    }
    name = joined;
  }
  if (format == ExportFormat::kPronto)
    std::replace(name.begin(), name.end(), ':', '_');
  if (name.empty())
    name = "button";
  if (format != ExportFormat::kIrSignals && name.front() == '#')
    name.front() = '_';
  const std::string lower = AsciiLower(name);
  if (format == ExportFormat::kLircdConf && (lower == "begin" || lower == "end" || lower == "name"))
    name += '_';
  return name;
}

// Unique whatever the letter case, as readers look names up either way.
std::string UniqueName(std::string name, std::set<std::string>& taken) {
  std::string candidate = name;
  for (int n = 2; !taken.insert(AsciiLower(candidate)).second; ++n)
    candidate = name + "_" + std::to_string(n);
  return candidate;
}

}  // namespace

std::optional<RemoteDataBlock> BlockOfDurations(const std::vector<std::uint32_t>& durations) {
  ImportedButton button;
  button.Durations = durations;
  return ImportedBlock(button).Block;
}

const char* ExportFormatName(ExportFormat format) {
  switch (format) {
    case ExportFormat::kLircdConf:
      return "lircd";
    case ExportFormat::kIrSignals:
      return "irfile";
    case ExportFormat::kPronto:
      return "pronto";
  }
  return "?";
}

std::optional<ExportFormat> ExportFormatNamed(std::string_view name) {
  for (ExportFormat format :
       {ExportFormat::kLircdConf, ExportFormat::kIrSignals, ExportFormat::kPronto}) {
    if (name == ExportFormatName(format))
      return format;
  }
  return std::nullopt;
}

std::string ExportRefusalOf(const RemoteDataBlock& block) {
  if (HoldsNoSignal(block))
    return "holds no learned signal";
  if (!IsConvertedBlock(block)) {
    return "was learned from the serial receiver, whose blocks hold no timing to write (learn "
           "it again from a kernel IR receiver or a recording)";
  }
  const std::optional<SnappedFrame> frame = ConvertedFrameOf(block);
  if (!frame)
    return "holds a block whose frame cannot be read back";
  if (frame->Cut) {
    return "was pressed with more than its block holds (later frames of its message, or a frame "
           "too long to keep): the frame it keeps alone would be another button's signal";
  }
  return {};
}

ExportResult WriteRemoteFile(ExportFormat format, std::string_view remoteName,
                             const std::vector<ExportedButton>& buttons) {
  ExportResult result;
  std::vector<ExportSignal> signals;
  std::set<std::string> taken;
  for (const ExportedButton& button : buttons) {
    if (std::string reason = ExportRefusalOf(button.Block); !reason.empty()) {
      result.Refused.push_back({button.Name, std::move(reason)});
      continue;
    }
    const std::optional<SnappedFrame> frame = ConvertedFrameOf(button.Block);
    const std::optional<TransmitSignal> sent = SignalForSending(button.Block);
    ExportSignal signal;
    signal.Name = UniqueName(ValidName(format, button.Name), taken);
    signal.Protocol = frame->Protocol;
    if (IsNamedProtocol(frame->Protocol) && frame->FrameStarts.size() == 1) {
      signal.Decoded = DecodeNamed(frame->Durations);
      if (signal.Decoded && signal.Decoded->Protocol != frame->Protocol)
        signal.Decoded.reset();
    }
    signal.Durations = sent->Durations;
    signal.CarrierHz = sent->CarrierHz;
    signal.Block = button.Block;
    result.Written.push_back(signal.Name);
    signals.push_back(std::move(signal));
  }
  const std::string name = ValidName(ExportFormat::kLircdConf, remoteName);
  switch (format) {
    case ExportFormat::kLircdConf:
      result.Text = WriteLircdText(name, signals);
      break;
    case ExportFormat::kIrSignals:
      result.Text = WriteIrSignalsText(name, signals);
      break;
    case ExportFormat::kPronto:
      result.Text = WriteProntoText(name, signals);
      break;
  }
  // Read as an import reads it: a button that comes back as another block is named.
  const RemoteFileRead read = ReadRemoteFile(result.Text);
  for (const ExportSignal& signal : signals) {
    const ImportedButton* imported = read.Remote.Find(signal.Name);
    const std::optional<RemoteDataBlock> block =
        imported != nullptr ? ImportedBlock(*imported).Block : std::nullopt;
    if (block != signal.Block)
      result.Differing.push_back(signal.Name);
  }
  return result;
}

}  // namespace velmora
