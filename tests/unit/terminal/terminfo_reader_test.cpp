/*
 * Checks how compiled terminfo entries become names, booleans, numbers and strings, and which
 * messages malformed ones give. Most tests start from an EntryImage, change a field or two and
 * pass its bytes to parse_description; the file tests go through read_description. The last two
 * tests leave the hand-built images behind and read entries compiled by tic and those of the
 * system's database, so the layout is also checked against real files.
 */
#include "test_runner/terminal/terminfo_reader.hpp"

#include "terminal_test_support.hpp"

#include <gtest/gtest.h>

namespace {

using namespace terminal_test;
using test_runner::terminal::parse_description;
using test_runner::terminal::read_description;
using test_runner::terminal::TerminalDescription;

// The well-formed entry that other tests alter. Its string table is 24 bytes long: 4 for sgr0 and
// 10 each for setaf and setab, NUL included.
EntryImage colour_entry() {
    EntryImage image = entry_with(8, {{sgr0_position, "\x1b[m"},
                                      {setaf_position, "\x1b[3%p1%dm"},
                                      {setab_position, "\x1b[4%p1%dm"}});
    image.booleans = {0, 1}; // am
    return image;
}

TEST(TerminfoReader, ParsesEverySection) {
    const auto description = parse_description(colour_entry().bytes());
    ASSERT_TRUE(description.has_value()) << description.error();
    EXPECT_EQ(description->names, (std::vector<std::string>{"test", "test terminal"}));
    // The boolean at position 0 is 0 and is left out of the map; only the set one, at position 1,
    // appears.
    EXPECT_EQ(description->booleans, (decltype(description->booleans){{"am", true}}));
    EXPECT_EQ(description->numbers, (decltype(description->numbers){{"colors", 8}}));
    EXPECT_EQ(description->strings, (decltype(description->strings){
                                        {"sgr0", "\x1b[m"},
                                        {"setaf", "\x1b[3%p1%dm"},
                                        {"setab", "\x1b[4%p1%dm"},
                                    }));
}

TEST(TerminfoReader, ReadsNumbersInBothWidths) {
    // The colour count itself is 0xFFFF here, the mark for absent, so "colors" must be missing
    // from the result.
    EntryImage legacy = entry_with(0xFFFF, {});
    legacy.numbers[0] = 80;     // cols
    legacy.numbers[2] = 0xFFFE; // cancelled: only 0xFFFF means absent
    const auto small = parse_description(legacy.bytes());
    ASSERT_TRUE(small.has_value()) << small.error();
    EXPECT_EQ(small->numbers, (decltype(small->numbers){{"cols", 80}, {"lines", 0xFFFE}}));

    // 0x1000000 does not fit in 16 bits; the magic number set below makes the image write four
    // bytes for each number.
    EntryImage wide = entry_with(0x1000000, {});
    wide.magic = 01036;
    wide.numbers[0] = 0xFFFF;     // absent in the 4-byte form too
    wide.numbers[2] = 0xFFFFFFFF; // recorded as a value
    const auto large = parse_description(wide.bytes());
    ASSERT_TRUE(large.has_value()) << large.error();
    EXPECT_EQ(large->numbers,
              (decltype(large->numbers){{"colors", 0x1000000}, {"lines", 0xFFFFFFFF}}));
}

TEST(TerminfoReader, StringOffsetsMarkAbsentAndEmptyCapabilities) {
    EntryImage image = entry_with(8, {{setaf_position, "x"}});
    // 0xFFFE gives a string that is present but empty, whereas 0xFFFF leaves sgr out altogether.
    // Both positions lie inside the offset array, which reaches up to setaf at 359.
    image.string_offsets[sgr0_position] = 0xFFFE;
    image.string_offsets[sgr_position] = 0xFFFF;
    const auto description = parse_description(image.bytes());
    ASSERT_TRUE(description.has_value()) << description.error();
    EXPECT_EQ(description->strings, (decltype(description->strings){{"sgr0", ""}, {"setaf", "x"}}));
}

TEST(TerminfoReader, PaddingFollowsAnOddNamesAndBooleansLength) {
    // The names end in a NUL, so "ab" takes 3 bytes: with 0 or 2 booleans the sum is odd and a
    // padding byte follows, with 1 it is 4 and none does. "abc" reverses this. Misjudging the
    // padding would shift every number and string offset by one byte.
    for (const std::string names : {"ab", "abc"}) { // names size 3 and 4
        for (const std::size_t booleans : {0U, 1U, 2U}) {
            EntryImage image = colour_entry();
            image.names = names;
            image.booleans.assign(booleans, 1);
            const auto description = parse_description(image.bytes());
            ASSERT_TRUE(description.has_value()) << names << booleans << description.error();
            EXPECT_EQ(description->numbers.at("colors"), 8U);
            EXPECT_EQ(description->strings.at("setaf"), "\x1b[3%p1%dm");
        }
    }
}

TEST(TerminfoReader, IgnoresWhatFollowsTheStringTable) {
    EntryImage image = colour_entry();
    // The length, 4 bytes and the 7 of "garbage", is given because a plain literal would be cut
    // off at its first NUL.
    image.trailer = std::string("\x01\x00\x02\x00garbage", 11);
    const auto description = parse_description(image.bytes());
    ASSERT_TRUE(description.has_value()) << description.error();
    EXPECT_EQ(*description, *parse_description(colour_entry().bytes()));
}

TEST(TerminfoReader, EmptyCountsOfMinusOneAreZero) {
    // The image has no booleans, numbers or strings, so -1 describes the same contents as 0. The
    // names size keeps its real value, since that field must be at least 1.
    EntryImage image;
    image.boolean_count = -1;
    image.number_count = -1;
    image.string_count = -1;
    image.table_size = -1;
    const auto description = parse_description(image.bytes());
    ASSERT_TRUE(description.has_value()) << description.error();
    EXPECT_TRUE(description->booleans.empty());
    EXPECT_TRUE(description->numbers.empty());
    EXPECT_TRUE(description->strings.empty());
}

TEST(TerminfoReader, RejectsMalformedEntriesWithTheirMessages) {
    struct Case {
        const char* what;
        EntryImage image;
        std::string message;
    };
    std::vector<Case> cases;
    // Each case changes its own copy of the good entry, so no change carries over to the next.
    const auto add = [&](const char* what, auto change, std::string message) {
        EntryImage image = colour_entry();
        change(image);
        cases.push_back({what, image, std::move(message)});
    };
    // The message prints the number in octal: 0x1234 is 11064.
    add(
        "magic", [](EntryImage& i) { i.magic = 0x1234; }, "invalid magic number, found 11064");
    // The legacy magic 0432 is 0x011A; with its two bytes exchanged it becomes 0x1A01, octal
    // 15001.
    add(
        "swapped magic", [](EntryImage& i) { i.magic = 0x1A01; },
        "invalid magic number, found 15001");
    add(
        "names -1", [](EntryImage& i) { i.names_size = -1; },
        "incompatible file: names field must be at least 1 byte wide");
    add(
        "names 0", [](EntryImage& i) { i.names_size = 0; },
        "incompatible file: names field must be at least 1 byte wide");
    // A count of -1 is still accepted as empty, so -2 is the first value refused.
    add(
        "count -2", [](EntryImage& i) { i.table_size = -2; },
        "incompatible file: length fields must be  >= -1");
    // terminfo predefines 44 booleans, 39 numbers and 414 strings; this case and the next two each
    // go one beyond.
    add(
        "booleans", [](EntryImage& i) { i.booleans.assign(45, 0); },
        "incompatible file: more booleans than expected");
    add(
        "numbers", [](EntryImage& i) { i.numbers.assign(40, 0); },
        "incompatible file: more numbers than expected");
    add(
        "strings", [](EntryImage& i) { i.string_offsets.assign(415, 0xFFFF); },
        "incompatible file: more string offsets than expected");
    add(
        "utf-8", [](EntryImage& i) { i.names = "bad\xff"; }, "input not utf-8");
    // The first five bytes are "test|", so the declared section ends in "|" and not in a NUL.
    add(
        "terminator", [](EntryImage& i) { i.names_size = 5; },
        "incompatible file: missing null terminator for names section");
    // The header count follows the shortened table, so only the final NUL of setab's value is
    // missing.
    add(
        "no NUL", [](EntryImage& i) { i.string_table.pop_back(); },
        "invalid file: missing NUL in string_table");
    // 0x7000 is neither 0xFFFF nor 0xFFFE, so it is taken as a real offset, far past the 24 bytes
    // of the table.
    add(
        "offset past table", [](EntryImage& i) { i.string_offsets[setaf_position] = 0x7000; },
        "invalid file: string offset beyond string_table");
    // Declares 25 bytes where only 24 are left to read.
    add(
        "table shorter than declared",
        [](EntryImage& i) { i.table_size = static_cast<std::int16_t>(i.string_table.size() + 1); },
        "failed to fill whole buffer: unexpected end of file");
    add(
        "huge names", [](EntryImage& i) { i.names_size = 32767; },
        "failed to fill whole buffer: unexpected end of file");
    add(
        "huge table", [](EntryImage& i) { i.table_size = 32767; },
        "failed to fill whole buffer: unexpected end of file");
    for (const auto& c : cases) {
        const auto description = parse_description(c.image.bytes());
        ASSERT_FALSE(description.has_value()) << c.what;
        EXPECT_EQ(description.error(), c.message) << c.what;
    }
}

TEST(TerminfoReader, EveryTruncationIsAnEndOfFileError) {
    const std::string bytes = colour_entry().bytes();
    // The loop stops one short of the full size, which is a valid entry. A cut inside the string
    // table must also count as end of file, not as a missing NUL, so the length has to be checked
    // before the contents.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        const auto description = parse_description(std::string_view(bytes).substr(0, length));
        ASSERT_FALSE(description.has_value()) << length;
        EXPECT_EQ(description.error(), "failed to fill whole buffer: unexpected end of file")
            << length;
    }
}

