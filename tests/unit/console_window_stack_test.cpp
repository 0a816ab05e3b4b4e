// The window stack in WinPush.tmp: the exact record format, restoring on pop,
// nesting, refused pushes, and that a damaged or foreign stack is never
// trusted or touched.

#include <gtest/gtest.h>

#include <utility>

#include "console/window_stack_internal.h"
#include "platform/platform_internal.h"
#include "support/files.h"
#include "support/screen.h"
#include "support/suite.h"

using namespace zaltest;

namespace {

// The four corners and the open count of the active window.
std::vector<int> window_of(const console::Console& c) {
    // Top, left, bottom, right and open count are compared together; a console with no window of
    // this run open reads as five zeros.
    return {c.window.top, c.window.left, c.window.bottom, c.window.right, c.window.open_count};
}

// Puts one cell on the test console (1-based).
void put(int row, int column, char16_t ch, std::uint16_t attribute) {
    // Rows and columns are 1-based here and 0-based on the platform, so both are reduced by one
    // before the single cell is written.
    platform::Cell cell{ch, attribute};
    platform::console_write_cells(screen_link(), row - 1, column - 1, &cell, 1);
}

// A record of another program saving the window (2, 2, 3, 4) with cursor (1, 1):
// 6 cells, 37 bytes.
std::string foreign_record() {
    std::string cells;
    // Characters 'a' to 'f', each followed by the attribute byte 0x1F, give two bytes per cell for
    // 2 rows by 3 columns; with 20 digits in front and a 5-digit length behind, 20 + 12 + 5 makes
    // the 37 bytes.
    for (int i = 0; i < 6; ++i) cells += std::string{static_cast<char>('a' + i), '\x1F'};
    return window_record(1, 1, 2, 2, 3, 4, cells);
}

// A WinPush.tmp that holds the stack bytes (by default one record of another
// program), and a painted 25 x 80 console with the cursor at (row, column).
struct OverForeignStack {
    TempFolder dir;
    // Each fixture gets its own temporary folder, so the stack file of one case never reaches the
    // next.
    std::filesystem::path file = dir.dir / "WinPush.tmp";
    std::string foreign;
    console::Console console;
    std::vector<platform::Cell> before;
    OverForeignStack(int row, int column,
                     std::string stack = window_stack_header(42) + foreign_record())
        : foreign(std::move(stack)) {
        // The bytes are written before the console opens, so the stack already exists when the
        // first push of the test reads it.
        write_bytes(file, foreign);
        console = open_screen(25, 80, row, column);
        paint_screen();
        // The painted screen is kept so each pop can be checked to bring back exactly these cells.
        before = whole_screen();
    }
};

}  // namespace

TEST(ConsoleWindowStack, ZeroPadded) {
    struct Case {
        long long value;
        int width;
        const char* want;
    };
    // Only the last width digits of the absolute value are kept, zero-filled on the left: 123 at
    // width 2 gives "23", -7 gives "07", the smallest long long ends in 808, and width 0 gives an
    // empty string.
    const Case cases[] = {{5, 2, "05"},  {0, 2, "00"},      {123, 2, "23"},
                          {-7, 2, "07"}, {115, 5, "00115"}, {-9223372036854775807LL - 1, 3, "808"},
                          {7, 0, ""}};
    for (const Case& t : cases)
        EXPECT_EQ(console::zero_padded(t.value, t.width), t.want) << t.value;
}

