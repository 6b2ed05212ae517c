/*
 * Walks the parser's tokens with two flags, one for a channel link awaiting its name and one for
 * the current-channel colour, and passes each name found to the callback.
 */
#include "web/channel_list.h"

#include "web/page_text.h"
#include "web/web_pages.h"

namespace velmora {

void ReadChannelList(TVivuHtmlParser& parser,
                     const std::function<void(const std::string& name, bool current)>& onChannel) {
  bool link = false;
  bool current = false;
  while (parser.Next() != tkEnd) {
    const std::string& token = parser.TokenText();
    if (parser.TokenKind() == tkTag) {
      if (IsLinkTag(token) && Holds(token, kSearchSiteHost))
        link = true;
      if (TagStartsWith(token, "img"))
        link = false;
      if (link && TagStartsWith(token, "font") && Holds(token, kCurrentChannelColor)) {
        current = true;
      }
    } else if (link) {
      onChannel(token, current);
      // Clearing both flags lets only the first text after a link count as its name and keeps the
      // mark from reaching the next channel.
      link = false;
      current = false;
    }
  }
}

}  // namespace velmora
