#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "command_table/velmora_command.h"

namespace velmora {

// The command list's columns, in order.
enum CommandColumn : int {
  kColumnCategory = 0,
  kColumnMemo,
  kColumnCaption,
  kColumnCommand,
  kColumnBeforeCommand,
  kColumnSubscription,
  kColumnRemoteDataHash,
  kCommandColumnCount
};

// State images of a row.
inline constexpr int kStateImageNone = -1;
inline constexpr int kStateImageLearned = 0;
inline constexpr int kStateImageFound = 1;

// What one row of the command list shows: its column texts (code page 932), the kind icon
// (-1 for none) and the state image, with the kind and the hot key for its in-place editors.
struct CommandRow {
  std::array<std::string, kCommandColumnCount> Texts;
  int KindIcon = -1;
  int StateImage = kStateImageNone;
  int Category = 0;
  std::int32_t HotKey = 0;
};

// A record whose derived texts have not been computed yet gets them computed and stored
// first, as the list does when it shows a row.
CommandRow PresentRow(TVelmoraCommands& record);
// The same for a record whose derived texts are computed already.
CommandRow PresentRow(const TVelmoraCommands& record);

// One column's text only (the list asks cell by cell); the same rules.
std::string PresentColumn(const TVelmoraCommands& record, int column);
int PresentStateImage(const TVelmoraCommands& record);

}  // namespace velmora
