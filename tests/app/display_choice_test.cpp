// The window system the desktop program asks Qt for, and what it says when X11 is missing.
#include "app/display_choice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace velmora {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;

// One row of the table below: the environment goes in, the other two fields are what must come
// out.
struct ChoiceCase {
  const char* label;
  DesktopEnvironment environment;
  std::string platform;
  std::string refusalMentions;  // empty: no refusal
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ChoiceCase; a failure then prints the label.
void PrintTo(const ChoiceCase& c, std::ostream* out) {
  *out << c.label;
}

class ChooseDisplayTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseDisplayTest, TakesX11WheneverThereIsOne) {
  const ChoiceCase& c = GetParam();
  const DisplayChoice choice = ChooseDisplay(c.environment);
  EXPECT_EQ(choice.Platform, c.platform);
  // HasSubstr("") matches any text, so a row without a refusal needs its own check.
  if (c.refusalMentions.empty()) {
    EXPECT_THAT(choice.Refusal, IsEmpty());
  } else {
    EXPECT_THAT(choice.Refusal, HasSubstr(c.refusalMentions));
  }
}

// An empty platform stands for two outcomes: with a refusal text, no window system can be used;
// without one, the user's own choice is left to Qt. The labels become part of the test names, so
// they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Desktops, ChooseDisplayTest,
    testing::Values(
        ChoiceCase{"X11Session", {":0", "", "x11", "", false}, "xcb", ""},
        // Qt alone would take Wayland here.
        ChoiceCase{"WaylandWithXWayland", {":1", "wayland-0", "wayland", "", true}, "xcb", ""},
        ChoiceCase{"WaylandWithoutX11", {"", "wayland-0", "wayland", "", true}, "wayland", ""},
        // Qt looks for wayland-0 when WAYLAND_DISPLAY is not set.
        ChoiceCase{"WaylandSessionTypeOnly", {"", "", "wayland", "", true}, "wayland", ""},
        ChoiceCase{"WaylandWithoutX11OrQtWayland",
                   {"", "wayland-0", "wayland", "", false},
                   "",
                   "qt6-wayland"},
        ChoiceCase{"NoDesktop", {"", "", "", "", true}, "", "neither DISPLAY nor WAYLAND_DISPLAY"},
        // The user's choice stands, even one this program would not make.
        ChoiceCase{"UserChoseWayland", {":1", "wayland-0", "wayland", "wayland", true}, "", ""},
        ChoiceCase{"UserChoseOffscreen", {"", "", "", "offscreen", false}, "", ""}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

TEST(QtArgumentsTest, PutsThePlatformAfterTheProgramsName) {
  char program[] = "velmora-remote";
  char min[] = "-min";
  // Laid out as main receives it: the null pointer ends the array but is not in the count of 2.
  char* argv[] = {program, min, nullptr};
  QtArguments chosen(2, argv, "xcb");
  // Two arguments plus the inserted pair make 4, again without the closing null pointer, which is
  // checked at index 4.
  ASSERT_EQ(chosen.Count(), 4);
  EXPECT_EQ(std::string_view(chosen.Values()[0]), "velmora-remote");
  EXPECT_EQ(std::string_view(chosen.Values()[1]), "-platform");
  EXPECT_EQ(std::string_view(chosen.Values()[2]), "xcb");
  EXPECT_EQ(std::string_view(chosen.Values()[3]), "-min");
  EXPECT_EQ(chosen.Values()[4], nullptr);

  QtArguments unchanged(2, argv, "");
  ASSERT_EQ(unchanged.Count(), 2);
  // Compares addresses, not text: with no platform to add, the caller's own pointer must come
  // through.
  EXPECT_EQ(unchanged.Values()[1], min);
}

TEST(MissingFeaturesTest, NamesEachMissingFeatureOnTheLineAndInTheNotice) {
  EXPECT_THAT(MissingX11Features(true, true, true), IsEmpty());
  // Each false flag yields one feature, so three give all three names.
  const std::vector<std::string> all = MissingX11Features(false, false, false);
  ASSERT_EQ(all.size(), 3U);
  const std::string line = MissingFeaturesLine(all);
  const std::string notice = MissingFeaturesNotice(all, "", "wayland");
  for (const char* feature : {"key strokes", "viewer support window", "placing the popup"}) {
    EXPECT_THAT(line, HasSubstr(feature));
    EXPECT_THAT(notice, HasSubstr(feature));
  }
  EXPECT_THAT(notice, HasSubstr("DISPLAY is not set"));

  // X11 there but the windows on Wayland (the user's choice): only the placing is missing.
  const std::vector<std::string> placing = MissingX11Features(true, true, false);
  // Only the third flag is false here, which ties it to the placing of the popup.
  ASSERT_EQ(placing.size(), 1U);
  EXPECT_THAT(MissingFeaturesNotice(placing, ":1", "wayland"), HasSubstr("DISPLAY=:1"));
}

}  // namespace
}  // namespace velmora
