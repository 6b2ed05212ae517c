/*
 * Reads the table of button names and finds the meaning of a remote's button in it.
 * KeyNameTable::Parse turns each entry into a KeyMeaning with its row choices, read by ReadChoice,
 * and indexes its names in the form NormalKeyName gives them. MeaningOf puts a button's name
 * through the same function, so spellings that differ in case or separators meet.
 * KeyRowChoice::Fits then tells whether a row of the command table is one the meaning asks for,
 * reading tuner and channel numbers out of the row's caption.
 */
#include "remote_files/key_names.h"

#include <charconv>
#include <stdexcept>

#include "command_table/command_category.h"
#include "remote_files/key_names_data.h"

namespace velmora {
namespace {

std::string_view Trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string_view::npos)
    return {};
  const std::size_t end = text.find_last_not_of(" \t\r");
  return text.substr(start, end - start + 1);
}

// Empty parts are dropped, so a run of separators counts as one and empty text gives no parts. The
// parts are views into `text` and live no longer than it does.
std::vector<std::string_view> Split(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find_first_of(separators, start), text.size());
    if (end > start)
      parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

bool ReadNumber(std::string_view text, std::int32_t& value) {
  int base = 10;
  if (text.starts_with("0x")) {
    base = 16;
    // from_chars accepts neither a "0x" prefix nor a leading plus, so both are taken off first.
    text.remove_prefix(2);
  } else if (text.starts_with('+')) {
    text.remove_prefix(1);
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The whole text has to be a number that fits: "12x" is refused, though `value` has been set to
  // 12 by then, so callers must go by the result.
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

KeyRowChoice ReadChoice(std::string_view text) {
  const std::vector<std::string_view> words = Split(text, " ");
  // Always throws; the return type is there so that callers can write `return fail()`.
  const auto fail = [&]() -> KeyRowChoice {
    throw std::runtime_error("no such row: '" + std::string(text) + "'");
  };
  if (words.empty())
    return fail();
  const std::string_view what = words[0];
  KeyRowChoice choice;
  if (what == "step" || what == "message") {
    choice.Kind =
        what == "step" ? KeyRowChoice::ChoiceKind::kStep : KeyRowChoice::ChoiceKind::kViewerMessage;
    std::int32_t code = 0;
    if (words.size() != 3 || !ReadNumber(words[1], code) ||
        !ReadNumber(words[2], choice.Subscription))
      return fail();
    // The code is kept as spelled, since Fits compares it with the row's command as text. The
    // number read above just proves that it is one.
    choice.Code = words[1];
    return choice;
  }
  if (words.size() != 2 || !ReadNumber(words[1], choice.Number) || choice.Number < 0)
    return fail();
  if (what == "button") {
    choice.Kind = KeyRowChoice::ChoiceKind::kTunerButton;
    // "button 12" becomes "cnt?bt=12", the text Fits looks for in the row's command.
    choice.Code = "cnt?bt=" + std::to_string(choice.Number);
  } else if (what == "key") {
    choice.Kind = KeyRowChoice::ChoiceKind::kHotKey;
  } else if (what == "tuner") {
    choice.Kind = KeyRowChoice::ChoiceKind::kTunerNumber;
  } else if (what == "channel") {
    choice.Kind = KeyRowChoice::ChoiceKind::kChannelNumber;
  } else {
    return fail();
  }
  return choice;
}

// A digit at `text[i]`, ASCII or full width (code page 932: 0x82 0x4F to 0x82 0x58); its
// length in bytes goes to `length`, -1 when there is none.
int DigitAt(std::string_view text, std::size_t i, std::size_t& length) {
  const auto byte = static_cast<unsigned char>(text[i]);
  if (byte >= '0' && byte <= '9') {
    length = 1;
    return byte - '0';
  }
  if (byte == 0x82 && i + 1 < text.size()) {
    const auto trail = static_cast<unsigned char>(text[i + 1]);
    if (trail >= 0x4F && trail <= 0x58) {
      // Full-width digits run on from 0x4F, so 0x82 0x53 is 4.
      length = 2;
      return trail - 0x4F;
    }
  }
  // The first byte of a two-byte character: its second byte may look like anything.
  length = ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) ? 2 : 1;
  return -1;
}

}  // namespace

bool KeyRowChoice::Fits(const TVelmoraCommands& row) const {
  switch (Kind) {
    case ChoiceKind::kTunerButton:
      return row.Category == ccControl && row.Command == Code;
    case ChoiceKind::kStep:
      // Both parts have to agree: rows with the same command but another subscription are
      // different steps.
      return row.Category == ccMultiControl && row.Command == Code &&
             row.Subscription == Subscription;
    case ChoiceKind::kViewerMessage:
      return row.Category == ccExtendedControl && row.Command == Code &&
             row.Subscription == Subscription;
    case ChoiceKind::kHotKey:
      // The key alone: a row that presses Ctrl+Up (flags above the low byte) is no "up".
      return row.Category == ccHotKey && (row.HotKey & 0xFFFF) == Number;
    case ChoiceKind::kTunerNumber:
      return row.Category == ccTunerSelect && CaptionCarriesNumber(row.Caption, Number);
    case ChoiceKind::kChannelNumber:
      return row.Category == ccChannelSelect && CaptionCarriesNumber(row.Caption, Number);
  }
  return false;
}

