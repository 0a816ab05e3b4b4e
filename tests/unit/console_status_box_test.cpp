// The status box end to end on the test console, its progress text and its
// notice of a report that was not printed.
#include <gtest/gtest.h>

#include "console/status_box_internal.h"
#include "console/window_stack.h"
#include "support/files.h"
#include "support/screen.h"

using namespace zaltest;

namespace {

// The session of a run with the default colour table and its own temporary directory.
config::SessionContext session_in(const TempFolder& dir) {
    config::SessionContext session;
    session.temp_dir = dir.path();
    session.colours = {{{15, 0}, {7, 0}, {0, 7}, {0, 7}, {0, 7}}};
    return session;
}

// What a run shows at one moment: the cells, the cursor as the run keeps it
// and as the console has it after a flush, and the console writes made since
// a count taken before.
struct Moment {
    std::vector<platform::Cell> screen;
    int row = 0, column = 0;
    bool pending_scroll = false;
    int console_row = 0, console_column = 0;
    long writes = 0;
};

// The moment of the console now, its cells when asked; writes counts those
// since writes_before.
Moment moment_of(console::Console& c, long writes_before, bool with_screen = true) {
    Moment m;
    m.writes = console_writes() - writes_before;
    if (with_screen) m.screen = whole_screen();
    m.row = console::console_cursor_row(c);
    m.column = console::console_cursor_column(c);
    m.pending_scroll = c.screen.pending_scroll;
    console::console_flush(c);
    m.console_row = screen_info().cursor_row;
    m.console_column = screen_info().cursor_column;
    return m;
}

// One step of a run: progress counts, after a change of the active window, a
// colour change and a move of the cursor when they are given.
struct Step {
    std::int16_t pages, lines;
    const char* colour = nullptr;  // set_colour before the counts, when given
    bool pop = false;              // pop_window first
    int push_row = 0;              // then, when not 0, push a window of rows push_row to + 2
    int cursor_row = 0, cursor_column = 0;  // last, when not 0, place the cursor there
};

// Takes one step with show_progress or, for the reference, by writing the
// progress text at the box's place as the rules say.
void take_step(console::Console& c, const config::SessionContext& session, const Step& step,
               bool reference) {
    if (step.pop) console::pop_window(c, session.temp_dir);
    if (step.push_row != 0)
        console::push_window(c, session.temp_dir, step.push_row, 5, step.push_row + 2, 30);
    if (step.colour) console::set_colour(c, session.colours, step.colour);
    if (step.cursor_row != 0) console::console_place_cursor(c, step.cursor_row, step.cursor_column);
    if (reference) {
        console::locate_in_window(c, 1, 2);
        console::console_write(c, console::progress_text(step.pages, step.lines));
    } else {
        console::show_progress(c, step.pages, step.lines);
    }
}

// Opens the box on a rows x columns console and takes the steps, with
// show_progress or, for the reference, writing the progress text at the
// box's place on every call as the rules say; the moment after each step.
// The clock moves ms_per_step before each step (50: every refresh is due).
// Without with_screen the moments leave the cells out (reading the whole
// screen after every step is slow on a real console).
std::vector<Moment> run_steps(int rows, int columns, const std::vector<Step>& steps, bool reference,
                              std::uint64_t ms_per_step = 50, bool with_screen = true) {
    TempFolder dir;
    const TestClock clock;
    const config::SessionContext session = session_in(dir);
    console::Console c = open_screen(rows, columns, rows, 1);
    paint_screen();
    console::open_status_box(c, session);
    std::vector<Moment> moments;
    for (const Step& step : steps) {
        clock.advance(ms_per_step);
        const long before = console_writes();
        take_step(c, session, step, reference);
        moments.push_back(moment_of(c, before, with_screen));
    }
    console::close_status_box(c, session);
    return moments;
}

// The counts of a report with pages of more than 999 lines: page 1 of 1,200
// lines, page 2 of 30 and page 3 of 5, each line one refresh, and the
// refreshes of lines that change no count (style and fill lines) between.
std::vector<Step> long_pages() {
    std::vector<Step> steps;
    const int page_lines[] = {1200, 30, 5};
    for (int page = 1; page <= 3; ++page) {
        for (int line = 0; line <= page_lines[page - 1]; ++line) {
            steps.push_back({static_cast<std::int16_t>(page), static_cast<std::int16_t>(line)});
            if (line % 18 == 0) steps.push_back(steps.back());
        }
    }
    return steps;
}

// Opens the box on a rows x columns console, takes the steps with
// show_progress, the clock moving ms_per_step after each, or for the
// reference writes the progress text on every step as the rules say, closes
// the box and takes the moment after it, with the console writes of the run.
Moment run_to_close(int rows, int columns, const std::vector<Step>& steps, bool reference,
                    std::uint64_t ms_per_step) {
    TempFolder dir;
    const TestClock clock(1000);
    const config::SessionContext session = session_in(dir);
    console::Console c = open_screen(rows, columns, rows, 1);
    paint_screen();
    console::open_status_box(c, session);
    for (const Step& step : steps) {
        take_step(c, session, step, reference);
        clock.advance(ms_per_step);
    }
    console::close_status_box(c, session);
    const Moment o = moment_of(c, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.dir / "WinPush.tmp"));
    return o;
}

}  // namespace

