#pragma once

class QAbstractItemView;

namespace velmora {

// The environment variable that asks for ExitAfterFirstPaint when the program starts.
inline constexpr char kExitAfterFirstPaintVariable[] = "VELMORA_EXIT_AFTER_FIRST_PAINT";

// For measuring the start: once `list` has first been painted, the process ends at
// once, saving nothing, as "Force Close" does. What the start cost is then the run time of the
// whole process, taken from outside (scripts/measure-desktop-start.sh).
void ExitAfterFirstPaint(QAbstractItemView& list);

}  // namespace velmora
