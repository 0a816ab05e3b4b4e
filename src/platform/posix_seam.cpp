// The file, directory and process primitives of the POSIX test builds: the
// same calls as posix_direct.cpp, behind a seam (think of a test VFS) that
// counts every call, can fail the N-th call of one primitive as Windows fails
// it, can keep the files in memory for fast fuzzing, and can record the
// programs a run starts. Each call is counted first, then failed or passed
// on to the real calls (posix_os) or to the files in memory.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "platform/posix_os.h"

namespace platform {
namespace {

using seam::Call;

// A file or folder kept in memory.
struct MemoryNode {
    std::string name;  // the path as it was made
    bool folder = false;
    std::string bytes;
};

// An open file in memory. Its node stays put: a file open in memory cannot be
// deleted, and std::map does not move its nodes.
struct MemoryHandle {
    std::string key;
    MemoryNode* node = nullptr;
    std::size_t position = 0;
    bool can_read = false, can_write = false;
};

// The seam's state for the test process: the planned fault, the counts, the
// open files, and the files in memory when they are used.
struct SeamState {
    seam::Fault fault;
    long long counts[seam::call_kinds] = {};
    std::vector<std::string> fault_paths;
    std::map<FileHandle, std::string> open;  // every open file and its path
    bool memory = false;
    std::uint64_t memory_size_limit = UINT64_MAX;  // the process's file-size limit
    std::map<std::string, MemoryNode> nodes;       // by key
    std::map<FileHandle, MemoryHandle> handles;
    FileHandle next_handle = 1 << 20;
    std::vector<std::string>* process_log = nullptr;
    bool test_clock = false;  // monotonic_ms gives clock_ms instead of the real clock
    std::uint64_t clock_ms = 0;
};

SeamState& state() {
    static SeamState s;
    return s;
}

// Counts a call; true when the planned fault makes it fail. The path it
// concerns is noted for the report.
bool faulted(Call call, const std::string& path) {
    SeamState& s = state();
    const long long n = ++s.counts[static_cast<int>(call)];
    const seam::Fault& f = s.fault;
    if (f.at == 0 || f.call != call || n < f.at || (n > f.at && !f.from_then_on)) return false;
    if (std::find(s.fault_paths.begin(), s.fault_paths.end(), path) == s.fault_paths.end())
        s.fault_paths.push_back(path);
    return true;
}

// The path an open file was opened by.
std::string path_of(FileHandle file) {
    const auto it = state().open.find(file);
    return it == state().open.end() ? std::string() : it->second;
}

// ---- Files in memory -----------------------------------------------------

// A path with "/" as "\", repeated separators as one, no separator at the end.
std::string tidy(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == '/') c = '\\';
        if (c == '\\' && !out.empty() && out.back() == '\\') continue;
        out += c;
    }
    if (out.size() > 1 && out.back() == '\\') out.pop_back();
    return out;
}

// The key of a path: tidy, ASCII letters upper-cased.
std::string key_of(const std::string& path) {
    std::string key = tidy(path);
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
}

// The key of a path's folder; empty for a name with no folder part.
std::string parent_key(const std::string& key) {
    const std::size_t at = key.rfind('\\');
    return at == std::string::npos ? std::string() : key.substr(0, at);
}

// True when a key names a folder: the current one, a drive, the root, or a folder made.
bool is_folder(const std::string& key) {
    if (key.empty() || key.back() == ':' || key == "\\") return true;
    const auto it = state().nodes.find(key);
    return it != state().nodes.end() && it->second.folder;
}

MemoryNode* node_of(const std::string& key) {
    const auto it = state().nodes.find(key);
    return it == state().nodes.end() ? nullptr : &it->second;
}

