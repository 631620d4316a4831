// The picture of a run (TEST_RUNNER_TIMELINE): two hundred cases of mixed outcomes, checked
// against the run's own JSON events, by an XML parser and in a real browser.

#include "tests/e2e/suite_run.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

constexpr const char* fixture = "fixture_timeline";
// The summary line checked below adds up to this number: 167 passed + 17 failed + 16 ignored =
// 200.
constexpr std::size_t case_count = 200;

// What a bar is compared by: the worker's slot it lies in and the CSS class that stands for its
// outcome. The same type holds the expected and the drawn side.
struct Bar {
    std::uint64_t slot = 0;
    std::string css_class;
};

// Tries the directories of PATH from left to right and returns the first entry the process may
// execute. An empty result makes the calling test skip itself, not fail.
std::optional<std::filesystem::path> on_path(std::string_view program) {
#if defined(_WIN32)
    (void)program;
    return std::nullopt; // the browser and xmllint of this check are Linux programs
#else
    const char* path = std::getenv("PATH");
    // An unset PATH becomes an empty text, so the loop does not run and nothing is found.
    std::string_view dirs = path == nullptr ? "" : path;
    while (!dirs.empty()) {
        const auto end = dirs.find(':');
        const std::filesystem::path candidate =
            std::filesystem::path(dirs.substr(0, end)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        // Drops the directory just tried together with its colon: `/usr/bin:/bin` loses 9
        // characters and leaves `/bin`. The last directory has no colon, so everything goes and
        // the loop ends.
        dirs.remove_prefix(end == std::string_view::npos ? dirs.size() : end + 1);
    }
    return std::nullopt;
#endif
}

// The ampersand has to come last: `&amp;lt;` stands for the text `&lt;`, and replacing `&amp;`
// first would go on to turn it into `<`. Each search resumes behind the character just put in, so
// a replacement is not decoded twice.
std::string unescape_xml(std::string text) {
    for (const auto& [entity, character] : std::vector<std::pair<std::string, std::string>>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
        for (auto at = text.find(entity); at != std::string::npos;
             at = text.find(entity, at + character.size())) {
            text.replace(at, entity.size(), character);
        }
    }
    return text;
}

// Returns the text between the first `open` at or after `from` and the next `close`. It is empty
// when `open` is not found, and without a `close` it runs to the end of the text. The search does
// not stop at the end of an element, so the caller passes the position of the element it means.
std::string between(const std::string& text, std::size_t from, std::string_view open,
                    std::string_view close) {
    const auto start = text.find(open, from);
    if (start == std::string::npos) {
        return {};
    }
    const auto begin = start + open.size();
    return text.substr(begin, text.find(close, begin) - begin);
}

// A JSON string value after the key, unescaped (the fixture's names need only \" and \\).
std::string json_text(const std::string& line, std::string_view key) {
    const auto start = line.find("\"" + std::string(key) + "\": \"");
    if (start == std::string::npos) {
        return {};
    }
    std::string value;
    // The value starts key.size() + 5 characters on: the key's two quotes, the colon, the space
    // and the opening quote. For `name` that is 9, the length of `"name": "`.
    for (std::size_t i = start + key.size() + 5; i < line.size() && line[i] != '"'; ++i) {
        // Skips the backslash and takes the next character as it is, so an escaped quote does not
        // end the value.
        if (line[i] == '\\') {
            ++i;
        }
        value += line[i];
    }
    return value;
}

// Which bar each case should get, from the run's events: the lowest slot free at its launch,
// and the class of its outcome.
std::map<std::string, Bar> expected_bars(const std::string& json) {
    std::map<std::string, Bar> bars;
    // One flag for each slot used so far, true while a case runs in it. The list grows only when
    // all slots are busy, so its length is the highest number of cases that ran at once.
    std::vector<bool> taken;
    for (const std::string& line : e2e::lines_of(json)) {
        // Leaves out events that are not about a single case, such as those of the whole suite.
        if (!line.starts_with("{ \"type\": \"test\"")) {
            continue;
        }
        const std::string name = json_text(line, "name");
        const std::string event = json_text(line, "event");
        if (event == "started") {
            std::size_t slot = 0;
            // Replays the choice of a slot: with 0, 1 and 2 busy and 1 just released, the next
            // case gets 1, not 3. The order of the event lines therefore decides the result.
            while (slot < taken.size() && taken[slot]) {
                ++slot;
            }
            if (slot == taken.size()) {
                taken.push_back(false);
            }
            taken[slot] = true;
            bars[name].slot = slot;
            continue;
        }
        // Any event other than `started` ends the case. The slot comes from what its `started`
        // event stored under the same name, so names have to be unique, and it is free for the
        // next launch from here on.
        Bar& bar = bars[name];
        taken[bar.slot] = false;
        if (event == "ok") {
            bar.css_class = "passed";
        } else if (event == "ignored") {
            // A case that went over its time limit is told from an ordinary failure by the reason
            // in its event, so this test has to come before the general branch.
            bar.css_class = "ignored";
        } else if (line.find("\"reason\": \"time limit exceeded\"") != std::string::npos) {
            bar.css_class = "time-limit-exceeded";
        } else {
            bar.css_class = "failed";
        }
    }
    return bars;
}

// The bars that the picture draws, by the name in their tooltips.
std::map<std::string, Bar> drawn_bars(const std::string& svg, std::size_t& count) {
    // The map keeps one bar per name, so a bar drawn twice would vanish in it. `count` counts the
    // elements themselves and lets the caller notice.
    std::map<std::string, Bar> bars;
    count = 0;
    for (auto at = svg.find("<g class=\"case\" "); at != std::string::npos;
         at = svg.find("<g class=\"case\" ", at + 1)) {
        ++count;
        const std::string title = unescape_xml(between(svg, at, "<title>", "</title>"));
        // The tooltip goes on after the name with a space and a parenthesis. Cutting at the last
        // such place keeps a name whole even if it has a parenthesis of its own.
        const std::string name = title.substr(0, title.rfind(" ("));
        const std::string css_class = between(svg, at, "class=\"bar ", "\"");
        bars[name] = {std::stoull(between(svg, at, "data-slot=\"", "\"")), css_class};
    }
    return bars;
}

// The picture and the events of the same run. They belong together, since another run could spread
// its cases over the workers differently.
struct TimelineRun {
    e2e::Run run;
    std::string svg;
};

// Runs the fixture on 8 threads so that several slots are in use, with JSON output for
// `expected_bars`. The picture is read after the child has ended, and `svg` is empty if the file
// could not be read.
TimelineRun run_with_timeline(const std::filesystem::path& svg) {
    TimelineRun result;
    result.run = e2e::run_suite(
        fixture,
        {"-Z", "unstable-options", "--ensure-time", "--format", "json", "--test-threads", "8"},
        {{"TEST_RUNNER_DEV_CHANNEL", "1"},
         {"TEST_RUNNER_TIME_UNIT", "10,20"},
         {"TEST_RUNNER_TIMELINE", svg.string()}});
    result.svg = e2e::read_file(svg);
    return result;
}

TEST(Timeline, OneBarPerCaseInItsSlotAndColour) {
    const e2e::TempDir dir;
    const auto [run, svg] = run_with_timeline(dir.path() / "run.svg");
    EXPECT_EQ(run.status, 101); // the fixture has failing cases
    const auto expected = expected_bars(run.out);
    // Also shows that the 200 names are distinct, as the map would be smaller otherwise.
    ASSERT_EQ(expected.size(), case_count);
    std::size_t count = 0;
    const auto drawn = drawn_bars(svg, count);
    EXPECT_EQ(count, case_count);
    std::map<std::string, int> classes;
    for (const auto& [name, bar] : expected) {
        const auto found = drawn.find(name);
        // Stops the test here, because the next lines read through the iterator.
        ASSERT_NE(found, drawn.end()) << name;
        EXPECT_EQ(found->second.slot, bar.slot) << name;
        EXPECT_EQ(found->second.css_class, bar.css_class) << name;
        ++classes[bar.css_class];
    }
    // Every outcome occurs, and the name with XML's reserved characters is escaped.
    EXPECT_EQ(classes.size(), 4u);
    EXPECT_NE(svg.find("<title>timeline_000 &lt;escaped&gt; &amp; &quot;quoted&quot; ("),
              std::string::npos);
    // Cases over the time limit have no count of their own in this line, although they have a
    // colour of their own in the picture.
    EXPECT_NE(svg.find(">test result: FAILED. 167 passed; 17 failed; 16 ignored; 0 measured; 0 "
                       "filtered out; finished in "),
              std::string::npos);
}

TEST(Timeline, IsWellFormedXml) {
    const auto xmllint = on_path("xmllint");
    if (!xmllint) {
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    }
    const e2e::TempDir dir;
    const auto svg = dir.path() / "run.svg";
    (void)run_with_timeline(svg);
    e2e::ProcessRequest request;
    request.program = *xmllint;
    // With `--noout` the parser prints nothing but its complaints, so an empty error output and
    // status 0 mean that the file parsed.
    request.arguments = {"--noout", svg.string()};
    const auto checked = e2e::run_process(request);
    ASSERT_TRUE(checked) << checked.error();
    EXPECT_EQ(checked->err, "");
    EXPECT_EQ(checked->status, 0);
}

// Runs the same suite with and without the picture and expects equal outputs. One test thread
// keeps the order of the lines the same in both runs, and the normalised times cannot differ.
TEST(Timeline, LeavesTheReportAlone) {
    const e2e::TempDir dir;
    const std::vector<std::string> arguments = {"--test-threads", "1"};
    const auto plain = e2e::run_suite("credential_config_tests", arguments);
    const auto pictured =
        e2e::run_suite("credential_config_tests", arguments,
                       {{"TEST_RUNNER_TIMELINE", (dir.path() / "t.svg").string()}});
    EXPECT_EQ(pictured.out, plain.out);
    EXPECT_EQ(pictured.err, plain.err);
    EXPECT_EQ(pictured.status, 0);
    // The closing tag shows that the picture was written to its end.
    EXPECT_NE(e2e::read_file(dir.path() / "t.svg").find("</svg>"), std::string::npos);
}

TEST(Timeline, AFileThatCannotBeCreatedStopsTheRun) {
    const e2e::TempDir dir;
    // The directory `missing` is not created, so the file cannot be opened.
    const auto svg = dir.path() / "missing" / "run.svg";
    const auto run =
        e2e::run_suite("credential_config_tests", {}, {{"TEST_RUNNER_TIMELINE", svg.string()}});
    // Only the start of the message is compared, as the reason after the colon is left open. The
    // empty output below shows that the run stopped before it reported anything.
    EXPECT_TRUE(run.err.starts_with("error: TEST_RUNNER_TIMELINE `" + svg.string() + "`: "))
        << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 101);
}

