/*
 * Translates a Qt key press into a Windows virtual-key code plus modifier flags, and such a code
 * back into a name. VirtualKeyOf tries its sources from the most specific to the most general:
 * keypad, letters, function keys, digit row, then the table of named keys. KeyboardNameOfKey reads
 * the same two tables backwards, so the order of their rows matters there. HotKeyDisplayText lends
 * that lookup to HotKeyText and converts between Unicode and code page 932 around it.
 */
#include "ui/text/qt_virtual_key.h"

#include <QKeyEvent>
#include <QKeySequence>

#include <array>

#include "command_table/hot_key_text.h"
#include "ui/text/ui_text.h"

namespace velmora {

namespace {

struct KeyPair {
  int QtKey;
  int VirtualKey;
};

// Keys outside the letter, digit and function-key ranges; the first entry of a virtual key is
// the Qt key that names it. The same keys as the key synthesiser can press.
constexpr KeyPair kNamedKeys[] = {
    {Qt::Key_Cancel, 0x03},
    {Qt::Key_Backspace, 0x08},
    {Qt::Key_Tab, 0x09},
    {Qt::Key_Backtab, 0x09},
    {Qt::Key_Clear, 0x0C},
    {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},
    {Qt::Key_Pause, 0x13},
    {Qt::Key_CapsLock, 0x14},
    {Qt::Key_Hiragana_Katakana, 0x15},
    {Qt::Key_Kanji, 0x19},
    {Qt::Key_Zenkaku_Hankaku, 0x19},
    {Qt::Key_Escape, 0x1B},
    {Qt::Key_Henkan, 0x1C},
    {Qt::Key_Muhenkan, 0x1D},
    {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},
    {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28},
    {Qt::Key_Select, 0x29},
    {Qt::Key_Printer, 0x2A},
    {Qt::Key_Execute, 0x2B},
    {Qt::Key_Print, 0x2C},
    {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},
    {Qt::Key_Help, 0x2F},
    {Qt::Key_Super_L, 0x5B},
    {Qt::Key_Super_R, 0x5C},
    {Qt::Key_Menu, 0x5D},
    {Qt::Key_Sleep, 0x5F},
    {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91},
    {Qt::Key_Back, 0xA6},
    {Qt::Key_Forward, 0xA7},
    {Qt::Key_Refresh, 0xA8},
    {Qt::Key_Stop, 0xA9},
    {Qt::Key_Search, 0xAA},
    {Qt::Key_Favorites, 0xAB},
    {Qt::Key_HomePage, 0xAC},
    {Qt::Key_VolumeMute, 0xAD},
    {Qt::Key_VolumeDown, 0xAE},
    {Qt::Key_VolumeUp, 0xAF},
    {Qt::Key_MediaNext, 0xB0},
    {Qt::Key_MediaPrevious, 0xB1},
    {Qt::Key_MediaStop, 0xB2},
    {Qt::Key_MediaTogglePlayPause, 0xB3},
    {Qt::Key_MediaPlay, 0xB3},
    {Qt::Key_LaunchMail, 0xB4},
    {Qt::Key_LaunchMedia, 0xB5},
    {Qt::Key_Launch0, 0xB6},
    {Qt::Key_Calculator, 0xB7},
    // The punctuation keys by their place on a US keyboard, unshifted and shifted.
    {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_Colon, 0xBA},
    {Qt::Key_Equal, 0xBB},
    {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC},
    {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD},
    {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Period, 0xBE},
    {Qt::Key_Greater, 0xBE},
    {Qt::Key_Slash, 0xBF},
    {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_AsciiTilde, 0xC0},
    {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC},
    {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_BraceRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},
    {Qt::Key_QuoteDbl, 0xDE},
};

// The numeric keypad's keys other than its digits.
constexpr KeyPair kKeypadKeys[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B},   {Qt::Key_Comma, 0x6C},
    {Qt::Key_Minus, 0x6D},    {Qt::Key_Period, 0x6E}, {Qt::Key_Slash, 0x6F},
};

// What Shift makes of the digit keys on a US keyboard, from 0 to 9.
constexpr std::array<int, 10> kShiftedDigits = {
    Qt::Key_ParenRight, Qt::Key_Exclam,   Qt::Key_At,          Qt::Key_NumberSign,
    Qt::Key_Dollar,     Qt::Key_Percent,  Qt::Key_AsciiCircum, Qt::Key_Ampersand,
    Qt::Key_Asterisk,   Qt::Key_ParenLeft};

// X key codes of the digit row (evdev codes + 8), from 1 to 0: they name the key whatever the
// layout and Shift make of it.
constexpr quint32 kX11KeyCodeOf1 = 10;
constexpr quint32 kX11KeyCodeOf0 = 19;

// Starts of unbroken runs: keypad 0 to 9 are 0x60 to 0x69, F1 to F24 are 0x70 to 0x87.
constexpr int kNumpad0 = 0x60;
constexpr int kF1 = 0x70;
constexpr int kFunctionKeyCount = 24;

// Gives the Qt key of the digit, Qt::Key_0 to Qt::Key_9, or 0 when the press is no digit key;
// Qt::Key_0 itself is 0x30, so the two cannot be confused.
int DigitKeyOf(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode) {
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
    return qtKey;
  }
  // Without Shift a symbol stands for itself, even when its scan code lies in the digit row.
  if (!modifiers.testFlag(Qt::ShiftModifier)) {
    return 0;
  }
  // The scan code goes before the US table because layouts differ: Shift+7 on a German keyboard
  // gives "/", but its code 16 leads to Key_1 + 6, the key 7.
  if (nativeScanCode >= kX11KeyCodeOf1 && nativeScanCode <= kX11KeyCodeOf0) {
    // The 0 key lies after 9, so it cannot be counted up from Key_1 as the others are.
    return nativeScanCode == kX11KeyCodeOf0
               ? Qt::Key_0
               : Qt::Key_1 + static_cast<int>(nativeScanCode - kX11KeyCodeOf1);
  }
  // For scan codes outside the digit row a US keyboard is assumed: "(" is found at index 9 and
  // gives Key_9.
  for (std::size_t digit = 0; digit < kShiftedDigits.size(); ++digit) {
    if (kShiftedDigits[digit] == qtKey) {
      return Qt::Key_0 + static_cast<int>(digit);
    }
  }
  return 0;
}

}  // namespace

