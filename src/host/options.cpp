// The console host's option table and the parser that reads the command line by it.
#include "options.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// One option: its name ("-e", "--lang"), the name of its value in the help ("" when it takes
// none), its help line, and what it does; Apply answers false for a value it refuses.
struct tOption {
    std::string_view Name;
    // An empty name makes the parser refuse any value; otherwise it demands one, so this text
    // steers parsing as well as the help.
    std::string_view ValueName;
    // Kept as a message entry, not as text, because the language is chosen only after the command
    // line has been read.
    const tZORMessageEntry& Help;
    bool (*Apply)(tZORHostOptions& options, std::string_view value);
    // When set, parsing stops after Apply has run, and the words that follow are no longer looked
    // up as options.
    bool EndsOptions = false;
};

// The match is exact and case-sensitive; a refused value leaves Language as it was.
bool SetLanguage(tZORHostOptions& options, std::string_view value) {
    if (value == "en")
        options.Language = tZORMessageLanguage::English;
    else if (value == "ja")
        options.Language = tZORMessageLanguage::Japanese;
    else
        return false;
    return true;
}

// SIZE: a positive number of bytes, or of kibibytes, mebibytes or gibibytes with a K, M or G
// after it (lower case too).
bool SetMemoryLimit(tZORHostOptions& options, std::string_view value) {
    int shift = 0;
    if (!value.empty()) {
        switch (value.back()) {
        case 'K':
        case 'k': shift = 10; break;
        case 'M':
        case 'm': shift = 20; break;
        case 'G':
        case 'g': shift = 30; break;
        default: break;
        }
    }
    // A letter alone, such as "K", leaves nothing here and is refused by the next check.
    if (shift) value.remove_suffix(1);
    if (value.empty()) return false;
    int64_t bytes = 0;
    for (const char digit : value) {
        if (digit < '0' || digit > '9' || bytes > (INT64_MAX >> shift) / 10) return false;
        bytes = bytes * 10 + (digit - '0');
    }
    // Zero is refused because a MemoryLimit of 0 means no cap. The upper bound keeps the shift
    // below in range: for "8589934592G" the bound is INT64_MAX >> 30 = 8589934591, so it is
    // refused, while "4K" gives 4 << 10 = 4096.
    if (bytes == 0 || bytes > (INT64_MAX >> shift)) return false;
    options.MemoryLimit = bytes << shift;
    return true;
}

// The help lists the options in this order. The flags' lambdas return the value they assign, which
// is true, so Apply does not refuse them.
const std::array Options{
    tOption{"-e", "TEXT", ZORHostHelpEval,
            [](tZORHostOptions& o, std::string_view text) {
                o.EvalTexts.emplace_back(text);
                return true;
            }},
    tOption{"-", "", ZORHostHelpStdin,
            [](tZORHostOptions& o, std::string_view) { return o.ScriptFromStdin = true; }, true},
    tOption{"-i", "", ZORHostHelpInteractive,
            [](tZORHostOptions& o, std::string_view) { return o.Interactive = true; }},
    tOption{"--lang", "en|ja", ZORHostHelpLang, SetLanguage},
    tOption{"--memory-limit", "SIZE", ZORHostHelpMemoryLimit, SetMemoryLimit},
    tOption{"--version", "", ZORHostHelpVersion,
            [](tZORHostOptions& o, std::string_view) { return o.ShowVersion = true; }},
    tOption{"--help", "", ZORHostHelpHelp,
            [](tZORHostOptions& o, std::string_view) { return o.ShowHelp = true; }},
    tOption{"--", "", ZORHostHelpEndOfOptions,
            [](tZORHostOptions&, std::string_view) { return true; }, true},
};

// The length test keeps "--" itself, which ends the options, from counting as a long option.
bool IsLong(std::string_view name) {
    return name.size() > 2 && name.starts_with("--");
}

// The option a word names, and the value written into it after "=" for a long option.
const tOption* FindOption(std::string_view word, std::optional<std::string_view>& inlineValue) {
    std::string_view name = word;
    if (IsLong(word)) {
        // The split is at the first "=", so later ones stay in the value. "--lang=" gives an empty
        // value, which differs from having none; "-e=x" is not split and matches no option.
        if (size_t equals = word.find('='); equals != std::string_view::npos) {
            name = word.substr(0, equals);
            inlineValue = word.substr(equals + 1);
        }
    }
    for (const tOption& option : Options)
        if (option.Name == name) return &option;
    return nullptr;
}

std::u16string Widen(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

} // namespace

std::optional<tZORHostOptionError> ZORParseHostOptions(int argc, char** argv,
                                                       tZORHostOptions& options) {
    int index = 1;
    while (index < argc) {
        const std::string_view word = argv[index];
        // An empty word also ends the options. The word is not consumed, so it can still become
        // the script path or an argument.
        if (word.size() < 1 || word[0] != '-') break;
        ++index;
        std::optional<std::string_view> value;
        const tOption* option = FindOption(word, value);
        // Options applied before the refused word stay set, so an earlier --lang still decides the
        // language main reports this error in.
        if (!option) return tZORHostOptionError{&ZORHostUnknownOption, std::string(word), ""};
        const std::string name(option->Name);
        if (option->ValueName.empty()) {
            if (value) return tZORHostOptionError{&ZORHostUnknownOption, std::string(word), ""};
        } else if (!value) {
            // "--lang en" is refused, as a long option never takes the next word. A short one
            // takes it whatever it looks like: "-e -i" evaluates the text "-i".
            if (IsLong(option->Name) || index == argc)
                return tZORHostOptionError{&ZORHostOptionNeedsValue, name, ""};
            value = argv[index++];
        }
        if (!option->Apply(options, value.value_or("")))
            return tZORHostOptionError{&ZORHostInvalidOptionValue, name,
                                       std::string(value.value_or(""))};
        if (option->EndsOptions) break;
    }
    // After "--" a path may begin with a dash. With "-e TEXT a b" there is no path, and both a and
    // b become arguments.
    if (options.EvalTexts.empty() && !options.ScriptFromStdin && index < argc)
        options.ScriptPath = argv[index++];
    options.ScriptArguments.assign(argv + index, argv + argc);
    return std::nullopt;
}

std::u16string ZORHostHelpText() {
    std::u16string text = ZORMessageText(ZORHostUsage);
    text += u"\n";
    text += ZORMessageText(ZORHostHelpPrompt);
    text += u"\n";
    // The help texts start in one column, two spaces after the widest option.
    auto left = [](const tOption& option) {
        // Shows each value in the form the parser accepts, after "=" for long options and after a
        // space for short ones.
        std::u16string shown = u"  " + Widen(option.Name);
        if (!option.ValueName.empty())
            shown += (IsLong(option.Name) ? u"=" : u" ") + Widen(option.ValueName);
        return shown;
    };
    // The widest entry, "  --memory-limit=SIZE", has 21 characters, so the help texts start after
    // 23.
    size_t column = 0;
    for (const tOption& option : Options)
        column = std::max(column, left(option).size() + 2);
    for (const tOption& option : Options) {
        std::u16string line = left(option);
        line.resize(column, u' ');
        text += line + ZORMessageText(option.Help) + u"\n";
    }
    return text;
}
