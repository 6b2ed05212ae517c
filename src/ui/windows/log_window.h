#pragma once

#include <QDialog>
#include <QStringList>
#include <QTimer>

class QCheckBox;
class QPlainTextEdit;

namespace velmora {

// The log window "ログウィンドウ": the last 500 log lines, kept only while "ログ有効" is on
// (off at every start). Lines arriving in a burst are taken in together a moment later, so
// that a busy receive loop costs one layout per batch rather than one per line.
class LogWindow : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxLines = 500;
  static constexpr int kBatchMs = 50;

  explicit LogWindow(QWidget* parent = nullptr);

  // Keeps `line` as the last line when logging is on; drops it otherwise.
  void AppendLogLine(const QString& line);
  bool LoggingEnabled() const;
  // Takes in the lines still waiting for their batch.
  void Flush();
  // Shows the window centred on `owner`.
  void ShowCentredOn(const QWidget* owner);

  QCheckBox* CheckBox1() const { return checkBox1_; }
  QPlainTextEdit* Memo1() const { return memo1_; }

 signals:
  // "ログ有効" changed: nobody needs log lines while it is off.
  void LoggingEnabledChanged(bool enabled);

 private:
  void UpdateHint();

  QCheckBox* checkBox1_;
  QPlainTextEdit* memo1_;
  QStringList pending_;
  QTimer batchTimer_;
};

}  // namespace velmora
