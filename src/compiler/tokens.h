// Token codes of the lexer and the expression-node kinds that share their numbering.
#pragma once

#include <cstdint>

// One line per code, in code order (ORDER TOKEN). Four classes of entries:
//   OPERATOR(code, Name, text)  punctuation the lexer returns
//   KEYWORD(code, Name, text)   reserved words; each is a member of the lexer's keyword table
//   NODE(code, Name, text)      expression-node kinds only, never returned by the lexer
//   VALUE(code, Name, text)     tokens carrying a value index (constant, identifier, pattern)
// Operator and keyword codes double as the node kinds of their operators (Node(303, a, b) is a+b).
#define ZOR_TOKEN_TABLE(OPERATOR, KEYWORD, NODE, VALUE)                                            \
    OPERATOR(258, Comma, ",")                                                                      \
    OPERATOR(259, Assign, "=")                                                                     \
    OPERATOR(260, BitAndAssign, "&=")                                                              \
    OPERATOR(261, BitOrAssign, "|=")                                                               \
    OPERATOR(262, BitXorAssign, "^=")                                                              \
    OPERATOR(263, SubtractAssign, "-=")                                                            \
    OPERATOR(264, AddAssign, "+=")                                                                 \
    OPERATOR(265, ModuloAssign, "%=")                                                              \
    OPERATOR(266, DivideAssign, "/=")                                                              \
    OPERATOR(267, IntegerDivideAssign, "\\=")                                                      \
    OPERATOR(268, MultiplyAssign, "*=")                                                            \
    OPERATOR(269, LogicalOrAssign, "||=")                                                          \
    OPERATOR(270, LogicalAndAssign, "&&=")                                                         \
    OPERATOR(271, UnsignedShiftRightAssign, ">>>=")                                                \
    OPERATOR(272, ShiftLeftAssign, "<<=")                                                          \
    OPERATOR(273, ShiftRightAssign, ">>=")                                                         \
    OPERATOR(274, Question, "?")                                                                   \
    OPERATOR(275, LogicalOr, "||")                                                                 \
    OPERATOR(276, LogicalAnd, "&&")                                                                \
    OPERATOR(277, BitOr, "|")                                                                      \
    OPERATOR(278, BitXor, "^")                                                                     \
    OPERATOR(279, BitAnd, "&")                                                                     \
    OPERATOR(280, NotEqual, "!=")                                                                  \
    OPERATOR(281, Equal, "==")                                                                     \
    OPERATOR(282, StrictNotEqual, "!==")                                                           \
    OPERATOR(283, StrictEqual, "===")                                                              \
    OPERATOR(284, Swap, "<->")                                                                     \
    OPERATOR(285, Less, "<")                                                                       \
    OPERATOR(286, Greater, ">")                                                                    \
    OPERATOR(287, LessEqual, "<=")                                                                 \
    OPERATOR(288, GreaterEqual, ">=")                                                              \
    OPERATOR(289, ShiftRight, ">>")                                                                \
    OPERATOR(290, ShiftLeft, "<<")                                                                 \
    OPERATOR(291, UnsignedShiftRight, ">>>")                                                       \
    OPERATOR(292, Modulo, "%")                                                                     \
    OPERATOR(293, Divide, "/")                                                                     \
    OPERATOR(294, IntegerDivide, "\\")                                                             \
    OPERATOR(295, Multiply, "*")                                                                   \
    OPERATOR(296, Not, "!")                                                                        \
    OPERATOR(297, BitNot, "~")                                                                     \
    OPERATOR(298, Decrement, "--")                                                                 \
    OPERATOR(299, Increment, "++")                                                                 \
    KEYWORD(300, New, "new")                                                                       \
    KEYWORD(301, Delete, "delete")                                                                 \
    KEYWORD(302, Typeof, "typeof")                                                                 \
    OPERATOR(303, Plus, "+")                                                                       \
    OPERATOR(304, Minus, "-")                                                                      \
    OPERATOR(305, Sharp, "#")                                                                      \
    OPERATOR(306, Dollar, "$")                                                                     \
    KEYWORD(307, Isvalid, "isvalid")                                                               \
    KEYWORD(308, Invalidate, "invalidate")                                                         \
    KEYWORD(309, Instanceof, "instanceof")                                                         \
    OPERATOR(310, LeftParenthesis, "(")                                                            \
    OPERATOR(311, Dot, ".")                                                                        \
    OPERATOR(312, LeftBracket, "[")                                                                \
    KEYWORD(313, This, "this")                                                                     \
    KEYWORD(314, Super, "super")                                                                   \
    KEYWORD(315, Global, "global")                                                                 \
    OPERATOR(316, RightBracket, "]")                                                               \
    KEYWORD(317, Class, "class")                                                                   \
    OPERATOR(318, RightParenthesis, ")")                                                           \
    OPERATOR(319, Colon, ":")                                                                      \
    OPERATOR(320, Semicolon, ";")                                                                  \
    OPERATOR(321, LeftBrace, "{")                                                                  \
    OPERATOR(322, RightBrace, "}")                                                                 \
    KEYWORD(323, Continue, "continue")                                                             \
    KEYWORD(324, Function, "function")                                                             \
    KEYWORD(325, Debugger, "debugger")                                                             \
    KEYWORD(326, Default, "default")                                                               \
    KEYWORD(327, Case, "case")                                                                     \
    KEYWORD(328, Extends, "extends")                                                               \
    KEYWORD(329, Finally, "finally")                                                               \
    KEYWORD(330, Property, "property")                                                             \
    KEYWORD(331, Private, "private")                                                               \
    KEYWORD(332, Public, "public")                                                                 \
    KEYWORD(333, Protected, "protected")                                                           \
    KEYWORD(334, Static, "static")                                                                 \
    KEYWORD(335, Return, "return")                                                                 \
    KEYWORD(336, Break, "break")                                                                   \
    KEYWORD(337, Export, "export")                                                                 \
    KEYWORD(338, Import, "import")                                                                 \
    KEYWORD(339, Switch, "switch")                                                                 \
    KEYWORD(340, In, "in")                                                                         \
    KEYWORD(341, Incontextof, "incontextof")                                                       \
    KEYWORD(342, For, "for")                                                                       \
    KEYWORD(343, While, "while")                                                                   \
    KEYWORD(344, Do, "do")                                                                         \
    KEYWORD(345, If, "if")                                                                         \
    KEYWORD(346, Var, "var")                                                                       \
    KEYWORD(347, Const, "const")                                                                   \
    KEYWORD(348, Enum, "enum")                                                                     \
    KEYWORD(349, Goto, "goto")                                                                     \
    KEYWORD(350, Throw, "throw")                                                                   \
    KEYWORD(351, Try, "try")                                                                       \
    KEYWORD(352, Setter, "setter")                                                                 \
    KEYWORD(353, Getter, "getter")                                                                 \
    KEYWORD(354, Else, "else")                                                                     \
    KEYWORD(355, Catch, "catch")                                                                   \
    OPERATOR(356, Omit, "...")                                                                     \
    KEYWORD(357, Synchronized, "synchronized")                                                     \
    KEYWORD(358, With, "with")                                                                     \
    KEYWORD(359, Int, "int")                                                                       \
    KEYWORD(360, Real, "real")                                                                     \
    KEYWORD(361, String, "string")                                                                 \
    KEYWORD(362, Octet, "octet")                                                                   \
    KEYWORD(363, False, "false")                                                                   \
    KEYWORD(364, Null, "null")                                                                     \
    KEYWORD(365, True, "true")                                                                     \
    KEYWORD(366, Void, "void")                                                                     \
    KEYWORD(367, NaN, "NaN")                                                                       \
    KEYWORD(368, Infinity, "Infinity")                                                             \
    NODE(369, UnaryPlus, "unary +")                                                                \
    NODE(370, UnaryMinus, "unary -")                                                               \
    NODE(371, Evaluate, "postfix !")                                                               \
    NODE(372, PostDecrement, "postfix --")                                                         \
    NODE(373, PostIncrement, "postfix ++")                                                         \
    NODE(374, PropertyObject, "unary &")                                                           \
    NODE(375, ThroughPropertyObject, "unary *")                                                    \
    NODE(376, ArgumentList, "arguments")                                                           \
    NODE(377, SpreadArgument, "spread argument")                                                   \
    NODE(378, ArrayLiteral, "array literal")                                                       \
    NODE(379, ArrayElement, "array element")                                                       \
    NODE(380, DictionaryLiteral, "dictionary literal")                                             \
    NODE(381, DictionaryElement, "dictionary element")                                             \
    NODE(382, WithMember, "with member")                                                           \
    NODE(383, ThisProxy, "this proxy")                                                             \
    NODE(384, WithObject, "with object")                                                           \
    VALUE(385, Constant, "constant")                                                               \
    VALUE(386, Identifier, "identifier")                                                           \
    VALUE(387, RegExp, "regular expression")

