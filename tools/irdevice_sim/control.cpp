// The control lines of the simulator: buttons, faults, the terminal, and what it has seen.
#include <charconv>
#include <sstream>

#include "named_signals.h"
#include "simulator.h"

namespace velmora::irsim {
namespace {

// Keeps every word, even one starting with #; only Execute looks for a comment, and only at the
// first word of the line.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> words;
  for (std::string word; stream >> word;)
    words.push_back(word);
  return words;
}

// The whole text must be a number from 0 to highest: "12" passes, while "12x", "+5", "-1", an
// empty text and a number too large for int give no value.
std::optional<int> Count(const std::string& text, int highest) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > highest) {
    return std::nullopt;
  }
  return value;
}

// Shared by the help command and UsageText, so both list the same commands.
constexpr const char* kCommandsText =
    "  press NAME [FLIPS]   press a built-in button (see \"signals\"), optionally with FLIPS\n"
    "                       random bits inverted\n"
    "  press HEX            press a button whose 240-byte signal is HEX (up to 480 digits,\n"
    "                       spaces allowed; missing bytes are zero)\n"
    "  clear                forget the presses still waiting for an \"r\"\n"
    "  send HEX             send raw bytes to the program now\n"
    "  noise N              send N random bytes now, unasked (never Y, O, S or E), as line\n"
    "                       noise or a device that resets would\n"
    "  fault yes-to-i N     answer the next N \"i\" with \"Y\" (the program asks again)\n"
    "  fault no-start       accept \"r\" with \"Y\" but never send \"S\"\n"
    "  fault short K        send only K of the 240 data bytes, and no \"E\"\n"
    "  fault no-end         never send \"E\" after the data\n"
    "  fault late-end MS    send \"E\" MS milliseconds after the data\n"
    "  fault garbage N      send N random bytes (never Y, O, S or E) before the next answer\n"
    "  fault hangup         close the terminal in the middle of the next \"r\" or \"t\"\n"
    "  fault silent         take every byte and answer nothing (a device that is dead)\n"
    "  fault off            end every fault\n"
    "  unplug               close the terminal now (the device vanishes)\n"
    "  plug                 make a new terminal after unplug or hangup (a new path; --link\n"
    "                       follows it)\n"
    "  status               terminal, exchange state, waiting presses, counts, faults\n"
    "  last-tx              channel (1..4) and the 480 hexadecimal digits of the last \"t\"\n"
    "                       exchange that ended with \"E\", or \"none\"\n"
    "  signals              the built-in buttons\n"
    "  help                 this list\n"
    "  quit                 end the simulator\n";

}  // namespace

