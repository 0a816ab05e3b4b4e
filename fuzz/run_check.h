// A whole run on an arbitrary print file: the interpreter, the document
// writer and the status box on the in-memory console, judged by what must
// hold of every run: a complete document with an escaped body whose counters
// follow the print file without wrapping, the screen left as it was, no file
// left open and nothing written outside the run's own files.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "config/run_options.h"
#include "config/session.h"
#include "console/console.h"
#include "hta/document.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "printfile/interpreter.h"
#include "suite_text.h"
#include "support/files.h"
#include "support/screen.h"

namespace fuzz {

// One run: option bits and the print file.
//   bit 0 by_mail, bit 1 print_also, bit 2 show_document (only when no hand-off can start),
//   bit 3 markup in the title, operator and keywords, bit 4 an odd colour table,
//   bits 5-6 the console: 25 x 80, 24 x 80, 25 x 47, none,
//   bit 7 long lines: each of the first four lines that begin with "~" stands for the rest
//   of it repeated to more than 32,767 bytes (beyond the 16-bit column count, which
//   saturates); later ones stay as they are, so that a run stays quick.
struct RunCase {
    std::uint8_t options = 0;
    std::string print_file;
};

// The outcome of a run: rejected when it would make more than run_work_budget, else the
// first rule it breaks (empty: none).
struct RunVerdict {
    bool rejected = false;
    std::string problem;
};

// What the print file makes of the counters and of the body, by the interpreter's rules.
struct RunModel {
    bool opened = false;
    long long page_count = 0, lines_in_page = 0, column = 0;
    long long fill_column = 0;
    std::string fill_pattern;
    long long body_chars = 0;  // characters of report text written to the body
    long long line_ends = 0;   // CR LF written by text lines
    long long separators = 0;  // page separators written
    long long work = 0;        // characters, line ends and style-line bytes made, written or not
};

// The characters, line ends and style-line bytes a fuzz run may make. Each of the 16-bit
// limits needs about 32,768 of them (a text longer than 32,767 bytes, a column, a fill or a
// feed count that saturates at 32,767, lines_in_page beyond 32,767), so 40,000 is
// room for any one of them with text around it. A larger run is rejected: it reaches no rule
// that a smaller one does not and only takes longer, as a whole run costs about as much per
// character as the interpreter and document writer spend on it.
constexpr long long run_work_budget = 40000;

// Splits an input: the first byte holds the option bits, the rest is the print file.
inline RunCase split_run_input(const std::uint8_t* data, std::size_t size) {
    RunCase c;
    if (size == 0) return c;
    c.options = data[0];
    c.print_file.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    return c;
}

// The print file with each of the first four lines that begin with "~" replaced by the
// rest of that line repeated until it is longer than long_line bytes.
inline std::string expand_long_lines(const std::string& print_file) {
    constexpr std::size_t long_line = 33000;
    int expansions_left = 4;
    std::string out;
    std::size_t i = 0;
    while (i < print_file.size()) {
        std::size_t end = print_file.find('\r', i);
        if (end == std::string::npos) end = print_file.size();
        if (end - i > 1 && print_file[i] == '~' && expansions_left > 0) {
            --expansions_left;
            // The fewest copies of the unit that pass long_line, doubled up to them.
            const std::size_t unit = end - i - 1, total = (long_line / unit + 1) * unit;
            const std::size_t from = out.size();
            out.append(print_file, i + 1, unit);
            while (out.size() - from < total)
                out.append(out, from, std::min(out.size() - from, total - (out.size() - from)));
        } else {
            out.append(print_file, i, end - i);
        }
        // The line end as it stands: CR, CR LF, or none at the end of the file.
        if (end < print_file.size()) {
            out += '\r';
            ++end;
            if (end < print_file.size() && print_file[end] == '\n') {
                out += '\n';
                ++end;
            }
        }
        i = end;
    }
    return out;
}

// A value kept within the 16-bit signed range.
inline long long saturate16(long long value) {
    return std::min<long long>(32767, std::max<long long>(-32768, value));
}

// Integer division rounding towards minus infinity.
inline long long floor_div(long long a, long long b) {
    long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// True when bytes hold text at offset at. Byte by byte: most tries fail at the second.
inline bool holds_at(std::string_view bytes, std::size_t at, std::string_view text) {
    if (at > bytes.size() || bytes.size() - at < text.size()) return false;
    for (std::size_t k = 0; k < text.size(); ++k)
        if (bytes[at + k] != text[k]) return false;
    return true;
}

// Where text first stands in bytes (npos: nowhere). Compared byte by byte, not by memcmp,
// which the fuzzer's hooks make slow where the first byte is a common one.
inline std::size_t find_text(std::string_view bytes, std::string_view text) {
    const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    return at == bytes.end() && !text.empty() ? bytes.npos
                                              : static_cast<std::size_t>(at - bytes.begin());
}

// True when a text holds nothing but blanks.
inline bool blank(std::string_view text) { return text.find_first_not_of(' ') == text.npos; }

// The text without its last byte (empty stays empty).
inline std::string_view without_last(std::string_view text) {
    return text.empty() ? text : text.substr(0, text.size() - 1);
}

// Follows the print file line by line as the interpreter and the document writer do. Lines
// are looked at in place: a run may hold lines of many thousand bytes.
inline RunModel model_run(const std::string& print_file, bool by_mail, bool print_also) {
    constexpr std::size_t none = std::string_view::npos;
    RunModel m;
    bool output = true;
    long long last_column = 0;
    for (const std::string_view line : suite_line_views(print_file)) {
        const std::size_t first = line.find_first_not_of(' ');
        if (first != none && line.size() - first >= 4 &&
            upper_suite(std::string(line.substr(first, 4))) == "SEND") {
            std::size_t comma = line.find(',');
            output = print_also || !by_mail ||
                     blank(comma == none ? line.substr(4) : line.substr(4, comma - 4));
            continue;
        }
        if (!output) continue;
        if (holds_at(line, 0, "DEVICE")) {
            if (!m.opened) m.page_count = 0;
            m.opened = true;
            continue;
        }
        if (holds_at(line, 0, "PAGE")) {
            if (m.opened && m.lines_in_page > 0) ++m.separators;
            m.page_count = saturate16(m.page_count + 1);
            m.lines_in_page = 0;
            m.column = 0;
            continue;
        }
        if (!line.empty() && line[0] == '*') {
            m.work += static_cast<long long>(line.size());
            continue;
        }
        if (holds_at(line, 0, "JUS")) {
            // Only the letter N asks for a fill: up to the column behind the first blank
            // (the whole rest, which then reads as 0, when there is none), with the text
            // between the first two backslashes, else the text behind the first one (or
            // the whole rest) less the rest's last byte.
            std::string_view rest = line.substr(3);
            rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
            if (rest.empty() || rest[0] != 'N') continue;
            const std::size_t space = rest.find(' ');
            m.fill_column = suite_number16(space == none ? rest : rest.substr(space));
            const std::size_t slash = rest.find('\\');
            const std::size_t second = slash == none ? none : rest.find('\\', slash + 1);
            m.fill_pattern =
                std::string(slash == none    ? without_last(rest)
                            : second == none ? without_last(rest.substr(slash + 1))
                                             : rest.substr(slash + 1, second - slash - 1));
            continue;
        }
        if (blank(line)) continue;

        // A text line: the column before the first comma (none: the last one stays), the
        // feed count behind the last, the text between; with one comma or none the text is
        // what follows the column less its last byte, and the feed count is read from it.
        const std::size_t first_comma = line.find(','), last_comma = line.rfind(',');
        if (first_comma != none) last_column = suite_number16(line.substr(0, first_comma));
        const std::string_view last_part = last_comma == none ? line : line.substr(last_comma + 1);
        const long long feed = suite_number16(last_part);
        long long length = first_comma != last_comma
                               ? static_cast<long long>(last_comma - first_comma - 1)
                               : static_cast<long long>(without_last(last_part).size());
        long long written = 0;
        if (last_column > m.column + 1) {
            written += last_column - m.column - 1;
            m.column = last_column - 1;
        }
        if (!m.fill_pattern.empty()) {
            long long gap = m.fill_column - length - m.column;
            long long pattern = static_cast<long long>(m.fill_pattern.size());
            long long copies = floor_div(gap, pattern);
            length += gap - pattern * copies + (copies > 0 ? copies * pattern : 0);
            m.fill_pattern.clear();
            m.fill_column = 0;
        }
        written += length;
        if (feed != 0) {
            m.lines_in_page = saturate16(m.lines_in_page + feed);
            m.column = 0;
        } else {
            m.column = saturate16(m.column + length);
        }
        m.work += written + std::max<long long>(feed, 0);
        if (m.opened) {
            m.body_chars += written;
            m.line_ends += std::max<long long>(feed, 0);
        }
    }
    return m;
}

// A short view of the bytes around an offset, for reports.
inline std::string around(std::string_view bytes, std::size_t at) {
    std::size_t from = at < 30 ? 0 : at - 30;
    return "offset " + std::to_string(at) + " in " +
           zaltest::printable(std::string(bytes.substr(from, 70)));
}

// Reads the body: only the style tags, separators, the four entities, line ends and
// UTF-8 text may stand in it. Counts characters, line ends and separators.
inline std::string scan_body(std::string_view body, long long& chars, long long& line_ends,
                             long long& separators) {
    static const std::vector<std::string> tags = {"<SPAN CLASS='pica'>",
                                                  "<SPAN CLASS='elit'>",
                                                  "<SPAN CLASS='comp'>",
                                                  "</SPAN>",
                                                  "<B>",
                                                  "</B>",
                                                  "<U>",
                                                  "</U>",
                                                  "<I>",
                                                  "</I>"};
    static const std::vector<std::string> entities = {"&amp;", "&lt;", "&gt;", "&#39;"};
    static const std::string separator = "<DIV CLASS='salt'>&nbsp;</DIV>\r\n";
    // The ASCII bytes that stand for themselves, counted in runs.
    static const std::array<bool, 256> plain = [] {
        std::array<bool, 256> table{};
        for (int b = 0; b < 0x80; ++b) table[static_cast<std::size_t>(b)] = true;
        for (unsigned char b : {'<', '&', '>', '\'', '\r'}) table[b] = false;
        return table;
    }();
    chars = line_ends = separators = 0;
    for (std::size_t i = 0; i < body.size();) {
        const std::size_t run = i;
        while (i < body.size() && plain[static_cast<unsigned char>(body[i])]) ++i;
        chars += static_cast<long long>(i - run);
        if (i == body.size()) break;
        unsigned char b = static_cast<unsigned char>(body[i]);
        if (b == '<') {
            if (holds_at(body, i, separator)) {
                ++separators;
                i += separator.size();
                continue;
            }
            auto tag = std::find_if(tags.begin(), tags.end(),
                                    [&](const std::string& t) { return holds_at(body, i, t); });
            if (tag == tags.end()) return "an unescaped \"<\" in the body at " + around(body, i);
            i += tag->size();
            continue;
        }
        ++chars;
        if (b == '&') {
            auto entity = std::find_if(entities.begin(), entities.end(),
                                       [&](const std::string& e) { return holds_at(body, i, e); });
            if (entity == entities.end())
                return "an unescaped \"&\" in the body at " + around(body, i);
            i += entity->size();
        } else if (b == '>' || b == '\'') {
            return "an unescaped \">\" or \"'\" in the body at " + around(body, i);
        } else if (b == '\r') {
            if (i + 1 >= body.size() || body[i + 1] != '\n')
                return "a CR without LF in the body at " + around(body, i);
            --chars;
            ++line_ends;
            i += 2;
        } else if (b < 0x80) {
            ++i;
        } else {
            std::size_t tail = b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : 0;
            if (tail == 0 || i + tail >= body.size())
                return "a byte that begins no UTF-8 character at " + around(body, i);
            for (std::size_t k = 1; k <= tail; ++k)
                if ((static_cast<unsigned char>(body[i + k]) & 0xC0) != 0x80)
                    return "a broken UTF-8 character at " + around(body, i);
            i += tail + 1;
        }
    }
    return {};
}

// Checks a finished document: header, escaped header values, footer, and a body that
// agrees with the model.
inline std::string check_document(const std::string& doc, bool markup, const RunModel& m) {
    static const std::string first = "<HTML XMLNS:IE>\r\n";
    static const std::string body_start = "<BODY><PRE>\r\n";
    static const std::string footer = "</PRE></BODY>\r\n\r\n</HTML>\r\n";
    if (!holds_at(doc, 0, first)) return "the document does not begin with the header";
    std::size_t header_end = find_text(doc, body_start);
    if (header_end == std::string::npos) return "the document has no \"<BODY><PRE>\" line";
    header_end += body_start.size();
    if (doc.size() < header_end + footer.size() ||
        doc.compare(doc.size() - footer.size(), footer.size(), footer) != 0)
        return "the document does not end with the footer: " +
               around(doc, doc.size() < 40 ? 0 : doc.size() - 10);
    // Before the footer, "</PRE></BODY>" could stand only in the header: in the body any
    // "<" but that of a style tag or a separator is a fault of its own (see scan_body).
    const std::string_view header = std::string_view(doc).substr(0, header_end);
    if (find_text(header, "</PRE></BODY>") != header.npos)
        return "\"</PRE></BODY>\" stands in the document before its footer";

    const std::vector<std::string> lines =
        markup ? std::vector<std::string>{"  <TITLE> &lt;SCRIPT&gt;alert(&#39;t&#39;)&lt;/SCRIPT&gt;"
                                          "&amp; </TITLE>\r\n",
                                          "  <META NAME='author' CONTENT='O&#39;Brien &lt;b&gt;'>\r\n",
                                          "  <META NAME='keywords' CONTENT='&lt;IMG SRC=x "
                                          "onerror=alert(1)&gt;'>\r\n"}
               : std::vector<std::string>{"  <TITLE>  </TITLE>\r\n",
                                          "  <META NAME='author' CONTENT='Jos\xC3\xA9'>\r\n"};
    for (const std::string& line : lines)
        if (find_text(header, line) == header.npos)
            return "the header lacks the line " + zaltest::printable(line);
    if (!markup && find_text(header, "NAME='keywords'") != header.npos)
        return "the header has a keywords line without keywords";

    long long chars = 0, line_ends = 0, separators = 0;
    const std::string_view body =
        std::string_view(doc).substr(header_end, doc.size() - footer.size() - header_end);
    std::string problem = scan_body(body, chars, line_ends, separators);
    if (!problem.empty()) return problem;
    if (chars != m.body_chars || line_ends != m.line_ends || separators != m.separators)
        return "the body holds " + std::to_string(chars) + " characters, " +
               std::to_string(line_ends) + " line ends and " + std::to_string(separators) +
               " separators where the print file gives " + std::to_string(m.body_chars) + ", " +
               std::to_string(m.line_ends) + " and " + std::to_string(m.separators);
    return {};
}

// Runs the interpreter on one print file in dir and checks the run.
inline RunVerdict run_and_judge(const std::filesystem::path& dir, const RunCase& c,
                                bool may_hand_off) {
    RunVerdict verdict;
    const bool by_mail = c.options & 1, print_also = c.options & 2;
    const bool markup = c.options & 8;
    const std::string print_file =
        (c.options & 128) ? expand_long_lines(c.print_file) : c.print_file;
    RunModel model = model_run(print_file, by_mail, print_also);
    if (model.work > run_work_budget) {
        verdict.rejected = true;
        return verdict;
    }

    // The run's files are kept in memory: the folder is only a name there.
    std::string folder = dir.string();
    std::replace(folder.begin(), folder.end(), '/', '\\');
    platform::seam::use_memory_files(true);
    platform::seam::memory_put_file(folder + "\\zalprint.tmp", print_file);
    platform::create_directory(folder + "\\out");

    config::SessionContext session;
    session.temp_dir = folder + "\\";
    session.terminal_dir = session.temp_dir;
    session.title = markup ? " <SCRIPT>alert('t')</SCRIPT>& " : "  ";
    session.operator_name = markup ? "O'Brien <b>" : "Jos\x82";
    session.colours = {{{15, 0}, {7, 0}, {0, 7}, {0, 7}, {0, 7}}};  // the default colours
    if (c.options & 16) session.colours = {{{99, -1}, {-1, 99}, {0, 7}, {15, 15}, {16, -32768}}};
    config::RunOptions options;
    options.show_document = may_hand_off && (c.options & 4);
    options.output_dir = session.temp_dir + "out\\";
    options.keywords = markup ? "<IMG SRC=x onerror=alert(1)>" : "";
    options.by_mail = by_mail;
    options.print_also = print_also;

    static const int sizes[4][2] = {{25, 80}, {24, 80}, {25, 47}, {0, 0}};
    const int rows = sizes[(c.options >> 5) & 3][0], columns = sizes[(c.options >> 5) & 3][1];
    const bool full_screen = rows == 25 && columns == 80;
    platform::console_reset(rows, columns);
    const std::vector<platform::Cell> screen_before = zaltest::paint_screen();
    if (rows > 9) zaltest::set_screen_cursor(9, 0);

    // On the test clock, which only the notice's wait moves.
    const zaltest::TestClock clock(1000);
    platform::seam::set_fault({});  // the calls are counted from here
    console::Console con;
    console::console_open(con);
    hta::HtaDocument document;
    printfile::interpret_print_file(session, options, document, con);
    console::console_flush(con);
    const long long bells = platform::seam::call_count(platform::seam::Call::console_bell);
    const std::uint64_t held = platform::monotonic_ms() - 1000;

    std::string& problem = verdict.problem;
    auto counters = [](long long pages, long long lines, long long column) {
        return "page_count " + std::to_string(pages) + ", lines_in_page " + std::to_string(lines) +
               ", column " + std::to_string(column);
    };
    if (!platform::seam::open_paths().empty() || document.file != platform::no_file) {
        problem = "the run left a file open";
    } else if (document.opened != model.opened) {
        problem = model.opened ? "a DEVICE line was handled but the document is not opened"
                               : "the document is opened without a DEVICE line";
    } else if (document.page_count != model.page_count ||
               document.lines_in_page != model.lines_in_page || document.column != model.column) {
        problem = "the run ends with " +
                  counters(document.page_count, document.lines_in_page, document.column) +
                  " where the print file gives " +
                  counters(model.page_count, model.lines_in_page, model.column);
    } else if (document.fill_pattern != model.fill_pattern ||
               (!model.fill_pattern.empty() && document.fill_column != model.fill_column)) {
        problem = "the pending fill is " + zaltest::printable(document.fill_pattern) +
                  " where the print file leaves " + zaltest::printable(model.fill_pattern);
    } else {
        // In memory a document is made whole whenever a DEVICE line asks: a
        // report is lost only where pages were asked for without one, and the
        // notice shows only where the box does.
        const bool notice = full_screen && !model.opened && model.page_count > 0;
        if (bells != (notice ? 1 : 0) || (held >= 3000) != notice || (!notice && held != 0))
            problem = std::string(notice ? "no notice" : "a notice") + " (" +
                      std::to_string(bells) + " bells, " + std::to_string(held) +
                      " ms held) where the print file " +
                      (notice ? "asks for pages and no document" : "loses no report");
    }
    if (!problem.empty()) return verdict;

    std::set<std::string> temp_entries, out_entries;
    for (const std::string& entry : platform::seam::memory_entries()) {
        const std::string name = entry.back() == '\\' ? entry.substr(0, entry.size() - 1) : entry;
        const std::size_t cut = name.rfind('\\');
        const std::string parent = name.substr(0, cut), own = name.substr(cut + 1);
        if (parent == folder) temp_entries.insert(own);
        if (parent == folder + "\\out") out_entries.insert(own);
    }
    if (temp_entries != std::set<std::string>{"out", "zalprint.tmp"}) {
        problem = "the temporary directory holds other files after the run";
        for (const std::string& name : temp_entries) problem += " " + zaltest::printable(name);
        return verdict;
    }
    if (!model.opened) {
        if (!out_entries.empty()) problem = "a document was created without a DEVICE line";
        return verdict;
    }
    const std::string name = document.path.substr(document.path.find_last_of("\\/:") + 1);
    bool name_ok = name.size() == 12 && name.compare(8, 4, ".hta") == 0 &&
                   std::all_of(name.begin(), name.begin() + 8, [](char ch) {
                       return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z');
                   });
    if (out_entries != std::set<std::string>{name} || !name_ok) {
        problem =
            "the output directory does not hold just the document " + zaltest::printable(name);
        return verdict;
    }
    std::string doc;
    platform::seam::memory_get_file(folder + "\\out\\" + name, doc);
    problem = check_document(doc, markup, model);
    if (!problem.empty()) return verdict;

    if (rows > 0) {
        // The progress text may run past the box's right edge (row 24, columns 49-50): it
        // grows to the right and is not cut, and the restore covers the box only. A
        // console too small for the box keeps every cell.
        std::string cell = zaltest::screen_difference(screen_before, zaltest::whole_screen(),
                                                      columns, full_screen ? 23 : -1, 48, 49);
        if (!cell.empty()) problem = "the screen is not restored at " + cell;
        platform::ConsoleInfo info = zaltest::screen_info();
        if (problem.empty() && (info.cursor_row != 9 || info.cursor_column != 0))
            problem = "the cursor is not back at row 10, column 1";
    }
    return verdict;
}

// Runs the interpreter on one print file kept in memory in a folder named dir and checks
// the run; no file of the machine is touched and no program is started.
inline RunVerdict check_run_case(const std::filesystem::path& dir, const RunCase& c,
                                 bool may_hand_off) {
    RunVerdict verdict = run_and_judge(dir, c, may_hand_off);
    platform::seam::use_memory_files(false);
    return verdict;
}

}  // namespace fuzz
