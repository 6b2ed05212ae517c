#include "remote_files/key_binding.h"

namespace velmora {

std::vector<BindProposal> ProposeBindings(const ImportedRemote&,
                                          const std::vector<TVelmoraCommands>&) {
  return {};
}

}  // namespace velmora
