/*
 * Turns a button's code and its remote's timing into the pulses and spaces to send, in µs. A
 * Sender takes the parts of a frame in sending order and keeps them as an alternating list that
 * starts with a pulse, so an entry's place tells its level. Once the frame is finished, its total
 * length decides the quiet that follows it. A press is the first frame and its repeats joined by
 * those gaps; raw codes bypass the Sender and reuse their learned durations.
 */
#include "remote_files/lirc_encoder.h"

#include <bit>
#include <numeric>

namespace velmora {
namespace {

// Keeps a reference to the remote, which must outlive it. One Sender builds one frame, as nothing
// clears the list.
class Sender {
 public:
  explicit Sender(const LircRemote& remote, std::uint64_t toggleState)
      : remote_(remote), toggleState_(toggleState) {}

  void Pulse(std::uint32_t micros) { Level(1, micros); }
  void Space(std::uint32_t micros) { Level(0, micros); }

  // `done` counts the bits of the frame sent by earlier calls, because the masks number the bits
  // of pre-data, code and post-data as one row. With 13 bits in all, done = 0 and i = 1 give
  // position 11, which is mask 0x800. After the reversal the loop can take the next bit from the
  // low end in either bit order.
  void Data(std::uint64_t data, int bits, int done) {
    if ((remote_.Flags & kReverse) == 0)
      data = Reverse(data, bits);
    const int all = remote_.AllBits();
    const int toggleBits = std::popcount(remote_.ToggleBitMask);
    for (int i = 0; i < bits; ++i) {
      // The masks are 64 bits wide: bits of longer frames (72-bit AEHA) lie beyond them.
      const int position = all - 1 - done - i;
      const std::uint64_t mask = position < 64 ? std::uint64_t{1} << position : 0;
      if ((remote_.ToggleBitMask & mask) != 0) {
        // A single toggle bit takes its value from toggleState_ whatever the code holds; several
        // are flipped against the code, so state 0 leaves them as written.
        if (toggleBits == 1) {
          data &= ~std::uint64_t{1};
          if ((toggleState_ & mask) != 0)
            data |= 1;
        } else if ((toggleState_ & mask) != 0) {
          data ^= 1;
        }
      }
      const bool one = (data & 1) != 0;
      const bool doubled = (mask & remote_.Rc6Mask) != 0;
      const std::uint32_t factor = doubled ? 2 : 1;
      if (one) {
        // Equal levels meet between biphase bits and Level joins them: a 0 (889 pulse, 889 space)
        // before a 1 (889 space, 889 pulse) gives one space of 1778.
        if (remote_.Biphase()) {
          Space(factor * remote_.One.Space);
          Pulse(factor * remote_.One.Pulse);
        } else {
          Pulse(remote_.One.Pulse);
          Space(remote_.One.Space);
        }
      } else {
        Pulse(factor * remote_.Zero.Pulse);
        Space(factor * remote_.Zero.Space);
      }
      data >>= 1;
    }
  }

  std::vector<std::uint32_t> Finish() {
    // An even count means that the list ends in a space; the gap after the frame takes its place.
    if (durations_.size() % 2 == 0 && !durations_.empty())
      durations_.pop_back();
    return durations_;
  }

 private:
  static std::uint64_t Reverse(std::uint64_t data, int bits) {
    std::uint64_t out = 0;
    for (int i = 0; i < bits; ++i, data >>= 1)
      out = (out << 1) | (data & 1);
    return out;
  }

  void Level(int level, std::uint32_t micros) {
    // Parts the remote does not have come in as 0. Storing them would shift all later entries to
    // the wrong level.
    if (micros == 0)
      return;
    if (durations_.empty()) {
      if (level == 1)
        durations_.push_back(micros);
      return;
    }
    const int last = durations_.size() % 2 == 1 ? 1 : 0;
    if (last == level)
      durations_.back() += micros;
    else
      durations_.push_back(micros);
  }

