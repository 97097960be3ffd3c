/*
 * Tests the text helpers through tables of cases, each run under SCOPED_TRACE so that a failure
 * names its input. GetDelimited and ExtractDelimited are checked through one table in both their
 * string and single-character forms. Two kinds of number readers are tested: the lenient Next
 * functions convert the first run of number characters, and the strict Whole functions accept only
 * text that is wholly a number. Further tests cover stringof's formatting, file-name and extension
 * handling, and LastNonEmptyLine.
 */
#include "base/TextFunctions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace velk::base {
namespace {

// One row of the GetDelimited table: the input, the expected return value and the two expected
// outputs.
struct DelimitedCase {
    std::string text;
    std::string delimiter;
    bool result;
    std::string before;
    std::string after;
};

TEST(GetDelimited, SplitsAtTheFirstDelimiter) {
    // A missing delimiter still returns true, with the whole text before it; only empty text
    // returns false. An empty delimiter also leaves the whole text before it.
    const DelimitedCase cases[] = {
        {"", "-", false, "", ""},
        {"Humidity", "-", true, "Humidity", ""},
        {"Property-Humidity", "-", true, "Property", "Humidity"},
        {"a-b-c", "-", true, "a", "b-c"},
        {"-a", "-", true, "", "a"},
        {"a-", "-", true, "a", ""},
        {"velk::clouds::Grid", "::", true, "velk", "clouds::Grid"},
        {"a:b", "::", true, "a:b", ""},
        {"abc", "", true, "abc", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\", delimiter \"" + c.delimiter + "\"");
        // The outputs start as "stale", so a row that expects an empty output proves the function
        // writes it rather than leaving it alone.
        std::string before = "stale", after = "stale";
        EXPECT_EQ(GetDelimited(c.text, before, after, c.delimiter), c.result);
        EXPECT_EQ(before, c.before);
        EXPECT_EQ(after, c.after);
        // The char overload is checked only on rows whose delimiter is one character, again with
        // fresh outputs.
        if (c.delimiter.size() == 1) {
            before = after = "stale";
            EXPECT_EQ(GetDelimited(c.text, before, after, c.delimiter[0]), c.result);
            EXPECT_EQ(before, c.before);
            EXPECT_EQ(after, c.after);
        }
    }
}

TEST(GetDelimited, ResultMayOverwriteTheText) {
    std::string list = "1,2,3";
    std::string item;
    std::string items;
    // The remainder and the text are the same string, so each call must read the text before
    // writing to it. "1,2,3" gives "1" and "2,3", then "2" and "3", then "3" and "". The empty
    // text then returns false and ends the loop.
    while (GetDelimited(list, item, list, ',')) {
        items += "[" + item + "]";
    }
    EXPECT_EQ(items, "[1][2][3]");
}

// A row for ExtractDelimited, which changes the text in place into the remainder. When
// keepDelimiter is set, the delimiter stays at the front of the remainder.
struct ExtractCase {
    std::string text;
    std::string delimiter;
    bool keepDelimiter;
    std::string extracted;
    std::string remainder;
};

TEST(ExtractDelimited, ReturnsThePartBeforeAndKeepsThePartAfter) {
    const ExtractCase cases[] = {
        {"Property-Humidity", "-", false, "Property", "Humidity"},
        {"Humidity", "-", false, "Humidity", ""},
        {"", "-", false, "", ""},
        {"a-b-c", "-", false, "a", "b-c"},
        {"Get(void)", "(", false, "Get", "void)"},
        {"velk::clouds::Grid", "::", false, "velk", "clouds::Grid"},
        {"abc", "", false, "abc", ""},
        {"Property-Humidity", "-", true, "Property", "-Humidity"},
        {"Humidity", "-", true, "Humidity", ""},
        {"velk::clouds::Grid", "::", true, "velk", "::clouds::Grid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\", delimiter \"" + c.delimiter + "\", keep " +
                     (c.keepDelimiter ? "on" : "off"));
        std::string text = c.text;
        EXPECT_EQ(ExtractDelimited(text, c.delimiter, c.keepDelimiter), c.extracted);
        EXPECT_EQ(text, c.remainder);
        // The overloads without the flag are checked only on rows where it is off, so their
        // default must behave like off.
        if (!c.keepDelimiter) {
            text = c.text;
            EXPECT_EQ(ExtractDelimited(text, c.delimiter), c.extracted);
            EXPECT_EQ(text, c.remainder);
            if (c.delimiter.size() == 1) {
                text = c.text;
                EXPECT_EQ(ExtractDelimited(text, c.delimiter[0]), c.extracted);
                EXPECT_EQ(text, c.remainder);
            }
        }
    }
}

TEST(NextName, TakesTheFirstWordAndExtractionRemovesItWithItsWhiteSpace) {
    const struct {
        std::string text;
        std::string name;
        std::string remainder;
    } cases[] = {
        {"  Sky  Node\t rest ", "Sky", "Node\t rest "},
        {"\tone\ntwo", "one", "two"},
        {"Sky", "Sky", ""},
        {"Sky   ", "Sky", ""},
        {"   ", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        // NextName leaves its input unchanged. ExtractNextName also strips the white space before
        // the name, the name itself and the white space after it.
        EXPECT_EQ(NextName(c.text), c.name);
        std::string text = c.text;
        EXPECT_EQ(ExtractNextName(text), c.name);
        EXPECT_EQ(text, c.remainder);
    }
}

TEST(NumberExtraction, ConvertsTheFirstRunOfNumberCharacters) {
    const float infinity = std::numeric_limits<float>::infinity();
    const struct {
        std::string text;
        int integer;
        float real;
    } cases[] = {
        {"x=-12;", -12, -12.0f},
        {"none", 0, 0.0f},     // the only run is the "e" of "none"
        {"e5", 0, 0.0f},       // a run that does not convert
        {"Time 1.5", 0, 0.0f}, // the "e" of "Time" is the first run
        {"", 0, 0.0f},
        {"abc", 0, 0.0f},
        {"-", 0, 0.0f},
        {"1e5", 1, 1e5f},
        {"1e+06", 1, 1e6f}, // as streams write a million
        {"2.5e+07x", 2, 2.5e7f},
        {"e+5", 0, 0.0f},
        {"width 3.75", 3, 3.75f},
        {".5", 0, 0.5f},
        {"+7", 7, 7.0f},
        {"12-3", 12, 12.0f},
        {"1.2.3", 1, 1.2f},
        {"99999999999", INT_MAX, 99999999999.0f},
        {"-99999999999", INT_MIN, -99999999999.0f},
        {"1e39", 1, infinity},
        {"-1e39", -1, -infinity},
    };
    // Both readers take the same run, but the integer reading stops at the first non-digit inside
    // it. So "1e5" gives 1 as an int and 100000 as a float. Integers out of range clamp to INT_MAX
    // or INT_MIN, and floats out of range become infinity.
    for (const auto& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_EQ(NextInt(c.text), c.integer);
        EXPECT_EQ(NextFloat(c.text), c.real);
    }
}

TEST(NumberExtraction, BooleansReadWordsBeforeNumbers) {
    const struct {
        std::string text;
        bool value;
    } cases[] =
        {
            {"true", true},     {"false", false}, {"is true", true}, {"true or false", true},
            {"false 1", false}, {"1", true},      {"0", false},      {"-2", true},
            {"", false},        {"TRUE", false},  {"yes", false}, // "yes" has only the run "e"
        };
    for (const auto& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        // A lower-case "true" or "false" decides, whichever word comes first. Otherwise the first
        // run is read as a number, and any nonzero value is true. "TRUE" is neither word, so it
        // reads as false.
        EXPECT_EQ(NextBool(c.text), c.value);
    }
}

// The strict readings take a number only when it is the whole text; nullopt marks a refusal.
TEST(WholeNumbers, TakeOnlyTextThatIsWhollyANumberOfTheType) {
    const std::optional<int> noInt;
    const std::optional<unsigned> noUnsigned;
    const std::optional<float> noFloat;
    const struct {
        std::string text;
        std::optional<int> integer;
        std::optional<unsigned> natural;
        std::optional<float> real;
    } cases[] = {
        {"64", 64, 64u, 64.0f},
        {"+7", 7, 7u, 7.0f},
        {"-12", -12, noUnsigned, -12.0f},
        {"0", 0, 0u, 0.0f},
        {"abc64x", noInt, noUnsigned, noFloat},
        {"64x", noInt, noUnsigned, noFloat},
        {"64 ", noInt, noUnsigned, noFloat},
        {" 64", noInt, noUnsigned, noFloat},
        {"", noInt, noUnsigned, noFloat},
        {"-", noInt, noUnsigned, noFloat},
        {std::string("1\0"
                     "2",
                     3),
         noInt, noUnsigned, noFloat},
        {"2147483647", INT_MAX, 2147483647u, 2147483647.0f},
        {"2147483648", noInt, 2147483648u, 2147483648.0f},
        {"-2147483648", INT_MIN, noUnsigned, -2147483648.0f},
        {"4294967295", noInt, UINT_MAX, 4294967295.0f},
        {"4294967296", noInt, noUnsigned, 4294967296.0f},
        {"99999999999999999999", noInt, noUnsigned, 1e20f},
        {"-0", 0, noUnsigned, -0.0f},
        {"1.5", noInt, noUnsigned, 1.5f},
        {"-.5", noInt, noUnsigned, -0.5f},
        {"1e+06", noInt, noUnsigned, 1e6f},
        {"1E3", noInt, noUnsigned, 1000.0f},
        {"1e39", noInt, noUnsigned, noFloat},
        {"nan", noInt, noUnsigned, noFloat},
        {"inf", noInt, noUnsigned, noFloat},
        {"-infinity", noInt, noUnsigned, noFloat},
    };
    // Each row is read as all three types. A value outside one type's range, such as 2147483648
    // for int, is refused there and accepted by a wider type. The float reader refuses overflow to
    // infinity as well as the words nan and inf. The three-byte row with an embedded NUL must be
    // refused as a whole rather than read up to the NUL.
    for (const auto& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_EQ(WholeInt(c.text), c.integer);
        EXPECT_EQ(WholeUnsigned(c.text), c.natural);
        EXPECT_EQ(WholeFloat(c.text), c.real);
    }
}

// Floats use a general form with six significant digits, so 1234567 rounds to 1.23457e+06 while
// 100000 stays plain.
TEST(Stringof, FormatsIntegersAsDecimalAndFloatsInShortestGeneralForm) {
    EXPECT_EQ(stringof(42), "42");
    EXPECT_EQ(stringof(-7), "-7");
    EXPECT_EQ(stringof(INT_MIN), "-2147483648");
    EXPECT_EQ(stringof(0.5f), "0.5");
    EXPECT_EQ(stringof(0.1f), "0.1");
    EXPECT_EQ(stringof(100000.0f), "100000");
    EXPECT_EQ(stringof(1234567.0f), "1.23457e+06");
    EXPECT_EQ(stringof(-3.0e-7f), "-3e-07");
}

TEST(FileNameOf, TakesTheTextAfterTheLastSeparatorOfEitherKind) {
    const std::pair<const char*, const char*> cases[] = {
        {"Cloud Presets/Example.cloud.xml", "Example.cloud.xml"},
        {"C:\\Skies\\sun.dds", "sun.dds"},
        {"mixed\\folders/flare.png", "flare.png"},
        {"bare.jpg", "bare.jpg"},
        {"folder/", ""},
        {"", ""},
    };
    // Both '/' and '\\' separate, whatever the platform, and a path that ends in a separator gives
    // an empty name.
    for (const auto& [path, name] : cases)
        EXPECT_EQ(FileNameOf(path), name) << path;
}

} // namespace
} // namespace velk::base

