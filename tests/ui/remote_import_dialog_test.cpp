// The preview of a remote's import: proposals become lines (a row that has learned is left
// out until ticked), what the user changes and leaves out is what is asked to be stored, and a
// store that names buttons without a signal leaves the dialog open for them.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <vector>

#include "support/fakes/test_signals.h"
#include "ui/dialogs/remote_import_choices.h"
#include "ui/dialogs/remote_import_dialog.h"
#include "ui/text/language.h"

Q_DECLARE_METATYPE(std::vector<velmora::RemoteImportChoice>)

namespace velmora {

namespace {

enum Button : std::size_t { kPower, kRecord, kStop, kMute };

ImportedRemote Remote() {
  ImportedRemote remote;
  remote.Format = RemoteFileFormat::kKernelKeymap;
  for (const char* name : {"KEY_POWER", "KEY_RECORD", "KEY_STOP", "KEY_MUTE"}) {
    ImportedButton button;
    button.Name = name;
    button.Line = static_cast<std::uint32_t>(remote.Buttons.size()) + 3;
    button.Protocol = "NEC";
    button.Code = "scancode 0x040" + std::to_string(remote.Buttons.size());
    remote.Buttons.push_back(button);
  }
  return remote;
}

// The button by name only; its place is left to the name. The row is found by what it does.
BindProposal Proposal(std::size_t row, const char* button, const char* meaning,
                      const char* japanese, bool rowHasSignal) {
  BindProposal proposal;
  proposal.Row = row;
  proposal.Button = static_cast<std::size_t>(-1);
  proposal.Why = {button, meaning, japanese, BindRowFound::kByCommand, 0, ""};
  proposal.RowHasSignal = rowHasSignal;
  return proposal;
}

}  // namespace

class RemoteImportDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // A test that speaks English leaves the program's own language behind it.
  void cleanup() { InstallLanguage(*qApp, Language::kJapanese); }

  void init() {
    // Rec has learned a signal already; the proposal does not know it (the row learned since).
    records_ = {testing::Record("Power"), testing::Record("Rec", testing::Signal(1)),
                testing::Record("Stop"), testing::Record("Mute")};
    rows_.clear();
    for (const CommandPtr& record : records_)
      rows_.push_back(*record);
    proposals_ = {Proposal(0, "KEY_POWER", "power", "電源", false),
                  Proposal(1, "KEY_RECORD", "record", "録画", false),
                  Proposal(2, "KEY_STOP", "stop", "停止", false),
                  Proposal(3, "KEY_MUTE", "mute", "消音", true),
                  // Neither a row nor a button of the file: dropped.
                  Proposal(9, "KEY_POWER", "power", "電源", false),
                  Proposal(2, "KEY_PLAY", "play", "再生", false)};
  }

  void ProposalsBecomeLinesWithLearnedRowsLeftOut() {
    const RemoteImportChoices choices(Remote(), proposals_, rows_, records_);
    QCOMPARE(choices.Lines().size(), std::size_t{4});
    const std::vector<bool> chosen = {true, false, true, false};
    for (std::size_t line = 0; line < chosen.size(); ++line) {
      QCOMPARE(choices.Lines()[line].Row, line);
      QCOMPARE(choices.Lines()[line].Button, line);
      QCOMPARE(choices.Lines()[line].Chosen, chosen[line]);
      QCOMPARE(choices.Lines()[line].RowHasSignal, !chosen[line]);
    }
    const std::vector<RemoteImportChoice> stored = choices.Chosen();
    QCOMPARE(stored.size(), std::size_t{2});
    QCOMPARE(stored[0].Record, records_[0]);
    QCOMPARE(stored[0].Button, std::size_t{kPower});
    QCOMPARE(stored[1].Record, records_[2]);
    QCOMPARE(stored[1].Button, std::size_t{kStop});
  }

  // A button the file gives no press of is shown with why, and left out unless ticked.
  void AButtonWithoutAPressIsLeftOut() {
    ImportedRemote remote = Remote();
    remote.Buttons[kStop].NoSignal = "protocol \"xmp\" is not one this program can play";
    RemoteImportDialog dialog(RemoteImportChoices(remote, proposals_, rows_, records_),
                              QStringLiteral("remote.toml"));
    QVERIFY(dialog.LineBox(0)->isChecked());
    QVERIFY(!dialog.LineBox(2)->isChecked());
    QVERIFY(dialog.WhyLabel(2)->text().contains(QStringLiteral("xmp")));
    // Chosen for another line by hand, it says so there too.
    dialog.ButtonBox(0)->setCurrentIndex(kStop);
    QVERIFY(dialog.WhyLabel(0)->text().contains(QStringLiteral("xmp")));
  }

