#pragma once

#include <QObject>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace velmora {

// The notification-area icon: images 0 to 5 for what reception is doing, the menu
// "メインフォームを表示(&M)...", "バージョン情報(&V)...", "終了(&X)", and a double click that
// shows the main window. Without a tray host (some desktops, Xvfb) it stays away and says so.
class TrayIcon final : public QObject {
  Q_OBJECT

 public:
  explicit TrayIcon(QObject* parent = nullptr);
  ~TrayIcon() override;

  static bool Available();
  void SetImage(int index);
  int Image() const { return image_; }
  QMenu* Menu() const { return menu_; }
  // "終了(&X)", the last item: other choices go before it.
  QAction* ExitAction() const { return exit_; }

 signals:
  void ShowMainWindowRequested();
  void AboutRequested();
  void ExitRequested();

 private:
  QSystemTrayIcon* icon_;
  QMenu* menu_;
  QAction* exit_;
  int image_ = -1;
};

}  // namespace velmora
