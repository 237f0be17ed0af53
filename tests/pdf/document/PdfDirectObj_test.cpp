/*
 * Reads PDF text into PdfDirectObj values and checks kind, kept text, conversions and refusals,
 * then assignment, copying, container access and streams. Most cases build a value straight from a
 * string; those that care where reading stops use a stream and read the next value from it.
 * Refusals are compared by exception text, which names the reading method and sometimes a step
 * number, so a test pins down the check that failed. The last tests treat long arrays of
 * references like any other array, also when several threads read one.
 */
#include "pdf/document/PdfDirectObj.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/core/V5R_Exception.h"

namespace {

using ::testing::HasSubstr;

// Gives an empty string when the text reads without an exception, so an error that fails to come
// shows up as a mismatch.
std::string ErrorOf(const std::string& text) {
    try {
        PdfDirectObj value(text);
    } catch (const V5R_EXCEPTION& e) {
        return e.what();
    }
    return "";
}

// Reads every value of a text one after another, as the content interpreter does.
std::vector<PdfDirectObj> ReadAll(const std::string& text) {
    std::istringstream in(text);
    std::vector<PdfDirectObj> values;
    while (true) {
        PdfDirectObj value;
        value.Read(in);
        // Null is a value of its own and also what a read at the end of the input leaves behind.
        // Only a null with the stream no longer good ends the loop; one read in mid-text is kept.
        if (value.GetKind() == PdfDirectObj::kNull && !in.good()) break;
        values.push_back(value);
    }
    return values;
}

struct KindCase {
    const char* text;
    std::int16_t kind;
    const char* kept;
};

// The kept text is not the source text for all kinds. Names keep their slash and their # escapes
// undecoded, strings lose the outer parentheses and the escapes, hex strings lose white space, and
// containers have none. A leading plus makes +5 a keyword, although ReadNumberFast takes it as a
// number.
TEST(PdfDirectObj, ReadsEachKindKeepingItsText) {
    const KindCase cases[] = {
        {"null", PdfDirectObj::kNull, ""},
        {"/Name", PdfDirectObj::kName, "/Name"},
        {"/A#20B", PdfDirectObj::kName, "/A#20B"},
        // Bytes of 128 and above are regular characters in a name (CJK font names).
        {"/\xCB\xCE\xCC\xE5", PdfDirectObj::kName, "/\xCB\xCE\xCC\xE5"},
        {"/Font\xA0+X", PdfDirectObj::kName, "/Font\xA0+X"},
        {"true", PdfDirectObj::kBoolean, "true"},
        {"false", PdfDirectObj::kBoolean, "false"},
        {"-17", PdfDirectObj::kInteger, "-17"},
        {"-.5", PdfDirectObj::kReal, "-.5"},
        {"3.25", PdfDirectObj::kReal, "3.25"},
        {"(a\\(b\\))", PdfDirectObj::kString, "a(b)"},
        {"(x(y)z)", PdfDirectObj::kString, "x(y)z"},
        {"<41 4 >", PdfDirectObj::kHexString, "414"},
        {"[1 2]", PdfDirectObj::kArray, ""},
        {"<< /A 1 >>", PdfDirectObj::kDict, ""},
        {"BT", PdfDirectObj::kKeyword, "BT"},
        {"+5", PdfDirectObj::kKeyword, "+5"},
    };
    for (const auto& c : cases) {
        PdfDirectObj value(c.text);
        EXPECT_EQ(value.GetKind(), c.kind) << c.text;
        EXPECT_EQ(value.GetText(), c.kept) << c.text;
    }
}

TEST(PdfDirectObj, FoldsReferencesInDictionariesAndArrays) {
    // R turns the two numbers before it into one reference, so [1 2 R] has one element and not
    // three.
    PdfDirectObj dict("<< /A 1 /B 2 0 R /C [1 2 R] >>");
    EXPECT_EQ(dict["/A"].GetInteger(), 1);
    ASSERT_EQ(dict["/B"].GetKind(), PdfDirectObj::kRef);
    EXPECT_EQ(dict["/B"].GetText(), "2 0 R");
    EXPECT_EQ(dict["/B"].GetRefNum(), 2);
    EXPECT_EQ(dict["/B"].GetRefGen(), 0);
    ASSERT_EQ(dict["/C"].GetElementCount(), 1u);
    EXPECT_EQ(dict["/C"][0].GetText(), "1 2 R");

    // Numbers of either kind fold, as the values before R are read.
    const char* const realCases[][2] = {{"[1.0 0 R]", "1.0 0 R"}, {"[2 0.0 R]", "2 0.0 R"}};
    // The kept text stays as written while the number is converted: 1.0 0 R keeps its point, and
    // GetRefNum gives 1.
    for (const auto& [text, kept] : realCases) {
        PdfDirectObj array(text);
        ASSERT_EQ(array.GetElementCount(), 1u) << text;
        ASSERT_EQ(array[0].GetKind(), PdfDirectObj::kRef) << text;
        EXPECT_EQ(array[0].GetText(), kept);
        EXPECT_EQ(array[0].GetRefGen(), 0) << text;
    }
    EXPECT_EQ(PdfDirectObj("[1.0 0 R]")[0].GetRefNum(), 1);
    EXPECT_EQ(PdfDirectObj("[2 0.0 R]")[0].GetRefNum(), 2);
    PdfDirectObj realDict("<< /A 2.0 0 R >>");
    ASSERT_EQ(realDict["/A"].GetKind(), PdfDirectObj::kRef);
    EXPECT_EQ(realDict["/A"].GetRefNum(), 2);

    // /X is no number, so nothing folds and R stays behind as a plain keyword, the third element.
    PdfDirectObj notRef("[1 /X R]");
    ASSERT_EQ(notRef.GetElementCount(), 3u);
    EXPECT_EQ(notRef[2].GetKind(), PdfDirectObj::kKeyword);
}

TEST(PdfDirectObj, ProcessesStringEscapes) {
    // The backslash swallows the whole run of line ends after it, here two CR LF pairs, so nothing
    // is left between a and b.
    EXPECT_EQ(PdfDirectObj("(a\\\r\n\r\nb)").GetText(), "ab");
    // An octal escape takes three digits at most: \0053 is byte 5 followed by the digit 3. The
    // expected literal is split because C++ would read \x053 as one escape.
    EXPECT_EQ(PdfDirectObj("(\\101\\0053)").GetText(), std::string("A\x05"
                                                                   "3"));
    // Three digits would give 4*64 + 7*8 + 7 = 319, which does not fit a byte. The escape ends
    // after two, 4*8 + 7 = 39 or 0x27, and the last 7 stands for itself.
    EXPECT_EQ(PdfDirectObj("(\\477)").GetText(), std::string("\x27"
                                                             "7"));
    // An unknown escape such as \q loses its backslash and keeps the character.
    EXPECT_EQ(PdfDirectObj("(\\n\\r\\t\\b\\f\\\\\\q)").GetText(), "\n\r\t\b\f\\q");
    // A raw line end of any form stands for one line feed.
    for (const char* text : {"(a\r\nb)", "(a\nb)", "(a\rb)"}) {
        EXPECT_EQ(PdfDirectObj(text).GetText(), "a\nb") << text;
    }
    // Only CR followed by LF counts as one line end, so two CRs make two line feeds.
    EXPECT_EQ(PdfDirectObj("(a\r\rb)").GetText(), "a\n\nb");
    EXPECT_EQ(ErrorOf("(open"), "PdfDirectObj::ReadString()");
    EXPECT_EQ(ErrorOf("(ends in \\"), "PdfDirectObj::ReadString()");
}

TEST(PdfDirectObj, DecodesHexStrings) {
    // An odd number of digits is filled up with a 0 at the end: 414 decodes to the bytes 41 40.
    // That is one 16-bit code, 0x4140, and byte index 2 is already out of range.
    PdfDirectObj hex("<41 4 >");
    ASSERT_NE(hex.GetHexString(), nullptr);
    EXPECT_EQ(*hex.GetHexString(), std::string("\x41\x40"));
    EXPECT_EQ(hex.GetHexChar(1), 0x40);
    EXPECT_EQ(hex.GetHexCode16(0), 0x4140u);
    EXPECT_EQ(hex.GetHexCode16Count(), 1u);
    EXPECT_THROW(hex.GetHexChar(2), V5R_EXCEPTION);

    // Three bytes hold the code 0x4142 and a lone last byte, which is returned as 0x43 and not
    // shifted up to 0x4300.
    PdfDirectObj odd("<414243>");
    EXPECT_EQ(odd.GetHexCode16(1), 0x43u);

    // An empty hex string keeps its kind but has no decoded bytes to point to, so callers must
    // test GetHexString for null before using it.
    PdfDirectObj empty("<>");
    EXPECT_EQ(empty.GetKind(), PdfDirectObj::kHexString);
    EXPECT_EQ(empty.GetHexString(), nullptr);
    EXPECT_EQ(empty.GetHexCode16Count(), 0u);
    EXPECT_EQ(ErrorOf("<41"), "PdfDirectObj::ReadHexString()");
}

TEST(PdfDirectObj, ReadsNumbersWithTheirLimits) {
    EXPECT_EQ(ErrorOf("1.2.3"), "PdfDirectObj::ReadNumber()");
    // One number holds at most 79 characters. The 85 digits are not refused but split, and the
    // remaining 6 are read as the next value.
    std::string digits(85, '7');
    auto values = ReadAll(digits);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].GetText().size(), 79u);
    EXPECT_EQ(values[1].GetText(), "777777");
    // The results follow from adding 0.5 and cutting toward zero: 2.5 becomes 3.0 and gives 3,
    // -0.4 becomes 0.1 and gives 0, -2.7 becomes -2.2 and gives -2.
    EXPECT_EQ(PdfDirectObj("-0.4").GetInteger(), 0);
    EXPECT_EQ(PdfDirectObj("0.5").GetInteger(), 1);
    EXPECT_EQ(PdfDirectObj("2.5").GetInteger(), 3);
    EXPECT_EQ(PdfDirectObj("-2.7").GetInteger(), -2);
    EXPECT_DOUBLE_EQ(PdfDirectObj("7").GetReal(), 7.0);
    EXPECT_DOUBLE_EQ(PdfDirectObj("-.5").GetPdfUnit(), -0.5);
    // Integers beyond 32 bits saturate rather than wrap into plausible small values.
    EXPECT_EQ(PdfDirectObj("99999999999").GetInteger(), 2147483647);
    // The lowest int is written as a subtraction because the literal 2147483648 does not fit an
    // int.
    EXPECT_EQ(PdfDirectObj("-99999999999").GetInteger(), -2147483647 - 1);
    // PDF numbers have no exponent, so the number ends before the e. What was read is 1, without a
    // point, and therefore an integer.
    EXPECT_EQ(PdfDirectObj("1e400").GetKind(), PdfDirectObj::kInteger);
    PdfDirectObj name("/N");
    EXPECT_THROW(name.GetPdfUnit(), V5R_EXCEPTION);
}

