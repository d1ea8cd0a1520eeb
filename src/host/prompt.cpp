// The prompt's loop: collect an input, run it as an expression or as statements, report.
#include "prompt.h"

#include "console_output.h"
#include "error_report.h"
#include "input_scanner.h"
#include "line_reader.h"
#include "system_class.h"

#include <zor2/debug.h>
#include <zor2/text.h>

#include <array>
#include <cctype>
#include <string>
#include <string_view>

namespace {

constexpr char kFirstLinePrompt[] = "> ";
constexpr char kNextLinePrompt[] = "... ";
constexpr char kSourceName[] = "<prompt>";

// Words that begin a statement, so an input starting with one never runs as an expression.
constexpr std::array<std::string_view, 22> kStatementWords{
    "break",  "class", "const", "continue", "do",     "enum",     "for",    "function",
    "global", "goto",  "if",    "import",   "export", "property", "return", "switch",
    "throw",  "try",   "var",   "while",    "with",   "debugger"};

constexpr char kBlanks[] = " \t\r\n";

bool IsBlank(std::string_view input) {
    return input.find_first_not_of(kBlanks) == std::string_view::npos;
}

// An input with several statements, a block, or a first word that begins a statement.
bool IsStatement(std::string_view input, const tZORInputShape& shape) {
    if (shape.SeveralStatements) return true;
    input.remove_prefix(input.find_first_not_of(kBlanks));
    if (input.front() == '{') return true;
    size_t end = 0;
    while (end < input.size() &&
           (std::isalnum(static_cast<unsigned char>(input[end])) || input[end] == '_'))
        ++end;
    for (std::string_view statement : kStatementWords)
        if (input.substr(0, end) == statement) return true;
    return false;
}

void ShowValue(const tZORVariant& value) {
    if (value.IsVoid()) return;
    const tZORStringRef text = value.IsOctet() ? ZORDebugText(value) : value.ToString();
    ZORWriteToStdout(std::u16string(text.Text(), text.Length()) + u"\n");
}

// Runs one finished input: as an expression with its value shown when it can be one, else as
// a script (an expression that does not compile is tried as a script, which reports the error).
void RunInput(tZOR& engine, const std::string& input, const tZORInputShape& shape) {
    const std::u16string text = ZORDecodeUtf8Lenient(input);
    if (!IsStatement(input, shape)) {
        try {
            tZORVariant value;
            engine.EvaluateExpression(text.c_str(), &value);
            ShowValue(value);
            return;
        } catch (const eZORCompileError&) {
        }
    }
    tZORVariant result;
    engine.RunScript(text.c_str(), &result);
}

// Runs one finished input and reports its error; false when System.exit ends the prompt.
bool RunAndReport(tZOR& engine, const std::string& input, int& status) {
    try {
        RunInput(engine, input, ZORScanInput(input));
    } catch (const eZORHostExit& exit) {
        status = exit.Status;
        return false;
    } catch (const eZORError& error) {
        ZORReportError(error, kSourceName);
    } catch (...) {
        ZORReportUnknownError();
    }
    std::fflush(stdout);
    return true;
}

} // namespace

int ZORRunPrompt(tZOR& engine) {
    const std::unique_ptr<tZORLineReader> reader = ZORMakeLineReader();
    std::string input;
    std::string line;
    int status = 0;
    while (reader->ReadLine(input.empty() ? kFirstLinePrompt : kNextLinePrompt, line)) {
        input += line;
        input += '\n';
        if (ZORScanInput(input).Open) continue;
        if (!IsBlank(input)) {
            reader->AddHistory(input.substr(0, input.size() - 1));
            if (!RunAndReport(engine, input, status)) return status;
        }
        input.clear();
    }
    // Input that ends inside a bracket, string or comment runs too, so its error is shown.
    if (!IsBlank(input)) RunAndReport(engine, input, status);
    return status;
}