TEST(ConsoleStatusBox, RewritesOnlyWhatChangesTheScreen) {
    // Repeated counts write nothing, whatever came before; a new colour, or a
    // text that wraps past the console's last column, writes.
    const std::vector<Step> changes = {
        {1, 5},  {1, 5},  {1, 5},         {1, 6},  {1, 6},       {2, 0},  {2, 0},  {1, 1234},
        {1, 12}, {1, 12}, {1, 12, "+rn"}, {1, 12}, {1, 12, "-"}, {-1, 0}, {-1, 0},
    };
    // The text follows the active window: one pushed over it; another in its
    // place, the same count of windows with other corners, with the colour
    // (of entry 0) and the cursor as the text in the first left them; the
    // box's own again.
    const std::vector<Step> windows = {
        {1, 5}, {1, 5, nullptr, false, 5}, {1, 6}, {1, 6, "X", true, 10, 6, 18},
        {1, 6}, {1, 7, nullptr, true},
    };
    // Fourteen characters from column 36: past column 48.
    const std::vector<Step> wrapping = {{-12345, 12345}, {-12345, 12345}, {-12345, 12346}};
    struct Case {
        const char* what;
        int rows, columns;
        std::vector<Step> steps;
        std::vector<bool> writes;  // whether each step writes (as every call would) or not at all
    };
    const std::vector<bool> box = {1, 0, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 0};
    const std::vector<Case> cases = {
        {"80 x 25", 25, 80, changes, box},
        {"48 columns, the texts fit", 25, 48, changes, box},
        {"48 columns, the text wraps on every call", 25, 48, wrapping, {1, 1, 1}},
        {"windows pushed and popped", 25, 80, windows, {1, 1, 1, 1, 0, 1}},
    };
    for (const Case& t : cases) {
        const std::vector<Step>& steps = t.steps;
        const std::vector<Moment> got = run_steps(t.rows, t.columns, steps, false);
        const std::vector<Moment> every = run_steps(t.rows, t.columns, steps, true);
        ASSERT_EQ(got.size(), steps.size());
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_TRUE(same_cells(got[i].screen, every[i].screen)) << t.what << ", step " << i;
            EXPECT_EQ(got[i].row, every[i].row) << t.what << ", step " << i;
            EXPECT_EQ(got[i].column, every[i].column) << t.what << ", step " << i;
            EXPECT_EQ(got[i].pending_scroll, every[i].pending_scroll) << t.what << ", step " << i;
            EXPECT_EQ(got[i].console_row, every[i].console_row) << t.what << ", step " << i;
            EXPECT_EQ(got[i].console_column, every[i].console_column) << t.what << ", step " << i;
            EXPECT_GE(every[i].writes, 1) << t.what << ", step " << i;
            EXPECT_EQ(got[i].writes, t.writes[i] ? every[i].writes : 0) << t.what << ", step " << i;
        }
    }
}

