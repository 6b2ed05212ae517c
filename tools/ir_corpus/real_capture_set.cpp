#include "ir_corpus/real_capture_set.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <optional>
#include <span>
#include <sstream>

#include "infrared/ir_protocol.h"
#include "ir_corpus/receiver_model.h"
#include "remote_files/ir_signals_file.h"
#include "remote_files/parsed_signal_encoder.h"

namespace velmora::corpus {
namespace {

// A space this long parts frames: no frame of the captures pauses that long inside.
constexpr std::uint32_t kFramePause = 5000;
// A space this long parts frames beyond doubt: the shorter pauses above are also the long
// spaces of some formats' bits (RECS80's 7.4 ms).
constexpr std::uint32_t kFramesApart = 20000;
// A held NEC or AEHA button's repeat code: a leader, a space, a mark.
constexpr std::size_t kRepeatCodeDurations = 3;

// How far two captures of one signal may lie apart, besides a quarter: hand-held receivers
// lengthen marks by up to 150 µs (and shorten spaces as much), and the lengths that tell
// signals apart differ by more.
constexpr std::uint32_t kTolerance = 200;

bool Close(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t larger = std::max(a, b);
  const std::uint32_t difference = larger - std::min(a, b);
  return difference <= kTolerance || difference * 4 <= larger;
}

std::vector<std::uint32_t> Joined(const std::vector<std::vector<std::uint32_t>>& frames,
                                  const std::vector<std::uint32_t>& gaps) {
  std::vector<std::uint32_t> train;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    train.insert(train.end(), frames[f].begin(), frames[f].end());
    if (f + 1 < frames.size())
      train.push_back(gaps[f]);
  }
  return train;
}

class Groups {
 public:
  explicit Groups(std::size_t count) : parent_(count) {
    std::iota(parent_.begin(), parent_.end(), std::size_t{0});
  }
  std::size_t Find(std::size_t i) {
    while (parent_[i] != i)
      i = parent_[i] = parent_[parent_[i]];
    return i;
  }
  void Join(std::size_t a, std::size_t b) { parent_[Find(a)] = Find(b); }

 private:
  std::vector<std::size_t> parent_;
};

// A button with a toggle bit is one signal at either state of its toggle.
void GroupAliases(std::vector<RealButton>& buttons) {
  struct Message {
    std::size_t Button;
    std::vector<std::uint32_t> Durations;
  };
  std::map<std::size_t, std::vector<Message>> bySize;
  for (std::size_t b = 0; b < buttons.size(); ++b) {
    for (const auto* train : {&buttons[b].Train, &buttons[b].Toggled}) {
      if (train->empty())
        continue;
      std::vector<std::uint32_t> message = MessageOf(*train);
      bySize[message.size()].push_back(Message{b, std::move(message)});
    }
  }
  Groups groups(buttons.size());
  // A raw capture holds one state of a toggle bit: captures of one code at the two states are
  // one button's. Its message read by a protocol with a toggle, the toggles cleared, tells.
  std::map<std::pair<std::size_t, std::vector<std::uint8_t>>, std::size_t> byToggledCode;
  for (std::size_t b = 0; b < buttons.size(); ++b) {
    if (!buttons[b].Raw)
      continue;
    const std::vector<std::uint32_t>& train = buttons[b].Train;
    std::size_t frameEnd = 1;
    while (frameEnd < train.size() && train[frameEnd] < kFramesApart)
      frameEnd += 2;
    std::optional<DecodedFrame> decoded =
        DecodeNamed(std::span(train).first(std::min(frameEnd, train.size())));
    if (!decoded || decoded->Toggles.empty())
      continue;
    for (const std::size_t toggle : decoded->Toggles)
      decoded->Bits.at(toggle) = 0;
    const auto [code, added] = byToggledCode.try_emplace(
        {static_cast<std::size_t>(decoded->Protocol), std::move(decoded->Bits)}, b);
    if (!added)
      groups.Join(b, code->second);
  }
  for (const auto& [size, messages] : bySize) {
    for (std::size_t i = 0; i < messages.size(); ++i) {
      for (std::size_t j = i + 1; j < messages.size(); ++j) {
        const std::size_t a = messages[i].Button;
        const std::size_t b = messages[j].Button;
        if (groups.Find(a) != groups.Find(b) &&
            SameMessage(messages[i].Durations, messages[j].Durations))
          groups.Join(a, b);
      }
    }
  }
  for (std::size_t b = 0; b < buttons.size(); ++b)
    buttons[b].Group = groups.Find(b);
}

void AddFile(const std::filesystem::path& path, const std::string& relative, RealCaptureSet& set) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const IrSignalsParse parsed = ParseIrSignalsFile(text.str());
  if (!parsed.Ok())
    set.Skipped.push_back(relative + ": " + parsed.Error->Text());
  ++set.Files;
  const std::string category = CategoryOf(relative.substr(0, relative.find('/')));
  for (const IrSignalEntry& entry : parsed.Entries) {
    RealButton button;
    button.File = relative;
    button.Name = entry.Name;
    button.Category = category;
    button.Raw = entry.Raw;
    if (entry.Raw) {
      button.Train = entry.Durations;
      const std::size_t repeats = RepetitionStart(button.Train);
      if (repeats > 0)
        button.Repetition.assign(button.Train.begin() + static_cast<std::ptrdiff_t>(repeats),
                                 button.Train.end());
    } else {
      button.Protocol = entry.Protocol;
      const auto code =
          EncodeProtocolCode(entry.Protocol, entry.AddressValue(), entry.CommandValue());
      if (!code) {
        set.Skipped.push_back(relative + ": " + entry.Name + ": protocol " + entry.Protocol +
                              " has no encoder");
        continue;
      }
      PressGenerator sender(ReceiverModel{}, 0);
      std::vector<std::uint32_t> gaps;
      button.Train = Joined(sender.SentFrames(code->Remote, code->Code, 0, 0, gaps), gaps);
      if (code->Remote.ToggleBitMask != 0)
        button.Toggled = Joined(sender.SentFrames(code->Remote, code->Code, 1, 0, gaps), gaps);
    }
    set.Buttons.push_back(std::move(button));
  }
}

}  // namespace

