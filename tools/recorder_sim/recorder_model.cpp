/*
 * Builds a recorder's tuners and channels from fixed names, from counts or from a text, and then
 * applies tuner selection, button presses and tuning to them. Names come in as UTF-8 and are
 * stored as code page 932 bytes, and hashes are taken over the stored bytes. SelectTuner sets the
 * CurrentTuner that PressButton and TuneByHash act on. The methods that change the state return
 * false before touching it when a tuner, button or hash matches nothing.
 */
#include "recorder_model.h"

#include <set>
#include <stdexcept>

#include "matching/bit_pattern.h"
#include "platform/locale/cp932_codec.h"

namespace velmora::sim {
namespace {

// The pages carry names as they are; a name with markup characters would break them.
void CheckName(std::string_view utf8Name) {
  if (utf8Name.find_first_of("<>&") != std::string_view::npos) {
    throw std::runtime_error("a name may not hold <, > or &: " + std::string(utf8Name));
  }
  if (!IsCp932Representable(utf8Name)) {
    throw std::runtime_error("a name must be code page 932 text: " + std::string(utf8Name));
  }
}

// Names are not put through CheckName here, so a caller with names from outside checks them first.
// The channels made are plain text ones; one with an image is pushed afterwards, as Demo does.
SimTuner MakeTuner(std::string_view utf8Name, const std::vector<std::string_view>& channels) {
  SimTuner tuner;
  tuner.Name = Utf8ToCp932(utf8Name);
  for (const std::string_view channel : channels) {
    tuner.Channels.push_back({Utf8ToCp932(channel), false});
  }
  return tuner;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  // '\r' is stripped at the end only, which lets a text with CRLF line ends read like one with LF.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

RecorderModel RecorderModel::Demo() {
  const std::vector<std::string_view> terrestrial = {
      "ヴェルモラ総合", "みなと放送",   "さくらテレビ", "あおぞらチャンネル",
      "ひかり放送",     "こだまテレビ", "かもめ放送",   "つばめテレビ"};
  RecorderModel model;
  model.Tuners.push_back(MakeTuner("地デジ1", terrestrial));
  model.Tuners.push_back(MakeTuner("地デジ2", terrestrial));
  SimTuner satellite = MakeTuner(
      "BS・CS", {"ＢＳあさひ", "ＢＳみなと", "ＢＳシネマ", "ＢＳスポーツ", "ＢＳニュース"});
  // A channel whose link shows a logo: the program's readers skip it, as they should.
  satellite.Channels.push_back({Utf8ToCp932("ＢＳアニメ"), true});
  model.Tuners.push_back(std::move(satellite));
  model.Tuners[0].Viewed = true;
  // Channels count from 0, unlike tuners: this is the third name of the list.
  model.Tuners[1].CurrentChannel = 2;
  return model;
}

RecorderModel RecorderModel::Generated(int tuners, int channels) {
  RecorderModel model;
  for (int t = 1; t <= tuners; ++t) {
    SimTuner tuner;
    tuner.Name = Utf8ToCp932("チューナ" + std::to_string(t));
    // One set per tuner is enough, because TuneByHash searches the current tuner alone. A name
    // whose hash is taken grows by one '+' until its hash is free, so `channels` must not exceed
    // the 65536 values there are.
    std::set<int> hashes;
    for (int c = 1; c <= channels; ++c) {
      std::string name = Utf8ToCp932("チャンネル" + std::to_string(t) + "-" + std::to_string(c));
      // TextHash is 16 bits; make the names of one tuner hash apart.
      while (!hashes.insert(TextHash(name)).second)
        name += '+';
      tuner.Channels.push_back({std::move(name), false});
    }
    model.Tuners.push_back(std::move(tuner));
  }
  // With no tuners CurrentTuner stays 1 and names none; HasTuner then makes the other methods
  // refuse.
  if (!model.Tuners.empty())
    model.Tuners[0].Viewed = true;
  return model;
}

RecorderModel RecorderModel::FromDescription(std::string_view utf8Text) {
  RecorderModel model;
  int lineNumber = 0;
  while (!utf8Text.empty()) {
    const std::size_t end = utf8Text.find('\n');
    // On a last line without '\n', `end` is npos: substr takes all that is left, and the next
    // statement empties the text, which ends the loop.
    const std::string_view line = Trim(utf8Text.substr(0, end));
    utf8Text.remove_prefix(end == std::string_view::npos ? utf8Text.size() : end + 1);
    // Counted before blank lines and '#' lines are skipped, so that errors give the line's place
    // in the whole text.
    ++lineNumber;
    if (line.empty() || line.front() == '#')
      continue;
    const std::size_t space = line.find_first_of(" \t");
    const std::string_view keyword = line.substr(0, space);
    // Everything after the keyword is the name, inner spaces included: "channel BS 1" gives "BS
    // 1".
    const std::string_view rest =
        space == std::string_view::npos ? std::string_view() : Trim(line.substr(space));
    // Throws on every call. The branches below rely on that: they use Tuners.back() right after
    // the check for an empty list.
    const auto fail = [&](const std::string& why) {
      throw std::runtime_error("line " + std::to_string(lineNumber) + ": " + why);
    };
    if (keyword == "tuner") {
      if (rest.empty())
        fail("a tuner needs a name");
      try {
        CheckName(rest);
      } catch (const std::runtime_error& e) {
        // CheckName does not know the line, so its message is thrown again with the number in
        // front.
        fail(e.what());
      }
      model.Tuners.push_back(MakeTuner(rest, {}));
    } else if (keyword == "viewed") {
      if (model.Tuners.empty())
        fail("'viewed' before any tuner");
      model.Tuners.back().Viewed = true;
    } else if (keyword == "channel" || keyword == "channel-img") {
      if (model.Tuners.empty())
        fail("a channel before any tuner");
      if (rest.empty())
        fail("a channel needs a name");
      try {
        CheckName(rest);
      } catch (const std::runtime_error& e) {
        fail(e.what());
      }
      model.Tuners.back().Channels.push_back({Utf8ToCp932(rest), keyword == "channel-img"});
    } else if (keyword == "current") {
      // Without a channel, size() - 1 would wrap round to a huge index. After two channels
      // "current" stores 1, and a later "current" of the same tuner replaces it.
      if (model.Tuners.empty() || model.Tuners.back().Channels.empty()) {
        fail("'current' before any channel");
      }
      model.Tuners.back().CurrentChannel = model.Tuners.back().Channels.size() - 1;
    } else {
      fail("unknown keyword '" + std::string(keyword) + "'");
    }
  }
  if (model.Tuners.empty())
    throw std::runtime_error("the description names no tuner");
  if (model.Tuners.size() > 99)
    throw std::runtime_error("at most 99 tuners");
  return model;
}

bool RecorderModel::SelectTuner(int number) {
  if (!HasTuner(number))
    return false;
  CurrentTuner = number;
  return true;
}

// Presses logs each accepted press, even one that changes nothing, such as record while already
// recording.
bool RecorderModel::PressButton(int button) {
  if (button < 1 || button > 4 || !HasTuner(CurrentTuner))
    return false;
  SimTuner& tuner = Tuner(CurrentTuner);
  switch (button) {
    case 1:
      tuner.Viewed = !tuner.Viewed;
      break;
    case 2:
      tuner.Recording = true;
      break;
    case 3:
      tuner.Recording = false;
      break;
    // Only button 4 gets here, as the range was checked above.
    default:
      tuner.Still = !tuner.Still;
      break;
  }
  Presses.emplace_back(CurrentTuner, button);
  return true;
}

bool RecorderModel::TuneByHash(int hash) {
  if (!HasTuner(CurrentTuner))
    return false;
  SimTuner& tuner = Tuner(CurrentTuner);
  for (std::size_t i = 0; i < tuner.Channels.size(); ++i) {
    if (TextHash(tuner.Channels[i].Name) == hash) {
      // The first match wins, so a later channel with the same hash cannot be reached this way.
      tuner.CurrentChannel = i;
      return true;
    }
  }
  return false;
}

bool RecorderModel::SetViewed(const std::vector<int>& numbers) {
  // All numbers are checked before any flag is cleared, which keeps a bad list from leaving half a
  // change. An empty list is valid and leaves no tuner viewed.
  for (const int number : numbers) {
    if (!HasTuner(number))
      return false;
  }
  for (SimTuner& tuner : Tuners)
    tuner.Viewed = false;
  for (const int number : numbers)
    Tuner(number).Viewed = true;
  return true;
}

}  // namespace velmora::sim
