/*
 * Renders the recorder's state as HTML in code page 932, from shared pieces for the head, the
 * tuner cells and the links. Fixed Japanese texts are converted on the way in, while tuner and
 * channel names are inserted as stored, being in that code page already. The page functions only
 * read the model. Two more functions take a finished page and return it with a stray '>' in its
 * text or cut off in the middle of a tag.
 */
#include "recorder_pages.h"

#include <array>
#include <vector>

#include "matching/bit_pattern.h"
#include "platform/locale/cp932_codec.h"
#include "web/web_pages.h"

namespace velmora::sim {
namespace {

// Must differ from kViewedCellColor, since the cell's colour marks a viewed tuner.
constexpr std::string_view kPlainCellColor = "#f4efe6";

// Between tags only line breaks: the program's tokenizer drops them, while blanks would
// become text tokens and could be read as names.
std::string Head(std::string_view utf8Title) {
  return "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
         "charset=Shift_JIS\">\r\n<title>" +
         Utf8ToCp932(utf8Title) +
         "</title>\r\n<style>body{font-family:sans-serif;background:#fbf8f2;margin:2em}"
         "td{padding:4px 10px}a{text-decoration:none}.b a{border:1px solid #999;"
         "border-radius:4px;padding:2px 8px;margin-right:6px}</style>\r\n</head>\r\n<body>\r\n";
}

constexpr std::string_view kTail = "</body>\r\n</html>\r\n";

// Opens the cell only; the caller appends the content and the closing tag.
std::string Cell(const SimTuner& tuner) {
  return "<td bgcolor=\"" + std::string(tuner.Viewed ? kViewedCellColor : kPlainCellColor) + "\">";
}

// Each text brings its own leading space, so several can stand side by side. An idle tuner adds
// nothing to its cell, not even the line break.
std::string TunerStatus(const SimTuner& tuner) {
  std::string status;
  if (tuner.Viewed)
    status += Utf8ToCp932(" 視聴中");
  if (tuner.Recording)
    status += Utf8ToCp932(" 録画中");
  if (tuner.Still)
    status += Utf8ToCp932(" 静止画");
  return status.empty() ? std::string() : "<br>\r\n<small>" + status + "</small>";
}

// The name goes in unescaped, which is why it must hold no markup characters.
std::string TunerLink(int number, const SimTuner& tuner) {
  return "<a href=\"" + std::string(kPageTuner) + std::to_string(number) + "\">" + tuner.Name +
         "</a>";
}

}  // namespace

std::string TunerListPage(const RecorderModel& model) {
  std::string page = Head("Velmora - チューナ一覧");
  page += "<h1>" + Utf8ToCp932("チューナ一覧") + "</h1>\r\n<table>\r\n<tr>\r\n";
  for (int n = 1; n <= model.TunerCount(); ++n) {
    const SimTuner& tuner = model.Tuner(n);
    page += Cell(tuner) + TunerLink(n, tuner) + TunerStatus(tuner) + "</td>\r\n";
  }
  page += "</tr>\r\n</table>\r\n<p><a href=\"" + std::string(kPageCurrent) + "\">" +
          Utf8ToCp932("現在のチューナ") + "</a></p>\r\n";
  return page + std::string(kTail);
}

std::string TunerPage(const RecorderModel& model) {
  std::string page = Head("Velmora");
  page += "<h1>Velmora</h1>\r\n<table>\r\n<tr>\r\n";
  for (int n = 1; n <= model.TunerCount(); ++n) {
    const SimTuner& tuner = model.Tuner(n);
    page += Cell(tuner);
    // The current tuner gets no link: with three tuners and the second current, the page links to
    // 1 and 3.
    page += n == model.CurrentTuner ? "<b>" + tuner.Name + "</b>" : TunerLink(n, tuner);
    page += TunerStatus(tuner) + "</td>\r\n";
  }
  page += "</tr>\r\n</table>\r\n<p class=\"b\">\r\n";
  static constexpr std::array<std::string_view, 4> kButtons = {"電源", "録画", "停止", "静止画"};
  // Button numbers start at 1, so "k + 1" turns index 0 into button 1. The order of the labels
  // must stay that of the cases in PressButton.
  for (std::size_t k = 0; k < kButtons.size(); ++k) {
    page += "<a href=\"" + std::string(kPageButton) + std::to_string(k + 1) + "\">" +
            Utf8ToCp932(kButtons[k]) + "</a>\r\n";
  }
  page += "</p>\r\n";
  // A model without tuners still has CurrentTuner 1, and Tuner() does not check its index; the
  // channel table is then left out.
  if (model.HasTuner(model.CurrentTuner)) {
    const SimTuner& tuner = model.Tuner(model.CurrentTuner);
    page += "<h2>" + tuner.Name + "</h2>\r\n<table>\r\n";
    for (std::size_t i = 0; i < tuner.Channels.size(); ++i) {
      const SimChannel& channel = tuner.Channels[i];
      // Hashed over the stored bytes, just as TuneByHash does, so that following the link finds
      // this channel again, or an earlier one with an equal hash.
      const std::string hash = std::to_string(TextHash(channel.Name));
      page += "<tr><td><a href=\"" + std::string(kPageChannel) + hash + "\">" +
              Utf8ToCp932("選局") + "</a></td><td><a href=\"http://" +
              std::string(kSearchSiteHost) + "/guide?station=" + hash + "\">";
      // The image comes in addition to the name, inside the same link.
      if (channel.Image)
        page += "<img src=\"/_sim/logo.png\" alt=\"\" width=\"16\" height=\"16\">";
      if (i == tuner.CurrentChannel) {
        page +=
            "<font color=\"" + std::string(kCurrentChannelColor) + "\">" + channel.Name + "</font>";
      } else {
        page += channel.Name;
      }
      page += "</a></td></tr>\r\n";
    }
    page += "</table>\r\n";
  }
  // The way back to the list stands after the buttons: a "cnt?d=" link before them would read
  // as one more tuner.
  page += "<p><a href=\"" + std::string(kPageTunerList) + "\">" + Utf8ToCp932("チューナ一覧") +
          "</a></p>\r\n";
  return page + std::string(kTail);
}

std::string MessagePage(std::string_view utf8Title, std::string_view utf8Text) {
  return Head(utf8Title) + "<h1>" + Utf8ToCp932(utf8Title) + "</h1>\r\n<p>" +
         Utf8ToCp932(utf8Text) + "</p>\r\n" + std::string(kTail);
}

std::string WithStrayGreaterThan(std::string page) {
  const std::size_t body = page.find("<body>");
  // The 6 is the length of "<body>", so the paragraph becomes the first thing in the body; a page
  // without that tag gets it at the very start.
  const std::size_t at = body == std::string::npos ? 0 : body + 6;
  page.insert(at, "<p>Velmora -> " + Utf8ToCp932("録画") + "</p>\r\n");
  return page;
}

std::string CutInsideTag(std::string page) {
  std::vector<std::size_t> links;
  for (std::size_t at = page.find("<a "); at != std::string::npos; at = page.find("<a ", at + 1)) {
    links.push_back(at);
  }
  if (links.empty())
    return page + "<a href=\"";
  // Keeps the 3 characters of "<a " and drops the rest, so the page ends before any attribute.
  // With five links, index 2 is taken and two whole links remain ahead of the cut.
  page.resize(links[links.size() / 2] + 3);
  return page;
}

}  // namespace velmora::sim
