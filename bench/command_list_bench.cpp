// What the command list costs the user-interface thread with 10,000 commands: one page of the
// list painted while it is scrolled from top to bottom (alone, and while another thread reads
// the table as the receive thread's matching pass does), and the model's answers for one
// page's cells without painting.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <atomic>
#include <memory>
#include <random>
#include <thread>

#include "command_table/command_category.h"
#include "command_table/command_table.h"
#include "platform/locale/cp932_codec.h"
#include "session/row_presenter.h"
#include "ui/main_window/command_list_delegate.h"
#include "ui/main_window/command_list_view.h"
#include "ui/main_window/command_table_model.h"

namespace velmora {
namespace {

constexpr int kCommands = 10000;

// A table as a scan of a large recorder leaves it: mostly channels with Japanese names, every
// other command learned.
std::unique_ptr<CommandTable> BigTable() {
  auto table = std::make_unique<CommandTable>();
  std::mt19937 random(11);
  const std::string channel = Utf8ToCp932("ＢＳ放送チャンネル");
  for (int i = 0; i < kCommands; ++i) {
    auto record = std::make_shared<TVelmoraCommands>();
    record->Category = static_cast<std::uint8_t>(i % 10 == 0 ? ccTunerSelect : ccChannelSelect);
    record->Caption = channel + std::to_string(i);
    record->Command = "cnt?z=" + std::to_string(i * 7 % 65536);
    record->Subscription = i % 10;
    if (i % 2 == 0) {
      for (auto& byte : record->RemoteData)
        byte = static_cast<std::uint8_t>(random());
    }
    record->UpdateDerivedTexts();
    table->Append(std::move(record));
  }
  return table;
}

// The list as the main window holds it, at the main window's design size.
struct List {
  std::unique_ptr<CommandTable> table = BigTable();
  TableView rows{*table};
  RecordEdits edits{*table};
  CommandTableModel model{rows, edits};
  CommandListDelegate delegate;
  CommandListView view;

  List() {
    view.setItemDelegate(&delegate);
    view.setModel(&model);
    view.setIconSize(QSize(32, 16));
    view.resize(640, 400);
    view.show();
    QCoreApplication::processEvents();
  }
};

// Reads every record's match data under the table's lock, pass after pass, until told to stop.
class MatchingReader {
 public:
  explicit MatchingReader(const CommandTable& table)
      : thread_([this, &table] {
          while (!stop_) {
            const std::vector<CommandPtr> records = table.Snapshot();
            int ones = 0;
            for (const CommandPtr& record : records) {
              const auto access = table.Read();
              ones += record->PackedBits.OnesBeforeLast;
            }
            benchmark::DoNotOptimize(ones);
          }
        }) {}
  ~MatchingReader() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// One page: scrolled by a viewport's height, then painted. Wraps to the top at the end.
void BM_ScrollPage(benchmark::State& state) {
  List list;
  std::unique_ptr<MatchingReader> reader;
  if (state.range(0) == 1)
    reader = std::make_unique<MatchingReader>(*list.table);
  QScrollBar* bar = list.view.verticalScrollBar();
  QWidget* viewport = list.view.viewport();
  QImage frame(viewport->size(), QImage::Format_ARGB32_Premultiplied);
  const int rowsPerPage = viewport->height() / list.view.verticalHeader()->defaultSectionSize();
  for (auto _ : state) {
    bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + bar->pageStep());
    QPainter painter(&frame);
    viewport->render(&painter);
  }
  state.SetItemsProcessed(state.iterations() * rowsPerPage);
  state.SetLabel(state.range(0) == 1 ? "while matching" : "alone");
}
BENCHMARK(BM_ScrollPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The model's answers for one page of cells, as the view asks for them when it paints.
void BM_PageData(benchmark::State& state) {
  List list;
  const int rows = 30;
  int first = 0;
  for (auto _ : state) {
    for (int row = first; row < first + rows; ++row) {
      for (int column = 0; column < kCommandColumnCount; ++column) {
        const QModelIndex index = list.model.index(row, column);
        benchmark::DoNotOptimize(list.model.flags(index));
        benchmark::DoNotOptimize(list.model.data(index, Qt::DisplayRole));
        if (column == kColumnCategory) {
          benchmark::DoNotOptimize(list.model.data(index, CommandTableModel::kStateImageRole));
          benchmark::DoNotOptimize(list.model.data(index, CommandTableModel::kKindIconRole));
        }
      }
    }
    first = (first + rows) % (kCommands - rows);
  }
  state.SetItemsProcessed(state.iterations() * rows * kCommandColumnCount);
}
BENCHMARK(BM_PageData)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora
