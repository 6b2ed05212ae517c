#pragma once

#include <functional>
#include <string>

#include "web/vivu_html_parser.h"

namespace velmora {

// Reads the channel list of a tuner's page from the parser's position to the end: a channel
// is a link holding the search-site host, followed by the channel's name as a text token; an
// "img" tag in between drops the entry; a "font" tag holding the current-channel colour inside
// the link marks the current channel. `onChannel` gets each name (bytes as received) as soon
// as it is read, so a malformed page (EVivuError, which passes through) keeps what came before.
void ReadChannelList(TVivuHtmlParser& parser,
                     const std::function<void(const std::string& name, bool current)>& onChannel);

}  // namespace velmora