TEST(ConsoleStatusBox, ThrottledRefreshesEndOnTheScreenOfEveryRefresh) {
    // Texts that wait are dropped only where a later text covers them; a
    // shorter text (page 2 after line 1,200) first writes the one it follows,
    // whose tail stays where the text is not restored.
    std::vector<Step> steps = long_pages();
    // Colour changes where a page starts: the text that waited goes out in its own colour.
    for (Step& step : steps)
        if (step.lines == 0 && step.pages > 1) step.colour = step.pages == 2 ? "+rn" : "-";
    steps.push_back({3, 5});  // the last counts again
    struct Console {
        const char* what;
        int rows, columns;
    };
    const Console consoles[] = {
        {"80 x 25", 25, 80},
        {"48 columns", 25, 48},
    };
    const std::uint64_t clocks[] = {0, 1, 7, 50};  // ms between refreshes
    for (const Console& t : consoles) {
        const Moment every = run_to_close(t.rows, t.columns, steps, true, 0);
        for (std::uint64_t ms : clocks) {
            const Moment got = run_to_close(t.rows, t.columns, steps, false, ms);
            const std::string what = std::string(t.what) + ", " + std::to_string(ms) + " ms";
            EXPECT_EQ(screen_difference(got.screen, every.screen, t.columns), "") << what;
            EXPECT_EQ(got.row, every.row) << what;
            EXPECT_EQ(got.column, every.column) << what;
            EXPECT_EQ(got.pending_scroll, every.pending_scroll) << what;
            EXPECT_EQ(got.console_row, every.console_row) << what;
            EXPECT_EQ(got.console_column, every.console_column) << what;
            EXPECT_LE(got.writes, every.writes) << what;
            // The cursor follows every refresh, written or not.
            const std::vector<Moment> steps_got =
                run_steps(t.rows, t.columns, steps, false, ms, false);
            const std::vector<Moment> steps_every =
                run_steps(t.rows, t.columns, steps, true, ms, false);
            for (std::size_t i = 0; i < steps.size(); ++i) {
                EXPECT_EQ(steps_got[i].row, steps_every[i].row) << what << ", step " << i;
                EXPECT_EQ(steps_got[i].column, steps_every[i].column) << what << ", step " << i;
                EXPECT_EQ(steps_got[i].pending_scroll, steps_every[i].pending_scroll)
                    << what << ", step " << i;
            }
        }
    }
}

TEST(ConsoleStatusBox, WritesTheFirstCountsThenEveryFiftyMilliseconds) {
    // Line counts 0 to 259 of page 1, one a refresh.
    struct Case {
        std::uint64_t ms_per_refresh;
        int every;  // refreshes between writes; 0: only the first
    };
    const Case cases[] = {{0, 0}, {1, 50}, {25, 2}, {60, 1}};
    for (const Case& t : cases) {
        TempFolder dir;
        const TestClock clock(5);
        const config::SessionContext session = session_in(dir);
        console::Console c = open_screen(25, 80, 10, 1);
        console::open_status_box(c, session);
        for (int line = 0; line < 260; ++line) {
            const long before = console_writes();
            console::show_progress(c, 1, static_cast<std::int16_t>(line));
            const bool due = line == 0 || (t.every != 0 && line % t.every == 0);
            EXPECT_EQ(console_writes() - before, due ? 1 : 0)
                << t.ms_per_refresh << " ms, line " << line;
            if (due) {
                EXPECT_EQ(text(24, 36, 11),
                          console::progress_text(1, static_cast<std::int16_t>(line)));
            }
            clock.advance(t.ms_per_refresh);
        }
        const long before = console_writes();
        console::close_status_box(c, session);
        const bool last_written = t.every != 0 && 259 % t.every == 0;
        // The last counts, when they waited, and the three rows given back.
        EXPECT_EQ(console_writes() - before, (last_written ? 0 : 1) + 3)
            << t.ms_per_refresh << " ms";
        EXPECT_EQ(console::console_cursor_row(c), 10);
        EXPECT_EQ(console::console_cursor_column(c), 1);
    }
}

