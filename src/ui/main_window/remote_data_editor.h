#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "matching/remote_data.h"

class QLineEdit;

namespace velmora {

class RemoteDataGrid;

// The remote data of the command selected in the list, as a hexadecimal grid with a status
// line describing the selected byte. The editor holds no command: the list tells it the
// caption of the command it shows, and an edited block goes out through
// RemoteDataSaveRequested when the user leaves the grid and agrees to store it.
class RemoteDataEditor : public QWidget {
  Q_OBJECT

 public:
  // Asks whether to store the edited data; true stores it (any answer but No).
  using SaveQuestion = std::function<bool(const QString& question)>;

  explicit RemoteDataEditor(QWidget* parent = nullptr);

  // Fills the grid from `stream`, 16 bytes a row, and ends the modified state. No data cell
  // is selected afterwards; an empty stream leaves only the header row.
  void LoadBinaryView(std::span<const std::uint8_t> stream);
  // Appends the bytes of every data cell, row by row; a cell that is empty or not hexadecimal
  // gives 0.
  void SaveBinaryView(std::vector<std::uint8_t>& stream) const;
  // Set by every key typed into the grid and by the zero clear; ended by loading or storing.
  bool RemoteDataModified() const { return modified_; }

  // The caption (code page 932) of the command the grid shows, or none: with none, leaving
  // the grid asks nothing and stores nothing.
  void SetEditedCommand(std::optional<std::string> caption);
  // Loads 240 zero bytes, marks the data modified and gives the grid the focus; the command
  // changes only when the user leaves the grid and agrees.
  void ZeroClear();
  void ClearStatusLine();
  QString StatusLineText() const;

  // Replaces the message box that asks before storing (for tests, or another way of asking).
  void SetSaveQuestion(SaveQuestion question);

  RemoteDataGrid* Grid() const { return grid_; }
  QLineEdit* StatusLine() const { return statusLine_; }

 signals:
  // The user left the modified grid and agreed to store it: the 240 bytes to become the
  // command's remote data (the grid's first 240, zeros after a shorter grid). Emitted while
  // the focus moves away, before anything the move leads to (a new selection in the list).
  void RemoteDataSaveRequested(const velmora::RemoteDataBlock& data);

 private:
  void SetModified(bool modified);
  void ShowCell(int row, int column);
  void OnFocusChanged(QWidget* old, QWidget* now);
  bool IsInsideGrid(const QWidget* widget) const;
  void LeaveGrid();
  void UpdateAccessibleValue();

  RemoteDataGrid* grid_;
  QLineEdit* statusLine_;
  SaveQuestion saveQuestion_;
  std::optional<std::string> editedCaption_;
  bool modified_ = false;
  bool asking_ = false;
};

}  // namespace velmora