TEST(PdfDirectObj, ReadsDictionaryPairs) {
    // A key with no value before the closing >> is dropped without an error.
    PdfDirectObj dropped("<< /K >>");
    EXPECT_TRUE(dropped.GetEntries().empty());
    // The step number tells the refusals apart: 5 for a number left over after a pair, 4 for a
    // value where a key is due, 2 for input that ends early and 3 for a single >.
    EXPECT_EQ(ErrorOf("<< /K 1 2 >>"), "PdfDirectObj::ReadDict() - 5");
    EXPECT_EQ(ErrorOf("<< 1 2 >>"), "PdfDirectObj::ReadDict() - 4");
    EXPECT_EQ(ErrorOf("<< /K 1"), "PdfDirectObj::ReadDict() - 2");
    EXPECT_EQ(ErrorOf("<< /K 1 >"), "PdfDirectObj::ReadDict() - 3");
    EXPECT_EQ(ErrorOf("[1 2"), "PdfDirectObj::ReadArray()");
    // Of two entries with the same key, the later one wins.
    PdfDirectObj later("<< /K 1 /K 2 >>");
    EXPECT_EQ(later["/K"].GetInteger(), 2);
}

TEST(PdfDirectObj, AcceptsCommentsWhereverWhiteSpaceIs) {
    PdfDirectObj array("[1 % note\n 2]");
    EXPECT_EQ(array.GetElementCount(), 2u);
    PdfDirectObj beforeBracket("[1 % note\n]");
    EXPECT_EQ(beforeBracket.GetElementCount(), 1u);
    // A carriage return alone ends a comment too; otherwise the comment would swallow the closing
    // >>.
    PdfDirectObj beforeClose("<< /A 1 % note\r>>");
    EXPECT_EQ(beforeClose["/A"].GetInteger(), 1);
    // A comment between the dictionary and its stream keyword.
    PdfDirectObj stream("<< /Length 2 >>\n% made by convert\nstream\nab\nendstream");
    EXPECT_EQ(stream.GetKind(), PdfDirectObj::kStream);
    EXPECT_EQ(stream.GetStream(), "ab");
    // A long comment must be skipped as a whole. If it were cut at some buffer size, the rest of
    // the x's would be read as a keyword before 42.
    PdfDirectObj longComment("%" + std::string(600, 'x') + "\n42");
    EXPECT_EQ(longComment.GetInteger(), 42);
}

