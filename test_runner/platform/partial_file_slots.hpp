#pragma once

// Between a platform source's files and its crash handler; not part of the runner's seam: the
// table of temporary report files not yet complete, the same on every platform. A signal
// handler or an unhandled-exception filter walks it without a lock or an allocation; the
// platforms differ only in the path's character type and in the call that removes a file.

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>

namespace test_runner::platform::detail {

template <class Char> class PartialFileSlots {
public:
    static constexpr int slot_count = 16;

    // Keeps a copy of the path: the slot's number, or -1 when every slot is taken or no copy
    // could be made (the file is then not removed at an abnormal end).
    int remember(const std::basic_string<Char>& path) {
        for (int slot = 0; slot < slot_count; ++slot) {
            if (paths_[slot].load() == nullptr) {
                Char* copy = copy_of(path);
                Char* expected = nullptr;
                if (copy != nullptr && paths_[slot].compare_exchange_strong(expected, copy)) {
                    return slot;
                }
                std::free(copy);
            }
        }
        return -1;
    }

    // Gives the slot up; -1 is no slot.
    void forget(int slot) {
        if (slot >= 0 && slot < slot_count) {
            std::free(paths_[slot].exchange(nullptr));
        }
    }

    // Calls remove(path) for every path kept.
    template <class Remove> void remove_all(Remove remove) const noexcept {
        for (const auto& slot : paths_) {
            if (const Char* path = slot.load()) {
                remove(path);
            }
        }
    }

    // Forgets every path without freeing it: a forked worker's copy of the table belongs to the
    // process that made the files.
    void drop_all() noexcept {
        for (auto& slot : paths_) {
            slot.store(nullptr);
        }
    }

private:
    // With malloc, which forget's free matches on both platforms (no strdup/_wcsdup pair).
    static Char* copy_of(const std::basic_string<Char>& path) {
        auto* copy = static_cast<Char*>(std::malloc((path.size() + 1) * sizeof(Char)));
        if (copy != nullptr) {
            std::copy_n(path.c_str(), path.size() + 1, copy);
        }
        return copy;
    }

    std::atomic<Char*> paths_[slot_count]{};
};

} // namespace test_runner::platform::detail
