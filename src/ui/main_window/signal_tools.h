#pragma once

#include <QObject>

#include "command_table/command_table.h"
#include "session/learning_check.h"

class QWidget;

namespace velmora {

class CommandListMenu;
class CommandListView;
class CommandTableModel;
class CoreSession;
class PopupWindow;
class QtSessionFrontEnd;
class RemoteImport;

// The command list's signal tools: what the check after learning found (marks on the rows
// concerned, kept until resolved, and a popup), and the list's menu with "送信", which
// transmits a row's learned signal, learning a row from a recording of the remote, and the
// import of a remote's file (RemoteImport). Errors
// and the file dialog show over `window`.
class SignalTools final : public QObject {
  Q_OBJECT

 public:
  SignalTools(CoreSession& session, QtSessionFrontEnd& frontEnd, CommandListView& list,
              CommandTableModel& model, PopupWindow& popup, QWidget& window);

 private:
  void ShowLearningCheck(const CommandPtr& record, const LearningCheck& check);
  void SendRow(int row);
  // Asks for a recording of the remote and learns its first press into the row.
  void LearnRowFromCapture(int row);

  CoreSession& session_;
  CommandTableModel& model_;
  PopupWindow& popup_;
  QWidget& window_;
  CommandListMenu* listMenu_ = nullptr;
  RemoteImport* import_ = nullptr;
};

}  // namespace velmora