// Token codes are tk + Name; node-only kinds are nk + Name. 0 is the end of the text.
enum tZORTokenCode : int32_t {
    // Zero has no line in the table and lies below its first code, 258. It is therefore not
    // counted in ZORTokenTableSize, and ZORTokenText has to answer for it separately, before its
    // range check.
    tkEndOfText = 0,
// Pastes tk onto the name and drops the text, so OPERATOR(303, Plus, "+") becomes tkPlus = 303.
// The code is written out on each line instead of being left to the enum's own counting, so
// inserting a line does not renumber the lines after it. Whoever inserts one renumbers them by
// hand, and the assertions below stop the build when the number of lines and the last code no
// longer agree.
#define ZOR_TOKEN_ENUM(code, name, text) tk##name = code,
// Node-only kinds take another prefix but become members of the same enum, so one variable can
// hold either sort. The prefix tells apart forms that share a sign: a - b is tkMinus, 304, while
// -a is nkUnaryMinus, 370, a code the lexer does not return.
#define ZOR_NODE_ENUM(code, name, text) nk##name = code,
    // The arguments follow the order OPERATOR, KEYWORD, NODE, VALUE, and only the third differs,
    // which is what gives the nk prefix to NODE lines alone. Each line expands with its own comma;
    // the one left after the last entry is allowed in an enum.
    ZOR_TOKEN_TABLE(ZOR_TOKEN_ENUM, ZOR_TOKEN_ENUM, ZOR_NODE_ENUM, ZOR_TOKEN_ENUM)
#undef ZOR_TOKEN_ENUM
#undef ZOR_NODE_ENUM
};

