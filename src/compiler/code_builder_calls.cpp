// Code generation of calls, "new", array and dictionary literals and regular expressions.
#include "compiler/code_builder.h"

#include "compiler/tokens.h"

// Calls (310) and "new" (300). The result register is reserved before the arguments, so the
// arguments and the callee never overwrite it.
int32_t tZORCodeBuilder::GenerateCall(tZORCodeNode* node, bool wanted, int32_t& counter) {
    const int32_t at = node->Position();
    tZORCodeNode* callee = node->Operand(0);
    const int32_t calleeKind = callee->Kind();
    // A member callee, or a name that is not a local variable, emits its own call: it gets the
    // Call request together with the result register. "new" and a bare name in super mode do not
    // go this way; there the callee is read into a register first.
    const bool methodForm = node->Kind() == tkLeftParenthesis &&
                            (calleeKind == tkDot || calleeKind == tkLeftBracket ||
                             (calleeKind == tkIdentifier && !SuperMode_ &&
                              LocalNamespace_.FindName(callee->Value().ToString()) < 0));

    // Register 0 takes a result nobody wants. With counter at 5 and a wanted result, register 5 is
    // reserved, temporaries of the arguments start at 6, and the release at the end goes back to
    // 6.
    const int32_t result = wanted ? counter++ : 0;
    const int32_t afterResult = counter;
    // The frame must exist before the arguments are generated and last until EmitArgumentList has
    // run, since both work on the innermost frame. A call nested in an argument pushes and pops
    // its own on top.
    CallFrames_.emplace_back();
    GenerateArguments(node->Operand(1), counter);
    if (methodForm) {
        GenerateExpression(callee, true, false, WithKind(tRequestKind::Call, result), counter);
    } else {
        const int32_t v = GenerateExpression(callee, true, false, Read(), counter);
        EmitInstruction(at, {node->Kind() == tkNew ? opNew : opCall, R(result), R(v)});
        EmitArgumentList(at);
    }
    CallFrames_.pop_back();
    ReleaseTemporaries(counter, afterResult);
    return result;
}

// Records the arguments in the innermost call frame, in source order. An argument list node
// holds the newest argument first and the older list second.
void tZORCodeBuilder::GenerateArguments(tZORCodeNode* arguments, int32_t& counter) {
    tCallFrame& frame = CallFrames_.back();
    if (!arguments) return;
    if (arguments->Kind() == tkOmit) {
        if (Kind() != kindFunction && Kind() != kindFunctionExpression) ReportError(ZORCannotOmit);
        frame.Omit = true;
        return;
    }
    // For "f(a, b, c)" the walk collects the nodes of c, b and a; the reverse loop below then
    // generates a first.
    std::vector<tZORCodeNode*> lists;
    for (tZORCodeNode* list = arguments; list && list->Kind() == nkArgumentList;
         list = list->Operand(1))
        lists.push_back(list);
    // Only a lone node without an operand means no arguments; two such nodes record two void
    // arguments.
    if (lists.size() == 1 && !lists[0]->Operand(0)) return; // "f()": no arguments
    for (auto list = lists.rbegin(); list != lists.rend(); ++list) {
        tZORCodeNode* argument = (*list)->Operand(0);
        tArgument recorded{0, argPlain};
        if (!argument) {
            // omitted: void
        } else if (argument->Kind() == nkSpreadArgument) {
            if (tZORCodeNode* array = argument->Operand(0))
                recorded = {GenerateExpression(array, true, false, Read(), counter),
                            argSpreadArray};
            else
                recorded = {0, argSpreadExtra};
            // The frame is looked up again here and below, because a nested call may have grown
            // CallFrames_ since the reference at the top was taken. One spread argument switches
            // the whole list to the expanded form.
            CallFrames_.back().HasSpread = true;
        } else {
            recorded.Register = GenerateExpression(argument, true, false, Read(), counter);
        }
        CallFrames_.back().Arguments.push_back(recorded);
    }
}

// Must directly follow the call instruction, whose last operands these words are. Two plain
// arguments give three words: 2 and two registers. With a spread among them they give six: the
// marker, 2, and a kind and a register for each. Pass-through is a single word without a count.
void tZORCodeBuilder::EmitArgumentList(int32_t position) {
    const tCallFrame& frame = CallFrames_.back();
    const int32_t count = static_cast<int32_t>(frame.Arguments.size());
    if (frame.Omit) {
        Emit(ZORArgumentsPassThrough, position);
    } else if (frame.HasSpread) {
        Emit(ZORArgumentsExpanded, position);
        Emit(count, position);
        for (const tArgument& argument : frame.Arguments) {
            Emit(argument.Kind, position);
            Emit(R(argument.Register), position);
        }
    } else {
        Emit(count, position);
        for (const tArgument& argument : frame.Arguments)
            Emit(R(argument.Register), position);
    }
}

