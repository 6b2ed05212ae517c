#include "cli/cli_completion.h"

#include <algorithm>
#include <charconv>
#include <ostream>

namespace velmora {
namespace {

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  while (!text.empty()) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
      break;
    text.remove_prefix(start);
    const std::size_t end = std::min(text.find(' '), text.size());
    words.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return words;
}

// A word of a synopsis without its brackets, and whether a bracket closes after it.
struct SynopsisWord {
  std::string_view text;
  bool opensGroup = false;
  bool closesGroup = false;
};

SynopsisWord Strip(std::string_view word) {
  SynopsisWord result;
  while (!word.empty() && word.front() == '[') {
    result.opensGroup = true;
    word.remove_prefix(1);
  }
  while (!word.empty() && word.back() == ']') {
    result.closesGroup = true;
    word.remove_suffix(1);
  }
  result.text = word;
  return result;
}

bool IsOption(std::string_view word) {
  return word.starts_with("--");
}

bool ParseNumber(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::string KindWord(const CompletionValue& value) {
  switch (value.kind) {
    case CompletionValue::Kind::kRow:
      return "row";
    case CompletionValue::Kind::kKey:
      return "key";
    case CompletionValue::Kind::kFile:
      return "file";
    case CompletionValue::Kind::kChoice: {
      std::string word = "choice:";
      for (std::size_t i = 0; i < value.choices.size(); ++i)
        word += (i == 0 ? "" : " ") + value.choices[i];
      return word;
    }
    case CompletionValue::Kind::kNothing:
      break;
  }
  return "nothing";
}

// A word of the script in single quotes: the synopses hold no quote, but a name with one
// must not end the quoted text.
std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

std::string OptionNames(const std::vector<CompletionOption>& options, bool valuedOnly,
                        std::string_view extra = {}) {
  std::string names;
  for (const CompletionOption& option : options) {
    if (valuedOnly && !option.takesValue)
      continue;
    names += (names.empty() ? "" : " ") + option.name;
  }
  if (!extra.empty())
    names += (names.empty() ? "" : " ") + std::string(extra);
  return names;
}

// `case $prev in --device) value=file ;; esac`, for the options that take a value.
void WriteValueCases(std::ostream& out, const std::vector<CompletionOption>& options,
                     std::string_view indent) {
  if (OptionNames(options, true).empty())
    return;
  out << indent << "case $prev in\n";
  for (const CompletionOption& option : options) {
    if (option.takesValue) {
      out << indent << "    " << option.name << ") value=" << Quoted(KindWord(option.value))
          << " ;;\n";
    }
  }
  out << indent << "esac\n";
}

// The part of the script that does not depend on the commands.
// The function that completes one kind of value, after its name: it does not depend on the
// commands.
constexpr char kValuesFunctionBody[] = R"bash(() {
    local kind=$1 cur=$2 word
    shift 2
    COMPREPLY=()
    case $kind in
        row)
            COMPREPLY=($(compgen -W "$("$@" list --tsv 2>/dev/null | cut -f1)" -- "$cur"))
            ;;
        key)
            # Keys are taken in any letter case.
            for word in $("$@" get 2>/dev/null | sed -n 's/^[^ ]* \([^=]*\)=.*/\1/p'); do
                [[ ${word,,} == "${cur,,}"* ]] && COMPREPLY+=("$word")
            done
            ;;
        file)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -f -- "$cur"))
            ;;
        choice:*)
            COMPREPLY=($(compgen -W "${kind#choice:}" -- "$cur"))
            ;;
    esac
}

)bash";

}  // namespace

CompletionValue ValueOfPlaceholder(std::string_view placeholder) {
  if (placeholder == "ROW" || placeholder == "ROWS..." || placeholder == "A" || placeholder == "B")
    return {CompletionValue::Kind::kRow, {}};
  // "lircd|irfile|pronto": one of the words.
  if (placeholder.find('|') != std::string_view::npos) {
    CompletionValue words{CompletionValue::Kind::kChoice, {}};
    for (std::size_t from = 0; from <= placeholder.size();) {
      const std::size_t bar = std::min(placeholder.find('|', from), placeholder.size());
      if (bar == from)
        return {};
      words.choices.emplace_back(placeholder.substr(from, bar - from));
      from = bar + 1;
    }
    return words;
  }
  if (placeholder == "KEY")
    return {CompletionValue::Kind::kKey, {}};
  if (placeholder == "PATH" || placeholder == "FILE")
    return {CompletionValue::Kind::kFile, {}};
  const std::size_t dash = placeholder.find('-');
  int first = 0;
  int last = 0;
  if (dash != std::string_view::npos && ParseNumber(placeholder.substr(0, dash), first) &&
      ParseNumber(placeholder.substr(dash + 1), last) && first <= last && last - first < 100) {
    CompletionValue range{CompletionValue::Kind::kChoice, {}};
    for (int n = first; n <= last; ++n)
      range.choices.push_back(std::to_string(n));
    return range;
  }
  return {};
}