// Picks the command by the first word, case included, and returns the complete answer without a
// final line end. An empty answer means that the line was blank or a comment. Every other answer
// has "ok" or "error" at the start of its last line, which lets a script know where the longer
// texts of help and signals end.
std::string Simulator::Execute(const std::string& line) {
  const std::vector<std::string> words = Words(line);
  if (words.empty() || words[0][0] == '#')
    return {};
  Log("control: " + line);
  const std::string& command = words[0];
  if (command == "press")
    return ExecutePress(words);
  if (command == "fault")
    return ExecuteFault(words);
  if (command == "clear") {
    device_.ClearPresses();
    return "ok no presses waiting";
  }
  if (command == "send") {
    // The words are joined before parsing, so bytes may be typed apart: "send 53 4F" becomes
    // "534F".
    std::string hex;
    for (std::size_t i = 1; i < words.size(); ++i)
      hex += words[i];
    const auto block = ParseHexBlock(hex);
    if (!block)
      return "error send needs up to 480 hexadecimal digits (an even count)";
    // The parsed block has a fixed size, with zeros for bytes not given, so the number to send
    // comes from the digits typed: "534F" sends 2 bytes, not the whole block.
    const std::size_t count = hex.size() / 2;
    Log("-> " + HexText(block->data(), count) + " (sent by hand)");
    Send(std::vector<std::uint8_t>(block->begin(), block->begin() + static_cast<long>(count)), 0);
    return "ok sent " + std::to_string(count) + " bytes";
  }
  if (command == "noise") {
    // A missing or additional word gives no count, just as a bad number does, so all three end in
    // the same error.
    const std::optional<int> count = words.size() == 2 ? Count(words[1], 1000000) : std::nullopt;
    if (!count)
      return "error noise needs a byte count N (up to 1000000)";
    device_.SendNoise(*count);
    return "ok sent " + std::to_string(*count) + " bytes of noise";
  }
  if (command == "unplug") {
    // A negative master_ means that there is no terminal. Unplugging twice, or plugging in twice,
    // is answered with "ok", so a script can ask for a state without knowing the current one.
    if (master_ < 0)
      return "ok already unplugged";
    Unplug("unplug");
    return "ok unplugged";
  }
  if (command == "plug") {
    if (master_ >= 0)
      return "ok already plugged in at " + terminalPath_;
    Plug();
    // The path is read after Plug, since a new terminal may have a new path.
    Log("infrared device on " + terminalPath_);
    return "ok " + terminalPath_;
  }
  if (command == "status")
    return StatusText();
  if (command == "last-tx") {
    // Holds nothing until a "t" exchange has ended with "E", which is answered as "none" and not
    // as an error.
    const auto& last = device_.LastTransmission();
    if (!last)
      return "ok none";
    return "ok channel=" + std::to_string(last->channel) +
           " data=" + HexText(last->data.data(), last->data.size());
  }
  if (command == "signals") {
    std::string text;
    for (const NamedSignal& signal : NamedSignals()) {
      std::string name = signal.name;
      // Pads the name with blanks to a column of 8 so that the descriptions line up; a longer name
      // would be cut to 8 characters.
      name.resize(8, ' ');
      text += "  " + name + signal.description + "\n";
    }
    return text + "ok";
  }
  if (command == "help")
    return std::string("Control lines:\n") + kCommandsText + "ok";
  if (command == "quit") {
    // Only sets the flag, so the answer can still be returned and delivered before the simulator
    // ends.
    quit_ = true;
    return "ok bye";
  }
  return "error unknown command '" + command + "' (try help)";
}

// Works in three steps: turn the words into a signal and a label, offer the press to the samples
// FIFO if one is open, then give it to the device. Built-in names are tried first, so a name that
// could also be read as hexadecimal digits means the built-in button. Every error returns before
// the FIFO or the device has seen anything.
std::string Simulator::ExecutePress(const std::vector<std::string>& words) {
  if (words.size() < 2)
    return "error press needs NAME [FLIPS] or HEX";
  RemoteDataBlock data{};
  std::string label;
  if (const NamedSignal* signal = FindNamedSignal(words[1])) {
    // The words are press, the name and perhaps the count, so three is the most allowed.
    if (words.size() > 3)
      return "error press NAME takes at most one FLIPS count";
    int flips = 0;
    if (words.size() == 3) {
      // The limit is the number of bits in a signal, 240 * 8 = 1920.
      const auto count = Count(words[2], static_cast<int>(kBitpatternLength));
      if (!count)
        return "error FLIPS must be a count from 0 to 1920";
      flips = *count;
    }
    // The bits are flipped in this copy, so the built-in signal stays whole for the next press.
    data = signal->data;
    FlipRandomBits(data, flips, random_);
    label = signal->name + (flips > 0 ? " with " + std::to_string(flips) + " bits flipped" : "");
  } else {
    std::string hex;
    for (std::size_t i = 1; i < words.size(); ++i)
      hex += words[i];
    const auto block = ParseHexBlock(hex);
    if (!block) {
      return "error '" + words[1] +
             "' is neither a built-in button (see signals) nor up to 480 hex digits";
    }
    data = *block;
    label = "a given signal";
  }
  if (samples_.IsOpen()) {
    // The FIFO's receiver hears a built-in button as an NEC code of its own: address 0x7A and
    // the button's place in the list; a given signal as address 0x7B and its bytes' sum.
    std::uint8_t address = 0x7B;
    unsigned command = 0;
    if (const NamedSignal* signal = FindNamedSignal(words[1])) {
      address = 0x7A;
      // The distance from the start of the list is the button's place, counted from 0, so the
      // third button sends command 2. This needs FindNamedSignal to return a pointer into the same
      // list that NamedSignals gives.
      command = static_cast<unsigned>(signal - NamedSignals().data());
    } else {
      // Only the low 8 bits of the sum are sent: bytes 0xFF and 0x02 add up to 0x101 and give
      // command 0x01. Different signals can therefore share a command.
      for (const std::uint8_t byte : data)
        command += byte;
    }
    // A full FIFO costs only the FIFO its press; the device below still gets it, and the answer
    // does not change.
    if (!samples_.Press(address, static_cast<std::uint8_t>(command)))
      Log("the samples FIFO is full: press not written to it");
  }
  // The queue length before and after shows what became of the press: if it has not grown, the
  // press went out at once to a waiting "r"; otherwise it waits for the next one.
  const std::size_t waitingBefore = device_.QueuedPresses();
  device_.Press(data, label);
  if (device_.QueuedPresses() <= waitingBefore)
    return "ok sent";
  return "ok queued (" + std::to_string(device_.QueuedPresses()) + " waiting)";
}

