/*
 * Checks where terminfo entries are looked for and which file wins. The first test compares the
 * directory list alone, from injected variables and without files; the fixture tests create
 * entries in a temporary directory and ask find_description for the path. TERMINFO comes first,
 * and TERMINFO_DIRS, when set, takes the place of both the home directory and the defaults.
 */
#include "test_runner/terminal/terminfo_finder.hpp"

#include "terminal_test_support.hpp"

#include <gtest/gtest.h>

namespace {

using namespace terminal_test;
using test_runner::IoErrorKind;
using test_runner::terminal::find_description;
using test_runner::terminal::search_directories;

using Paths = std::vector<fs::path>;

TEST(TerminfoFinder, SearchesInTheDocumentedOrder) {
    struct Case {
        std::map<std::string, std::string> environment;
        std::optional<std::string> home;
        Paths expected;
    };
    const Paths defaults = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                            "/boot/system/data/terminfo"};
    const auto with = [](Paths front, const Paths& back) {
        front.insert(front.end(), back.begin(), back.end());
        return front;
    };
    // An empty TERMINFO stays an empty path, while each empty part of TERMINFO_DIRS stands for
    // /usr/share/terminfo: "::/opt/ti" splits into two empty parts and one directory, so that
    // default appears twice, and "" counts as one empty part.
    const std::vector<Case> cases = {
        {{}, std::nullopt, defaults},
        {{}, "/home/u", with({fs::path("/home/u") / ".terminfo"}, defaults)},
        {{{"TERMINFO", "/t"}},
         "/home/u",
         with({"/t", fs::path("/home/u") / ".terminfo"}, defaults)},
        {{{"TERMINFO", ""}}, std::nullopt, with({""}, defaults)},
        {{{"TERMINFO_DIRS", "::/opt/ti"}},
         "/home/u",
         {"/usr/share/terminfo", "/usr/share/terminfo", "/opt/ti"}},
        {{{"TERMINFO_DIRS", ""}}, "/home/u", {"/usr/share/terminfo"}},
        {{{"TERMINFO_DIRS", "/a:/b:"}}, std::nullopt, {"/a", "/b", "/usr/share/terminfo"}},
        {{{"TERMINFO", "/t"}, {"TERMINFO_DIRS", "/a"}}, "/home/u", {"/t", "/a"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(search_directories(environment_of(c.environment), c.home), c.expected)
            << testing::PrintToString(c.environment);
    }
}

class TerminfoFinderFiles : public testing::Test {
protected:
    fs::path entry(const fs::path& directory, const std::string& folder, const std::string& name) {
        const fs::path path = directory / utf8_path(folder) / utf8_path(name);
        write_file(path, "entry");
        return path;
    }
    std::expected<fs::path, test_runner::IoError>
    find(std::string_view name, std::map<std::string, std::string> environment,
         std::optional<std::string> home = std::nullopt) {
        return find_description(name, environment_of(std::move(environment)), home);
    }

    // Must be declared before first and second, whose initialisers call temp.path().
    TempDir temp;
    fs::path first = temp.path() / "first";
    fs::path second = temp.path() / "second";
};

TEST_F(TerminfoFinderFiles, FindsTheLetterFolderThenTheHexFolder) {
    // Only the hex folder exists at this point (78 is the code of "x"), so the second lookup, made
    // once the letter folder is there as well, proves that the letter is tried first.
    const fs::path hex = entry(first, "78", "xterm");
    EXPECT_EQ(find("xterm", {{"TERMINFO", first.string()}}), hex);
    const fs::path letter = entry(first, "x", "xterm");
    EXPECT_EQ(find("xterm", {{"TERMINFO", first.string()}}), letter);

    // The folder is e9, the code point of the first character, not c3, its first byte in UTF-8, so
    // the name has to be decoded before the folder is chosen.
    const fs::path accented = entry(first, "e9", "\xc3\xa9term");
    EXPECT_EQ(find("\xc3\xa9term", {{"TERMINFO", first.string()}}), accented);
}

// Makes a directory the current one for a scope.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const fs::path& directory) : previous_(fs::current_path()) {
        fs::current_path(directory);
    }
    // In a test body this runs before the fixture deletes its directory, so the process is not
    // left standing in a removed one.
    ~CurrentDirectory() { fs::current_path(previous_); }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

private:
    fs::path previous_;
};

TEST_F(TerminfoFinderFiles, TakesTheFirstDirectoryThatHasTheEntry) {
    // The list is split at every ':', which would cut a Windows drive letter off its path, so
    // the directories are named relative to the temporary directory.
    const CurrentDirectory inside(temp.path());
    const std::string dirs = "missing:first:second";
    entry(second, "v", "vt100");
    const fs::path in_second = fs::path("second") / "v" / "vt100";
    const fs::path in_first = fs::path("first") / "v" / "vt100";
    EXPECT_EQ(find("vt100", {{"TERMINFO_DIRS", dirs}}), in_second);

    // Both directories now hold the entry, so the order of the list decides and not the order of
    // creation.
    entry(first, "v", "vt100");
    EXPECT_EQ(find("vt100", {{"TERMINFO_DIRS", dirs}}), in_first);
    EXPECT_EQ(find("vt100", {{"TERMINFO", "second"}, {"TERMINFO_DIRS", dirs}}), in_second);

    const fs::path home = temp.path() / "home";
    const fs::path in_home = entry(home / ".terminfo", "v", "vt100");
    EXPECT_EQ(find("vt100", {}, home.string()), in_home);
    // TERMINFO_DIRS replaces the home directory and the system defaults.
    EXPECT_EQ(find("vt100", {{"TERMINFO_DIRS", "first"}}, home.string()), in_first);
}

TEST_F(TerminfoFinderFiles, NamesThatAreNoEntryAreNotFound) {
    entry(first, "x", "xterm");
    // With "." as its letter folder, "../secret" would lead to first/./../secret, which is this
    // very file, so the name itself has to be refused.
    write_file(temp.path() / "secret", "not an entry");
    for (const std::string_view name : {"", "missing", "../secret", ".", "..", "x/xterm"}) {
        const auto found = find(name, {{"TERMINFO", first.string()}, {"TERMINFO_DIRS", ""}});
        // The value is read only when the assertion fails, which is exactly when there is one.
        ASSERT_FALSE(found.has_value()) << name << " -> " << *found;
        EXPECT_EQ(found.error().kind, IoErrorKind::NotFound);
        EXPECT_EQ(found.error().message, "terminfo file not found");
    }
}

} // namespace
