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
    table.Subscribe([&](const TableChange& change) { changes.push_back(change); });
    QCOMPARE(StoreRemoteData(table, edited, Edited()), std::nullopt);
    QVERIFY(edited->RemoteData == Edited());
    QCOMPARE(changes, (std::vector<TableChange>{{TableChange::Kind::kRowChanged, 0, 1}}));
  }

  // A scan replaced the table while the question was open.
  void StoresIntoTheCommandOfTheSameIdentityAfterTheTableWasReplaced() {
    CommandTable table;
    const CommandPtr edited = Command(0, "T1", "cnt?d=1");
    table.Append(edited);
    table.Clear();
    table.Append(Command(0, "T0", "cnt?d=0"));
    const CommandPtr scanned = Command(0, "T1 (new caption)", "cnt?d=1");
    table.Append(scanned);
    QCOMPARE(StoreRemoteData(table, edited, Edited()), std::nullopt);
    QVERIFY(scanned->RemoteData == Edited());
    QVERIFY(table.At(0)->RemoteData == RemoteDataBlock{});
  }

  void TellsTheCaptionWhenTheCommandIsGone() {
    CommandTable table;
    const CommandPtr edited = Command(0, "T1", "cnt?d=1");
    table.Append(edited);
    table.Clear();
    table.Append(Command(0, "T1", "cnt?d=2"));
    QCOMPARE(StoreRemoteData(table, edited, Edited()), std::optional<std::string>("T1"));
    QVERIFY(table.At(0)->RemoteData == RemoteDataBlock{});
  }
};

}  // namespace velmora

QTEST_MAIN(velmora::EditedDataStoreTest)
#include "edited_data_store_test.moc"
