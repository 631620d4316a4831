#include "test_runner/report/sections.hpp"

#include "test_runner/records/utf8.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace test_runner::report {

namespace {

std::string output_blocks(std::span<const CaseOutput> entries) {
    std::size_t size = 0;
    for (const CaseOutput& entry : entries) {
        if (!entry.output.empty()) {
            size += entry.descriptor.name.size() + entry.output.size() + 32;
        }
    }
    std::string block;
    block.reserve(size);
    for (const CaseOutput& entry : entries) {
        if (entry.output.empty()) {
            continue;
        }
        block += "---- ";
        block += entry.descriptor.name;
        block += " stdout ----\n";
        append_utf8_lossy(block, entry.output);
        block += '\n';
    }
    return block;
}

} // namespace

IoResult write_section(ConsoleWriter& writer, std::string_view title,
                       std::span<const CaseOutput> entries) {
    const std::string heading = "\n" + std::string(title) + ":\n";
    if (auto r = writer.plain(heading); !r) {
        return r;
    }
    if (const std::string block = output_blocks(entries); !block.empty()) {
        if (auto r = writer.plain("\n"); !r) {
            return r;
        }
        if (auto r = writer.plain(block); !r) {
            return r;
        }
    }
    if (auto r = writer.plain(heading); !r) {
        return r;
    }
    // string_view compares through char_traits<char>, which orders bytes as unsigned values.
    std::vector<std::string_view> names;
    names.reserve(entries.size());
    for (const CaseOutput& entry : entries) {
        names.push_back(entry.descriptor.name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string_view name : names) {
        if (auto r = writer.plain("    " + std::string(name) + "\n"); !r) {
            return r;
        }
    }
    return {};
}

} // namespace test_runner::report
