#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "matching/remote_data.h"
#include "remote_files/remote_file_error.h"

namespace velmora {

// The files in which remotes are described and exchanged. Recognised by their content, not by
// their names.
enum class RemoteFileFormat {
  kLircdConf,     // LIRC's remote definitions (lircd.conf), named codes or raw_codes
  kKernelKeymap,  // ir-keytable's keymaps (rc_keymaps/*.toml): protocol, scancode, key name
  kIrSignals,     // the plain-text "IR signals file": raw captures or protocol + address + command
  kPronto,        // Pronto hex codes, one button a line ("NAME: 0000 006D ...")
};

const char* RemoteFileFormatName(RemoteFileFormat format);

// One button of a remote file.
struct ImportedButton {
  // As the file writes it (KEY_POWER, "Power", "POWER").
  std::string Name;
  // The line it was read from (1-based), for messages.
  std::uint32_t Line = 0;
  // For listing: the protocol ("NEC", "RC-5", ..., "raw") and its code as the file gives it
  // ("address 0x04 command 0x08", "scancode 0x0408"); Code is empty for raw signals.
  std::string Protocol;
  std::string Code;
  // One short press as the remote sends it and a receiver hands it over: pulse first, pulses
  // and spaces in turn (µs), the frames of the press with the quiet between them.
  std::vector<std::uint32_t> Durations;
  // The carrier (Hz), 0 when the file does not say.
  std::uint32_t CarrierHz = 0;
  // The remote it belongs to, in a file of several (lircd.conf, a keymap of several protocols);
  // empty when the file names none.
  std::string Remote;
  // Why the file gives no press of it (a protocol this program does not play); Durations are
  // then empty.
  std::string NoSignal;
};

struct ImportedRemote {
  RemoteFileFormat Format = RemoteFileFormat::kLircdConf;
  // The remote's name where the file gives one (the names of all, ", " between them, in a file
  // of several remotes).
  std::string Name;
  std::vector<ImportedButton> Buttons;

  // The button named `name` ("REMOTE/NAME" picks one remote's): written alike first, else
  // alike but for case; the first of several; null when none.
  const ImportedButton* Find(std::string_view name) const;
};

struct RemoteFileRead {
  ImportedRemote Remote;
  std::optional<RemoteFileError> Error;
  bool Ok() const { return !Error.has_value(); }
};

// Far above any remote's description (the largest lircd.conf files of many remotes are a few
// MiB): a larger file is refused before it is read whole.
inline constexpr std::uint64_t kLargestRemoteFile = std::uint64_t{16} << 20;

// Reads any of the formats above; a text that is none of them, or a malformed one, is refused
// with the line at fault and no buttons.
RemoteFileRead ReadRemoteFile(std::string_view text);

// The block a real press of the button gives: its durations go through the same splitting and
// conversion as a press from a receiver. No block, with the reason, when the press would give
// none.
struct ImportedSignal {
  std::optional<RemoteDataBlock> Block;
  std::string Reason;
};

ImportedSignal ImportedBlock(const ImportedButton& button);

}  // namespace velmora
