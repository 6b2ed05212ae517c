// velmora-remote: the desktop program.
#include <QApplication>
#include <QLayout>
#include <QLocale>
#include <QMessageBox>
#include <QMetaObject>
#include <QScreen>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/demo_environment.h"
#include "app/desktop_information.h"
#include "app/display_choice.h"
#include "platform/files/settings_file_lock.h"
#include "platform/files/settings_store.h"
#include "platform/locale/cp932_codec.h"
#include "platform/platform_services_factory.h"
#include "platform/process/instance_socket.h"
#include "platform/process/stop_signal_watcher.h"
#include "ui/demo/demo_guide.h"
#include "ui/demo/virtual_remote.h"
#include "ui/look/program_fonts.h"
#include "ui/main_window/desktop_core_host.h"
#include "ui/main_window/main_window.h"
#include "ui/program/command_line_switch.h"
#include "ui/program/single_instance.h"
#include "ui/text/language.h"

namespace {

// How long a start waits for a program that took the settings file a moment before it to
// listen.
constexpr int kStartingProgramWaitMs = 10000;

bool AskedForDemo(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--demo")
      return true;
  }
  return false;
}

// The main window, the virtual remote and the guide of the demonstration side by side, as
// far as the screen allows (the guide's lines wrapped narrower where that makes it fit); the
// guide goes under the remote when it does not.
void PlaceSideBySide(QWidget& window, QWidget& remote, QWidget& guide) {
  constexpr int kGap = 12;
  remote.adjustSize();
  guide.adjustSize();
  const QScreen* screen = window.screen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
  const QSize main = window.frameGeometry().size();
  const int besides = area.width() - main.width() - remote.width() - 2 * kGap;
  if (guide.width() > besides && besides >= guide.minimumWidth() && guide.layout())
    guide.resize(besides, guide.layout()->totalHeightForWidth(besides));
  const int inRow = main.width() + remote.width() + guide.width() + 2 * kGap;
  const bool oneRow = inRow <= area.width();
  const int width = oneRow ? inRow : main.width() + kGap + std::max(remote.width(), guide.width());
  const int left = area.left() + std::max(0, (area.width() - width) / 2);
  const int top = area.top() + std::max(0, (area.height() - main.height()) / 2);
  window.move(left, top);
  remote.move(left + main.width() + kGap, top);
  if (oneRow) {
    guide.move(remote.x() + remote.width() + kGap, top);
  } else {
    guide.move(remote.x(), std::min(top + remote.height() + kGap, area.bottom() - guide.height()));
  }
}

