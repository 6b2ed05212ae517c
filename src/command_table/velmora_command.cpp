/*
 * Computes what is derived from a command record: the digest that identifies it, and the hash and
 * packed bits of its learned signal. The identity comes from the kind and action fields alone, so
 * learning a new signal leaves it unchanged. CopyFrom and SetRemoteData both finish with
 * UpdateDerivedTexts; code that writes RemoteData directly must call it too.
 */
#include "command_table/velmora_command.h"

#include "command_table/command_category.h"
#include "matching/bit_pattern.h"
#include "matching/md5.h"

namespace velmora {

std::string IdentityKeyText(const TVelmoraCommands& command) {
  // Fields the user edits in place never enter the key: kinds 6 and 7 are keyed by caption.
  const CommandKindTraits* traits = KindTraitsOf(command.Category);
  // A category without traits falls back to Command.
  const bool keyedByCaption = traits != nullptr && traits->KeyedByCaption;
  // For a kind keyed by Command, category 3, Command "run", Subscription 0 and an empty
  // BeforeCommand give "3run0".
  std::string text = std::to_string(command.Category);
  text += keyedByCaption ? command.Caption : command.Command;
  text += std::to_string(command.Subscription);
  text += command.BeforeCommand;
  return text;
}

std::string TVelmoraCommands::IdentityKey() const {
  return MD5Digest(IdentityKeyText(*this));
}

void TVelmoraCommands::CopyFrom(const TVelmoraCommands& source, bool withData) {
  Category = source.Category;
  Method = source.Method;
  Caption = source.Caption;
  Command = source.Command;
  Subscription = source.Subscription;
  BeforeCommandCaption = source.BeforeCommandCaption;
  BeforeCommand = source.BeforeCommand;
  if (withData)
    RemoteData = source.RemoteData;
  UpdateDerivedTexts();
}

std::string TVelmoraCommands::RemoteDataHashText() const {
  return MD5Digest(RemoteData.data(), RemoteData.size());
}

std::string TVelmoraCommands::BitpatternText() const {
  return velmora::Bitpattern(RemoteData.data(), RemoteData.size());
}

void TVelmoraCommands::UpdateDerivedTexts() {
  RemoteDataHash = RemoteDataHashText();
  PackedBits = PackedPattern::From(RemoteData);
}

void TVelmoraCommands::SetRemoteData(const RemoteDataBlock& data) {
  RemoteData = data;
  UpdateDerivedTexts();
}

}  // namespace velmora
