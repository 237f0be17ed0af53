// The window's title names the book it shows.
#include <gtest/gtest.h>

#include "tests/ui/app/SampleFrame.h"
#include "ui/app/KvFrame.h"

namespace varolis::testing {
namespace {

class WindowTitle : public YellowPagesFrame {};

TEST_F(WindowTitle, IsTheNameOfTheBookShown) {
    EXPECT_EQ(frame->GetTitle().utf8_string(), "Harbour City Yellow Pages");
}

}  // namespace
}  // namespace varolis::testing
