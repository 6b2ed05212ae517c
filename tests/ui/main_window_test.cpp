/*
 * Drives the main window with simulated clicks and keys against fake platform services, then
 * checks the controls, the session's records and what the storage received. A test fills the
 * in-memory storage, builds the host from the fake services and the window from the host, acts,
 * and lets cleanup() close and destroy them. The services own the fakes, so the raw pointers kept
 * beside them hold only as long as the host does. Gates hold the receive thread or an HTTP request
 * at a known point, which makes the states in between observable. One test starts this same
 * executable again as a child process, and main() chooses between the two roles.
 */
#include "ui/main_window/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "matching/md5.h"
#include "platform/files/settings_file_storage.h"
#include "session/core_session.h"
#include "session/row_presenter.h"
#include "support/fakes/fake_clock.h"
#include "support/fakes/fake_ir_device.h"
#include "support/fakes/fake_serial_port.h"
#include "support/fakes/headless_services.h"
#include "support/fakes/memory_storage.h"
#include "support/fakes/test_signals.h"
#include "support/run_process.h"
#include "ui/dialogs/access_options_dialog.h"
#include "ui/main_window/command_list_view.h"
#include "ui/main_window/desktop_core_host.h"
#include "ui/main_window/lamps.h"
#include "ui/main_window/remote_data_editor.h"
#include "ui/main_window/remote_data_grid.h"
#include "ui/main_window/remote_data_panel.h"
#include "ui/main_window/top_panel.h"
#include "ui/main_window/tray_icon.h"
#include "ui/program/command_line_switch.h"
#include "ui/text/ui_text.h"
#include "ui/windows/closing_window.h"
#include "web/fakes/scripted_http_transport.h"

namespace velmora {

namespace {

using namespace std::chrono_literals;
using testing::FakeClock;
using testing::FakeSerialPort;
using testing::Record;
using testing::Signal;

// As the first argument this turns the test executable into the child process; main() compares it
// and hands the argument after it on as the settings path.
constexpr char kForceCloseChild[] = "--force-close-child";
// The child prints this just before it presses the button, so the parent can tell an exit at the
// button from an earlier end.
constexpr char kClosingWindowShown[] = "closing window shown";

// Where a worker thread waits until the test lets it on. A wait ends after ten seconds
// whatever happens, so that a fault fails a test instead of hanging it.
class Gate {
 public:
  // Stops threads that reach Pass() from now on, so a test must close the gate before the thread
  // it wants to hold gets there.
  void Close() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  // The gate stays open afterwards: later passes go straight through until somebody closes it
  // again.
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }
  // The count rises under the same lock that the wait gives up, so Waiting() turns true only for a
  // thread that is really held. On an open gate the count goes up and down within one hold of the
  // lock, and nobody sees it.
  void Pass() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    opened_.wait_for(lock, 10s, [this] { return open_; });
    --waiting_;
  }
  bool Waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_ > 0;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable opened_;
  // Open from the start, so tests with no interest in a gate are not held by it.
  bool open_ = true;
  int waiting_ = 0;
};

// The recorder: answers from a script, after its gate, noting the thread of each request.
class GatedHttpTransport final : public testing::ScriptedHttpTransport {
 public:
  // The thread is noted before the gate, so a test can see that a request has come while its
  // answer is still held back. The lock ends before the wait; otherwise Threads() would block for
  // as long as the gate is closed.
  HttpResponse Get(const std::string& url, const std::vector<std::string>& lines) override {
    {
      std::lock_guard lock(mutex_);
      threads_.push_back(std::this_thread::get_id());
    }
    gate.Pass();
    return ScriptedHttpTransport::Get(url, lines);
  }
  // Returns a copy made under the lock, as requests may still be adding entries from another
  // thread.
  std::vector<std::thread::id> Threads() const {
    std::lock_guard lock(mutex_);
    return threads_;
  }

  Gate gate;

 private:
  mutable std::mutex mutex_;
  std::vector<std::thread::id> threads_;
};

// The world around one main window, all fakes: virtual time paced a little in real time (so
// that reception idles instead of spinning), the device on a scripted port, the recorder, no
// desktop, and the settings in memory. `receive` holds the receive thread in its exchange with
// the device once it has asked for a signal.
struct FakeWorld {
  // Makes a fresh set of fakes and keeps a raw pointer to each before its ownership moves into the
  // returned services. Another call points the members at the new set, so what was learned from
  // the earlier fakes must be read before that.
  PlatformServices Services(std::unique_ptr<ISettingsStorage> fileStorage = nullptr) {
    auto ownClock = std::make_unique<FakeClock>(100000);
    // A virtual sleep costs its own length in real time but 10 ms at the most: 3 ms stays 3 ms,
    // 500 ms becomes 10 ms.
    ownClock->SetOnSleep([](int ms) { std::this_thread::sleep_for(std::min(ms, 10) * 1ms); });
    clock = ownClock.get();
    auto ownPort = std::make_unique<FakeSerialPort>(*clock);
    port = ownPort.get();
    device.Attach(*port);
    // Runs ahead of each transfer on the port. A read is held while the last byte written is 'r';
    // other calls, and reads after a different byte, go through even with the gate closed.
    port->SetBeforeTransfer([this](FakeSerialPort::Call call) {
      if (call != FakeSerialPort::Call::kRead)
        return;
      const std::vector<std::uint8_t> written = port->Written();
      if (!written.empty() && written.back() == 'r')
        receive.Pass();
    });
    auto ownHttp = std::make_unique<GatedHttpTransport>();
    http = ownHttp.get();
    auto ownStorage = std::make_unique<testing::MemoryStorage>();
    storage = ownStorage.get();

    PlatformServices services = testing::HeadlessServices();
    // The callbacks capture this world and look up `clock` when they run, so the world has to stay
    // at its address and outlive the host that uses these services.
    services.MakeIrDevice = testing::SerialDevicesOn(
        std::move(ownPort), [this] { return std::make_unique<FakeSerialPort>(*clock); });
    services.Http = std::move(ownHttp);
    services.Clock = std::move(ownClock);
    // `storage` refers to the memory storage, so it serves callers that pass no file storage, as
    // Start() does.
    if (fileStorage)
      services.Storage = std::move(fileStorage);
    else
      services.Storage = std::move(ownStorage);
    return services;
  }