TEST(ConsoleStatusBox, ReadsTheClockLessOnlyWhileItStandsStill) {
    // Lines that come many to a tick of the clock: after a few reads that
    // find it where it was, it is read once in 16 lines. When it moves, the
    // write that is due comes within those 16 lines, and the clock is read at
    // every line again for as long as it moves between them.
    TempFolder dir;
    const TestClock clock(5);
    const config::SessionContext session = session_in(dir);
    console::Console c = open_screen(25, 80, 10, 1);
    console::open_status_box(c, session);
    for (int line = 0; line < 800; ++line)
        console::show_progress(c, 1, static_cast<std::int16_t>(line));
    EXPECT_LE(clock.reads(), 8 + 800 / 16);
    EXPECT_EQ(text(24, 36, 11), "    1 /   0");  // only the first counts written

    clock.advance(50);
    int written_at = -1;
    for (int line = 800; line < 816 && written_at < 0; ++line) {
        const long before = console_writes();
        console::show_progress(c, 1, static_cast<std::int16_t>(line));
        if (console_writes() != before) written_at = line;
    }
    ASSERT_GE(written_at, 800) << "no write within 16 lines of the clock's move";
    EXPECT_EQ(text(24, 36, 11), console::progress_text(1, static_cast<std::int16_t>(written_at)));

    const long reads_before = clock.reads();
    for (int line = written_at + 1; line <= written_at + 100; ++line) {
        clock.advance(1);
        console::show_progress(c, 1, static_cast<std::int16_t>(line));
    }
    EXPECT_GE(clock.reads() - reads_before, 99);  // the first may still find the clock where it was
    EXPECT_EQ(text(24, 36, 11),
              console::progress_text(1, static_cast<std::int16_t>(written_at + 100)));
    console::close_status_box(c, session);
}

TEST(ConsoleStatusBox, ProgressText) {
    struct Case {
        std::int16_t pages, lines;
        const char* want;
    };
    const Case cases[] = {
        {3, 12, "    3 /  12"},
        {3, 1234, "    3 / 1234"},
        {0, 0, "    0 /   0"},
        {-1, 0, "   -1 /   0"},
        {1, 12345, "    1 / 12345"},
        {-1234, -99, "-1234 / -99"},
        {-32768, -32768, "-32768 / -32768"},
    };
    for (const Case& t : cases) EXPECT_EQ(console::progress_text(t.pages, t.lines), t.want);
}

TEST(ConsoleStatusBox, OpenShowCloseLeavesTheScreenAsItWas) {
    TempFolder dir;
    const TestClock clock;  // moved 50 ms before each refresh: every one writes
    const config::SessionContext session = session_in(dir);
    console::Console c = open_screen(25, 80, 10, 1);
    paint_screen();
    const std::vector<platform::Cell> before = whole_screen();

    console::open_status_box(c, session);
    const std::string h = "\xC4";
    EXPECT_EQ(text(23, 34, 15), "\xDA" + h + "  PAG / LIN" + h + "\xBF");
    EXPECT_EQ(text(24, 34, 15), "\xB3" + std::string(13, ' ') + "\xB3");
    EXPECT_EQ(text(25, 34, 15), "\xC0" + std::string(13, '\xC4') + "\xD9");
    for (int row = 23; row <= 25; ++row)
        EXPECT_EQ(attributes(row, 34, 15), std::vector<std::uint16_t>(15, 0x70)) << row;
    EXPECT_EQ(c.colours.colour_index, 0);
    EXPECT_EQ(c.colours.colour_stack, "");

    console::show_progress(c, 1, 5);
    EXPECT_EQ(text(24, 35, 13), " " + std::string("    1 /   5") + " ");
    EXPECT_EQ(attributes(24, 36, 11), std::vector<std::uint16_t>(11, 0x0F));
    EXPECT_EQ(attributes(24, 47, 1)[0], 0x70);
    // The cursor stays in memory: the console saw one cell run and nothing else.
    EXPECT_EQ(screen_info().cursor_row, 9);
    EXPECT_EQ(screen_info().cursor_column, 0);

    clock.advance(50);
    console::show_progress(c, 3, 12345);  // 13 characters: the last one over the frame
    EXPECT_EQ(text(24, 36, 13), "    3 / 12345");
    clock.advance(50);
    console::show_progress(c, 1, 5);  // a shorter text leaves the tail standing
    EXPECT_EQ(text(24, 36, 13), "    1 /   545");

    console::close_status_box(c, session);
    EXPECT_TRUE(same_cells(whole_screen(), before));
    EXPECT_EQ(console::console_cursor_row(c), 10);
    EXPECT_EQ(console::console_cursor_column(c), 1);
    EXPECT_EQ(screen_info().cursor_row, 9);
    EXPECT_EQ(screen_info().cursor_column, 0);
    EXPECT_EQ(c.window.open_count, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.dir / "WinPush.tmp"));
}