// --settings FILE, as the command-line program takes it.
std::string SettingsOverride(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--settings" && i + 1 < argc)
      return argv[i + 1];
    if (arg.rfind("--settings=", 0) == 0)
      return arg.substr(11);
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto code = velmora::AnswerInformationRequest(argc, argv))
    return *code;
  // Without shared memory images: with them every frame of the status animation costs a
  // completion event from the X server, which wakes two threads for a picture of a few hundred
  // pixels. The windows are small; sending their pixels costs nothing worth that.
  if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM"))
    qputenv("QT_XCB_NO_MITSHM", "1");
  // Without a session bus, libdbus starts one for the X display at Qt's first use of D-Bus
  // (accessibility, the tray, the theme), and that bus outlives the program. A demonstration
  // leaves nothing running: it goes without one, at an address that can never be served.
  if (AskedForDemo(argc, argv) && qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus");
  const velmora::DesktopEnvironment desktop = velmora::ReadDesktopEnvironment(argc, argv);
  const velmora::DisplayChoice display = velmora::ChooseDisplay(desktop);
  if (!display.Refusal.empty()) {
    std::fprintf(stderr, "velmora-remote: %s\n", display.Refusal.c_str());
    return 1;
  }
  velmora::QtArguments qtArguments(argc, argv, display.Platform);
  // The window's class, and the name the desktop shows.
  QApplication::setApplicationName(QStringLiteral("Velmora Remote"));
  QApplication::setApplicationVersion(QStringLiteral("1.00α"));
  QApplication::setDesktopFileName(QStringLiteral("velmora-remote"));
  QApplication app(qtArguments.Count(), qtArguments.Values());
  const QStringList arguments = QApplication::arguments().mid(1);
  const velmora::LanguageSwitch languageSwitch = velmora::LanguageFromArguments(arguments);
  if (!languageSwitch.Error.isEmpty()) {
    std::fprintf(stderr, "velmora-remote: %s\n", qPrintable(languageSwitch.Error));
    return 2;
  }
  velmora::InstallLanguage(app,
                           velmora::ChooseLanguage(arguments, QLocale::system().uiLanguages()));
  QApplication::setFont(velmora::TahomaFont(11));
  // The tray keeps the program when the window hides.
  QApplication::setQuitOnLastWindowClosed(false);

  velmora::TForm1::Options options;
  options.StartMinimised = velmora::HasSwitch(arguments, u"min");
  options.ExecutableFolder = QApplication::applicationDirPath();
  std::unique_ptr<velmora::DesktopCoreHost> session;
  std::unique_ptr<velmora::TForm1> window;
  std::unique_ptr<velmora::DemoEnvironment> demo;
  std::string settingsPath;
  if (AskedForDemo(argc, argv)) {
    try {
      demo = std::make_unique<velmora::DemoEnvironment>(QApplication::applicationDirPath());
    } catch (const std::exception& e) {
      QMessageBox::critical(nullptr, QStringLiteral("Velmora Remote"), QString::fromUtf8(e.what()));
      return 1;
    }
    settingsPath = demo->SettingsPath().toStdString();
  } else {
    options.SettingsFile = SettingsOverride(argc, argv);
    settingsPath = velmora::SettingsFilePath(options.SettingsFile);
    // The program holds the file while it runs (a lock file beside it), so it writes there
    // in any case; and the instance socket is named after the folder's real path.
    velmora::MakeSettingsFolder(settingsPath);
  }
  // One program per settings file: a later start brings the running one to the front. A
  // demonstration has a settings file of its own.
  velmora::SingleInstance instance(
      QString::fromStdString(velmora::InstanceSocketPath(settingsPath)));
  if (!demo && instance.HandOver())
    return 0;
  std::vector<std::string> missingFeatures;
  try {
    velmora::PlatformServices services = velmora::MakeSystemServices(settingsPath);
    missingFeatures =
        velmora::MissingX11Features(services.Keys->IsAvailable(), services.WindowBus->IsAvailable(),
                                    !QGuiApplication::platformName().startsWith(u"wayland"));
    session = std::make_unique<velmora::DesktopCoreHost>(std::move(services));
  } catch (const velmora::SettingsInUseError& e) {
    const std::string& holder = e.Holder().Program;
    if ((holder.empty() || holder == "velmora-remote") && instance.HandOver(kStartingProgramWaitMs))
      return 0;
    QMessageBox::critical(nullptr, QStringLiteral("Velmora Remote"), QString::fromUtf8(e.what()));
    return 1;
  } catch (const std::exception& e) {
    // Core errors carry code page 932 text; nothing is saved over a file that could not be read.
    QMessageBox::critical(nullptr, QStringLiteral("Velmora Remote"),
                          QString::fromStdString(velmora::Cp932ToUtf8(e.what())));
    return 1;
  }
  window = std::make_unique<velmora::TForm1>(*session, options);

  // SIGINT, SIGTERM and the desktop session's end close the window in order, saving.
  velmora::StopSignalWatcher stopSignals([&window] {
    QMetaObject::invokeMethod(window.get(), &velmora::TForm1::RequestClose, Qt::QueuedConnection);
  });
  QObject::connect(&app, &QGuiApplication::commitDataRequest, window.get(),
                   &velmora::TForm1::RequestClose);

  instance.Listen();
  QObject::connect(&instance, &velmora::SingleInstance::FrontRequested, window.get(),
                   &velmora::TForm1::ShowMainWindow);
  window->ShowAtStart();
  if (!missingFeatures.empty())
    velmora::TellMissingFeatures(missingFeatures, desktop.Display, window.get());
  std::unique_ptr<velmora::VirtualRemote> remote;
  std::unique_ptr<velmora::DemoGuide> guide;
  if (demo) {
    // The demonstration starts with the recorder's commands in the list.
    window->StartScan(false);
    remote = std::make_unique<velmora::VirtualRemote>(demo->DeviceControlSocket());
    guide = std::make_unique<velmora::DemoGuide>(demo->RecorderStatePage());
    QObject::connect(remote.get(), &velmora::VirtualRemote::Pressed, guide.get(),
                     &velmora::DemoGuide::NotePress);
    PlaceSideBySide(*window, *remote, *guide);
    remote->show();
    guide->show();
  }
  const int code = QApplication::exec();
  guide.reset();
  remote.reset();
  window.reset();
  session.reset();
  demo.reset();
  return code;
}