// A closing delimiter with nothing open would make a keyword of no characters. Such a keyword uses
// up no input, so a loop that reads value after value could stay on the same byte.
TEST(PdfDirectObj, RefusesEmptyKeywords) {
    EXPECT_EQ(ErrorOf(")"), "PdfDirectObj::ReadKeyword()");
    EXPECT_EQ(ErrorOf("]"), "PdfDirectObj::ReadKeyword()");
}

TEST(PdfDirectObj, LimitsNesting) {
    // Without a limit, each bracket could cost another level of recursion. Both deep texts are
    // also unclosed, so the messages are those of input that ends early; the point is that reading
    // ends in an exception and not in a stack overflow.
    std::string deepArray(100000, '[');
    EXPECT_EQ(ErrorOf(deepArray), "PdfDirectObj::ReadArray()");
    std::string deepDict;
    for (int i = 0; i < 10000; ++i) deepDict += "<< /A ";
    EXPECT_EQ(ErrorOf(deepDict), "PdfDirectObj::ReadDict() - 2");
    // One level below the limit, with all brackets closed, must still read.
    std::string fine(PdfDirectObj::kMaxNesting - 1, '[');
    fine += std::string(PdfDirectObj::kMaxNesting - 1, ']');
    EXPECT_EQ(PdfDirectObj(fine).GetKind(), PdfDirectObj::kArray);
}