TEST(ConsoleWindowStack, StatusBoxRecordBytesAndRestore) {
    TempFolder dir;
    const auto file = dir.dir / "WinPush.tmp";
    // The cursor stands at row 10, column 1 before the push, so the record's first four digits are
    // 1001.
    console::Console c = open_screen(25, 80, 10, 1);
    put(23, 34, u'A', 0x1E);
    put(25, 48, u'\u2500', 0x70);
    const std::vector<platform::Cell> before = whole_screen();

    // Rows 23 to 25 and columns 34 to 48 make 3 x 15 = 45 cells and 90 bytes, so the record is 20
    // + 90 + 5 = 115 bytes and the file 4 + 115 = 119; the header holds 120, one more than the
    // file's size.
    console::push_window(c, dir.path(), 23, 34, 25, 48);
    std::string cells = "A\x1E";
    // Between the two painted cells lie 43 blank cells with attribute 7; the box-drawing character
    // of the last cell is stored as the single byte 0xC4.
    for (int i = 1; i < 44; ++i) cells += " \x07";
    cells += "\xC4\x70";
    // The digits are the cursor as 10 and 01, the previous window as four zero fields, then the
    // corners 23 34 25 48; the trailing 00115 is the record's own length.
    EXPECT_EQ(read_bytes(file),
              window_stack_header(120) + "10010000000023342548" + cells + "00115");
    EXPECT_EQ(window_of(c), (std::vector<int>{23, 34, 25, 48, 1}));
    EXPECT_TRUE(same_cells(whole_screen(), before));  // a push does not draw

    // Changing the colour and drawing a frame inside the window alter the screen, so the pop has
    // something to undo.
    console::console_set_colour(c, 3, 4);
    console::draw_frame(c, 2);
    console::pop_window(c, dir.path());
    EXPECT_TRUE(same_cells(whole_screen(), before));
    EXPECT_EQ(console::console_cursor_row(c), 10);
    EXPECT_EQ(console::console_cursor_column(c), 1);
    // The platform's cursor is 0-based, so row 10, column 1 shows as 9 and 0.
    EXPECT_EQ(screen_info().cursor_row, 9);  // flushed to the console
    EXPECT_EQ(screen_info().cursor_column, 0);
    EXPECT_EQ(c.screen.attribute, 0x70);  // the colour of the last restored cell
    EXPECT_EQ(window_of(c), (std::vector<int>{0, 0, 0, 0, 0}));
    // The popped record was the only one, so the file is removed rather than left holding just a
    // header.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(ConsoleWindowStack, NestedPushesUnwindOverAnotherProgramsRecord) {
    OverForeignStack stack(3, 3);
    TempFolder& dir = stack.dir;
    const auto& file = stack.file;
    const std::string& foreign = stack.foreign;
    console::Console& c = stack.console;
    const std::vector<platform::Cell>& before = stack.before;

    console::push_window(c, dir.path(), 5, 5, 10, 20);  // 6 x 16 cells: 217 bytes
    console::draw_frame(c, 1);
    const std::vector<platform::Cell> with_first = whole_screen();
    // Moving the cursor between the pushes shows that each record saves the cursor as it stood at
    // its own push.
    console::console_place_cursor(c, 6, 6);
    console::push_window(c, dir.path(), 7, 7, 8, 12);  // 2 x 6 cells: 49 bytes
    std::string bytes = read_bytes(file);
    // The file grows by each record in turn: 41 bytes of the other program, then 217 for the first
    // push (192 cell bytes plus 25) and 49 for the second (24 plus 25).
    ASSERT_EQ(bytes.size(), 41u + 217 + 49);
    EXPECT_EQ(bytes.substr(0, 4), window_stack_header(42 + 217 + 49));
    EXPECT_EQ(bytes.substr(4, 37), foreign_record());
    // The second record follows the foreign and first records; its digits are the cursor 06 06,
    // the first window 05 05 10 20 as the previous window, and the new corners 07 07 08 12.
    EXPECT_EQ(bytes.substr(4 + 37 + 217, 20), "06060505102007070812");
    console::draw_frame(c, 2);

    console::pop_window(c, dir.path());
    EXPECT_EQ(window_of(c), (std::vector<int>{5, 5, 10, 20, 1}));
    // The first pop undoes only the inner box, so the frame drawn in the outer window must still
    // be on screen.
    EXPECT_TRUE(same_cells(whole_screen(), with_first));
    EXPECT_EQ(console::console_cursor_row(c), 6);
    bytes = read_bytes(file);
    EXPECT_EQ(bytes.size(), 41u + 217 + 49);  // never shortened
    // Only the header moves back, to 42 + 217, so the second record's bytes stay behind past the
    // new end.
    EXPECT_EQ(bytes.substr(0, 4), window_stack_header(42 + 217));

    console::pop_window(c, dir.path());
    EXPECT_EQ(window_of(c), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_TRUE(same_cells(whole_screen(), before));
    // Row 3 and column 3 are where the cursor stood before the outer push.
    EXPECT_EQ(console::console_cursor_row(c), 3);
    EXPECT_EQ(console::console_cursor_column(c), 3);
    EXPECT_EQ(read_bytes(file).substr(0, 41), foreign);  // the other program's stack is intact

    console::pop_window(c, dir.path());  // nothing of this run is left to pop
    EXPECT_EQ(read_bytes(file).substr(0, 41), foreign);
    EXPECT_TRUE(same_cells(whole_screen(), before));
}

TEST(ConsoleWindowStack, RefusedPushesTouchNothing) {
    using platform::seam::Call;
    struct Case {
        int rows, columns, top, left, bottom, right;
        platform::seam::Fault fault;
    };
    // Each case breaks one rule: a zero corner, a corner past the console, a window turned inside
    // out, a corner with no two-digit field, an empty console, or a failing read of the screen.
    const Case cases[] = {
        {25, 80, 0, 34, 25, 48, {}},
        {25, 80, 23, 0, 25, 48, {}},
        {25, 80, 23, 34, 26, 48, {}},
        {25, 80, 23, 34, 25, 81, {}},
        {24, 80, 23, 34, 25, 48, {}},
        {25, 80, 25, 34, 23, 48, {}},
        {25, 80, 23, 48, 25, 34, {}},
        {130, 120, 23, 34, 25, 100, {}},  // 100 has no two-digit field
        {0, 0, 1, 1, 1, 1, {}},
        {25, 80, 23, 34, 25, 48, {Call::console_read, 3}},  // its last row cannot be read
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << t.rows << "x" << t.columns << " " << t.top << ","
                                        << t.left << "," << t.bottom << "," << t.right);
        TempFolder dir;
        console::Console c = open_screen(t.rows, t.columns);
        // Only the last case arms a fault; with a 3-row window the third console read is the last
        // row's, and the push must then be refused as wholly as for bad corners.
        platform::seam::set_fault(t.fault);
        EXPECT_FALSE(console::push_window(c, dir.path(), t.top, t.left, t.bottom, t.right));
        platform::seam::clear_fault();
        // A refused push writes no file and leaves the window closed, with open count 0.
        EXPECT_FALSE(std::filesystem::exists(dir.dir / "WinPush.tmp"));
        EXPECT_EQ(window_of(c), (std::vector<int>{0, 0, 0, 0, 0}));
    }
}