  Gate receive;
  // Belongs to the world itself and is merely attached to the port, unlike the fakes below, which
  // move into the services.
  testing::FakeIrDevice device;
  // Owned by the window's session.
  FakeClock* clock = nullptr;
  FakeSerialPort* port = nullptr;
  GatedHttpTransport* http = nullptr;
  testing::MemoryStorage* storage = nullptr;
};

// findChild() searches the whole tree of children. These helpers dereference what it finds, so
// they rely on a window whose construction has already made the child.
TopPanel& Top(TForm1& window) {
  return *window.findChild<TopPanel*>();
}
CommandListView& List(TForm1& window) {
  return *window.findChild<CommandListView*>();
}
RemoteDataEditor& Editor(TForm1& window) {
  return *window.findChild<RemoteDataEditor*>();
}
AccessOptionsDialog& AccessOptions(TForm1& window) {
  return *window.findChild<AccessOptionsDialog*>();
}

// Gives flags the same form as texts and numbers, so that one table of strings can hold the
// expectation for settings of different types.
QString Text(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Goes through key events instead of setText(), because a QLineEdit reports typed changes with
// textEdited() and stays silent there for text set by code.
void Retype(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// A setting that a control of the main window holds: read into it at start, collected from
// it when the window closes.
struct ControlSetting {
  // Doubles as the message when a check of this row fails.
  const char* Name;
  void (*Store)(AppSettings& app);  // a value other than the default, as the file holds it
  QString (*Shown)(TForm1& window);
  const char* ExpectedShown;
  void (*Change)(TForm1& window);  // what the user does
  QString (*Saved)(const AppSettings& app);
  const char* ExpectedSaved;
};

// The rows share one window: all values are stored, the window starts once, all changes are made,
// and it closes once. A new row must therefore not disturb the controls of another. For a check
// box the expected saved value is the opposite of the stored one, since the change is a click that
// toggles it: TunerShare goes in as false and comes out as true. The last row changes nothing and
// expects its 150 back.
const ControlSetting kControlSettings[] = {
    {"ControlAddress", [](AppSettings& a) { a.ControlAddress = "http://127.0.0.1:1/a/"; },
     [](TForm1& w) { return Top(w).AddressEdit()->text(); }, "http://127.0.0.1:1/a/",
     [](TForm1& w) { Retype(Top(w).AddressEdit(), QStringLiteral("http://127.0.0.1:2/b/")); },
     [](const AppSettings& a) { return QString::fromStdString(a.ControlAddress); },
     "http://127.0.0.1:2/b/"},
    {"EnableReceive", [](AppSettings& a) { a.EnableReceive = true; },
     [](TForm1& w) { return Text(Top(w).ReceptionButton()->isChecked()); }, "true",
     [](TForm1& w) { QTest::mouseClick(Top(w).ReceptionButton(), Qt::LeftButton); },
     [](const AppSettings& a) { return Text(a.EnableReceive); }, "false"},
    {"ResetCommands", [](AppSettings& a) { a.ResetCommands = true; },
     [](TForm1& w) { return Text(Top(w).ResetCommandsBox()->isChecked()); }, "true",
     [](TForm1& w) { Top(w).ResetCommandsBox()->click(); },
     [](const AppSettings& a) { return Text(a.ResetCommands); }, "false"},
    {"ExclusiveMode", [](AppSettings& a) { a.ExclusiveMode = true; },
     [](TForm1& w) { return Text(Top(w).ExclusiveModeBox()->isChecked()); }, "true",
     [](TForm1& w) { Top(w).ExclusiveModeBox()->click(); },
     [](const AppSettings& a) { return Text(a.ExclusiveMode); }, "false"},
    {"TunerShare", [](AppSettings& a) { a.TunerShare = false; },
     [](TForm1& w) { return Text(Top(w).TunerShareBox()->isChecked()); }, "false",
     [](TForm1& w) { Top(w).TunerShareBox()->click(); },
     [](const AppSettings& a) { return Text(a.TunerShare); }, "true"},
    {"ShowPopup", [](AppSettings& a) { a.ShowPopup = false; },
     [](TForm1& w) { return Text(Top(w).ShowPopupBox()->isChecked()); }, "false",
     [](TForm1& w) { Top(w).ShowPopupBox()->click(); },
     [](const AppSettings& a) { return Text(a.ShowPopup); }, "true"},
    {"AccessID", [](AppSettings& a) { a.AccessID = "user"; },
     [](TForm1& w) { return AccessOptions(w).UserEdit()->text(); }, "user",
     [](TForm1& w) { Retype(AccessOptions(w).UserEdit(), QStringLiteral("viewer")); },
     [](const AppSettings& a) { return QString::fromStdString(a.AccessID); }, "viewer"},
    {"AccessPassword", [](AppSettings& a) { a.AccessPassword = "secret"; },
     [](TForm1& w) { return AccessOptions(w).PasswordEdit()->text(); }, "secret",
     [](TForm1& w) { Retype(AccessOptions(w).PasswordEdit(), QStringLiteral("other")); },
     [](const AppSettings& a) { return QString::fromStdString(a.AccessPassword); }, "other"},
    {"Window_Width and Window_Height",
     [](AppSettings& a) {
       // Two fields share a row because they are compared as one string, 700 and 500 giving
       // "700x500".
       a.Window_Width = 700;
       a.Window_Height = 500;
     },
     [](TForm1& w) { return QStringLiteral("%1x%2").arg(w.width()).arg(w.height()); }, "700x500",
     [](TForm1& w) { w.resize(720, 520); },
     [](const AppSettings& a) {
       return QStringLiteral("%1x%2").arg(a.Window_Width).arg(a.Window_Height);
     },
     "720x520"},
    {"Window_Left and Window_Top",
     [](AppSettings& a) {
       // x() and y() include a window frame, and move() sets that same point, so the position read
       // and the position changed mean the same thing.
       a.Window_Left = 40;
       a.Window_Top = 30;
     },
     [](TForm1& w) { return QStringLiteral("%1,%2").arg(w.x()).arg(w.y()); }, "40,30",
     [](TForm1& w) { w.move(60, 50); },
     [](const AppSettings& a) {
       return QStringLiteral("%1,%2").arg(a.Window_Left).arg(a.Window_Top);
     },
     "60,50"},
    {"BottomPanel_Height", [](AppSettings& a) { a.BottomPanel_Height = 150; },
     [](TForm1& w) { return QString::number(w.findChild<RemoteDataPanel*>()->height()); }, "150",
     [](TForm1&) {}, [](const AppSettings& a) { return QString::number(a.BottomPanel_Height); },
     "150"},
};

// The Force Close case in its own process: the window closes while a receive is held in its
// exchange with the device, and "Force Close" is pressed on the closing window. The process
// should end there, with exit code 0; anything else ends it with 3.
int RunForceCloseChild(const std::string& settingsPath) {
  FakeWorld world;
  // Closed before the host exists, so that even the first receive after the start is caught.
  world.receive.Close();
  // A real settings file, unlike in the other tests, because the parent process compares its bytes
  // from before and after.
  DesktopCoreHost desktop(world.Services(std::make_unique<SettingsFileStorage>(settingsPath)));
  TForm1 window(desktop, {});
  window.show();
  // A change that a save would write.
  Top(window).ExclusiveModeBox()->click();
  // Measured on the real clock, as the world's own clock is virtual. qWait() keeps the event loop
  // running meanwhile, so the window goes on working while the receive thread gets to the gate.
  const auto giveUp = std::chrono::steady_clock::now() + 10s;
  while (!world.receive.Waiting() && std::chrono::steady_clock::now() < giveUp)
    QTest::qWait(10);
  window.close();
  // Looked up straight after close() without another turn of the event loop: the closing window
  // has to be there when close() returns.
  auto* closing = window.findChild<ClosingWindow*>();
  if (!closing || !closing->isVisible())
    return 3;
  std::printf("%s\n", kClosingWindowShown);
  // Flushed by hand, since a process that ends abruptly may drop what stdio still buffers, and the
  // parent looks for this line.
  std::fflush(stdout);
  QTest::mouseClick(closing->ForceCloseButton(), Qt::LeftButton);
  // Reached only if the click returned, which means the button did not end the process.
  return 3;
}

// Reads in binary mode so that the comparison is byte for byte. A file that cannot be opened gives
// an empty string.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Qt Test runs each private slot as a test, once for each row of the slot with the same name and
// "_data", and calls cleanup() after each run. One object serves all the tests, so whatever a test
// leaves in the members is met by the next one.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs after a failed check too, so it must cope with a test that stopped anywhere. A test that
  // never made a window, such as the force-close one, leaves nothing to do here.
  void cleanup() {
    if (window_) {
      // Both gates open before the close, because the close waits for the receive thread and a
      // held thread would keep the save from coming.
      world_.receive.Open();
      world_.http->gate.Open();
      // Close() waits for one more save, so a test that has already seen its window close sets
      // closed_ to keep this from waiting for a second.
      if (!closed_)
        Close();
      // The window goes first, as it was built on a reference to the host.
      window_.reset();
      desktop_.reset();
    }
    closed_ = false;
  }

  void ClosesInOrderAndShowsTheClosingWindowOnlyForAVisibleReceive_data() {
    QTest::addColumn<bool>("receiving");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("closingWindow");
    // The closing window is expected where receiving and visible are both true, which is the
    // second row alone.
    QTest::addRow("nothing received, visible") << false << true << false;
    QTest::addRow("receiving, visible") << true << true << true;
    QTest::addRow("receiving, hidden in the tray") << true << false << false;
  }
  void ClosesInOrderAndShowsTheClosingWindowOnlyForAVisibleReceive() {
    QFETCH(bool, receiving);
    QFETCH(bool, visible);
    QFETCH(bool, closingWindow);
    Settings settings;
    settings.App.EnableReceive = receiving;
    // Closed before the start, so that the first exchange with the device is already held when the
    // window closes.
    world_.receive.Close();
    Start(settings, {Record(0, "T1", "cnt?d=1")});
    if (!visible)
      window_->hide();
    if (receiving) {
      QTRY_VERIFY(world_.receive.Waiting());
      QVERIFY(window_->Session().Reception().InProgress());
    }

    // Closing from the window's close box, or from the tray menu while it is hidden.
    if (visible)
      window_->close();
    else
      window_->RequestClose();
    auto* closing = window_->findChild<ClosingWindow*>();
    // A closing window that was never made and one that exists but is hidden both count as not
    // shown.
    QCOMPARE(closing != nullptr && closing->isVisible(), closingWindow);
    if (receiving) {
      // The close waits, taking hand-overs, for the receive thread to end; it saves after.
      QTest::qWait(100);
      QCOMPARE(world_.storage->saves, 0);
      QCOMPARE(closing != nullptr && closing->isVisible(), closingWindow);
      world_.receive.Open();
    }
    // Start() made a new storage, so its count began at zero and 1 means exactly one save for the
    // whole close.
    QTRY_COMPARE(world_.storage->saves, 1);
    closed_ = true;
    QVERIFY(!window_->isVisible());
    // Polled, because the closing window need not be gone at the very moment of the save.
    QTRY_VERIFY(window_->findChild<ClosingWindow*>() == nullptr);
    QVERIFY(!window_->Session().Reception().Running());
    // Closing stops the reception, but the setting has to be saved as the user left it: a run that
    // was receiving is stored with EnableReceive still true.
    QCOMPARE(world_.storage->stored.App.EnableReceive, receiving);
    QCOMPARE(world_.storage->records.size(), std::size_t{1});
  }

  void ForceCloseEndsTheProcessAtOnceAndSavesNothing() {
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const QString folder =
        QDir::tempPath() +
        QStringLiteral("/velmora-force-close-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(folder);
    const std::string path = (folder + QStringLiteral("/s.ini")).toStdString();
    {
      // The inner scope destroys this storage object before the child opens the same file.
      SettingsFileStorage file(path);
      file.Lock("main_window_tests");
      Settings settings;
      settings.App.EnableReceive = true;
      CommandTable table;
      table.Append(Record(0, "T1", "cnt?d=1", Signal(1)));
      file.Save(settings, table);
    }
    const std::string before = FileBytes(path);
    // Runs this same program with two arguments, which gives the child the argument count of 3
    // that main() checks for.
    const testing::ProcessResult child = testing::RunProcess(
        {QCoreApplication::applicationFilePath().toStdString(), kForceCloseChild, path}, 30000);
    const std::string after = FileBytes(path);
    // Removed before the checks, since a failing check returns from the test at once and would
    // leave the folder behind. The bytes needed are already in memory.
    QDir(folder).removeRecursively();
    // Checked ahead of the exit code: the marker shows that the child got as far as the closing
    // window.
    QVERIFY2(child.out.find(kClosingWindowShown) != std::string::npos, child.err.c_str());
    QCOMPARE(child.exitCode, 0);
    // The child had toggled a check box before closing, so a save would have made the bytes
    // differ.
    QVERIFY(after == before);
  }

  void TheSwitchMinStartsMinimisedWithoutATray_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("minimised");
    // Together the rows ask for a single leading "-" or "/", the whole word, any letter case and
    // any place among the arguments.
    QTest::addRow("none") << QStringList{} << false;
    QTest::addRow("-min") << QStringList{"-min"} << true;
    QTest::addRow("/MIN") << QStringList{"/MIN"} << true;
    QTest::addRow("-Min after --settings") << QStringList{"--settings", "s.ini", "-Min"} << true;
    QTest::addRow("min without - or /") << QStringList{"min"} << false;
    QTest::addRow("--min") << QStringList{"--min"} << false;
    QTest::addRow("-minimal") << QStringList{"-minimal"} << false;
  }
  void TheSwitchMinStartsMinimisedWithoutATray() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, minimised);
    QVERIFY(!TrayIcon::Available());  // the offscreen platform has no tray host
    TForm1::Options options;
    options.StartMinimised = HasSwitch(arguments, u"min");
    // Built by hand instead of through Start(), which passes default options and so could not ask
    // for a minimised start.
    desktop_ = std::make_unique<DesktopCoreHost>(world_.Services());
    window_ = std::make_unique<TForm1>(*desktop_, options);
    window_->ShowAtStart();
    QTRY_COMPARE(window_->isMinimized(), minimised);
    QVERIFY(window_->isVisible());  // a window without a tray icon can always be reached
  }

  // At a first start (no size stored) the window shows every column of a scanned table, its
  // header and the captions a scan brings whole, and the top panel is as high as its
  // controls: no empty band above the list.
  void TheDefaultSizeShowsEveryColumnAndNoEmptyBand() {
    const QString captions[] = {QStringLiteral("リモコン受信テスト"),
                                QStringLiteral("あおぞらチャンネル")};
    // The captions go into the records as CP932 bytes. The result of the conversion is
    // dereferenced, so a caption here must consist of characters that this code page has.
    Start({}, {Record(4, *ToCp932(captions[0]), "Command"),
               Record(3, *ToCp932(captions[1]), "cnt?z=61035")});
    CommandListView& list = List(*window_);
    QHeaderView& header = *list.horizontalHeader();
    int columns = 0;
    for (int column = 0; column < header.count(); ++column) {
      // A column narrower than its header's size hint would cut the header text.
      QVERIFY2(header.sectionSizeHint(column) <= list.columnWidth(column),
               qPrintable(QString::number(column)));
      columns += list.columnWidth(column);
    }
    // If the widths add up to no more than the viewport, no column needs scrolling to be seen.
    QVERIFY2(columns <= list.viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(columns).arg(list.viewport()->width())));
    for (const QString& caption : captions)
      QVERIFY(list.fontMetrics().horizontalAdvance(caption) < list.columnWidth(kColumnCaption));
    TopPanel& top = Top(*window_);
    QCOMPARE(top.height(), top.layout()->sizeHint().height());
  }

  void ReadsSettingsIntoTheControlsAndCollectsThemOnClosing() {
    Settings settings;
    for (const ControlSetting& setting : kControlSettings)
      setting.Store(settings.App);
    // All the values are in place by now, because the window takes its settings at the start.
    Start(settings);
    for (const ControlSetting& setting : kControlSettings)
      QVERIFY2(setting.Shown(*window_) == QLatin1String(setting.ExpectedShown), setting.Name);
    for (const ControlSetting& setting : kControlSettings)
      setting.Change(*window_);
    // Returns after the save has been counted, so the stored settings read below are those
    // collected at this close.
    Close();
    for (const ControlSetting& setting : kControlSettings) {
      const QString saved = setting.Saved(world_.storage->stored.App);
      QVERIFY2(saved == QLatin1String(setting.ExpectedSaved),
               qPrintable(QStringLiteral("%1: %2").arg(setting.Name, saved)));
    }
  }

  void TheListsKeysDriveLearningAndFindMode_data() {
    QTest::addColumn<bool>("rowSelected");
    QTest::addColumn<bool>("findResultPending");
    QTest::addColumn<QString>(
        "steps");  // Ctrl, F (with Ctrl), f (F let go), c (Ctrl let go), leave
    QTest::addColumn<QRgb>("lamp");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<int>("trayImage");
    QTest::addColumn<bool>("learning");
    QTest::addColumn<bool>("findMode");
    // Each row states what must hold after its last step, not after the steps between.
    QTest::addRow("Ctrl held") << true << false << "Ctrl" << ToRgb(LampState::kLearningReady)
                               << "Learning Ready" << 1 << true << false;
    QTest::addRow("Ctrl let go") << true << false << "Ctrl c" << ToRgb(LampState::kIdle) << "" << 0
                                 << false << false;
    // Ctrl alone switches learning on, and F on top of it replaces learning with find mode:
    // learning ends false, findMode true.
    QTest::addRow("Ctrl held, then F") << true << false << "Ctrl F" << ToRgb(LampState::kFindReady)
                                       << "Find Ready" << 5 << false << true;
    QTest::addRow("Ctrl+F, F let go")
        << true << false << "Ctrl F f" << ToRgb(LampState::kIdle) << "" << 0 << false << false;
    // Leaving ends learning and puts the lamp out, while the status text and the tray image stay
    // as Ctrl had set them.
    QTest::addRow("Ctrl, the list left") << true << false << "Ctrl leave" << ToRgb(LampState::kIdle)
                                         << "Learning Ready" << 1 << false << false;
    // Unlike learning, find mode survives the loss of focus; the lamp alone goes back to idle.
    QTest::addRow("Ctrl+F, the list left")
        << true << false << "Ctrl F leave" << ToRgb(LampState::kIdle) << "Find Ready" << 5 << false
        << true;
    QTest::addRow("no row selected")
        << false << false << "Ctrl F" << ToRgb(LampState::kIdle) << "" << 0 << false << false;
    QTest::addRow("find result pending")
        << true << true << "Ctrl F" << ToRgb(LampState::kIdle) << "" << 0 << false << false;
  }
  void TheListsKeysDriveLearningAndFindMode() {
    QFETCH(bool, rowSelected);
    QFETCH(bool, findResultPending);
    QFETCH(QString, steps);
    QFETCH(QRgb, lamp);
    QFETCH(QString, statusText);
    QFETCH(int, trayImage);
    QFETCH(bool, learning);
    QFETCH(bool, findMode);
    Start({}, {Record(0, "T1", "cnt?d=1"), Record(0, "T2", "cnt?d=2")});
    CommandListView& list = List(*window_);
    // Real focus matters for the "leave" step, which can take the focus away only from a list that
    // has it.
    ActivateAndFocus(&list);
    // The second row, so that a target wrongly taken from the first would be noticed.
    if (rowSelected)
      list.SelectRow(1);
    // A find result not yet dismissed; the test stands in for the pass that left it.
    const_cast<ReceiveState&>(window_->Session().Modes().State()).FindResultPending =
        findResultPending;
    // "Ctrl F leave" becomes three steps. A press has no release of its own, so a key counts as
    // held until a step lets it go.
    for (const QString& step : steps.split(u' ')) {
      if (step == QLatin1String("Ctrl")) {
        QTest::keyPress(&list, Qt::Key_Control);
      } else if (step == QLatin1String("F")) {
        // The modifier is passed along because Ctrl is still down from the step before.
        QTest::keyPress(&list, Qt::Key_F, Qt::ControlModifier);
      } else if (step == QLatin1String("f")) {
        QTest::keyRelease(&list, Qt::Key_F, Qt::ControlModifier);
      } else if (step == QLatin1String("c")) {
        QTest::keyRelease(&list, Qt::Key_Control);
      } else {
        Top(*window_).AddressEdit()->setFocus();
        QTRY_VERIFY(!list.hasFocus());
      }
    }
    StatusLamp* statusLamp = Top(*window_).Status();
    QCOMPARE(statusLamp->Color().rgb(), lamp);
    QCOMPARE(statusLamp->Text(), statusText);
    QCOMPARE(window_->findChild<TrayIcon*>()->Image(), trayImage);
    const ReceiveState& state = window_->Session().Modes().State();
    // A null target means that nothing is being learned. The comparison below is by pointer: the
    // target must be the row's own record and not a copy of it.
    QCOMPARE(state.LearningTarget() != nullptr, learning);
    if (learning)
      QCOMPARE(state.LearningTarget(), window_->Session().Rows().At(1));
    QCOMPARE(state.FindMode.load(), findMode);
  }

  void SelectingARowLoadsItsDataIntoTheEditor() {
    const RemoteDataBlock learned = Signal(3);
    Start({}, {Record(0, "T1", "cnt?d=1", learned), Record(0, "T2", "cnt?d=2")});
    CommandListView& list = List(*window_);
    RemoteDataEditor& editor = Editor(*window_);
    RemoteDataGrid* grid = editor.Grid();
    ClickCell(0, kColumnCaption);
    // 15 rows of 16 cells show 240 bytes, byte k standing in row k / 16 and column k % 16.
    QCOMPARE(grid->rowCount(), 15);
    // Samples from three rows: byte 4 is in cell (0, 4), byte 17 in (1, 1) and byte 199 in (12,
    // 7). Each must read as two upper-case hex digits, padded with a zero.
    for (const int k : {4, 17, 199}) {
      QCOMPARE(grid->item(k / 16, k % 16)->text(),
               QStringLiteral("%1")
                   .arg(learned[static_cast<std::size_t>(k)], 2, 16, QChar(u'0'))
                   .toUpper());
    }
    // Cell (1, 1) is byte 1 * 16 + 1 = 17, or 0x11, and the 17 bytes before it make the 136 bits
    // in the status line.
    grid->setCurrentCell(1, 1);
    QVERIFY(editor.StatusLineText().startsWith(QStringLiteral("Address: 017 (0x11) 136 bits")));

    ClickCell(1, kColumnCaption);
    QCOMPARE(list.SelectedRow(), 1);
    QCOMPARE(editor.StatusLineText(), QString());
    QCOMPARE(grid->rowCount(), 15);
    // The last cell, byte 239. The second record was made without a signal, so nothing of the
    // first one's data may remain in the grid.
    QCOMPARE(grid->item(14, 15)->text(), QStringLiteral("00"));
  }

  void LeavingTheEditedGridStoresIntoItsOwnCommand_data() {
    QTest::addColumn<bool>("yes");
    QTest::addRow("Yes") << true;
    QTest::addRow("No") << false;
  }
  void LeavingTheEditedGridStoresIntoItsOwnCommand() {
    QFETCH(bool, yes);
    const RemoteDataBlock learned = Signal(5);
    Start({}, {Record(0, "T1", "cnt?d=1", learned), Record(0, "T2", "cnt?d=2")});
    QStringList questions;
    // Replaces the message box with an answer given on the spot, so the store or the refusal is
    // complete when the click below returns.
    Editor(*window_).SetSaveQuestion(
        [&](const QString& question, const std::function<void(bool)>& answer) {
          questions << question;
          answer(yes);
        });
    TypeA5IntoTheGridOf(0);
    RemoteDataGrid* grid = Editor(*window_).Grid();
    // Choosing another command leaves the grid: the question is about the first one.
    ClickCell(1, kColumnCaption);
    QCOMPARE(questions,
             QStringList{QStringLiteral("T1 のリモコンデータが変更されています。保存しますか？")});
    const auto first = window_->Session().Rows().CopyOf(0);
    const auto second = window_->Session().Rows().CopyOf(1);
    // Yes changes the first byte alone; after No the record must equal what was learned.
    RemoteDataBlock expected = learned;
    if (yes)
      expected[0] = 0xA5;
    QVERIFY(first->RemoteData == expected);
    // The hash has to follow the data: recomputed for the edit after Yes, still that of the
    // learned signal after No.
    QCOMPARE(first->RemoteDataHash, MD5Digest(expected.data(), expected.size()));
    // The edit must not land in the command that was clicked, which still carries the hash of
    // empty data.
    QCOMPARE(second->RemoteDataHash, std::string(EmptyDataHash));
    QCOMPARE(List(*window_).SelectedRow(), 1);
    QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("00"));
  }

  // The question stays open while the window closes, as after SIGTERM: the program ends in
  // order, and neither the record nor the saved file takes the edit.
  void ACloseWhileTheSaveQuestionIsOpenKeepsTheRecord() {
    const RemoteDataBlock learned = Signal(5);
    Start({}, {Record(0, "T1", "cnt?d=1", learned), Record(0, "T2", "cnt?d=2")});
    TypeA5IntoTheGridOf(0);
    ClickCell(1, kColumnCaption);  // returns with the question open
    // No substitute question was set in this test, so the window asks with its real message box.
    auto* question = window_->findChild<QMessageBox*>();
    QVERIFY(question);
    QTRY_VERIFY(question->isVisible());
    QCOMPARE(List(*window_).SelectedRow(), 1);

    // As the stop signal's watcher asks for it: queued to the window.
    QMetaObject::invokeMethod(window_.get(), &TForm1::RequestClose, Qt::QueuedConnection);
    QTRY_COMPARE(world_.storage->saves, 1);
    closed_ = true;
    // Checks the record in the session here and the saved one below, as either could have taken
    // the edit.
    QVERIFY(window_->Session().Rows().CopyOf(0)->RemoteData == learned);
    QCOMPARE(world_.storage->records.size(), std::size_t{2});
    QVERIFY(world_.storage->records[0]->RemoteData == learned);
  }

  // A scan that resets the table while the grid holds an edit nobody was asked about: the
  // question comes, and Yes stores into the command the scan made anew under the same
  // identity.
  void AScanResettingTheTableKeepsAnUnaskedEditAside_data() {
    QTest::addColumn<bool>("yes");
    QTest::addRow("Yes") << true;
    QTest::addRow("No") << false;
  }
  void AScanResettingTheTableKeepsAnUnaskedEditAside() {
    QFETCH(bool, yes);
    Settings settings;
    settings.App.ControlAddress = "http://127.0.0.1:1/x/";
    // The scan makes its test command again: category 4, command "Command".
    Start(settings, {Record(4, "Test", "Command"), Record(0, "T2", "cnt?d=2")});
    QStringList questions;
    std::function<void(bool)> answer;
    Editor(*window_).SetSaveQuestion([&](const QString& question, std::function<void(bool)> reply) {
      questions << question;
      // Keeps the reply for later instead of answering, so the question stays open while the scan
      // replaces the table.
      answer = std::move(reply);
    });
    TypeA5IntoTheGridOf(0);

    // The page is queued before the scan starts, so that the scan's request finds an answer.
    world_.http->Push(testing::ScriptedHttpTransport::Answer(200, "<html></html>"));
    window_->StartScan(true);
    QTRY_COMPARE(questions.size(), 1);
    QCOMPARE(questions.front(),
             QStringLiteral("Test のリモコンデータが変更されています。保存しますか？"));
    // The answer has to come after the scan is done; this is what makes it meet the new record and
    // not the one that was edited.
    QTRY_VERIFY(!window_->Session().WorkerBusy());
    answer(yes);
    const std::vector<TVelmoraCommands> records = window_->Session().Rows().CopyAll();
    // More than the two records from the start shows that the scan really filled the table.
    QVERIFY(records.size() > 2);
    // Looked up by category and command, the identity that lasts through a reset, because the
    // position in the new table may differ.
    const auto scanned = std::find_if(
        records.begin(), records.end(),
        [](const TVelmoraCommands& r) { return r.Category == 4 && r.Command == "Command"; });
    QVERIFY(scanned != records.end());
    // After No the remade record starts with 0x00: the edit has not come over.
    QCOMPARE(scanned->RemoteData[0], static_cast<std::uint8_t>(yes ? 0xA5 : 0x00));
  }

  void ADoubleClickRunsTheCommandOffTheGuiThread() {
    Settings settings;
    settings.App.ControlAddress = "http://127.0.0.1:1/x/";
    Start(settings, {Record(0, "T1", "cnt?d=1")});
    // Holds the request at the recorder, so that the worker can be observed while it is still
    // busy.
    world_.http->gate.Close();
    CommandListView& list = List(*window_);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {},
                       list.visualRect(list.model()->index(0, kColumnCaption)).center());
    // Had it run here, the double click would still be waiting at the recorder's gate.
    QTRY_COMPARE(world_.http->Threads().size(), std::size_t{1});
    QVERIFY(world_.http->Threads().front() != std::this_thread::get_id());
    QVERIFY(window_->Session().WorkerBusy());
    world_.http->gate.Open();
    QTRY_VERIFY(!window_->Session().WorkerBusy());
    // One double click must run the command once, though it is made of several mouse events.
    QCOMPARE(world_.http->Requests().size(), std::size_t{1});
    QCOMPARE(world_.http->Requests()[0].url, std::string("http://127.0.0.1:1/x/cnt?d=1"));
  }

  void InPlaceEditorsCommitIntoTheSelectedRecord_data() {
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("typed");  // Ctrl+Shift+A as it reads
    QTest::addColumn<bool>("enter");     // Enter, else the focus leaves
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("hotKey");
    QTest::addRow("memo, Enter") << 0 << int(kColumnMemo) << true << "note" << true << "note"
                                 << "cnt?d=1" << 0;
    QTest::addRow("memo, leaving") << 6 << int(kColumnMemo) << true << "note" << false << "note"
                                   << "" << 0;
    QTest::addRow("command line, leaving")
        << 6 << int(kColumnCommand) << true << "/usr/bin/true" << false << ""
        << "/usr/bin/true" << 0;
    // A hot key is stored in two forms, as text in Command and as a number in HotKey; the text
    // puts Shift first.
    QTest::addRow("hot key, leaving")
        << 7 << int(kColumnCommand) << true << "Ctrl+Shift+A" << false << ""
        << "Shift+Ctrl+A" << 0x6041;
    // In the rows that do not open an editor, the record must come out of the click as it went in.
    QTest::addRow("command of a tuner") << 0 << int(kColumnCommand) << false << "" << false << ""
                                        << "cnt?d=1" << 0;
    QTest::addRow("caption of a command line")
        << 6 << int(kColumnCaption) << false << "" << false << ""
        << "" << 0;
  }
  void InPlaceEditorsCommitIntoTheSelectedRecord() {
    QFETCH(int, category);
    QFETCH(int, column);
    QFETCH(bool, opens);
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(QString, memo);
    QFETCH(QString, command);
    QFETCH(int, hotKey);
    Start({}, {Record(0, "T0", "cnt?d=0"),
               Record(static_cast<std::uint8_t>(category), "Row", category == 0 ? "cnt?d=1" : "")});
    CommandListView& list = List(*window_);
    ActivateAndFocus(&list);
    ClickCell(1, column);
    QCOMPARE(list.SelectedRow(), 1);
    // A QPointer turns null when its widget is deleted, so the wait below can accept an editor
    // that was destroyed as well as one merely hidden.
    const QPointer<QWidget> editor = QApplication::focusWidget();
    // Without an editor the focus stays on the list itself, which is how the test tells the two
    // cases apart.
    QCOMPARE(editor != &list, opens);
    if (opens) {
      // A hot key is pressed as one chord; typing the text letter by letter would enter something
      // else.
      if (typed == QLatin1String("Ctrl+Shift+A"))
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
      else
        QTest::keyClicks(editor, typed);
      if (enter)
        QTest::keyClick(editor, Qt::Key_Return);
      else
        Top(*window_).AddressEdit()->setFocus();
      QTRY_VERIFY(!editor || !editor->isVisible());
    }
    const auto record = window_->Session().Rows().CopyOf(1);
    QCOMPARE(QString::fromStdString(record->Memo), memo);
    QCOMPARE(QString::fromStdString(record->Command), command);
    QCOMPARE(int(record->HotKey), hotKey);
    // The list must show the same command text as the record, whether or not an editor was open.
    QCOMPARE(list.model()->index(1, kColumnCommand).data().toString(), command);
  }

 private:
  // Services() has to come first, since it makes the storage that the next two lines fill. The
  // settings and records must be in that storage before the host and the window are built on it.
  void Start(const Settings& settings, std::vector<CommandPtr> records = {}) {
    PlatformServices services = world_.Services();
    world_.storage->stored = settings;
    world_.storage->records = std::move(records);
    desktop_ = std::make_unique<DesktopCoreHost>(std::move(services));
    window_ = std::make_unique<TForm1>(*desktop_, TForm1::Options{});
    window_->ShowAtStart();
    // Clicks are aimed by the geometry of the cells, so the window has to be on screen before a
    // test goes on.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }

  void Close() {
    // Counted from the current number, so the wait is for the save of this close whatever was
    // saved before.
    const int saves = world_.storage->saves;
    window_->close();
    QTRY_COMPARE(world_.storage->saves, saves + 1);
    QTRY_VERIFY(!window_->isVisible());
    // Tells cleanup() that this window has had its closing save.
    closed_ = true;
  }

  void ActivateAndFocus(QWidget* widget) {
    // A widget gets the keyboard focus only in the active window, so activation has to be complete
    // before setFocus().
    QApplication::setActiveWindow(window_.get());
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    widget->setFocus();
    QTRY_VERIFY(widget->hasFocus());
  }

  // Selects `row` and types "A5" into the first cell of its remote data, the focus staying in
  // the grid. As the keyboard types: the first key opens the cell's editor, which takes the next.
  void TypeA5IntoTheGridOf(int row) {
    ClickCell(row, kColumnCaption);
    RemoteDataGrid* grid = Editor(*window_).Grid();
    ActivateAndFocus(grid);
    // Cell (0, 0) is byte 0, the one the tests later compare with 0xA5.
    grid->setCurrentCell(0, 0);
    // The focus widget is asked for again at each key, because the first key moves the focus from
    // the grid to the cell's editor.
    for (const char key : {'A', '5'})
      QTest::keyClick(QApplication::focusWidget(), key);
  }

  // A click on a cell of the list, as the mouse gives it: it selects the row, and on a
  // selected row's editable cell opens its editor.
  void ClickCell(int row, int column) {
    CommandListView& list = List(*window_);
    const QRect cell = list.visualRect(list.model()->index(row, column));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
  }

  // Declared first and so destroyed last: the host and the window use fakes whose callbacks reach
  // back into this world.
  FakeWorld world_;
  std::unique_ptr<DesktopCoreHost> desktop_;
  std::unique_ptr<TForm1> window_;
  bool closed_ = false;
};

}  // namespace velmora

int main(int argc, char** argv) {
  // Both roles create widgets, and Qt needs the application object before the first of them.
  QApplication app(argc, argv);
  // The count is checked before argv[1] is read. Any other command line goes on to Qt Test, whose
  // result becomes the exit code and is zero when no test failed.
  if (argc == 3 && std::string_view(argv[1]) == velmora::kForceCloseChild)
    return velmora::RunForceCloseChild(argv[2]);
  velmora::MainWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
