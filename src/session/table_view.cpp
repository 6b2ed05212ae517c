/*
 * Prepares a row, then builds its CommandRow inside the table's read callback; nothing comes back
 * when preparing fails.
 */
#include "session/table_view.h"

namespace velmora {

std::optional<CommandRow> TableView::Present(std::size_t row) const {
  if (!table_.PrepareToShow(row))
    return std::nullopt;
  std::optional<CommandRow> shown;
  table_.ReadRow(row, [&shown](const TVelmoraCommands& record) { shown = PresentRow(record); });
  return shown;
}

}  // namespace velmora