// Each command changes one fault and leaves the others as they are, so faults add up until "fault
// off". For example, "fault short 10" followed by "fault silent" leaves both set. The answer lists
// the faults now in force.
std::string Simulator::ExecuteFault(const std::vector<std::string>& words) {
  if (words.size() < 2)
    return "error fault needs a mode (try help)";
  const std::string& mode = words[1];
  // A reference, so the assignments below change the device's own faults. Each branch checks its
  // number before it assigns, and a rejected command leaves them as they were.
  Faults& faults = device_.CurrentFaults();
  // Gives no value when the number is missing, out of range or followed by more words, so the
  // modes that take one need no separate check of the word count.
  auto number = [&words](int highest) -> std::optional<int> {
    return words.size() == 3 ? Count(words[2], highest) : std::nullopt;
  };
  const bool takesNumber =
      mode == "yes-to-i" || mode == "short" || mode == "late-end" || mode == "garbage";
  // An unknown mode followed by a number is also caught here and gets this message; without a
  // number it reaches the last branch and is reported as unknown.
  if (!takesNumber && words.size() != 2)
    return "error fault " + mode + " takes no number";
  if (mode == "yes-to-i") {
    const auto n = number(1000000);
    if (!n)
      return "error fault yes-to-i needs a count N";
    faults.yesToLed = *n;
  } else if (mode == "no-start") {
    faults.noStart = true;
  } else if (mode == "short") {
    // The limit is one below the full 240 bytes, since a complete block would not be short; 0
    // sends no data at all.
    const auto n = number(static_cast<int>(kRemoteDataSize) - 1);
    if (!n)
      return "error fault short needs a byte count K from 0 to 239";
    faults.shortBlock = *n;
  } else if (mode == "no-end") {
    faults.noEnd = true;
  } else if (mode == "late-end") {
    const auto n = number(600000);
    if (!n)
      return "error fault late-end needs milliseconds MS";
    faults.lateEndMs = *n;
  } else if (mode == "garbage") {
    const auto n = number(4096);
    if (!n)
      return "error fault garbage needs a byte count N";
    faults.garbage = *n;
  } else if (mode == "hangup") {
    faults.hangUp = true;
  } else if (mode == "silent") {
    faults.silent = true;
  } else if (mode == "off") {
    // Replaces the whole structure, so a fault added to it later is ended here too, without a
    // change to this line.
    faults = Faults{};
  } else {
    return "error unknown fault '" + mode + "' (try help)";
  }
  // Reached only after a successful change; every error has returned by then.
  device_.FaultsChanged();
  return "ok faults=" + device_.FaultsText();
}

