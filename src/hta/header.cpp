// The document's name, creation, header and footer, and the number-to-text
// rule of the header.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "config/run_options.h"
#include "fsutil/files.h"
#include "hta/charset.h"
#include "hta/document_internal.h"

namespace hta {
namespace {

// The fixed header text between the computed lines, one "\n" per line end,
// each block named by what it holds.
// The application's settings and the first META lines.
constexpr const char application_and_meta[] = R"x(<HTML XMLNS:IE>

<HEAD>
  <HTA:APPLICATION
    APPLICATIONNAME='ZalWin' BORDER='none' BORDERSTYLE='none'
    CAPTION='no' CONTEXTMENU='no' ICON='printer.ico' ID='ZW'
    INNERBORDER='no' MAXIMIZEBUTTON='no' MINIMIZEBUTTON='no'
    NAVIGABLE='no' SCROLL='hidden' SCROLLFLAT='no'
    SELECTION='no' SYSMENU='no' SHOWINTASKBAR='no'
    SINGLEINSTANCE='no' WINDOWSTATE='minimize' VERSION='1.0' />
  <META HTTP-EQUIV='content-type' CONTENT='text/html; charset=UTF-8'>
  <META NAME='resource-type' CONTENT='document'>
)x";
// The first style sheet, up to the body's font: the page and the body.
constexpr const char common_styles_to_font[] = R"x(  <STYLE TYPE='text/css'>
    BODY, TABLE {
      font-family:           helvetica;
      font-size:             10pt;
      margin-top:            0.2in;
      margin-right:          0.2in;
      text-indent:           0in;
      text-align:            left;
    }
    PRE {
      font-family:           'lucida console',sans-serif;
)x";
// The rest of the first style sheet, the screen's, and the print sheet up to
// its left margin.
constexpr const char screen_styles_to_margin[] = R"x(      white-space:           pre;
    }
    .pagestyle {
      width:  8.5in;
      height: 11in;
      margin: 0in;
      background: white;
      border: 0 solid white;
    }
  </STYLE>
  <STYLE TYPE='text/css' MEDIA='screen'>
    BODY, TABLE {
      color:                 #000000;
      background:            #ffffff;
      margin-left:           0in;
    }
    PRE {
      line-height:           10pt;
    }
    .pica {
      font-size:             12pt;
    }
    .elit {
      font-size:             10pt;
    }
    .comp {
      font-size:             7.2pt;
    }
    .salt {
      background:            #e0e0e0;
    }
  </STYLE>
  <STYLE TYPE='text/css' MEDIA='print'>
    @page {
      size:                    8.5in 11in;
    }
    BODY, TABLE {
      color:                 #000000;
      background:            #ffffff;
)x";
// Between the print margin and the pica size.
constexpr const char print_styles_to_pica[] = R"x(    }
    PRE {
      line-height:           12pt;
    }
    .pica {
)x";
// Between the pica and the elite size.
constexpr const char print_styles_to_elite[] = R"x(    }
    .elit {
)x";
// Between the elite and the condensed size.
constexpr const char print_styles_to_condensed[] = R"x(    }
    .comp {
)x";
// The end of the print sheet: the page separator's break.
constexpr const char print_styles_end[] = R"x(    }
    .salt {
      page-break-after:      always;
      visibility:            hidden;
    }
  </STYLE>
)x";
// After the title: the page-setup script, which says what it does in its
// own comment for whoever opens the document, and the opening of the body.
// Every step runs whatever the one before did: without WScript.Shell, or when
// print() fails, the window still closes, and RERADA, waiting for it, returns.
constexpr const char script_to_body[] = R"x(  <SCRIPT>
    // While printing, the page header, footer and margins are cleared; then
    // each value is put back as it was, and a value that was absent is deleted.
    var PageSetup = 'HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\PageSetup\\';
    var Names = ['footer', 'header', 'margin_bottom', 'margin_left', 'margin_right', 'margin_top'];
    var Cleared = ['', '', '0', '0', '0', '0'];
    var Saved = [];  // the values before printing; null where a value was absent
    var WSHShell = null;
    try { WSHShell = new ActiveXObject('WScript.Shell'); } catch (e) {}
    function ClearHeader() {
      for (var i = 0; i < Names.length; i++) {
        try { Saved[i] = WSHShell.RegRead(PageSetup + Names[i]); } catch (e) { Saved[i] = null; }
        try { WSHShell.RegWrite(PageSetup + Names[i], Cleared[i]); } catch (e) {}
      }
    }
    function ResetHeader() {
      for (var i = 0; i < Names.length; i++) {
        try {
          if (Saved[i] === null) WSHShell.RegDelete(PageSetup + Names[i]);
          else WSHShell.RegWrite(PageSetup + Names[i], Saved[i]);
        } catch (e) {}
      }
    }
  </SCRIPT>
  <SCRIPT>
    window.onload = function () {
      try { ClearHeader(); } catch (e) {}
      try { window.print(); } catch (e) {}
      try { ResetHeader(); } catch (e) {}
      window.close();
    };
  </SCRIPT>
</HEAD>

<BODY><PRE>
)x";

// Appends a block of fixed lines with every "\n" written as CR LF.
void append_block(std::string& out, const char* block) {
    for (const char* p = block; *p; ++p) {
        if (*p == '\n') {
            out += "\r\n";
        } else {
            out += *p;
        }
    }
}

// Appends one line: its parts in order, then CR LF.
void append_line(std::string& out, std::initializer_list<std::string> parts) {
    for (const std::string& part : parts) out += part;
    out += "\r\n";
}

