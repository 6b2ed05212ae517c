#pragma once

#include <cstdint>

namespace velmora::viewer_sim {

// The messages a viewer support window answers (WM_APP = 32768 and up).
inline constexpr std::uint32_t kReadVolume = 32769;     // lParam 1: the volume
inline constexpr std::uint32_t kMoveVolume = 32770;     // wParam: signed step
inline constexpr std::uint32_t kReadMute = 32771;       // lParam 1: 1 when muted
inline constexpr std::uint32_t kToggleMute = 32772;     //
inline constexpr std::uint32_t kReadAudioMode = 32773;  // lParam 1: 0, 1 or 2
inline constexpr std::uint32_t kStepAudioMode = 32774;  //
inline constexpr std::uint32_t kToggleFullScreen = 32775;
inline constexpr std::uint32_t kScreenMode = 32777;      // lParam 0: set wParam; 1: read
inline constexpr std::uint32_t kStepScreenMode = 32778;  // wParam < 0 steps back

inline constexpr int kScreenModeCount = 5;
inline constexpr int kAudioModeCount = 3;

// What a viewer shows and plays.
struct ViewerState {
  int Volume = 50;  // 0 to 100
  bool Muted = false;
  int AudioMode = 0;  // 0 stereo, 1 left, 2 right
  bool FullScreen = false;
  int ScreenMode = 0;  // 0 to 4, see ScreenModeName
};

// Carries out one message as a viewer would and gives its answer: the value that the message
// changed or read. A read without lParam 1 and a message the viewer does not know answer 0 and
// change nothing.
std::int32_t ApplyMessage(ViewerState& state, std::uint32_t message, std::int32_t wParam,
                          std::int32_t lParam);

const char* AudioModeName(int mode);
const char* ScreenModeName(int mode);

}  // namespace velmora::viewer_sim
