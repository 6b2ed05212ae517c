#include "remote_files/remote_file.h"

#include <algorithm>
#include <cctype>

#include "infrared/press_conversion.h"
#include "infrared/press_splitter.h"
#include "infrared/pulse_sample.h"
#include "remote_files/file_text.h"
#include "remote_files/ir_signals_file.h"
#include "remote_files/kernel_keymap.h"
#include "remote_files/lirc_encoder.h"
#include "remote_files/lircd_conf.h"
#include "remote_files/parsed_signal_encoder.h"
#include "remote_files/pronto.h"

namespace velmora {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The first line that is neither empty nor a comment ("#").
std::string_view FirstLine(std::string_view text) {
  TextLines lines(text);
  std::string_view line;
  while (lines.Next(line)) {
    line = TrimBlanks(line);
    if (!line.empty() && line.front() != '#')
      return line;
  }
  return {};
}

std::string Hex(std::uint64_t value) {
  return "0x" + HexDigits(value, true);
}

std::string LircProtocol(const LircRemote& remote) {
  if (remote.RawCodes)
    return "raw";
  if ((remote.Flags & kRc5) != 0)
    return "RC-5";
  if ((remote.Flags & kRc6) != 0)
    return "RC-6";
  return "pulse distance";
}

RemoteFileRead FromLircdConf(std::string_view text) {
  RemoteFileRead out;
  out.Remote.Format = RemoteFileFormat::kLircdConf;
  LircParse parsed = ParseLircdConf(text, "");
  if (parsed.Error) {
    out.Error = parsed.Error;
    return out;
  }
  for (const LircRemote& remote : parsed.Remotes) {
    out.Remote.Name += (out.Remote.Name.empty() ? "" : ", ") + remote.Name;
    for (const LircCode& code : remote.Codes) {
      ImportedButton button;
      button.Name = code.Name;
      button.Line = code.Line;
      button.Remote = remote.Name;
      button.Protocol = LircProtocol(remote);
      if (!remote.RawCodes)
        button.Code = (remote.PreDataBits > 0 ? "pre_data " + Hex(remote.PreData) + " " : "") +
                      "code " + Hex(code.Code);
      button.Durations = EncodeLircPress(remote, code);
      button.CarrierHz = remote.Frequency;
      out.Remote.Buttons.push_back(std::move(button));
    }
  }
  if (out.Remote.Buttons.empty()) {
    std::string why = "no remote with buttons this program can play";
    for (const auto& [reason, count] : parsed.Skipped)
      why += (why.back() == 'y' ? " (" : ", ") + reason;
    out.Error = RemoteFileError{0, why + (parsed.Skipped.empty() ? "" : ")")};
  }
  return out;
}

std::string ByteText(const std::array<std::uint8_t, 4>& bytes) {
  std::string out;
  for (const std::uint8_t byte : bytes)
    out += (out.empty() ? "" : " ") + HexDigits(byte, true);
  return out;
}

RemoteFileRead FromIrSignals(std::string_view text) {
  RemoteFileRead out;
  out.Remote.Format = RemoteFileFormat::kIrSignals;
  IrSignalsParse parsed = ParseIrSignalsFile(text);
  if (parsed.Error) {
    out.Error = parsed.Error;
    return out;
  }
  for (const IrSignalEntry& entry : parsed.Entries) {
    ImportedButton button;
    button.Name = entry.Name;
    button.Line = entry.Line;
    if (entry.Raw) {
      button.Protocol = "raw";
      button.Durations = entry.Durations;
      button.CarrierHz = entry.Frequency;
    } else {
      button.Protocol = entry.Protocol;
      button.Code = "address " + ByteText(entry.Address) + " command " + ByteText(entry.Command);
      if (const std::optional<ProtocolCode> code =
              EncodeProtocolCode(entry.Protocol, entry.AddressValue(), entry.CommandValue())) {
        button.Durations = EncodeLircPress(code->Remote, LircCode{entry.Name, code->Code, {}, 0});
        button.CarrierHz = code->Remote.Frequency;
      } else {
        button.NoSignal = "protocol \"" + entry.Protocol + "\" is not one this program can play";
      }
    }
    out.Remote.Buttons.push_back(std::move(button));
  }
  if (out.Remote.Buttons.empty())
    out.Error = RemoteFileError{0, "no entry: the file names no button"};
  return out;
}

}  // namespace

