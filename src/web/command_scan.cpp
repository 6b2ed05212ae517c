#include "web/command_scan.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command_table/command_category.h"
#include "command_table/command_codes.h"
#include "common/core_texts.h"
#include "matching/bit_pattern.h"
#include "web/channel_list.h"
#include "web/page_text.h"
#include "web/register_command.h"
#include "web/vivu_html_parser.h"
#include "web/web_pages.h"

namespace velmora {
namespace {

constexpr int kSlotCount = 10;

struct Tuner {
  std::string caption;
  std::string command;
};

// A record of `category` with the method the scan gives that kind.
CommandPtr NewRecord(TCommandCategory category, std::string_view caption, std::string_view command,
                     std::int32_t subscription, const Tuner* tuner = nullptr) {
  auto record = std::make_shared<TVelmoraCommands>();
  record->Category = category;
  record->Method = static_cast<std::uint8_t>(KindTraitsOf(category)->ScanMethod);
  record->Caption = caption;
  record->Command = command;
  record->Subscription = subscription;
  if (tuner) {
    record->BeforeCommandCaption = tuner->caption;
    record->BeforeCommand = tuner->command;
  }
  return record;
}

struct GlobalCommand {
  TCommandCategory category;
  std::string_view caption;
  int code;  // a step code or a support-window message
  std::int32_t subscription;
};

// The commands every scan registers after the tuners, in this order.
constexpr GlobalCommand kGlobalCommands[] = {
    {ccMultiControl, kTextChannelUpCurrent, kStepCurrentChannel, 1},
    {ccMultiControl, kTextChannelDownCurrent, kStepCurrentChannel, -1},
    {ccMultiControl, kTextTunerUp, kStepTuner, 1},
    {ccMultiControl, kTextTunerDown, kStepTuner, -1},
    {ccExtendedControl, kTextVolumeUp, kMessageVolume, 1},
    {ccExtendedControl, kTextVolumeDown, kMessageVolume, -1},
    {ccExtendedControl, kTextMute, kMessageMute, 0},
    {ccExtendedControl, kTextStereoMode, kMessageAudioMode, 0},
    {ccExtendedControl, kTextFullScreen, kMessageFullScreen, 0},
    {ccExtendedControl, kTextScreen169, kMessageScreenMode, 0},
    {ccExtendedControl, kTextScreen169LetterBox, kMessageScreenMode, 1},
    {ccExtendedControl, kTextScreen169SuperFrame, kMessageScreenMode, 2},
    {ccExtendedControl, kTextScreen43SideCut, kMessageScreenMode, 3},
    {ccExtendedControl, kTextScreen43, kMessageScreenMode, 4},
    {ccExtendedControl, kTextScreenModeStep, kMessageScreenModeStep, 0},
    {ccExtendedControl, kTextWindowSelect, kMessageWindowSelect, 0},
};

constexpr std::string_view kButtonCaptions[] = {kTextPower, kTextRecord, kTextStop, kTextStill};

}  // namespace

// Thrown out of a pass that was asked to stop.
struct ScanStopped {};

// One run of the scan: its counters and the tuners found on the tuner list.
class CommandScan::Pass {
 public:
  Pass(CommandScan& scan, std::string controlAddress)
      : scan_(scan), controlAddress_(std::move(controlAddress)) {}

  void Run(bool resetCommands) {
    Progress(0, 0);
    std::string tunerList = Fetch(kPageTunerList);
    if (resetCommands) {
      if (!result_.FailedPages.empty()) {
        result_.ResetNotDone = true;
        return;
      }
      scan_.table_.Clear();
    }
    TVivuHtmlParser parser(std::move(tunerList));
    Register(NewRecord(ccTest, kTextReceiveTest, "Command", 0));
    ReadTunerList(parser);
    for (std::size_t i = 0; i < tuners_.size(); ++i) {
      Progress(static_cast<int>(i) + 1, static_cast<int>(tuners_.size()));
      ScanTuner(tuners_[i]);
    }
    for (const GlobalCommand& global : kGlobalCommands) {
      Register(NewRecord(global.category, global.caption, std::to_string(global.code),
                         global.subscription));
    }
    for (int n = 1; n <= kSlotCount; ++n) {
      Register(NewRecord(ccExecute, std::string(kTextCommandLine) + std::to_string(n), "", 0));
    }
    for (int n = 1; n <= kSlotCount; ++n) {
      Register(NewRecord(ccHotKey, std::string(kTextHotKey) + std::to_string(n), "", 0));
    }
  }