TEST(PdfDirectObj, AssignsByKind) {
    PdfDirectObj value;
    // White space around the text is accepted, in front here and behind in "true " below.
    value.Assign(PdfDirectObj::kInteger, " 12");
    EXPECT_EQ(value.GetInteger(), 12);
    value.Assign(PdfDirectObj::kRef, "3 0 R");
    EXPECT_EQ(value.GetRefNum(), 3);
    value.AssignText(PdfDirectObj::kBoolean, "true ");
    EXPECT_EQ(value.GetBoolean(), 1);
    value.Assign(PdfDirectObj::kNull, "null");
    EXPECT_EQ(value.GetKind(), PdfDirectObj::kNull);
    // Text that is no number reads as an integer with no digits, worth 0.
    for (const char* text : {"/N", "abc", ""}) {
        EXPECT_NO_THROW(value.Assign(PdfDirectObj::kInteger, text)) << text;
        EXPECT_EQ(value.GetKind(), PdfDirectObj::kInteger) << text;
        EXPECT_EQ(value.GetInteger(), 0) << text;
    }
    // A point alone is enough to make the kind real; with no digits its value is 0.
    value.Assign(PdfDirectObj::kReal, ".");
    EXPECT_EQ(value.GetKind(), PdfDirectObj::kReal);
    EXPECT_EQ(value.GetReal(), 0.0);
    // A real asked for and an integer read (no point) is a result of another kind.
    EXPECT_THROW(value.Assign(PdfDirectObj::kReal, "abc"), V5R_EXCEPTION);
    EXPECT_THROW(value.Assign(PdfDirectObj::kInteger, "1.5"), V5R_EXCEPTION);
    // The whole text has to match: neither extra characters, as in truex, nor a cut-off word, as
    // in nul, will do.
    EXPECT_THROW(value.Assign(PdfDirectObj::kBoolean, "truex"), V5R_EXCEPTION);
    EXPECT_THROW(value.Assign(PdfDirectObj::kNull, "nul"), V5R_EXCEPTION);
    EXPECT_THROW(value.Assign(PdfDirectObj::kRef, "3 R"), V5R_EXCEPTION);
    EXPECT_THROW(value.Assign(13, "1"), V5R_EXCEPTION);
    // The text starts with < as a dictionary does, but reads as a hex string, and a result of
    // another kind than the one asked for is refused.
    EXPECT_THROW(value.Assign(PdfDirectObj::kDict, "<41>"), V5R_EXCEPTION);
}