TEST(ConsoleWindowStack, CursorRowAbove99IsSavedByItsLastTwoDigitsAndComesBackWhole) {
    TempFolder dir;
    // A 130-row console lets the cursor stand at row 123, which the two-digit field cannot hold.
    console::Console c = open_screen(130, 80, 123, 5);
    console::push_window(c, dir.path(), 23, 34, 25, 48);
    // Bytes 4 to 7 are the saved cursor: row 123 keeps only 23, and column 5 becomes 05.
    EXPECT_EQ(read_bytes(dir.dir / "WinPush.tmp").substr(4, 4), "2305");
    console::console_place_cursor(c, 1, 1);
    console::pop_window(c, dir.path());
    // The pop restores from what the push kept in memory, not from the file.
    EXPECT_EQ(console::console_cursor_row(c), 123);
    EXPECT_EQ(console::console_cursor_column(c), 5);
    EXPECT_FALSE(std::filesystem::exists(dir.dir / "WinPush.tmp"));
}

TEST(ConsoleWindowStack, PushOntoAFileWithoutHeaderStartsAtOffset4) {
    for (std::size_t size : {1u, 2u, 3u}) {
        SCOPED_TRACE(size);
        TempFolder dir;
        const auto file = dir.dir / "WinPush.tmp";
        // Files of 1 to 3 bytes are too short to hold the 4-byte header.
        write_bytes(file, std::string(size, 'x'));
        console::Console c = open_screen(25, 80, 10, 1);
        console::push_window(c, dir.path(), 23, 34, 25, 48);
        const std::string bytes = read_bytes(file);
        // The size matches a push into an empty folder: the record still starts at offset 4, and
        // the header covers the stray bytes.
        ASSERT_EQ(bytes.size(), 119u);
        EXPECT_EQ(bytes.substr(0, 4), window_stack_header(120));
        EXPECT_EQ(bytes.substr(4, 20), "10010000000023342548");
        console::pop_window(c, dir.path());
        // Its record was the only one, so the pop deletes the file.
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

TEST(ConsoleWindowStack, PopWithoutAPushOfThisRunLeavesTheFileAlone) {
    OverForeignStack stack(7, 9);
    const std::vector<platform::Cell>& before = stack.before;
    TempFolder& dir = stack.dir;
    console::Console& c = stack.console;
    console::push_window(c, dir.path(), 0, 1, 1, 1);  // refused: nothing of this run is open
    console::pop_window(c, dir.path());
    // Every byte of the foreign stack is kept, since there is no record of this run to take off.
    EXPECT_EQ(read_bytes(stack.file), stack.foreign);
    EXPECT_TRUE(same_cells(whole_screen(), before));
    EXPECT_EQ(console::console_cursor_row(c), 7);
    EXPECT_EQ(console::console_cursor_column(c), 9);
}

TEST(ConsoleWindowStack, PushThatCannotWriteStillSavesOpensAndRestores) {
    TempFolder dir;
    // A folder below a missing folder, so every write of the stack fails.
    const std::string missing = (dir.dir / "no" / "such").string() + "/";
    console::Console c = open_screen(25, 80, 4, 6);
    paint_screen();
    const std::vector<platform::Cell> before = whole_screen();
    console::push_window(c, missing, 23, 34, 25, 48);
    // The window opens anyway, with its saved cells and cursor kept in memory rather than in the
    // file.
    EXPECT_EQ(window_of(c), (std::vector<int>{23, 34, 25, 48, 1}));
    console::draw_frame(c, 1);
    console::pop_window(c, missing);
    EXPECT_EQ(window_of(c), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_TRUE(same_cells(whole_screen(), before));
    EXPECT_EQ(console::console_cursor_row(c), 4);
    EXPECT_EQ(console::console_cursor_column(c), 6);
    console::pop_window(c, dir.path());  // nothing of this run is left to pop
    EXPECT_FALSE(std::filesystem::exists(dir.dir / "WinPush.tmp"));
    // Neither the push nor the pops create the missing folders.
    EXPECT_FALSE(std::filesystem::exists(dir.dir / "no"));
}

// Whatever stands on top of the stack when the box closes, the screen, the
// cursor and the previous window come back from the push's own copy, and the
// file keeps every byte unless its top record is exactly the one this run wrote.
TEST(ConsoleWindowStack, PopRestoresFromItsOwnCopyAndTakesOffOnlyItsOwnRecord) {
    const std::string foreign = window_stack_header(42) + foreign_record();
    // What the file holds when the box closes, given what the push wrote.
    struct Case {
        const char* name;
        std::string (*at_pop)(const std::string& pushed, const std::string& foreign);
        bool record_taken_off;
    };
    const Case cases[] = {
        {"own record on top", [](const std::string& p, const std::string&) { return p; }, true},
        {"the push's record never reached the file",
         [](const std::string&, const std::string& f) { return f; }, false},
        {"another program pushed on top of it",
         [](const std::string& p, const std::string&) {
             std::string other = foreign_record();
             std::string bytes = p + other;
             // The header moves to one past the end of both records, as another program pushing on
             // top would leave it.
             return window_stack_header(static_cast<std::uint32_t>(bytes.size() + 1)) +
                    bytes.substr(4);
         },
         false},
        {"its record changed in place",
         [](const std::string& p, const std::string&) {
             std::string bytes = p;
             // Ten bytes before the end lies inside the cell bytes, ahead of the five-digit
             // length, so one bit of a saved cell changes.
             bytes[bytes.size() - 10] ^= 0x01;
             return bytes;
         },
         false},
        {"the same length, the header moved",
         [](const std::string& p, const std::string&) {
             // The header is one less than the push left it, so it no longer marks the end of this
             // run's record even though the length is unchanged.
             return window_stack_header(static_cast<std::uint32_t>(p.size())) + p.substr(4);
         },
         false},
        {"the file was deleted", nullptr, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        // Each case starts from the single foreign record, so the push adds 115 bytes after its
        // 41.
        OverForeignStack stack(7, 9, foreign);
        const auto& file = stack.file;
        console::Console& c = stack.console;
        console::push_window(c, stack.dir.path(), 23, 34, 25, 48);
        const std::string pushed = read_bytes(file);
        ASSERT_EQ(pushed.size(), foreign.size() + 115);
        std::string at_pop;
        if (t.at_pop) {
            at_pop = t.at_pop(pushed, foreign);
            write_bytes(file, at_pop);
        } else {
            std::filesystem::remove(file);
        }
        console::draw_frame(c, 2);

        console::pop_window(c, stack.dir.path());
        // In every case the screen, cursor and window come back, whatever the file holds.
        EXPECT_TRUE(same_cells(whole_screen(), stack.before));
        EXPECT_EQ(console::console_cursor_row(c), 7);
        EXPECT_EQ(console::console_cursor_column(c), 9);
        EXPECT_EQ(window_of(c), (std::vector<int>{0, 0, 0, 0, 0}));
        // Taking off a record only rewinds the header to 42 and leaves the record's bytes in
        // place; in the other cases the file stays as it was rewritten.
        if (!t.at_pop)
            EXPECT_FALSE(std::filesystem::exists(file));
        else if (t.record_taken_off)
            EXPECT_EQ(read_bytes(file), window_stack_header(42) + pushed.substr(4));
        else
            EXPECT_EQ(read_bytes(file), at_pop);
    }
}

// The status box's push moves a stack's end from below 65,536 to above it,
// and its pop back: a header written only in part would hold the low bytes of
// one end beside the high bytes of the other. A header write that falls short
// is written again whole, at the push and at the pop.
TEST(ConsoleWindowStack, AHeaderWriteThatFallsShortIsWrittenAgainWhole) {
    using platform::seam::Call;
    using platform::seam::Failure;
    using platform::seam::Fault;
    std::vector<std::string> records;
    for (int i = 0; i < 3; ++i)
        records.push_back(window_record(1, 1, 1, 1, 99, 99, std::string(2 * 99 * 99, 'x')));
    records.push_back(window_record(1, 1, 1, 1, 96, 34, std::string(2 * 96 * 34, 'y')));
    const std::string foreign = window_stack_file(records);
    const std::uint32_t end = static_cast<std::uint32_t>(foreign.size() + 1);
    // These two assertions pin the fixture: the stack ends below 65,536 and the 115-byte push
    // carries it to or past 65,536, so the header's high bytes differ before and after.
    ASSERT_LT(end, 65536u);
    ASSERT_GE(end + 115, 65536u);
    struct Case {
        const char* name;
        Fault at_push, at_pop;  // the push writes its record, then the header; the pop the header
    };
    const Case cases[] = {
        {"at the push", {Call::write, 2, false, Failure::short_io}, {}},
        {"at the pop", {}, {Call::write, 1, false, Failure::short_io}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        OverForeignStack stack(7, 9, foreign);
        const auto& file = stack.file;
        console::Console& c = stack.console;
        platform::seam::set_fault(t.at_push);
        console::push_window(c, stack.dir.path(), 23, 34, 25, 48);
        platform::seam::clear_fault();
        const std::string pushed = read_bytes(file);
        // Despite the short write the full header stands, so it was written again.
        EXPECT_EQ(pushed.substr(0, 4), window_stack_header(end + 115));
        EXPECT_EQ(pushed.size(), foreign.size() + 115);
        platform::seam::set_fault(t.at_pop);
        console::pop_window(c, stack.dir.path());
        platform::seam::clear_fault();
        const std::string popped = read_bytes(file);
        EXPECT_EQ(popped.substr(0, 4), window_stack_header(end));
        // The foreign stack beneath keeps every byte after the pop.
        EXPECT_TRUE(popped.compare(0, foreign.size(), foreign) == 0);
    }
}

TEST(ConsoleWindowStack, DamagedStackIsNeverTrusted) {
    // Corners 01 01 99 99 claim 9801 cells, and the length 19627 runs far past the 41-byte file; a
    // 25-byte record has room for the digits and length but for no cells.
    const std::string good = foreign_record();
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Header 43 lies one past the 42 a 41-byte file allows, 0xFFFFFFF9 is negative when signed,
    // and 3 and 0 point into or before the header; a length of 40 would start the record inside
    // the header; corners 02 02 03 05 need 8 cells, not the 6 that length 37 holds.
    const Case cases[] = {
        {"header past the end", window_stack_header(200) + good},
        {"header one past the end", window_stack_header(43) + good},
        {"header negative", window_stack_header(0xFFFFFFF9u) + good},
        {"header into the header", window_stack_header(3) + good},
        {"header at 0", window_stack_header(0) + good},
        {"length not digits", window_stack_header(42) + good.substr(0, 32) + "00a37"},
        {"record start before the header", window_stack_header(42) + good.substr(0, 32) + "00040"},
        {"length not matching the corners",
         window_stack_header(42) + "010100000000020203" + "05" + good.substr(20)},
        {"cell count past the end",
         window_stack_header(42) + "0101000000000101" + "9999" + good.substr(20, 12) + "19627"},
        {"no rows", window_stack_header(30) + "0101000000000302" + "0304" + "00025"},
        {"corner not digits", window_stack_header(42) + "01010000000002x20304" + good.substr(20)},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        OverForeignStack stack(7, 9, t.bytes);
        const auto& file = stack.file;
        console::Console& c = stack.console;

        c.window = {10, 10, 12, 20, 1};  // as after a push of this run
        // With no push of this run behind it, the pop meets only a damaged stack and changes
        // neither the file, the screen nor the window.
        console::pop_window(c, stack.dir.path());
        EXPECT_EQ(read_bytes(file), t.bytes);
        EXPECT_TRUE(same_cells(whole_screen(), stack.before));
        EXPECT_EQ(window_of(c), (std::vector<int>{10, 10, 12, 20, 1}));
        EXPECT_EQ(console::console_cursor_row(c), 7);

        // A push over the damaged stack still opens its window, counted as the second open one,
        // but writes nothing to the file.
        console::push_window(c, stack.dir.path(), 23, 34, 25, 48);
        EXPECT_EQ(read_bytes(file), t.bytes);
        EXPECT_EQ(window_of(c), (std::vector<int>{23, 34, 25, 48, 2}));
    }
}
