// The test toolkit's file aids, shared by the unit tests, the fuzz checks and
// the benchmarks: the repository's folder, scratch folders, whole-file reads
// and writes of byte strings, a folder's whole tree, suite paths with
// backslashes, the environment and the current directory of this process,
// and bytes shown printable in a report.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>

namespace zaltest {

namespace fs = std::filesystem;

// The repository's top folder (this file is tests/support/files.h in it).
inline fs::path repository_dir() {
    return fs::path(__FILE__).parent_path().parent_path().parent_path();
}

// Creates a new, empty folder named label-<random> under the system's
// temporary folder and returns it; aborts when none can be made.
inline fs::path make_scratch_dir(const std::string& label) {
    std::random_device entropy;
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    std::string name = label;
    for (char& c : name)
        if (c == '/' || c == '\\') c = '-';  // parameterised test names hold a "/"
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path dir = base / (name + "-" + std::to_string(entropy()));
        if (fs::create_directory(dir, error)) return dir;
    }
    std::fprintf(stderr, "%s: cannot create a scratch folder in %s\n", name.c_str(),
                 base.string().c_str());
    std::abort();
}

// Removes a folder with everything in it, read-only entries included.
inline void remove_tree(const fs::path& dir) {
    std::error_code ignored;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir, ignored))
        fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir, ignored);
}

// A path as the suite writes it: OEM bytes with backslashes.
inline std::string suite_path(const fs::path& path) {
    std::string text = path.string();
    for (char& c : text)
        if (c == '/') c = '\\';
    return text;
}

// A fresh scratch folder that lives as long as this record.
struct TempFolder {
    fs::path dir;
    explicit TempFolder(const std::string& label = "zalprint-test")
        : dir(make_scratch_dir(label)) {}
    ~TempFolder() { remove_tree(dir); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder in the suite's form, with a trailing backslash.
    std::string path() const { return zaltest::suite_path(dir) + "\\"; }
    // A file of the folder in the suite's form.
    std::string suite_path(const std::string& name) const {
        return zaltest::suite_path(dir / name);
    }
};

// A scratch folder for the whole process: made at the first call, removed at exit.
inline const fs::path& process_scratch_dir(const std::string& label) {
    static const TempFolder folder(label);
    return folder.dir;
}

// Writes bytes as the whole content of a file.
inline void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The whole content of a file in one read; empty when it cannot be read.
inline std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size < 0) return {};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// True when a file or folder is at path.
inline bool file_present(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// The names of a folder's entries.
inline std::set<std::string> entry_names(const fs::path& dir) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error))
        names.insert(entry.path().filename().string());
    return names;
}

// Every file and folder under root by relative path ("/" between its parts),
// with the bytes of each file; folder names end in "/" and hold "".
inline std::map<std::string, std::string> file_tree(const fs::path& root) {
    std::map<std::string, std::string> entries;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
        const std::string name = fs::relative(entry.path(), root).generic_string();
        if (entry.is_directory(error)) {
            entries[name + "/"] = "";
        } else {
            entries[name] = read_bytes(entry.path());
        }
    }
    return entries;
}

// Removes every entry of a folder, keeping the folder itself.
inline void empty_dir(const fs::path& dir) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error))
        fs::remove_all(entry.path(), error);
}

// Bytes shown printable in a report: other bytes as \xNN, at most 200 of them.
inline std::string printable(const std::string& bytes) {
    std::string out = "\"";
    for (std::size_t i = 0; i < bytes.size() && i < 200; ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
            out += static_cast<char>(b);
        } else {
            static const char digits[] = "0123456789ABCDEF";
            out += "\\x";
            out += digits[b >> 4];
            out += digits[b & 15];
        }
    }
    if (bytes.size() > 200) out += "...";
    return out + "\"";
}

// Sets an environment variable of this process.
inline void set_env(const std::string& name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name.c_str(), value.c_str());
#else
    setenv(name.c_str(), value.c_str(), 1);
#endif
}

// Removes an environment variable of this process.
inline void unset_env(const std::string& name) {
#ifdef _WIN32
    _putenv_s(name.c_str(), "");
#else
    unsetenv(name.c_str());
#endif
}

// Sets an environment variable while it lives, then puts back what was there.
struct ScopedEnv {
    std::string name, saved;
    bool had = false;
    ScopedEnv(const std::string& variable, const std::string& value) : name(variable) {
        if (const char* old = std::getenv(name.c_str())) had = true, saved = old;
        set_env(name, value);
    }
    ~ScopedEnv() {
        if (had) {
            set_env(name, saved);
        } else {
            unset_env(name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
};

// Makes a folder the current directory while it lives.
struct CurrentDirectory {
    fs::path saved = fs::current_path();
    explicit CurrentDirectory(const fs::path& dir) { fs::current_path(dir); }
    ~CurrentDirectory() { fs::current_path(saved); }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;
};

}  // namespace zaltest