// Changes nothing, so it can be asked for at any point of an exchange. The path appears only while
// master_ holds a terminal, the same test that plug and unplug make; otherwise the line says
// "none".
std::string Simulator::StatusText() const {
  const IrDevice::Counters& received = device_.Received();
  return "ok terminal=" + (master_ >= 0 ? terminalPath_ : std::string("none")) +
         " state=" + device_.StateName() + " queued=" + std::to_string(device_.QueuedPresses()) +
         " received=zero:" + std::to_string(received.zero) + ",i:" + std::to_string(received.led) +
         ",r:" + std::to_string(received.receive) + ",t:" + std::to_string(received.transmit) +
         ",other:" + std::to_string(received.other) + " faults=" + device_.FaultsText();
}

// The first text is made a std::string because two plain literals cannot be joined with +; the
// rest is then appended to it. The command list stands in the middle, between the description and
// the options.
std::string Simulator::UsageText() {
  return std::string(
             "Usage: velmora-irdevice-sim [--control SOCKET] [--link PATH] [--samples FIFO]\n"
             "                            [--seed N] [--quiet]\n"
             "\n"
             "Simulates the infrared receiver/transmitter of Velmora Remote on a pseudo-terminal.\n"
             "The first line on stdout is the path of the terminal (for example /dev/pts/3):\n"
             "give it to the program as its serial device (SerialDevice setting, or --device).\n"
             "\n"
             "The device answers as the real one does, at 115200 bit/s 8N1:\n"
             "  0x00       ignored\n"
             "  \"i\"        the LED flashes; answer \"O\"\n"
             "  \"r\"        answer \"Y\"; when a button is pressed: \"S\", 240 bytes, \"E\"\n"
             "  \"t\"        answer \"Y\"; channel \"1\"..\"4\": \"Y\"; 240 bytes: \"E\"\n"
             "A button press while no \"r\" is pending waits for the next \"r\" (a real device\n"
             "would drop it): this keeps scripted tests free of races.\n"
             "\n"
             "Control lines come on stdin and, with --control, on a Unix stream socket (one\n"
             "line per command; try: socat - UNIX-CONNECT:SOCKET). Each command is answered\n"
             "with a line starting with \"ok\" or \"error\" (help and signals print their text\n"
             "first); answers to stdin go to stdout. Empty lines and lines starting with #\n"
             "are ignored.\n") +
         kCommandsText +
         "\n"
         "Options:\n"
         "  --control SOCKET  also accept control lines on this Unix socket; the simulator\n"
         "                    then keeps running when stdin ends\n"
         "  --link PATH       keep a symbolic link PATH pointing at the current terminal\n"
         "                    (removed while unplugged), so the program's device path stays\n"
         "                    the same across unplug and plug\n"
         "  --samples FIFO    also be a kernel IR receiver: every press is written to the FIFO\n"
         "                    (made when missing) as the 32-bit mode2 samples of /dev/lirc*,\n"
         "                    an NEC frame (built-in buttons: address 0x7A, the button's place\n"
         "                    in \"signals\" as command); give the FIFO to --device\n"
         "  --seed N          seed of the random bit flips, garbage and noise (default: random)\n"
         "  --quiet           no log on stderr (by default every byte in and out is logged)\n"
         "  --help            this text\n"
         "  --version         the version\n"
         "\n"
         "Example:\n"
         "  velmora-irdevice-sim --link /tmp/irdevice\n"
         "  velmora-remote-cli flash-led --device /tmp/irdevice     (in another terminal)\n"
         "  press power 3                                          (typed into the simulator)\n";
}

}  // namespace velmora::irsim