// --- in a browser -------------------------------------------------------------------------

e2e::ProcessRequest chromium_request(const std::filesystem::path& chromium,
                                     const std::filesystem::path& profile,
                                     std::vector<std::string> arguments) {
    e2e::ProcessRequest request;
    request.program = chromium;
    request.arguments = {"--headless",
                         "--disable-gpu",
                         "--no-first-run",
                         "--disable-background-networking",
                         "--disable-component-update",
                         "--disable-sync",
                         "--user-data-dir=" + profile.string()};
#if !defined(_WIN32)
    if (::geteuid() == 0) {
        request.arguments.emplace_back("--no-sandbox"); // the browser's sandbox refuses root
    }
#endif
    // The caller's arguments go last, so the address of the page ends the command line.
    request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
    // Home and profile both point into the test's temporary directory, so the browser does not
    // pick up the user's settings and its files go away with the directory.
    request.environment = {{"HOME", profile.string()}};
    return request;
}

// A page that shows the picture and writes, for every bar as the browser laid it out, its top,
// its width, its computed colour, its tooltip and its worker; for every worker's band its top
// and bottom; and how wide the picture, the window and the widest text are.
std::string measuring_page(const std::string& svg) {
    // Starts at the `<svg ` tag, since an XML declaration before it has no place inside an HTML
    // body. The zero margin lets the picture fill the window, and the script stands after the
    // picture so that its elements exist when it runs. Each record is one line of fields split by
    // tabs: 6 for BAR, 4 for LANE and 4 for SIZE.
    return "<!DOCTYPE html><html><body style=\"margin:0\">" + svg.substr(svg.find("<svg ")) +
           "<pre id=\"bars\"></pre><script>\n"
           "const lines = [];\n"
           "for (const rect of document.querySelectorAll('rect.bar')) {\n"
           "  const box = rect.getBoundingClientRect();\n"
           "  lines.push(['BAR', box.top, box.width, getComputedStyle(rect).fill,\n"
           "              rect.parentNode.querySelector('title').textContent,\n"
           "              rect.parentNode.dataset.slot].join('\\t'));\n"
           "}\n"
           "for (const lane of document.querySelectorAll('rect.lane')) {\n"
           "  const box = lane.getBoundingClientRect();\n"
           "  lines.push(['LANE', lane.dataset.slot, box.top, box.bottom].join('\\t'));\n"
           "}\n"
           "let right = 0;\n"
           "for (const text of document.querySelectorAll('svg text')) {\n"
           "  right = Math.max(right, text.getBoundingClientRect().right);\n"
           "}\n"
           "lines.push(['SIZE', document.querySelector('svg').getBoundingClientRect().width,\n"
           "            document.documentElement.clientWidth, right].join('\\t'));\n"
           "document.getElementById('bars').textContent = lines.join('\\n');\n"
           "</script></body></html>\n";
}

