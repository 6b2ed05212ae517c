#pragma once

#include <QMenu>

namespace velmora {

// What the top panel's context menu offers.
enum class TopPanelChoice {
  kLoadPanelPicture,    // "バックグランド画像をロード(&I)..."
  kUnloadPanelPicture,  // "バックグランド画像をアンロード(&U)"
  kPanelColour,         // "バックグランド色の設定(&C)..."
  kLoadWatermark,       // "リストビューのウォータマーク画像をロード(&L)..."
  kUnloadWatermark,     // "リストビューのウォータマーク画像をアンロード(&D)"
  kListColour,          // "リストビューのバックグランド色の設定(&B)..."
};

// The context menu of the top panel and of its picture: the panel's picture and colour, a
// separator, the command list's watermark and colour.
class TopPanelMenu : public QMenu {
  Q_OBJECT

 public:
  explicit TopPanelMenu(QWidget* parent = nullptr);

  // Opens the menu where `control` asks for its context menu.
  void AttachTo(QWidget* control);

 signals:
  void Chosen(velmora::TopPanelChoice choice);
};

}  // namespace velmora
