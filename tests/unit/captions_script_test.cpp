// SPDX-License-Identifier: MIT
// The shell scripts' copy of the captions and of the Exit button's spot
// (support/captions.sh) says what the C++ tests' say: the scripts find the
// same windows by the same titles and press the same button.

#include "support/Captions.h"
#include "tests/desktop/DialogOnScreen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>

namespace {

// The script's assignments, NAME=value, with the value's quotes taken off.
std::map<std::string, std::string> Assignments(const std::string& path)
{
    std::map<std::string, std::string> values;
    std::ifstream script(path);
    static const std::regex assignment("^([a-z_]+)='?([^']*)'?$");
    std::string line;
    std::smatch match;
    while (std::getline(script, line))
        if (std::regex_match(line, match, assignment))
            values[match[1]] = match[2];
    return values;
}

class CaptionsScriptTest : public testing::Test {
protected:
    std::map<std::string, std::string> script_ = Assignments(QUENBARROW_SOURCE_DIR "/support/captions.sh");
};

TEST_F(CaptionsScriptTest, ThePaintedCaptionPatternFindsThePaintedCaptionsOnly)
{
    ASSERT_TRUE(script_.count("painted_caption"));
    const std::regex pattern(script_["painted_caption"], std::regex::extended);
    for (const std::int64_t shown : {1, 12345, 3999999})
        EXPECT_TRUE(std::regex_search(PaintedCaption(shown), pattern)) << PaintedCaption(shown);
    for (const std::string& other : {ReversedCaption(12345), LineCaption(12345, 7, 480),
                                     ReversingCaption(12345, 7, 480), LoadingCaption, PausedCaption, DialogTitle})
        EXPECT_FALSE(std::regex_search(other, pattern)) << other;
}

TEST_F(CaptionsScriptTest, TheDialogTitlePatternIsTheTestsOne)
{
    EXPECT_EQ(script_["dialog_title"], DialogTitlePattern);
}

TEST_F(CaptionsScriptTest, TheExitButtonIsWhereTheDialogsLayoutPutsIt)
{
    EXPECT_EQ(script_["exit_button_x"], std::to_string(Exit.x));
    EXPECT_EQ(script_["exit_button_y"], std::to_string(Exit.y));
}

} // namespace
