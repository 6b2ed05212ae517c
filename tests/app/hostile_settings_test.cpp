// The desktop program started on settings files with hostile values, as a user's machine may
// hold them: each start must show its window within the screen soon and without taking the
// memory an absurd value asks for, close in order, and save values the screens allow, the
// picture settings kept.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/desktop_program.h"
#include "support/hostile_pictures.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The Xvfb server's screen.
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
// Generous on a crowded machine; a start that blocks, or a window of gigabytes, is far over.
constexpr auto kStartBound = std::chrono::seconds(20);
constexpr long kPeakMemoryBoundKb = 400 * 1024;

// What stands where a picture should: made in `folder`, its path returned.
std::string MakePictureStandIn(const std::string& kind, const std::string& folder) {
  const std::string path = folder + "/" + kind + ".png";
  if (kind == "pipe") {
    mkfifo(path.c_str(), 0600);
  } else if (kind == "folder") {
    fs::create_directory(path);
  } else if (kind == "device") {
    return "/dev/zero";
  } else if (kind == "huge-file") {
    std::ofstream(path).close();
    fs::resize_file(path, std::uintmax_t{1} << 30);  // sparse
  } else if (kind == "huge-picture") {
    std::ofstream(path, std::ios::binary) << testing::kHugePng;
  } else if (kind == "cut-off") {
    std::ofstream(path, std::ios::binary) << testing::kCutOffPng;
  }
  return path;
}

struct HostileCase {
  const char* name;
  // "Key=Value" lines of "@AppData" and of "@Popup".
  std::vector<std::string> appData;
  std::vector<std::string> popup;
  // Picture stand-ins for the panel and the watermark; empty for none.
  const char* panelPicture;
  const char* watermark;
  // A picture that cannot be decoded is reported at start; what is no picture is passed over.
  bool reported = false;
};

void PrintTo(const HostileCase& c, std::ostream* out) {
  *out << c.name;
}

const HostileCase kCases[] = {
    {"LargestSize", {"Window_Width=2147483647", "Window_Height=2147483647"}, {}, "", ""},
    {"LargestSizeAndPosition",
     {"Window_Width=2147483647", "Window_Height=2147483647", "Window_Left=2147483647",
      "Window_Top=2147483647", "BottomPanel_Height=2147483647"},
     {},
     "",
     ""},
    {"HundredThousand", {"Window_Width=100000", "Window_Height=100000"}, {}, "", ""},
    {"LargerThanTheScreenFarRight",
     {"Window_Width=6000", "Window_Height=6000", "Window_Left=5000", "Window_Top=5000"},
     {},
     "",
     ""},
    {"SavedFarOff",
     {"Window_Width=640", "Window_Height=480", "Window_Left=-8388096", "Window_Top=-8388096"},
     {},
     "",
     ""},
    {"PartlyOffTheScreen",
     {"Window_Width=700", "Window_Height=500", "Window_Left=600", "Window_Top=400"},
     {},
     "",
     ""},
    {"PipesAsPictures", {}, {}, "pipe", "pipe"},
    {"FolderAndDeviceAsPictures", {}, {}, "folder", "device"},
    {"HugeFileAndHugePicture", {}, {}, "huge-file", "huge-picture"},
    {"CutOffPictures", {}, {}, "cut-off", "cut-off", true},
    {"FontSizeZero", {}, {"FontSize=0"}, "", ""},
    {"FontSizeTenThousand", {}, {"FontSize=10000"}, "", ""},
};

// The saved file's "Key=Value" lines.
std::map<std::string, std::string> SavedValues(const std::string& path) {
  std::map<std::string, std::string> values;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    const auto equals = line.find('=');
    if (equals != std::string::npos)
      values.emplace(line.substr(0, equals), line.substr(equals + 1));
  }
  return values;
}

class HostileSettingsTest : public testing::DesktopProgramTest,
                            public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileSettingsTest, StartsWithinTheScreenAndSavesWhatTheScreensAllow) {
  const HostileCase& c = GetParam();
  fs::create_directories(PathOf("pictures"));
  std::vector<std::string> appData = c.appData;
  std::string panel;
  std::string watermark;
  if (*c.panelPicture) {
    panel = MakePictureStandIn(c.panelPicture, PathOf("pictures"));
    appData.push_back("TopPanelBackground=" + panel);
  }
  if (*c.watermark) {
    watermark = MakePictureStandIn(c.watermark, PathOf("pictures"));
    appData.push_back("ViewBackground=" + watermark);
  }
  const std::string settings = PathOf("settings/tv.ini");
  {
    std::ofstream out(settings, std::ios::binary);
    out << "[@AppData]\r\n";
    for (const std::string& line : appData)
      out << line << "\r\n";
    out << "\r\n[@Popup]\r\n";
    for (const std::string& line : c.popup)
      out << line << "\r\n";
  }

  const auto started = Clock::now();
  const auto program = Start({"--settings", settings});
  const Window window = WaitForMainWindow(kStartBound);
  ASSERT_NE(window, 0U) << "no window within the bound";
  const std::vector<int> shown = Geometry(window);
  ASSERT_EQ(shown.size(), 4U);
  EXPECT_GE(shown[0], 0);
  EXPECT_GE(shown[1], 0);
  EXPECT_LE(shown[0] + shown[2], kScreenWidth);
  EXPECT_LE(shown[1] + shown[3], kScreenHeight);
  // The message boxes of the start come with the window.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(MessageBoxes() > 0, c.reported);
  const long peak = PeakMemoryKb(program->Pid());
  EXPECT_LT(peak, kPeakMemoryBoundKb);

  EXPECT_TRUE(EndedWithZero(program->Stop()));
  const auto took = Clock::now() - started;
  EXPECT_LT(took, kStartBound + std::chrono::seconds(10));

  std::map<std::string, std::string> saved = SavedValues(settings);
  const int width = std::stoi(saved["Window_Width"]);
  const int height = std::stoi(saved["Window_Height"]);
  const int left = std::stoi(saved["Window_Left"]);
  const int top = std::stoi(saved["Window_Top"]);
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);
  EXPECT_GE(left, 0);
  EXPECT_GE(top, 0);
  EXPECT_LE(left + width, kScreenWidth);
  EXPECT_LE(top + height, kScreenHeight);
  EXPECT_EQ(saved["TopPanelBackground"], panel);
  EXPECT_EQ(saved["ViewBackground"], watermark);
  std::ostringstream figures;
  figures << c.name << ": window " << shown[2] << "x" << shown[3] << "+" << shown[0] << "+"
          << shown[1] << ", peak " << peak / 1024 << " MB, "
          << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
          << " ms from start to end";
  RecordProperty("figures", figures.str());
  std::cout << figures.str() << "\n";
}

INSTANTIATE_TEST_SUITE_P(Values, HostileSettingsTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace velmora
