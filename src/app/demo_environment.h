#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "app/demo_folders.h"

namespace velmora {

// What `velmora-remote --demo` runs the program against: the recorder simulator on a free
// port, the infrared device simulator on a pseudo-terminal (driven through its control
// socket) and the viewer support window simulator, as child processes that end with the
// program; and a settings file of its own in a fresh temporary folder (never the user's),
// pointing at them. Folders that killed demonstrations left behind are removed by the next.
class DemoEnvironment {
 public:
  // Raises std::runtime_error (UTF-8) when a simulator cannot be found or started.
  explicit DemoEnvironment(const QString& programFolder);
  // Stops the simulators and removes the folder.
  ~DemoEnvironment();
  DemoEnvironment(const DemoEnvironment&) = delete;
  DemoEnvironment& operator=(const DemoEnvironment&) = delete;

  QString SettingsPath() const { return folder_.filePath(QStringLiteral("velmora-remote.ini")); }
  // The recorder's control address, "http://127.0.0.1:PORT/nobody/".
  const QString& RecorderAddress() const { return recorderAddress_; }
  // The recorder simulator's own page of its state.
  QString RecorderStatePage() const;
  // The device simulator's control socket: "press NAME FLIPS" presses a button.
  QString DeviceControlSocket() const { return folder_.filePath(QStringLiteral("device.sock")); }
  // The device simulator's presses as a kernel IR receiver gives them: a FIFO the receiver
  // options may name instead of the terminal, to run the demonstration on that kind.
  QString DeviceSamplesFifo() const { return folder_.filePath(QStringLiteral("ir-samples")); }
  const QString& DeviceTerminal() const { return deviceTerminal_; }

 private:
  // Starts `program` and returns the first line it prints.
  QString Start(const QString& program, const QStringList& arguments, bool readFirstLine);
  QString Find(const QString& program, const QString& buildFolder) const;
  void WriteSettings();

  // The temporary folders of demonstrations are named this and six random characters.
  static constexpr char kFolderPrefix[] = "velmora-remote-demo-";

  QString programFolder_;
  QTemporaryDir folder_{QDir::tempPath() + u'/' + QLatin1String(kFolderPrefix) +
                        QStringLiteral("XXXXXX")};
  // Held while this demonstration runs; a later one removes the folder when it is not.
  std::unique_ptr<DemoFolderClaim> claim_;
  std::vector<std::unique_ptr<QProcess>> children_;
  QString recorderAddress_;
  QString deviceTerminal_;
};

}  // namespace velmora