// Opens a file in memory as Windows would: a folder never opens, a missing
// file opens only with creation and only inside an existing folder.
FileHandle memory_open(const std::string& path, bool read, bool write, bool create, bool truncate) {
    SeamState& s = state();
    if (path.empty() || path.find('\0') != std::string::npos) return no_file;
    const std::string key = key_of(path);
    MemoryNode* node = node_of(key);
    if (node && node->folder) return no_file;
    if (!node) {
        if (!create || !is_folder(parent_key(key)) || key.back() == ':') return no_file;
        node = &s.nodes[key];
        node->name = tidy(path);
    }
    if (truncate) node->bytes.clear();
    const FileHandle handle = s.next_handle++;
    s.handles[handle] = MemoryHandle{key, node, 0, read, write};
    return handle;
}

MemoryHandle* memory_handle(FileHandle file) {
    const auto it = state().handles.find(file);
    return it == state().handles.end() ? nullptr : &it->second;
}

std::int64_t memory_read(FileHandle file, void* buffer, std::size_t size) {
    MemoryHandle* h = memory_handle(file);
    if (!h || !h->can_read) return -1;
    const std::string& bytes = h->node->bytes;
    if (h->position >= bytes.size()) return 0;
    const std::size_t n = std::min(size, bytes.size() - h->position);
    bytes.copy(static_cast<char*>(buffer), n, h->position);
    h->position += n;
    return static_cast<std::int64_t>(n);
}

// A file in memory meets the process's file-size limit as a real file does: a
// write that would carry it past the limit raises SIGXFSZ and fails, so that
// a run that writes without end stops there and not when memory runs out.
bool memory_write(FileHandle file, const void* data, std::size_t size) {
    MemoryHandle* h = memory_handle(file);
    if (!h || !h->can_write) return false;
    if (h->position + size > state().memory_size_limit) {
        raise(SIGXFSZ);
        return false;
    }
    std::string& bytes = h->node->bytes;
    const char* const from = static_cast<const char*>(data);
    if (h->position == bytes.size()) {
        bytes.append(from, size);  // the usual case: the file grows at its end
    } else {
        if (bytes.size() < h->position + size) bytes.resize(h->position + size, '\0');
        bytes.replace(h->position, size, from, size);
    }
    h->position += size;
    return true;
}

// True when a name matches a pattern of "*" and "?", without regard to ASCII case.
bool matches(const char* pattern, const char* name) {
    for (;; ++pattern, ++name) {
        if (*pattern == '*') {
            for (const char* rest = name;; ++rest) {
                if (matches(pattern + 1, rest)) return true;
                if (*rest == '\0') return false;
            }
        }
        if (*pattern == '\0') return *name == '\0';
        if (*name == '\0') return false;
        if (*pattern != '?' && std::toupper(static_cast<unsigned char>(*pattern)) !=
                                   std::toupper(static_cast<unsigned char>(*name)))
            return false;
    }
}

bool memory_find(const std::string& pattern, DirEntry& entry) {
    if (pattern.empty() || pattern.find('\0') != std::string::npos) return false;
    std::string folder, name = "*";
    const char last = pattern.back();
    if (last == '\\' || last == '/' || last == ':') {
        folder = key_of(pattern);
    } else {
        const std::string key = key_of(pattern);
        folder = parent_key(key);
        name = key.substr(key.rfind('\\') == std::string::npos ? 0 : key.rfind('\\') + 1);
    }
    if (!is_folder(folder)) return false;
    for (const auto& [key, node] : state().nodes) {
        if (parent_key(key) != folder) continue;
        const std::string own = node.name.substr(node.name.rfind('\\') + 1);
        if (!matches(name.c_str(), own.c_str())) continue;
        entry.name = own;
        entry.attributes = node.folder ? attr_directory : attr_archive;
        return true;
    }
    return false;
}

// ---- One body per primitive: real or in memory -------------------------------

FileHandle opened(FileHandle file, const std::string& path) {
    if (file != no_file) state().open[file] = path;
    return file;
}

std::int64_t backend_read(FileHandle file, void* buffer, std::size_t size) {
    return state().memory ? memory_read(file, buffer, size)
                          : posix_os::read_file(file, buffer, size);
}

bool backend_write(FileHandle file, const void* data, std::size_t size) {
    return state().memory ? memory_write(file, data, size) : posix_os::write_file(file, data, size);
}

}  // namespace

