// Typed reads of values (by the language's conversions, checked, unchecked), values made from
// C++, arrays and dictionaries to and from std::vector and std::map, and member iteration.
#include "bindings/bindings_test_support.h"

#include <zor2/bind_function.h>
#include <zor2/bind_values.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using TypedValues = BindingsTest;

// Drives the typed conversions between script values and C++ types in both directions and compares
// each result, or the text of the raised error, with a fixed expectation. Values start as C++
// literals or as script text evaluated by the engine. They are read by conversion, which follows
// the language, by a checked read, which wants a fitting kind, or by an unchecked read, which is
// given only values of the right kind here. Reads expected to fail run in a lambda under ErrorOf,
// so their message can be compared with one built by Message. Values set as globals are then used
// by scripts.
tZORVariant Text(const char16_t* text) {
    return tZORVariant(text);
}

} // namespace

TEST_F(TypedValues, ConvertFollowsTheLanguageAndCheckedWantsTheKind) {
    EXPECT_EQ(ZORConvert<int64_t>(Text(u"12")), 12);
    EXPECT_EQ(ZORConvert<int32_t>(tZORVariant()), 0);
    // The fraction is cut off rather than rounded, so 2.9 gives 2.
    EXPECT_EQ(ZORConvert<int64_t>(tZORVariant(2.9)), 2);
    EXPECT_DOUBLE_EQ(ZORConvert<double>(Text(u"2.5")), 2.5);
    // A string is not true merely for having characters: "abc" reads as false.
    EXPECT_FALSE(ZORConvert<bool>(Text(u"abc")));
    EXPECT_EQ(ZORConvert<std::u16string>(tZORVariant(int64_t{42})), u"42");
    // Narrow strings receive UTF-8, so these two UTF-16 units become six bytes, three for each.
    EXPECT_EQ(ZORConvert<std::string>(Text(u"\u65e5\u672c")), "\xe6\x97\xa5\xe6\x9c\xac");

    EXPECT_EQ(ZORChecked<int64_t>(tZORVariant(int64_t{-7})), -7);
    EXPECT_DOUBLE_EQ(ZORChecked<double>(tZORVariant(int64_t{3})), 3.0); // an integer is a real
    EXPECT_EQ(ZORChecked<std::u16string>(Text(u"x")), u"x");
    EXPECT_TRUE(ZORChecked<bool>(tZORVariant(int64_t{1})));

    // A checked bool wants an integer, so refusing "abc" names int as the missing type, and one
    // expected text serves both reads below.
    const std::string abcToInt = Message(ZORVariantConvertError, {u"(string)\"abc\"", u"int"});
    EXPECT_EQ(ErrorOf([] { (void)ZORChecked<int64_t>(Text(u"abc")); }), abcToInt);
    EXPECT_EQ(ErrorOf([] { (void)ZORChecked<bool>(Text(u"abc")); }), abcToInt);
    // Void converts to a number by the language's rules, but a checked read refuses it.
    EXPECT_EQ(ErrorOf([] { (void)ZORChecked<double>(tZORVariant()); }),
              Message(ZORVariantConvertError, {u"(void)", u"real"}));
    EXPECT_EQ(ErrorOf([] { (void)ZORChecked<std::string>(tZORVariant(int64_t{5})); }),
              Message(ZORVariantConvertError, {u"(int)5", u"string"}));
}

TEST_F(TypedValues, NarrowIntegersRefuseValuesOutOfTheirRange) {
    const std::string range = Message(ZORRangeError);
    EXPECT_EQ(ZORConvert<int8_t>(tZORVariant(int64_t{-128})), -128);
    EXPECT_EQ(ErrorOf([] { (void)ZORConvert<int8_t>(tZORVariant(int64_t{128})); }), range);
    EXPECT_EQ(ErrorOf([] { (void)ZORConvert<uint32_t>(tZORVariant(int64_t{-1})); }), range);
    // The low 32 bits of 1 << 40 are all zero, so plain truncation would pass it off as 0; the
    // range check raises instead.
    EXPECT_EQ(ErrorOf([] { (void)ZORConvert<int32_t>(tZORVariant(int64_t{1} << 40)); }), range);
    EXPECT_EQ(ZORConvert<uint64_t>(tZORVariant(INT64_MAX)), uint64_t{INT64_MAX});
    // Script integers are signed 64-bit values. INT64_MAX is the largest that fits, and 1 << 63 is
    // one more.
    EXPECT_EQ(ErrorOf([] { (void)ZORMakeValue(uint64_t{1} << 63); }), range);
}

