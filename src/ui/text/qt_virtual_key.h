#pragma once

#include <QString>
#include <Qt>

class QKeyEvent;

namespace velmora {

// Qt's keys and the Windows virtual-key codes that hot keys are stored in.

// The virtual key of a pressed key, or 0 when no virtual key stands for it. The key is taken
// as it lies on the keyboard, not as Shift changed it: Shift+1 is the key 1.
int VirtualKeyOf(const QKeyEvent& event);
int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode);

// The hot key flags (Shift 0x2000, Ctrl 0x4000, Alt 0x8000) of Qt's modifiers.
int HotKeyFlagsOf(Qt::KeyboardModifiers modifiers);

// The keyboard's own name of a virtual key ("Num+*", ";", "Volume Mute"), empty when it has
// none.
QString KeyboardNameOfKey(int virtualKey);

// The text shown for a hot key and stored as its command ("Shift+Ctrl+A"); see HotKeyText.
QString HotKeyDisplayText(int hotKey);

}  // namespace velmora
