/*
 * Describes the rows a scan should leave in a command table and copies the real rows out in the
 * same form. Rows turns the table into plain values, while TestRow, TunerRows and GlobalRows
 * supply expected blocks that Join appends in the order passed. Vectors of Row compare element by
 * element, so a comparison checks the order of the records as well as their fields.
 */
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "command_table/command_table.h"
#include "common/core_texts.h"
#include "matching/bit_pattern.h"

namespace velmora::testing {

// The fields of a record that a scan sets, for comparing a whole table at once.
struct Row {
  int category;
  int method;
  std::string caption;
  std::string command;
  int subscription;
  std::string beforeCaption;
  std::string before;
  bool operator==(const Row&) const = default;
};

// googletest finds this operator through the namespace of Row, so a failed comparison prints
// readable fields instead of raw bytes.
inline std::ostream& operator<<(std::ostream& out, const Row& r) {
  return out << '{' << r.category << ',' << r.method << ",\"" << r.caption << "\",\"" << r.command
             << "\"," << r.subscription << ",\"" << r.beforeCaption << "\",\"" << r.before << "\"}";
}

inline std::vector<Row> Rows(CommandTable& table) {
  std::vector<Row> rows;
  // The access object lives until the function returns, so every record is read while it is held.
  // The rows own their strings and don't depend on it afterwards.
  auto access = table.Lock();
  for (const CommandPtr& c : access.Records()) {
    rows.push_back({c->Category, c->Method, c->Caption, c->Command, c->Subscription,
                    c->BeforeCommandCaption, c->BeforeCommand});
  }
  return rows;
}

inline std::string S(std::string_view text) {
  return std::string(text);
}

// The records every scan registers: the test record first, the globals and slots last.
inline std::vector<Row> TestRow() {
  return {{4, 2, S(kTextReceiveTest), "Command", 0, "", ""}};
}

// The records of one tuner after its tuner record: buttons, channel steps, channels.
inline std::vector<Row> TunerRows(const std::string& name, const std::string& page,
                                  const std::vector<std::string>& channels) {
  // Each row repeats the tuner's name and page in its two before fields. Channel up and down share
  // the command 32818 and differ in caption and subscription, 1 against -1.
  std::vector<Row> rows{
      {1, 0, S(kTextPower), "cnt?bt=1", 0, name, page},
      {1, 0, S(kTextRecord), "cnt?bt=2", 0, name, page},
      {1, 0, S(kTextStop), "cnt?bt=3", 0, name, page},
      {1, 0, S(kTextStill), "cnt?bt=4", 0, name, page},
      {5, 3, S(kTextChannelUp), "32818", 1, name, page},
      {5, 3, S(kTextChannelDown), "32818", -1, name, page},
  };
  for (const std::string& channel : channels) {
    // The command is built from the hash of the name, so two channels with equal names get equal
    // commands.
    rows.push_back({3, 0, channel, "cnt?z=" + std::to_string(TextHash(channel)), 0, name, page});
  }
  return rows;
}

inline std::vector<Row> GlobalRows() {
  // These rows belong to no tuner, so both before fields stay empty. Rows with the same command
  // are told apart by subscription, as with 32777 and its values 0 to 4.
  std::vector<Row> rows{
      {5, 3, S(kTextChannelUpCurrent), "32819", 1, "", ""},
      {5, 3, S(kTextChannelDownCurrent), "32819", -1, "", ""},
      {5, 3, S(kTextTunerUp), "32828", 1, "", ""},
      {5, 3, S(kTextTunerDown), "32828", -1, "", ""},
      {2, 1, S(kTextVolumeUp), "32770", 1, "", ""},
      {2, 1, S(kTextVolumeDown), "32770", -1, "", ""},
      {2, 1, S(kTextMute), "32772", 0, "", ""},
      {2, 1, S(kTextStereoMode), "32774", 0, "", ""},
      {2, 1, S(kTextFullScreen), "32775", 0, "", ""},
      {2, 1, "16:9", "32777", 0, "", ""},
      {2, 1, S(kTextScreen169LetterBox), "32777", 1, "", ""},
      {2, 1, S(kTextScreen169SuperFrame), "32777", 2, "", ""},
      {2, 1, S(kTextScreen43SideCut), "32777", 3, "", ""},
      {2, 1, "4:3", "32777", 4, "", ""},
      {2, 1, S(kTextScreenModeStep), "32778", 0, "", ""},
      {2, 1, S(kTextWindowSelect), "32868", 0, "", ""},
  };
  for (int n = 1; n <= 10; ++n)
    rows.push_back({6, 4, S(kTextCommandLine) + std::to_string(n), "", 0, "", ""});
  for (int n = 1; n <= 10; ++n)
    rows.push_back({7, 5, S(kTextHotKey) + std::to_string(n), "", 0, "", ""});
  return rows;
}

inline std::vector<Row> Join(std::initializer_list<std::vector<Row>> parts) {
  std::vector<Row> rows;
  for (const auto& part : parts)
    rows.insert(rows.end(), part.begin(), part.end());
  return rows;
}

}  // namespace velmora::testing
