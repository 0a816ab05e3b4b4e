// The console primitives at their edges, on the test console (in memory
// natively, wine's real console on Windows): a link that holds no console,
// runs and coordinates that no console buffer has, a process without a
// console, and a buffer of one row.
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"
#include "platform/platform_internal.h"
#include "support/screen.h"

namespace {

TEST(PlatformConsole, AnEmptyLinkReachesNoConsole) {
    // Each test starts from a fresh 25 by 80 console, so the blank read at the end proves that no
    // primitive wrote through the empty link.
    platform::console_reset(25, 80);
    const platform::ConsoleLink none;
    platform::ConsoleInfo info;
    platform::ConsoleModes modes;
    platform::Cell cell{u'x', 0x1E};
    // A default-constructed link holds no console, so every primitive that gives a result here
    // must fail, apart from the empty mode set below.
    EXPECT_FALSE(platform::console_info(none, info));
    EXPECT_FALSE(platform::console_get_modes(none, modes));
    EXPECT_FALSE(modes.input_known || modes.output_known);
    EXPECT_FALSE(platform::console_set_modes(none, {0, 0, true, true}));
    EXPECT_TRUE(platform::console_set_modes(none, {})) << "no mode known: nothing to set";
    // This call gives no result, so only the untouched screen at the end shows that it reached
    // nothing.
    platform::console_ignore_breaks(none);
    EXPECT_FALSE(platform::console_set_cursor(none, 1, 1));
    EXPECT_FALSE(platform::console_set_attribute(none, 0x1E));
    EXPECT_FALSE(platform::console_write_cells(none, 0, 0, &cell, 1));
    EXPECT_FALSE(platform::console_read_cells(none, 0, 0, &cell, 1));
    // A failed read still blanks the caller's cell, so the 'x' it held becomes a space rather than
    // staying as it was.
    EXPECT_EQ(cell.ch, u' ');
    EXPECT_FALSE(platform::console_scroll_up(none, 7));
    EXPECT_FALSE(platform::console_bell(none));
    EXPECT_FALSE(platform::console_send_ctrl_c(none));
    EXPECT_EQ(zaltest::text(1, 1, 1), " ") << "nothing reached the console";
}

TEST(PlatformConsole, RunsAndCoordinatesNoBufferHasAreRefused) {
    platform::console_reset(25, 80);
    const platform::ConsoleLink& link = zaltest::screen_link();
    std::vector<platform::Cell> cells(3, platform::Cell{u'x', 0x1E});
    struct Case {
        int row, column, count;
    };
    // These runs are refused: a count of zero or less, a negative row or column, a row or column
    // of 0x8000, and a run of 3 that starts at column 0x7FFF and so lies wholly outside 80
    // columns.
    const Case runs[] = {{0, 0, 0},      {0, 0, -1},     {-1, 0, 3},    {0, -1, 3},
                         {0x8000, 0, 3}, {0, 0x8000, 3}, {0, 0x7FFF, 3}};
    for (const Case& c : runs) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column << " x" << c.count);
        EXPECT_FALSE(platform::console_write_cells(link, c.row, c.column, cells.data(), c.count));
        std::vector<platform::Cell> back(3, platform::Cell{u'q', 0x55});
        EXPECT_FALSE(platform::console_read_cells(link, c.row, c.column, back.data(), c.count));
    }
    const Case cursors[] = {{-1, 0, 0}, {0, -1, 0}, {0x8000, 0, 0}, {0, 0x8000, 0}};
    for (const Case& c : cursors)
        EXPECT_FALSE(platform::console_set_cursor(link, c.row, c.column))
            << c.row << "," << c.column;
    // No refused write left its 'x' cells at the top left, and no refused cursor move shifted the
    // cursor from 0,0.
    EXPECT_EQ(zaltest::text(1, 1, 3), "   ");
    EXPECT_EQ(zaltest::screen_info().cursor_row, 0);
    EXPECT_EQ(zaltest::screen_info().cursor_column, 0);
}

TEST(PlatformConsole, AProcessWithoutAConsoleFindsNone) {
    // A console of 0 rows by 0 columns stands for a process with none: connecting fails and leaves
    // the output at 0.
    platform::console_reset(0, 0);
    platform::ConsoleLink link;
    EXPECT_FALSE(platform::console_connect(link));
    EXPECT_EQ(link.output, 0);
    // Once a 25 by 80 console exists, the same link connects and reports that size.
    platform::console_reset(25, 80);
    EXPECT_TRUE(platform::console_connect(link));
    platform::ConsoleInfo info;
    EXPECT_TRUE(platform::console_info(link, info));
    EXPECT_EQ(info.buffer_rows, 25);
    EXPECT_EQ(info.window_columns, 80);
    EXPECT_TRUE(platform::console_bell(link));
    // Disconnecting clears the output, so the link reads as empty again.
    platform::console_disconnect(link);
    EXPECT_EQ(link.output, 0);
}

// A buffer of one row scrolls by blanking its row in the colour given.
TEST(PlatformConsole, ABufferOfOneRowScrollsToBlanks) {
    platform::console_reset(1, 80);
    const platform::ConsoleLink& link = zaltest::screen_link();
    const platform::Cell x{u'x', 0x1E};
    ASSERT_TRUE(platform::console_write_cells(link, 0, 5, &x, 1));
    EXPECT_TRUE(platform::console_scroll_up(link, 0x2A));
    EXPECT_EQ(zaltest::text(1, 1, 80), std::string(80, ' '));
    // Column 6, counted from 1, is the cell written at column 5 counted from 0: it now carries the
    // attribute passed to the scroll.
    EXPECT_EQ(zaltest::attributes(1, 6, 1)[0], 0x2A);
    // Restores the usual size so that the following tests do not run on a one-row buffer.
    platform::console_reset(25, 80);
}

}  // namespace
