#include "cli/cli_reception.h"

#include "platform/process/stop_signal_watcher.h"

namespace velmora {

bool ReceiveUntil(CliContext& context, const std::string& device, const std::function<bool()>& done,
                  std::optional<std::chrono::steady_clock::time_point> deadline) {
  CoreSession& session = context.Session();
  TaskQueueDispatcher& ui = context.Ui();
  // A signal only has to wake this thread: the task lets it look at what has changed.
  StopSignalWatcher signals([&ui] { ui.Post([] {}); });
  session.Reception().SetButton(true);
  session.Reception().Start(device);
  // A recording read as a device ends reception at its end.
  ui.RunUntil(
      [&] {
        return signals.Received() || done() || session.Reception().InputEnded() ||
               session.Reception().FirstOpenFailure().has_value();
      },
      deadline);
  const bool signalled = signals.Received();

  session.RequestStop();
  ui.RunUntil([&] { return !session.Reception().Running(); });
  session.FinishStop();
  // A device that cannot be opened at the start is a mistake to tell at once (a missing or
  // forbidden device, a file that is no recording), not one to wait out.
  if (const std::optional<std::string>& failure = session.Reception().FirstOpenFailure();
      failure && !signalled)
    throw CliError(*failure);
  return !signalled;
}

}  // namespace velmora
