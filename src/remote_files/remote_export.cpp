#include "remote_files/remote_export.h"

namespace velmora {

ExportResult WriteRemoteFile(ExportFormat, std::string_view, const std::vector<ExportedButton>&) {
  return {};
}

}  // namespace velmora