TEST(TerminfoReader, ReadsFilesAndRefusesWhatIsNoEntry) {
    const TempDir temp;
    write_file(temp.path() / "entry", colour_entry().bytes());
    const auto description = read_description(temp.path() / "entry");
    ASSERT_TRUE(description.has_value()) << description.error();
    EXPECT_EQ(*description, *parse_description(colour_entry().bytes()));

    EXPECT_FALSE(read_description(temp.path() / "missing").has_value());
    EXPECT_FALSE(read_description(temp.path()).has_value());
    write_file(temp.path() / "empty", "");
    EXPECT_FALSE(read_description(temp.path() / "empty").has_value());
}

// Entries compiled by ncurses' own tic: small numbers give the legacy format, a number of
// 32768 or more the 32-bit one.
constexpr std::string_view compiled_sources = R"(tt-legacy|legacy test terminal,
	am, xenl,
	colors#8, cols#80, lines#24,
	setaf=\E[3%p1%dm, setab=\E[4%p1%dm, sgr0=\E[m\017$<2>, op=\E[39;49m,
	bold=\E[1m,
tt-wide|wide numbers test terminal,
	colors#0x10000, pairs#0x10000,
	setaf=\E[38;5;%p1%dm, setab=\E[48;5;%p1%dm, sgr0=\E(B\E[m,
tt-cancelled|entry with cancelled capabilities,
	setab@, setaf=\E[3%p1%dm, use=tt-legacy,
)";

TEST(TerminfoReader, ReadsEntriesCompiledByTic) {
    const auto tic = find_program("tic");
    if (!tic) {
        GTEST_SKIP() << "ncurses' tic is not installed";
    }
    const TempDir temp;
    const auto database = temp.path() / "terminfo";
    ASSERT_TRUE(compile_terminfo(*tic, compiled_sources, database));
    const auto entry = [&](const std::string& name) {
        const auto path = test_runner::terminal::find_description(
            name, environment_of({{"TERMINFO", database.string()}}), std::nullopt);
        // ASSERT_TRUE cannot be used here, because it returns without a value and this lambda
        // returns a path; after a failure the caller gets an empty one.
        EXPECT_TRUE(path.has_value()) << name;
        return path.value_or("");
    };

    // Read low byte first this is 0x011A, octal 0432, the legacy magic number.
    EXPECT_EQ(read_file(entry("tt-legacy")).substr(0, 2), "\x1a\x01");
    const auto legacy = read_description(entry("tt-legacy"));
    ASSERT_TRUE(legacy.has_value()) << legacy.error();
    EXPECT_EQ(legacy->names, (std::vector<std::string>{"tt-legacy", "legacy test terminal"}));
    EXPECT_EQ(legacy->booleans, (decltype(legacy->booleans){{"am", true}, {"xenl", true}}));
    EXPECT_EQ(legacy->numbers,
              (decltype(legacy->numbers){{"colors", 8}, {"cols", 80}, {"lines", 24}}));
    // \017 in the source is octal for \x0f. The delay "$<2>" is kept, since the reader hands on
    // values as they are stored.
    EXPECT_EQ(legacy->strings, (decltype(legacy->strings){
                                   {"bold", "\x1b[1m"},
                                   {"op", "\x1b[39;49m"},
                                   {"setab", "\x1b[4%p1%dm"},
                                   {"setaf", "\x1b[3%p1%dm"},
                                   {"sgr0", "\x1b[m\x0f$<2>"},
                               }));

    // This is 0x021E, octal 01036, the 32-bit format; 0x10000 is one more than 16 bits can hold.
    EXPECT_EQ(read_file(entry("tt-wide")).substr(0, 2), "\x1e\x02");
    const auto wide = read_description(entry("tt-wide"));
    ASSERT_TRUE(wide.has_value()) << wide.error();
    EXPECT_EQ(wide->numbers.at("colors"), 0x10000U);
    EXPECT_EQ(wide->numbers.at("pairs"), 0x10000U);
    EXPECT_EQ(wide->strings.at("setaf"), "\x1b[38;5;%p1%dm");
    EXPECT_EQ(wide->strings.at("sgr0"), "\x1b(B\x1b[m");

    // A cancelled string is stored as an empty capability that is present.
    const auto cancelled = read_description(entry("tt-cancelled"));
    ASSERT_TRUE(cancelled.has_value()) << cancelled.error();
    // The entry takes sgr0 from tt-legacy through "use", but its own "setab@" keeps the setab of
    // tt-legacy out.
    EXPECT_EQ(cancelled->strings.at("setab"), "");
    EXPECT_EQ(cancelled->strings.at("sgr0"), "\x1b[m\x0f$<2>");
}

// Every entry of the system's own database reads, in whichever format it was compiled.
TEST(TerminfoReader, ReadsTheSystemDatabase) {
    std::size_t entries = 0;
    for (const char* root : {"/usr/share/terminfo", "/lib/terminfo", "/etc/terminfo"}) {
        std::error_code error;
        if (!fs::is_directory(root, error)) {
            continue;
        }
        for (const auto& file : fs::recursive_directory_iterator(root, error)) {
            // is_regular_file follows symbolic links, so aliases of an entry are read and counted
            // as well.
            if (!file.is_regular_file() || file.path().parent_path() == fs::path(root)) {
                continue; // README and the like sit at the top
            }
            const auto description = read_description(file.path());
            ASSERT_TRUE(description.has_value()) << file.path() << ": " << description.error();
            EXPECT_FALSE(description->names.empty()) << file.path();
            ++entries;
        }
    }
    if (entries == 0) {
        GTEST_SKIP() << "no system terminfo database";
    }
}

} // namespace
