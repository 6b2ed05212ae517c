/*
 * Sends key, mouse and focus events to the command list view and checks the signals it raises and
 * the row it has selected. The view sits on a plain item model of 5 rows and 7 columns, so no
 * command table is involved. For each test init shows the view, waits until it is on screen and
 * gives it the focus, since clicks and keys depend on both. Row numbers in the signals count from
 * 0, and -1 means that no row is selected.
 */
#include "ui/main_window/command_list_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

namespace velmora {

class CommandListViewTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    model_ = std::make_unique<QStandardItemModel>(5, 7);
    for (int row = 0; row < 5; ++row) {
      for (int column = 0; column < 7; ++column) {
        auto* item = new QStandardItem(QStringLiteral("r%1c%2").arg(row).arg(column));
        // Column 1 is the one editable column; clicks in other columns can therefore select or run
        // a row without an editor opening.
        item->setEditable(column == 1);
        model_->setItem(row, column, item);
      }
    }
    model_->setHorizontalHeaderLabels({QStringLiteral("カテゴリ"), QStringLiteral("メモ"),
                                       QStringLiteral("キャプション"), QStringLiteral("コマンド"),
                                       QStringLiteral("付随コマンド"), QStringLiteral("付随データ"),
                                       QStringLiteral("リモコンデータハッシュ")});
    view_ = std::make_unique<CommandListView>();
    view_->setModel(model_.get());
    view_->resize(700, 300);
    view_->show();
    QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
    view_->setFocus();
  }
  // The view goes first because it still points at the model.
  void cleanup() {
    view_.reset();
    model_.reset();
  }

  void ColumnsTakeTheirDesignWidthsWithoutClippingTheirHeaders() {
    // The design widths belong to an 11 pixel font and grow with larger ones but never shrink.
    // With a 22 pixel font the scale is 2, so the first column needs at least 220 pixels.
    const double scale = std::max(1.0, QFontInfo(view_->font()).pixelSize() / 11.0);
    const int design[] = {110, 50, 100, 100, 100, 50, 100};
    for (int column = 0; column < 7; ++column) {
      const int width = view_->columnWidth(column);
      QVERIFY2(width >= static_cast<int>(design[column] * scale),
               qPrintable(QString::number(column)));
      // The size hint is the room the header text needs in the current style, so a header longer
      // than its design width must widen the column.
      QVERIFY2(width >= view_->horizontalHeader()->sectionSizeHint(column),
               qPrintable(model_->headerData(column, Qt::Horizontal).toString()));
    }
  }

  void ModeKeysNeedASelectedRow() {
    QSignalSpy learn(view_.get(), &CommandListView::LearningKeyPressed);
    QSignalSpy find(view_.get(), &CommandListView::FindKeyPressed);
    // Nothing is selected after init. The keys must neither pick a row by themselves nor report
    // one while that is so.
    QCOMPARE(view_->SelectedRow(), -1);
    QTest::keyPress(view_.get(), Qt::Key_Control);
    QCOMPARE(view_->SelectedRow(), -1);
    QTest::keyPress(view_.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(view_->SelectedRow(), -1);
    QCOMPARE(learn.count(), 0);
    QCOMPARE(find.count(), 0);

    view_->SelectRow(2);
    QTest::keyPress(view_.get(), Qt::Key_Control);
    QCOMPARE(learn.count(), 1);
    QCOMPARE(learn.first().first().toInt(), 2);
    learn.clear();
    // QTest presses Ctrl again on its way to F, as a hand would.
    QTest::keyPress(view_.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(find.count(), 1);
    QCOMPARE(view_->SelectedRow(), 2);  // Ctrl+F moved nothing
  }

  void AutoRepeatedReleasesEndNothing() {
    view_->SelectRow(0);
    QSignalSpy released(view_.get(), &CommandListView::ModeKeyReleased);
    // The last argument marks the event as an auto-repeat. Under X11 a held key arrives as pairs
    // of release and press, which the loop below imitates; taking such a release for the real one
    // would end the mode while the key is still down.
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier, QString(),
                            true);
    QKeyEvent repeatPress(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, QString(), true);
    for (int i = 0; i < 3; ++i) {
      QApplication::sendEvent(view_.get(), &repeatRelease);
      QApplication::sendEvent(view_.get(), &repeatPress);
    }
    QCOMPARE(released.count(), 0);
    QTest::keyRelease(view_.get(), Qt::Key_Control);
    QCOMPARE(released.count(), 1);
  }

  void SelectionIsOneWholeRowAndIsTold() {
    QSignalSpy selected(view_.get(), &CommandListView::SelectedRowChanged);
    // The click lands in a single cell of row 3, yet all 7 cells of that row must be selected and
    // the change reported once.
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, {},
                      view_->visualRect(model_->index(3, 4)).center());
    QCOMPARE(view_->SelectedRow(), 3);
    QCOMPARE(view_->selectionModel()->selectedIndexes().size(), 7);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.last().first().toInt(), 3);
    // Removing the rows takes the selection with them, and listeners have to hear -1 or they would
    // keep a row that no longer exists.
    model_->removeRows(0, 5);
    QCOMPARE(view_->SelectedRow(), -1);
    QCOMPARE(selected.last().first().toInt(), -1);
  }

  void AReleaseOverAnEditableCellOpensItsEditorAndADoubleClickRuns() {
    QSignalSpy run(view_.get(), &CommandListView::RunRequested);
    const QPoint memo = view_->visualRect(model_->index(1, 1)).center();
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, memo);
    // Polled rather than checked at once, because the editor may open some time after the release.
    QTRY_VERIFY(view_->findChild<QLineEdit*>() != nullptr);
    QVERIFY(view_->findChild<QLineEdit*>()->isVisible());
    view_->setFocus();  // leaving the editor commits and closes it

    // Column 2 is not editable, so the double click means running the row and does not compete
    // with an editor.
    const QPoint caption = view_->visualRect(model_->index(4, 2)).center();
    QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, caption);
    QCOMPARE(run.count(), 1);
    QCOMPARE(run.first().first().toInt(), 4);
  }

  void ADoubleClickOffTheRowsRunsNothing_data() {
    QTest::addColumn<QString>("where");
    QTest::addRow("below the last row") << "below";
    QTest::addRow("right of the last column") << "right";
  }
  void ADoubleClickOffTheRowsRunsNothing() {
    QFETCH(QString, where);
    // Larger than the table itself, which leaves empty space both below the rows and to the right
    // of the columns.
    view_->resize(1200, 400);
    QSignalSpy run(view_.get(), &CommandListView::RunRequested);
    // With a row selected, a view that ran the selected row instead of the one under the pointer
    // would be caught.
    view_->SelectRow(2);
    const QRect last = view_->visualRect(model_->index(4, 6));
    const QPoint point = where == QLatin1String("below") ? QPoint(40, last.bottom() + 20)
                                                         : QPoint(last.right() + 20, 10);
    // Checks the test's own aim: the point has to lie inside the viewport and yet hit no cell, or
    // the double click would prove nothing.
    QVERIFY(view_->viewport()->rect().contains(point));
    QVERIFY(!view_->indexAt(point).isValid());
    // As a user double-clicks: press, release, then the second press and release.
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, point);
    QCOMPARE(run.count(), 0);
  }

  void LosingTheFocusIsTold() {
    QSignalSpy lost(view_.get(), &CommandListView::ListFocusLost);
    QLineEdit other;
    other.show();
    other.activateWindow();
    other.setFocus();
    // The focus moves when the window system has handled the activation, so the signal is waited
    // for.
    QTRY_COMPARE(lost.count(), 1);
  }

 private:
  std::unique_ptr<QStandardItemModel> model_;
  std::unique_ptr<CommandListView> view_;
};

}  // namespace velmora

QTEST_MAIN(velmora::CommandListViewTest)
#include "command_list_view_test.moc"
