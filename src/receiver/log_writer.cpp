#include "receiver/log_writer.h"

namespace velmora {

void LogWriter::Write(std::string_view message) {
  if (!sink_.Enabled())
    return;
  const std::string line = FormatLogLine(clock_.Now(), message);
  ui_.Invoke([this, &line] {
    // The box may have been unchecked while the line was on its way.
    if (sink_.Enabled())
      sink_.Append(line);
  });
}

}  // namespace velmora
