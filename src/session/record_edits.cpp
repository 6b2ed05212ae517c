#include "session/record_edits.h"

#include <utility>

namespace velmora {

void RecordEdits::SetMemo(const CommandPtr& record, std::string text) {
  table_.Modify(record, [&text](TVelmoraCommands& r) { r.Memo = std::move(text); });
}

void RecordEdits::SetCommandLine(const CommandPtr& record, std::string text) {
  table_.Modify(record, [&text](TVelmoraCommands& r) { r.Command = std::move(text); });
}

void RecordEdits::SetHotKey(const CommandPtr& record, std::int32_t hotKey, std::string name) {
  table_.Modify(record, [&](TVelmoraCommands& r) {
    r.HotKey = hotKey;
    r.Command = std::move(name);
  });
}

void RecordEdits::StoreRemoteData(const CommandPtr& record, const RemoteDataBlock& data) {
  table_.SetRemoteData(record, data);
}

}  // namespace velmora
