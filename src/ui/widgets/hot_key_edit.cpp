#include "ui/widgets/hot_key_edit.h"

#include <QKeyEvent>

#include "command_table/hot_key_text.h"
#include "ui/text/qt_virtual_key.h"

namespace velmora {

namespace {

constexpr int kHotKeyMask = 0xFFFF;
constexpr int kVirtualKeyEnter = 0x0D;

bool IsModifierKey(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
         key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

bool IsEnterKey(int key) {
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The prefixes of the modifiers held while no key has been pressed with them yet.
QString PrefixesOf(Qt::KeyboardModifiers modifiers) {
  return QString::fromLatin1(HotKeyModifierText(HotKeyFlagsOf(modifiers)));
}

}  // namespace

HotKeyEdit::HotKeyEdit(QWidget* parent) : QLineEdit(parent) {
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setAccessibleName(tr("ホットキー"));
  Show(QString());
}

void HotKeyEdit::SetHotKey(int hotKey) {
  hotKey_ = hotKey & kHotKeyMask;
  Show(DisplayText());
}

QString HotKeyEdit::DisplayText() const {
  return HotKeyDisplayText(hotKey_);
}

void HotKeyEdit::Show(const QString& text) {
  setText(text);
  setCursorPosition(static_cast<int>(text.size()));
}

void HotKeyEdit::Take(int hotKey) {
  SetHotKey(hotKey);
  emit HotKeyChanged(hotKey_);
}

bool HotKeyEdit::event(QEvent* event) {
  // The window's own shortcuts (Ctrl+F, say) must reach the box as keys, not run.
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) {
      event->accept();
      return true;
    }
  }
  return QLineEdit::event(event);
}

void HotKeyEdit::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  event->accept();
  if (IsEnterKey(key)) {
    return;  // taken on release
  }
  if (IsModifierKey(key)) {
    Show(PrefixesOf(event->modifiers()));
    return;
  }
  const int virtualKey = VirtualKeyOf(*event);
  if (virtualKey == 0) {
    return;
  }
  Take(virtualKey | HotKeyFlagsOf(event->modifiers()));
}

void HotKeyEdit::keyReleaseEvent(QKeyEvent* event) {
  event->accept();
  if (event->isAutoRepeat()) {
    return;
  }
  if (IsEnterKey(event->key())) {
    Take(kVirtualKeyEnter);
    return;
  }
  if (IsModifierKey(event->key())) {
    // Modifiers let go of without a key: back to the hot key held, or the ones still down.
    // A modifier key's event carries the modifiers as they are after it.
    const QString prefixes = PrefixesOf(event->modifiers());
    Show(prefixes.isEmpty() ? DisplayText() : prefixes);
  }
}

void HotKeyEdit::focusOutEvent(QFocusEvent* event) {
  Show(DisplayText());
  QLineEdit::focusOutEvent(event);
  emit EditingFinished();
}

void HotKeyEdit::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();  // no typing, pasting or undoing into a hot key
}

void HotKeyEdit::inputMethodEvent(QInputMethodEvent* event) {
  event->accept();
}

}  // namespace velmora
