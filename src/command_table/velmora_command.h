#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "matching/packed_pattern.h"
#include "matching/remote_data.h"

namespace velmora {

// The digest of 240 zero bytes: a record with this hash holds no learned signal.
inline constexpr std::string_view EmptyDataHash = "cea67ffae620e6410ed0590dc6ec9b92";

// One command: what to do and which infrared signal triggers it. Texts are code page 932
// bytes. Records shared with the receive thread are read and written under the lock of the
// CommandTable that holds them.
class TVelmoraCommands {
 public:
  std::uint8_t Category = 0;
  std::uint8_t Method = 0;
  std::string Memo;
  std::string Caption;
  std::string Command;
  std::int32_t Subscription = 0;
  std::string BeforeCommandCaption;
  std::string BeforeCommand;
  RemoteDataBlock RemoteData{};
  std::string RemoteDataHash;  // derived from RemoteData, empty until computed
  std::int32_t HotKey = 0;
  bool Found = false;
  // Derived with RemoteDataHash: the bit pattern as the receive path compares it, packed. The
  // pattern as text (1920 characters, eight times the data) is not kept in every record: a
  // table of many thousand records would hold most of its memory in it. BitpatternText()
  // renders it where it is shown.
  PackedPattern PackedBits;

  std::string IdentityKey() const;
  // Takes over the kind and action fields, and the remote data when `withData` is true;
  // Memo, HotKey and Found stay. Recomputes the derived texts from the data it now holds.
  void CopyFrom(const TVelmoraCommands& source, bool withData);
  std::string RemoteDataHashText() const;
  std::string BitpatternText() const;
  // Stores RemoteDataHashText() and the packed bits.
  void UpdateDerivedTexts();
  // Replaces the remote data and recomputes what is derived from it.
  void SetRemoteData(const RemoteDataBlock& data);
  // Whether a button was learned into the record, without needing the hash computed.
  bool HasLearnedSignal() const { return !HoldsNoSignal(RemoteData); }
};

// The text whose digest is the identity key; exposed for the scan's index and for tests.
std::string IdentityKeyText(const TVelmoraCommands& command);

}  // namespace velmora
