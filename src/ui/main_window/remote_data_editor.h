#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "command_table/command_table.h"
#include "matching/remote_data.h"

class QLineEdit;

namespace velmora {

class RemoteDataGrid;

// The remote data of the command selected in the list, as a hexadecimal grid with a status
// line describing the selected byte. The list tells the editor which command it shows; an
// edited block goes out through RemoteDataSaveRequested once the user has agreed to store it.
//
// The question is asked without waiting for the answer (no event loop runs inside a focus
// change), and the edit it is about is kept aside with its command meanwhile: the answer
// stores the block as it was when asked, into the command it was made for, whatever has
// happened since (another command selected, the table replaced by a scan). Only Yes stores;
// a question that goes unanswered (the program closes) leaves the command as it was. An edit
// that is about to be replaced before the user was asked (the grid reloaded under it, as
// after a scan that reset the table) is kept aside and asked about in the same way.
class RemoteDataEditor : public QWidget {
  Q_OBJECT

 public:
  // Asks whether to store the edited data, then calls `answer` with true for Yes, at any time
  // later or never.
  using SaveQuestion =
      std::function<void(const QString& question, std::function<void(bool store)> answer)>;

  explicit RemoteDataEditor(QWidget* parent = nullptr);

  // Fills the grid from `stream`, 16 bytes a row, and ends the modified state. No data cell
  // is selected afterwards; an empty stream leaves only the header row.
  void LoadBinaryView(std::span<const std::uint8_t> stream);
  // Appends the bytes of every data cell, row by row; a cell that is empty or not hexadecimal
  // gives 0.
  void SaveBinaryView(std::vector<std::uint8_t>& stream) const;
  // Set by every key typed into the grid and by the zero clear; ended by loading or storing.
  bool RemoteDataModified() const { return modified_; }

  // The command the grid shows and its caption (code page 932), or none (null): with none,
  // leaving the grid asks nothing and stores nothing.
  void SetEditedCommand(CommandPtr record, std::string caption);
  // Loads 240 zero bytes, marks the data modified and gives the grid the focus; the command
  // changes only when the user leaves the grid and agrees.
  void ZeroClear();
  void ClearStatusLine();
  QString StatusLineText() const;

  // Replaces the message box that asks before storing (for tests, or another way of asking).
  void SetSaveQuestion(SaveQuestion question);
  // A question is open, waiting for its answer.
  bool Asking() const { return asked_.has_value(); }

  RemoteDataGrid* Grid() const { return grid_; }
  QLineEdit* StatusLine() const { return statusLine_; }

 signals:
  // The user agreed to store an edit: the 240 bytes to become `record`'s remote data (the
  // grid's first 240 when asked, zeros after a shorter grid).
  void RemoteDataSaveRequested(const velmora::CommandPtr& record,
                               const velmora::RemoteDataBlock& data);

 private:
  void SetModified(bool modified);
  void ShowCell(int row, int column);
  void OnFocusChanged(QWidget* old, QWidget* now);
  bool IsInsideGrid(const QWidget* widget) const;
  void LeaveGrid();
  // Before the grid or its command changes: an edit nobody was asked about is asked about now.
  void KeepAsideUnaskedEdit();
  void Ask();
  void Answered(bool store);
  void UpdateAccessibleValue();

  // An edit the question is about.
  struct AskedEdit {
    CommandPtr Record;
    RemoteDataBlock Data{};
    int Load = 0;  // loads_ when asked: the grid still shows the edit while equal
  };

  RemoteDataGrid* grid_;
  QLineEdit* statusLine_;
  SaveQuestion saveQuestion_;
  CommandPtr editedRecord_;
  std::string editedCaption_;
  bool modified_ = false;
  // The user answered No about the grid's edit: a reload drops it without asking again.
  bool declined_ = false;
  std::optional<AskedEdit> asked_;
  int loads_ = 0;
};

}  // namespace velmora
