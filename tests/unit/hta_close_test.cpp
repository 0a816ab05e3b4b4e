// Closing the document: the footer, the file closed, and a document that is
// not whole deleted only when this run made it.
#include <gtest/gtest.h>

#include <string>

#include "hta/document_internal.h"
#include "hta_test_support.h"
#include "platform/platform_internal.h"
#include "support/files.h"
#include "support/suite.h"

namespace {

const std::string& footer = zaltest::document_footer;

using HtaClose = htatest::DocumentFixture;

TEST_F(HtaClose, WritesExactlyTheFooterAndEveryLineEndsWithCrLf) {
    open();
    hta::start_page(document);
    hta::apply_style_commands(document, "EBUI");
    std::string text = "TOTAL";
    hta::write_text_line(document, 5, text, 0);
    hta::close_document(document);
    EXPECT_EQ(document.file, platform::no_file);
    std::string bytes = file_bytes();
    ASSERT_GE(bytes.size(), footer.size());
    EXPECT_EQ(bytes.substr(bytes.size() - footer.size() - 9), "    TOTAL" + footer);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bool bare_lf = bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r');
        bool bare_cr = bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n');
        EXPECT_FALSE(bare_lf || bare_cr) << "at byte " << i;
    }
}

// Another run took the drawn name, and the name drawn again cannot be
// created: the document is not whole, and the path still names the other
// run's report, which must stay as it is.
TEST_F(HtaClose, AnotherRunsReportAtTheDrawnNameIsNeverDeleted) {
    zaltest::write_bytes(folder.dir / "AB12CD34.hta", "another run's report");
    // The first creation finds the name taken; the second, of a new name, fails.
    platform::seam::set_fault({platform::seam::Call::open, 2});
    hta::open_document(document, session, options);
    platform::seam::clear_fault();
    hta::start_page(document);
    hta::close_document(document);
    EXPECT_FALSE(hta::document_is_whole(document));
    EXPECT_EQ(document.path, folder.suite_path("AB12CD34.hta"));
    EXPECT_EQ(file_bytes(), "another run's report");
    EXPECT_EQ(zaltest::entry_names(folder.dir), std::set<std::string>{"AB12CD34.hta"});
}

}  // namespace
