#pragma once

#include <cstdint>
#include <string_view>

namespace velmora {

// The kind of a command: the value of TVelmoraCommands::Category.
enum TCommandCategory : std::uint8_t {
  ccTunerSelect = 0,
  ccControl = 1,
  ccExtendedControl = 2,
  ccChannelSelect = 3,
  ccTest = 4,
  ccMultiControl = 5,
  ccExecute = 6,
  ccHotKey = 7,
};

inline constexpr int kCategoryCount = 8;

// What the command cell of a kind holds for the user to edit in place.
enum class CommandCellEdit {
  kNone,         // the recorder's command, set by the scan
  kCommandLine,  // a program to start
  kHotKey,       // a key stroke: the cell shows its name, the record keeps its code in HotKey
};

// Everything a command kind means outside the dispatcher that carries it out, in one row per
// kind: the list, the scan, the identity key, the tuner share rule and the conflicts tool ask
// here instead of testing kinds themselves.
struct CommandKindTraits {
  std::string_view ShownAs;  // code page 932: the text of the list's first column
  int Icon;                  // index of the kind's small image in the list
  int ScanMethod;            // the Method that the command scan gives this kind
  CommandCellEdit CommandCell;
  // Bound to one tuner: with the tuner share on, a button learned into the same command of
  // several tuners runs the current tuner's only.
  bool TunerBound;
  // Keyed by its caption, since the user edits its command text in place.
  bool KeyedByCaption;
};

// Kinds 8 and above come only from a hand-edited file: null (no text, no icon, nothing to edit).
const CommandKindTraits* KindTraitsOf(int category);

}  // namespace velmora
