/*
 * Runs a CommandTableModel over a real table of three records and checks what a view reads from
 * it, writes through it and hears from it. Before each test, init builds the table, a view and an
 * edits object on it, then the model on those two. Edits go in through setData and are read back
 * from the table itself. Changes to the table reach the model as events handled on the test's
 * thread, so a test that changes the table runs the event loop before it looks.
 */
#include "ui/main_window/command_table_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <thread>

#include "common/core_texts.h"
#include "ui/text/ui_text.h"

namespace velmora {

namespace {
// Sets the category and the caption and leaves every other field at its default, so a new record
// holds no remote data.
CommandPtr Record(std::uint8_t category, std::string caption) {
  auto record = std::make_shared<TVelmoraCommands>();
  record->Category = category;
  record->Caption = std::move(caption);
  return record;
}
}  // namespace

class CommandTableModelTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    table_ = std::make_unique<CommandTable>();
    // The category decides how a row behaves: row 0 is a tuner command, row 1 a command line and
    // row 2 a hot key.
    table_->Append(Record(0, "T1"));
    table_->Append(Record(6, "run"));
    table_->Append(Record(7, "key"));
    view_ = std::make_unique<TableView>(*table_);
    edits_ = std::make_unique<RecordEdits>(*table_);
    model_ = std::make_unique<CommandTableModel>(*view_, *edits_);
    // Stays attached to the model for the whole test and turns a broken model rule, such as a
    // wrong row count around an insertion, into a test failure.
    tester_ = std::make_unique<QAbstractItemModelTester>(
        model_.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
  }
  void cleanup() {
    // The tester watches the model and the model reads the table, so each goes before what it
    // uses.
    tester_.reset();
    model_.reset();
    table_.reset();
  }

  void ShowsRecordsAndTheirHeaders() {
    QCOMPARE(model_->rowCount(), 3);
    QCOMPARE(model_->columnCount(), 7);
    QCOMPARE(model_->headerData(6, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("リモコンデータハッシュ"));
    QCOMPARE(model_->index(0, 0).data().toString(), FromCp932(kTextTunerSelect));
    QCOMPARE(model_->index(0, 2).data().toString(), QStringLiteral("T1"));
    QCOMPARE(model_->index(0, 6).data().toString(),
             QString::fromLatin1(EmptyDataHash.data(), EmptyDataHash.size()));
    // -1 means no state image; the row gets image 0 once it holds remote data, as the next test
    // shows.
    QCOMPARE(model_->index(0, 0).data(CommandTableModel::kStateImageRole).toInt(), -1);
  }

  void ChangesFromAnotherThreadArriveInOrder() {
    QSignalSpy changed(model_.get(), &QAbstractItemModel::dataChanged);
    std::thread receiver([this] {
      {
        // The inner block limits the lock to this one change, so it is released before the appends
        // start.
        auto access = table_->Lock();
        access.At(0)->SetRemoteData(RemoteDataBlock{0x12});
        // The data was written straight into the record; this call names the row that changed, and
        // one dataChanged comes of it.
        access.MarkChanged(0);
      }
      for (int i = 0; i < 50; ++i)
        table_->Append(Record(3, "ch" + std::to_string(i)));
    });
    // After the join all 50 appends are done, yet this thread has not run its event loop, so the
    // model must still show the old 3 rows.
    receiver.join();
    QCOMPARE(model_->rowCount(), 3);  // nothing changes before the events are handled here
    QTRY_COMPARE(model_->rowCount(), 53);
    // The 50 new rows arrive as insertions and do not count as changes; only row 0 was marked.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model_->index(0, 0).data(CommandTableModel::kStateImageRole).toInt(), 0);
    // The first appended record lands in row 3, so ch49 is in row 3 + 49 = 52.
    QCOMPARE(model_->index(52, 2).data().toString(), QStringLiteral("ch49"));

    // Both changes wait in the queue together. Handled in order they leave one row; the other way
    // round the clear would take the new record too.
    table_->Clear();
    table_->Append(Record(4, "only"));
    QTRY_COMPARE(model_->rowCount(), 1);
    QCOMPARE(model_->index(0, 2).data().toString(), QStringLiteral("only"));
  }

  void EditsTheThreeEditableCells_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("editable");
    QTest::addRow("memo of a tuner") << 0 << 1 << true;
    // Column 3 can be edited in the command line and hot key rows only, so the answer depends on
    // the record as well as the column.
    QTest::addRow("command of a tuner") << 0 << 3 << false;
    QTest::addRow("command line") << 1 << 3 << true;
    QTest::addRow("hot key") << 2 << 3 << true;
    QTest::addRow("caption") << 1 << 2 << false;
    QTest::addRow("hash") << 2 << 6 << false;
  }
  void EditsTheThreeEditableCells() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, editable);
    QCOMPARE(model_->flags(model_->index(row, column)).testFlag(Qt::ItemIsEditable), editable);
  }

  void StoresEditsAndRefusesWhatCodePage932CannotHold() {
    // Stands in for the key namer, so the stored command text does not depend on a keyboard.
    model_->HotKeyText = [](int) { return std::string("Shift+Ctrl+A"); };
    // Each of the three characters takes two bytes in code page 932, the wave dash becoming 81 60.
    QVERIFY(model_->setData(model_->index(0, 1), QStringLiteral("居間〜"), Qt::EditRole));
    QCOMPARE(table_->At(0)->Memo, std::string("\x8b\x8f\x8a\xd4\x81\x60"));
    QVERIFY(model_->setData(model_->index(1, 3), QStringLiteral("/usr/bin/xterm -e top"),
                            Qt::EditRole));
    QCOMPARE(table_->At(1)->Command, "/usr/bin/xterm -e top");
    // A hot key is edited as a number: 0x2000 for Shift, 0x4000 for Ctrl and 0x41 for A. The one
    // edit fills both HotKey and, through HotKeyText, Command.
    QVERIFY(model_->setData(model_->index(2, 3), 0x6041, Qt::EditRole));
    QCOMPARE(table_->At(2)->HotKey, 0x6041);
    QCOMPARE(table_->At(2)->Command, "Shift+Ctrl+A");
    QCOMPARE(model_->index(2, 3).data(Qt::EditRole).toInt(), 0x6041);

    QSignalSpy refused(model_.get(), &CommandTableModel::TextRefused);
    // The accented letter has no code in page 932. The edit must fail as a whole: setData returns
    // false, one signal is sent and the old memo stays.
    QVERIFY(!model_->setData(model_->index(0, 1), QStringLiteral("caf\u00E9"), Qt::EditRole));
    QCOMPARE(refused.count(), 1);
    QCOMPARE(table_->At(0)->Memo, std::string("\x8b\x8f\x8a\xd4\x81\x60"));
  }

  void DetachedShowsNothing() {
    model_->Detach();
    QCOMPARE(model_->rowCount(), 0);
    table_->Append(Record(0, "late"));
    // Gives an event from the append time to arrive, so the count of 0 below shows that the model
    // no longer follows the table.
    QTest::qWait(10);
    QCOMPARE(model_->rowCount(), 0);
    QVERIFY(!model_->RecordAt(0));
  }

 private:
  std::unique_ptr<CommandTable> table_;
  std::unique_ptr<TableView> view_;
  std::unique_ptr<RecordEdits> edits_;
  std::unique_ptr<CommandTableModel> model_;
  std::unique_ptr<QAbstractItemModelTester> tester_;
};

}  // namespace velmora

QTEST_MAIN(velmora::CommandTableModelTest)
#include "command_table_model_test.moc"
