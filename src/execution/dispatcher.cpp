#include "execution/dispatcher.h"

#include <charconv>
#include <exception>
#include <utility>

#include "command_table/command_category.h"
#include "command_table/command_codes.h"
#include "matching/bit_pattern.h"
#include "web/channel_list.h"
#include "web/vivu_html_parser.h"
#include "web/web_pages.h"

namespace velmora {
namespace {

int Sign(int value) {
  return (value > 0) - (value < 0);
}

bool HoldsChannelPage(std::string_view command) {
  return command.find(kPageChannel) != std::string_view::npos;
}

}  // namespace

// The whole text must be a number that fits an int: "+10" gives 10 and "-10" gives -10, while "",
// "+", "12a" and an overflowing number give -1. The plus is skipped by hand because from_chars
// does not accept one. A written "-1" looks the same as a failure.
int CommandNumber(std::string_view command) {
  int value = 0;
  const char* begin = command.data();
  const char* end = begin + command.size();
  if (begin != end && *begin == '+')
    ++begin;
  const auto [stop, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() && stop == end && begin != end ? value : -1;
}

// The other members are built from services_, not from the parameter, which has been moved from by
// then; this relies on services_ being declared before them. The address is passed as a function
// so that each query reads the current setting.
Dispatcher::Dispatcher(DispatcherServices services)
    : services_(std::move(services)),
      queries_(
          services_.fetcher, [this] { return services_.settings().ControlAddress; },
          services_.table),
      supportWindows_(services_.bus, services_.notifier,
                      [this](std::string message) { Log(std::move(message)); }) {}

void Dispatcher::Log(std::string message) {
  std::lock_guard lock(logMutex_);
  pendingLog_.push_back(std::move(message));
}

// Swaps the lines out first, so the sink runs without logMutex_ and may itself lead to a new Log
// call. Without a sink the lines are dropped.
void Dispatcher::FlushLog() {
  std::vector<std::string> lines;
  {
    std::lock_guard lock(logMutex_);
    lines.swap(pendingLog_);
  }
  if (!services_.log)
    return;
  for (const std::string& line : lines)
    services_.log(line);
}

Dispatcher::Action Dispatcher::ActionOf(const TVelmoraCommands& command) {
  return {command.Category,     command.Caption,       command.Command,
          command.Subscription, command.BeforeCommand, command.HotKey};
}

// A table record has to be copied through this overload, as the one taking a reference does not
// lock. The copy lets the command run with the table unlocked.
Dispatcher::Action Dispatcher::ActionOf(const CommandPtr& command) {
  auto access = services_.table.Lock();
  return ActionOf(*command);
}

bool Dispatcher::RunCommand(const TVelmoraCommands& command) {
  return RunAction(ActionOf(command));
}

bool Dispatcher::RunCommand(const CommandPtr& command) {
  return RunAction(ActionOf(command));
}

bool Dispatcher::RunAction(const Action& action) {
  std::exception_ptr error;
  bool carriedOut = true;
  {
    std::lock_guard run(runMutex_);
    programFailed_ = false;
    try {
      Execute(action, services_.settings());
    } catch (...) {
      // Held back until the run lock is free and the log is written, then rethrown; otherwise the
      // lines of a failed command would wait for the next flush.
      error = std::current_exception();
    }
    // Read while runMutex_ is still held, since the next run resets the flag.
    carriedOut = !programFailed_;
  }
  FlushLog();
  if (error)
    std::rethrow_exception(error);
  return carriedOut;
}

void Dispatcher::ShowMatched(const CommandPtr&) {
  if (services_.onMatched)
    services_.onMatched();
}

bool Dispatcher::RunMatchedCommand(const CommandPtr& command) {
  ShowMatched(command);
  bool ran = false;
  {
    std::lock_guard run(runMutex_);
    try {
      if (BelongsToCurrentTuner(command)) {
        ran = true;
        Execute(ActionOf(command), services_.settings());
      }
    } catch (const std::exception& e) {
      Log(std::string("Command Error: ") + e.what());
    } catch (...) {
      Log("Command Error: unknown error");
    }
  }
  FlushLog();
  return ran;
}

bool Dispatcher::BelongsToCurrentTuner(const CommandPtr& command) {
  const Action action = ActionOf(command);
  const CommandKindTraits* traits = KindTraitsOf(action.Category);
  if (traits == nullptr || !traits->TunerBound)
    return true;
  if (!services_.settings().TunerShare)
    return true;
  CommandPtr current;
  // A negative result refuses the command, while a result of zero or more without a record lets it
  // run.
  if (queries_.CurrentDevice(current, 0) < 0)
    return false;
  if (!current)
    return true;
  // The current tuner's record belongs to the table, so its Command is compared under the table
  // lock, taken after the query has returned.
  auto access = services_.table.Lock();
  return action.BeforeCommand == current->Command;
}

SupportWindowId Dispatcher::FindSupportWindow() {
  SupportWindowId window;
  {
    std::lock_guard run(runMutex_);
    window = supportWindows_.FindSupportWindow();
  }
  FlushLog();
  return window;
}

void Dispatcher::Execute(const Action& action, const DispatchSettings& settings) {
  switch (action.Category) {
    case ccTunerSelect:
    case ccControl:
    case ccChannelSelect:
      RunWebCommand(action, settings);
      break;
    case ccExtendedControl:
      supportWindows_.Run(CommandNumber(action.Command), action.Subscription);
      break;
    case ccTest:
      RunSample();
      break;
    case ccMultiControl:
      RunStep(action, settings);
      break;
    case ccExecute:
      RunProgram(action);
      break;
    case ccHotKey:
      RunKeyStroke(action);
      break;
    default:
      break;  // kinds 8 and above come from a hand-edited file and do nothing
  }
}

// The returned page is dropped; the request itself is what counts here.
void Dispatcher::SendCmd(const DispatchSettings& settings, std::string_view page) {
  services_.fetcher.GetHTML(settings.ControlAddress + std::string(page));
}

void Dispatcher::RunWebCommand(const Action& action, const DispatchSettings& settings) {
  bool stopped = false;
  // Requests go out in a fixed order: for each viewed tuner page other than this command's own,
  // that page and then button 1; after that BeforeCommand, button 1 once more if such a page was
  // found, and last the command itself. A command without a BeforeCommand skips the check.
  if (settings.ExclusiveMode && HoldsChannelPage(action.Command) && !action.BeforeCommand.empty()) {
    std::vector<std::string> viewed;
    queries_.ViewingCheck(viewed);
    std::vector<std::string> tunerPages;
    {
      // Copies the tuner pages so that the table is unlocked again before the requests below.
      auto access = services_.table.Lock();
      for (const CommandPtr& record : access.Records()) {
        if (record->Category == ccTunerSelect)
          tunerPages.push_back(record->Command);
      }
    }
    const std::string button = std::string(kPageButton) + "1";
    for (const std::string& tunerPage : tunerPages) {
      for (const std::string& entry : viewed) {
        if (tunerPage == entry && action.BeforeCommand != tunerPage) {
          SendCmd(settings, entry);
          SendCmd(settings, button);
          stopped = true;
        }
      }
    }
  }
  services_.notifier.ShowPopupMessage(action.Caption);
  if (!action.BeforeCommand.empty())
    SendCmd(settings, action.BeforeCommand);
  if (stopped)
    SendCmd(settings, std::string(kPageButton) + "1");
  if (!action.Command.empty())
    SendCmd(settings, action.Command);
}

void Dispatcher::RunStep(const Action& action, const DispatchSettings& settings) {
  const int step = CommandNumber(action.Command);
  if (step == kStepTuner) {
    CommandPtr next;
    queries_.CurrentDevice(next, action.Subscription);
    // Execute takes no lock of its own; the caller's runMutex_ covers the nested command too.
    if (next)
      Execute(ActionOf(next), settings);
  } else if (step == kStepTunerChannel || step == kStepCurrentChannel) {
    RunChannelStep(action, settings, step);
  }
}

void Dispatcher::RunChannelStep(const Action& action, const DispatchSettings& settings, int step) {
  const std::string page =
      step == kStepTunerChannel ? action.BeforeCommand : std::string(kPageCurrent);
  TVivuHtmlParser parser(services_.fetcher.GetHTML(settings.ControlAddress + page));
  std::vector<Action> channels;
  int firstCurrent = -1;
  ReadChannelList(parser, [&](const std::string& name, bool current) {
    // Keeps the first channel marked as current, should the page mark several; -1 remains when
    // none is marked.
    if (current && firstCurrent < 0)
      firstCurrent = static_cast<int>(channels.size());
    Action channel;
    channel.Category = ccChannelSelect;
    channel.Caption = name;
    // The channel's request is the page prefix followed by the hash of its name in decimal.
    // BeforeCommand stays empty, so the exclusive check is skipped for it.
    channel.Command = std::string(kPageChannel) + std::to_string(TextHash(name));
    channels.push_back(std::move(channel));
  });
  if (channels.empty()) {
    Log("ChannelStep: no channel on the page " + page);
    return;
  }
  // +1 steps to the channel listed before the current one, -1 to the one after it.
  int index = firstCurrent - Sign(action.Subscription);
  const int last = static_cast<int>(channels.size()) - 1;
  if (index < 0)
    index = last;
  if (index > last)
    index = 0;
  Execute(channels[static_cast<std::size_t>(index)], settings);
}

void Dispatcher::RunProgram(const Action& action) {
  std::string error;
  if (!services_.launcher.Launch(action.Command, error)) {
    // Starting a program reports failure by return value, not by exception, so this flag carries
    // it to RunAction.
    programFailed_ = true;
    Log("Execute: cannot start \"" + action.Command + "\": " + error);
  }
}

void Dispatcher::RunKeyStroke(const Action& action) {
  switch (services_.keys.KeyDownUp(action.HotKey)) {
    case KeyStrokeStatus::kSent:
      break;
    case KeyStrokeStatus::kUnknownKey:
      // Shows the key without its modifier flags: a HotKey of 0x4041 is logged as 65.
      Log("HotKey: no key for virtual-key code " + std::to_string(action.HotKey & 0xFF));
      break;
    case KeyStrokeStatus::kUnavailable:
      supportWindows_.TellNoDisplay();
      break;
  }
}

void Dispatcher::RunSample() {
  // While the sample message shows, further sample commands do nothing. Nothing waits for the
  // user: the message is shown aside and its dismissal comes back here.
  if (sampleShowing_->exchange(true))
    return;
  // The callback holds its own share of the flag and not the dispatcher, so a late dismissal
  // touches nothing that is gone.
  services_.notifier.ShowSampleMessage([showing = sampleShowing_] { *showing = false; });
}

}  // namespace velmora
