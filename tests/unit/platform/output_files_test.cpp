/*
 * Exercises file output against a real temporary folder, looking at the disk after each step.
 * ReplacingFile gathers text under a temporary name and puts it at the final path on commit, while
 * OutputFile opens the path itself and truncates it. The remaining tests cover removal by file
 * identity, keys that compare paths by the file they name, and folder creation. Device and
 * symbolic link cases are built only outside Windows.
 */
#include "test_runner/platform/platform.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_runner::platform::file_key;
using test_runner::platform::Links;
using test_runner::platform::OutputFile;
using test_runner::platform::remove_file_if_same;
using test_runner::platform::ReplacingFile;

// Owns a randomly named folder for one test and deletes it with everything inside. Copying is
// disabled because two owners would delete the same folder.
class Folder {
public:
    Folder() {
        std::random_device random;
        path_ = fs::temp_directory_path() / ("output_files_" + std::to_string(random()));
        fs::create_directories(path_);
    }
    ~Folder() {
        // The error_code overload keeps a failed cleanup from throwing out of the destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(path_)) {
            found.push_back(entry.path().filename().string());
        }
        // Directory iteration has no specified order, so sorting makes comparisons repeatable.
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    fs::path path_;
};

// Binary mode keeps line endings untouched. A file that cannot be opened also gives an empty
// string, so an empty result does not prove that the file exists.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write(const std::string& path, const std::string& text) {
    // The temporary stream is destroyed at the end of the statement, so the text is flushed and
    // the file closed before the caller goes on.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(ReplacingFile, TheFinalNameHoldsTheOldFileUntilCommitThenTheWholeNewOne) {
    const Folder folder;
    const std::string path = folder / "report.xml";
    write(path, "old");
    auto file = ReplacingFile::create(path, Links::Follow);
    ASSERT_TRUE(file) << file.error().message;
    ASSERT_TRUE(file->write("new "));
    ASSERT_TRUE(file->write("document"));
    EXPECT_EQ(contents(path), "old");
    EXPECT_EQ(folder.names().size(), 2u); // the old file and the temporary one
    ASSERT_TRUE(file->commit());
    EXPECT_EQ(contents(path), "new document");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"report.xml"});
    // Commit ends the writing: a later write reports failure.
    EXPECT_FALSE(file->write("more"));
}

TEST(ReplacingFile, OneNeverCommittedLeavesNothingBehind) {
    const Folder folder;
    {
        // The inner scope destroys the file without a commit, which has to remove the temporary
        // file as well.
        auto file = ReplacingFile::create(folder / "report.xml", Links::Follow);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->write("half a docu"));
    }
    EXPECT_TRUE(folder.names().empty());
}

TEST(ReplacingFile, AFolderAtThePathIsRefusedSayingWhatItIs) {
    const Folder folder;
    fs::create_directory(folder / "sub");
    for (const Links links : {Links::Follow, Links::Refuse}) {
        const auto file = ReplacingFile::create(folder / "sub", links);
        ASSERT_FALSE(file);
        EXPECT_EQ(file.error().message, "is a directory, not a regular file");
    }
    // A missing parent folder is not created on the way; create fails instead.
    const auto missing = ReplacingFile::create(folder / "missing/report.xml", Links::Follow);
    EXPECT_FALSE(missing);
}

TEST(OutputFile, OpenTruncatesARegularFileAndRemovalTakesOnlyThatFile) {
    const Folder folder;
    const std::string path = folder / "exit";
    write(path, "from an earlier run");
    // Taken while the file is open and compared after it has been closed, so the identity has to
    // stay valid beyond the OutputFile.
    std::pair<std::uint64_t, std::uint64_t> identity;
    {
        auto file = OutputFile::open(path, Links::Refuse);
        ASSERT_TRUE(file) << file.error().message;
        EXPECT_FALSE(file->is_device());
        identity = file->identity();
    }
    EXPECT_EQ(contents(path), "");
    // Another file put in its place is not removed (the first one kept aside, so that its
    // number cannot be reused).
    fs::rename(path, folder / "aside");
    write(path, "someone else's");
    // A mismatch is not an error: the call succeeds and leaves the other file alone.
    ASSERT_TRUE(remove_file_if_same(path, identity));
    EXPECT_EQ(contents(path), "someone else's");
    // The very file is.
    fs::remove(path);
    fs::rename(folder / "aside", path);
    ASSERT_TRUE(remove_file_if_same(path, identity));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(remove_file_if_same(path, identity)); // already gone: no error
}

TEST(FileKey, TwoSpellingsOfOneFileAgreeWhetherItExistsOrNot) {
    const Folder folder;
    const std::string path = folder / "a.xml";
    // The extra "." component makes the text differ while the path still names the same file.
    const std::string other_spelling = (fs::path(folder / "") / "." / "a.xml").string();
    EXPECT_EQ(file_key(path), file_key(other_spelling));
    EXPECT_NE(file_key(path), file_key(folder / "b.xml"));
    // The same comparisons are repeated once the file exists, since a key must work both before
    // and after creation.
    write(path, "");
    EXPECT_EQ(file_key(path), file_key(other_spelling));
    EXPECT_NE(file_key(path), file_key(folder / "b.xml"));
}

TEST(Directories, MissingFoldersAreCreatedAndAFileInTheWayIsAnError) {
    const Folder folder;
    const std::string deep = folder / "one/two/three";
    ASSERT_TRUE(test_runner::platform::create_directories(deep));
    EXPECT_TRUE(test_runner::platform::is_directory(deep));
    EXPECT_TRUE(test_runner::platform::create_directories(deep)); // exists: fine
    write(folder / "file", "");
    // A regular file stands where a parent folder would be needed, so nothing can be created below
    // it.
    EXPECT_FALSE(test_runner::platform::create_directories(folder / "file/below"));
    EXPECT_FALSE(test_runner::platform::is_directory(folder / "file"));
}

#ifndef _WIN32

TEST(OutputFile, ADeviceIsWrittenAsItIsAndHasNoKey) {
    auto null = OutputFile::open("/dev/null", Links::Refuse);
    ASSERT_TRUE(null) << null.error().message;
    EXPECT_TRUE(null->is_device());
    EXPECT_TRUE(null->write("gone"));
    EXPECT_EQ(file_key("/dev/null"), "");
    // Committing to a device must not swap the node for a regular file; the last check confirms it
    // is still a character device.
    auto replacing = ReplacingFile::create("/dev/null", Links::Follow);
    ASSERT_TRUE(replacing);
    EXPECT_TRUE(replacing->write("gone"));
    EXPECT_TRUE(replacing->commit());
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(OutputFile, ALinkIsRefusedOrFollowedAsAsked) {
    const Folder folder;
    write(folder / "target", "kept");
    fs::create_symlink(folder / "target", folder / "link");
    const auto refused = OutputFile::open(folder / "link", Links::Refuse);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "is a symbolic link, which is not followed");
    // The refusal must come before any truncation, so the target keeps its text.
    EXPECT_EQ(contents(folder / "target"), "kept");
    auto followed = ReplacingFile::create(folder / "link", Links::Follow);
    ASSERT_TRUE(followed);
    ASSERT_TRUE(followed->write("replaced"));
    ASSERT_TRUE(followed->commit());
    // The commit replaces the file the link points to and leaves the link itself in place.
    EXPECT_TRUE(fs::is_symlink(folder / "link"));
    EXPECT_EQ(contents(folder / "target"), "replaced");
    EXPECT_EQ(file_key(folder / "link"), file_key(folder / "target"));
}

#endif

} // namespace
