#pragma once

#include <QLineEdit>

namespace velmora {

// Captures a shortcut as a hot key box does: the modifiers held and the key pressed with them
// become a 16-bit hot key (the virtual key in the low byte, Shift 0x2000, Ctrl 0x4000,
// Alt 0x8000), shown as its display text. Every key is taken, shortcuts of the window
// included, except Tab, which moves on. Enter takes effect when it is released, and then
// without modifiers.
class HotKeyEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit HotKeyEdit(QWidget* parent = nullptr);

  int HotKey() const { return hotKey_; }
  void SetHotKey(int hotKey);
  // The display text of the hot key ("Shift+Ctrl+A"), empty for a key without a name.
  QString DisplayText() const;

 signals:
  // The user set a new hot key.
  void HotKeyChanged(int hotKey);
  // The box lost the keyboard focus: the time to take its value.
  void EditingFinished();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  void Show(const QString& text);
  void Take(int hotKey);

  int hotKey_ = 0;
};

}  // namespace velmora
