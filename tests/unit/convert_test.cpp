// SPDX-License-Identifier: MIT
// StrToInt: which texts the dialog's fields and the digit file may hold as
// numbers, the values they give, and the exact message of a refusal.

#include "app/ProgramState.h"
#include "toolkit/base/Exceptions.h"
#include "toolkit/base/SysUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The message of the EConvertError StrToInt raises on `text`, or nothing when
// it accepts the text (its value then goes to `value`).
std::optional<std::string> Refusal(std::string_view text, std::int32_t& value)
{
    try {
        value = StrToInt(text);
    } catch (const EConvertError& error) {
        return error.Message();
    }
    return std::nullopt;
}

std::string NotAnInteger(std::string_view text) { return "'" + std::string(text) + "' is not a valid integer value"; }

// A printable form of a text for the trace: bytes outside 32..126 as \xNN.
std::string Shown(std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    std::string shown = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127) {
            shown += c;
        } else {
            shown += "\\x";
            shown += hex[byte >> 4];
            shown += hex[byte & 15];
        }
    }
    return shown + "\"";
}

class ConvertTest : public testing::Test {
protected:
    void SetUp() override { RestoreStartValues(); }
};

TEST_F(ConvertTest, AcceptedTexts)
{
    struct Case {
        std::string_view text;
        std::int32_t value;
    };
    const Case cases[] = {
        {"1", 1},
        {"0", 0},
        {"9", 9},
        {"007", 7},
        {"00", 0},
        {"  42", 42},
        {" 7", 7},
        {"         0", 0},
        {"10", 10},
        {"999", 999},
        {"9999", 9999},
        {"999999999", 999999999},
        {"3999999", 3999999},
        {"2147483647", std::numeric_limits<std::int32_t>::max()},
        {"0000000000002147483647", std::numeric_limits<std::int32_t>::max()},
        {"   000000000000000000000000000001", 1},
        {"1234567890", 1234567890},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Shown(c.text));
        std::int32_t value = -1;
        const auto refusal = Refusal(c.text, value);
        EXPECT_FALSE(refusal.has_value()) << *refusal;
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(ConvertTest, RefusedTextsAreQuotedExactly)
{
    using namespace std::string_view_literals;
    const std::string_view texts[] = {
        "",
        " ",
        "   ",
        "4 2",
        "42 ",
        "1 ",
        "-1",
        "+1",
        "-0",
        "1a",
        "a1",
        "1.5",
        "1,000",
        "0x10",
        "\t1",
        "1\n",
        "\r\n",
        "2147483648",
        "4294967297", // 2^32 + 1: must not wrap round to 1
        "9999999999",
        "99999999999999999999",
        "1\0"sv,
        "\0"
        "1"sv,
        "\xef\xbc\x91", // a full-width one
    };
    for (std::string_view text : texts) {
        SCOPED_TRACE(Shown(text));
        std::int32_t value = -1;
        const auto refusal = Refusal(text, value);
        ASSERT_TRUE(refusal.has_value()) << "accepted as " << value;
        EXPECT_EQ(*refusal, NotAnInteger(text));
    }
}

TEST_F(ConvertTest, EveryOneByteText)
{
    // The digit file is converted one byte at a time.
    for (int code = 0; code < 256; ++code) {
        const char byte = static_cast<char>(code);
        const std::string_view text(&byte, 1);
        SCOPED_TRACE(Shown(text));
        std::int32_t value = -1;
        const auto refusal = Refusal(text, value);
        if (code >= '0' && code <= '9') {
            EXPECT_FALSE(refusal.has_value()) << *refusal;
            EXPECT_EQ(value, code - '0');
        } else {
            ASSERT_TRUE(refusal.has_value()) << "accepted as " << value;
            EXPECT_EQ(*refusal, NotAnInteger(text));
        }
    }
}

TEST_F(ConvertTest, RefusalIsAnEConvertErrorOfTheToolkit)
{
    // A handler's error report catches the toolkit's Exception.
    try {
        StrToInt("x");
        FAIL() << "accepted";
    } catch (const Exception& error) {
        EXPECT_NE(dynamic_cast<const EConvertError*>(&error), nullptr);
        EXPECT_EQ(error.Message(), "'x' is not a valid integer value");
    }
}

} // namespace