// A console too small for the box, or one whose region cannot be read,
// keeps every cell and the cursor: nothing of the box is written, and there
// is no notice and no wait.
TEST(ConsoleStatusBox, WhereTheBoxCannotBeShownNothingIsWritten) {
    using platform::seam::Call;
    struct Case {
        const char* what;
        int rows, columns;
        platform::seam::Fault fault;
    };
    const Case cases[] = {
        {"24 rows", 24, 80, {}},
        {"47 columns", 25, 47, {}},
        {"one row", 1, 80, {}},
        {"the region cannot be read", 25, 80, {Call::console_read, 2}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        TempFolder dir;
        const TestClock clock(100);
        const config::SessionContext session = session_in(dir);
        console::Console c = open_screen(t.rows, t.columns, t.rows, 1);
        paint_screen();
        const std::vector<platform::Cell> before = whole_screen();
        platform::seam::set_fault(t.fault);
        console::open_status_box(c, session);
        platform::seam::clear_fault();
        console::show_progress(c, 2, 7);
        console::show_notice(c, session);
        console::close_status_box(c, session);
        console::console_flush(c);
        EXPECT_EQ(console_writes(), 0);
        EXPECT_EQ(platform::seam::call_count(Call::console_bell), 0);
        EXPECT_EQ(platform::monotonic_ms(), 100u) << "no wait";
        EXPECT_TRUE(same_cells(whole_screen(), before));
        EXPECT_EQ(screen_info().cursor_row, t.rows - 1);
        EXPECT_EQ(screen_info().cursor_column, 0);
        EXPECT_EQ(c.window.open_count, 0);
        EXPECT_FALSE(std::filesystem::exists(dir.dir / "WinPush.tmp"));
    }
}

// The notice of a report that was not printed: it takes the place of the
// counts in the colour of entry 4, the bell sounds once, and it stands for
// three seconds of the clock; then the screen comes back as it always does.
TEST(ConsoleStatusBox, NoticeStandsThreeSecondsInPlaceOfTheCounts) {
    TempFolder dir;
    const TestClock clock(1000);
    config::SessionContext session = session_in(dir);
    session.colours[4] = {14, 4};  // yellow on red, apart from the counts' white on black
    console::Console c = open_screen(25, 80, 10, 1);
    paint_screen();
    const std::vector<platform::Cell> before = whole_screen();
    console::open_status_box(c, session);
    console::show_progress(c, 2, 12345);  // a text over the frame
    clock.advance(10);
    console::show_progress(c, 3, 4);  // and one that waits
    const long long bells = platform::seam::call_count(platform::seam::Call::console_bell);

    console::show_notice(c, session);
    EXPECT_EQ(text(24, 34, 15), "\xB3  NO IMPR\xD4S  \xB3");
    EXPECT_EQ(attributes(24, 35, 13), std::vector<std::uint16_t>(13, 0x4E));
    EXPECT_EQ(attributes(24, 34, 1)[0], 0x70);
    EXPECT_EQ(platform::seam::call_count(platform::seam::Call::console_bell) - bells, 1);
    EXPECT_GE(platform::monotonic_ms(), 1010u + 3000u);
    EXPECT_LE(platform::monotonic_ms(), 1010u + 3000u + 50u);
    EXPECT_EQ(c.colours.colour_index, 0);

    console::close_status_box(c, session);
    EXPECT_TRUE(same_cells(whole_screen(), before));
    EXPECT_EQ(screen_info().cursor_row, 9);
    EXPECT_EQ(screen_info().cursor_column, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.dir / "WinPush.tmp"));
}
