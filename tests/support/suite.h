// The test toolkit's suite folder: a scratch folder that serves as the
// suite's temporary directory (ZALTMP) with its INI files, print file and
// window-stack file, copies of the recorder program (tests/tools/recorder.cpp)
// that stand in for COMSPEC and ZIRIDU and log how they were started, and a
// document read back split into its head and body; the repository's example
// suite folder; and the bytes of WinPush.tmp as other programs leave it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files.h"

namespace zaltest {

// The line that ends a document's head, and the footer that ends the document.
inline const std::string document_body_start = "<BODY><PRE>\r\n";
inline const std::string document_footer = "</PRE></BODY>\r\n\r\n</HTML>\r\n";

// A document split at its "<BODY><PRE>" line: head (that line included), body
// and footer. complete when it begins as a document does, has that line and
// ends with the footer; the body is empty when it is not.
struct SplitDocument {
    bool complete = false;
    std::string head, body;
};

// Splits the bytes of a document.
inline SplitDocument split_document(const std::string& bytes) {
    SplitDocument doc;
    const std::size_t at = bytes.find(document_body_start);
    if (at == std::string::npos) {
        doc.head = bytes;
        return doc;
    }
    const std::size_t body = at + document_body_start.size();
    doc.head = bytes.substr(0, body);
    const bool footed = bytes.size() >= body + document_footer.size() &&
                        bytes.compare(bytes.size() - document_footer.size(), document_footer.size(),
                                      document_footer) == 0;
    doc.complete = footed && bytes.compare(0, 6, "<HTML ") == 0;
    if (footed) doc.body = bytes.substr(body, bytes.size() - document_footer.size() - body);
    return doc;
}

// A document with the time stamp of its description line blanked out: two
// runs of one report compare equal byte for byte in this form.
inline std::string without_time_stamp(const std::string& bytes) {
    static const std::string line_start = "  <META NAME='description' CONTENT='";
    const std::size_t at = bytes.find(line_start);
    if (at == std::string::npos) return bytes;
    const std::size_t from = at + line_start.size();
    const std::size_t end = bytes.find('\'', from);
    if (end == std::string::npos) return bytes;
    return bytes.substr(0, from) + "<time stamp>" + bytes.substr(end);
}

// The programs a recorder log holds, in the order they were started: each one's
// words, its own name first.
inline std::vector<std::vector<std::string>> recorded_calls(const fs::path& log) {
    std::vector<std::vector<std::string>> calls;
    const std::string bytes = read_bytes(log);
    for (std::size_t from = 0; from < bytes.size();) {
        std::size_t end = bytes.find('\n', from);
        if (end == std::string::npos) end = bytes.size();
        std::vector<std::string> words(1);
        for (std::size_t i = from; i < end; ++i) {
            if (bytes[i] == '\t') {
                words.emplace_back();
            } else {
                words.back() += bytes[i];
            }
        }
        calls.push_back(words);
        from = end + 1;
    }
    return calls;
}

#if defined(ZALTEST_RECORDER) && !defined(_WIN32)
// Places a copy of the recorder program at path (tests/tools/recorder.cpp, as
// this build made it; CMake gives its path): each start appends one line to
// log, its words separated by tabs and its own name first, and it ends with
// exit code 0. With keep, it also copies the file that its last word names (a
// suite path) to keep, as the program handed that file would read it then.
// The log and keep go into the recorder's settings file beside the copy.
inline void write_recorder(const fs::path& path, const fs::path& log, const fs::path& keep = {}) {
    fs::copy_file(ZALTEST_RECORDER, path, fs::copy_options::overwrite_existing);
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    write_bytes(path.string() + ".recorder", log.string() + "\n" + keep.string() + "\n");
}
#endif

// A scratch suite folder: the temporary directory of the suite, which also holds
// the terminal's files unless a test names another folder.
struct SuiteFolder {
    TempFolder folder;
    explicit SuiteFolder(const std::string& label = "zalprint-suite") : folder(label) {}

    // The folder itself.
    const fs::path& dir() const { return folder.dir; }
    // The folder as ZALTMP gives it: suite form, trailing backslash.
    std::string temp_dir() const { return folder.path(); }
    // Writes a file of the folder (name may hold "/"), making its folders.
    void write(const std::string& name, const std::string& bytes) const {
        const fs::path path = folder.dir / name;
        fs::create_directories(path.parent_path());
        write_bytes(path, bytes);
    }
    // Reads a file of the folder; empty when it is missing.
    std::string read(const std::string& name) const { return read_bytes(folder.dir / name); }
    // Writes zalprint.tmp.
    void write_print_file(const std::string& bytes) const { write("zalprint.tmp", bytes); }
    // The bytes of WinPush.tmp, and whether it is there.
    std::string window_stack() const { return read("WinPush.tmp"); }
    bool has_window_stack() const { return file_present(folder.dir / "WinPush.tmp"); }
    // The log that the folder's recorders append to.
    fs::path recorder_log() const { return folder.dir / "calls.log"; }
#if defined(ZALTEST_RECORDER) && !defined(_WIN32)
    // Places a recorder program at name and returns its path.
    fs::path recorder(const std::string& name) const {
        const fs::path path = folder.dir / name;
        fs::create_directories(path.parent_path());
        write_recorder(path, recorder_log());
        return path;
    }
#endif
    // What the folder's recorders saw.
    std::vector<std::vector<std::string>> calls() const { return recorded_calls(recorder_log()); }
};

// The repository's example suite folder (examples/suite).
inline fs::path example_suite_dir() { return repository_dir() / "examples" / "suite"; }

// The 4 bytes of WinPush.tmp's header: the end position, little-endian.
inline std::string window_stack_header(std::uint32_t end_position) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((end_position >> (8 * i)) & 0xFF);
    return bytes;
}

// One record of WinPush.tmp as a program leaves it: the saved cursor, the
// previous window (none: zeros) and the saved window (1-based corners), the
// window's cells as character and attribute bytes, row by row, and the
// record's length.
inline std::string window_record(int cursor_row, int cursor_column, int top, int left, int bottom,
                                 int right, const std::string& cells) {
    std::string record;
    for (int n : {cursor_row, cursor_column, 0, 0, 0, 0, top, left, bottom, right}) {
        record += static_cast<char>('0' + n / 10 % 10);
        record += static_cast<char>('0' + n % 10);
    }
    record += cells;
    char length[8];
    std::snprintf(length, sizeof length, "%05u",
                  static_cast<unsigned>((record.size() + 5) % 100000));
    return record + length;
}

// A WinPush.tmp holding records, oldest first, behind a header that points
// behind the last of them.
inline std::string window_stack_file(const std::vector<std::string>& records) {
    std::string body;
    for (const std::string& record : records) body += record;
    return window_stack_header(static_cast<std::uint32_t>(5 + body.size())) + body;
}

}  // namespace zaltest
