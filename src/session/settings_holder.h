#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "command_table/settings.h"

namespace velmora {

// The settings of a running program, shared by every thread. Readers take a snapshot, which
// never changes under them; a writer changes a copy and puts it in place whole, so no reader
// ever sees half of a change. Readers on the receive thread and in the HTTP access read
// snapshots, never widgets.
class SettingsHolder {
 public:
  using Listener = std::function<void(const Settings& now)>;

  SettingsHolder() : current_(std::make_shared<const Settings>()) {}
  explicit SettingsHolder(Settings initial)
      : current_(std::make_shared<const Settings>(std::move(initial))) {}
  SettingsHolder(const SettingsHolder&) = delete;
  SettingsHolder& operator=(const SettingsHolder&) = delete;

  std::shared_ptr<const Settings> Snapshot() const;
  // Applies `change` to a copy of the current settings and puts the copy in place; listeners
  // then hear the new settings, on this thread. Writers are serialised.
  void Update(const std::function<void(Settings&)>& change);
  void Replace(Settings settings);
  // Listeners are called on the writer's thread after the change is in place.
  void Subscribe(Listener listener);

 private:
  void Tell(const Settings& now);

  mutable std::mutex mutex_;  // guards current_ and listeners_
  std::mutex writeMutex_;     // one writer at a time, so no change is lost
  std::shared_ptr<const Settings> current_;
  std::vector<Listener> listeners_;
};

}  // namespace velmora
