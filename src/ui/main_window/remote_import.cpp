#include "ui/main_window/remote_import.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

#include <optional>
#include <string>
#include <vector>

#include "remote_files/key_binding.h"
#include "remote_files/remote_file.h"
#include "session/core_session.h"
#include "ui/dialogs/remote_import_choices.h"
#include "ui/dialogs/remote_import_dialog.h"
#include "ui/widgets/error_box.h"

namespace velmora {

struct RemoteFileOutcome {
  // Why the file could not be opened (the system's words).
  std::optional<QString> OpenError;
  // Why it is no remote's file, with the line at fault.
  std::optional<RemoteFileError> ReadError;
  RemoteImportChoices Choices;
};

RemoteImport::RemoteImport(CoreSession& session, QWidget& window)
    : QObject(&window), session_(session), window_(window) {}

void RemoteImport::ImportRemote() {
  // Opened without a nested event loop; the choice comes back as a signal.
  auto* dialog = new QFileDialog(&window_, tr("リモコンのファイルを開く"));
  dialog->setObjectName(QStringLiteral("RemoteFileDialog"));
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setNameFilters({tr("リモコンのファイル (*.conf *.lircd *.toml *.ir *.txt *.pronto)"),
                          tr("すべてのファイル (*)")});
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& file) {
    // Read and proposed on the worker: a large file must not hold up the window, and the rows
    // are taken between the worker's other jobs (a scan), all of one moment.
    session_.RunOnWorker<RemoteFileOutcome>(
        [this, file] {
          RemoteFileOutcome outcome;
          // A FIFO or a device would hold the worker until it ends, if ever.
          if (!QFileInfo(file).isFile()) {
            outcome.OpenError = tr("通常のファイルではありません");
            return outcome;
          }
          QFile input(file);
          if (!input.open(QIODevice::ReadOnly)) {
            outcome.OpenError = input.errorString();
            return outcome;
          }
          const QByteArray text = input.read(static_cast<qint64>(kLargestRemoteFile) + 1);
          if (static_cast<std::uint64_t>(text.size()) > kLargestRemoteFile) {
            outcome.OpenError =
                tr("リモコンのファイルにしては大きすぎます (16 MiB を超えています)");
            return outcome;
          }
          RemoteFileRead read = ReadRemoteFile(std::string_view(text.constData(), text.size()));
          if (!read.Ok()) {
            outcome.ReadError = read.Error;
            return outcome;
          }
          const std::vector<TVelmoraCommands> rows = session_.Rows().CopyAll();
          std::vector<CommandPtr> records;
          for (std::size_t row = 0; row < rows.size(); ++row)
            records.push_back(session_.Rows().At(row));
          const std::vector<BindProposal> proposals = ProposeBindings(read.Remote, rows);
          outcome.Choices = RemoteImportChoices(std::move(read.Remote), proposals, rows, records);
          return outcome;
        },
        [this, file](RemoteFileOutcome outcome) { ShowPreview(file, outcome); });
  });
  dialog->open();
}

void RemoteImport::ShowPreview(const QString& file, const RemoteFileOutcome& outcome) {
  const QString name = QFileInfo(file).fileName();
  if (outcome.OpenError) {
    ShowErrorBox(&window_, tr("%1 を開けません: %2").arg(file, *outcome.OpenError));
    return;
  }
  if (outcome.ReadError) {
    const QString message = QString::fromStdString(outcome.ReadError->Message);
    ShowErrorBox(&window_, outcome.ReadError->Line == 0
                               ? tr("%1 を読めません: %2").arg(file, message)
                               : tr("%1 の %2 行目を読めません: %3")
                                     .arg(file)
                                     .arg(outcome.ReadError->Line)
                                     .arg(message));
    return;
  }
  if (outcome.Choices.Lines().empty()) {
    auto* box = new QMessageBox(QMessageBox::Information, tr("リモコンの取り込み"),
                                tr("%1 のボタン (%2 個) に合う行がありません。")
                                    .arg(name)
                                    .arg(outcome.Choices.Remote().Buttons.size()),
                                QMessageBox::Ok, &window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return;
  }
  auto* preview = new RemoteImportDialog(outcome.Choices, name, &window_);
  preview->setAttribute(Qt::WA_DeleteOnClose);
  const QPointer<RemoteImportDialog> guard(preview);
  connect(preview, &RemoteImportDialog::StoreRequested, this,
          [this, guard](const std::vector<RemoteImportChoice>& choices) {
            const ImportedRemote remote = guard->Choices().Remote();
            // Converted on the worker as a press from a receiver would be.
            session_.RunOnWorker<RemoteImportBlocks>(
                [remote, choices] { return ConvertChoices(remote, choices); },
                [this, guard](RemoteImportBlocks converted) {
                  // Cancelled meanwhile: nothing is stored.
                  if (!guard || !guard->isVisible())
                    return;
                  if (converted.Refused.empty()) {
                    for (const RemoteImportBlocks::Learned& learned : converted.Blocks)
                      session_.Modes().LearnSignal(learned.Record, learned.Block);
                  }
                  guard->StoreFinished(converted.Refused);
                });
          });
  preview->open();
}

}  // namespace velmora