// OEM text as it stands in a header value: UTF-8 with the markup characters escaped.
std::string header_value(const std::string& oem_text) {
    std::string out;
    append_converted_escaped(out, oem_text);
    return out;
}

// A number of at least two digits, zero-padded.
std::string two_digits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// The description content: " YYYY/MM/DD hh:mm:ss GMT".
std::string date_text(const platform::UtcDateTime& now) {
    char year[16];
    std::snprintf(year, sizeof year, "%04d", now.year);
    return std::string(" ") + year + "/" + two_digits(now.month) + "/" + two_digits(now.day) + " " +
           two_digits(now.hour) + ":" + two_digits(now.minute) + ":" + two_digits(now.second) +
           " GMT";
}

}  // namespace

std::string number_to_text(double value) {
    if (!std::isfinite(value) || value == 0) return " 0";
    std::string sign = value < 0 ? "-" : " ";
    // The exact decimal expansion: a double has at most 767 significant digits.
    char exact[820];
    std::to_chars_result r = std::to_chars(exact, exact + sizeof exact, std::fabs(value),
                                           std::chars_format::scientific, 800);
    std::string text(exact, r.ptr);
    std::size_t e = text.find('e');
    int exponent = std::atoi(text.c_str() + e + 1);
    std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
    digits.resize(16, '0');
    int sixteenth = digits[15] - '0';
    digits.resize(15);
    bool up = sixteenth > 5 || (sixteenth == 5 && (digits[14] - '0') % 2 == 1);
    if (up) {
        int i = 14;
        while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
            digits[static_cast<std::size_t>(i--)] = '0';
        if (i >= 0) {
            ++digits[static_cast<std::size_t>(i)];
        } else {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    // The first digit stands for 10^exponent.
    std::string number;
    if (exponent < 0) {
        number = "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        std::size_t whole = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            number = digits + std::string(whole - digits.size(), '0');
        } else {
            number = digits.substr(0, whole) + "." + digits.substr(whole);
        }
    }
    return sign + number;
}

double print_font_size(double margin, int characters) { return (8 - margin) / characters * 114; }

std::string header_text(const HtaDocument& document, const config::SessionContext& session,
                        const config::RunOptions& options, const platform::UtcDateTime& now) {
    std::string out;
    out.reserve(8192);
    append_block(out, application_and_meta);
    append_line(out, {"  <META NAME='generator' CONTENT='", generator_text, "'>"});
    append_line(out, {"  <META NAME='copyright' CONTENT='", copyright_text, "'>"});
    append_line(out,
                {"  <META NAME='author' CONTENT='", header_value(session.operator_name), "'>"});
    append_line(out, {"  <META NAME='description' CONTENT='", date_text(now), "'>"});
    if (!options.keywords.empty())
        append_line(out,
                    {"  <META NAME='keywords' CONTENT='", header_value(options.keywords), "'>"});
    append_block(out, common_styles_to_font);
    append_line(out, {"      font-size:            ", number_to_text(document.pitch), "pt;"});
    append_block(out, screen_styles_to_margin);
    append_line(out, {"      margin-left:          ", number_to_text(document.margin), "in;"});
    append_block(out, print_styles_to_pica);
    append_line(out, {"      font-size:             ",
                      number_to_text(print_font_size(document.margin, 80)), "pt;"});
    append_block(out, print_styles_to_elite);
    append_line(out, {"      font-size:             ",
                      number_to_text(print_font_size(document.margin, 96)), "pt;"});
    append_block(out, print_styles_to_condensed);
    append_line(out, {"      font-size:             ",
                      number_to_text(print_font_size(document.margin, 136)), "pt;"});
    append_block(out, print_styles_end);
    append_line(out, {"  <TITLE>", header_value(session.title), "</TITLE>"});
    append_block(out, script_to_body);
    return out;
}

// The document's name: no prefix, the extension hta, in the output directory.
constexpr const char* document_prefix = "";
constexpr const char* document_extension = "hta";

void name_document(HtaDocument& document, const config::RunOptions& options) {
    document.path =
        fsutil::make_unique_name(options.output_dir, document_prefix, document_extension);
}

// A later DEVICE line would truncate the report written so far: only the
// first call of a run does anything. The file is made only where no file is:
// a run that drew the same name in the same clock tick must not cut this
// run's document, nor this run theirs.
void open_document(HtaDocument& document, const config::SessionContext& session,
                   const config::RunOptions& options) {
    if (document.opened) return;
    document.opened = true;
    document.margin = 0.5;
    document.pitch = 10;
    document.page_count = 0;
    document.file = fsutil::create_unique_file(document.path, options.output_dir, document_prefix,
                                               document_extension);
    document.created = document.file != platform::no_file;
    if (!document.created) document.damaged = true;
    document_write(document, header_text(document, session, options, platform::utc_now()));
}

void mark_document_damaged(HtaDocument& document) { document.damaged = true; }

// A damaged document would print itself cut, or not at all (an empty one has
// no script to close its window, and RERADA would wait on it for ever),
// whenever anybody opened it: it is deleted, and when that fails nothing more
// is tried.
void close_document(HtaDocument& document) {
    document_write(document, "</PRE></BODY>\r\n\r\n</HTML>\r\n");
    document_close_file(document);
    if (document.damaged && document.created) platform::delete_file(document.path);
}

// A path that names no file of this run may by then name another run's
// report: only a document this run created is whole.
bool document_is_whole(const HtaDocument& document) {
    return document.created && !document.damaged;
}

}  // namespace hta
