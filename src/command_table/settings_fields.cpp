/*
 * Ties the keys of the settings file to the members that hold their values, and converts those
 * values to and from text. Constant tables pair each key with a notation and a member pointer, and
 * a layout joins each table to a section name. FieldValueText writes and ParseFieldValue reads;
 * both pick the conversion by the member's C++ type, not by the FieldType. SettingRef, AllSettings
 * and FindSetting cover the application and popup tables together, so a setting can be handled by
 * key without knowing which record it belongs to.
 */
#include "command_table/settings_fields.h"

#include <type_traits>

#include "command_table/hex_codec.h"
#include "command_table/ini_value.h"

namespace velmora {
namespace {

// One constructor per notation, so that a key's notation and its field's type always agree.
template <class R>
constexpr Field<R> Text(std::string_view key, std::string R::*member) {
  return {key, FieldType::kText, member};
}
// Has the same member type as Text, so the conversions below handle both alike and pass the
// password through unchanged. Only the FieldType tells them apart.
template <class R>
constexpr Field<R> Password(std::string_view key, std::string R::*member) {
  return {key, FieldType::kPassword, member};
}
template <class R>
constexpr Field<R> Integer(std::string_view key, std::int32_t R::*member) {
  return {key, FieldType::kInteger, member};
}
// For members of one byte: ParseFieldValue keeps the low 8 bits of the number it reads.
template <class R>
constexpr Field<R> LowByte(std::string_view key, std::uint8_t R::*member) {
  return {key, FieldType::kLowByte, member};
}
template <class R>
constexpr Field<R> Boolean(std::string_view key, bool R::*member) {
  return {key, FieldType::kBoolean, member};
}
template <class R>
constexpr Field<R> Real(std::string_view key, double R::*member) {
  return {key, FieldType::kReal, member};
}
// Stored like Integer and written in decimal; the separate FieldType marks the number as a colour.
template <class R>
constexpr Field<R> Colour(std::string_view key, std::int32_t R::*member) {
  return {key, FieldType::kColour, member};
}
template <class R>
constexpr Field<R> Bytes(std::string_view key, RemoteDataBlock R::*member) {
  return {key, FieldType::kBytes, member};
}

using A = AppSettings;
// The order here is the order in which AllSettings lists the settings. A new member of AppSettings
// needs a row here to be reached through the layout.
constexpr Field<A> kAppDataFields[] = {
    Text("ControlAddress", &A::ControlAddress),
    Boolean("EnableReceive", &A::EnableReceive),
    Integer("COMPort", &A::COMPort),
    Text("SerialDevice", &A::SerialDevice),
    Boolean("ResetCommands", &A::ResetCommands),
    Boolean("ExclusiveMode", &A::ExclusiveMode),
    Boolean("TunerShare", &A::TunerShare),
    Boolean("ShowPopup", &A::ShowPopup),
    Integer("MatchLength", &A::MatchLength),
    Real("MatchThreshold", &A::MatchThreshold),
    Boolean("SafeMatch", &A::SafeMatch),
    Real("SafeMatchThreshold", &A::SafeMatchThreshold),
    Integer("ResvThrough", &A::ResvThrough),
    Text("TopPanelBackground", &A::TopPanelBackground),
    Colour("TopPanelBackgroundColor", &A::TopPanelBackgroundColor),
    Text("ViewBackground", &A::ViewBackground),
    Colour("ViewBackgroundColor", &A::ViewBackgroundColor),
    Integer("Window_Width", &A::Window_Width),
    Integer("Window_Height", &A::Window_Height),
    Integer("Window_Top", &A::Window_Top),
    Integer("Window_Left", &A::Window_Left),
    Integer("BottomPanel_Height", &A::BottomPanel_Height),
    Text("AccessID", &A::AccessID),
    Password("AccessPassword", &A::AccessPassword),
};

using P = PopupSettings;
constexpr Field<P> kPopupFields[] = {
    Text("FontName", &P::FontName),
    Integer("FontSize", &P::FontSize),
    LowByte("FontStyle", &P::FontStyle),
    Colour("FontColor", &P::FontColor),
    Integer("AlphaBlendValue", &P::AlphaBlendValue),
    Boolean("AlphaBlend", &P::AlphaBlend),
};

using C = TVelmoraCommands;
// These fields belong to single commands, so AllSettings and FindSetting leave them out.
constexpr Field<C> kCommandFields[] = {
    LowByte("Category", &C::Category),
    LowByte("Method", &C::Method),
    Text("Caption", &C::Caption),
    Text("Memo", &C::Memo),
    Text("Command", &C::Command),
    Integer("Subscription", &C::Subscription),
    Text("BeforeCommandCaption", &C::BeforeCommandCaption),
    Text("BeforeCommand", &C::BeforeCommand),
    Integer("HotKey", &C::HotKey),
    Bytes("RemoteData", &C::RemoteData),
};

// A table that outgrows kMaxSectionFields stops the build here; raise the limit together with the
// table.
static_assert(std::size(kAppDataFields) <= kMaxSectionFields &&
              std::size(kPopupFields) <= kMaxSectionFields &&
              std::size(kCommandFields) <= kMaxSectionFields);

// Folds each byte without regard to double-byte characters. That is enough for FindSetting, where
// one side is a table key of ASCII characters only: a lead byte matches none of them.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (fold(a[i]) != fold(b[i]))
      return false;
  }
  return true;
}

}  // namespace

