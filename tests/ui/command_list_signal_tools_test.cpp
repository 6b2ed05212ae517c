// The command list's signal tools: rows of a conflict found after learning are marked (and
// say so to screen readers) until it is resolved; "送信" is offered only where it can work.
#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "session/conflict_marks.h"
#include "support/fakes/test_signals.h"
#include "ui/main_window/command_list_menu.h"
#include "ui/main_window/command_table_model.h"

namespace velmora {

// Each test starts from the table Power, Mute, Input with the conflict of rows 0 and 1 already
// marked, and looks at it through the model's roles or the menu's actions. No window is shown:
// Prepare stands for opening the menu on a row, with -1 for none.
class CommandListSignalToolsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    table_ = std::make_unique<CommandTable>();
    // Mute has just learned Power's signal: Power runs for its button. Input holds nothing.
    table_->Append(testing::Record("Power", testing::Signal(1)));
    table_->Append(testing::Record("Mute", testing::Signal(1)));
    table_->Append(testing::Record("Input"));
    marks_ = std::make_unique<ConflictMarks>();
    // The conflicts of row 1 are worked out first and handed to the marks together with the record
    // that learned.
    marks_->Learned(*table_, table_->At(1), ConflictsOfRow(*table_, 1, settings_));
    view_ = std::make_unique<TableView>(*table_);
    edits_ = std::make_unique<RecordEdits>(*table_);
    model_ = std::make_unique<CommandTableModel>(*view_, *edits_);
    model_->SetConflictMarks(marks_.get());
    menu_ = std::make_unique<CommandListMenu>(*model_);
    // Read when the menu asks, not now, so a test can switch reception after this.
    menu_->ReceptionOff = [this] { return receptionOff_; };
  }
  void cleanup() {
    // Users go before what they use: the menu refers to the model, and the model was given a plain
    // pointer to the marks.
    menu_.reset();
    model_.reset();
    marks_.reset();
    table_.reset();
  }

  void BothRowsOfAConflictAreMarkedAndNameTheOther_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("tip");
    QTest::addRow("earlier") << 0 << "conflict"
                             << "Shadows row 1 (Mute)";
    QTest::addRow("later") << 1 << "conflict"
                           << "Shadowed by row 0 (Power)";
    QTest::addRow("unconcerned") << 2 << ""
                                 << "";
  }
  void BothRowsOfAConflictAreMarkedAndNameTheOther() {
    QFETCH(int, row);
    QFETCH(QString, description);
    QFETCH(QString, tip);
    const QModelIndex state = model_->index(row, 0);
    QCOMPARE(state.data(Qt::AccessibleDescriptionRole).toString(), description);
    // The tip's first words name the other row.
    QCOMPARE(state.data(Qt::ToolTipRole).toString().section(QLatin1Char(':'), 0, 0), tip);
    // The background goes with the description: rows 0 and 1 have one, row 2 has none.
    QCOMPARE(state.data(Qt::BackgroundRole).isValid(), !description.isEmpty());
    // Only the state column carries the mark.
    QVERIFY(!model_->index(row, 2).data(Qt::BackgroundRole).isValid());
  }

  void AResolvedConflictLosesItsMarks() {
    QSignalSpy changed(model_.get(), &QAbstractItemModel::dataChanged);
    {
      // The access holds the table's lock; the inner block ends it before Recheck looks at the
      // table.
      auto access = table_->Lock();
      access.At(0)->SetRemoteData({});
    }
    QVERIFY(marks_->Recheck(*table_, settings_));
    // Told only after the marks have changed, the model sends dataChanged so that views draw the
    // rows again.
    model_->ConflictMarksChanged();
    QVERIFY(!changed.isEmpty());
    const QModelIndex first = changed.last().at(0).toModelIndex();
    const QModelIndex last = changed.last().at(1).toModelIndex();
    // The last signal has to span both rows, 0 and 1, since the end of the conflict clears the
    // mark of each.
    QVERIFY(first.row() <= 1 && last.row() >= 1 && first.column() == 0);
    // Mute still has its signal, so its description falls back from "conflict" to "learned".
    QCOMPARE(model_->index(1, 0).data(Qt::AccessibleDescriptionRole).toString(),
             QStringLiteral("learned"));
    QVERIFY(!model_->index(1, 0).data(Qt::ToolTipRole).isValid());
  }

  void SendIsOfferedForALearnedRowWhileReceptionIsOff_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("receptionOff");
    QTest::addColumn<bool>("enabled");
    // Sending takes a row, a signal in it and reception off; each of the later rows lacks one of
    // them.
    QTest::addRow("learned, reception off") << 1 << true << true;
    QTest::addRow("learned, reception on") << 1 << false << false;
    QTest::addRow("nothing learned") << 2 << true << false;
    QTest::addRow("no row") << -1 << true << false;
  }
  void SendIsOfferedForALearnedRowWhileReceptionIsOff() {
    QFETCH(int, row);
    QFETCH(bool, receptionOff);
    QFETCH(bool, enabled);
    receptionOff_ = receptionOff;
    menu_->Prepare(row);
    QCOMPARE(menu_->SendAction()->text(), QStringLiteral("送信"));
    QCOMPARE(menu_->SendAction()->isEnabled(), enabled);
  }

  void SendAsksForTheRowTheMenuWasOpenedOn() {
    QSignalSpy requested(menu_.get(), &CommandListMenu::SendRequested);
    menu_->Prepare(0);
    // The second call replaces the row of the first, so the request must carry 1, not 0.
    menu_->Prepare(1);
    menu_->SendAction()->trigger();
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.at(0).at(0).toInt(), 1);
  }

  // Learning from a recording is offered on every row, learned or not, reception on or off.
  void LearnFromCaptureIsOfferedOnAnyRowForThatRow() {
    QSignalSpy requested(menu_.get(), &CommandListMenu::LearnFromCaptureRequested);
    // With reception on, sending would be disabled; learning from a recording must not depend on
    // it.
    receptionOff_ = false;
    menu_->Prepare(-1);
    QVERIFY(!menu_->LearnFromCaptureAction()->isEnabled());
    menu_->Prepare(2);
    QVERIFY(menu_->LearnFromCaptureAction()->isEnabled());
    menu_->LearnFromCaptureAction()->trigger();
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.at(0).at(0).toInt(), 2);
  }

  // A remote's file concerns the whole table: offered with or without a row under the menu.
  void ImportRemoteIsOfferedWithoutARow() {
    QSignalSpy requested(menu_.get(), &CommandListMenu::ImportRemoteRequested);
    // Row -1 disables sending and learning from a recording, yet this action stays enabled.
    menu_->Prepare(-1);
    QVERIFY(menu_->ImportRemoteAction()->isEnabled());
    menu_->ImportRemoteAction()->trigger();
    QCOMPARE(requested.size(), 1);
  }

 private:
  // Used both to find the conflicts and to recheck them, so a mark cannot vanish through a mere
  // difference in settings.
  ConflictSettings settings_ = ConflictSettingsOf(AppSettings{}, 0);
  std::unique_ptr<CommandTable> table_;
  std::unique_ptr<ConflictMarks> marks_;
  std::unique_ptr<TableView> view_;
  std::unique_ptr<RecordEdits> edits_;
  std::unique_ptr<CommandTableModel> model_;
  std::unique_ptr<CommandListMenu> menu_;
  // init leaves this alone, so a value set by one test carries over to the next.
  bool receptionOff_ = true;
};

}  // namespace velmora

QTEST_MAIN(velmora::CommandListSignalToolsTest)
#include "command_list_signal_tools_test.moc"
