#include "ui/main_window/watermark_table_view.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

namespace velmora {

namespace {

// Every area of a widget painted since it was installed.
class PaintedRegion : public QObject {
 public:
  explicit PaintedRegion(QWidget* watched) { watched->installEventFilter(this); }
  QRegion region;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      region += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

}  // namespace

class WatermarkTableViewTest : public QObject {
  Q_OBJECT

 private:
  // What the rows area shows at its centre and at its bottom right corner, right of the
  // columns.
  static std::pair<QColor, QColor> CentreAndCorner(WatermarkTableView& view) {
    const QImage shot = view.viewport()->grab().toImage();
    return {shot.pixelColor(shot.width() / 2, shot.height() / 2),
            shot.pixelColor(shot.width() - 2, shot.height() - 2)};
  }

 private slots:
  // The watermark sits centred behind the rows, on the list's colour, and stays there while
  // the rows scroll.
  void DrawsTheWatermarkCentredBehindTheRows() {
    QStandardItemModel rows(200, 2);
    for (int row = 0; row < rows.rowCount(); ++row)
      rows.setItem(row, 1, new QStandardItem(QStringLiteral("チャンネル %1").arg(row)));
    WatermarkTableView view;
    view.setShowGrid(false);
    view.setModel(&rows);
    view.horizontalHeader()->setDefaultSectionSize(60);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.SetBackgroundColor(QColor(255, 255, 200));
    QImage mark(40, 40, QImage::Format_RGB32);
    mark.fill(Qt::red);
    view.SetWatermark(mark);
    QCOMPARE(CentreAndCorner(view), std::make_pair(QColor(Qt::red), QColor(255, 255, 200)));

    // Scrolling repaints the watermark's place rather than moving the painted one.
    QTest::qWait(50);  // what was due to be painted is painted
    PaintedRegion painted(view.viewport());
    view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QVERIFY(QTest::qWaitFor([&] { return !painted.region.isEmpty(); }));
    const QRect centre(view.viewport()->width() / 2 - 20, view.viewport()->height() / 2 - 20, 40,
                       40);
    QVERIFY(painted.region.contains(centre));
    QCOMPARE(CentreAndCorner(view).first, QColor(Qt::red));

    view.SetWatermark(QImage());
    QCOMPARE(CentreAndCorner(view).first, QColor(255, 255, 200));
  }
};

}  // namespace velmora

QTEST_MAIN(velmora::WatermarkTableViewTest)
#include "watermark_table_view_test.moc"
