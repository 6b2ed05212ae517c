#pragma once

#include <sys/types.h>

#include <string>

namespace velmora {

// The listening end of the instance socket (InstanceSocketPath): a local stream socket whose
// connections are taken one at a time without blocking. Unlike a listener that gives up on
// its first failed accept (and removes its socket file with it), this one reports a lack of
// descriptors and stays, so that a flood of connections cannot make a running program deaf
// to later starts.
class InstanceListener {
 public:
  enum class Accepted {
    kConnection,        // `connection` holds a new connection (non-blocking, closed on exec)
    kNone,              // nobody waits
    kOutOfDescriptors,  // someone waits, but this process or the system has no descriptor
                        // left: try again after connections have closed
    kFailed,            // the socket itself failed: listen again
  };

  InstanceListener() = default;
  ~InstanceListener();
  InstanceListener(const InstanceListener&) = delete;
  InstanceListener& operator=(const InstanceListener&) = delete;

  // Listens on `path`, replacing what lies there: only the holder of the settings file's lock
  // listens, so a socket file found is a crashed program's. False when it cannot.
  bool Listen(const std::string& path);
  bool Listening() const { return fd_ >= 0; }
  // The descriptor to wait on for connections, -1 when not listening.
  int Fd() const { return fd_; }
  const std::string& Path() const { return path_; }

  Accepted Accept(int& connection);
  // True while the path still names the socket file this listener made: not removed by a
  // cleaner of the folder, not replaced by another.
  bool SocketFileIsOurs() const;
  // Stops listening; the socket file goes when it is still this listener's own.
  void Close();

 private:
  int fd_ = -1;
  std::string path_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace velmora
