/*
 * Draws a command's remote data as one line series over a horizontal axis that counts either bits
 * or µs. SetRemoteData replaces the curve's points and picks the axis, and timeAxis_ records that
 * choice for the double click and the tick spacing. In bit mode the scroll bar's value sets the
 * visible range. Whatever changes the range then calls UpdateTickStep, which also runs when the
 * plot area changes size, so the labels keep fitting.
 */
#include "ui/windows/time_chart_window.h"

#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QLineSeries>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "infrared/converted_block.h"
#include "matching/bit_pattern.h"
#include "ui/look/design_metrics.h"
#include "ui/look/program_fonts.h"
#include "ui/windows/square_wave.h"

namespace velmora {
namespace {

constexpr int kWindowBits = 240;
constexpr int kAllBits = static_cast<int>(kBitpatternLength);
const QColor kLineColour(0, 168, 0);
const QColor kGridColour(128, 128, 128);
const QColor kSubGridColour(192, 192, 192);

// Dynamic ticks sit at multiples of the step counted from the anchor 0, not at even divisions of
// the visible range. With step 50 a window of 130 to 370 is labelled 150, 200, 250, 300 and 350,
// so the labels stay round while scrolling.
void StyleAxis(QValueAxis* axis, double tickStep) {
  axis->setTickType(QValueAxis::TicksDynamic);
  axis->setTickAnchor(0);
  axis->setTickInterval(tickStep);
  axis->setLabelFormat(QStringLiteral("%d"));
  axis->setLabelsFont(StandInFont(QStringLiteral("Arial"), 16));
  axis->setLabelsColor(Qt::black);
  axis->setLinePenColor(Qt::black);
  axis->setGridLinePen(QPen(kGridColour, 1, Qt::DotLine));
  axis->setMinorGridLinePen(QPen(kSubGridColour, 1, Qt::DotLine));
}

}  // namespace

TimeChartWindow::TimeChartWindow(QWidget* parent) : QDialog(parent) {
  // The window's name from the original design, for tools that look windows up by name.
  setObjectName(QStringLiteral("GraphDlg"));
  setWindowTitle(tr("タイムチャート"));
  resize(DesignPx(this, 523), DesignPx(this, 291));

  // No explicit delete is needed: the chart takes ownership of the series and axes added to it,
  // the view takes the chart, and the dialog is the parent of the view and the scroll bar.
  series_ = new QLineSeries;
  series_->setPen(QPen(kLineColour, 1));
  series_->setUseOpenGL(false);
  chart_ = new QChart;
  chart_->addSeries(series_);
  chart_->legend()->hide();
  chart_->setBackgroundBrush(Qt::white);
  chart_->setBackgroundRoundness(0);
  chart_->setTitleFont(StandInFont(QStringLiteral("Arial"), 16));
  chart_->setTitleBrush(Qt::black);
  chart_->setMargins(QMargins(2, 2, 2, 2));
  connect(chart_, &QChart::plotAreaChanged, this, &TimeChartWindow::UpdateTickStep);

  axisX_ = new QValueAxis;
  StyleAxis(axisX_, 50);
  axisX_->setTitleText(QStringLiteral("Bits"));
  axisX_->setTitleFont(StandInFont(QStringLiteral("Arial"), 11));
  axisX_->setTitleBrush(Qt::black);
  axisY_ = new QValueAxis;
  StyleAxis(axisY_, 1);
  axisY_->setMinorTickCount(1);
  axisY_->setMinorGridLineVisible(true);
  // The range ends above level 1 so that the top of the curve stays clear of the plot's edge.
  axisY_->setRange(0, 1.5);
  // Both axes must belong to the chart before the series can be attached to them.
  chart_->addAxis(axisX_, Qt::AlignBottom);
  chart_->addAxis(axisY_, Qt::AlignLeft);
  series_->attachAxis(axisX_);
  series_->attachAxis(axisY_);

  chartView_ = new QChartView(chart_, this);
  chartView_->setObjectName(QStringLiteral("XYGraph1"));
  chartView_->setAccessibleName(windowTitle());
  chartView_->setBackgroundBrush(Qt::white);
  chartView_->setFrameShape(QFrame::NoFrame);
  // Mouse events of a scroll area arrive at its viewport, so a filter on the view itself would
  // miss the double click.
  chartView_->viewport()->installEventFilter(this);

  scrollBar_ = new QScrollBar(Qt::Horizontal, this);
  scrollBar_->setObjectName(QStringLiteral("ScrollBar1"));
  scrollBar_->setAccessibleName(axisX_->titleText());
  // The value is the right edge of the window, hence the minimum of one window's width: 240 shows
  // bits 0 to 240, and the maximum shows the last 240 bits.
  scrollBar_->setRange(kWindowBits, kAllBits);
  scrollBar_->setPageStep(kWindowBits);
  scrollBar_->setValue(kWindowBits);
  connect(scrollBar_, &QScrollBar::valueChanged, this, &TimeChartWindow::ScrollBar1Change);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, DesignPx(this, 9), DesignPx(this, 3), 0);
  layout->setSpacing(0);
  layout->addWidget(chartView_, 1);
  layout->addWidget(scrollBar_);
  // The signal was connected only after the value was set, so the first range has to be applied
  // here, once the axis and view exist.
  ScrollBar1Change();
}

