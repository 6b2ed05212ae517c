#include "ui/main_window/top_panel_menu.h"

#include "ui/widgets/context_menu.h"

namespace velmora {

TopPanelMenu::TopPanelMenu(QWidget* parent) : QMenu(parent) {
  const auto item = [this](const QString& caption, TopPanelChoice choice) {
    connect(addAction(caption), &QAction::triggered, this, [this, choice] { emit Chosen(choice); });
  };
  item(QStringLiteral("バックグランド画像をロード(&I)..."), TopPanelChoice::kLoadPanelPicture);
  item(QStringLiteral("バックグランド画像をアンロード(&U)"), TopPanelChoice::kUnloadPanelPicture);
  item(QStringLiteral("バックグランド色の設定(&C)..."), TopPanelChoice::kPanelColour);
  addSeparator();
  item(QStringLiteral("リストビューのウォータマーク画像をロード(&L)..."),
       TopPanelChoice::kLoadWatermark);
  item(QStringLiteral("リストビューのウォータマーク画像をアンロード(&D)"),
       TopPanelChoice::kUnloadWatermark);
  item(QStringLiteral("リストビューのバックグランド色の設定(&B)..."), TopPanelChoice::kListColour);
}

void TopPanelMenu::AttachTo(QWidget* control) {
  AttachContextMenu(this, control);
}

}  // namespace velmora