// The code of the table's first line, Comma, and the base that ZORTokenText subtracts to find an
// entry. It has to change together with that line: a base one too high would make each lookup
// answer the text of the entry before.
inline constexpr int32_t ZORFirstTokenCode = 258;
// The code of the table's last line, RegExp; both bounds are inclusive. An entry appended to the
// table would take 388 and need this raised to 388 as well, otherwise the size assertion below
// compares 131 entries with a span of 130 and the build stops.
inline constexpr int32_t ZORLastTokenCode = 387;

// The sign belongs to the expansion, so the entries chain onto the 0 that starts each sum: three
// counted lines give 0 +1 +1 +1, which is 3. The arguments are ignored; only the presence of a
// line matters.
#define ZOR_COUNT_ENTRY(code, name, text) +1
// Expands to nothing, so the classes given this macro leave the sum unchanged. The leading 0 in
// the sums keeps them valid expressions whichever classes are left out.
#define ZOR_COUNT_NONE(code, name, text)
inline constexpr int ZORKeywordCount =
    0 ZOR_TOKEN_TABLE(ZOR_COUNT_NONE, ZOR_COUNT_ENTRY, ZOR_COUNT_NONE, ZOR_COUNT_NONE);
// Counts the lines of all four classes: 56 operators, 55 keywords, 16 node kinds and 3 value
// tokens make 130. The sum is worked out by the compiler from the table itself, so it follows each
// edit of the table without being maintained by hand.
inline constexpr int ZORTokenTableSize =
    0 ZOR_TOKEN_TABLE(ZOR_COUNT_ENTRY, ZOR_COUNT_ENTRY, ZOR_COUNT_ENTRY, ZOR_COUNT_ENTRY);
#undef ZOR_COUNT_ENTRY
#undef ZOR_COUNT_NONE

// Adding or removing a reserved word stops the build here until the number is changed on purpose.
// It also notices a line moved between KEYWORD and another class, which the size check below
// cannot see, because the total stays 130 while the set of reserved words has changed.
static_assert(ZORKeywordCount == 55);
// Compares the number of lines with the span of codes: 387 - 258 + 1 is 130. Deleting the line of
// code 300 without renumbering would leave 129 and fail. Only totals are compared, so two lines
// that trade places still pass; keeping the lines in code order is up to whoever edits the table,
// and ZORTokenText depends on it.
static_assert(ZORTokenTableSize == ZORLastTokenCode - ZORFirstTokenCode + 1);
// Pins the two ends of the node-only block, 369 to 384, and the last value token. A line inserted
// earlier and followed by proper renumbering shifts these codes and fails here, so that a change
// of numbering is always a deliberate one.
static_assert(nkUnaryPlus == 369 && nkWithObject == 384 && tkRegExp == ZORLastTokenCode);

// The written form of a token or node kind ("+", "while", "array literal"); "end of text" for 0,
// null for a code outside the table.
inline const char* ZORTokenText(int32_t code) {
// Keeps the text alone and drops the code, so an entry's place in the array comes from the
// position of its line, not from the number written on it. This is why the table has to stay in
// code order without gaps.
#define ZOR_TOKEN_TEXT(code, name, text) text,
    // All four classes use the same macro here, since leaving one out would shift the entries
    // after it. The array is a compile-time constant shared by all calls, and its elements are
    // string literals, so a returned pointer stays valid for the whole run and must not be freed.
    static constexpr const char* texts[] = {
        ZOR_TOKEN_TABLE(ZOR_TOKEN_TEXT, ZOR_TOKEN_TEXT, ZOR_TOKEN_TEXT, ZOR_TOKEN_TEXT)};
#undef ZOR_TOKEN_TEXT
    // Has to come before the range check, which would answer null for 0 because it is less than
    // 258.
    if (code == tkEndOfText) return "end of text";
    // Guards the index below at both ends: 257 would give -1, and 388 would give 130, one past the
    // last index, 129. A caller that may pass other codes has to be ready for null.
    if (code < ZORFirstTokenCode || code > ZORLastTokenCode) return nullptr;
    // For example 303 gives index 45, the text "+"; 258 gives 0, the text ","; and 387 gives 129,
    // "regular expression".
    return texts[code - ZORFirstTokenCode];
}