void TimeChartWindow::SetRemoteData(const RemoteDataBlock& remoteData) {
  if (const std::optional<SnappedFrame> frame = ConvertedFrameOf(remoteData)) {
    const QList<QPointF> points = PulseWavePoints(frame->Durations);
    series_->replace(points);
    UseTimeAxis(points.isEmpty() ? 1 : points.back().x());
    return;
  }
  series_->replace(SquareWavePoints(Bitpattern(remoteData.data(), remoteData.size())));
  UseBitAxis();
}

void TimeChartWindow::UseBitAxis() {
  // Already on the bit axis, the view is left alone, so a new pattern appears at the same scroll
  // position or still in full.
  if (!timeAxis_)
    return;
  // Cleared before ScrollBar1Change, because UpdateTickStep chooses its steps and label width by
  // this flag.
  timeAxis_ = false;
  axisX_->setTitleText(QStringLiteral("Bits"));
  scrollBar_->setEnabled(true);
  scrollBar_->setVisible(true);
  ScrollBar1Change();
}

void TimeChartWindow::UseTimeAxis(double micros) {
  timeAxis_ = true;
  axisX_->setTitleText(QStringLiteral("µs"));
  scrollBar_->setVisible(false);
  // An empty or zero-length frame still gets an axis of width 1 instead of an empty range.
  axisX_->setRange(0, std::max(1.0, micros));
  UpdateTickStep();
  chartView_->setAccessibleDescription(
      QStringLiteral("0 - %1 µs").arg(static_cast<qint64>(std::llround(micros))));
}

void TimeChartWindow::ShowChart(const RemoteDataBlock& remoteData) {
  SetRemoteData(remoteData);
  open();
}

void TimeChartWindow::SetVisibleBits(int first, int last) {
  axisX_->setRange(first, last);
  UpdateTickStep();
  chartView_->setAccessibleDescription(QStringLiteral("Bits %1 - %2").arg(first).arg(last));
}

void TimeChartWindow::ScrollBar1Change() {
  const int position = scrollBar_->value();
  SetVisibleBits(position - kWindowBits, position);
}

void TimeChartWindow::XYGraph1DblClick() {
  if (timeAxis_)
    return;  // the whole frame is shown already
  // The enabled state doubles as the record of which view is shown. The disabled bar keeps its
  // value, so the next double click returns to the same window.
  if (scrollBar_->isEnabled()) {
    SetVisibleBits(0, kAllBits);
    scrollBar_->setEnabled(false);
  } else {
    ScrollBar1Change();
    scrollBar_->setEnabled(true);
  }
}

void TimeChartWindow::UpdateTickStep() {
  // A tick every 50 bits while its label fits, as in the 240-bit window; the whole pattern
  // takes the first wider step whose labels do not run into each other.
  constexpr std::array<int, 5> kBitSteps{50, 100, 200, 250, 500};
  // A frame's time axis: ticks at round numbers of µs.
  constexpr std::array<int, 5> kTimeSteps{1000, 2000, 5000, 10000, 20000};
  const std::array<int, 5>& kSteps = timeAxis_ ? kTimeSteps : kBitSteps;
  const QFontMetrics metrics(axisX_->labelsFont());
  // Sample labels stand for the widest expected number: four digits for bits, six for µs.
  const int labelWidth =
      metrics.horizontalAdvance(timeAxis_ ? QStringLiteral("000000") : QStringLiteral("0000"));
  const double plotWidth = chart_->plotArea().width();
  if (plotWidth <= 0)
    return;  // not laid out yet; the layout comes back here
  const double bits = axisX_->max() - axisX_->min();
  // The widest step remains in force when no candidate fits.
  int step = kSteps.back();
  for (const int candidate : kSteps) {
    // Number of labels times label width, plus a quarter for spacing. For 1920 bits, labels 36
    // wide and a plot of 450, step 100 needs 864 and fails, while step 200 needs 432 and is taken.
    if (bits / candidate * labelWidth * 1.25 <= plotWidth) {
      step = candidate;
      break;
    }
  }
  if (axisX_->tickInterval() != step)
    axisX_->setTickInterval(step);
}

bool TimeChartWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == chartView_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    XYGraph1DblClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace velmora
