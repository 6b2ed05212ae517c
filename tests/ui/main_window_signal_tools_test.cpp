// The main window's signal tools, wired as the program wires them, over fakes of the device
// and the settings file: a signal learned on the list marks the rows it conflicts with, a
// change that resolves the conflict takes the marks away, and "送信" sends through a port of
// its own once reception is off.
#include <QAction>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "session/core_session.h"
#include "support/fakes/fake_clock.h"
#include "support/fakes/fake_ir_device.h"
#include "support/fakes/fake_serial_port.h"
#include "support/fakes/headless_services.h"
#include "support/fakes/memory_storage.h"
#include "support/fakes/test_signals.h"
#include "ui/main_window/command_list_menu.h"
#include "ui/main_window/command_list_view.h"
#include "ui/main_window/desktop_core_host.h"
#include "ui/main_window/main_window.h"
#include "web/fakes/scripted_http_transport.h"

namespace velmora {

class MainWindowSignalToolsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    auto storage = std::make_unique<testing::MemoryStorage>();
    storage->stored.App.EnableReceive = true;
    storage->stored.App.ShowPopup = false;
    storage->records = {testing::Record("Power", testing::Signal(1)), testing::Record("Mute")};
    auto clock = std::make_unique<testing::FakeClock>(100000);
    testing::FakeClock& fakeClock = *clock;
    auto port = std::make_unique<testing::FakeSerialPort>(fakeClock);
    device_.Attach(*port);
    PlatformServices services = testing::HeadlessServices();
    services.MakeIrDevice = testing::SerialDevicesOn(std::move(port), [this, &fakeClock] {
      auto own = std::make_unique<testing::FakeSerialPort>(fakeClock);
      sendDevice_.Attach(*own);
      return own;
    });
    services.Http = std::make_unique<testing::ScriptedHttpTransport>();
    services.Clock = std::move(clock);
    services.Storage = std::move(storage);
    desktop_ = std::make_unique<DesktopCoreHost>(std::move(services));
    form_ = std::make_unique<TForm1>(*desktop_, TForm1::Options{});
    list_ = form_->findChild<CommandListView*>();
    menu_ = form_->findChild<CommandListMenu*>();
    QVERIFY(list_ && menu_);
    QCOMPARE(form_->Session().Rows().Count(), std::size_t{2});
    power_ = form_->Session().Rows().At(0);
    mute_ = form_->Session().Rows().At(1);
  }
  void cleanup() {
    // As the close does: reception ends before the window goes.
    form_->Session().RequestStop();
    QTRY_VERIFY_WITH_TIMEOUT(!form_->Session().Reception().Running(), 10000);
    form_->Session().FinishStop();
    form_.reset();
    desktop_.reset();
  }

  void LearnedConflictIsMarkedUntilResolved() {
    // Ctrl held on Mute, and Power's button pressed.
    list_->SelectRow(1);
    form_->Session().Modes().StartLearning(mute_);
    device_.QueuePress(testing::Signal(1));
    QTRY_COMPARE_WITH_TIMEOUT(Description(1), QStringLiteral("conflict"), 10000);
    QCOMPARE(Description(0), QStringLiteral("conflict"));
    QVERIFY(list_->model()->index(1, 0).data(Qt::ToolTipRole).toString().contains("row 0 (Power)"));
    form_->Session().Modes().EndModes();

    // Power cleared in the remote data editor's way: the marks go.
    form_->Session().Edits().StoreRemoteData(power_, {});
    QTRY_COMPARE_WITH_TIMEOUT(Description(1), QStringLiteral("learned"), 10000);
    QCOMPARE(Description(0), QString());
  }

  void SendWorksOnceReceptionIsOff() {
    menu_->Prepare(0);
    QVERIFY2(!menu_->SendAction()->isEnabled(), "reception holds the port");
    QPushButton* reception = nullptr;
    for (QPushButton* button : form_->findChildren<QPushButton*>()) {
      if (button->text() == QStringLiteral("リモコン受信開始"))
        reception = button;
    }
    QVERIFY(reception && reception->isChecked());
    reception->click();
    QTRY_VERIFY_WITH_TIMEOUT(!form_->Session().Reception().PortOpen(), 10000);

    menu_->Prepare(0);
    QVERIFY(menu_->SendAction()->isEnabled());
    menu_->SendAction()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(sendDevice_.TransmitChannel().has_value(), 10000);
    QCOMPARE(*sendDevice_.TransmitChannel(), 0);
    QVERIFY(sendDevice_.Transmitted() == testing::Signal(1));
  }

 private:
  QString Description(int row) const {
    return list_->model()->index(row, 0).data(Qt::AccessibleDescriptionRole).toString();
  }

  CommandPtr power_;
  CommandPtr mute_;
  testing::FakeIrDevice device_;
  testing::FakeIrDevice sendDevice_;
  std::unique_ptr<DesktopCoreHost> desktop_;
  std::unique_ptr<TForm1> form_;
  CommandListView* list_ = nullptr;
  CommandListMenu* menu_ = nullptr;
};

}  // namespace velmora

QTEST_MAIN(velmora::MainWindowSignalToolsTest)
#include "main_window_signal_tools_test.moc"
