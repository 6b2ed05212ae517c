/*
 * Lets code that reads recorder pages work on HTML built in memory. ScriptRecorder ties the pieces
 * together: it stores the result of TunerListPage and, for each tuner, that of TunerPage in the
 * fetcher under the full address. Names are inserted as they stand, without conversion or
 * escaping, so a name that holds markup changes the structure of the page.
 */
#pragma once

#include <string>
#include <vector>

#include "support/fakes/scripted_page_fetcher.h"
#include "web/web_pages.h"

namespace velmora::testing {

// A recorder described by its tuners, turned into pages shaped like the recorder's: the
// tuner list ("cnt?d=0") and one page per tuner ("cnt?d=" + number) with the other tuners'
// links, the button links and the channel list.
struct FakeTuner {
  int number;
  std::string name;  // code page 932
  std::vector<std::string> channels;
  bool viewed = false;
};

inline std::string ChannelLink(const std::string& name) {
  return "<a href=\"http://" + std::string(kSearchSiteHost) +
         "/search?ch=1\" target=\"_blank\"><font size=\"2\">" + name + "</font></a><br>\r\n";
}

inline std::string TunerListPage(const std::vector<FakeTuner>& tuners) {
  std::string page =
      "<html>\r\n<head><title>Velmora</title></head>\r\n<body>\r\n<!-- tuners > -->\r\n<table>";
  for (const FakeTuner& tuner : tuners) {
    // Only the background colour of the cell marks a viewed tuner; its link has the same form as
    // the others.
    page += tuner.viewed ? "<tr><td bgcolor=\"#ce9886\">" : "<tr><td>";
    page += "<a href=\"cnt?d=" + std::to_string(tuner.number) + "\">" + tuner.name +
            "</a></td></tr>\r\n";
  }
  return page + "</table>\r\n</body>\r\n</html>\r\n";
}

inline std::string TunerPage(const std::vector<FakeTuner>& tuners, const FakeTuner& current) {
  std::string page = "<html><body><table><tr>";
  for (const FakeTuner& tuner : tuners) {
    // The page's own tuner is bold text without a link. With tuners 1 and 2 and current tuner 2,
    // the only tuner link is cnt?d=1.
    if (tuner.number == current.number) {
      page += "<td><b>" + tuner.name + "</b></td>";
    } else {
      page +=
          "<td><a href=\"cnt?d=" + std::to_string(tuner.number) + "\">" + tuner.name + "</a></td>";
    }
  }
  page += "</tr></table>\r\n";
  // These four links correspond to the cnt?bt= commands that TunerRows expects.
  for (int k = 1; k <= 4; ++k) {
    page += "<a href=\"cnt?bt=" + std::to_string(k) + "\"><img src=\"b" + std::to_string(k) +
            ".png\"></a>";
  }
  page += "\r\n<hr>\r\n";
  for (const std::string& channel : current.channels)
    page += ChannelLink(channel);
  return page + "</body></html>\r\n";
}

inline void ScriptRecorder(ScriptedPageFetcher& fetcher, const std::string& address,
                           const std::vector<FakeTuner>& tuners) {
  fetcher.SetPage(address + "cnt?d=0", TunerListPage(tuners));
  for (const FakeTuner& tuner : tuners) {
    // A tuner numbered 0 would share the address of the list page, so numbers must differ from 0
    // and from each other.
    fetcher.SetPage(address + "cnt?d=" + std::to_string(tuner.number), TunerPage(tuners, tuner));
  }
}

}  // namespace velmora::testing