CommandSyntax ParseSynopsis(std::string_view synopsis) {
  CommandSyntax syntax;
  const std::vector<std::string_view> words = Words(synopsis);
  if (words.empty())
    return syntax;
  std::size_t i = 0;
  // A global synopsis has options only; a command's begins with its name.
  if (!Strip(words[0]).opensGroup && !IsOption(words[0]))
    syntax.name = std::string(words[i++]);
  for (; i < words.size(); ++i) {
    const SynopsisWord word = Strip(words[i]);
    if (!IsOption(word.text)) {
      syntax.positionals.push_back(ValueOfPlaceholder(word.text));
      continue;
    }
    CompletionOption option{std::string(word.text), false, {}};
    if (!word.closesGroup && i + 1 < words.size()) {
      const SynopsisWord next = Strip(words[i + 1]);
      if (!next.opensGroup && !IsOption(next.text)) {
        option.takesValue = true;
        option.value = ValueOfPlaceholder(next.text);
        ++i;
      }
    }
    syntax.options.push_back(std::move(option));
  }
  return syntax;
}

void WriteBashCompletion(std::ostream& out, std::string_view program,
                         std::string_view globalSynopsis, std::span<const CliCommand> commands) {
  const CommandSyntax global = ParseSynopsis(globalSynopsis);
  std::string function = "_";
  for (const char c : program)
    function += c == '-' ? '_' : c;
  std::string commandNames;
  for (const CliCommand& command : commands)
    commandNames += (commandNames.empty() ? "" : " ") + std::string(command.name);

  out << "# bash completion of " << program
      << ": its commands and options, the rows of the command\n"
         "# table and the keys of the settings. Written when the program was built, from its "
         "own\n# command table: do not edit.\n\n"
      << "# Fills COMPREPLY with the values of one kind that begin with $2. The program and its\n"
         "# options before the command follow: rows and keys are the program's own answers.\n"
      << function << "_values" << kValuesFunctionBody;
  out << function << "() {\n"
      << "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      << "    local program=${COMP_WORDS[0]} command= value= word i=1 n=0\n"
      << "    [[ $program == \"~/\"* ]] && program=$HOME/${program#\"~/\"}\n"
      << "    local -a run=(\"$program\") positionals=()\n"
      << "    COMPREPLY=()\n"
      << "    # The options before the command; those with a value are passed on to the program.\n"
      << "    while ((i < COMP_CWORD)); do\n"
      << "        word=${COMP_WORDS[i]}\n"
      << "        case $word in\n";
  const std::string globalValued = OptionNames(global.options, true);
  if (!globalValued.empty()) {
    std::string pattern = globalValued;
    for (char& c : pattern)
      c = c == ' ' ? '|' : c;
    out << "            " << pattern << ")\n"
        << "                run+=(\"$word\" \"${COMP_WORDS[i+1]}\")\n"
        << "                ((i += 2))\n"
        << "                continue\n"
        << "                ;;\n";
  }
  out << "            -*) ((++i)); continue ;;\n"
      << "        esac\n"
      << "        command=$word\n"
      << "        ((++i))\n"
      << "        break\n"
      << "    done\n"
      << "    if [[ -z $command ]]; then\n";
  WriteValueCases(out, global.options, "        ");
  out << "        if [[ -n $value ]]; then\n"
      << "            " << function << "_values \"$value\" \"$cur\" \"${run[@]}\"\n"
      << "        elif [[ $cur == -* ]]; then\n"
      << "            COMPREPLY=($(compgen -W " << Quoted(OptionNames(global.options, false))
      << " -- \"$cur\"))\n"
      << "        else\n"
      << "            COMPREPLY=($(compgen -W " << Quoted(commandNames) << " -- \"$cur\"))\n"
      << "        fi\n"
      << "        return\n"
      << "    fi\n"
      << "    local options= valued=\n"
      << "    case $command in\n";
  for (const CliCommand& command : commands) {
    const CommandSyntax syntax = ParseSynopsis(command.synopsis);
    out << "        " << command.name << ")\n"
        << "            options=" << Quoted(OptionNames(syntax.options, false, "--help")) << "\n";
    if (const std::string valued = OptionNames(syntax.options, true); !valued.empty())
      out << "            valued=" << Quoted(valued) << "\n";
    if (!syntax.positionals.empty()) {
      out << "            positionals=(";
      for (std::size_t p = 0; p < syntax.positionals.size(); ++p)
        out << (p == 0 ? "" : " ") << Quoted(KindWord(syntax.positionals[p]));
      out << ")\n";
    }
    WriteValueCases(out, syntax.options, "            ");
    out << "            ;;\n";
  }
  out << "        *) return ;;\n"
      << "    esac\n"
      << "    if [[ -n $value ]]; then\n"
      << "        " << function << "_values \"$value\" \"$cur\" \"${run[@]}\"\n"
      << "        return\n"
      << "    fi\n"
      << "    if [[ $cur == -* ]]; then\n"
      << "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
      << "        return\n"
      << "    fi\n"
      << "    # Which argument the cursor is on: the words before it that are neither options\n"
      << "    # nor their values.\n"
      << "    while ((i < COMP_CWORD)); do\n"
      << "        word=${COMP_WORDS[i]}\n"
      << "        if [[ \" $valued \" == *\" $word \"* ]]; then\n"
      << "            ((i += 2))\n"
      << "            continue\n"
      << "        fi\n"
      << "        [[ $word == -* ]] || ((++n))\n"
      << "        ((++i))\n"
      << "    done\n"
      << "    if ((n < ${#positionals[@]})); then\n"
      << "        " << function << "_values \"${positionals[n]}\" \"$cur\" \"${run[@]}\"\n"
      << "    fi\n"
      << "}\n\n"
      << "complete -F " << function << " " << program << "\n";
}

}  // namespace velmora