const char* RemoteFileFormatName(RemoteFileFormat format) {
  switch (format) {
    case RemoteFileFormat::kLircdConf:
      return "lircd.conf";
    case RemoteFileFormat::kKernelKeymap:
      return "kernel keymap";
    case RemoteFileFormat::kIrSignals:
      return "IR signals file";
    case RemoteFileFormat::kPronto:
      return "Pronto hex";
  }
  return "?";
}

std::string RemoteFileError::Text() const {
  return Line == 0 ? Message : "line " + std::to_string(Line) + ": " + Message;
}

const ImportedButton* ImportedRemote::Find(std::string_view name) const {
  std::string_view remote;
  std::string_view button = name;
  const auto matches = [&](const ImportedButton& b, bool anyCase) {
    if (!remote.empty() && (anyCase ? Lower(b.Remote) != Lower(remote) : b.Remote != remote))
      return false;
    return anyCase ? Lower(b.Name) == Lower(button) : b.Name == button;
  };
  for (int pass = 0; pass < 2; ++pass) {
    // "REMOTE/NAME" names one remote's button; a button's own name may hold a "/" too.
    for (int whole = 0; whole < 2; ++whole) {
      const std::size_t slash = name.find('/');
      remote = whole == 0 || slash == std::string_view::npos ? std::string_view{}
                                                             : name.substr(0, slash);
      button = remote.empty() ? name : name.substr(slash + 1);
      if (whole == 1 && remote.empty())
        continue;
      for (const ImportedButton& b : Buttons) {
        if (matches(b, pass == 1))
          return &b;
      }
    }
  }
  return nullptr;
}

RemoteFileRead ReadRemoteFile(std::string_view text) {
  const std::string_view first = FirstLine(text);
  RemoteFileRead read;
  if (first.starts_with("Filetype:"))
    read = FromIrSignals(text);
  else if (LooksLikeKernelKeymap(text))
    read = ReadKernelKeymap(text);
  else if (Lower(first).starts_with("begin ") || Lower(first).starts_with("end "))
    read = FromLircdConf(text);
  else if (LooksLikePronto(text))
    read = ReadPronto(text);
  else
    read.Error = RemoteFileError{
        0,
        "not a remote file this program reads (lircd.conf, an ir-keytable keymap, an IR "
        "signals file or Pronto hex)"};
  if (!read.Ok())
    read.Remote.Buttons.clear();
  return read;
}

ImportedSignal ImportedBlock(const ImportedButton& button) {
  if (button.Durations.empty())
    return {std::nullopt, button.NoSignal.empty() ? "the file gives no signal" : button.NoSignal};
  // As a receiver hands the press over: the line quiet before it, its pulses and spaces, and
  // the time-out once the line has been quiet after it. The carrier is left out, as most
  // receivers report none: the block is then the one a press at such a receiver gives.
  SplitLimits limits;
  PressSplitter splitter(limits);
  std::vector<IrPress> presses;
  splitter.Feed(PulseSample{PulseKind::kSpace, kUnknownLongSpace}, presses);
  for (std::size_t i = 0; i < button.Durations.size(); ++i)
    splitter.Feed(
        PulseSample{i % 2 == 0 ? PulseKind::kPulse : PulseKind::kSpace, button.Durations[i]},
        presses);
  splitter.Feed(PulseSample{PulseKind::kTimeout, limits.PressGap}, presses);
  splitter.Finish(presses);
  if (splitter.DroppedCount() > 0)
    return {std::nullopt, "the signal is longer than any remote's press (" +
                              std::to_string(button.Durations.size()) +
                              " pulses and spaces without a pause)"};
  std::string reason;
  for (const IrPress& press : presses) {
    if (std::optional<RemoteDataBlock> block = ConvertPress(press))
      return {block, {}};
    if (reason.empty())
      reason = RefusalOf(press);
  }
  return {std::nullopt, reason.empty() ? "the signal holds no frame" : reason};
}

}  // namespace velmora
