/*
 * Builds what CreateProcessW needs to start the running executable again, then starts it.
 * command_line and environment_block turn UTF-8 input into wide strings, and child_job supplies an
 * optional job. start_own_executable takes all three, creates the child suspended, puts it in the
 * job and only then lets it run. Failures come back as text in the std::expected, except in
 * child_job, which returns an empty handle.
 */
#include "test_runner/platform/process_start_windows.hpp"

#include <algorithm>
#include <cwctype>

namespace test_runner::platform::detail {

namespace {

// One argument as the C runtime's parser reads it back: quoted when it holds a space, a tab or
// a quote (or is empty), a quote escaped, and backslashes doubled only before a quote.
void append_quoted(std::wstring& line, const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    // Backslashes are held back until the next character shows whether they stand before a quote.
    // For x\"y one is held when the quote arrives, so 1 * 2 + 1 = 3 are written before it:
    // "x\\\"y".
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

bool same_name(std::wstring_view entry, std::wstring_view name) {
    // The size test comes first so that the index stays in range. Requiring '=' right after the
    // name keeps PATH from matching PATHEXT=..., while Path=... does match.
    if (entry.size() <= name.size() || entry[name.size()] != L'=') {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (std::towupper(entry[i]) != std::towupper(name[i])) {
            return false;
        }
    }
    return true;
}

std::expected<std::wstring, std::string> own_executable() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return std::unexpected(
                error_text("cannot find the executable to start", ::GetLastError()));
        }
        // A buffer that is too small gives a truncated path and a length equal to the buffer's
        // size, so only a smaller length is a complete path. Otherwise the buffer doubles (260,
        // 520, 1040) and the call is repeated.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

} // namespace

std::string error_text(std::string_view what, DWORD code) {
    return std::string(what) + ": " + io_error_from_code(code).message;
}

std::expected<std::wstring, std::string> command_line(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        // What the process was started with, exactly: a front end may have rewritten argv.
        return std::wstring(::GetCommandLineW());
    }
    std::wstring line;
    for (const std::string& argument : arguments) {
        const auto wide = widen(argument);
        if (!wide) {
            return std::unexpected(std::string("an argument for the child is not valid UTF-8"));
        }
        // Even an empty argument adds a pair of quotes, so the line is empty only before the first
        // argument.
        if (!line.empty()) {
            line += L' ';
        }
        append_quoted(line, *wide);
    }
    return line;
}

// This process's environment with the variables added (a name already there takes the new
// value; names are compared without regard to case, as the system does), as the block that
// CreateProcessW takes: entries ended by a null, the block by another.
std::expected<std::wstring, std::string>
environment_block(const std::vector<std::pair<std::string, std::string>>& added) {
    // All names and values are widened before the system's strings are fetched, so the early
    // return has nothing to free.
    std::vector<std::pair<std::wstring, std::wstring>> wide_added;
    for (const auto& [name, value] : added) {
        auto wide_name = widen(name);
        auto wide_value = widen(value);
        if (!wide_name || !wide_value) {
            return std::unexpected(std::string("a variable for the child is not valid UTF-8"));
        }
        wide_added.emplace_back(std::move(*wide_name), std::move(*wide_value));
    }
    std::vector<std::wstring> entries;
    if (wchar_t* strings = ::GetEnvironmentStringsW()) {
        // The system's block ends with an empty string, which stops the loop; each step skips one
        // entry and its null.
        for (const wchar_t* entry = strings; *entry != L'\0';) {
            const std::wstring_view text(entry);
            bool replaced = false;
            // Entries whose name is about to be added are dropped here, and the new values are
            // appended below.
            for (const auto& variable : wide_added) {
                replaced = replaced || same_name(text, variable.first);
            }
            if (!replaced) {
                entries.emplace_back(text);
            }
            entry += text.size() + 1;
        }
        ::FreeEnvironmentStringsW(strings);
    }
    for (const auto& [name, value] : wide_added) {
        entries.push_back(name + L'=' + value);
    }
    // The system keeps the block sorted by name without regard to case ("=C:" entries first).
    const auto name_of = [](const std::wstring& entry) {
        // The search starts at index 1 because entries such as =C:=C:\dir begin with '='; their
        // name is =C:, where a search from 0 would give an empty one.
        return std::wstring_view(entry).substr(0, entry.find(L'=', 1));
    };
    std::stable_sort(
        entries.begin(), entries.end(), [&](const std::wstring& a, const std::wstring& b) {
            const std::wstring_view x = name_of(a);
            const std::wstring_view y = name_of(b);
            return std::lexicographical_compare(
                x.begin(), x.end(), y.begin(), y.end(),
                [](wchar_t l, wchar_t r) { return std::towupper(l) < std::towupper(r); });
        });
    std::wstring block;
    for (const std::wstring& entry : entries) {
        block += entry;
        block += L'\0';
    }
    // This null directly after the last entry's own null is what marks the end of the block.
    block += L'\0';
    return block;
}

