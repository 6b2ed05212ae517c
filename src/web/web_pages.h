#pragma once

#include <string_view>

namespace velmora {

// What the program sends to the Velmora web interface and what it looks for in the answers.
// Every request is the control address (a base URL ending in "/") followed by a page text.
// The recorder simulator serves the same texts, so both sides take them from here.

// Page texts. "cnt?d=" and "cnt?bt=" are followed by a number, "cnt?z=" by the TextHash of a
// channel name, "cnt?test=" by the connection counter.
inline constexpr std::string_view kPageTuner = "cnt?d=";
inline constexpr std::string_view kPageTunerList = "cnt?d=0";
inline constexpr std::string_view kPageCurrent = "cnt?";
inline constexpr std::string_view kPageButton = "cnt?bt=";
inline constexpr std::string_view kPageChannel = "cnt?z=";
inline constexpr std::string_view kPageTest = "cnt?test=";

// Channel links point to this program-guide search site; its host name in a link's text is
// what marks the link as a channel of the tuner's page.
inline constexpr std::string_view kSearchSiteHost = "search.velmora-tv.example";

// Colours in the pages: a table cell of this colour before a tuner link marks the tuner as
// being viewed; a font tag of this colour inside a channel link marks the current channel.
inline constexpr std::string_view kViewedCellColor = "#ce9886";
inline constexpr std::string_view kCurrentChannelColor = "#d8f840";

}  // namespace velmora