std::string NormalKeyName(std::string_view name) {
  std::string lower;
  // Changes ASCII letters alone, independent of the locale, so the bytes of Japanese names stay as
  // they are.
  for (const char c : name)
    lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  std::string_view rest = lower;
  // The prefix goes before the underscores do, while it can still be recognised. A bare "key_" is
  // kept, as nothing would be left of it.
  if (rest.size() > 4 && rest.starts_with("key_"))
    rest.remove_prefix(4);
  std::string normal;
  for (const char c : rest) {
    // "KEY_VOLUME_UP" and "Volume Up" both become "volumeup". Plus and minus stay, so "Vol+" and
    // "Vol-" remain two names.
    if (c != '_' && c != ' ' && c != '.' && c != '\t')
      normal += c;
  }
  return normal;
}

bool CaptionCarriesNumber(std::string_view cp932Caption, std::int32_t number) {
  std::size_t i = 0;
  while (i < cp932Caption.size()) {
    std::size_t length = 1;
    if (DigitAt(cp932Caption, i, length) < 0) {
      // Skips whole characters: in 0x83 0x82 0x50 the last two bytes would otherwise read as a
      // full-width 1. A lead byte at the very end moves i one past the size, which the loop's test
      // allows for.
      i += length;
      continue;
    }
    // A whole run of digits, its value capped once it can only be larger than any button's.
    std::int64_t value = 0;
    int digit;
    while (i < cp932Caption.size() && (digit = DigitAt(cp932Caption, i, length)) >= 0) {
      value = std::min<std::int64_t>(value * 10 + digit, 1'000'000'000'000);
      i += length;
    }
    // Whole runs are compared, so "CH 12" carries 12 but neither 1 nor 2, and "011" carries 11.
    if (value == number)
      return true;
  }
  return false;
}

KeyNameTable KeyNameTable::Parse(std::string_view text) {
  KeyNameTable table;
  std::size_t lineNumber = 0;
  const auto addNames = [&](std::string_view names) {
    KeyMeaning& meaning = table.meanings_.back();
    for (const std::string_view name : Split(names, " \t")) {
      const std::string normal = NormalKeyName(name);
      // The index holds positions, not pointers, because meanings_ may move its elements as it
      // grows. A name repeated within one meaning is accepted; in a second meaning it is an error.
      const auto [known, added] = table.byName_.emplace(normal, table.meanings_.size() - 1);
      if (!added && known->second != table.meanings_.size() - 1) {
        throw std::runtime_error("'" + std::string(name) + "' stands in two meanings: " +
                                 table.meanings_[known->second].Name + " and " + meaning.Name);
      }
      meaning.Names.emplace_back(name);
    }
  };
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view line = rest.substr(0, end);
    // The last line may lack a newline; the limit keeps the prefix within the text.
    rest.remove_prefix(std::min(end + 1, rest.size()));
    ++lineNumber;
    try {
      if (Trimmed(line).empty() || Trimmed(line).starts_with('#'))
        continue;
      // Looks at the untrimmed line, since leading white space is what marks further names for the
      // meaning above. Blank lines are gone by now, so front() has a character to read.
      if (line.front() == ' ' || line.front() == '\t') {
        if (table.meanings_.empty())
          throw std::runtime_error("names before the first meaning");
        addNames(line);
        continue;
      }
      const std::vector<std::string_view> fields = Split(line, "\t");
      if (fields.size() != 4 || Trimmed(fields[1]).empty()) {
        throw std::runtime_error(
            "expected a meaning, its Japanese name, its rows and its names, tab-separated");
      }
      KeyMeaning meaning;
      meaning.Name = Trimmed(fields[0]);
      meaning.JapaneseName = Trimmed(fields[1]);
      // Split drops empty fields, so a meaning without rows has to say "-" to keep the count at
      // four.
      if (Trimmed(fields[2]) != "-") {
        for (const std::string_view choice : Split(fields[2], ","))
          meaning.Rows.push_back(ReadChoice(Trimmed(choice)));
      }
      // Has to come before addNames, which adds to the last meaning in the table.
      table.meanings_.push_back(std::move(meaning));
      addNames(fields[3]);
    } catch (const std::runtime_error& error) {
      throw std::runtime_error("key names, line " + std::to_string(lineNumber) + ": " +
                               error.what());
    }
  }
  return table;
}

// Gives null for an unknown name. Names of one meaning give the same pointer, which
// ProposeBindings uses to propose each meaning once; it points into this table and must not
// outlive it.
const KeyMeaning* KeyNameTable::MeaningOf(std::string_view buttonName) const {
  const auto found = byName_.find(NormalKeyName(buttonName));
  return found == byName_.end() ? nullptr : &meanings_[found->second];
}

const KeyNameTable& BuiltInKeyNames() {
  // Parsed on the first call and kept until the program ends, so pointers from MeaningOf stay
  // valid. An error in the text is thrown out of that call.
  static const KeyNameTable table = KeyNameTable::Parse(kKeyNamesText);
  return table;
}

}  // namespace velmora
