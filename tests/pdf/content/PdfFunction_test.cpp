// Functions of types 0, 2 and 3 against hand-computed values, the pass-through kinds, and
// function objects that are malformed, oversized or contain themselves.

#include "pdf/content/engine/PdfFunction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/content/engine/PdfDevice.h"
#include "tests/testing/NullDevice.h"
#include "pdf/document/PdfDirectObj.h"
#include "tests/pdf/document/OpenedFixture.h"
#include "tests/testing/Thrown.h"

namespace {

using varolis::testing::ThrownText;

// A device with warnings switched on, so that a test can count the messages a function sends. The
// other tests pass a null device to Init and look only at results or thrown text.
class WarningDevice : public varolis::testing::NullDevice {
public:
    WarningDevice() { SetWarnings(1); }
};

// Parses the text, reads it as a function and runs it once. A false answer from Init is recorded
// as a failure but does not stop the run. The outputs start empty, so their count as well as their
// values comes from Execute.
std::vector<double> Evaluate(const std::string& text, std::vector<double> inputs) {
    PdfDirectObj object(text);
    PdfFunction function;
    EXPECT_TRUE(function.Init(nullptr, &object));
    std::vector<double> outputs;
    function.Execute(inputs, outputs);
    return outputs;
}

// A sampled function's stream with the given sample bytes.
std::string Sampled(const std::string& entries, const std::string& bytes) {
    // /Length is taken from the byte count, not from a terminator, so samples may contain zero
    // bytes. The entries must not bring a /FunctionType or /Length of their own.
    return "<< /FunctionType 0 " + entries + " /Length " + std::to_string(bytes.size()) +
           " >> stream\n" + bytes + "\nendstream";
}

// One evaluation: the function's source text, its inputs and the outputs worked out by hand. The
// size of the expected list matters too, as the number of outputs must match it.
struct Case {
    const char* name;
    std::string function;
    std::vector<double> inputs;
    std::vector<double> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class PdfFunctionValues : public ::testing::TestWithParam<Case> {};

TEST_P(PdfFunctionValues, EvaluatesToHandComputedOutputs) {
    const Case& c = GetParam();
    const std::vector<double> outputs = Evaluate(c.function, c.inputs);
    // This has to be an assertion that ends the test: the loop below indexes the expected values
    // by the output count and would run past their end if there were more outputs.
    ASSERT_EQ(outputs.size(), c.expected.size());
    for (std::size_t i = 0; i < outputs.size(); ++i)
        EXPECT_NEAR(outputs[i], c.expected[i], 1e-9) << i;
}

// Type 2 gives C0 + x^N × (C1 - C0) for each output: 0.5 gives 0.5, 0, 0. Input 2 is expected to
// give 2, so the input is not clipped to /Domain here.
const std::string kRedRamp = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 0 0] /N 1 >>";
const std::string kSquare = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 0 0] /N 2 >>";
// The exponent is rounded to a whole number before use: 1.6 becomes 2, and 0.5 gives 0.25, where
// the real power would give about 0.33.
const std::string kRealExponent = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1.6 >>";
// Without /C0 and /C1 the function has one output running from 0 to 1, so with N 1 it returns its
// input.
const std::string kDefaults = "<< /FunctionType 2 /Domain [0 1] /N 1 >>";
// Each half of the domain is mapped onto 0 to 1 for its own function. Input 0.75 lies halfway
// through the second half, becomes 0.5 and gives 10 + 0.5 × 10 = 15. The bound 0.5 itself belongs
// to the second half and gives 10. Unlike type 2 alone, inputs outside the domain are clipped: -1
// gives 0 and 2 gives 20.
const std::string kStitched =
    "<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions ["
    "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> "
    "<< /FunctionType 2 /Domain [0 1] /C0 [10] /C1 [20] /N 1 >>] >>";
// With identities as parts, the output is the encoded input itself: 0.75 becomes (0.75 - 0.5) /
// 0.5 = 0.5.
const std::string kStitchedIdentities =
    "<< /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] /Functions [/Identity "
    "/Identity] >>";
// The length 2 is passed explicitly because the string would otherwise end at its first byte,
// which is zero.
const std::string kOneInput =
    Sampled("/Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8", std::string("\x00\xff", 2));
