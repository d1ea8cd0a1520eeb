// The console host's command line: options, where the script comes from, the script's arguments.
#pragma once

#include <zor2/messages.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct tZORHostOptions {
    std::vector<std::string> EvalTexts; // -e TEXT, in the order given
    bool ScriptFromStdin = false;       // -
    bool Interactive = false;           // -i
    std::optional<std::string> ScriptPath;
    std::vector<std::string> ScriptArguments;
    bool ShowVersion = false;
    bool ShowHelp = false;
    std::optional<tZORMessageLanguage> Language; // --lang=en|ja
    int64_t MemoryLimit = 0;                     // --memory-limit=SIZE, in bytes; 0: no cap
};

// A command line the host refuses: the message (ZORHostUnknownOption, ZORHostOptionNeedsValue
// or ZORHostInvalidOptionValue) and its two arguments, the option and the value given.
struct tZORHostOptionError {
    const tZORMessageEntry* Message;
    std::string Option;
    std::string Value;
};

// Reads the words after the program name. Options come first and end at the first word that is
// not one, at "-" (the script is standard input) or at "--". Then, unless -e or - gave the
// script, the next word is the script's path; every word after that belongs to the script.
// Short options take their value from the next word ("-e TEXT"), long ones after "="
// ("--lang=en"). Returns the error of the first word the host refuses.
[[nodiscard]] std::optional<tZORHostOptionError> ZORParseHostOptions(int argc, char** argv,
                                                                     tZORHostOptions& options);

// The text of --help in the chosen language: the usage line, the prompt note and one line per
// option, each ending in a line break.
[[nodiscard]] std::u16string ZORHostHelpText();
