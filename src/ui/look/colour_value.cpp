#include "ui/look/colour_value.h"

#include <array>
#include <utility>

namespace velmora {
namespace {

// The desktop colour numbers and the palette roles that play their parts here.
constexpr std::array<std::pair<int, QPalette::ColorRole>, 24> kSystemColours{{
    {0, QPalette::Mid},               // scroll bar
    {1, QPalette::Dark},              // desktop
    {2, QPalette::Highlight},         // active caption
    {3, QPalette::Mid},               // inactive caption
    {4, QPalette::Window},            // menu
    {5, QPalette::Base},              // window background
    {6, QPalette::Shadow},            // window frame
    {7, QPalette::WindowText},        // menu text
    {8, QPalette::Text},              // window text
    {9, QPalette::HighlightedText},   // caption text
    {10, QPalette::Button},           // active border
    {11, QPalette::Button},           // inactive border
    {12, QPalette::Dark},             // application workspace
    {13, QPalette::Highlight},        // highlight
    {14, QPalette::HighlightedText},  // highlighted text
    {15, QPalette::Button},           // button face
    {16, QPalette::Dark},             // button shadow
    {18, QPalette::ButtonText},       // button text
    {20, QPalette::Light},            // button highlight
    {21, QPalette::Shadow},           // 3D dark shadow
    {22, QPalette::Midlight},         // 3D light
    {23, QPalette::ToolTipText},      // tool tip text
    {24, QPalette::ToolTipBase},      // tool tip background
    {26, QPalette::Link},             // hot-tracked item
}};

constexpr int kGrayText = 17;  // the text of disabled controls

}  // namespace

QColor ColorFromValue(std::int32_t value, const QPalette& palette) {
  const auto bits = static_cast<std::uint32_t>(value);
  if (value >= 0)
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
  const int index = int(bits & 0xFF);
  if (index == kGrayText)
    return palette.color(QPalette::Disabled, QPalette::Text);
  for (const auto& [number, role] : kSystemColours) {
    if (number == index)
      return palette.color(QPalette::Active, role);
  }
  return Qt::black;
}

std::int32_t ValueFromColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  return std::int32_t(rgb.red()) | (std::int32_t(rgb.green()) << 8) |
         (std::int32_t(rgb.blue()) << 16);
}

}  // namespace velmora