// ---- The primitives ----------------------------------------------------------

FileHandle open_shared_read(const std::string& path) {
    if (faulted(Call::open, path)) return no_file;
    return opened(state().memory ? memory_open(path, true, false, false, false)
                                 : posix_os::open_shared_read(path),
                  path);
}

FileHandle create_shared_write(const std::string& path) {
    if (faulted(Call::open, path)) return no_file;
    return opened(state().memory ? memory_open(path, false, true, true, true)
                                 : posix_os::create_shared_write(path),
                  path);
}

FileHandle create_new_write(const std::string& path, bool& taken) {
    taken = false;
    if (faulted(Call::open, path)) return no_file;
    if (!state().memory) return opened(posix_os::create_new_write(path, taken), path);
    const std::string key = key_of(path);
    if (!path.empty() && (node_of(key) || (is_folder(key) && key.back() != ':'))) {
        taken = true;
        return no_file;
    }
    return opened(memory_open(path, false, true, true, true), path);
}

FileHandle open_read_write(const std::string& path) {
    if (faulted(Call::open, path)) return no_file;
    return opened(state().memory ? memory_open(path, true, true, true, false)
                                 : posix_os::open_read_write(path),
                  path);
}

FileHandle open_existing_read_write(const std::string& path) {
    if (faulted(Call::open, path)) return no_file;
    return opened(state().memory ? memory_open(path, true, true, false, false)
                                 : posix_os::open_existing_read_write(path),
                  path);
}

std::int64_t read_file(FileHandle file, void* buffer, std::size_t size) {
    if (faulted(Call::read, path_of(file))) {
        if (state().fault.failure == seam::Failure::fail || size < 2) return -1;
        return backend_read(file, buffer, size / 2);
    }
    return backend_read(file, buffer, size);
}

bool write_file(FileHandle file, const void* data, std::size_t size) {
    if (faulted(Call::write, path_of(file))) {
        if (state().fault.failure == seam::Failure::short_io) backend_write(file, data, size / 2);
        return false;
    }
    return backend_write(file, data, size);
}

bool seek_file(FileHandle file, std::int64_t offset) {
    if (faulted(Call::seek, path_of(file))) return false;
    if (!state().memory) return posix_os::seek_file(file, offset);
    MemoryHandle* h = memory_handle(file);
    if (!h || offset < 0) return false;
    h->position = static_cast<std::size_t>(offset);
    return true;
}

std::int64_t file_size(FileHandle file) {
    if (faulted(Call::size, path_of(file))) return -1;
    if (!state().memory) return posix_os::file_size(file);
    MemoryHandle* h = memory_handle(file);
    return h ? static_cast<std::int64_t>(h->node->bytes.size()) : -1;
}

bool set_file_end(FileHandle file) {
    if (faulted(Call::set_end, path_of(file))) return false;
    if (!state().memory) return posix_os::set_file_end(file);
    MemoryHandle* h = memory_handle(file);
    if (!h || !h->can_write) return false;
    h->node->bytes.resize(h->position, '\0');
    return true;
}

void close_file(FileHandle file) {
    SeamState& s = state();
    s.open.erase(file);
    if (s.memory)
        s.handles.erase(file);
    else
        posix_os::close_file(file);
}

bool delete_file(const std::string& path) {
    if (faulted(Call::remove, path)) return false;
    SeamState& s = state();
    if (!s.memory) return posix_os::delete_file(path);
    const std::string key = key_of(path);
    MemoryNode* node = node_of(key);
    if (!node || node->folder) return false;
    // Windows refuses to delete a file that is open without delete sharing.
    for (const auto& [handle, open] : s.handles)
        if (open.key == key) return false;
    s.nodes.erase(key);
    return true;
}

bool create_directory(const std::string& path) {
    if (faulted(Call::make_dir, path)) return false;
    SeamState& s = state();
    if (!s.memory) return posix_os::create_directory(path);
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    const std::string key = key_of(path);
    if (is_folder(key) || node_of(key) || !is_folder(parent_key(key))) return false;
    MemoryNode& node = s.nodes[key];
    node.name = tidy(path);
    node.folder = true;
    return true;
}

