// velmora-remote: the desktop program.
#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>

#include <exception>
#include <memory>

#include "platform/cp932_codec.h"
#include "platform/platform_services_factory.h"
#include "platform/settings_file_lock.h"
#include "platform/settings_store.h"
#include "platform/stop_signal_watcher.h"
#include "ui/command_line_switch.h"
#include "ui/main_window.h"
#include "ui/program_fonts.h"

namespace {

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
  // The window's class, and the name the desktop shows.
  QApplication::setApplicationName(QStringLiteral("Velmora Remote"));
  QApplication::setApplicationVersion(QStringLiteral("1.00α"));
  QApplication::setDesktopFileName(QStringLiteral("velmora-remote"));
  QApplication app(argc, argv);
  QApplication::setFont(velmora::TahomaFont(11));
  // The tray keeps the program when the window hides.
  QApplication::setQuitOnLastWindowClosed(false);

  velmora::TForm1::Options options;
  options.StartMinimised = velmora::HasSwitch(QApplication::arguments().mid(1), u"min");
  options.ExecutableFolder = QApplication::applicationDirPath();
  std::unique_ptr<velmora::TForm1> window;
  const std::string settingsPath = velmora::SettingsFilePath(SettingsOverride(argc, argv));
  try {
    window = std::make_unique<velmora::TForm1>(velmora::MakeSystemServices(settingsPath), options);
  } catch (const velmora::SettingsInUseError& e) {
    QMessageBox::critical(nullptr, QStringLiteral("Velmora Remote"), QString::fromUtf8(e.what()));
    return 1;
  } catch (const std::exception& e) {
    // Core errors carry code page 932 text; nothing is saved over a file that could not be read.
    QMessageBox::critical(nullptr, QStringLiteral("Velmora Remote"),
                          QString::fromStdString(velmora::Cp932ToUtf8(e.what())));
    return 1;
  }

  // SIGINT, SIGTERM and the desktop session's end close the window in order, saving.
  velmora::StopSignalWatcher stopSignals([&window] {
    QMetaObject::invokeMethod(window.get(), &velmora::TForm1::RequestClose, Qt::QueuedConnection);
  });
  QObject::connect(&app, &QGuiApplication::commitDataRequest, window.get(),
                   &velmora::TForm1::RequestClose);

  window->ShowAtStart();
  const int code = QApplication::exec();
  window.reset();
  return code;
}