std::string CategoryOf(const std::string& folder) {
  static const std::map<std::string, std::string> kKinds = {
      {"Cable_Boxes", "set-top boxes"},
      {"DVB-T", "set-top boxes"},
      {"Streaming_Devices", "set-top boxes"},
      {"ACs", "air conditioners"},
      {"TVs", "TVs and displays"},
      {"Monitors", "TVs and displays"},
      {"Touchscreen_Displays", "TVs and displays"},
      {"Digital_Signs", "TVs and displays"},
      {"Picture_Frames", "TVs and displays"},
      {"Projectors", "projectors"},
      {"Audio_and_Video_Receivers", "audio"},
      {"SoundBars", "audio"},
      {"Speakers", "audio"},
      {"CD_Players", "audio"},
      {"Car_Multimedia", "audio"},
      {"Head_Units", "audio"},
      {"Blu-Ray", "players and recorders"},
      {"DVD_Players", "players and recorders"},
      {"VCR", "players and recorders"},
      {"Laserdisc", "players and recorders"},
      {"Multimedia", "players and recorders"},
      {"Consoles", "players and recorders"},
      {"Cameras", "players and recorders"},
      {"CCTV", "players and recorders"},
      {"Converters", "players and recorders"},
      {"Fans", "fans and climate"},
      {"Heaters", "fans and climate"},
      {"Air_Purifiers", "fans and climate"},
      {"Humidifiers", "fans and climate"},
      {"Fireplaces", "fans and climate"},
      {"Dust_Collectors", "fans and climate"},
      {"LED_Lighting", "lighting"},
  };
  const auto kind = kKinds.find(folder);
  return kind == kKinds.end() ? "other" : kind->second;
}

std::size_t RepetitionStart(const std::vector<std::uint32_t>& train) {
  // A pause is longer than the spaces of the frame before it: the long spaces of some formats' bits
  // (RECS80's 7.4 ms) are as long as the pauses between others' frames.
  std::uint32_t longestSpace = 0;
  for (std::size_t start = 2; 2 * start - 1 <= train.size(); start += 2) {
    const std::uint32_t pause = train[start - 1];
    const bool standsOut = longestSpace > 0 && pause > longestSpace;
    longestSpace = pause >= kFramesApart ? 0 : std::max(longestSpace, pause);
    if (pause < kFramePause || !standsOut)
      continue;
    bool same = true;
    for (std::size_t i = 0; i + 1 < start && same; ++i)
      same = Close(train[i], train[start + i]);
    if (same)
      return start;
  }
  return 0;
}

std::vector<std::uint32_t> MessageOf(const std::vector<std::uint32_t>& captured) {
  // A space at the very end parts nothing.
  const std::span<const std::uint32_t> train =
      std::span(captured).first(captured.size() - (captured.size() % 2 == 0 ? 1 : 0));
  std::size_t end = train.size();
  if (const std::size_t repeats = RepetitionStart(captured); repeats > 0) {
    end = repeats - 1;
  } else {
    while (end > kRepeatCodeDurations + 1 && train[end - kRepeatCodeDurations - 1] >= kFramePause)
      end -= kRepeatCodeDurations + 1;
  }
  // A frame after a pause no frame holds inside that sends an earlier one again, cut short by
  // the end of the capture, or without its leader (JVC's way of repeating) ends the message too.
  const auto alike = [](std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), Close);
  };
  const auto again = [&](std::span<const std::uint32_t> later,
                         std::span<const std::uint32_t> earlier) {
    return (later.size() <= earlier.size() && alike(later, earlier.first(later.size()))) ||
           (earlier.size() > 2 && alike(later, earlier.subspan(2)));
  };
  std::vector<std::span<const std::uint32_t>> frames;
  for (std::size_t begin = 0, i = 1; i <= end; i += 2) {
    if (i < end && train[i] < kFramesApart)
      continue;
    const std::span<const std::uint32_t> frame = train.subspan(begin, std::min(i, end) - begin);
    if (std::any_of(frames.begin(), frames.end(), [&](std::span<const std::uint32_t> earlier) {
          return again(frame, earlier);
        })) {
      end = begin - 1;
      break;
    }
    frames.push_back(frame);
    begin = i + 1;
  }
  return {train.begin(), train.begin() + static_cast<std::ptrdiff_t>(end)};
}

bool SameMessage(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!Close(a[i], b[i]))
      return false;
  }
  return true;
}

RealCaptureSet LoadRealCaptures(const std::string& dir) {
  RealCaptureSet set;
  std::error_code error;
  if (!std::filesystem::is_directory(dir, error))
    return set;
  std::vector<std::filesystem::path> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(dir, error)) {
    if (item.is_regular_file() && item.path().extension() == ".ir")
      files.push_back(item.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& path : files)
    AddFile(path, std::filesystem::relative(path, dir).generic_string(), set);
  GroupAliases(set.Buttons);
  return set;
}

}  // namespace velmora::corpus
