#include "platform/x11/xtest_key_synthesizer.h"

#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/x11/virtual_key_map.h"
#include "xvfb_server.h"
// Last: Xlib's macros.
#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include "test_display.h"

namespace velmora {
namespace {

using velmora::testing::TestDisplay;
using velmora::testing::XvfbServer;

struct KeyEvent {
  int Type;  // KeyPress or KeyRelease
  unsigned int Keycode;
  unsigned int State;  // modifiers held at the event
};

// A window that takes the keyboard focus and records the key events it receives.
class KeyRecorder {
 public:
  explicit KeyRecorder(TestDisplay& display) : display_(display) {
    window_ = display.CreateWindow("KeyRecorder", true, KeyPressMask | KeyReleaseMask);
    XSetInputFocus(display.Get(), window_, RevertToParent, CurrentTime);
    XSync(display.Get(), False);
  }

  // Every key event received so far. KeyDownUp returns only after the server has taken its
  // events, so one round trip here brings in everything they caused.
  std::vector<KeyEvent> Collect() {
    std::vector<KeyEvent> events;
    Display* display = display_.Get();
    XSync(display, False);
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if ((event.type == KeyPress || event.type == KeyRelease) && event.xkey.window == window_) {
        events.push_back({event.type, event.xkey.keycode, event.xkey.state});
      }
    }
    return events;
  }

 private:
  TestDisplay& display_;
  Window window_ = 0;
};

class XTestKeySynthesizerTest : public ::testing::Test {
 protected:
  unsigned int KeycodeOf(KeySym keysym) { return XKeysymToKeycode(display_.Get(), keysym); }

  XvfbServer xvfb_;
  TestDisplay display_{xvfb_.DisplayName()};
  XTestKeySynthesizer keys_{xvfb_.DisplayName()};
  KeyRecorder recorder_{display_};
};

struct KeyCase {
  int VirtualKey;
  KeySym Keysym;
};

TEST_F(XTestKeySynthesizerTest, PressesAndReleasesTheKeyOfTheVirtualKeyCode) {
  ASSERT_TRUE(keys_.IsAvailable());
  const KeyCase cases[] = {
      {'A', XK_a},        {'Z', XK_z},          {'0', XK_0},
      {'9', XK_9},        {0x0D, XK_Return},    {0x1B, XK_Escape},
      {0x20, XK_space},   {0x08, XK_BackSpace}, {0x21, XK_Prior},
      {0x22, XK_Next},    {0x25, XK_Left},      {0x28, XK_Down},
      {0x2E, XK_Delete},  {0x60, XK_KP_0},      {0x69, XK_KP_9},
      {0x6B, XK_KP_Add},  {0x70, XK_F1},        {0x7B, XK_F12},
      {0x10, XK_Shift_L}, {0xBD, XK_minus},     {0xAD, XF86XK_AudioMute},
  };
  for (const KeyCase& key : cases) {
    SCOPED_TRACE(key.VirtualKey);
    ASSERT_NE(KeycodeOf(key.Keysym), 0U);
    EXPECT_EQ(keys_.KeyDownUp(key.VirtualKey), KeyStrokeStatus::kSent);
    const std::vector<KeyEvent> events = recorder_.Collect();
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0].Type, KeyPress);
    EXPECT_EQ(events[0].Keycode, KeycodeOf(key.Keysym));
    EXPECT_EQ(events[1].Type, KeyRelease);
    EXPECT_EQ(events[1].Keycode, KeycodeOf(key.Keysym));
  }
}

TEST_F(XTestKeySynthesizerTest, ModifierFlagsOfAHotKeyAreNotPressed) {
  // Ctrl+A, then Shift+Ctrl+Alt+F5.
  for (const int hotKey : {0x4041, 0xE074}) {
    SCOPED_TRACE(hotKey);
    EXPECT_EQ(keys_.KeyDownUp(hotKey), KeyStrokeStatus::kSent);
    const std::vector<KeyEvent> events = recorder_.Collect();
    ASSERT_EQ(events.size(), 2U);
    const unsigned int expected = KeycodeOf(hotKey == 0x4041 ? XK_a : XK_F5);
    EXPECT_EQ(events[0].Keycode, expected);
    EXPECT_EQ(events[1].Keycode, expected);
    const unsigned int modifiers = ShiftMask | ControlMask | Mod1Mask;
    EXPECT_EQ(events[0].State & modifiers, 0U);
    EXPECT_EQ(events[1].State & modifiers, 0U);
  }
}

