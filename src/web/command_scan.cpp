#include "web/command_scan.h"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "command_table/command_category.h"
#include "command_table/core_texts.h"
#include "matching/bit_pattern.h"
#include "web/channel_list.h"
#include "web/page_text.h"
#include "web/register_command.h"
#include "web/vivu_html_parser.h"
#include "web/web_pages.h"

namespace velmora {
namespace {

// Methods the scan gives each kind.
constexpr std::uint8_t kMethodWeb = 0;
constexpr std::uint8_t kMethodExtendedControl = 1;
constexpr std::uint8_t kMethodTest = 2;
constexpr std::uint8_t kMethodMultiControl = 3;
constexpr std::uint8_t kMethodExecute = 4;
constexpr std::uint8_t kMethodHotKey = 5;

// Step codes of the multi-control commands.
constexpr std::string_view kStepTunerChannel = "32818";
constexpr std::string_view kStepCurrentChannel = "32819";
constexpr std::string_view kStepTuner = "32828";

constexpr int kSlotCount = 10;

struct Tuner {
  std::string caption;
  std::string command;
};

CommandPtr NewRecord(TCommandCategory category, std::uint8_t method, std::string_view caption,
                     std::string_view command, std::int32_t subscription,
                     const Tuner* tuner = nullptr) {
  auto record = std::make_shared<TVelmoraCommands>();
  record->Category = category;
  record->Method = method;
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
  std::uint8_t method;
  std::string_view caption;
  std::string_view command;
  std::int32_t subscription;
};

// The commands every scan registers after the tuners, in this order.
constexpr GlobalCommand kGlobalCommands[] = {
    {ccMultiControl, kMethodMultiControl, kTextChannelUpCurrent, kStepCurrentChannel, 1},
    {ccMultiControl, kMethodMultiControl, kTextChannelDownCurrent, kStepCurrentChannel, -1},
    {ccMultiControl, kMethodMultiControl, kTextTunerUp, kStepTuner, 1},
    {ccMultiControl, kMethodMultiControl, kTextTunerDown, kStepTuner, -1},
    {ccExtendedControl, kMethodExtendedControl, kTextVolumeUp, "32770", 1},
    {ccExtendedControl, kMethodExtendedControl, kTextVolumeDown, "32770", -1},
    {ccExtendedControl, kMethodExtendedControl, kTextMute, "32772", 0},
    {ccExtendedControl, kMethodExtendedControl, kTextStereoMode, "32774", 0},
    {ccExtendedControl, kMethodExtendedControl, kTextFullScreen, "32775", 0},
    {ccExtendedControl, kMethodExtendedControl, kTextScreen169, "32777", 0},
    {ccExtendedControl, kMethodExtendedControl, kTextScreen169LetterBox, "32777", 1},
    {ccExtendedControl, kMethodExtendedControl, kTextScreen169SuperFrame, "32777", 2},
    {ccExtendedControl, kMethodExtendedControl, kTextScreen43SideCut, "32777", 3},
    {ccExtendedControl, kMethodExtendedControl, kTextScreen43, "32777", 4},
    {ccExtendedControl, kMethodExtendedControl, kTextScreenModeStep, "32778", 0},
    {ccExtendedControl, kMethodExtendedControl, kTextWindowSelect, "32868", 0},
};

constexpr std::string_view kButtonCaptions[] = {kTextPower, kTextRecord, kTextStop, kTextStill};

}  // namespace

// One run of the scan: its counters and the tuners found on the tuner list.
class CommandScan::Pass {
 public:
  Pass(CommandScan& scan, std::string controlAddress)
      : scan_(scan), controlAddress_(std::move(controlAddress)) {}

  void Run(bool resetCommands) {
    Progress(0, 0);
    std::string tunerList = Fetch(kPageTunerList);
    if (resetCommands) {
      if (!result_.failedPages.empty()) {
        result_.resetNotDone = true;
        return;
      }
      scan_.table_.Clear();
    }
    TVivuHtmlParser parser(std::move(tunerList));
    Register(NewRecord(ccTest, kMethodTest, kTextReceiveTest, "Command", 0));
    ReadTunerList(parser);
    for (std::size_t i = 0; i < tuners_.size(); ++i) {
      Progress(static_cast<int>(i) + 1, static_cast<int>(tuners_.size()));
      ScanTuner(tuners_[i]);
    }
    for (const GlobalCommand& global : kGlobalCommands) {
      Register(NewRecord(global.category, global.method, global.caption, global.command,
                         global.subscription));
    }
    for (int n = 1; n <= kSlotCount; ++n) {
      Register(NewRecord(ccExecute, kMethodExecute,
                         std::string(kTextCommandLine) + std::to_string(n), "", 0));
    }
    for (int n = 1; n <= kSlotCount; ++n) {
      Register(
          NewRecord(ccHotKey, kMethodHotKey, std::string(kTextHotKey) + std::to_string(n), "", 0));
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
    const int status = scan_.fetcher_.LastStatus();
    if (status < 200 || status > 299) {
      result_.failedPages.push_back(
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
    ++(registered.merged ? result_.recordsMerged : result_.recordsAdded);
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
        tuners_.push_back(
            Register(NewRecord(ccTunerSelect, kMethodWeb, token, *pending, 0)).record);
        ++result_.tunersFound;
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
      Register(NewRecord(ccControl, kMethodWeb, kButtonCaptions[k],
                         std::string(kPageButton) + std::to_string(k + 1), 0, &tuner));
    }
    Register(NewRecord(ccMultiControl, kMethodMultiControl, kTextChannelUp, kStepTunerChannel, 1,
                       &tuner));
    Register(NewRecord(ccMultiControl, kMethodMultiControl, kTextChannelDown, kStepTunerChannel, -1,
                       &tuner));
    ReadChannels(parser, tuner);
  }

  // The channel list of the tuner's page, read as the channel steps read it; which channel is
  // current does not matter here. Each channel is registered as soon as it is read, so a
  // malformed page keeps the channels before the fault.
  void ReadChannels(TVivuHtmlParser& parser, const Tuner& tuner) {
    ReadChannelList(parser, [&](const std::string& name, bool) {
      Register(NewRecord(ccChannelSelect, kMethodWeb, name,
                         std::string(kPageChannel) + std::to_string(TextHash(name)), 0, &tuner));
      ++result_.channelsRegistered;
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
    cancelled.cancelled = true;
    return cancelled;
  }
  Pass pass(*this, controlAddress);
  try {
    pass.Run(resetCommands);
  } catch (const EVivuError& error) {
    pass.Result().error = error.what();
    pass.Result().errorUrl = pass.CurrentUrl();
  }
  return pass.Result();
}

}  // namespace velmora
