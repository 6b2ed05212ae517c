/*
 * Answers the two information options with plain stdio and tells the caller whether to go on. A
 * value is the exit code to end with; nullopt means the program should start as usual. No Qt call
 * is made, so this works where no display can be opened.
 */
#include "app/desktop_information.h"

#include <cstdio>
#include <string_view>

namespace velmora {

namespace {

// Printed as it stands, line breaks included. A closing parenthesis directly followed by a double
// quote would end the literal, so the text must not contain that pair.
constexpr char kHelp[] = R"(Usage: velmora-remote [OPTION]...
Drives a Velmora television recorder with any infrared remote control: the desktop
program, with the command list, the remote data editor, the status lamps and a tray icon.

Options:
  -min, /min        start in the tray (minimised when the desktop has no tray);
                    any letter case
  --settings FILE   the settings file to use (default: velmora-remote.ini beside the
                    program when that folder is writable and no installation's, else
                    $XDG_CONFIG_HOME/velmora-remote/velmora-remote.ini)
  --demo            try the program without a receiver or a recorder: it starts
                    simulators of both, a virtual remote control and a short guide,
                    with settings in a fresh temporary folder
  --language ja|en  the language of the windows (default: Japanese under a Japanese
                    locale, as LANGUAGE, LC_ALL, LC_MESSAGES and LANG give it;
                    English under any other)
  --help            show this text and exit
  --version         show the version and exit

The program takes X11 whenever DISPLAY is set, XWayland's under a Wayland session: key
strokes, the viewer support window and the popup's place need it. Without DISPLAY it runs
on Wayland (Qt's Wayland platform, Debian's qt6-wayland) and says which of those features
are missing. QT_QPA_PLATFORM or -platform choose the window system otherwise.

One program runs per settings file: a second start on the same file brings the running
one to the front and ends (exit status 0). The tray menu and the top panel's context
menu offer "ログイン時に起動" ("Start at login"), an entry in ~/.config/autostart that starts the program
at login in the tray.
)";

}  // namespace

// The first request from the left wins: "--version --help" prints only the version, while
// "--settings --help" prints nothing, because --help is then the file name.
std::optional<int> AnswerInformationRequest(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (arg == "--version") {
      // The pieces are joined at compile time, so VELMORA_VERSION must expand to a string literal.
      std::fputs("velmora-remote " VELMORA_VERSION "\n", stdout);
      return 0;
    }
    // The value of --settings is a file name, whatever it looks like.
    if (arg == "--settings" || arg == "--language")
      ++i;
  }
  // Also reached when --settings comes last without a value: the extra step takes i past argc and
  // the loop ends.
  return std::nullopt;
}

}  // namespace velmora
