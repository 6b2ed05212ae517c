/*
 * Applies one numeric message to the viewer's state and computes the answer, with no window or
 * connection involved. The state belongs to the caller and carries over from one message to the
 * next, so each answer depends on those before it. The two name functions turn its mode numbers
 * into text for display.
 */
#include "viewer_state.h"

#include <algorithm>

namespace velmora::viewer_sim {

std::int32_t ApplyMessage(ViewerState& state, std::uint32_t message, std::int32_t wParam,
                          std::int32_t lParam) {
  const bool read = lParam == 1;
  switch (message) {
    case kReadVolume:
      return read ? state.Volume : 0;
    case kMoveVolume:
      // In 64 bits: a step of INT32_MIN must not overflow.
      state.Volume = static_cast<int>(
          std::clamp<long long>(static_cast<long long>(state.Volume) + wParam, 0, 100));
      return state.Volume;
    case kReadMute:
      return read ? (state.Muted ? 1 : 0) : 0;
    case kToggleMute:
      state.Muted = !state.Muted;
      return state.Muted ? 1 : 0;
    case kReadAudioMode:
      return read ? state.AudioMode : 0;
    case kStepAudioMode:
      state.AudioMode = (state.AudioMode + 1) % kAudioModeCount;
      return state.AudioMode;
    case kToggleFullScreen:
      state.FullScreen = !state.FullScreen;
      return state.FullScreen ? 1 : 0;
    case kScreenMode:
      // A read or a mode outside 0 to 4 skips the assignment, and the answer is the unchanged
      // mode.
      if (lParam == 0 && wParam >= 0 && wParam < kScreenModeCount) {
        state.ScreenMode = wParam;
      }
      return state.ScreenMode;
    case kStepScreenMode:
      // Stepping back adds 4, not -1, as % would give a negative result for -1: from mode 0, (0 +
      // 4) % 5 is 4. A wParam of 0 steps forward.
      state.ScreenMode =
          (state.ScreenMode + (wParam < 0 ? kScreenModeCount - 1 : 1)) % kScreenModeCount;
      return state.ScreenMode;
    default:
      return 0;
  }
}

const char* AudioModeName(int mode) {
  static const char* const kNames[] = {"stereo", "left", "right"};
  return mode >= 0 && mode < kAudioModeCount ? kNames[mode] : "?";
}

const char* ScreenModeName(int mode) {
  static const char* const kNames[] = {"16:9", "16:9 letterbox", "16:9 window box", "4:3 side cut",
                                       "4:3"};
  return mode >= 0 && mode < kScreenModeCount ? kNames[mode] : "?";
}

}  // namespace velmora::viewer_sim
