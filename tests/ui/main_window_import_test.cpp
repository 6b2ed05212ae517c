// "リモコンを取り込む..." as the main window wires it, over fakes of the device and the settings
// file: a keymap chosen in the file dialog is proposed in the preview, and what the user keeps
// is learned into those rows as presses of the buttons; a malformed file is refused by name
// and line, and a preview cancelled while the store is on its way stores nothing.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <memory>

#include "remote_files/remote_file.h"
#include "session/core_session.h"
#include "support/fakes/fake_clock.h"
#include "support/fakes/fake_ir_device.h"
#include "support/fakes/fake_serial_port.h"
#include "support/fakes/headless_services.h"
#include "support/fakes/memory_storage.h"
#include "support/fakes/test_signals.h"
#include "ui/dialogs/remote_import_dialog.h"
#include "ui/main_window/command_list_menu.h"
#include "ui/main_window/desktop_core_host.h"
#include "ui/main_window/main_window.h"
#include "web/fakes/scripted_http_transport.h"

namespace velmora {

namespace {

constexpr std::uint8_t kControl = 1;
constexpr char kKeymap[] =
    "[[protocols]]\nname = \"tv\"\nprotocol = \"nec\"\n[protocols.scancodes]\n"
    "0x0408 = \"KEY_POWER\"\n0x0409 = \"KEY_RECORD\"\n0x040a = \"KEY_STOP\"\n";

}  // namespace

class MainWindowImportTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    auto storage = std::make_unique<testing::MemoryStorage>();
    storage->stored.App.ShowPopup = false;
    // A tuner's power, record and stop buttons; stop has learned a signal.
    storage->records = {testing::Record(kControl, "Power", "cnt?bt=1"),
                        testing::Record(kControl, "Rec", "cnt?bt=2"),
                        testing::Record(kControl, "Stop", "cnt?bt=3", testing::Signal(1))};
    auto clock = std::make_unique<testing::FakeClock>(100000);
    testing::FakeClock& fakeClock = *clock;
    PlatformServices services = testing::HeadlessServices();
    services.MakeIrDevice = testing::SerialDevicesOn(
        std::make_unique<testing::FakeSerialPort>(fakeClock),
        [&fakeClock] { return std::make_unique<testing::FakeSerialPort>(fakeClock); });
    services.Http = std::make_unique<testing::ScriptedHttpTransport>();
    services.Clock = std::move(clock);
    services.Storage = std::move(storage);
    desktop_ = std::make_unique<DesktopCoreHost>(std::move(services));
    form_ = std::make_unique<TForm1>(*desktop_, TForm1::Options{});
    QVERIFY(folder_.isValid());
  }
  void cleanup() {
    form_->Session().RequestStop();
    QTRY_VERIFY_WITH_TIMEOUT(!form_->Session().Reception().Running(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!form_->Session().WorkerBusy(), 10000);
    form_->Session().FinishStop();
    form_.reset();
    desktop_.reset();
  }

  void TheKeptProposalsAreLearnedAsPressesOfTheirButtons() {
    RemoteImportDialog* preview = Import(Write("tv.toml", kKeymap));
    QVERIFY(preview);
    QCOMPARE(preview->Choices().Lines().size(), std::size_t{3});
    // Record left out; the learned stop is ticked after all.
    preview->LineBox(1)->setChecked(false);
    QVERIFY(!preview->LineBox(2)->isChecked());
    preview->LineBox(2)->setChecked(true);
    preview->OkButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!form_->findChild<RemoteImportDialog*>(), 10000);

    const ImportedRemote& remote = ReadRemoteFile(kKeymap).Remote;
    QVERIFY(Data(0) == *ImportedBlock(remote.Buttons[0]).Block);
    QVERIFY(HoldsNoSignal(Data(1)));
    QVERIFY(Data(2) == *ImportedBlock(remote.Buttons[2]).Block);
  }

  void AMalformedFileIsRefusedByNameAndLine() {
    const QString file = Write("bad.toml", "[[protocols]]\nname = \"tv\"\nprotocol = nec\n");
    QVERIFY(!Import(file));
    QMessageBox* refusal = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((refusal = form_->findChild<QMessageBox*>()) != nullptr, 10000);
    QVERIFY2(refusal->text().contains(file) && refusal->text().contains(QStringLiteral("3 行目")),
             qPrintable(refusal->text()));
    QVERIFY(HoldsNoSignal(Data(0)));
  }

  // Nothing but a regular file is read: a FIFO would hold the worker until its writer ends.
  void AFileThatIsNoRegularFileIsRefused() {
    const QString fifo = folder_.filePath(QStringLiteral("fifo"));
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QVERIFY(!Import(fifo));
    QMessageBox* refusal = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((refusal = form_->findChild<QMessageBox*>()) != nullptr, 10000);
    QVERIFY2(refusal->text().contains(fifo), qPrintable(refusal->text()));
    QVERIFY(!form_->Session().WorkerBusy());
  }

  void APreviewCancelledBeforeTheStoreEndsStoresNothing() {
    RemoteImportDialog* preview = Import(Write("tv.toml", kKeymap));
    QVERIFY(preview);
    preview->OkButton()->click();
    // The blocks come back from the worker through the event loop, after this.
    preview->reject();
    QTRY_VERIFY_WITH_TIMEOUT(!form_->Session().WorkerBusy(), 10000);
    QTest::qWait(50);
    QVERIFY(HoldsNoSignal(Data(0)));
    QVERIFY(HoldsNoSignal(Data(1)));
  }

 private:
  QString Write(const QString& name, const char* text) {
    const QString path = folder_.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
      file.write(text);
    return path;
  }

  // The list's menu item, `file` chosen in the file dialog; the preview it opens, or null.
  RemoteImportDialog* Import(const QString& file) {
    form_->findChild<CommandListMenu*>()->ImportRemoteAction()->trigger();
    auto* chooser = form_->findChild<QFileDialog*>(QStringLiteral("RemoteFileDialog"));
    if (!chooser)
      return nullptr;
    chooser->selectFile(file);
    static_cast<QDialog*>(chooser)->accept();
    RemoteImportDialog* preview = nullptr;
    for (int wait = 0; wait < 100 && !preview && !form_->findChild<QMessageBox*>(); ++wait) {
      QTest::qWait(20);
      preview = form_->findChild<RemoteImportDialog*>();
    }
    return preview;
  }

  RemoteDataBlock Data(std::size_t row) const {
    return form_->Session().Rows().CopyOf(row)->RemoteData;
  }

  QTemporaryDir folder_;
  std::unique_ptr<DesktopCoreHost> desktop_;
  std::unique_ptr<TForm1> form_;
};

}  // namespace velmora

QTEST_MAIN(velmora::MainWindowImportTest)
#include "main_window_import_test.moc"
