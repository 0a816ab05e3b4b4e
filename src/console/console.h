// The console vocabulary: the primitives through which every character
// reaches the screen (cursor, colour, writing with wrap and the pending
// scroll, reading cells), colours chosen by attribute letters, cursor
// placement in the active window and framed boxes. The rules live here, once,
// over the raw cell primitives of the platform layer.
//
// Layer: console, below printfile and beside hta (neither includes the
// other). It may include config, fsutil, text and platform.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/session.h"
#include "console/console_parts.h"
#include "platform/platform.h"

namespace console {

// What the run knows of the console: its sizes, the cursor as the system
// sees it, the current output colour. The cursor and the colour are kept in
// memory and reach the console when console_flush says so.
struct ScreenState {
    bool attached = false;                // the process has a console with cells, held in link
    platform::ConsoleLink link;           // the console, while attached
    platform::ConsoleModes caller_modes;  // the modes before the run, given back at its end
    int buffer_rows = 0, buffer_columns = 0;
    int window_rows = 0, window_columns = 0;
    int cursor_row = 1, cursor_column = 1;  // 1-based
    bool pending_scroll = false;            // a write ended in the buffer's last cell
    bool cursor_dirty = false;              // the console's cursor is not at cursor_row/column yet
    std::uint16_t attribute = 7;            // current output colour: background * 16 + foreground
    bool attribute_dirty = false;
    std::u16string oem_units;         // each OEM byte as UTF-16; empty for a multi-byte code page
    std::vector<platform::Cell> run;  // the cells of one write, kept for the next one
};

// The colour index last applied by set_colour and the stack of earlier ones.
struct ColourState {
    std::int16_t colour_index = 0;
    std::string colour_stack;  // one byte per pushed index, top last
};

struct Console {
    ScreenState screen;
    ColourState colours;
    ActiveWindow window;
    bool status_box_shown = false;  // the status box is on the screen
    ProgressMemo progress;
    std::vector<SavedWindow> saved;  // the pushes of this run not yet popped, innermost last
};

// A 1-based cell position.
struct CellPosition {
    int row = 0, column = 0;
};

struct WindowSize {
    std::int16_t rows = 0, columns = 0;
};

// ---- Primitives --------------------------------------------------------------

// Takes the process's console for the run: reads its sizes and cursor, and
// sets processed output and wrap on and every input mode off, where the
// caller's modes could be read; Ctrl+C, Ctrl+Break and close cannot end the
// process from now on. Without a console with cells the run shows nothing.
void console_open(Console& console);
// Ends the run's use of the console: puts the remembered cursor and colour on
// it and gives the caller back the console modes it had before console_open.
void console_close(Console& console);
// Puts the remembered cursor and colour on the console; what could not be put
// stays to be put by the next flush.
void console_flush(Console& console);
// Moves the cursor; a coordinate off the buffer keeps that coordinate.
void console_place_cursor(Console& console, int row, int column);
// Sets the output colour; a value outside 0-15 keeps that component.
void console_set_colour(Console& console, int foreground, int background);
// Writes OEM text at the cursor, wrapping at the row's end, scrolling at the buffer's end.
void console_write(Console& console, std::string_view text);
// Reads count cells of one row from (row, column) in one call into cells;
// cells off the buffer read as blanks in colour 7. False when the console
// could not give them.
bool console_read_row(Console& console, int row, int column, int count,
                      std::vector<platform::Cell>& cells);
// Writes cells at (row, column) of one row as they are, clipped to the buffer,
// without moving the cursor or touching the current colour; a write that
// fails is made once more.
void console_put_row(Console& console, int row, int column,
                     const std::vector<platform::Cell>& cells);
// Sounds the console's bell once.
void console_bell(Console& console);
// The cursor's 1-based row.
int console_cursor_row(const Console& console);
// The cursor's 1-based column.
int console_cursor_column(const Console& console);
// Height and width of the visible console window.
WindowSize console_window_size(const Console& console);

// ---- Colours, placement, frames -------------------------------------------

// Applies a colour chosen by attribute letters: "+" push, "-" pop, "U", "R", "N".
void set_colour(Console& console, const config::ColourTable& colours,
                const std::string& attributes);
// True when every byte of text equals code, or text is empty.
bool is_all_one_char(const std::string& text, int code);
// The cell that locate_in_window aims at (it may lie off the buffer).
CellPosition window_cell(const Console& console, int row_offset, int column_offset);
// Places the cursor relative to the active window, or absolutely without one.
void locate_in_window(Console& console, int row_offset, int column_offset);
// Height of the visible console window.
std::int16_t console_rows(const Console& console);
// Width of the visible console window.
std::int16_t console_columns(const Console& console);
// Draws a frame (0 blank, 1 single, 2 double line) on the active window's border.
void draw_frame(Console& console, int style);

}  // namespace console
