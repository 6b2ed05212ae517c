#pragma once

#include <string>
#include <string_view>

#include "recorder_model.h"

namespace velmora::sim {

// The pages of the simulated recorder, code page 932 HTML. They carry exactly the markers
// the program reads (tuner links "cnt?d=n" followed by the name, "#ce9886" cells for viewed
// tuners, button links "cnt?bt=k" after the tuner list, channel links to the search site with
// a "#d8f840" font around the current channel) and look tidy in a browser as well.

// "cnt?d=0": every tuner as a link, viewed ones in a "#ce9886" cell.
std::string TunerListPage(const RecorderModel& model);

// "cnt?" and "cnt?d=n": the current tuner without a link, the others as links, the four
// buttons, then the current tuner's channels.
std::string TunerPage(const RecorderModel& model);

// A short page with a heading and one line of text (UTF-8 in, code page 932 out).
std::string MessagePage(std::string_view utf8Title, std::string_view utf8Text);

// The faulty variants: a ">" in the text near the top of the page, or the page cut inside
// its middle link (so that a reader has taken some entries before it fails).
std::string WithStrayGreaterThan(std::string page);
std::string CutInsideTag(std::string page);

}  // namespace velmora::sim
