#pragma once

#include <QWidget>

class QToolButton;

namespace velmora {

class RemoteDataCaption;
class RemoteDataEditor;

// The bottom panel of the main window: the panel "リモコンデータ", the remote data editor and
// the button "ゼロクリア", which clears the grid.
class RemoteDataPanel : public QWidget {
  Q_OBJECT

 public:
  explicit RemoteDataPanel(QWidget* parent = nullptr);

  RemoteDataCaption* Caption() const { return caption_; }
  RemoteDataEditor* Editor() const { return editor_; }
  QToolButton* ZeroClearButton() const { return zeroClear_; }

  QSize sizeHint() const override;

 private:
  RemoteDataCaption* caption_;
  RemoteDataEditor* editor_;
  QToolButton* zeroClear_;
};

}  // namespace velmora