bool find_first_entry(const std::string& pattern, DirEntry& entry) {
    if (faulted(Call::find, pattern)) return false;
    return state().memory ? memory_find(pattern, entry)
                          : posix_os::find_first_entry(pattern, entry);
}

std::uint32_t file_attributes(const std::string& path) {
    if (faulted(Call::attributes, path)) return invalid_attributes;
    if (!state().memory) return posix_os::file_attributes(path);
    if (path.empty() || path.find('\0') != std::string::npos) return invalid_attributes;
    const std::string key = key_of(path);
    if (is_folder(key)) return attr_directory;
    return node_of(key) ? attr_archive : invalid_attributes;
}

std::int32_t run_process(const std::string& command_line) {
    if (faulted(Call::process, command_line)) return 0;
    SeamState& s = state();
    if (s.process_log) {
        s.process_log->push_back(command_line);
        return 0;
    }
    if (s.memory) return 0;
    return posix_os::run_process(command_line);
}

std::uint64_t monotonic_ms() {
    const SeamState& s = state();
    return s.test_clock ? s.clock_ms : posix_os::monotonic_ms();
}

// ---- The seam's controls -------------------------------------------------------

namespace seam {

const char* call_name(Call call) {
    static const char* const names[call_kinds] = {"open",       "read",       "write",  "seek",
                                                  "size",       "set_end",    "delete", "mkdir",
                                                  "find_first", "attributes", "process"};
    return names[static_cast<int>(call)];
}

void set_fault(const Fault& fault) {
    SeamState& s = state();
    s.fault = fault;
    std::fill(std::begin(s.counts), std::end(s.counts), 0);
    s.fault_paths.clear();
}

void clear_fault() { state().fault = Fault{}; }

long long call_count(Call call) { return state().counts[static_cast<int>(call)]; }

std::vector<std::string> fault_paths() { return state().fault_paths; }

std::vector<std::string> open_paths() {
    std::vector<std::string> paths;
    for (const auto& [handle, path] : state().open) paths.push_back(path);
    return paths;
}

void use_memory_files(bool on) {
    SeamState& s = state();
    s.memory = on;
    rlimit limit{};
    s.memory_size_limit = getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                              ? static_cast<std::uint64_t>(limit.rlim_cur)
                              : UINT64_MAX;
    s.nodes.clear();
    s.handles.clear();
    s.open.clear();
}

void memory_put_file(const std::string& path, const std::string& bytes) {
    SeamState& s = state();
    const std::string key = key_of(path);
    const std::string name = tidy(path);
    // Its folders first, each as named in path.
    for (std::size_t at = name.find('\\', 1); at != std::string::npos;
         at = name.find('\\', at + 1)) {
        const std::string folder = key_of(name.substr(0, at));
        if (is_folder(folder)) continue;
        MemoryNode& node = s.nodes[folder];
        node.name = name.substr(0, at);
        node.folder = true;
    }
    MemoryNode& node = s.nodes[key];
    node.name = name;
    node.folder = false;
    node.bytes = bytes;
}

bool memory_get_file(const std::string& path, std::string& bytes) {
    const MemoryNode* node = node_of(key_of(path));
    if (!node || node->folder) return false;
    bytes = node->bytes;
    return true;
}

std::vector<std::string> memory_entries() {
    std::vector<std::string> names;
    for (const auto& [key, node] : state().nodes)
        names.push_back(node.folder ? node.name + "\\" : node.name);
    return names;
}

void record_processes(std::vector<std::string>* log) { state().process_log = log; }

void set_clock(std::uint64_t ms) {
    state().test_clock = true;
    state().clock_ms = ms;
}

void advance_clock(std::uint64_t ms) { state().clock_ms += ms; }

void use_real_clock() { state().test_clock = false; }

}  // namespace seam
}  // namespace platform