void tZORCodeBuilder::EmitNewGlobalClass(const char16_t* className, int32_t elements, int32_t t,
                                         int32_t position) {
    const int32_t classIndex = AddConstant(tZORVariant(className));
    EmitInstruction(position, {opNewLiteral, R(t), K(classIndex), elements});
}

// "[ ... ]": a new Array filled element by element through an index register.
int32_t tZORCodeBuilder::GenerateArrayLiteral(tZORCodeNode* node, bool wanted, int32_t& counter) {
    const int32_t at = node->Position();
    const int32_t t = counter;
    const int32_t elements = node->OperandCount();
    // "[]" arrives as one element without a value and must not become an array holding one void.
    const bool empty = elements == 1 && !node->Operand(0)->Operand(0);
    EmitNewGlobalClass(u"Array", empty ? 0 : elements, t, at);
    EmitInstruction(at, {opConst, R(t + 1), K(AddConstant(tZORVariant(int64_t{0})))});
    counter += 2;
    for (int32_t i = 0; i < elements && !empty; ++i) {
        const int32_t before = counter;
        tZORCodeNode* value = node->Operand(i)->Operand(0);
        // An omitted element stores register 0, void, and the index still advances, so later
        // elements keep their positions.
        const int32_t g = value ? GenerateExpression(value, true, false, Read(), counter) : 0;
        EmitInstruction(value ? value->Position() : at, {opSPIS, R(t), R(t + 1), R(g)});
        EmitInstruction(at, {opInc, R(t + 1)});
        ReleaseTemporaries(counter, before);
    }
    ReleaseTemporaries(counter, t + 1);
    return wanted ? t : 0;
}

// "%[ ... ]": a new Dictionary with one member per element.
int32_t tZORCodeBuilder::GenerateDictionaryLiteral(tZORCodeNode* node, bool wanted,
                                                   int32_t& counter) {
    const int32_t at = node->Position();
    const int32_t t = counter;
    EmitNewGlobalClass(u"Dictionary", node->OperandCount(), t, at);
    RaiseMaxRegisterCount(t + 2);
    // Keeps t reserved while keys and values are generated above it. Each pair is released before
    // the next, so register use does not grow with the number of elements.
    counter = t + 1;
    for (int32_t i = 0; i < node->OperandCount(); ++i) {
        tZORCodeNode* element = node->Operand(i);
        const int32_t before = counter;
        const int32_t g = GenerateExpression(element->Operand(0), true, false, Read(), counter);
        const int32_t m = GenerateExpression(element->Operand(1), true, false, Read(), counter);
        EmitInstruction(element->Position(), {opSPIS, R(t), R(g), R(m)});
        ReleaseTemporaries(counter, before);
    }
    return wanted ? t : 0;
}

// A regular-expression literal constructs a global RegExp and compiles the pattern into it.
int32_t tZORCodeBuilder::GenerateRegExp(tZORCodeNode* node, bool wanted, int32_t& counter) {
    if (!wanted) return 0;
    const int32_t at = node->Position();
    const int32_t t = counter;
    const int32_t regExpClass = AddConstant(tZORVariant(u"RegExp"));
    const int32_t pattern = AddConstant(node->Value());
    const int32_t compile = AddConstant(tZORVariant(u"_compile"));
    // t holds the global object only until the new instance replaces it; t + 1 holds the class and
    // t + 2 the pattern.
    EmitInstruction(at, {opGlobal, R(t)});
    EmitInstruction(at, {opGPD, R(t + 1), R(t), K(regExpClass)});
    EmitInstruction(at, {opConst, R(t + 2), K(pattern)});
    EmitInstruction(at, {opNew, R(t), R(t + 1), 0});
    EmitInstruction(at, {opCallD, R(0), R(t), K(compile), 1, R(t + 2)});
    // counter did not move while these three registers were used, so the maximum is raised by
    // hand.
    RaiseMaxRegisterCount(t + 3);
    counter = t + 1;
    return t;
}
