/*
 * Checks that StoreRemoteData puts an edited data block into the right row of a command table. The
 * first test hands over a command that is still in the table and watches the change notice. The
 * second empties the table first, so the match has to come from what the command is. An empty
 * result means stored; otherwise it holds the edited command's caption.
 */
#include "ui/main_window/edited_data_store.h"

#include <QTest>

namespace velmora {

namespace {

CommandPtr Command(std::uint8_t category, const char* caption, const char* command) {
  auto record = std::make_shared<TVelmoraCommands>();
  record->Category = category;
  record->Caption = caption;
  record->Command = command;
  record->UpdateDerivedTexts();
  return record;
}

RemoteDataBlock Edited() {
  RemoteDataBlock data{};
  data[0] = 0xA5;
  return data;
}

}  // namespace

class EditedDataStoreTest : public QObject {
  Q_OBJECT

 private slots:
  void StoresIntoTheRecordWhileItIsInTheTable() {
    CommandTable table;
    const CommandPtr edited = Command(0, "T1", "cnt?d=1");
    table.Append(edited);
    std::vector<TableChange> changes;
    // Subscribed after Append, so that changes holds the notice of the store alone.
    table.Subscribe([&](const TableChange& change) { changes.push_back(change); });
    QCOMPARE(StoreRemoteData(table, edited, Edited()), std::nullopt);
    QVERIFY(edited->RemoteData == Edited());
    QCOMPARE(changes, (std::vector<TableChange>{{TableChange::Kind::kRowChanged, 0, 1}}));
  }

  // A scan replaced the table while the question was open: the command made anew under the
  // same identity takes the data; with none, the caption comes back to be told.
  void AfterTheTableWasReplacedTheSameIdentityTakesIt_data() {
    QTest::addColumn<QString>("scannedCommand");
    QTest::addColumn<bool>("stored");
    QTest::addRow("made anew") << "cnt?d=1" << true;
    QTest::addRow("gone") << "cnt?d=2" << false;
  }
  void AfterTheTableWasReplacedTheSameIdentityTakesIt() {
    QFETCH(QString, scannedCommand);
    QFETCH(bool, stored);
    CommandTable table;
    const CommandPtr edited = Command(0, "T1", "cnt?d=1");
    table.Append(edited);
    table.Clear();
    table.Append(Command(0, "T0", "cnt?d=0"));
    // The caption differs on purpose: a match by caption would fail in the "made anew" case.
    const CommandPtr scanned =
        Command(0, "T1 (new caption)", scannedCommand.toLatin1().constData());
    table.Append(scanned);
    QCOMPARE(StoreRemoteData(table, edited, Edited()),
             stored ? std::nullopt : std::optional<std::string>("T1"));
    QCOMPARE(scanned->RemoteData == Edited(), stored);
    // Row 0 shares the category but not the command, so it must keep its zeroed block.
    QVERIFY(table.At(0)->RemoteData == RemoteDataBlock{});
  }
};

}  // namespace velmora

QTEST_MAIN(velmora::EditedDataStoreTest)
#include "edited_data_store_test.moc"