TEST(PdfDirectObj, ChecksContainerAccess) {
    PdfDirectObj array("[1 2]");
    EXPECT_EQ(array[1].GetInteger(), 2);
    EXPECT_THROW(array[2], V5R_EXCEPTION);
    EXPECT_THROW(array["/K"], V5R_EXCEPTION);
    PdfDirectObj dict("<< >>");
    EXPECT_THROW(dict[0], V5R_EXCEPTION);
    EXPECT_THROW(dict.Append(), V5R_EXCEPTION);
    // Indexing by a missing key gives a null value and leaves an entry for it behind, which is why
    // Find meets the key on the next line. The order of these two lines matters.
    EXPECT_EQ(dict["/Missing"].GetKind(), PdfDirectObj::kNull);
    EXPECT_NE(dict.Find("/Missing"), dict.End());
    // Append returns the new element, a null until it is set through the reference.
    array.Append().SetInteger(3);
    EXPECT_EQ(array[2].GetInteger(), 3);
    EXPECT_THROW(array.UpdateDictKey("/K", dict), V5R_EXCEPTION);
    dict.UpdateDictKey("/K", PdfDirectObj("[1]"));
    EXPECT_EQ(dict["/K"][0].GetInteger(), 1);
}

TEST(PdfDirectObj, CopiesDeeply) {
    PdfDirectObj original("<< /A [1 (s) <6162>] /B << /C 2.5 >> >>");
    // Decodes the hex string before the copy is made, so that copying is also tried on a value
    // whose decoded bytes have been asked for.
    original["/A"][2].GetHexString();
    PdfDirectObj copy(original);
    // Changes the original after copying: the copy must still hold 1, which shows that nested
    // elements are not shared.
    original["/A"][0].SetInteger(9);
    EXPECT_EQ(copy["/A"][0].GetInteger(), 1);
    EXPECT_EQ(*copy["/A"][2].GetHexString(), "ab");
    EXPECT_DOUBLE_EQ(copy["/B"]["/C"].GetReal(), 2.5);
    PdfDirectObj assigned;
    assigned = copy;
    EXPECT_EQ(assigned["/A"][1].GetText(), "s");
}

TEST(PdfDirectObj, ReadsStreamsByTheirLength) {
    // The CR LF after the stream keyword is not part of the data. The 5 bytes of hello follow, and
    // the line feed before endstream stays out because /Length says where the data ends.
    std::istringstream in("<< /Length 5 >>\r\nstream\r\nhello\nendstream\nendobj");
    PdfDirectObj stream;
    stream.Read(in);
    ASSERT_EQ(stream.GetKind(), PdfDirectObj::kStream);
    EXPECT_EQ(stream.GetStream(), "hello");
    EXPECT_TRUE(stream.IsConverted());
    // Reading the stream must also use up its endstream, so that the next value is endobj.
    PdfDirectObj next;
    next.Read(in);
    EXPECT_EQ(next.GetText(), "endobj");
}

TEST(PdfDirectObj, RefusesBadStreams) {
    // With a /Length in the dictionary, a following word other than stream is an error. Without
    // one, the dictionary would be left as it is.
    EXPECT_EQ(ErrorOf("<< /Length 5 >> strem\nhello endstream"), "PdfDirectObj::ReadDict() - 6");
    // The length runs past the end of the input, and the scan that takes over finds no endstream
    // either, since its last letter is missing.
    EXPECT_EQ(ErrorOf("<< /Length 50 >> stream\nhello endstrea"), "PdfDirectObj::ReadDict() - 11");
    EXPECT_EQ(ErrorOf("<< >> stream\nhello"), "PdfDirectObj::ReadDict() - 11");
}

