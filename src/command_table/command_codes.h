#pragma once

#include <cstdint>

namespace velmora {

// The numbers that the Command text of kinds 2 and 5 holds, in decimal. 32768 is the first
// application message number of the viewer support window.
inline constexpr int kMessageFirst = 32768;

// Step commands (kind 5).
inline constexpr int kStepTunerChannel = 32818;    // the channels of the command's own tuner
inline constexpr int kStepCurrentChannel = 32819;  // the channels of the current tuner
inline constexpr int kStepTuner = 32828;           // the tuners

// Support-window messages (kind 2) and the readings that follow them.
inline constexpr int kMessageVolumeRead = 32769;
inline constexpr int kMessageVolume = 32770;
inline constexpr int kMessageMuteRead = 32771;
inline constexpr int kMessageMute = 32772;
inline constexpr int kMessageAudioModeRead = 32773;
inline constexpr int kMessageAudioMode = 32774;
inline constexpr int kMessageFullScreen = 32775;
inline constexpr int kMessageScreenMode = 32777;  // lParam 1 reads it
inline constexpr int kMessageScreenModeStep = 32778;
inline constexpr int kMessageLast = 32818;          // the last number of the message range
inline constexpr int kMessageWindowSelect = 32868;  // brings the window to the front

}  // namespace velmora