TEST_F(TypedValues, UncheckedReadsAndMadeValues) {
    EXPECT_EQ(ZORAs<int32_t>(tZORVariant(int64_t{9})), 9);
    EXPECT_DOUBLE_EQ(ZORAs<double>(tZORVariant(0.5)), 0.5);
    EXPECT_EQ(ZORAs<std::u16string>(Text(u"as")), u"as");
    EXPECT_TRUE(ZORMakeValue(true).IsInteger());
    // Narrow text is decoded as UTF-8: C3 A9 is U+00E9, while the byte FF cannot occur in UTF-8
    // and raises.
    EXPECT_EQ(ZORMakeValue(std::string("\xc3\xa9")).ToString(), tZORStringRef(u"\u00e9"));
    EXPECT_EQ(ErrorOf([] { (void)ZORMakeValue(std::string("\xff")); }),
              Message(ZORNarrowToWideConversionError));
    EXPECT_TRUE(ZORMakeValue(std::optional<int>()).IsVoid());
    // An optional keeps void apart from zero: void reads as nullopt here, where a plain int would
    // read 0.
    EXPECT_EQ(ZORConvert<std::optional<int>>(tZORVariant()), std::nullopt);
    EXPECT_EQ(ZORConvert<std::optional<int>>(Text(u"4")), 4);
}

TEST_F(TypedValues, ValuesMadeFromObjectsRunOnTheObject) {
    // The plain constructor leaves the this-context to the user: a script indexing the array
    // reaches its members with the wrong context. FromObject binds it to the array.
    const tZORObjectRef<> array = ZORNewArray();
    ZORSetGlobal(*Engine, u"plain", tZORVariant(array.Get()));
    EXPECT_EQ(ScriptErrorOf(u"plain[0] = 1;"), Message(ZORNativeClassCrash));
    ZORSetGlobal(*Engine, u"bound", tZORVariant::FromObject(array.Get()));
    Run(u"bound[1] = 'b'; bound.push('c');");
    // Writing bound[1] leaves element 0 void, and the push adds a third. Void joins as empty text,
    // so the sum is 3 + ":b:c".
    EXPECT_EQ(Evaluate(u"bound.count + bound.join(':')"), "3:b:c");
}

TEST_F(TypedValues, VectorsAndMapsCrossBothWays) {
    ZORSetGlobal(*Engine, u"numbers", ZORMakeValue(std::vector<int64_t>{3, 1, 2}));
    ZORSetGlobal(*Engine, u"table",
                 ZORMakeValue(std::map<std::string, std::vector<double>>{{"a", {0.5}}, {"b", {}}}));
    EXPECT_EQ(Evaluate(u"numbers.sort(), numbers.join(',')"), "1,2,3");
    // The empty vector arrives as an empty array with count 0, not as void.
    EXPECT_EQ(Evaluate(u"table['a'][0] + ',' + table.b.count"), "0.5,0");

    tZORVariant nested;
    Engine->EvaluateExpression(u"[[1, '2'], [], [3]]", &nested);
    EXPECT_EQ(ZORConvert<std::vector<std::vector<int>>>(nested),
              (std::vector<std::vector<int>>{{1, 2}, {}, {3}}));
    // Strictness reaches the elements: the conversion above turned '2' into 2, but the checked
    // read refuses it and names the element, not the outer array.
    EXPECT_EQ(ErrorOf([&] { (void)ZORChecked<std::vector<std::vector<int>>>(nested); }),
              Message(ZORVariantConvertError, {u"(string)\"2\"", u"int"}));

    tZORVariant dictionary;
    Engine->EvaluateExpression(u"%['x' => 1, 'y' => 2.5]", &dictionary);
    using tReals = std::map<std::u16string, double>;
    EXPECT_EQ(ZORConvert<tReals>(dictionary), (tReals{{u"x", 1.0}, {u"y", 2.5}}));

    // A dictionary is an object but no array, and a string is no object at all, so the two fail
    // with different messages.
    EXPECT_EQ(ErrorOf([&] { (void)ZORConvert<std::vector<int>>(dictionary); }),
              Message(ZORSpecifyArray));
    EXPECT_EQ(ErrorOf([] { (void)ZORConvert<std::vector<int>>(Text(u"s")); }),
              Message(ZORVariantConvertErrorToObject, {u"(string)\"s\""}));
}

TEST_F(TypedValues, MembersListNameAndValueOfEachMember) {
    tZORVariant dictionary;
    Engine->EvaluateExpression(u"%['one' => 1, 'two' => 'zwei']", &dictionary);
    // The map sorts by name, so the comparison does not depend on the order in which members are
    // listed.
    std::map<std::u16string, std::string> seen;
    for (const auto& [name, value] : ZORMembers(dictionary))
        seen[name] = ZORConvert<std::string>(value);
    EXPECT_EQ(seen, (std::map<std::u16string, std::string>{{u"one", "1"}, {u"two", "zwei"}}));

    // The list is the caller's own: the object may change while it is walked.
    for (const auto& member : ZORMembers(dictionary))
        ZORThrowFromResult(dictionary.AsObjectClosure().Object->MemberDelete(0, member.Name.c_str(),
                                                                             nullptr, nullptr));
    EXPECT_TRUE(ZORMembers(dictionary).empty());

    tZORVariant null;
    Engine->EvaluateExpression(u"null", &null);
    // A null object raises; it is not treated as an object without members.
    EXPECT_EQ(ErrorOf([&] { (void)ZORMembers(null); }), Message(ZORNullAccess));
}