// A /Length that is missing, too long, too short, negative, no number or a reference that
// cannot be resolved leaves the data to the scan for "endstream".
TEST(PdfDirectObj, ScansForTheEndOfAStreamWhoseLengthIsWrong) {
    const char* const dictionaries[] = {
        "<< >>",
        "<< /Length 50 >>",
        "<< /Length 3 >>",
        "<< /Length -1 >>",
        "<< /Length /X >>",
        "<< /Length 5 0 R >>",
        "<< /Length 2147483647 >>",
    };
    for (const char* dictionary : dictionaries) {
        std::istringstream in(std::string(dictionary) + " stream\nhello\nendstream\nendobj");
        PdfDirectObj stream;
        ASSERT_NO_THROW(stream.Read(in)) << dictionary;
        ASSERT_EQ(stream.GetKind(), PdfDirectObj::kStream) << dictionary;
        // The scan cannot tell a line end before endstream from data, so the line feed is kept: 6
        // bytes, where a /Length of 5 would have given hello. /Length is then set to the size
        // found, even where it was absent or a reference.
        EXPECT_EQ(stream.GetStream(), "hello\n") << dictionary;
        EXPECT_EQ(stream["/Length"].GetInteger(), 6) << dictionary;
        PdfDirectObj next;
        next.Read(in);
        EXPECT_EQ(next.GetText(), "endobj") << dictionary;
    }
    // Without /Length, a dictionary followed by something else than a stream stays one.
    std::istringstream plain("<< /A 1 >> sh");
    PdfDirectObj dictionary;
    dictionary.Read(plain);
    EXPECT_EQ(dictionary.GetKind(), PdfDirectObj::kDict);
    PdfDirectObj next;
    next.Read(plain);
    EXPECT_EQ(next.GetText(), "sh");
}

TEST(PdfDirectObj, ReadsReferencesAlone) {
    std::istringstream in("12 0 R");
    PdfDirectObj ref;
    ref.ReadRef(in);
    EXPECT_EQ(ref.GetKind(), PdfDirectObj::kRef);
    EXPECT_EQ(ref.GetRefNum(), 12);
    PdfDirectObj free;
    // This reference was read outside a document, so there is nothing to resolve it with and both
    // calls throw. A value that is no reference resolves to itself, so callers need not test the
    // kind first.
    EXPECT_THROW(ref.GetRefObject(0), V5R_EXCEPTION);
    EXPECT_THROW(ref.IsRefObjectAvail(), V5R_EXCEPTION);
    EXPECT_EQ(free.GetRefObject(0), &free);
}

TEST(PdfDirectObj, ReadsNumbersFast) {
    // The fast reader takes what looks like a number and leaves the rest. It uses up the space
    // after +12.5, stops at the x after -3, and ends 4..5 at the second point, where the normal
    // reader would throw.
    std::istringstream in(" +12.5 -3x 4..5 7");
    EXPECT_EQ(PdfDirectObj::ReadNumberFast(in), "+12.5");
    EXPECT_EQ(in.peek(), '-');
    EXPECT_EQ(PdfDirectObj::ReadNumberFast(in), "-3");
    EXPECT_EQ(in.get(), 'x');
    EXPECT_EQ(PdfDirectObj::ReadNumberFast(in), "4.");
    EXPECT_EQ(in.get(), '.');
    EXPECT_EQ(PdfDirectObj::ReadNumberFast(in), "5");
    EXPECT_EQ(PdfDirectObj::ReadNumberFast(in), "7");
}

TEST(PdfDirectObj, SetsStreamData) {
    PdfDirectObj stream("<< /Length 1 >>\nstream\nx\nendstream");
    // Replacing the data also brings /Length up to date, from 1 to 3, so the two cannot disagree
    // when the stream is written.
    stream.SetStreamData("abc", 3);
    EXPECT_EQ(stream["/Length"].GetInteger(), 3);
    EXPECT_EQ(stream.GetStream(), "abc");
    PdfDirectObj copy(stream);
    EXPECT_EQ(copy.GetStreamData(), "abc");
}

// An array text of references n 0 R (n from first, count of them), with generation 1 for
// every seventh.
std::string References(int first, int count) {
    std::string text;
    for (int n = first; n < first + count; ++n)
        text += std::to_string(n) + (n % 7 ? " 0 R " : " 1 R ");
    return text;
}

