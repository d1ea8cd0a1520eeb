// The prompt's loop: collect an input, run it as an expression or as statements, report.
#include "prompt.h"

#include "console_output.h"
#include "error_report.h"
#include "input_scanner.h"
#include "interrupt_signal.h"
#include "line_reader.h"
#include "system_class.h"

#include <zor2/debug.h>
#include <zor2/text.h>

#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr char kFirstLinePrompt[] = "> ";
constexpr char kNextLinePrompt[] = "... ";
// The name diagnostics give the prompt's inputs.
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

// One input: its text, and the number of its first line among the lines the prompt has read,
// so that diagnostics count the session's lines.
struct tPromptInput {
    std::string Text;
    int32_t FirstLine = 1;
};

// Runs one finished input: as an expression with its value shown when it can be one, else as
// a script (an expression that does not compile is compiled as a script, which reports the
// error). Ctrl-C interrupts it.
void RunInput(tZOR& engine, const tPromptInput& input, const tZORInputShape& shape) {
    const std::u16string text = ZORDecodeUtf8Lenient(input.Text);
    const std::u16string name = ZORDecodeUtf8Lenient(kSourceName);
    const int32_t lineOffset = input.FirstLine - 1;
    const tZORInterruptOnSigint interruptible(engine);
    if (!IsStatement(input.Text, shape)) {
        std::optional<tZORCompiledScript> expression;
        try {
            expression = engine.CompileExpression(text.c_str(), name.c_str(), lineOffset);
        } catch (const eZORCompileError&) {
        }
        if (expression) {
            tZORVariant value;
            expression->Run(&value);
            ShowValue(value);
            return;
        }
    }
    tZORVariant result;
    engine.Compile(text.c_str(), name.c_str(), lineOffset).Run(&result);
}

// Runs one finished input and reports its error; false when System.exit ends the prompt.
bool RunAndReport(tZOR& engine, const tPromptInput& input, int& status) {
    try {
        RunInput(engine, input, ZORScanInput(input.Text));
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
    const tZORNoteSigint noting; // Ctrl-C while a line is read drops the input
    const std::unique_ptr<tZORLineReader> reader = ZORMakeLineReader();
    tPromptInput input;
    int32_t linesRead = 0;
    std::string line;
    int status = 0;
    for (;;) {
        const tZORLineRead read =
            reader->ReadLine(input.Text.empty() ? kFirstLinePrompt : kNextLinePrompt, line);
        if (read == tZORLineRead::EndOfInput) break;
        if (read == tZORLineRead::Interrupted) {
            input.Text.clear();
            continue;
        }
        if (input.Text.empty()) input.FirstLine = linesRead + 1;
        ++linesRead;
        input.Text += line;
        input.Text += '\n';
        if (ZORScanInput(input.Text).Open) continue;
        if (!IsBlank(input.Text)) {
            reader->AddHistory(input.Text.substr(0, input.Text.size() - 1));
            if (!RunAndReport(engine, input, status)) return status;
        }
        input.Text.clear();
    }
    // Input that ends inside a bracket, string or comment runs too, so its error is shown.
    if (!IsBlank(input.Text)) RunAndReport(engine, input, status);
    return status;
}