  // A file may name two buttons alike: the proposal's place tells which.
  void TheProposedButtonIsTheOneAtItsPlace() {
    ImportedRemote remote = Remote();
    remote.Buttons.push_back(remote.Buttons[kPower]);
    BindProposal second = Proposal(0, "KEY_POWER", "power", "電源", false);
    second.Button = remote.Buttons.size() - 1;
    const RemoteImportChoices choices(remote, {second}, rows_, records_);
    QCOMPARE(choices.Lines().at(0).Button, second.Button);
    // A place that names another button is not taken.
    second.Button = kStop;
    QCOMPARE(RemoteImportChoices(remote, {second}, rows_, records_).Lines().at(0).Button,
             std::size_t{kPower});
  }

  // What the user does on the dialog's controls is what OK asks to store.
  void TheControlsChangeWhatIsStored() {
    RemoteImportDialog dialog(RemoteImportChoices(Remote(), proposals_, rows_, records_),
                              QStringLiteral("remote.toml"));
    QSignalSpy requested(&dialog, &RemoteImportDialog::StoreRequested);
    QVERIFY(dialog.LineBox(0)->text().startsWith(QStringLiteral("0: Power")));
    QVERIFY(dialog.LineBox(1)->text().contains(QStringLiteral("学習済み")));
    QVERIFY(!dialog.LineBox(1)->isChecked());
    QVERIFY(!dialog.ButtonBox(1)->isEnabled());
    QCOMPARE(dialog.ButtonBox(0)->currentText(), QStringLiteral("KEY_POWER (NEC scancode 0x0400)"));

    // Power takes the mute button, Stop is left out, the learned Rec is ticked.
    dialog.ButtonBox(0)->setCurrentIndex(kMute);
    dialog.LineBox(2)->setChecked(false);
    dialog.LineBox(1)->setChecked(true);
    QVERIFY(dialog.ButtonBox(1)->isEnabled());
    QVERIFY(!dialog.ButtonBox(2)->isEnabled());
    QVERIFY(dialog.SharedButtonsLabel()->isHidden());
    dialog.OkButton()->click();

    QCOMPARE(requested.size(), 1);
    const auto stored = requested.at(0).at(0).value<std::vector<RemoteImportChoice>>();
    QCOMPARE(stored.size(), std::size_t{2});
    QCOMPARE(stored[0].Record, records_[0]);
    QCOMPARE(stored[0].Button, std::size_t{kMute});
    QCOMPARE(stored[1].Record, records_[1]);
    QCOMPARE(stored[1].Button, std::size_t{kRecord});
    // Asked once: OK waits for the outcome.
    QVERIFY(!dialog.OkButton()->isEnabled());
  }

  // One button for two rows: both would answer the same press.
  void AButtonChosenForTwoRowsIsPointedOut() {
    RemoteImportDialog dialog(RemoteImportChoices(Remote(), proposals_, rows_, records_),
                              QStringLiteral("remote.toml"));
    dialog.ButtonBox(2)->setCurrentIndex(kPower);
    QVERIFY(!dialog.SharedButtonsLabel()->isHidden());
    QVERIFY(dialog.SharedButtonsLabel()->text().contains(QStringLiteral("0、2")));
    QVERIFY(dialog.Choices().SharesButton(0) && dialog.Choices().SharesButton(2));
    // The proposal's reason holds only for the button proposed.
    QCOMPARE(dialog.WhyLabel(2)->text(), QStringLiteral("手で選んだボタン"));
    dialog.LineBox(0)->setChecked(false);
    QVERIFY(dialog.SharedButtonsLabel()->isHidden());
    dialog.ButtonBox(2)->setCurrentIndex(kStop);
    QCOMPARE(dialog.WhyLabel(2)->text(), QStringLiteral("「KEY_STOP」は停止: そのコマンドの行"));
  }

  // The reason is said in the language the program speaks, the meaning in its words, for each
  // way a row is found; a caption is the table's and stays as it is.
  void TheReasonsSpeakTheProgramsLanguage() {
    proposals_ = {Proposal(0, "KEY_POWER", "power", "電源", false),
                  Proposal(1, "Up", "up", "上", false),
                  Proposal(2, "2", "digit 2", "数字 2", false),
                  Proposal(3, "CH 3", "digit 3", "数字 3", false)};
    proposals_[0].Why.Caption = "\x93\x64\x8c\xb9";  // 電源, code page 932
    proposals_[1].Why.How = BindRowFound::kByHotKey;
    proposals_[2].Why.How = BindRowFound::kByTunerNumber;
    proposals_[2].Why.Number = 2;
    proposals_[3].Why.How = BindRowFound::kByChannelNumber;
    proposals_[3].Why.Number = 3;
    struct Expected {
      Language Speaks;
      QStringList Reasons;
    };
    const Expected kExpected[] = {
        {Language::kJapanese,
         {QStringLiteral("「KEY_POWER」は電源: 電源"),
          QStringLiteral("「Up」は上: そのキーを押すホットキーの行"),
          QStringLiteral("「2」は数字 2: 名前に 2 を含むチューナ"),
          QStringLiteral("「CH 3」は数字 3: 名前に 3 を含むチャンネル")}},
        {Language::kEnglish,
         {QStringLiteral("\"KEY_POWER\" means power: 電源"),
          QStringLiteral("\"Up\" means up: the hot key row that presses that key"),
          QStringLiteral("\"2\" means digit 2: the tuner whose name carries 2"),
          QStringLiteral("\"CH 3\" means digit 3: the channel whose name carries 3")}},
    };
    ImportedRemote remote = Remote();
    for (const char* name : {"Up", "2", "CH 3"}) {
      remote.Buttons.push_back(remote.Buttons[kPower]);
      remote.Buttons.back().Name = name;
    }
    for (const Expected& expected : kExpected) {
      QVERIFY(InstallLanguage(*qApp, expected.Speaks));
      RemoteImportDialog dialog(RemoteImportChoices(remote, proposals_, rows_, records_),
                                QStringLiteral("remote.toml"));
      for (int line = 0; line < expected.Reasons.size(); ++line)
        QCOMPARE(dialog.WhyLabel(static_cast<std::size_t>(line))->text(), expected.Reasons[line]);
    }
  }

