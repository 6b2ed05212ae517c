/*
 * Publishes settings by copying, changing and swapping a shared pointer, then tells the listeners
 * with only the write lock held.
 */
#include "session/settings_holder.h"

namespace velmora {

std::shared_ptr<const Settings> SettingsHolder::Snapshot() const {
  std::lock_guard lock(mutex_);
  return current_;
}

void SettingsHolder::Update(const std::function<void(Settings&)>& change) {
  // Held until the listeners return, so they hear changes in order; a listener must not call
  // Update, which would lock this mutex again.
  std::lock_guard write(writeMutex_);
  auto next = std::make_shared<Settings>(*Snapshot());
  change(*next);
  {
    std::lock_guard lock(mutex_);
    current_ = next;
  }
  Tell(*next);
}

void SettingsHolder::Replace(Settings settings) {
  Update([&](Settings& s) { s = std::move(settings); });
}

void SettingsHolder::Subscribe(Listener listener) {
  std::lock_guard lock(mutex_);
  listeners_.push_back(std::move(listener));
}

void SettingsHolder::Tell(const Settings& now) {
  std::vector<Listener> listeners;
  {
    std::lock_guard lock(mutex_);
    listeners = listeners_;
  }
  for (const Listener& listener : listeners)
    listener(now);
}

}  // namespace velmora