int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode) {
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  if (keypad) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
      return kNumpad0 + (qtKey - Qt::Key_0);
    }
    // Must come before the named keys, which hold some of the same Qt keys: "+" is 0x6B here but
    // 0xBB there. Keypad keys missing from this table, such as Enter, go on to the steps below.
    for (const KeyPair& pair : kKeypadKeys) {
      if (pair.QtKey == qtKey) {
        return pair.VirtualKey;
      }
    }
  }
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
    return 'A' + (qtKey - Qt::Key_A);
  }
  if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + kFunctionKeyCount) {
    return kF1 + (qtKey - Qt::Key_F1);
  }
  // Must come before the named keys, or the German Shift+7 would be found there as "/" (0xBF).
  // Keypad keys are left out, so that a keypad "(" with Shift does not become 9.
  if (!keypad) {
    if (const int digit = DigitKeyOf(qtKey, modifiers, nativeScanCode); digit != 0) {
      return '0' + (digit - Qt::Key_0);
    }
  }
  for (const KeyPair& pair : kNamedKeys) {
    if (pair.QtKey == qtKey) {
      return pair.VirtualKey;
    }
  }
  return 0;
}

int VirtualKeyOf(const QKeyEvent& event) {
  return VirtualKeyOf(event.key(), event.modifiers(), event.nativeScanCode());
}

// Modifiers without a flag, such as Meta, are dropped.
int HotKeyFlagsOf(Qt::KeyboardModifiers modifiers) {
  int flags = 0;
  if (modifiers.testFlag(Qt::ShiftModifier))
    flags |= kHotKeyShift;
  if (modifiers.testFlag(Qt::ControlModifier))
    flags |= kHotKeyCtrl;
  if (modifiers.testFlag(Qt::AltModifier))
    flags |= kHotKeyAlt;
  return flags;
}

// Knows only the codes in the two tables; letters, digits and function keys give an empty name.
QString KeyboardNameOfKey(int virtualKey) {
  int combination = 0;
  for (const KeyPair& pair : kKeypadKeys) {
    if (pair.VirtualKey == virtualKey) {
      // The keypad flag is what makes QKeySequence write "Num+" before the key.
      combination = pair.QtKey | Qt::KeypadModifier;
    }
  }
  for (const KeyPair& pair : kNamedKeys) {
    // The test for 0 keeps the first match: 0xBA is named by ";" and not by the ":" after it.
    if (combination == 0 && pair.VirtualKey == virtualKey) {
      combination = pair.QtKey;
    }
  }
  if (combination == 0) {
    return {};
  }
  return QKeySequence(combination).toString(QKeySequence::NativeText);
}

QString HotKeyDisplayText(int hotKey) {
  // A name that code page 932 cannot hold is handed over as an empty string.
  const std::string text = HotKeyText(hotKey, [](int virtualKey) {
    return ToCp932(KeyboardNameOfKey(virtualKey)).value_or(std::string());
  });
  return FromCp932(text);
}

}  // namespace velmora