  void AStoreWithRefusedButtonsLeavesTheDialogOpen() {
    RemoteImportDialog dialog(RemoteImportChoices(Remote(), proposals_, rows_, records_),
                              QStringLiteral("remote.toml"));
    dialog.show();
    dialog.OkButton()->click();
    dialog.StoreFinished({{kStop, "no frame"}});
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.OkButton()->isEnabled());
    auto* box = dialog.findChild<QMessageBox*>();
    QVERIFY(box);
    QVERIFY(box->text().contains(QStringLiteral("KEY_STOP (5 行目): no frame")));
    box->close();

    dialog.OkButton()->click();
    dialog.StoreFinished({});
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int{QDialog::Accepted});
  }

  // Of a file of several remotes, each button is shown with its remote's name.
  void ButtonsOfSeveralRemotesSayWhichRemote() {
    ImportedRemote remote = Remote();
    remote.Name = "tv, player";
    for (ImportedButton& button : remote.Buttons)
      button.Remote = &button == &remote.Buttons.front() ? "tv" : "player";
    RemoteImportDialog dialog(RemoteImportChoices(remote, proposals_, rows_, records_),
                              QStringLiteral("lircd.conf"));
    QCOMPARE(dialog.ButtonBox(0)->itemText(kPower),
             QStringLiteral("tv/KEY_POWER (NEC scancode 0x0400)"));
    QCOMPARE(dialog.ButtonBox(0)->itemText(kStop),
             QStringLiteral("player/KEY_STOP (NEC scancode 0x0402)"));
  }

  // The chosen buttons become the blocks their presses give; one whose press gives none is
  // named with why, and keeps the others from being stored.
  void ChosenButtonsBecomeBlocksOrRefusals() {
    const RemoteFileRead read = ReadRemoteFile(
        "[[protocols]]\nname = \"tv\"\nprotocol = \"nec\"\n[protocols.scancodes]\n"
        "0x0408 = \"KEY_POWER\"\n"
        "[[protocols]]\nname = \"fan\"\nprotocol = \"no such protocol\"\n"
        "[protocols.scancodes]\n0x01 = \"KEY_STOP\"\n");
    QVERIFY2(read.Ok(), read.Ok() ? "" : read.Error->Text().c_str());
    QCOMPARE(read.Remote.Buttons.size(), std::size_t{2});
    const RemoteImportBlocks converted =
        ConvertChoices(read.Remote, {{records_[0], 0}, {records_[2], 1}});
    QCOMPARE(converted.Blocks.size(), std::size_t{1});
    QCOMPARE(converted.Blocks[0].Record, records_[0]);
    QVERIFY(converted.Blocks[0].Block == *ImportedBlock(read.Remote.Buttons[0]).Block);
    QVERIFY(!HoldsNoSignal(converted.Blocks[0].Block));
    QCOMPARE(converted.Refused.size(), std::size_t{1});
    QCOMPARE(converted.Refused[0].Button, std::size_t{1});
    QVERIFY(!converted.Refused[0].Reason.empty());
  }

  // Screen readers and the end-to-end test find every control by its name.
  void EveryControlHasAnAccessibleName() {
    RemoteImportDialog dialog(RemoteImportChoices(Remote(), proposals_, rows_, records_),
                              QStringLiteral("remote.toml"));
    QCOMPARE(dialog.ButtonBox(3)->accessibleName(), QStringLiteral("行 3 のボタン"));
    for (QWidget* control : dialog.findChildren<QWidget*>()) {
      if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QComboBox*>(control))
        continue;
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
      QVERIFY(accessible);
      QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(),
               qPrintable(control->metaObject()->className()));
    }
  }

 private:
  std::vector<CommandPtr> records_;
  std::vector<TVelmoraCommands> rows_;
  std::vector<BindProposal> proposals_;
};

}  // namespace velmora

QTEST_MAIN(velmora::RemoteImportDialogTest)
#include "remote_import_dialog_test.moc"
