#pragma once

#include <cstdint>
#include <string>

#include "matching/match_defaults.h"

namespace velmora {

// Every value of the "@AppData" section, with its default. Texts are code page 932 bytes;
// AccessPassword is held in the clear here and scrambled only in the file.
struct AppSettings {
  std::string ControlAddress = "http://127.0.0.1:8969/nobody/";
  bool EnableReceive = false;
  std::int32_t COMPort = 1;
  std::string SerialDevice;  // a device path; when not empty it names the port directly
  bool ResetCommands = false;
  bool ExclusiveMode = false;
  bool TunerShare = true;
  bool ShowPopup = true;
  std::int32_t MatchLength = kDefaultMatchLength;
  double MatchThreshold = kDefaultMatchThreshold;
  bool SafeMatch = true;
  double SafeMatchThreshold = 83;
  std::int32_t ResvThrough = 200;
  std::string TopPanelBackground;
  std::int32_t TopPanelBackgroundColor = static_cast<std::int32_t>(0xFF00000FU);
  std::string ViewBackground;
  std::int32_t ViewBackgroundColor = 0x00FFFFFF;
  std::int32_t Window_Width = -1;
  std::int32_t Window_Height = -1;
  std::int32_t Window_Top = -1;
  std::int32_t Window_Left = -1;
  std::int32_t BottomPanel_Height = -1;
  std::string AccessID;
  std::string AccessPassword;
};

// Every value of the "@Popup" section, with its default.
struct PopupSettings {
  std::string FontName = "Tahoma";
  std::int32_t FontSize = 11;
  std::uint8_t FontStyle = 0;  // 1 bold, 2 italic, 4 underline, 8 strike-out
  std::int32_t FontColor = 0;
  std::int32_t AlphaBlendValue = 204;
  bool AlphaBlend = true;
};

struct Settings {
  AppSettings App;
  PopupSettings Popup;
  // The file had a "@Popup" section: the popup's font comes from it (not saved as a value).
  bool HasPopupSection = false;
};

}  // namespace velmora
