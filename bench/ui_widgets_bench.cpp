// What the desktop widgets cost the user-interface thread: log lines arriving in a burst (taken
// in by batches, against one append per line), a command's remote data loaded into the grid
// (every change of the list's selection), and a list row's kind icon drawn.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>

#include <numeric>

#include "ui/main_window/remote_data_editor.h"
#include "ui/pictures/program_pictures.h"
#include "ui/windows/log_window.h"

namespace velmora {
namespace {

QString LogLine(int i) {
  return QStringLiteral("[2026/12/15 11:42:31] BitCompare: チャンネル%1 = 99.5%% match, break.")
      .arg(i);
}

// A burst of lines handed over one by one, then taken in, in a full window.
void BM_LogBurstBatched(benchmark::State& state) {
  LogWindow log;
  log.CheckBox1()->setChecked(true);
  const int lines = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < lines; ++i) {
      log.AppendLogLine(LogLine(i));
    }
    log.Flush();
  }
  state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_LogBurstBatched)->Arg(20)->Arg(500);

// The same burst appended line by line, as a plain text box would take it.
void BM_LogBurstPerLine(benchmark::State& state) {
  QPlainTextEdit memo;
  memo.setMaximumBlockCount(LogWindow::kMaxLines);
  memo.setLineWrapMode(QPlainTextEdit::NoWrap);
  const int lines = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < lines; ++i) {
      memo.appendPlainText(LogLine(i));
    }
  }
  state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_LogBurstPerLine)->Arg(20)->Arg(500);

void BM_LoadBinaryView(benchmark::State& state) {
  RemoteDataEditor editor;
  RemoteDataBlock block{};
  std::iota(block.begin(), block.end(), std::uint8_t{0});
  for (auto _ : state) {
    editor.LoadBinaryView(block);
  }
}
BENCHMARK(BM_LoadBinaryView);

void BM_KindIconPaint(benchmark::State& state) {
  QImage row(QSize(16, 16), QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&row);
  const QIcon icon = KindImage(3);
  for (auto _ : state) {
    icon.paint(&painter, QRect(0, 0, 16, 16));
  }
}
BENCHMARK(BM_KindIconPaint);

}  // namespace
}  // namespace velmora
