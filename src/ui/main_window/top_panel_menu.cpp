/*
 * Builds the menu whose entries all report through the one signal Chosen, so a listener connects
 * once and tells them apart by the TopPanelChoice it receives.
 */
#include "ui/main_window/top_panel_menu.h"

#include "ui/widgets/context_menu.h"

namespace velmora {

TopPanelMenu::TopPanelMenu(QWidget* parent) : QMenu(parent) {
  const auto item = [this](const QString& caption, TopPanelChoice choice) {
    // `choice` is captured by value because `item` has returned long before its action is
    // triggered.
    connect(addAction(caption), &QAction::triggered, this, [this, choice] { emit Chosen(choice); });
  };
  item(tr("バックグランド画像をロード(&I)..."), TopPanelChoice::kLoadPanelPicture);
  item(tr("バックグランド画像をアンロード(&U)"), TopPanelChoice::kUnloadPanelPicture);
  item(tr("バックグランド色の設定(&C)..."), TopPanelChoice::kPanelColour);
  addSeparator();
  item(tr("リストビューのウォータマーク画像をロード(&L)..."), TopPanelChoice::kLoadWatermark);
  item(tr("リストビューのウォータマーク画像をアンロード(&D)"), TopPanelChoice::kUnloadWatermark);
  item(tr("リストビューのバックグランド色の設定(&B)..."), TopPanelChoice::kListColour);
}

void TopPanelMenu::AttachTo(QWidget* control) {
  AttachContextMenu(this, control);
}

}  // namespace velmora