TEST_F(XTestKeySynthesizerTest, ACodeWithoutAKeySendsNothing) {
  for (const int virtualKey : {0x00, 0x07, 0xFF, 0x4000}) {
    EXPECT_EQ(keys_.KeyDownUp(virtualKey), KeyStrokeStatus::kUnknownKey) << virtualKey;
  }
  EXPECT_TRUE(recorder_.Collect().empty());
}

TEST_F(XTestKeySynthesizerTest, FollowsAChangeOfTheKeyboardMap) {
  // The default map of the server has no key for F13.
  ASSERT_EQ(KeycodeOf(XK_F13), 0U);
  EXPECT_EQ(keys_.KeyDownUp(0x7C), KeyStrokeStatus::kUnknownKey);

  // Put F13 on a key that carries nothing, as xmodmap would.
  Display* display = display_.Get();
  int minKeycode = 0;
  int maxKeycode = 0;
  XDisplayKeycodes(display, &minKeycode, &maxKeycode);
  int perKeycode = 0;
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(minKeycode),
                                    maxKeycode - minKeycode + 1, &perKeycode);
  int freeKeycode = 0;
  for (int keycode = maxKeycode; keycode >= minKeycode && freeKeycode == 0; --keycode) {
    const KeySym* symbols = map + (keycode - minKeycode) * perKeycode;
    bool empty = true;
    for (int i = 0; i < perKeycode; ++i) {
      empty = empty && symbols[i] == NoSymbol;
    }
    if (empty) {
      freeKeycode = keycode;
    }
  }
  XFree(map);
  ASSERT_NE(freeKeycode, 0);
  KeySym f13 = XK_F13;
  XChangeKeyboardMapping(display, freeKeycode, 1, &f13, 1);
  XSync(display, False);

  EXPECT_EQ(keys_.KeyDownUp(0x7C), KeyStrokeStatus::kSent);
  const std::vector<KeyEvent> events = recorder_.Collect();
  ASSERT_EQ(events.size(), 2U);
  EXPECT_EQ(events[0].Keycode, static_cast<unsigned int>(freeKeycode));
}

TEST_F(XTestKeySynthesizerTest, ALostServerMakesItUnavailable) {
  xvfb_.Stop();
  EXPECT_EQ(keys_.KeyDownUp('A'), KeyStrokeStatus::kUnavailable);
  EXPECT_FALSE(keys_.IsAvailable());
}

TEST(XTestKeySynthesizerWithoutDisplayTest, IsUnavailable) {
  const char* saved = getenv("DISPLAY");
  const std::string savedDisplay = saved != nullptr ? saved : "";
  unsetenv("DISPLAY");
  XTestKeySynthesizer keys;
  if (saved != nullptr) {
    setenv("DISPLAY", savedDisplay.c_str(), 1);
  }
  EXPECT_FALSE(keys.IsAvailable());
  EXPECT_EQ(keys.KeyDownUp('A'), KeyStrokeStatus::kUnavailable);
}

TEST(VirtualKeyMapTest, MapsTheEdgesOfEachRange) {
  const KeyCase cases[] = {
      {'A', XK_a},
      {'Z', XK_z},
      {'0', XK_0},
      {'9', XK_9},
      {0x60, XK_KP_0},
      {0x69, XK_KP_9},
      {0x70, XK_F1},
      {0x87, XK_F24},
      {0x12, XK_Alt_L},
      {0x11, XK_Control_L},
      {0x14, XK_Caps_Lock},
      {0x13, XK_Pause},
      {0x6A, XK_KP_Multiply},
      {0x6E, XK_KP_Decimal},
      {0x6F, XK_KP_Divide},
      {0x24, XK_Home},
      {0x23, XK_End},
      {0x2D, XK_Insert},
      {0x26, XK_Up},
      {0x27, XK_Right},
      {0x09, XK_Tab},
      {0xBA, XK_semicolon},
      {0xDE, XK_apostrophe},
  };
  for (const KeyCase& key : cases) {
    EXPECT_EQ(KeysymForVirtualKey(key.VirtualKey), key.Keysym) << key.VirtualKey;
  }
  // Codes that stand for no key, and values outside a byte.
  for (const int virtualKey : {0x00, 0x01, 0x07, 0x3A, 0x40, 0x5E, 0x88, 0xFF, -1, 256}) {
    EXPECT_EQ(KeysymForVirtualKey(virtualKey), 0U) << virtualKey;
  }
}

}  // namespace
}  // namespace velmora
