#include "support/core/V5R_Exception.h"

#include <gtest/gtest.h>

TEST(V5R_EXCEPTION, CarriesItsTextThroughCopiesAndBaseCatches) {
    try {
        V5R_EXCEPTION original("PdfDocument::Init()");
        V5R_EXCEPTION copy(original);
        throw copy;
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "PdfDocument::Init()");
    }
}

TEST(V5R_EXCEPTION, InterruptIsCaughtAsTheProgramException) {
    EXPECT_THROW(throw v5r::V5R_INTERRUPT_EXCEPTION("stopped"), V5R_EXCEPTION);
    EXPECT_THROW(throw v5r::AbortException(), std::exception);
    v5r::SubtaskFailedException failed("index export failed");
    EXPECT_STREQ(failed.what(), "index export failed");
}
