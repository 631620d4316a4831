#include "test_runner/report/sections.hpp"

#include "test_runner/records/utf8.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace test_runner::report {

namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// Outputs at least this long (or a piece, when pieces are smaller) are written straight from
// where the run keeps them instead of being copied behind their heading, and the text gathered
// for shorter ones is written before it passes this size: the block never needs a second copy
// of a large output.
constexpr std::size_t direct_size = 64 * 1024;

// The output blocks of a section, written as they are formed. Short pieces are gathered, so
// that a section of many small outputs still takes few writes.
class BlockWriter {
public:
    BlockWriter(ConsoleWriter& writer, std::size_t piece_size)
        : writer_(writer), piece_size_(std::max<std::size_t>(piece_size, 1)),
          direct_size_(std::min(direct_size, piece_size_)) {}

    IoResult gather(std::string_view text) {
        if (pending_.size() + text.size() > direct_size_) {
            if (auto r = flush(); !r) {
                return r;
            }
        }
        pending_ += text;
        return pending_.size() >= direct_size_ ? flush() : IoResult{};
    }

    // A piece of valid UTF-8, written without a copy when it is long.
    IoResult piece(std::string_view text) {
        if (text.size() < direct_size_) {
            return gather(text);
        }
        if (auto r = flush(); !r) {
            return r;
        }
        return writer_.plain(text);
    }

    // Output decoded as UTF-8, every invalid sequence replaced by U+FFFD. A piece at a time,
    // so that each is written while its check has left it in the cache.
    IoResult decoded(std::string_view output) {
        while (!output.empty()) {
            const std::string_view part = output.substr(0, piece_end(output, piece_size_));
            if (auto r = decoded_piece(part); !r) {
                return r;
            }
            output.remove_prefix(part.size());
        }
        return {};
    }

    // A piece that no character runs across the end of.
    IoResult decoded_piece(std::string_view output) {
        while (!output.empty()) {
            const std::size_t valid = utf8_valid_run_length(output);
            if (auto r = piece(output.substr(0, valid)); !r) {
                return r;
            }
            output.remove_prefix(valid);
            if (!output.empty()) {
                if (auto r = gather(replacement_character); !r) {
                    return r;
                }
                output.remove_prefix(utf8_invalid_subpart_length(output));
            }
        }
        return {};
    }

    IoResult flush() {
        if (pending_.empty()) {
            return {};
        }
        auto r = writer_.plain(pending_);
        pending_.clear();
        return r;
    }

private:
    ConsoleWriter& writer_;
    std::size_t piece_size_;
    std::size_t direct_size_;
    std::string pending_;
};

IoResult write_output_blocks(ConsoleWriter& writer, std::span<const CaseOutput> entries,
                             std::size_t piece_size) {
    BlockWriter block(writer, piece_size);
    bool first = true;
    for (const CaseOutput& entry : entries) {
        if (entry.output.empty()) {
            continue;
        }
        std::string heading = first ? "\n---- " : "---- ";
        first = false;
        heading += entry.descriptor.name;
        heading += " stdout ----\n";
        if (auto r = block.gather(heading); !r) {
            return r;
        }
        if (auto r = block.decoded(entry.output); !r) {
            return r;
        }
        if (auto r = block.gather("\n"); !r) {
            return r;
        }
    }
    return block.flush();
}

} // namespace

IoResult write_section(ConsoleWriter& writer, std::string_view title,
                       std::span<const CaseOutput> entries, std::size_t piece_size) {
    const std::string heading = "\n" + std::string(title) + ":\n";
    if (auto r = writer.plain(heading); !r) {
        return r;
    }
    // The line break before the blocks, when there are any, goes out with the first of them.
    if (auto r = write_output_blocks(writer, entries, piece_size); !r) {
        return r;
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
