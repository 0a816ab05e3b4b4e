// The files in memory of the POSIX test builds: one folder tree for the test
// process, behind the file and directory calls, so that fuzzers and tests can
// run whole runs without touching the disk. They behave as the suite expects
// of Windows files: a folder never opens, a file is made only inside an
// existing folder, an open file cannot be deleted, and names match without
// regard to ASCII letter case. They know no attribute but folder and archive.
// They meet the process's file-size limit as real files do.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "platform/platform_internal.h"
#include "platform/posix_calls.h"

namespace platform {
namespace {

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

// The folder tree and the files open in it.
struct MemoryFiles {
    std::map<std::string, MemoryNode> nodes;  // by key
    std::map<FileHandle, MemoryHandle> handles;
    FileHandle next_handle = 1 << 20;
    std::uint64_t size_limit = UINT64_MAX;  // the process's file-size limit
};

MemoryFiles& files() {
    static MemoryFiles f;
    return f;
}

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
    const auto it = files().nodes.find(key);
    return it != files().nodes.end() && it->second.folder;
}

MemoryNode* node_of(const std::string& key) {
    const auto it = files().nodes.find(key);
    return it == files().nodes.end() ? nullptr : &it->second;
}

MemoryHandle* handle_of(FileHandle file) {
    const auto it = files().handles.find(file);
    return it == files().handles.end() ? nullptr : &it->second;
}

// True when a path cannot name anything: empty, or cut short by a NUL byte.
bool unusable(const std::string& path) {
    return path.empty() || path.find('\0') != std::string::npos;
}

// Opens a file as Windows would: a folder never opens, a missing file opens
// only with creation and only inside an existing folder.
FileHandle open_file(const std::string& path, bool read, bool write, bool create, bool truncate) {
    MemoryFiles& f = files();
    if (unusable(path)) return no_file;
    const std::string key = key_of(path);
    MemoryNode* node = node_of(key);
    if (node && node->folder) return no_file;
    if (!node) {
        if (!create || !is_folder(parent_key(key)) || key.back() == ':') return no_file;
        node = &f.nodes[key];
        node->name = tidy(path);
    }
    if (truncate) node->bytes.clear();
    const FileHandle handle = f.next_handle++;
    f.handles[handle] = MemoryHandle{key, node, 0, read, write};
    return handle;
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

// ---- The calls ---------------------------------------------------------------

namespace memory {

FileHandle open_shared_read(const std::string& path) {
    return open_file(path, true, false, false, false);
}

FileHandle create_shared_write(const std::string& path) {
    return open_file(path, false, true, true, true);
}

FileHandle create_new_write(const std::string& path, bool& taken) {
    const std::string key = key_of(path);
    taken = !path.empty() && (node_of(key) || (is_folder(key) && key.back() != ':'));
    return taken ? no_file : open_file(path, false, true, true, true);
}

FileHandle open_read_write(const std::string& path) {
    return open_file(path, true, true, true, false);
}

FileHandle open_existing_read_write(const std::string& path) {
    return open_file(path, true, true, false, false);
}

bool is_disk_file(FileHandle file) { return handle_of(file) != nullptr; }

std::int64_t read_file(FileHandle file, void* buffer, std::size_t size) {
    MemoryHandle* h = handle_of(file);
    if (!h || !h->can_read) return -1;
    const std::string& bytes = h->node->bytes;
    if (h->position >= bytes.size()) return 0;
    const std::size_t n = std::min(size, bytes.size() - h->position);
    bytes.copy(static_cast<char*>(buffer), n, h->position);
    h->position += n;
    return static_cast<std::int64_t>(n);
}

// A write that would carry a file past the process's file-size limit raises
// SIGXFSZ and fails, as on a real file: a run that writes without end stops
// there, and not when memory runs out.
bool write_file(FileHandle file, const void* data, std::size_t size) {
    MemoryHandle* h = handle_of(file);
    if (!h || !h->can_write) return false;
    if (h->position + size > files().size_limit) {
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

bool seek_file(FileHandle file, std::int64_t offset) {
    MemoryHandle* h = handle_of(file);
    if (!h || offset < 0) return false;
    h->position = static_cast<std::size_t>(offset);
    return true;
}

std::int64_t file_size(FileHandle file) {
    MemoryHandle* h = handle_of(file);
    return h ? static_cast<std::int64_t>(h->node->bytes.size()) : -1;
}

bool set_file_end(FileHandle file) {
    MemoryHandle* h = handle_of(file);
    if (!h || !h->can_write) return false;
    h->node->bytes.resize(h->position, '\0');
    return true;
}

void close_file(FileHandle file) { files().handles.erase(file); }

bool delete_file(const std::string& path) {
    MemoryFiles& f = files();
    const std::string key = key_of(path);
    MemoryNode* node = node_of(key);
    if (!node || node->folder) return false;
    // Windows refuses to delete a file that is open without delete sharing.
    for (const auto& [handle, open] : f.handles)
        if (open.key == key) return false;
    f.nodes.erase(key);
    return true;
}

bool create_directory(const std::string& path) {
    if (unusable(path)) return false;
    const std::string key = key_of(path);
    if (is_folder(key) || node_of(key) || !is_folder(parent_key(key))) return false;
    MemoryNode& node = files().nodes[key];
    node.name = tidy(path);
    node.folder = true;
    return true;
}

bool find_first_entry(const std::string& pattern, DirEntry& entry) {
    if (unusable(pattern)) return false;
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
    for (const auto& [key, node] : files().nodes) {
        if (parent_key(key) != folder) continue;
        const std::string own = node.name.substr(node.name.rfind('\\') + 1);
        if (!matches(name.c_str(), own.c_str())) continue;
        entry.name = own;
        entry.attributes = node.folder ? attr_directory : attr_archive;
        return true;
    }
    return false;
}

std::uint32_t file_attributes(const std::string& path) {
    if (unusable(path)) return invalid_attributes;
    const std::string key = key_of(path);
    if (is_folder(key)) return attr_directory;
    return node_of(key) ? attr_archive : invalid_attributes;
}

}  // namespace memory
}  // namespace

// In the order of backend::FileCalls.
const backend::FileCalls backend::memory_file_calls = {
    memory::open_shared_read,
    memory::create_shared_write,
    memory::create_new_write,
    memory::open_read_write,
    memory::open_existing_read_write,
    memory::is_disk_file,
    memory::read_file,
    memory::write_file,
    memory::seek_file,
    memory::file_size,
    memory::set_file_end,
    memory::close_file,
    memory::delete_file,
    memory::create_directory,
    memory::find_first_entry,
    memory::file_attributes,
};

void backend::memory_files_clear() {
    // Handles go on counting: a handle kept from an earlier tree never names a new file.
    files().nodes.clear();
    files().handles.clear();
    rlimit limit{};
    files().size_limit = getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                             ? static_cast<std::uint64_t>(limit.rlim_cur)
                             : UINT64_MAX;
}

// ---- The seam's controls of the files in memory --------------------------------

namespace seam {

void memory_put_file(const std::string& path, const std::string& bytes) {
    MemoryFiles& f = files();
    const std::string key = key_of(path);
    const std::string name = tidy(path);
    // Its folders first, each as named in path.
    for (std::size_t at = name.find('\\', 1); at != std::string::npos;
         at = name.find('\\', at + 1)) {
        const std::string folder = key_of(name.substr(0, at));
        if (is_folder(folder)) continue;
        MemoryNode& node = f.nodes[folder];
        node.name = name.substr(0, at);
        node.folder = true;
    }
    MemoryNode& node = f.nodes[key];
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
    for (const auto& [key, node] : files().nodes)
        names.push_back(node.folder ? node.name + "\\" : node.name);
    return names;
}

}  // namespace seam
}  // namespace platform
