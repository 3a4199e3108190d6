// SPDX-License-Identifier: MIT
#pragma once

// Included once by each test program that runs on desktops: where the
// end-to-end autopkgtest (debian/tests/end-to-end) builds this program, its
// Depends (debian/tests/control) name every package of every desktop this
// program runs on, as Desktops() lists them.

#include "tests/desktop/DesktopSession.h"
#include "tests/desktop/Process.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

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

TEST(AutopkgtestTest, TheEndToEndTestInstallsThePackagesOfEveryDesktopItRuns)
{
    const std::string script = FileText(QUENBARROW_SOURCE_DIR "/debian/tests/end-to-end");
    ASSERT_FALSE(script.empty());
    if (!std::regex_search(script, std::regex("--target[^\n]*\\b" QUENBARROW_TEST_PROGRAM_NAME "\\b")))
        GTEST_SKIP() << "the end-to-end autopkgtest does not build " QUENBARROW_TEST_PROGRAM_NAME;
    const std::set<std::string> depends = DependsOf(FileText(QUENBARROW_SOURCE_DIR "/debian/tests/control"),
                                                    "end-to-end");
    ASSERT_FALSE(depends.empty());
    std::set<std::string> desktops;
    const testing::UnitTest& tests = *testing::UnitTest::GetInstance();
    for (int suite = 0; suite < tests.total_test_suite_count(); ++suite)
        for (int test = 0; test < tests.GetTestSuite(suite)->total_test_count(); ++test) {
            const std::string name = tests.GetTestSuite(suite)->GetTestInfo(test)->name();
            for (const DesktopRow& row : Desktops())
                if (name.size() > row.name.size() && name.ends_with("/" + row.name))
                    desktops.insert(row.name);
        }
    for (const DesktopRow& row : Desktops()) {
        if (!desktops.count(row.name))
            continue;
        for (const std::string& package : row.packages) {
            EXPECT_TRUE(depends.count(package))
                << row.name << " needs " << package << ", which the end-to-end test's Depends do not name";
        }
    }
}

} // namespace
