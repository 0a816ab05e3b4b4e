// The line rules of the suite's text files, over real files: line ends, the
// Ctrl-Z end mark, lines that cross the read blocks, and files that are
// empty or missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fsutil/line_reader.h"
#include "fsutil/line_reader_internal.h"
#include "platform/platform_internal.h"
#include "support/files.h"

namespace {

using zaltest::TempFolder;

// Every line of a file, in order, read in blocks of block_size bytes.
std::vector<std::string> all_lines(const std::string& path,
                                   std::size_t block_size = fsutil::line_block_size) {
    std::vector<std::string> lines;
    fsutil::LineReader reader;
    fsutil::open_line_reader_blocks(reader, path, block_size);
    std::string line;
    while (fsutil::read_line(reader, line)) lines.push_back(line);
    fsutil::close_line_reader(reader);
    return lines;
}

TEST(LineReader, SplitsLinesByTheSuiteRules) {
    const std::size_t block = fsutil::line_block_size;
    const std::string longer_than_a_block(2 * block + 7, 'x');
    const std::string up_to_block_end(block - 1, 'y');  // its CR is the block's last byte
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"CR", "a\rb\r", {"a", "b"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF alone is a character", "a\nb\r\n\n", {"a\nb", "\n"}},
        {"LF-only file is one line", "a\nb\nc\n", {"a\nb\nc\n"}},
        {"empty lines", "\r\n\r\r\n", {"", "", ""}},
        {"no final line end", "a\r\nb", {"a", "b"}},
        {"Ctrl-Z ends the file",
         "a\r\nb\x1A"
         "c\r\nd\r\n",
         {"a", "b"}},
        {"Ctrl-Z first",
         "\x1A"
         "a\r\n",
         {}},
        {"Ctrl-Z after a line end", "a\r\n\x1A", {"a"}},
        {"empty file", "", {}},
        {"line longer than a block", longer_than_a_block + "\r\nz", {longer_than_a_block, "z"}},
        {"CR LF across blocks", up_to_block_end + "\r\nz\r\n", {up_to_block_end, "z"}},
        {"Ctrl-Z at a block start",
         std::string(block, 'w') + "\x1A"
                                   "v",
         {std::string(block, 'w')}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        zaltest::write_bytes(folder.dir / "lines.txt", c.bytes);
        EXPECT_EQ(all_lines(folder.path() + "lines.txt"), c.lines) << c.what;
    }
}

TEST(LineReader, LineRulesHoldAtEveryBlockBoundary) {
    // Each file is read with every block size from 1 byte to its whole
    // length, so that a block boundary falls just before, at and just after
    // each CR, LF and Ctrl-Z. The bytes behind a Ctrl-Z (CRs, LFs, text) must
    // never reach a line.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"CR", "ab\rcd\re", {"ab", "cd", "e"}},
        {"CR LF", "ab\r\ncd\r\n\ne\r\n", {"ab", "cd", "\ne"}},
        {"CR then CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"Ctrl-Z after text", "ab\r\ncd\x1Azz\r\nyy\r", {"ab", "cd"}},
        {"Ctrl-Z at a line start", "ab\r\n\x1Azz\r\nyy", {"ab"}},
        {"Ctrl-Z after a CR", "ab\r\x1A\nzz\r", {"ab"}},
        {"Ctrl-Z first", "\x1A\r\nzz", {}},
        {"Ctrl-Z after a long line", "abcdefgh\x1A\x1Azz", {"abcdefgh"}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        zaltest::write_bytes(folder.dir / "lines.txt", c.bytes);
        for (std::size_t block = 1; block <= c.bytes.size(); ++block)
            EXPECT_EQ(all_lines(folder.path() + "lines.txt", block), c.lines)
                << c.what << ", blocks of " << block;
    }

    // The same at the real block size, past the first block: the Ctrl-Z
    // after text moves from just before to just after the first boundary, and
    // with it the CR LF of the line before it; then a Ctrl-Z at a line start.
    const std::size_t block = fsutil::line_block_size;
    const std::string path = folder.path() + "lines.txt";
    for (std::size_t shift = 0; shift < 7; ++shift) {
        const std::string filler(block - 9 + shift, 'w');
        zaltest::write_bytes(folder.dir / "lines.txt", filler + "\r\nab\r\ncd\x1Azz\r\nyy");
        EXPECT_EQ(all_lines(path), (std::vector<std::string>{filler, "ab", "cd"}))
            << "after text, shift " << shift;
    }
    for (std::size_t shift = 0; shift < 4; ++shift) {
        const std::string filler(block - 3 + shift, 'w');
        zaltest::write_bytes(folder.dir / "lines.txt", filler + "\r\x1Azz\r\n");
        EXPECT_EQ(all_lines(path), std::vector<std::string>{filler})
            << "at a line start, shift " << shift;
    }
}

TEST(LineReader, MissingFileReadsAsEmpty) {
    TempFolder folder;
    fsutil::LineReader reader;
    EXPECT_FALSE(fsutil::open_line_reader(reader, folder.path() + "missing.txt"));
    std::string line = "old";
    EXPECT_FALSE(fsutil::read_line(reader, line));
    EXPECT_EQ(line, "");
    fsutil::close_line_reader(reader);  // harmless when nothing is open
}

TEST(LineReader, EndStaysEndOnFurtherReads) {
    TempFolder folder;
    zaltest::write_bytes(folder.dir / "one.txt", "a\r\n");
    fsutil::LineReader reader;
    ASSERT_TRUE(fsutil::open_line_reader(reader, folder.path() + "one.txt"));
    std::string line;
    EXPECT_TRUE(fsutil::read_line(reader, line));
    EXPECT_FALSE(fsutil::read_line(reader, line));
    EXPECT_FALSE(fsutil::read_line(reader, line));
    fsutil::close_line_reader(reader);
}

// A read error ends the file as its end does, but says so: the lines before
// it were read, and the file was not read whole.
TEST(LineReader, TellsAReadErrorFromTheEnd) {
    using platform::seam::Call;
    using platform::seam::Failure;
    TempFolder folder;
    const std::string path = folder.path() + "lines.txt";
    zaltest::write_bytes(folder.dir / "lines.txt",
                         "a\r\nb\r\nc\x1A"
                         "d\r\n");
    struct Case {
        platform::seam::Fault fault;
        std::vector<std::string> lines;
        bool failed;
    };
    const Case cases[] = {
        {{}, {"a", "b", "c"}, false},
        {{Call::read, 1, false, Failure::short_io}, {"a", "b", "c"}, false},
        {{Call::read, 2, false, Failure::fail}, {"a", "b"}, true},
        {{Call::read, 1, true, Failure::fail}, {}, true},
    };
    for (const Case& c : cases) {
        fsutil::LineReader reader;
        fsutil::open_line_reader_blocks(reader, path, 4);
        platform::seam::set_fault(c.fault);
        std::vector<std::string> lines;
        std::string line;
        while (fsutil::read_line(reader, line)) lines.push_back(line);
        platform::seam::clear_fault();
        EXPECT_EQ(lines, c.lines) << c.fault.at;
        EXPECT_EQ(reader.failed, c.failed) << c.fault.at;
        fsutil::close_line_reader(reader);
    }
}

}  // namespace
