#include "ui/windows/time_chart_window.h"

#include <QChartView>
#include <QLineSeries>
#include <QScrollBar>
#include <QTest>
#include <QValueAxis>

#include <cmath>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "infrared/converted_block.h"
#include "infrared/press_conversion.h"
#include "ui/windows/square_wave.h"

namespace velmora {

class GraphDlgTest : public QObject {
  Q_OBJECT

 private slots:
  // Bit n, counted from 1, gives the point (n, level). Where the level changes, an extra point
  // with the old level goes 0.01 before the new bit, so the edge is drawn almost upright instead
  // of sloping across a whole bit.
  void SquareWaveOfABitPattern_data() {
    QTest::addColumn<QString>("bits");
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addRow("all zero") << "0000" << QList<QPointF>{{1, 0}, {2, 0}, {3, 0}, {4, 0}};
    // The level before the first bit counts as 0, so a pattern that starts high gets an edge point
    // at 0.99.
    QTest::addRow("starts high") << "11" << QList<QPointF>{{0.99, 0}, {1, 1}, {2, 1}};
    // The bytes 0x01 0xA0: level 0 up to 7.99, 1 from 8 to 9.99, 0 from 10 to 10.99, 1 from 11
    // to 11.99 and 0 from 12 on.
    QTest::addRow("bytes 01 A0") << "0000000110100000"
                                 << QList<QPointF>{{1, 0},     {2, 0},  {3, 0},     {4, 0},
                                                   {5, 0},     {6, 0},  {7, 0},     {7.99, 0},
                                                   {8, 1},     {9, 1},  {9.99, 1},  {10, 0},
                                                   {10.99, 0}, {11, 1}, {11.99, 1}, {12, 0},
                                                   {13, 0},    {14, 0}, {15, 0},    {16, 0}};
    // Without bits there is no edge either, so the list stays empty.
    QTest::addRow("empty") << "" << QList<QPointF>{};
  }
  void SquareWaveOfABitPattern() {
    QFETCH(QString, bits);
    QFETCH(QList<QPointF>, points);
    QCOMPARE(SquareWavePoints(bits.toStdString()), points);
  }

  // The block's 240 bytes give 1920 bits, the highest bit of each byte first. Here bits 8, 9, 11
  // and 1920 are set.
  void ChartsTheWholeSignal() {
    TimeChartWindow dialog;
    RemoteDataBlock data{};
    data[0] = 0x01;
    data[1] = 0xA0;
    data[239] = 0x01;
    dialog.ShowChart(data);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("タイムチャート"));
    const QList<QPointF> points = dialog.Series()->points();
    // The level changes at bits 8, 10, 11, 12 and 1920, which makes the five extra points.
    QCOMPARE(points.size(), 1920 + 5);  // one extra point per edge
    QCOMPARE(points.at(7), QPointF(7.99, 0));
    // The very last bit is high, so the edge point before it is the last but one.
    QCOMPARE(points.at(points.size() - 2), QPointF(1919.99, 0));
    QCOMPARE(points.last(), QPointF(1920, 1));

    // A zero signal is a flat line from 1 to 1920.
    dialog.SetRemoteData(RemoteDataBlock{});
    QCOMPARE(dialog.Series()->points().size(), 1920);
    QCOMPARE(dialog.Series()->points().first(), QPointF(1, 0));
    QCOMPARE(dialog.Series()->points().last(), QPointF(1920, 0));
  }

