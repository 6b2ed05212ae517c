#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "matching/remote_data.h"

namespace velmora {

enum class ExportFormat {
  kLircdConf,
  kIrSignals,
  kPronto,
};

// "lircd", "irfile" or "pronto", as the command line names them.
const char* ExportFormatName(ExportFormat format);
std::optional<ExportFormat> ExportFormatNamed(std::string_view name);

struct ExportedButton {
  // The row's caption (UTF-8), the button's name in the file.
  std::string Name;
  RemoteDataBlock Block{};
};

// A button left out, and why, in words a user can act on.
struct RefusedButton {
  std::string Name;
  std::string Reason;
};

struct ExportResult {
  std::string Text;
  // The names the written buttons carry in the file, in the order given: the captions made
  // valid for the format and unique in it.
  std::vector<std::string> Written;
  // Those of them that the file's import gives back as another block than the row's: the
  // signal a block holds is received as another block now and then (and so is its sending).
  std::vector<std::string> Differing;
  // The buttons whose blocks hold no timing to write (learned from the serial receiver, or
  // empty) or not the whole press: named, not silently left out.
  std::vector<RefusedButton> Refused;
};

// Why a block cannot be written as a timing, empty when it can: a block of the serial receiver
// (no durations at all), an empty one, or one whose press held more than its frame.
std::string ExportRefusalOf(const RemoteDataBlock& block);

// Writes the converted blocks' signals in `format`, so that ReadRemoteFile reads them back into
// buttons whose ImportedBlock is the same block; the text is read so, and the buttons that
// differ are named.
ExportResult WriteRemoteFile(ExportFormat format, std::string_view remoteName,
                             const std::vector<ExportedButton>& buttons);

}  // namespace velmora