// Samples, first input fastest: (0,0)=0 (1,0)=255 (0,1)=100 (1,1)=200.
const std::string kTwoInputs =
    Sampled("/Domain [0 1 0 1] /Range [0 1] /Size [2 2] /BitsPerSample 8",
            std::string("\x00\xff\x64\xc8", 4));
// Two outputs per table entry, stored side by side: entry 0 holds 0 and 65535, entry 1 holds 65535
// and 0. A quarter of the way between them lies 0.25 and 0.75.
const std::string kSixteenBits =
    Sampled("/Domain [0 1] /Range [0 1 0 1] /Size [2] /BitsPerSample 16",
            std::string("\x00\x00\xff\xff\xff\xff\x00\x00", 8));
// Four-bit samples 0, 15, 5 packed into two bytes; /Decode stretches them onto 0 to 30.
const std::string kFourBits =
    Sampled("/Domain [0 2] /Range [0 30] /Decode [0 30] /Size [3] /BitsPerSample 4",
            std::string("\x0f\x50", 2));
// /Encode reverses the table: input 0 reads the last sample.
const std::string kReversed =
    Sampled("/Domain [0 1] /Range [0 1] /Encode [1 0] /Size [2] /BitsPerSample 8",
            std::string("\x00\xff", 2));

// With two inputs only the first is interpolated; the second picks a row and is rounded down. So
// (0.5, 0.5) reads row 0 and gives 127.5 / 255 = 0.5, while (0.5, 1) reads row 1 and gives 150 /
// 255. In the four-bit case, 1.5 falls between samples 15 and 5, giving 10, which /Decode turns
// into 10 / 15 × 30 = 20. The names become part of the test names, so they must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Types, PdfFunctionValues,
    ::testing::Values(Case{"ExponentialHalf", kRedRamp, {0.5}, {0.5, 0, 0}},
                      Case{"ExponentialSquare", kSquare, {0.5}, {0.25, 0, 0}},
                      Case{"ExponentialAtZeroIsC0", kSquare, {0}, {0, 0, 0}},
                      Case{"ExponentialAtOneIsC1", kSquare, {1}, {1, 0, 0}},
                      Case{"ExponentialNotClipped", kRedRamp, {2}, {2, 0, 0}},
                      Case{"RealExponentRounded", kRealExponent, {0.5}, {0.25}},
                      Case{"DefaultC0C1AtZero", kDefaults, {0}, {0}},
                      Case{"DefaultC0C1Between", kDefaults, {0.3}, {0.3}},
                      Case{"DefaultC0C1AtOne", kDefaults, {1}, {1}},
                      Case{"StitchFirstSegment", kStitched, {0.25}, {0.5}},
                      Case{"StitchBoundGoesToNext", kStitched, {0.5}, {10}},
                      Case{"StitchSecondSegment", kStitched, {0.75}, {15}},
                      Case{"StitchBelowDomain", kStitched, {-1}, {0}},
                      Case{"StitchAboveDomain", kStitched, {2}, {20}},
                      Case{"IdentityGivesItsInput", "/Identity", {0.3}, {0.3}},
                      Case{"StitchOfIdentities", kStitchedIdentities, {0.75}, {0.5}},
                      Case{"SampledInterpolated", kOneInput, {0.5}, {0.5}},
                      Case{"SampledClippedToDomain", kOneInput, {7}, {1}},
                      Case{"SampledTwoInputsLowerRow", kTwoInputs, {0.5, 0.5}, {0.5}},
                      Case{"SampledTwoInputsUpperRow", kTwoInputs, {0.5, 1}, {150.0 / 255}},
                      Case{"SampledMissingInputIsZero", kTwoInputs, {1}, {1}},
                      Case{"SampledSixteenBits", kSixteenBits, {0.25}, {0.25, 0.75}},
                      Case{"SampledFourBitsDecoded", kFourBits, {1.5}, {20}},
                      Case{"SampledEncodeReversed", kReversed, {0}, {1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PdfFunction, IdentityIsPassThroughWithOneInputAndOutput) {
    PdfDirectObj name("/Identity");
    PdfFunction function;
    ASSERT_TRUE(function.Init(nullptr, &name));
    EXPECT_TRUE(function.IsPassThrough());
    EXPECT_EQ(function.GetInputCount(), 1);
    EXPECT_EQ(function.GetOutputCount(), 1);
    // Any name but /Identity would be no function; this one is refused by an exception, not by a
    // false answer. A fresh function object is used for it.
    PdfDirectObj other("/Other");
    EXPECT_EQ(ThrownText([&] { PdfFunction().Init(nullptr, &other); }), "PdfFunction::Init()");
}

TEST(PdfFunction, UnsupportedTypeWarnsAndPassesThrough) {
    // Declared before the function, so it outlives it: Execute takes no device, yet its warning is
    // expected to reach the one given to Init.
    WarningDevice device;
    PdfDirectObj calculator(
        "<< /FunctionType 4 /Domain [0 1] /Range [0 1] /Length 5 >> stream\n{ 1 }\nendstream");
    PdfFunction function;
    ASSERT_TRUE(function.Init(&device, &calculator));
    EXPECT_TRUE(function.IsPassThrough());
    // The list starts with a value in it to show that Execute empties it and does not merely leave
    // it untouched.
    std::vector<double> outputs{9};
    function.Execute({0.5}, outputs);
    EXPECT_TRUE(outputs.empty());
    // Init and Execute each warn once, with their own text, so the two counts are kept apart.
    EXPECT_EQ(device.GetMessageCount(
                  "PdfFunction::Init() - Unsupported type 4 function may cause color problems"),
              1);
    EXPECT_EQ(device.GetMessageCount(
                  "PdfFunction::Execute() - Unsupported type 4 function may cause color problems"),
              1);
}

// One malformed function and the complete text of the exception expected for it; the text is
// compared whole, so a case refused for another reason fails.
struct Bad {
    const char* name;
    std::string function;
    const char* error;
};

void PrintTo(const Bad& c, std::ostream* out) { *out << c.name; }

class PdfFunctionRefused : public ::testing::TestWithParam<Bad> {};

// Every array the evaluation indexes is checked against what it needs when the function is
// read, and sample tables are sized in checked arithmetic: none of these reads outside an
// array or allocates what the file asks for.
TEST_P(PdfFunctionRefused, ThrowsWithReason) {
    // Parsed outside the lambda, so that an exception from the parser cannot pass for one from
    // Init.
    PdfDirectObj object(GetParam().function);
    PdfFunction function;
    EXPECT_EQ(ThrownText([&] { function.Init(nullptr, &object); }), GetParam().error);
}

// HugeTable asks for 65536³ entries of four 32-bit values, 2^52 bytes; a 32-bit product of the
// sizes would wrap to 0. SamplesShorterThanTable needs 200 × 2 = 400 bytes and has 2. /Encode
// needs two numbers per input and /Decode two per output. In a stitching function, /Bounds needs
// one number fewer than there are functions and /Encode two for each, so the empty /Bounds of
// StitchWithoutDomain is correct for its single function.
INSTANTIATE_TEST_SUITE_P(
    Faults, PdfFunctionRefused,
    ::testing::Values(
        Bad{"SampledWithoutDomain", Sampled("/Range [0 1] /Size [2] /BitsPerSample 8", "ab"),
            "PdfFunction::Init() - no /Domain"},
        Bad{"SampledWithoutRange", Sampled("/Domain [0 1] /Size [2] /BitsPerSample 8", "ab"),
            "PdfFunction::Init() - no /Range"},
        Bad{"SizeShorterThanDomain",
            Sampled("/Domain [0 1 0 1] /Range [0 1] /Size [2] /BitsPerSample 8", "abcd"),
            "PdfFunction::Init() - /Size is too short"},
        Bad{"ZeroSize", Sampled("/Domain [0 1] /Range [0 1] /Size [0] /BitsPerSample 8", "ab"),
            "PdfFunction::Init() - bad /Size"},
        Bad{"HugeTable",
            Sampled("/Domain [0 1 0 1 0 1] /Range [0 1 0 1 0 1 0 1] /Size [65536 65536 65536] "
                    "/BitsPerSample 32",
                    "ab"),
            "PdfFunction::Init() - sample table too large"},
        Bad{"OddBits", Sampled("/Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 7", "ab"),
            "PdfFunction::Init() - bad /BitsPerSample"},
        Bad{"EncodeTooShort",
            Sampled("/Domain [0 1 0 1] /Range [0 1] /Size [2 2] /Encode [0 1] /BitsPerSample 8",
                    "abcd"),
            "PdfFunction::Init() - /Encode is too short"},
        Bad{"DecodeTooShort",
            Sampled("/Domain [0 1] /Range [0 1 0 1] /Size [2] /Decode [0 1] /BitsPerSample 8",
                    "abcd"),
            "PdfFunction::Init() - /Decode is too short"},
        Bad{"SamplesShorterThanTable",
            Sampled("/Domain [0 1] /Range [0 1] /Size [200] /BitsPerSample 16", "ab"),
            "PdfFunction::Init() - sample data too short"},
        Bad{"SampledWithoutStream",
            "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [2] /BitsPerSample 8 >>",
            "PdfFunction::Init() - no sample stream"},
        Bad{"DomainNotNumbers", "<< /FunctionType 2 /Domain [0 /x] >>",
            "PdfFunction::Init() - /Domain is not a number"},
        Bad{"DomainNotArray", "<< /FunctionType 2 /Domain 5 >>",
            "PdfFunction::Init() - /Domain is not an array"},
        Bad{"NoType", "<< /Domain [0 1] >>", "PdfFunction::Init() - /FunctionType is not a number"},
        Bad{"C1ShorterThanC0", "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1] /N 1 >>",
            "PdfFunction::Init() - /C1 is shorter than /C0"},
        Bad{"StitchWithoutFunctions",
            "<< /FunctionType 3 /Domain [0 1] /Functions [] /Bounds [] /Encode [] >>",
            "PdfFunction::Init() - no /Functions"},
        Bad{"StitchBoundsTooShort",
            "<< /FunctionType 3 /Domain [0 1] /Functions [/Identity /Identity] /Bounds [] /Encode "
            "[0 1 0 1] >>",
            "PdfFunction::Init() - /Bounds does not match /Functions"},
        Bad{"StitchEncodeTooShort",
            "<< /FunctionType 3 /Domain [0 1] /Functions [/Identity /Identity] /Bounds [0.5] "
            "/Encode [0 1] >>",
            "PdfFunction::Init() - /Encode does not match /Functions"},
        Bad{"StitchWithoutDomain",
            "<< /FunctionType 3 /Functions [/Identity] /Bounds [] /Encode [0 1] >>",
            "PdfFunction::Init() - no /Domain"}),
    [](const auto& info) { return std::string(info.param.name); });

// A stitching function that lists itself, and one whose tree of references doubles at every
// level, are refused instead of recursing without end or building millions of functions.
TEST(PdfFunction, SelfContainingStitchingIsRefused) {
    // References need a document to resolve them, so these functions are numbered objects in a
    // fixture file instead of parsed text.
    varolis::testing::PdfFixture f = varolis::testing::PagesFixture(1, "");
    f.Add(10, "<< /FunctionType 3 /Domain [0 1] /Functions [10 0 R] /Bounds [] /Encode [0 1] >>");
    // Twelve levels, 20 to 31, each naming the next one twice: reading object 20 in full would
    // build 4095 stitching functions and 4096 identities. The nesting is finite and shallow, so it
    // is the number of functions that has to stop it, not the depth.
    for (int level = 20; level < 32; ++level) {
        const std::string next = std::to_string(level + 1) + " 0 R";
        f.Add(level, "<< /FunctionType 3 /Domain [0 1] /Functions [" + next + " " + next +
                         "] /Bounds [0.5] /Encode [0 1 0 1] >>");
    }
    f.Add(32, "/Identity");
    varolis::testing::OpenedFixture opened(f);
    PdfFunction function;
    EXPECT_EQ(ThrownText([&] { function.Init(nullptr, opened.Object(10)); }),
              "PdfFunction::Init() - functions nested too deeply");
    // The same function object is initialised again after the exception above, so a refused Init
    // must leave it fit for another, and the count error must not be masked by the earlier depth.
    EXPECT_EQ(ThrownText([&] { function.Init(nullptr, opened.Object(20)); }),
              "PdfFunction::Init() - too many functions");
}

}  // namespace
