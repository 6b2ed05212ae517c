#pragma once

#include <string>
#include <vector>

#include "infrared/pulse_sample.h"

namespace velmora::corpus {

// A stream of samples as the usual tools write it: `mode2` ("pulse N" lines), `ir-ctl -r`
// ("+N -N ..." lines, "# timeout N"), or the binary samples of /dev/lirc*.
std::string WriteMode2Text(const std::vector<PulseSample>& samples);
std::string WriteIrCtlText(const std::vector<PulseSample>& samples);
std::string WriteMode2Binary(const std::vector<PulseSample>& samples);

}  // namespace velmora::corpus
