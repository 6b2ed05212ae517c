#pragma once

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

struct ExportedButton {
  // The row's caption (UTF-8), the button's name in the file.
  std::string Name;
  RemoteDataBlock Block{};
};

struct ExportResult {
  std::string Text;
  // The buttons whose blocks hold no timing to write (learned from the serial receiver, or
  // empty): named, not silently left out.
  std::vector<std::string> Refused;
};

// Writes the converted blocks' signals in `format`, so that ReadRemoteFile reads them back into
// buttons whose ImportedBlock is the same block.
ExportResult WriteRemoteFile(ExportFormat format, std::string_view remoteName,
                             const std::vector<ExportedButton>& buttons);

}  // namespace velmora
