/*
 * Answers two questions about the recorder's state by fetching one page and walking its tokens.
 * ViewingCheck collects the tuner links that follow a cell in the viewed colour. CurrentDevice
 * works by elimination: it copies the tuner-selection commands out of the table, ticks off those
 * whose caption the page links, and takes the first one left as the current tuner.
 */
#include "web/recorder_queries.h"

#include <cstddef>
#include <utility>

#include "command_table/command_category.h"
#include "web/page_text.h"
#include "web/vivu_html_parser.h"
#include "web/web_pages.h"

namespace velmora {
namespace {

struct Candidate {
  CommandPtr command;
  std::string caption;  // copied under the table lock, so the page is read without it
  bool found = false;
};

// Reduces any direction to -1, 0 or 1, so a direction of 5 still moves one place.
int Sign(int value) {
  return (value > 0) - (value < 0);
}

}  // namespace

RecorderQueries::RecorderQueries(IPageFetcher& fetcher, AddressSource controlAddress,
                                 CommandTable& table)
    : fetcher_(fetcher), controlAddress_(std::move(controlAddress)), table_(table) {}

void RecorderQueries::ViewingCheck(std::vector<std::string>& list) {
  TVivuHtmlParser parser(fetcher_.GetHTML(controlAddress_() + std::string(kPageTunerList)));
  // The flag lives for the whole page: a viewed cell marks the next tuner link, however far.
  bool viewed = false;
  while (parser.Next() != tkEnd) {
    if (parser.TokenKind() != tkTag)
      continue;
    const std::string& tag = parser.TokenText();
    if (TagStartsWith(tag, "td") && Holds(tag, kViewedCellColor))
      viewed = true;
    if (IsLinkTag(tag) && viewed && Holds(tag, kPageTuner)) {
      list.push_back(TunerPageOf(tag));
      // Cleared so that one viewed cell marks one link only; the next link needs a viewed cell of
      // its own.
      viewed = false;
    }
  }
}

int RecorderQueries::CurrentDevice(CommandPtr& command, int direction) {
  command = nullptr;
  TVivuHtmlParser parser(fetcher_.GetHTML(controlAddress_() + std::string(kPageCurrent)));

  std::vector<Candidate> candidates;
  {
    auto access = table_.Lock();
    for (const CommandPtr& record : access.Records()) {
      if (record->Category == ccTunerSelect)
        candidates.push_back({record, record->Caption});
    }
  }

  // The page links every tuner but the current one; the button links end the tuner list.
  bool afterLink = false;
  // A `break` inside the switch leaves only the switch, so this flag is what ends the loop.
  for (bool reading = true; reading;) {
    switch (parser.Next()) {
      case tkEnd:
        reading = false;
        break;
      case tkTag: {
        const std::string& tag = parser.TokenText();
        if (!IsLinkTag(tag))
          break;
        if (Holds(tag, kPageTuner))
          afterLink = true;
        if (Holds(tag, kPageButton))
          reading = false;
        break;
      }
      case tkText:
        if (!afterLink)
          break;
        // No early exit: commands sharing a caption are all marked by the one link.
        for (Candidate& candidate : candidates) {
          if (candidate.caption == parser.TokenText())
            candidate.found = true;
        }
        // Only the first text after a tuner link is its caption; later texts are ignored until the
        // next such link.
        afterLink = false;
        break;
    }
  }

  std::size_t index = 0;
  while (index < candidates.size() && candidates[index].found)
    ++index;
  // Every candidate was linked, or there are none, so no current tuner can be named.
  if (index == candidates.size())
    return -1;

  const int last = static_cast<int>(candidates.size()) - 1;
  // With three candidates and index 2, direction 1 gives 3, which wraps to 0; index 0 with
  // direction -1 wraps to 2. Direction 0 selects the current tuner's own command.
  int next = static_cast<int>(index) + Sign(direction);
  if (next < 0)
    next = last;
  if (next > last)
    next = 0;
  command = candidates[static_cast<std::size_t>(next)].command;
  return static_cast<int>(index);
}

}  // namespace velmora
