// SPDX-License-Identifier: MIT
// The end-to-end autopkgtest (debian/tests/end-to-end) builds some of the
// test programs and runs them against the installed package; its Depends
// (debian/tests/control) must install every package of every desktop those
// programs run, as Desktops() lists them, and no desktop they do not run.
// A program runs the desktops that name its parameterised tests.

#include "tests/desktop/DesktopSession.h"
#include "tests/desktop/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The packages of the stanza `test` of an autopkgtest control file.
std::set<std::string> DependsOf(const std::string& control, const std::string& test)
{
    std::set<std::string> packages;
    std::istringstream stanzas(control);
    std::string line;
    bool inTest = false, inDepends = false;
    while (std::getline(stanzas, line)) {
        if (line.rfind("Tests:", 0) == 0)
            inTest = std::regex_search(line, std::regex("^Tests:.*\\b" + test + "\\b"));
        if (line.empty() || line[0] == '#' || (line[0] != ' ' && line.rfind("Depends:", 0) != 0))
            inDepends = false;
        if (inTest && line.rfind("Depends:", 0) == 0)
            inDepends = true;
        if (!inDepends)
            continue;
        static const std::regex package("([a-z0-9][a-z0-9+.-]+)");
        const std::string names = line.rfind("Depends:", 0) == 0 ? line.substr(8) : line;
        for (auto it = std::sregex_iterator(names.begin(), names.end(), package); it != std::sregex_iterator(); ++it)
            packages.insert(it->str());
    }
    return packages;
}

// The programs a script builds: the words after its --target.
std::vector<std::string> TargetsOf(const std::string& script)
{
    std::smatch match;
    if (!std::regex_search(script, match, std::regex("--target([^\n]*)")))
        return {};
    std::istringstream words(match[1].str());
    std::vector<std::string> targets;
    for (std::string word; words >> word;)
        targets.push_back(word);
    return targets;
}

// A test program of this build, in its folder of the tests; empty when it
// is not built.
std::string ProgramPath(const std::string& name)
{
    for (const auto& folder : std::filesystem::directory_iterator(QUENBARROW_TESTS_BINARY_DIR)) {
        const std::filesystem::path program = folder.path() / name;
        if (folder.is_directory() && std::filesystem::is_regular_file(program))
            return program.string();
    }
    return {};
}

// The desktops whose names end a program's tests.
std::set<std::string> DesktopsOf(const std::string& program)
{
    std::set<std::string> desktops;
    std::istringstream tests(Run(Launch({program, "--gtest_list_tests"})).output);
    for (std::string line; std::getline(tests, line);) {
        if (line.rfind("  ", 0) != 0)
            continue;
        std::istringstream words(line);
        std::string name;
        words >> name;
        for (const DesktopRow& row : Desktops())
            if (name.ends_with("/" + row.name))
                desktops.insert(row.name);
    }
    return desktops;
}

class AutopkgtestTest : public testing::Test {
protected:
    void SetUp() override
    {
        depends_ = DependsOf(FileText(QUENBARROW_SOURCE_DIR "/debian/tests/control"), "end-to-end");
        ASSERT_FALSE(depends_.empty());
        const std::vector<std::string> targets = TargetsOf(FileText(QUENBARROW_SOURCE_DIR "/debian/tests/end-to-end"));
        ASSERT_FALSE(targets.empty());
        for (const std::string& target : targets) {
            const std::string program = ProgramPath(target);
            ASSERT_FALSE(program.empty()) << "the end-to-end test builds " << target << ", which this build has not";
            for (const std::string& desktop : DesktopsOf(program))
                runners_[desktop].insert(target);
        }
        // The test programs run on a desktop at least.
        ASSERT_FALSE(runners_.empty());
    }

    std::set<std::string> depends_;
    std::map<std::string, std::set<std::string>> runners_; // each desktop run, by the programs that run it
};

TEST_F(AutopkgtestTest, TheEndToEndTestInstallsThePackagesOfEveryDesktopItRuns)
{
    for (const DesktopRow& row : Desktops()) {
        if (!runners_.count(row.name))
            continue;
        for (const std::string& package : row.packages)
            EXPECT_TRUE(depends_.count(package))
                << row.name << " needs " << package << ", which the end-to-end test's Depends do not name";
    }
}

TEST_F(AutopkgtestTest, TheEndToEndTestInstallsNoDesktopItDoesNotRun)
{
    for (const std::string& package : depends_) {
        std::vector<std::string> unrun;
        bool run = false;
        for (const DesktopRow& row : Desktops()) {
            if (std::find(row.packages.begin(), row.packages.end(), package) == row.packages.end())
                continue;
            if (runners_.count(row.name))
                run = true;
            else
                unrun.push_back(row.name);
        }
        EXPECT_TRUE(run || unrun.empty()) << "the end-to-end test's Depends name " << package << " for "
                                          << testing::PrintToString(unrun) << ", which none of its programs runs";
    }
}

} // namespace
