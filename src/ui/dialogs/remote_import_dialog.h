#pragma once

#include <QDialog>

#include <vector>

#include "ui/dialogs/remote_import_choices.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace velmora {

// "リモコンの取り込み": the buttons of a remote's file proposed for rows of the table, one line
// each: a check box (the row, ticked unless it has learned a signal), the button (any of the
// file's) and why it was proposed. Nothing is stored by the dialog itself: OK asks for the
// chosen lines with StoreRequested, and the dialog waits, OK disabled, until StoreFinished
// brings the outcome.
class RemoteImportDialog : public QDialog {
  Q_OBJECT

 public:
  // `fileName` as the user chose it, for the title line.
  RemoteImportDialog(RemoteImportChoices choices, const QString& fileName,
                     QWidget* parent = nullptr);

  const RemoteImportChoices& Choices() const { return choices_; }
  // The outcome of the store asked for: with nothing refused the dialog closes; otherwise it
  // names the buttons that give no signal and stays, so that they can be left out.
  void StoreFinished(const std::vector<RemoteImportBlocks::Refusal>& refused);

  QCheckBox* LineBox(std::size_t line) const { return lines_.at(line).Box; }
  QComboBox* ButtonBox(std::size_t line) const { return lines_.at(line).Buttons; }
  QLabel* WhyLabel(std::size_t line) const { return lines_.at(line).Why; }
  QLabel* SharedButtonsLabel() const { return shared_; }
  QPushButton* OkButton() const { return ok_; }

 signals:
  // Learn each choice's button into its record, then call StoreFinished.
  void StoreRequested(const std::vector<RemoteImportChoice>& choices);

 private:
  struct LineWidgets {
    QCheckBox* Box = nullptr;
    QComboBox* Buttons = nullptr;
    QLabel* Why = nullptr;
  };

  QWidget* BuildLines();
  QString LineText(const RemoteImportLine& line) const;
  // The proposal's reason in the language the program speaks.
  QString ReasonText(const BindReason& why) const;
  // Why the line's button was proposed, or that the user chose it; and when the file gives no
  // press of it, why not.
  QString WhyText(const RemoteImportLine& line) const;
  void ButtonChanged(std::size_t line, int button);
  void ShowSharedButtons();
  void OkClicked();

  RemoteImportChoices choices_;
  std::vector<LineWidgets> lines_;
  QLabel* shared_;
  QPushButton* ok_;
  int widestButtonText_ = 0;
};

}  // namespace velmora
