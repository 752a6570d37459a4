/*
 * Tests splitLines and joinLines. Splitting treats CR LF, a lone CR and a lone LF each as one
 * break, adds no line after a final break, and stops at a zero byte. Joining puts CR LF after
 * every line, so splitting the joined text gives back the same lines.
 */
#include "platform/LineFile.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace vantle {
namespace {

TEST(LineFile, SplitsAtEveryKindOfBreak)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // Each text is paired with the lines it must split into. For example, "a\r\r\nb" yields an
    // empty middle line: the lone CR is one break and the CR LF after it is another.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},  // a final break adds no empty line
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\n\n", {"a", ""}},
        {"\r\n", {""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"\n\r", {"", ""}},  // LF CR is two breaks, not one
        {"x\n\r\n", {"x", ""}},
        {"a\0b\r\nc"s, {"a"}},  // a zero byte ends the text
        {"\0abc"s, {}},
        {"\xff\xfe\x01\r\n", {"\xff\xfe\x01"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitLines(c.text), c.lines) << "text of " << c.text.size() << " bytes";
}

TEST(LineFile, JoinsWithCrLfAfterEveryLine)
{
    EXPECT_EQ(joinLines({}), "");
    EXPECT_EQ(joinLines({""}), "\r\n");
    EXPECT_EQ(joinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
    const std::vector<std::string> lines{"one", "", "  three  "};
    // The round trip keeps both the empty line and the surrounding blanks.
    EXPECT_EQ(splitLines(joinLines(lines)), lines);
}

TEST(LineFile, LongLineSurvives)
{
    // A single line of 1,048,576 bytes must come back whole, with no length limit cutting it.
    const std::string big(1 << 20, 'x');
    const auto lines = splitLines("a\r\n" + big + "\r\nb");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].size(), big.size());
}

}  // namespace
}  // namespace vantle
