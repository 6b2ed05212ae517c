#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::sim {

// One channel of a tuner. Names are code page 932 bytes, as the pages carry them.
struct SimChannel {
  std::string Name;
  bool Image = false;  // the channel link holds a logo image, so readers drop the entry
};

struct SimTuner {
  std::string Name;
  std::vector<SimChannel> Channels;
  std::size_t CurrentChannel = 0;
  bool Viewed = false;     // someone watches it: a "#ce9886" cell on the tuner list
  bool Recording = false;  // button 2 starts, button 3 stops
  bool Still = false;      // button 4 toggles
};

// The state of the simulated recorder. Tuners are numbered from 1 as in "cnt?d=n". Not
// thread-safe: the server guards it.
class RecorderModel {
 public:
  std::vector<SimTuner> Tuners;
  int CurrentTuner = 1;
  std::vector<std::pair<int, int>> Presses;  // (tuner, button) in order

  // The demo recorder: three tuners with Japanese names, tuner 1 current and viewed.
  static RecorderModel Demo();
  // `tuners` tuners of `channels` generated channels each, no two of one tuner with the same
  // TextHash, so every channel becomes its own record in a scan.
  static RecorderModel Generated(int tuners, int channels);
  // Reads a recorder description (UTF-8 text). Raises std::runtime_error naming the line.
  //   tuner NAME          a new tuner
  //   viewed              the last tuner is being viewed
  //   channel NAME        a channel of the last tuner
  //   channel-img NAME    a channel whose link holds an image
  //   current             the last channel is its tuner's current channel
  static RecorderModel FromDescription(std::string_view utf8Text);

  bool HasTuner(int number) const { return number >= 1 && number <= TunerCount(); }
  int TunerCount() const { return static_cast<int>(Tuners.size()); }
  SimTuner& Tuner(int number) { return Tuners[static_cast<std::size_t>(number - 1)]; }
  const SimTuner& Tuner(int number) const { return Tuners[static_cast<std::size_t>(number - 1)]; }

  // "cnt?d=n": tuner n becomes current. False when there is no tuner n.
  bool SelectTuner(int number);
  // "cnt?bt=k" on the current tuner: 1 power (toggles viewing), 2 record, 3 stop, 4 still.
  bool PressButton(int button);
  // "cnt?z=h": the current tuner tunes to its first channel whose TextHash is h.
  bool TuneByHash(int hash);

  // Marks exactly the listed tuners as viewed; false (and nothing changed) when one of the
  // numbers names no tuner.
  bool SetViewed(const std::vector<int>& numbers);
};

}  // namespace velmora::sim