namespace velk::testing {
namespace {

TEST(FileNames, ExtensionsAreThoseOfTheFileNameAlone) {
    struct Case {
        const char* path;
        const char* extension;
        const char* lowerCase;
        const char* replaced; // by "_sun.json"
    };
    for (const Case& c :
         {Case{"sky.TGA", ".TGA", ".tga", "sky_sun.json"}, Case{"out/a.b/sky", "", "", "out/a.b/sky_sun.json"},
          Case{"C:\\saved.skies\\sky", "", "", "C:\\saved.skies\\sky_sun.json"},
          Case{"doc.cloud.xml", ".xml", ".xml", "doc.cloud_sun.json"}, Case{"", "", "", "_sun.json"}}) {
        // Extensions come from the file name alone. A dot in a folder name, as in "out/a.b/sky",
        // gives none, and only the last dot counts, so ReplaceExtension keeps the ".cloud" of
        // "doc.cloud.xml".
        EXPECT_EQ(base::FileNameExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(base::LowerCaseExtension(c.path), c.lowerCase) << c.path;
        EXPECT_EQ(base::ReplaceExtension(c.path, "_sun.json"), c.replaced) << c.path;
    }
    // Only ASCII letters are lowered; the non-ASCII letter stays as it was written.
    EXPECT_EQ(base::LowerCase("-ImportFaceXPos:Ä"), "-importfacexpos:Ä");
    EXPECT_TRUE(base::EndsWith("sky.cloud.xml", ".cloud.xml"));
    // A suffix longer than the text never matches, and the empty suffix ends every text.
    EXPECT_FALSE(base::EndsWith(".xml", "a.xml"));
    EXPECT_TRUE(base::EndsWith("x", ""));
}

TEST(LastNonEmptyLine, IsTheLastLineWithMoreThanBlanks) {
    // A line of blanks with a trailing carriage return counts as empty, so the line before it is
    // returned.
    EXPECT_EQ(base::LastNonEmptyLine("first\nnephora-cubemap: cannot write c.dds\n\n  \r\n"),
              "nephora-cubemap: cannot write c.dds");
    EXPECT_EQ(base::LastNonEmptyLine("one line"), "one line");
    // When every line is blank, the result is empty.
    EXPECT_EQ(base::LastNonEmptyLine("\n \n"), "");
    EXPECT_EQ(base::LastNonEmptyLine(""), "");
}

} // namespace
} // namespace velk::testing
