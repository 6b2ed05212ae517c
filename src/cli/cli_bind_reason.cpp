#include "cli/cli_bind_reason.h"

#include "platform/locale/cp932_codec.h"

namespace velmora {
namespace {

struct ReasonWords {
  // Around the button's name and the meaning, then between the meaning and the row.
  const char* Before;
  const char* Middle;
  const char* After;
  // The row, by how it was found; a caption stands for itself.
  const char* UnnamedRow;
  const char* HotKeyRow;
  const char* TunerBefore;
  const char* TunerAfter;
  const char* ChannelBefore;
  const char* ChannelAfter;
};

// The desktop program's dialog says the same in its catalogue: keep them alike.
constexpr ReasonWords kEnglish{"\"",
                               "\" means ",
                               ": ",
                               "the row of that command",
                               "the hot key row that presses that key",
                               "the tuner whose name carries ",
                               "",
                               "the channel whose name carries ",
                               ""};
constexpr ReasonWords kJapanese{"「",
                                "」は",
                                ": ",
                                "そのコマンドの行",
                                "そのキーを押すホットキーの行",
                                "名前に ",
                                " を含むチューナ",
                                "名前に ",
                                " を含むチャンネル"};

}  // namespace

std::string BindReasonText(const BindReason& why, CliLanguage language) {
  const bool english = language == CliLanguage::kEnglish;
  const ReasonWords& words = english ? kEnglish : kJapanese;
  std::string text = words.Before + why.ButtonName + words.Middle +
                     (english ? why.Meaning : why.MeaningJapanese) + words.After;
  const std::string number = std::to_string(why.Number);
  switch (why.How) {
    case BindRowFound::kByCommand:
      return text + (why.Caption.empty() ? words.UnnamedRow : Cp932ToUtf8(why.Caption));
    case BindRowFound::kByHotKey:
      return text + words.HotKeyRow;
    case BindRowFound::kByTunerNumber:
      return text + words.TunerBefore + number + words.TunerAfter;
    case BindRowFound::kByChannelNumber:
      return text + words.ChannelBefore + number + words.ChannelAfter;
  }
  return text;
}

}  // namespace velmora