  const LircRemote& remote_;
  std::uint64_t toggleState_;
  std::vector<std::uint32_t> durations_;
};

// With kConstLength, Gap runs from the start of the frame: Gap 108000 after a frame of 60000
// leaves 48000, and at least 5000 is kept. That test comes first, so RepeatGap counts only for
// remotes without the flag.
std::uint32_t GapAfter(const LircRemote& remote, const std::vector<std::uint32_t>& frame,
                       bool repeatCode) {
  const std::uint32_t sum = std::accumulate(frame.begin(), frame.end(), std::uint32_t{0});
  if ((remote.Flags & kConstLength) != 0)
    return remote.Gap > sum + 5000 ? remote.Gap - sum : 5000;
  if (repeatCode && remote.RepeatGap != 0)
    return remote.RepeatGap;
  return remote.Gap != 0 ? remote.Gap : 100000;
}

}  // namespace

EncodedFrame EncodeLircFrame(const LircRemote& remote, std::uint64_t code,
                             std::uint64_t toggleState) {
  Sender send(remote, toggleState);
  send.Pulse(remote.Header.Pulse);
  send.Space(remote.Header.Space);
  send.Pulse(remote.PLead);
  if (remote.PreDataBits > 0) {
    send.Data(remote.PreData, remote.PreDataBits, 0);
    if (remote.Pre.Pulse > 0 && remote.Pre.Space > 0) {
      send.Pulse(remote.Pre.Pulse);
      send.Space(remote.Pre.Space);
    }
  }
  send.Data(code, remote.Bits, remote.PreDataBits);
  if (remote.PostDataBits > 0) {
    if (remote.Post.Pulse > 0 && remote.Post.Space > 0) {
      send.Pulse(remote.Post.Pulse);
      send.Space(remote.Post.Space);
    }
    send.Data(remote.PostData, remote.PostDataBits, remote.PreDataBits + remote.Bits);
  }
  send.Pulse(remote.PTrail);
  if (remote.Foot.Present()) {
    send.Space(remote.Foot.Space);
    send.Pulse(remote.Foot.Pulse);
  }
  EncodedFrame frame;
  frame.Durations = send.Finish();
  frame.GapAfter = GapAfter(remote, frame.Durations, false);
  return frame;
}

EncodedFrame EncodeLircRepeat(const LircRemote& remote, std::uint64_t code,
                              std::uint64_t toggleState) {
  if (!remote.Repeat.Present()) {
    EncodedFrame frame = EncodeLircFrame(remote, code, toggleState);
    // The header is the first pulse and space of the list, so removing two entries leaves a list
    // that still starts with a pulse.
    if ((remote.Flags & kNoHeadRep) != 0 && remote.Header.Present() && frame.Durations.size() > 2)
      frame.Durations.erase(frame.Durations.begin(), frame.Durations.begin() + 2);
    return frame;
  }
  Sender send(remote, toggleState);
  if ((remote.Flags & kRepeatHeader) != 0) {
    send.Pulse(remote.Header.Pulse);
    send.Space(remote.Header.Space);
  }
  send.Pulse(remote.PLead);
  send.Pulse(remote.Repeat.Pulse);
  send.Space(remote.Repeat.Space);
  // The trailing pulse keeps Repeat.Space in the list: 9000 2250 with PTrail 560 gives 9000, 2250,
  // 560. With PTrail 0, Finish drops the space.
  send.Pulse(remote.PTrail);
  EncodedFrame frame;
  frame.Durations = send.Finish();
  frame.GapAfter = GapAfter(remote, frame.Durations, true);
  return frame;
}

int FramesPerPress(const LircRemote& remote) {
  return 1 + remote.MinRepeat;
}

std::vector<std::uint32_t> EncodeLircPress(const LircRemote& remote, const LircCode& code) {
  std::vector<EncodedFrame> frames;
  if (remote.RawCodes) {
    const EncodedFrame raw{code.Raw, GapAfter(remote, code.Raw, false)};
    frames.assign(static_cast<std::size_t>(FramesPerPress(remote)), raw);
  } else {
    // Every frame of the press gets the same toggle state, so the repeats do not look like a new
    // press.
    frames.push_back(EncodeLircFrame(remote, code.Code, 0));
    for (int i = 0; i < remote.MinRepeat; ++i)
      frames.push_back(EncodeLircRepeat(remote, code.Code, 0));
  }
  return JoinFrames(frames);
}

std::vector<std::uint32_t> JoinFrames(const std::vector<EncodedFrame>& frames) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // A frame starts and ends with a pulse, so one gap between two frames keeps the alternation.
    if (i > 0)
      out.push_back(frames[i - 1].GapAfter);
    out.insert(out.end(), frames[i].Durations.begin(), frames[i].Durations.end());
  }
  return out;
}

}  // namespace velmora
