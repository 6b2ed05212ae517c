#pragma once

#include <QMenu>

#include <array>

class QAction;

namespace velmora {

class PopupWindow;

// The context menu of the check box "ポップアップ": the popup's font
// ("ポップアップフォント(&F)...") and its transparency ("透明度(&T)" with five opacities, the
// current one checked).
class PopupOptionsMenu : public QMenu {
  Q_OBJECT

 public:
  PopupOptionsMenu(PopupWindow& popup, QWidget* parent);

  // Opens the menu where `control` asks for its context menu.
  void AttachTo(QWidget* control);

  // The font dialog, set to the popup's font; OK gives the popup the chosen font. Returns
  // at once.
  void F1Click();
  // Checks the item of the popup's opacity: "不透明" when translucency is off, else the
  // item of the same value; a value of no item leaves all five unchecked.
  void TMOpenClick();
  // One of the five items: its value becomes the opacity, translucent below 255.
  void TM20Click(int value);

  QMenu* TransparencyMenu() const { return transparencyMenu_; }

 private:
  struct Item {
    int value;
    QAction* action;
  };

  PopupWindow& popup_;
  QMenu* transparencyMenu_;
  std::array<Item, 5> items_;
};

}  // namespace velmora