  ScanResult& Result() { return result_; }
  // The page fetched last: the one being read.
  const std::string& CurrentUrl() const { return currentUrl_; }

 private:
  // The page, or the empty page when it gave no success answer (noted in the result).
  std::string Fetch(std::string_view page) {
    currentUrl_ = controlAddress_ + std::string(page);
    std::string text = scan_.fetcher_.GetHTML(currentUrl_);
    if (scan_.progress_ && scan_.progress_->StopRequested())
      throw ScanStopped{};
    const int status = scan_.fetcher_.LastStatus();
    if (status < 200 || status > 299) {
      result_.FailedPages.push_back(
          {currentUrl_, status, status == 0 ? scan_.fetcher_.LastError() : std::string()});
    }
    return text;
  }

  void Progress(int tunerIndex, int tunerCount) {
    if (scan_.progress_)
      scan_.progress_->OnPage(tunerIndex, tunerCount);
  }

  RegisterResult Register(CommandPtr record) {
    RegisterResult registered = RegisterCommand(scan_.table_, std::move(record));
    ++(registered.merged ? result_.RecordsMerged : result_.RecordsAdded);
    return registered;
  }

  // A link to a tuner page names the tuner by the next text token; a later tuner link before
  // that text replaces the pending one.
  void ReadTunerList(TVivuHtmlParser& parser) {
    std::optional<std::string> pending;
    while (parser.Next() != tkEnd) {
      const std::string& token = parser.TokenText();
      if (parser.TokenKind() == tkTag) {
        if (IsLinkTag(token) && Holds(token, kPageTuner))
          pending = TunerPageOf(token);
      } else if (pending) {
        tuners_.push_back(Register(NewRecord(ccTunerSelect, token, *pending, 0)).record);
        ++result_.TunersFound;
        pending.reset();
      }
    }
  }

  void ScanTuner(const CommandPtr& tunerRecord) {
    // The record as it stands now: a later tuner of the same page may have been merged into
    // it and renamed it.
    Tuner tuner;
    {
      auto access = scan_.table_.Lock();
      tuner = {tunerRecord->Caption, tunerRecord->Command};
    }
    // Requesting the tuner's page also makes it the recorder's current tuner.
    TVivuHtmlParser parser(Fetch(tuner.command));
    for (std::size_t k = 0; k < std::size(kButtonCaptions); ++k) {
      Register(NewRecord(ccControl, kButtonCaptions[k],
                         std::string(kPageButton) + std::to_string(k + 1), 0, &tuner));
    }
    Register(
        NewRecord(ccMultiControl, kTextChannelUp, std::to_string(kStepTunerChannel), 1, &tuner));
    Register(
        NewRecord(ccMultiControl, kTextChannelDown, std::to_string(kStepTunerChannel), -1, &tuner));
    ReadChannels(parser, tuner);
  }

  // The channel list of the tuner's page, read as the channel steps read it; which channel is
  // current does not matter here. Each channel is registered as soon as it is read, so a
  // malformed page keeps the channels before the fault.
  void ReadChannels(TVivuHtmlParser& parser, const Tuner& tuner) {
    ReadChannelList(parser, [&](const std::string& name, bool) {
      Register(NewRecord(ccChannelSelect, name,
                         std::string(kPageChannel) + std::to_string(TextHash(name)), 0, &tuner));
      ++result_.ChannelsRegistered;
    });
  }

  CommandScan& scan_;
  std::string controlAddress_;
  std::string currentUrl_;
  ScanResult result_;
  std::vector<CommandPtr> tuners_;
};

CommandScan::CommandScan(IPageFetcher& fetcher, CommandTable& table, IScanQuestions& questions,
                         IScanProgress* progress)
    : fetcher_(fetcher), table_(table), questions_(questions), progress_(progress) {}

ScanResult CommandScan::Run(const std::string& controlAddress, bool resetCommands) {
  if (resetCommands && !questions_.ConfirmReset()) {
    ScanResult cancelled;
    cancelled.Cancelled = true;
    return cancelled;
  }
  Pass pass(*this, controlAddress);
  try {
    pass.Run(resetCommands);
  } catch (const EVivuError& error) {
    pass.Result().Error = error.what();
    pass.Result().ErrorUrl = pass.CurrentUrl();
  } catch (const ScanStopped&) {
    pass.Result().Interrupted = true;
  }
  return pass.Result();
}

}  // namespace velmora
