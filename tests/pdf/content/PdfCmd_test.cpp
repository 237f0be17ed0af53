/*
 * Runs short content streams through PdfEngine::ParseCmds without a device and checks the command
 * list that comes out. Two tests hold the row table against the operator lookup and the range
 * predicates. The others go through Parse, which hands back the list, or through WriteBack, which
 * parses and then writes the commands in list order into one string. The expected strings
 * therefore fix both the order of the commands and the exact spacing of their operands.
 */
#include "pdf/content/engine/PdfCmd.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "pdf/content/engine/PdfCmdTable.h"
#include "pdf/content/engine/PdfEngine.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/ScopedLocale.h"
#include "tests/testing/Thrown.h"

namespace {

using varolis::testing::ThrownText;

// Parses content into a list without a device.
std::unique_ptr<PdfEngine::CmdList> Parse(PdfEngine& engine, const std::string& content) {
    std::unique_ptr<PdfEngine::CmdList> list;
    engine.ParseCmds(list, content, false);
    return list;
}

std::string WriteBack(const std::string& content) {
    PdfEngine engine;
    auto list = Parse(engine, content);
    std::ostringstream out;
    // Each command writes its own leading space and closing newline, so nothing is put between two
    // commands here.
    for (const auto& command : *list) command->Write(out);
    return out.str();
}

TEST(PdfCmdTable, EveryRowMakesItsClassWithItsTypeId) {
    PdfEngine engine;
    EXPECT_EQ(PdfCmdRows().size(), 71u);
    EXPECT_EQ(PdfEngine::GetOperatorCount(), 71u);
    std::set<std::int32_t> types;
    for (const PdfCmdRow& row : PdfCmdRows()) {
        std::unique_ptr<PdfCmd> command = row.make();
        ASSERT_TRUE(command) << row.text;
        EXPECT_EQ(command->GetType(), row.type) << row.text;
        EXPECT_EQ(PdfEngineFindOperator(row.text), row.make) << row.text;
        types.insert(row.type);
    }
    // 71 rows with 70 distinct ids mean that exactly two rows share a type id; a new row with an
    // id of its own raises both counts.
    EXPECT_EQ(types.size(), 70u);
    for (std::int32_t unused : {0, 4, 5, 68}) EXPECT_EQ(types.count(unused), 0u) << unused;
}

TEST(PdfCmdTable, RangeTestsFollowTheTypeIds) {
    PdfEngine engine;
    struct Case {
        const char* text;
        bool stateSetting;
        bool pathConstruction;
        bool paint;
        bool fillColor;
    };
    // g is both state setting and fill colour, while sc is state setting alone. Do and W fall into
    // none of the four ranges.
    const Case cases[] = {
        {"Tj", true, false, false, false}, {"c", false, true, false, false}, {"Do", false, false, false, false},
        {"sh", false, false, true, false}, {"g", true, false, false, true},  {"sc", true, false, false, false},
        {"W", false, false, false, false}, {"f*", false, false, true, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<PdfCmd> command = PdfEngineFindOperator(c.text)();
        EXPECT_EQ(command->IsStateSettingOp(), c.stateSetting) << c.text;
        EXPECT_EQ(command->IsPathConstructionOp(), c.pathConstruction) << c.text;
        EXPECT_EQ(command->IsPaintOp(), c.paint) << c.text;
        EXPECT_EQ(command->IsFillColorOp(), c.fillColor) << c.text;
    }
}

// Wrong counts and kinds throw the class's text before the command reaches the list.
TEST(PdfCmd, WrongOperandsThrowTheClassText) {
    struct Case {
        const char* content;
        const char* thrown;
    };
    // A wrong count throws the Init() text of the command's class. A right count with the wrong
    // kind, as in "/A w", throws from the operand's GetPdfUnit() instead. Operators between m and
    // the painting operator are checked too, and an unknown one there, xx, throws from
    // ParsePath().
    const Case cases[] = {
        {"w", "PdfCmd_w::Init()"},
        {"1 2 w", "PdfCmd_w::Init()"},
        {"/A w", "PdfDirectObj::GetPdfUnit()"},
        {"1 2 sc", "PdfCmd_sc::Init()"},
        {"1 2 3 4 5 6 scn", "PdfCmd_scn::Init()"},
        {"1 W*", "PdfCmd_W1::Init()"},
        {"1 f*", "PdfCmd_f1::Init()"},
        {"1 b*", "PdfCmd_b1::Init()"},
        {"1 B*", "PdfCmd_B1::Init()"},
        {"1 T*", "PdfCmd_T1::Init()"},
        {"1 2 (x) (y) \"", "PdfCmd_quote::Init()"},
        {"(a) (b) '", "PdfCmd_tick::Init()"},
        {"/A /B /C BDC", "PdfCmd_BDC::Init()"},
        {"Do", "PdfCmd_Do::Init() - #1"},
        {"1 BI", "PdfCmd_BI::Init()"},
        {"1 2 3 cm", "PdfCmd_cm::Init()"},
        {"1 m", "PdfCmd_m::Init()"},
        {"1 0 m 1 2 3 l S", "PdfCmd_l::Init()"},
        {"0 0 m 1 1 l /N S", "PdfCmd_S::Init()"},
        {"0 0 m 1 1 l xx S", "PdfEngine::ParsePath()"},
        {"/F1 (a) Tf", "PdfDirectObj::GetPdfUnit()"},
        {"1 2 3 sh", "PdfCmd_sh::Init()"},
    };
    for (const Case& c : cases) {
        PdfEngine engine;
        EXPECT_EQ(ThrownText([&] { Parse(engine, c.content); }), c.thrown) << c.content;
    }
}

TEST(PdfCmd, StrayOperandsAndAPathWithoutPaintingAreDropped) {
    PdfEngine engine;
    // EMC takes its place in the list despite the three numbers before it, whereas W* above throws
    // on a single one. The trailing 5 6 has no operator and yields no command.
    EXPECT_EQ(Parse(engine, "1 2 3 EMC 5 6")->size(), 1u);
    EXPECT_EQ(Parse(engine, "0 0 m 10 10 l")->size(), 0u);
    // m, l and S together make one command, not three.
    auto path = Parse(engine, "0 0 m 10 10 l S");
    ASSERT_EQ(path->size(), 1u);
    EXPECT_EQ(path->front()->GetType(), 66);
}

// Operands are written back as they were read: colours neither scaled nor wrapped, operators
// inside a path with their operands, text operators unscaled.
TEST(PdfCmd, WriteBackKeepsOperandsAsRead) {
    struct Case {
        const char* content;
        const char* written;
    };
    // Whole numbers gain ".0" but zero stays "0", and J, j and Tr write plain integers. 2.5 i
    // comes back as 3, 0.00002 is written without an exponent, and 1234567.8912 loses its last
    // digit. F is written as f, and the hex string <41 42> as the literal (AB).
    const Case cases[] = {
        {"0.5 g", " 0.5 g\n"},
        {"2 g 1.5 0 -0.5 rg", " 2.0 g\n 1.5 0 -0.5 rg\n"},
        {"0.1 0.2 0.3 0.4 K", " 0.1 0.2 0.3 0.4 K\n"},
        {"5 sc 128 0 0 0 1 scn", " 5.0 sc\n 128.0 0 0 0 1.0 scn\n"},
        {"/P1 scn 0.5 /P2 SCN", " /P1 scn\n 0.5 /P2 SCN\n"},
        {"/DeviceGray cs /CS0 CS", " /DeviceGray cs\n /CS0 CS\n"},
        {"0 0 m 10 10 l F", " 0 0 m\n 10.0 10.0 l\n f\n"},
        {"0 0 m 2 0 0 2 0 0 cm 3 w 10 10 l S", " 0 0 m\n 2.0 0 0 2.0 0 0 cm\n 3.0 w\n 10.0 10.0 l\n S\n"},
        {"+1 -.5 m 1 2 3 4 re W n", " 1.0 -0.5 m\n 1.0 2.0 3.0 4.0 re\n W\n n\n"},
        {"1 0 0 1 72 720 cm", " 1.0 0 0 1.0 72.0 720.0 cm\n"},
        {"[3 2] 0 d 2 J 0 j 2.5 i /GS1 gs", " [ 3.0 2.0] 0 d\n 2 J\n 0 j\n 3 i\n /GS1 gs\n"},
        {"-0.25 w 0.00002 w 1234567.8912 w", " -0.25 w\n 0.00002 w\n 1234567.891 w\n"},
        {"50 Tz -1.25 Tw 0.5 Tc 14 TL 2 Ts 3 Tr", " 50.0 Tz\n -1.25 Tw\n 0.5 Tc\n 14.0 TL\n 2.0 Ts\n 3 Tr\n"},
        {"BT /F1 12 Tf 100 700 Td (a\\(b) Tj ET", " BT\n /F1 12.0 Tf\n 100.0 700.0 Td\n (a\\(b) Tj\n ET\n"},
        {"2 0.5 (x) \"", " 2.0  0.5 (x) \"\n"},
        {"<41 42> Tj", " (AB) Tj\n"},
        {"/Span <</MCID 3>> BDC EMC 500 0 d0", " /Span <<\r\n /MCID 3\r\n >>\r\n BDC\n EMC\n 500.0 0 d0\n"},
        {"/Fm0 Do /Sh0 sh", " /Fm0 Do\n /Sh0 sh\n"},
        {"0 0 5 5 re /P0 cs 0.5 /P1 scn f", " 0 0 5.0 5.0 re\n /P0 cs\n 0.5 /P1 scn\n f\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(WriteBack(c.content), c.written) << c.content;
}

// A decimal comma in the locale changes no number written.
TEST(PdfCmd, NumbersAreWrittenWhateverTheLocale) {
    varolis::testing::ScopedLocale german("de_DE.UTF-8");
    // Without the German locale installed the numbers would be written with a point anyway, so the
    // test skips rather than pass for nothing.
    if (!german.IsSet()) GTEST_SKIP() << german.Missing();
    EXPECT_EQ(WriteBack("0.5 g 1.25 w 0 0 m 1.5 2.5 l S"), " 0.5 g\n 1.25 w\n 0 0 m\n 1.5 2.5 l\n S\n");
}

TEST(PdfCmd, InlineImageIsKeptAndWrittenBack) {
    // Two samples of 8 bits in one grey row need exactly the two data bytes. Neither is 00, which
    // would end the string literal early.
    const std::string written = WriteBack("BI /W 2 /H 1 /BPC 8 /CS /G ID \x01\x02 EI 1 g");
    EXPECT_NE(written.find(" BI"), std::string::npos);
    // The short key /W comes back as /Width.
    EXPECT_NE(written.find("/Width 2"), std::string::npos);
    EXPECT_NE(written.find(" ID \x01\x02 EI\n"), std::string::npos);
    // The g after EI shows that parsing goes on correctly behind the image data.
    EXPECT_NE(written.find(" 1.0 g\n"), std::string::npos);
    // The written form must be stable: parsing and writing it again changes nothing.
    EXPECT_EQ(WriteBack(written), written);
}

}  // namespace
