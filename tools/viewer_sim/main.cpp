// velmora-viewer-sim: a viewer support window for tests and demonstrations.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "viewer_window.h"

namespace {

// This is what --help prints. Its message table describes the behaviour of ApplyMessage, and its
// protocol and output sections describe the code that serves the window, so a change there has to
// be repeated here by hand.
constexpr char kHelp[] = R"(Usage: velmora-viewer-sim [OPTION]...
A stand-in for a television viewer's support window: an X11 window of class
"TVelmoraRemoteSupport" that answers the remote control's window messages as a
viewer would and shows its state.

Options:
  --display NAME     X display to use (default: $DISPLAY)
  --name TEXT        window title, to tell several instances apart
                     (default: "Velmora Viewer Simulator")
  --no-answer        never answer a message (the sender then gives up)
  --reply-delay MS   answer each message only after MS milliseconds
  --volume N         volume at start, 0 to 100 (default 50)
  --help             show this text and exit
  --version          show the version and exit

Messages (message, wParam, lParam -> answer):
  32769  0  1   the volume (0 to 100)
  32770  n  0   moves the volume by n (signed, kept in 0 to 100) -> the volume
  32771  0  1   1 when muted, 0 when not
  32772  0  0   toggles mute -> 1 when now muted
  32773  0  1   the audio mode: 0 stereo, 1 left, 2 right
  32774  0  0   steps the audio mode 0 -> 1 -> 2 -> 0 -> the new mode
  32775  0  0   toggles full screen -> 1 when now full screen
  32777  m  0   sets the screen mode m (0 to 4; others ignored) -> the mode
  32777  0  1   the screen mode: 0 16:9, 1 16:9 letterbox, 2 16:9 window box,
                3 4:3 side cut, 4 4:3
  32778  n  0   steps the screen mode forward (back when n < 0), wrapping
Any other message changes nothing and answers 0.

Protocol: a message is a ClientMessage of type _VELMORA_REMOTE_MESSAGE, format 32,
data {message, wParam, lParam, reply window, serial}, 32-bit two's complement.
The answer is a ClientMessage of type _VELMORA_REMOTE_REPLY, format 32, data
{serial, answer}, sent to the reply window. A reply window of 0 marks a posted
message, which is carried out but not answered.

Output (stdout, one line each, flushed at once):
  window 0xID                                   once the window is shown
  msg M wparam W lparam L -> A                  a message answered with A
  msg M wparam W lparam L -> A posted           a posted message
  msg M wparam W lparam L -> A unanswered       with --no-answer
Stops on SIGINT, SIGTERM or when the window is closed; exit status 0.
)";

// Reads a whole decimal number between low and high, both included. The caller's value is written
// only on success, so a rejected text leaves the default in place.
bool ParseInt(std::string_view text, int low, int high, int& value) {
  if (text.empty()) {
    return false;
  }
  char* end = nullptr;
  // strtol needs a terminating zero, which a string_view does not promise, hence the copy.
  const std::string copy(text);
  const long parsed = std::strtol(copy.c_str(), &end, 10);
  // The end pointer must have reached the terminator: "12x" stops at the x and is refused, not
  // read as 12. A number too large for long comes back as the largest long, which the range test
  // then refuses for the limits used here.
  if (*end != '\0' || parsed < low || parsed > high) {
    return false;
  }
  value = static_cast<int>(parsed);
  return true;
}

// Reports to stderr, which leaves stdout to the lines a calling program reads, and returns 2, so
// that a wrong command line can be told from the status 1 of a display that cannot be opened.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "velmora-viewer-sim: %s\nTry 'velmora-viewer-sim --help'.\n",
               problem.c_str());
  return 2;
}

}  // namespace

// Arguments are handled strictly from left to right: the first wrong one ends the program, and
// --help or --version ends it before later arguments are looked at. A repeated option overwrites
// the earlier value.
int main(int argc, char** argv) {
  velmora::viewer_sim::ViewerOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // An option that needs a value but stands last fails its own branch because of this flag and
    // ends in the final else, whose message therefore names both causes.
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (arg == "--version") {
      std::fputs("velmora-viewer-sim " VELMORA_VERSION "\n", stdout);
      return 0;
    } else if (arg == "--no-answer") {
      options.Answer = false;
    } else if (arg == "--display" && hasValue) {
      // The increment consumes the value, so the loop does not take it for an option, even if it
      // starts with dashes.
      options.DisplayName = argv[++i];
    } else if (arg == "--name" && hasValue) {
      options.Title = argv[++i];
    } else if (arg == "--reply-delay" && hasValue) {
      if (!ParseInt(argv[++i], 0, 60000, options.ReplyDelayMs)) {
        return Usage("--reply-delay takes milliseconds from 0 to 60000");
      }
    } else if (arg == "--volume" && hasValue) {
      // This bound gives the state its 0 to 100 range from the start; the drawing of the volume
      // bar relies on it.
      if (!ParseInt(argv[++i], 0, 100, options.Initial.Volume)) {
        return Usage("--volume takes a number from 0 to 100");
      }
    } else {
      return Usage("unknown option or missing value: " + std::string(arg));
    }
  }
  return velmora::viewer_sim::RunViewerWindow(options);
}
