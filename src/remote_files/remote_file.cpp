#include "remote_files/remote_file.h"

namespace velmora {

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
  for (const ImportedButton& button : Buttons)
    if (button.Name == name)
      return &button;
  return nullptr;
}

RemoteFileRead ReadRemoteFile(std::string_view) {
  RemoteFileRead read;
  read.Error = RemoteFileError{0, "not a remote file this program reads"};
  return read;
}

ImportedSignal ImportedBlock(const ImportedButton&) {
  return {std::nullopt, "not built yet"};
}

}  // namespace velmora