const SectionLayout<AppSettings> kAppDataLayout{"@AppData", kAppDataFields};
const SectionLayout<PopupSettings> kPopupLayout{"@Popup", kPopupFields};
const SectionLayout<TVelmoraCommands> kCommandLayout{"", kCommandFields};

template <class Record>
std::string FieldValueText(const Record& record, const Field<Record>& field) {
  // std::visit passes the member pointer in its actual type, so T is known at compile time and `if
  // constexpr` compiles just the branch that fits it. A new member type needs a branch here and in
  // ParseFieldValue, or it falls into the last one.
  return std::visit(
      [&](auto member) -> std::string {
        const auto& value = record.*member;
        using T = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return value;
        } else if constexpr (std::is_same_v<T, bool>) {
          return value ? "1" : "0";
        } else if constexpr (std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::int32_t>) {
          // An std::uint8_t is promoted to int here, so 5 gives the digit "5" and not the
          // character with code 5.
          return std::to_string(value);
        } else if constexpr (std::is_same_v<T, double>) {
          return FormatIniReal(value);
        } else {
          return HexEncode(value);
        }
      },
      field.member);
}

// Returns false for an unreadable number and leaves the member as it was, so a record that starts
// with its defaults keeps them. Texts and byte blocks are always accepted.
template <class Record>
bool ParseFieldValue(Record& record, const Field<Record>& field, std::string_view text) {
  return std::visit(
      [&](auto member) -> bool {
        auto& value = record.*member;
        using T = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::string>) {
          value = text;
        } else if constexpr (std::is_same_v<T, double>) {
          const auto number = ParseIniReal(text);
          if (!number)
            return false;
          value = *number;
        } else if constexpr (std::is_same_v<T, RemoteDataBlock>) {
          // Decoding goes into a fresh block because HexDecodeInto leaves the bytes after its
          // stopping point alone; decoding straight into the member would mix a short text with
          // the end of the old value.
          RemoteDataBlock block{};
          HexDecodeInto(text, block);
          value = block;
        } else {
          const auto number = ParseIniInteger(text);
          if (!number)
            return false;
          if constexpr (std::is_same_v<T, bool>) {
            // Every readable number other than 0 is true, "-1" and "$10" included; a word such as
            // "true" is unreadable and returns false above.
            value = *number != 0;
          } else if constexpr (std::is_same_v<T, std::uint8_t>) {
            // Larger numbers are cut, not rejected: "257" gives 1 and "-1" gives 255.
            value = static_cast<std::uint8_t>(static_cast<std::uint32_t>(*number) & 0xFFU);
          } else {
            value = *number;
          }
        }
        return true;
      },
      field.member);
}

// The template bodies are in this source file, so code in other source files links against these
// instantiations. A further record type needs a line for each of the two functions.
template std::string FieldValueText(const AppSettings&, const Field<AppSettings>&);
template std::string FieldValueText(const PopupSettings&, const Field<PopupSettings>&);
template std::string FieldValueText(const TVelmoraCommands&, const Field<TVelmoraCommands>&);
template bool ParseFieldValue(AppSettings&, const Field<AppSettings>&, std::string_view);
template bool ParseFieldValue(PopupSettings&, const Field<PopupSettings>&, std::string_view);
template bool ParseFieldValue(TVelmoraCommands&, const Field<TVelmoraCommands>&, std::string_view);

// Both alternatives are pointers to a Field with a `key`, so one generic lambda serves either
// record type.
std::string_view SettingRef::Key() const {
  return std::visit([](auto f) { return f->key; }, field);
}

FieldType SettingRef::Type() const {
  return std::visit([](auto f) { return f->type; }, field);
}

std::string SettingRef::ValueText(const Settings& settings) const {
  // The alternative held by `field` decides which half of Settings is used. Anything but an
  // application field is taken as a popup field, and std::get would throw for a third kind, so a
  // new record type needs its own branch here and in ParseValue.
  if (const auto* app = std::get_if<const Field<AppSettings>*>(&field)) {
    return FieldValueText(settings.App, **app);
  }
  return FieldValueText(settings.Popup, *std::get<const Field<PopupSettings>*>(field));
}

// Passes on the result of ParseFieldValue: on false, `settings` is unchanged.
bool SettingRef::ParseValue(Settings& settings, std::string_view text) const {
  if (const auto* app = std::get_if<const Field<AppSettings>*>(&field)) {
    return ParseFieldValue(settings.App, **app, text);
  }
  return ParseFieldValue(settings.Popup, *std::get<const Field<PopupSettings>*>(field), text);
}

std::vector<SettingRef> AllSettings() {
  std::vector<SettingRef> settings;
  // `f` must be a reference: the stored pointer then leads to the field in the constant layout,
  // which outlives the vector, and not to a copy that ends with the loop step.
  for (const auto& f : kAppDataLayout.fields)
    settings.push_back({kAppDataLayout.name, &f});
  for (const auto& f : kPopupLayout.fields)
    settings.push_back({kPopupLayout.name, &f});
  return settings;
}

std::optional<SettingRef> FindSetting(std::string_view key) {
  // Builds the whole list on each call and returns a copy of the match, which stays usable after
  // the list is gone. No key occurs in both tables, so the section is not needed; if one did, the
  // application setting would be found first.
  for (const SettingRef& setting : AllSettings()) {
    if (EqualIgnoringAsciiCase(setting.Key(), key))
      return setting;
  }
  return std::nullopt;
}

}  // namespace velmora
