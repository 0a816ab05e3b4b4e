// Closing the document: the footer, and the file closed.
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

}  // namespace
