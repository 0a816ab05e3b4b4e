// Aids for the document tests: a document opened into a fresh scratch folder
// of the test toolkit, its body as buffered so far, and the file read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/run_options.h"
#include "config/session.h"
#include "hta/document_internal.h"
#include "support/files.h"

namespace htatest {

// A document of the run with its session and options, whose path lies in a
// temporary folder.
struct DocumentFixture : testing::Test {
    zaltest::TempFolder folder{"zalprint-hta"};
    config::SessionContext session;
    config::RunOptions options;
    hta::HtaDocument document;
    std::size_t header_size = 0;

    DocumentFixture() {
        session.title = "  Factures ";
        session.operator_name = "Anna";
        options.show_document = false;
        options.output_dir = folder.path();  // where a taken name is drawn again
        document.path = folder.suite_path("AB12CD34.hta");
    }
    ~DocumentFixture() override { hta::document_close_file(document); }

    // Opens the document as a DEVICE line does and notes where the body starts;
    // the file of an earlier open goes first, so that the name is free again.
    void open() {
        std::error_code ignored;
        std::filesystem::remove(folder.dir / "AB12CD34.hta", ignored);
        hta::open_document(document, session, options);
        header_size = hta::buffered_bytes(document).size();
    }
    // The body buffered since open(); nothing is flushed for small documents.
    std::string body() const {
        return std::string(hta::buffered_bytes(document).substr(header_size));
    }
    // The document file as it is on disk.
    std::string file_bytes() const { return zaltest::read_bytes(folder.dir / "AB12CD34.hta"); }
};

}  // namespace htatest