// Splits at every tab and keeps empty fields, so a line with three tabs gives four fields. The
// callers check that number before they read a field by its index.
std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (auto tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

// The fields of the page's lines of one kind, as the browser serialised them: the first line
// begins after the element's opening tag, the last one ends with its closing tag.
std::vector<std::vector<std::string>> page_lines(const std::string& dom, std::string_view kind) {
    std::vector<std::vector<std::string>> found;
    for (std::string line : e2e::lines_of(dom)) {
        // The tab after the kind keeps the page's own script out: its source has 'BAR' in quotes,
        // with no tab behind it.
        const auto start = line.find(std::string(kind) + "\t");
        if (start == std::string::npos) {
            continue;
        }
        // Cuts off what stands before the record and, on the last line, the closing tag. On other
        // lines the tag is not found and the rest of the line is kept.
        line = line.substr(start, line.find("</pre>") - start);
        found.push_back(fields_of(line));
    }
    return found;
}

// At each window width the picture is as wide as the window, no text (the failure list
// included) reaches past its right edge, and every bar is drawn once, in its worker's band and
// its outcome's colour.
TEST(Timeline, ChromiumFitsThePictureToTheWindowAndDrawsEveryBar) {
    const auto chromium = on_path("chromium");
    if (!chromium) {
        GTEST_SKIP() << "chromium is not installed";
    }
    const e2e::TempDir dir;
    const auto [run, svg] = run_with_timeline(dir.path() / "run.svg");
    const auto expected = expected_bars(run.out);
    const auto page = dir.path() / "page.html";
    {
        // The inner block closes the stream, so the page is completely on disk before the browser
        // opens it.
        std::ofstream out(page, std::ios::binary);
        out << measuring_page(svg);
    }
    // The colours are written the way the browser reports a computed fill, so they can be compared
    // as texts. A change to the picture's palette has to be made here too.
    const std::map<std::string, std::string> colours = {
        {"passed", "rgb(67, 160, 71)"},
        {"failed", "rgb(229, 57, 53)"},
        {"ignored", "rgb(253, 216, 53)"},
        {"time-limit-exceeded", "rgb(142, 36, 170)"},
    };
    for (const int window_width : {800, 1400, 2560}) {
        SCOPED_TRACE(window_width);
        const auto dumped = e2e::run_process(
            chromium_request(*chromium, dir.path() / "profile",
                             {"--window-size=" + std::to_string(window_width) + ",900",
                              "--dump-dom", "file://" + page.string()}));
        ASSERT_TRUE(dumped) << dumped.error();
        ASSERT_EQ(dumped->status, 0) << dumped->err;

        const auto sizes = page_lines(dumped->out, "SIZE");
        ASSERT_EQ(sizes.size(), 1u) << dumped->out;
        ASSERT_EQ(sizes[0].size(), 4u);
        // The fields of SIZE are the picture's width, the window's inner width and the right edge
        // of the widest text. The inner width is the measure here, not the width asked for on the
        // command line.
        const double window = std::stod(sizes[0][2]);
        EXPECT_NEAR(std::stod(sizes[0][1]), window, 1.0);
        EXPECT_LE(std::stod(sizes[0][3]), window);

        // Top and bottom of each worker's band by its slot, collected first because every bar is
        // checked against its band.
        std::map<std::uint64_t, std::pair<double, double>> bands;
        for (const auto& fields : page_lines(dumped->out, "LANE")) {
            ASSERT_EQ(fields.size(), 4u);
            bands[std::stoull(fields[1])] = {std::stod(fields[2]), std::stod(fields[3])};
        }
        std::set<std::string> seen;
        for (const auto& fields : page_lines(dumped->out, "BAR")) {
            ASSERT_EQ(fields.size(), 6u);
            // The browser escapes the tooltip again when it writes out the page, so the name has
            // to be decoded before the lookup.
            const std::string title = unescape_xml(fields[4]);
            const std::string name = title.substr(0, title.rfind(" ("));
            const auto bar = expected.find(name);
            ASSERT_NE(bar, expected.end()) << name;
            EXPECT_EQ(std::stoull(fields[5]), bar->second.slot) << name;
            const auto band = bands.find(bar->second.slot);
            ASSERT_NE(band, bands.end()) << name;
            // Half a pixel is allowed for rounding in the layout. Only the bar's top is compared,
            // which has to lie between the top and the bottom of the band.
            EXPECT_GE(std::stod(fields[1]), band->second.first - 0.5) << name;
            EXPECT_LE(std::stod(fields[1]), band->second.second) << name;
            // Even the shortest case has to stay wide enough to be seen at each window width.
            EXPECT_GE(std::stod(fields[2]), 1.5) << name;
            EXPECT_EQ(fields[3], colours.at(bar->second.css_class)) << name;
            EXPECT_TRUE(seen.insert(name).second) << name << " drawn twice";
        }
        // Each name was found among the expected ones and entered once, so 200 names mean that no
        // case is left out.
        EXPECT_EQ(seen.size(), case_count);
    }

    // And as a picture: a PNG of the window's size.
    const auto png = dir.path() / "timeline.png";
    // Opens the SVG file itself this time, not the measuring page, so the picture also has to work
    // as a document of its own.
    const auto shot =
        e2e::run_process(chromium_request(*chromium, dir.path() / "profile",
                                          {"--screenshot=" + png.string(), "--window-size=1200,800",
                                           "file://" + (dir.path() / "run.svg").string()}));
    ASSERT_TRUE(shot) << shot.error();
    ASSERT_EQ(shot->status, 0) << shot->err;
    const std::string bytes = e2e::read_file(png);
    // A PNG starts with 8 bytes of signature, then the first chunk's length and type of 4 bytes
    // each, then width and height of 4 bytes each: 24 in all.
    ASSERT_GE(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // Reads four bytes with the highest first, as PNG stores its numbers: 00 00 04 B0 is 1200. The
    // cast to unsigned char keeps a byte of 0x80 or more from being extended with its sign.
    const auto be32 = [&](std::size_t at) {
        return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
    };
    EXPECT_EQ(be32(16), 1200u); // IHDR width
    EXPECT_EQ(be32(20), 800u);  // IHDR height
}

} // namespace
