#include "pdf/content/PdfDevice.h"
#include "tests/testing/NullDevice.h"

#include <gtest/gtest.h>

#include <memory>

#include "pdf/content/PdfPage.h"

namespace {

using varolis::testing::NullDevice;

TEST(PdfDevice, CountsWarningsPerPage) {
    NullDevice device;
    EXPECT_EQ(device.IsAborted(), 0);
    EXPECT_EQ(device.GetWarnings(), 0);
    device.LogMessage("PdfCmd_Do::Render() - Missing xobject: /Im1");
    device.LogMessage("PdfCmd_Do::Render() - Missing xobject: /Im1");
    device.LogMessage("other");
    device.LogMessage(nullptr);
    EXPECT_EQ(device.GetMessageCount("PdfCmd_Do::Render() - Missing xobject: /Im1"), 2);
    EXPECT_EQ(device.GetMessageCount("other"), 1);
    EXPECT_EQ(device.GetDistinctMessageCount(), 2u);
    device.BeginPage();
    EXPECT_EQ(device.GetDistinctMessageCount(), 0u);
    EXPECT_EQ(device.GetMessageCount("other"), 0);
}

// A device is on one page's list at a time; clearing the page or deleting the device takes
// it off.
TEST(PdfDevice, AttachesToOnePageAtATime) {
    PdfDirectObj first("<< /MediaBox [0 0 10 10] /Contents [] >>");
    PdfDirectObj second("<< /MediaBox [0 0 10 10] /Contents [] >>");
    PdfPage one;
    PdfPage two;
    one.Init(PdfPage::Form::kStore, nullptr, &first, 0);
    two.Init(PdfPage::Form::kStore, nullptr, &second, 1);
    NullDevice device;
    device.AttachPage(&one);
    EXPECT_EQ(one.GetDeviceCount(), 1u);
    device.AttachPage(&two);
    EXPECT_EQ(one.GetDeviceCount(), 0u);
    EXPECT_EQ(two.GetDeviceCount(), 1u);
    EXPECT_EQ(device.GetPage(), &two);
    two.Clear();
    EXPECT_EQ(two.GetDeviceCount(), 0u);
    EXPECT_EQ(device.GetPage(), nullptr);
    {
        NullDevice shortLived;
        shortLived.AttachPage(&one);
        EXPECT_EQ(one.GetDeviceCount(), 1u);
    }
    EXPECT_EQ(one.GetDeviceCount(), 0u);
}

}  // namespace