// A job that ends the child when this process ends, however it ends, so that no death check's
// child outlives the run. Nothing where the system refuses one.
OwnedHandle child_job() {
    // Without security attributes the handle is not inheritable, so the child cannot keep its own
    // job open.
    OwnedHandle job(::CreateJobObjectW(nullptr, nullptr));
    if (!job) {
        return {};
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    // Closing the last handle to the job kills what runs in it. The caller must therefore hold the
    // returned handle for as long as the child should live; the system closes it when this process
    // ends.
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!::SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                                   sizeof limits)) {
        return {};
    }
    return job;
}

// The line and the block are not const because CreateProcessW takes writable pointers and may
// change the command line in place. On success the caller owns hProcess and must close it.
std::expected<PROCESS_INFORMATION, std::string>
start_own_executable(std::wstring& line, std::wstring& block, const StandardHandles& standard,
                     std::span<const HANDLE> inherited, DWORD flags, HANDLE job) {
    const auto program = own_executable();
    if (!program) {
        return std::unexpected(program.error());
    }
    std::vector<HANDLE> listed_handles;
    // Output and error may be the same handle, and CreateProcessW rejects a handle list with
    // duplicates, so each standard handle goes in once. The inherited ones are appended unchecked:
    // the caller must keep them distinct from these and from each other, and inheritable.
    for (const HANDLE handle : {standard.input, standard.output, standard.error}) {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE &&
            std::find(listed_handles.begin(), listed_handles.end(), handle) ==
                listed_handles.end()) {
            listed_handles.push_back(handle);
        }
    }
    listed_handles.insert(listed_handles.end(), inherited.begin(), inherited.end());
    // This first call is expected to fail; it only reports how many bytes a list with one
    // attribute takes.
    SIZE_T attribute_size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &attribute_size);
    std::vector<std::byte> attribute_memory(attribute_size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attribute_memory.data());
    if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &attribute_size)) {
        return std::unexpected(error_text("cannot prepare the child process", ::GetLastError()));
    }
    // The attribute list keeps a pointer to the handles, not a copy, so listed_handles must stay
    // alive and unchanged until the list is deleted.
    const bool listed = ::UpdateProcThreadAttribute(
        attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, listed_handles.data(),
        listed_handles.size() * sizeof(HANDLE), nullptr, nullptr);

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = standard.input;
    startup.StartupInfo.hStdOutput = standard.output;
    startup.StartupInfo.hStdError = standard.error;
    startup.lpAttributeList = listed ? attributes : nullptr;
    PROCESS_INFORMATION started{};
    // The block holds wide characters, which the system assumes only with
    // CREATE_UNICODE_ENVIRONMENT. CREATE_SUSPENDED leaves time to assign the job.
    const DWORD all_flags = flags | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED |
                            (listed ? EXTENDED_STARTUPINFO_PRESENT : 0);
    const BOOL created =
        ::CreateProcessW(program->c_str(), line.data(), nullptr, nullptr, TRUE, all_flags,
                         block.data(), nullptr, &startup.StartupInfo, &started);
    // Read at once, since deleting the attribute list could overwrite the thread's last error.
    const DWORD create_error = ::GetLastError();
    ::DeleteProcThreadAttributeList(attributes);
    if (!created) {
        return std::unexpected(error_text("cannot start the child process", create_error));
    }
    // The child has not run any code yet, so it cannot have started a process outside the job.
    if (job != nullptr) {
        (void)::AssignProcessToJobObject(job, started.hProcess);
    }
    ::ResumeThread(started.hThread);
    ::CloseHandle(started.hThread);
    // Cleared so that the caller does not close the thread handle a second time.
    started.hThread = nullptr;
    return started;
}

} // namespace test_runner::platform::detail