  void HasTheAxesAndColoursOfTheDesign() {
    TimeChartWindow dialog;
    QValueAxis* x = dialog.AxisX();
    QValueAxis* y = dialog.AxisY();
    QCOMPARE(x->titleText(), QStringLiteral("Bits"));
    QCOMPARE(x->tickInterval(), 50.0);
    QCOMPARE(y->tickInterval(), 1.0);
    QCOMPARE(y->min(), 0.0);
    // Level 1 is the highest value drawn, so 1.5 leaves half a unit free above the wave.
    QCOMPARE(y->max(), 1.5);
    QCOMPARE(y->minorTickCount(), 1);
    QCOMPARE(x->labelFormat(), QStringLiteral("%d"));
    QCOMPARE(x->gridLinePen().style(), Qt::DotLine);
    QCOMPARE(y->minorGridLinePen().color(), QColor(192, 192, 192));
    QCOMPARE(dialog.Series()->pen().color(), QColor(0, 168, 0));
    // The scroll bar's value is the last bit shown, not the first, so it cannot go below the
    // window's width of 240.
    QCOMPARE(dialog.ScrollBar()->minimum(), 240);
    QCOMPARE(dialog.ScrollBar()->maximum(), 1920);
  }

  // The first bit shown is the position less 240, as in 1000 - 240 = 760. QScrollBar limits a
  // value of 5000 to its maximum of 1920, which gives the same range as the end.
  void TheScrollBarMovesA240BitWindow_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");
    QTest::addRow("start") << 240 << 0.0 << 240.0;
    QTest::addRow("middle") << 1000 << 760.0 << 1000.0;
    QTest::addRow("end") << 1920 << 1680.0 << 1920.0;
    QTest::addRow("beyond the end") << 5000 << 1680.0 << 1920.0;
  }
  void TheScrollBarMovesA240BitWindow() {
    QFETCH(int, position);
    QFETCH(double, first);
    QFETCH(double, last);
    TimeChartWindow dialog;
    QCOMPARE(dialog.AxisX()->min(), 0.0);
    QCOMPARE(dialog.AxisX()->max(), 240.0);
    dialog.ScrollBar()->setValue(position);
    QCOMPARE(dialog.AxisX()->min(), first);
    QCOMPARE(dialog.AxisX()->max(), last);
  }

  // A double click on the chart shows all bits and greys out the scroll bar; another goes
  // back to the window at the scroll bar's position. The view outlives a closing.
  void DoubleClickTogglesTheWholePattern() {
    TimeChartWindow dialog;
    dialog.ShowChart(RemoteDataBlock{});
    dialog.ScrollBar()->setValue(1000);
    // A chart view is a scroll area, which gets its mouse events through the viewport, so the
    // click has to be sent there.
    QWidget* chart = dialog.ChartView()->viewport();
    QTest::mouseDClick(chart, Qt::LeftButton);
    QCOMPARE(dialog.AxisX()->min(), 0.0);
    QCOMPARE(dialog.AxisX()->max(), 1920.0);
    QVERIFY(!dialog.ScrollBar()->isEnabled());
    // Labels every 50 bits would run into each other over the whole pattern.
    QTRY_VERIFY(dialog.AxisX()->tickInterval() > 50);

    dialog.close();
    dialog.ShowChart(RemoteDataBlock{});
    QCOMPARE(dialog.AxisX()->max(), 1920.0);
    QVERIFY(!dialog.ScrollBar()->isEnabled());

    QTest::mouseDClick(chart, Qt::LeftButton);
    // The scroll bar kept its value of 1000 through the whole view and the closing, so the range
    // is 760 to 1000 again.
    QCOMPARE(dialog.AxisX()->min(), 760.0);
    QCOMPARE(dialog.AxisX()->max(), 1000.0);
    QVERIFY(dialog.ScrollBar()->isEnabled());
    QTRY_COMPARE(dialog.AxisX()->tickInterval(), 50.0);
  }

  // A signal learned from a kernel IR receiver or a recording is drawn as its frame in µs,
  // all at once; a signal of the serial device brings the bits and the scroll bar back.
  void ConvertedSignalIsChartedInMicroseconds() {
    // The durations alternate between pulse and gap, starting with a pulse. The list has 2 + 64 +
    // 1 = 67 entries, an odd number, so it also ends with a pulse.
    std::vector<std::uint32_t> frame{9000, 4500};
    for (int bit = 0; bit < 32; ++bit) {
      frame.push_back(560);
      frame.push_back(bit % 3 == 0 ? 1690 : 560);
    }
    frame.push_back(560);
    IrPress press;
    press.Frames.push_back({frame, 40000});
    press.Chosen = 0;
    const std::optional<RemoteDataBlock> block = ConvertPress(press);
    QVERIFY(block);
    // The expected wave comes from the durations read back from the block, not from the raw frame
    // above, because conversion may alter them.
    const std::optional<SnappedFrame> snapped = ConvertedFrameOf(*block);
    QVERIFY(snapped);

    TimeChartWindow dialog;
    dialog.ShowChart(*block);
    const QList<QPointF> points = dialog.Series()->points();
    QCOMPARE(points, PulseWavePoints(snapped->Durations));
    double total = 0;
    for (const std::uint32_t micros : snapped->Durations)
      total += micros;
    // The wave falls back to level 0 when the last pulse ends, at the sum of all durations.
    QCOMPARE(points.last(), QPointF(total, 0));
    // Each pulse is level 1 from its start to its end.
    QCOMPARE(points.at(1), QPointF(0, 1));
    QCOMPARE(points.at(2), QPointF(snapped->Durations[0], 1));
    QCOMPARE(dialog.AxisX()->titleText(), QStringLiteral("µs"));
    QCOMPARE(dialog.AxisX()->min(), 0.0);
    QCOMPARE(dialog.AxisX()->max(), total);
    QVERIFY(dialog.ScrollBar()->isHidden());
    QTRY_VERIFY(dialog.AxisX()->tickInterval() >= 1000);

    dialog.SetRemoteData(RemoteDataBlock{});
    QCOMPARE(dialog.AxisX()->titleText(), QStringLiteral("Bits"));
    QVERIFY(!dialog.ScrollBar()->isHidden());
    QCOMPARE(dialog.Series()->points().size(), 1920);
    // Back in bit mode, the right end of the axis follows the scroll bar's value again.
    QCOMPARE(dialog.AxisX()->max(), static_cast<double>(dialog.ScrollBar()->value()));
  }

  // A message of two frames (a two-part code) is drawn whole: both frames, the quiet between.
  void AMessageOfTwoFramesIsChartedWhole() {
    const auto necFrame = [](std::uint32_t code) {
      std::vector<std::uint32_t> frame{9000, 4500};
      for (int bit = 0; bit < 32; ++bit) {
        frame.push_back(560);
        frame.push_back(((code >> bit) & 1U) != 0 ? 1690 : 560);
      }
      frame.push_back(560);
      return frame;
    };
    IrPress press;
    press.Frames.push_back({necFrame(0x50AF55AA), 25000});
    press.Frames.push_back({necFrame(0x1CE355AA), 40000});
    press.Chosen = 0;
    press.Message = {0, 1};
    const std::optional<RemoteDataBlock> block = ConvertPress(press);
    QVERIFY(block);
    const std::optional<SnappedFrame> snapped = ConvertedFrameOf(*block);
    QVERIFY(snapped);
    QCOMPARE(snapped->FrameStarts.size(), std::size_t{2});

    TimeChartWindow dialog;
    dialog.ShowChart(*block);
    QCOMPARE(dialog.Series()->points(), PulseWavePoints(snapped->Durations));
    double frames = 0;
    for (const IrFrame& frame : press.Frames)
      frames += std::accumulate(frame.Durations.begin(), frame.Durations.end(), 0.0);
    // Both frames and the quiet between them, to the grid step the quiet is kept on.
    QVERIFY(std::abs(dialog.AxisX()->max() - (frames + 25000)) < 25000 * 0.023);
  }
};

}  // namespace velmora

QTEST_MAIN(velmora::GraphDlgTest)
#include "time_chart_window_test.moc"
