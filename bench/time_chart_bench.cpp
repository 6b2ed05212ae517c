// The time chart's work when it opens and when it switches to the whole pattern: the curve
// of 1920 bits, handing it to the series, and drawing the chart. The worst signal for the
// drawing is one whose level changes at every bit (two points per bit).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChartView>
#include <QImage>
#include <QPainter>

#include "matching/bit_pattern.h"
#include "ui/windows/square_wave.h"
#include "ui/windows/time_chart_window.h"

namespace velmora {
namespace {

RemoteDataBlock Alternating() {
  RemoteDataBlock data;
  data.fill(0x55);
  return data;
}

void BM_SquareWavePoints(benchmark::State& state) {
  const RemoteDataBlock data = Alternating();
  for (auto _ : state) {
    const QList<QPointF> points = SquareWavePoints(Bitpattern(data.data(), data.size()));
    benchmark::DoNotOptimize(points.constData());
  }
}
BENCHMARK(BM_SquareWavePoints);

// What a double click on "リモコンデータ" costs before the dialog is drawn.
void BM_FillChart(benchmark::State& state) {
  TimeChartWindow dialog;
  RemoteDataBlock data = Alternating();
  for (auto _ : state) {
    data[0] ^= 0xFF;  // a new signal each time
    dialog.SetRemoteData(data);
  }
}
BENCHMARK(BM_FillChart);

// One frame of the chart: the 240-bit window (arg 0) or the whole pattern (arg 1).
void BM_DrawChart(benchmark::State& state) {
  TimeChartWindow dialog;
  dialog.SetRemoteData(Alternating());
  dialog.show();
  if (state.range(0) == 1)
    dialog.XYGraph1DblClick();
  QCoreApplication::processEvents();
  QChartView* view = dialog.ChartView();
  QImage frame(view->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&frame);
    view->render(&painter);
  }
  state.SetLabel(state.range(0) == 1 ? "whole pattern" : "240-bit window");
}
BENCHMARK(BM_DrawChart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A double click on the chart: the range switches and the chart is drawn again.
void BM_SwitchView(benchmark::State& state) {
  TimeChartWindow dialog;
  dialog.SetRemoteData(Alternating());
  dialog.show();
  QCoreApplication::processEvents();
  QChartView* view = dialog.ChartView();
  QImage frame(view->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    dialog.XYGraph1DblClick();
    QCoreApplication::processEvents();
    QPainter painter(&frame);
    view->render(&painter);
  }
}
BENCHMARK(BM_SwitchView)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora
