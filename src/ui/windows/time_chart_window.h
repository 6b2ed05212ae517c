#pragma once

#include <QDialog>

#include "matching/remote_data.h"

class QChart;
class QChartView;
class QLineSeries;
class QScrollBar;
class QValueAxis;

namespace velmora {

// "タイムチャート": a command's remote data as a square wave over its 1920 bits, either a
// 240-bit window that the scroll bar moves or, after a double click on the chart, the whole
// pattern. A signal learned from a kernel IR receiver or a recording is drawn instead as its
// frame at its real time scale (µs on the axis), all of it at once. Created once and reused:
// it keeps its view between openings.
class TimeChartWindow : public QDialog {
  Q_OBJECT

 public:
  explicit TimeChartWindow(QWidget* parent = nullptr);

  // The chart of `remoteData`, shown window-modal (no nested event loop); the close box closes it.
  void ShowChart(const RemoteDataBlock& remoteData);
  // The curve of `remoteData` alone, without showing.
  void SetRemoteData(const RemoteDataBlock& remoteData);

  // The visible bits become [P - 240, P] for the scroll bar's position P.
  void ScrollBar1Change();
  // Switches between the window and the whole pattern (scroll bar disabled meanwhile).
  void XYGraph1DblClick();

  QChartView* ChartView() const { return chartView_; }
  QScrollBar* ScrollBar() const { return scrollBar_; }
  QValueAxis* AxisX() const { return axisX_; }
  QValueAxis* AxisY() const { return axisY_; }
  QLineSeries* Series() const { return series_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetVisibleBits(int first, int last);
  void UpdateTickStep();
  // The bits' axis and scroll bar, or the frame's time axis.
  void UseBitAxis();
  void UseTimeAxis(double micros);

  QChart* chart_;
  QChartView* chartView_;
  QLineSeries* series_;
  QValueAxis* axisX_;
  QValueAxis* axisY_;
  QScrollBar* scrollBar_;
  bool timeAxis_ = false;
};

}  // namespace velmora
