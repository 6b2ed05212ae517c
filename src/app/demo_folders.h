#pragma once

#include <string>

namespace velmora {

// A demonstration's claim on its temporary folder: a lock on the file "demo.lock" in it, held
// for as long as the demonstration's process lives. The kernel lets go of it however the
// process ends, so a folder whose lock is free belongs to a demonstration that is gone: one
// that was killed before it could remove its folder.
class DemoFolderClaim {
 public:
  // Claims `folder`, which must exist. Raises std::runtime_error when it cannot.
  explicit DemoFolderClaim(const std::string& folder);
  ~DemoFolderClaim();
  DemoFolderClaim(const DemoFolderClaim&) = delete;
  DemoFolderClaim& operator=(const DemoFolderClaim&) = delete;

 private:
  int fd_ = -1;
};

// Removes the folders of `parent` named `namePrefix` and six more characters (as mkdtemp makes
// them) that are this user's own and hold a claim nobody holds any more. A folder without a
// claim is passed over: it may be one being made this moment. Returns how many were removed.
int RemoveAbandonedDemoFolders(const std::string& parent, const std::string& namePrefix);

}  // namespace velmora