TEST(PdfDirectObj, ArraysOfManyReferencesReadAndChangeAsAnyArray) {
    // Objects 5 to 44, so element i refers to object i + 5. Element 2 is object 7, the first one
    // with generation 1.
    const std::string refs = References(5, 40);
    struct Case {
        const char* what;
        std::string text;
        std::size_t count;
        std::size_t probe;
        std::string probeText;
    };
    // Each text departs from a plain run of references in its own way. 007 0 R must keep its
    // zeros, so its text cannot be rebuilt from the number. The name case counts 40 references,
    // the name and one more folded reference, 42 in all.
    const Case cases[] = {
        {"references only", "[" + refs + "]", 40, 39, "44 0 R"},
        {"a name after them", "[" + refs + "/Name 9 0 R]", 42, 40, "/Name"},
        {"numbers that make no reference", "[" + refs + "1 2]", 42, 41, "2"},
        {"a reference written with a real", "[" + refs + "1.0 0 R]", 41, 40, "1.0 0 R"},
        {"a reference with leading zeros", "[" + refs + "007 0 R " + refs + "]", 81, 40,
         "007 0 R"},
        {"nested in a dictionary", "<< /Kids [" + refs + "] >>", 40, 13, "18 0 R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PdfDirectObj value(c.text);
        PdfDirectObj& array = value.GetKind() == PdfDirectObj::kDict ? value["/Kids"] : value;
        ASSERT_EQ(array.GetElementCount(), c.count);
        EXPECT_EQ(array[static_cast<int>(c.probe)].GetText(), c.probeText);
        // Holds the address of the first element: later access by index and through GetElements
        // must return this same object, or changes made through one path would be lost to the
        // other.
        PdfDirectObj& first = array[0];
        EXPECT_EQ(first.GetKind(), PdfDirectObj::kRef);
        EXPECT_EQ(first.GetRefNum(), 5);
        EXPECT_EQ(array[2].GetRefGen(), 1);
        EXPECT_EQ(&array[0], &first);
        ASSERT_EQ(array.GetElements().size(), c.count);
        EXPECT_EQ(array.GetElements()[0].get(), &first);
        EXPECT_EQ(array.GetElements()[c.probe]->GetText(), c.probeText);
        EXPECT_THROW(array[static_cast<int>(c.count)], V5R_EXCEPTION);
    }

    PdfDirectObj array("[" + refs + "]");
    std::ostringstream written;
    array.Write(written);
    PdfDirectObj reread(written.str());
    ASSERT_EQ(reread.GetElementCount(), 40u);
    const PdfDirectObj plain("[" + refs + "]");
    for (int i = 0; i < 40; ++i) EXPECT_EQ(reread[i].GetText(), plain[i].GetText());

    PdfDirectObj copy(array);
    array[1].SetInteger(0);
    EXPECT_EQ(copy[1].GetText(), "6 0 R");
    // The insertion moves all elements up by one, so object 44 now stands at index 40 and is
    // erased there. The 4 appended takes its place, and object 43 at index 39 is the last
    // reference left.
    array.InsertElement(0).SetInteger(3);
    array.EraseElement(40);
    array.Append().SetInteger(4);
    ASSERT_EQ(array.GetElementCount(), 41u);
    EXPECT_EQ(array[0].GetInteger(), 3);
    EXPECT_EQ(array[1].GetText(), "5 0 R");
    EXPECT_EQ(array[2].GetInteger(), 0);
    EXPECT_EQ(array[39].GetText(), "43 0 R");
    EXPECT_EQ(array[40].GetInteger(), 4);
}

// Page readers reach the elements of a published array while the window's thread does.
TEST(PdfDirectObj, ThreadsReachTheSameElementsOfAnArrayOfReferences) {
    const PdfDirectObj array("[" + References(1, 2000) + "]");
    // Each thread appends only to its own inner vector, and the outer one is never resized while
    // they run, so no lock is needed.
    std::vector<std::vector<const PdfDirectObj*>> seen(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t) {
        threads.emplace_back([&array, &seen, t] {
            for (int i = 0; i < 2000; ++i) {
                // Odd threads walk backward, so that elements are first reached from both ends and
                // the threads cross in the middle.
                const int index = t % 2 ? 1999 - i : i;
                seen[t].push_back(&array[index]);
            }
            if (t == 3) seen[t].push_back(array.GetElements()[1000].get());
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (std::size_t t = 1; t < seen.size(); ++t) {
        for (int i = 0; i < 2000; ++i) {
            const int index = t % 2 ? 1999 - i : i;
            EXPECT_EQ(seen[t][static_cast<std::size_t>(i)], &array[index]);
        }
    }
    EXPECT_EQ(seen[3].back(), &array[1000]);
    // Element 1000 is object 1001, which is 7 * 143 and so has generation 1.
    EXPECT_EQ(array[1000].GetText(), "1001 1 R");
}

}  // namespace
