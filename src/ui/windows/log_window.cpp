#include "ui/windows/log_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ui/look/design_metrics.h"
#include "ui/look/program_fonts.h"
#include "ui/look/window_placement.h"

namespace velmora {

namespace {

constexpr QSize kDesignClientSize(532, 324);
constexpr int kTopPanelHeight = 41;
constexpr double kFontPixels = 11;

}  // namespace

LogWindow::LogWindow(QWidget* parent)
    : QDialog(parent), checkBox1_(new QCheckBox(this)), memo1_(new QPlainTextEdit(this)) {
  // The window's name from the original design, for tools that look windows up by name.
  setObjectName(QStringLiteral("LogWin"));
  setWindowTitle(tr("ログウィンドウ"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setSizeGripEnabled(true);
  setFont(TahomaFont(kFontPixels));

  checkBox1_->setText(tr("ログ有効"));
  checkBox1_->setChecked(false);
  memo1_->setReadOnly(true);
  memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The view itself drops its oldest lines once the limit is passed, so Flush need not trim it.
  memo1_->setMaximumBlockCount(kMaxLines);
  memo1_->setUndoRedoEnabled(false);
  memo1_->setAccessibleName(tr("ログ"));

  auto* topPanel = new QWidget(this);
  topPanel->setFixedHeight(DesignPx(this, kTopPanelHeight));
  auto* topLayout = new QHBoxLayout(topPanel);
  topLayout->setContentsMargins(DesignPx(this, 8), 0, DesignPx(this, 8), 0);
  topLayout->addWidget(checkBox1_);
  topLayout->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(topPanel);
  layout->addWidget(memo1_, 1);
  // Design sizes at 96 dpi, grown with the screen as the font is.
  resize(DesignPx(this, kDesignClientSize.width()), DesignPx(this, kDesignClientSize.height()));

  batchTimer_.setSingleShot(true);
  batchTimer_.setInterval(kBatchMs);
  connect(&batchTimer_, &QTimer::timeout, this, &LogWindow::Flush);
  connect(checkBox1_, &QCheckBox::toggled, this, &LogWindow::LoggingEnabledChanged);
  connect(checkBox1_, &QCheckBox::toggled, this, &LogWindow::UpdateHint);
  // Called once by hand, because the box starts unchecked and no toggle has yet set the hint.
  UpdateHint();
}

void LogWindow::UpdateHint() {
  // Logging is off at every start: an empty view says why it is empty and what to do.
  memo1_->setPlaceholderText(LoggingEnabled()
                                 ? tr("ログは有効です。受信の各段階がここに記録されます。")
                                 : tr("ログは無効です。上の「ログ有効」をオンにすると、受信の各段階"
                                      "がここに記録されます。"));
}

bool LogWindow::LoggingEnabled() const {
  return checkBox1_->isChecked();
}

void LogWindow::AppendLogLine(const QString& line) {
  // The switch is tested when a line arrives, not when it is shown: lines already waiting when
  // logging is turned off still reach the view.
  if (!LoggingEnabled()) {
    return;
  }
  pending_.append(line);
  // At the 501st waiting line the oldest goes, so the list stays at 500 even if the event loop is
  // too busy to run the timer.
  if (pending_.size() > kMaxLines) {
    pending_.removeFirst();  // it would scroll out of the window unseen
  }
  // A running timer is not restarted. Lines at 0, 20 and 40 ms all appear at about 50 ms, whereas
  // a restart for each line would let a steady stream put off the display without end.
  if (!batchTimer_.isActive()) {
    batchTimer_.start();
  }
}

void LogWindow::Flush() {
  // Flush may also be called directly, before the timer is due; stopping it saves a second, empty
  // run.
  batchTimer_.stop();
  if (pending_.isEmpty()) {
    return;
  }
  // One append with line breaks costs a single update of the view, and each line still becomes a
  // block of its own, which is what the limit counts.
  memo1_->appendPlainText(pending_.join(u'\n'));
  pending_.clear();
}

void LogWindow::ShowCentredOn(const QWidget* owner) {
  // Each call centres the window again, even if it is already open and the user has moved it.
  CentreOnWindow(this, owner);
  show();
  raise();
  activateWindow();
}

}  // namespace velmora
