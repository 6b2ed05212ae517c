/*
 * Builds a self-contained demonstration: a temporary folder, three simulator processes and a
 * settings file that points at two of them. The constructor runs the steps in order, because the
 * settings need the recorder's address and the device's terminal, which are known only once those
 * simulators have printed their first line. Find turns a program name into a path, and Start
 * launches it and keeps the process in children_ for the destructor to stop. A failed step throws,
 * so a constructed object has all its parts.
 */
#include "app/demo_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/prctl.h>

#include <csignal>
#include <stdexcept>

#include "command_table/command_table.h"
#include "command_table/settings.h"
#include "platform/files/settings_file_storage.h"

namespace velmora {

namespace {

constexpr int kStartTimeoutMs = 10000;

}  // namespace

DemoEnvironment::DemoEnvironment(const QString& programFolder) : programFolder_(programFolder) {
  if (!folder_.isValid())
    throw std::runtime_error("cannot make a temporary folder for the demonstration");
  // The sweep on the next line matches this folder's name too, but passes over it because the
  // claim is already locked: flock refuses a second open of the same file even within one process.
  claim_ = std::make_unique<DemoFolderClaim>(QFile::encodeName(folder_.path()).toStdString());
  RemoveAbandonedDemoFolders(QFile::encodeName(QDir::tempPath()).toStdString(), kFolderPrefix);
  const QString recorder =
      Start(Find(QStringLiteral("velmora-recorder-sim"), QStringLiteral("recorder_sim")),
            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--quiet")}, true);
  // "listening on http://127.0.0.1:PORT/nobody/"
  recorderAddress_ = recorder.section(u' ', -1);
  deviceTerminal_ =
      Start(Find(QStringLiteral("velmora-irdevice-sim"), QStringLiteral("irdevice_sim")),
            {QStringLiteral("--control"), DeviceControlSocket(), QStringLiteral("--samples"),
             DeviceSamplesFifo(), QStringLiteral("--quiet")},
            true);
  Start(Find(QStringLiteral("velmora-viewer-sim"), QStringLiteral("viewer_sim")),
        {QStringLiteral("--name"), QStringLiteral("Velmora Viewer (demo)")}, false);
  WriteSettings();
}

// Every child is asked to end before the first wait, so they shut down side by side. This body
// runs before the members are destroyed, so the processes are stopped before folder_ deletes their
// files.
DemoEnvironment::~DemoEnvironment() {
  for (auto& child : children_) {
    child->terminate();
  }
  for (auto& child : children_) {
    if (!child->waitForFinished(2000)) {
      child->kill();
      child->waitForFinished(1000);
    }
  }
}

QString DemoEnvironment::RecorderStatePage() const {
  QString page = recorderAddress_;
  page.truncate(page.indexOf(u'/', QStringLiteral("http://").size()));
  return page + QStringLiteral("/_sim/state");
}

QString DemoEnvironment::Find(const QString& program, const QString& buildFolder) const {
  // Installed in the simulators' folder of the installation (out of the users' PATH) or
  // beside this program; in the build tree under tools/; else on the PATH.
  const QStringList candidates = {
      QDir(programFolder_).filePath(QStringLiteral(VELMORA_SIMULATORS_FROM_BIN "/") + program),
      QDir(programFolder_).filePath(program),
      QDir(programFolder_).filePath(QStringLiteral("../../tools/") + buildFolder + u'/' + program),
  };
  for (const QString& candidate : candidates) {
    const QFileInfo info(candidate);
    if (info.isFile() && info.isExecutable())
      return info.canonicalFilePath();
  }
  const QString onPath = QStandardPaths::findExecutable(program);
  if (onPath.isEmpty())
    throw std::runtime_error("the demonstration needs " + program.toStdString() +
                             ", which is neither installed with this program nor on the PATH");
  return onPath;
}

QString DemoEnvironment::Start(const QString& program, const QStringList& arguments,
                               bool readFirstLine) {
  auto child = std::make_unique<QProcess>();
  child->setProgram(program);
  child->setArguments(arguments);
  child->setProcessChannelMode(QProcess::SeparateChannels);
  child->setStandardErrorFile(QProcess::nullDevice());
  // A simulator ends with the program, even when the program is killed.
  child->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
  child->start();
  if (!child->waitForStarted(kStartTimeoutMs))
    throw std::runtime_error("cannot start " + program.toStdString());
  QString line;
  if (readFirstLine) {
    // Output can arrive in pieces, so this waits until a whole line is there; the timeout starts
    // anew with each piece. On a throw, child is still owned here and its destructor kills the
    // process.
    while (!child->canReadLine()) {
      if (!child->waitForReadyRead(kStartTimeoutMs))
        throw std::runtime_error(program.toStdString() + " did not say where it is");
    }
    line = QString::fromUtf8(child->readLine()).trimmed();
  }
  children_.push_back(std::move(child));
  return line;
}

void DemoEnvironment::WriteSettings() {
  Settings settings;
  settings.App.ControlAddress = recorderAddress_.toStdString();
  settings.App.SerialDevice = deviceTerminal_.toStdString();
  settings.App.EnableReceive = true;
  // Every learned channel runs, whichever tuner the recorder has current: simpler to follow.
  settings.App.TunerShare = false;
  // Left empty, so the demonstration starts without any commands.
  CommandTable table;
  SettingsFileStorage storage(SettingsPath().toStdString());
  storage.Lock("velmora-remote --demo");
  storage.Save(settings, table);
}

}  // namespace velmora
