#pragma once

#include <QObject>
#include <QString>

#include "command_table/command_table.h"

class QWidget;

namespace velmora {

class CommandListView;
class CommandTableModel;
class CoreSession;
class QtSessionFrontEnd;
class RemoteDataEditor;

// The command list and the remote data editor under it, as the main window runs them: the
// selected row is the edited command (the editor shows its bytes), the mode keys start and end
// the session's learning and find mode, a learned signal shows in the editor at once, the find
// result shows aside, a double click runs the row on the worker, and edited bytes go back into
// the record. Messages and errors show over `window`.
class CommandListControl final : public QObject {
  Q_OBJECT

 public:
  CommandListControl(CoreSession& session, QtSessionFrontEnd& frontEnd, CommandListView& list,
                     CommandTableModel& model, RemoteDataEditor& editor, QWidget& window);

  // The record the editor shows, or null.
  const CommandPtr& EditedCommand() const { return editedCommand_; }

 private:
  void ListView1SelectItem(int row);
  void ShowLearned(const CommandPtr& record);
  void ShowFindResult(const QString& message);
  void StoreEditedData(const CommandPtr& record, const RemoteDataBlock& bytes);
  void RunRow(int row);

  CoreSession& session_;
  CommandListView& list_;
  CommandTableModel& model_;
  RemoteDataEditor& editor_;
  QWidget& window_;
  CommandPtr editedCommand_;
};

}  // namespace velmora
