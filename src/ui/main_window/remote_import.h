#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace velmora {

class CoreSession;
struct RemoteFileOutcome;

// "リモコンを取り込む...": a remote's file (lircd.conf, a kernel keymap, an IR signals file,
// Pronto hex) read, its buttons proposed for rows by what their names mean, and the proposals
// the user keeps learned into those rows as presses of the buttons would be. The file dialog,
// errors and the preview show over `window`.
class RemoteImport final : public QObject {
  Q_OBJECT

 public:
  RemoteImport(CoreSession& session, QWidget& window);

  // Asks for a remote's file and shows its buttons proposed for rows.
  void ImportRemote();

 private:
  void ShowPreview(const QString& file, const RemoteFileOutcome& outcome);

  CoreSession& session_;
  QWidget& window_;
};

}  // namespace velmora
