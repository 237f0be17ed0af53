/*
 * Checks that PdfDirectObj decodes stream filters and undoes predictors, mostly by encoding known
 * bytes with the small encoders here and expecting GetStream to give them back. MakeStream parses
 * a stream object from text, and DecodeError does the same for input that must be refused and
 * returns the exception's text. Decoding happens on GetStream and replaces the data, the /Length
 * and the converted flag. The last test runs the same encoded streams through qpdf, so an encoder
 * and a decoder that share a mistake cannot agree unnoticed.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

#include "pdf/document/PdfDirectObj.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::PdfFixture;
using varolis::testing::RunTool;
using varolis::testing::ScratchDir;
using varolis::testing::ShellQuote;

// The variable size goes in as the room in out, the worst case from compressBound, and comes back
// as the bytes written; the resize then drops the unused tail.
std::string Deflate(const std::string& data) {
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(data.data()), data.size(), 9);
    out.resize(size);
    return out;
}

// Compressed zeros made piece by piece, so the test itself never holds the inflated size.
std::string DeflatedZeros(std::size_t count) {
    z_stream zs{};
    deflateInit(&zs, 9);
    std::string zeros(1 << 20, '\0');
    std::string out;
    char buffer[65536];
    while (true) {
        std::size_t piece = std::min(count, zeros.size());
        count -= piece;
        zs.next_in = reinterpret_cast<Bytef*>(zeros.data());
        zs.avail_in = static_cast<uInt>(piece);
        // Only the last piece may carry Z_FINISH, since it ends the zlib stream. For a count of
        // 1048577 the first piece takes 1048576 zeros without a flush and the second takes the
        // remaining one and finishes.
        int flush = count == 0 ? Z_FINISH : Z_NO_FLUSH;
        int rc;
        // A completely filled buffer can mean that deflate still holds output for this piece, so
        // it is called again until it leaves room.
        do {
            zs.next_out = reinterpret_cast<Bytef*>(buffer);
            zs.avail_out = sizeof buffer;
            rc = deflate(&zs, flush);
            out.append(buffer, sizeof buffer - zs.avail_out);
        } while (zs.avail_out == 0);
        if (rc == Z_STREAM_END) break;
    }
    deflateEnd(&zs);
    return out;
}

// The generator is seeded per call, so the same size and seed give the same bytes on every run.
std::string Pattern(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // Smooth ramps with noise, like image rows, so every predictor has work to do.
        bytes[i] = static_cast<char>((i * 3 + (random() % 7)) & 0xFF);
    }
    return bytes;
}

// Picks the neighbour closest to a + b - c, where a is the byte to the left, b the one above and c
// the one above left. Ties go to a, then b, and the decoder must break them the same way. With a =
// 10, b = 20, c = 12 the estimate is 18, the distances are 8, 2 and 6, and b is chosen.
int PaethPredict(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    if (pb <= pc) return b;
    return c;
}

// PNG rows with one tag for every row.
std::string PngEncode(const std::string& raw, std::size_t bytesPerRow, std::size_t bpp, int tag) {
    std::string out;
    for (std::size_t start = 0; start < raw.size(); start += bytesPerRow) {
        out.push_back(static_cast<char>(tag));
        for (std::size_t i = 0; i < bytesPerRow && start + i < raw.size(); ++i) {
            auto at = [&](std::size_t row, std::size_t col) -> int {
                return static_cast<unsigned char>(raw[row + col]);
            };
            int x = at(start, i);
            // The left neighbour is bpp bytes back, so a component is compared with the same
            // component of the previous pixel. Neighbours before the row or above the first row
            // count as zero. They are read from raw and not from out, since the decoder predicts
            // from restored bytes.
            int a = i >= bpp ? at(start, i - bpp) : 0;
            int b = start >= bytesPerRow ? at(start - bytesPerRow, i) : 0;
            int c = start >= bytesPerRow && i >= bpp ? at(start - bytesPerRow, i - bpp) : 0;
            int predicted = tag == 1   ? a
                            : tag == 2 ? b
                            : tag == 3 ? (a + b) / 2
                            : tag == 4 ? PaethPredict(a, b, c)
                                       : 0;
            // The difference is kept modulo 256, and the decoder's addition wraps back: x = 5 with
            // a prediction of 250 is stored as 11, and 250 + 11 = 261 gives 5 again.
            out.push_back(static_cast<char>((x - predicted) & 0xFF));
        }
    }
    return out;
}

// Subtracts the pixel to the left, leaving the first bpp bytes of each row as they are.
// Differences are taken from raw, because out already holds changed bytes. It works byte by byte,
// so it fits components of eight bits only.
std::string TiffEncode(const std::string& raw, std::size_t bytesPerRow, std::size_t bpp) {
    std::string out = raw;
    for (std::size_t start = 0; start < raw.size(); start += bytesPerRow) {
        for (std::size_t i = bpp; i < bytesPerRow && start + i < raw.size(); ++i) {
            out[start + i] = static_cast<char>(raw[start + i] - raw[start + i - bpp]);
        }
    }
    return out;
}

std::string Ascii85Encode(const std::string& raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); i += 4) {
        std::size_t n = std::min<std::size_t>(4, raw.size() - i);
        std::uint32_t value = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            value = value * 256 + (k < n ? static_cast<unsigned char>(raw[i + k]) : 0);
        }
        // The short form z stands for four zero bytes, so a shorter group of zeros at the end has
        // to be written out in digits.
        if (n == 4 && value == 0) {
            out += 'z';
            continue;
        }
        char digits[5];
        for (int k = 4; k >= 0; --k) {
            digits[k] = static_cast<char>('!' + value % 85);
            value /= 85;
        }
        // A group of n bytes, padded with zeros to four, needs only its first n + 1 digits: abcd
        // gives @:E_W, while a alone gives @: and nothing more.
        out.append(digits, n + 1);
        // Breaks the line after the fifteenth group of each 60 bytes, so the decoder also meets
        // white space; a z in that place skips the break.
        if (i % 60 == 56) out += "\n";
    }
    return out + "~>";
}

std::string HexEncode(const std::string& raw) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        out += digits[static_cast<unsigned char>(raw[i]) >> 4];
        out += digits[static_cast<unsigned char>(raw[i]) & 15];
        if (i % 32 == 31) out += "\n";
    }
    return out + ">";
}

std::string RunLengthEncode(const std::string& raw) {
    std::string out;
    std::size_t i = 0;
    while (i < raw.size()) {
        std::size_t run = 1;
        while (i + run < raw.size() && run < 128 && raw[i + run] == raw[i]) ++run;
        if (run >= 2) {
            // A run is stored as 257 minus its length, so 3 becomes 254 and the longest, 128,
            // becomes 129. A run of one would not fit this scheme, which is why single bytes go
            // out as literals.
            out.push_back(static_cast<char>(257 - run));
            out.push_back(raw[i]);
            i += run;
            continue;
        }
        std::size_t literal = 1;
        // The literal ends before the next pair of equal bytes, so that pair can start a run: abcc
        // becomes the literal ab and a run of two c.
        while (i + literal < raw.size() && literal < 128 &&
               !(i + literal + 1 < raw.size() && raw[i + literal] == raw[i + literal + 1])) {
            ++literal;
        }
        out.push_back(static_cast<char>(literal - 1));
        out.append(raw, i, literal);
        i += literal;
    }
    // Literal lengths use 0 to 127 and runs 129 to 255, which leaves 128 free to mark the end of
    // the data.
    out.push_back(static_cast<char>(128));
    return out;
}

// A stream object read from text: the dictionary entries and the raw data.
PdfDirectObj MakeStream(const std::string& entries, const std::string& data) {
    // /Length counts the data alone, without the line break before endstream. The data may hold
    // any bytes, line breaks included.
    std::string text = "<< " + entries + " /Length " + std::to_string(data.size()) +
                       " >>\nstream\n" + data + "\nendstream";
    return PdfDirectObj(text);
}

// Returns an empty string when nothing was thrown, so a comparison with an expected message fails
// in that case. A refused stream must also stay unconverted.
std::string DecodeError(const std::string& entries, const std::string& data) {
    PdfDirectObj stream = MakeStream(entries, data);
    try {
        stream.GetStream();
    } catch (const V5R_EXCEPTION& e) {
        EXPECT_FALSE(stream.IsConverted());
        return e.what();
    }
    return "";
}

TEST(PdfStreamFilters, ReturnsUnfilteredDataAsRead) {
    PdfDirectObj stream = MakeStream("", "plain");
    EXPECT_FALSE(stream.IsConverted());
    EXPECT_EQ(stream.GetStream(), "plain");
    EXPECT_TRUE(stream.IsConverted());
}

TEST(PdfStreamFilters, InflatesAndAcceptsAStreamCutShortByItsLastByte) {
    std::string raw = Pattern(100000, 1);
    std::string packed = Deflate(raw);
    EXPECT_EQ(MakeStream("/Filter /FlateDecode", packed).GetStream(), raw);
    // The last byte of a zlib stream belongs to its four-byte checksum, so cutting it off loses
    // none of the data.
    std::string cut = packed.substr(0, packed.size() - 1);
    PdfDirectObj shortStream = MakeStream("/Filter /FlateDecode", cut);
    EXPECT_NO_THROW(shortStream.GetStream());
    EXPECT_EQ(shortStream["/Length"].GetInteger(),
              static_cast<int>(shortStream.GetStream().size()));
    std::string corrupt = packed;
    // The damage starts a third of the way in and leaves the zlib header intact, so the data or
    // its checksum has to give it away.
    for (std::size_t i = packed.size() / 3; i < packed.size() / 3 + 40; ++i) corrupt[i] ^= 0x5A;
    EXPECT_EQ(DecodeError("/Filter /FlateDecode", corrupt), "PdfDirectObj::FlateDecode()");
}

TEST(PdfStreamFilters, CapsTheGrowthOfAnInflateBomb) {
    // One byte over the limit is enough to be refused. Zeros deflate about a thousand to one, so
    // the input gives little hint of the size to come.
    std::string bomb = DeflatedZeros(PdfDirectObj::kMaxDecodedSize + 1);
    EXPECT_EQ(DecodeError("/Filter /FlateDecode", bomb), "PdfDirectObj::FlateDecode()");
}

// The count in rows includes the last row, which the test then cuts to about half.
struct PredictorCase {
    int colors;
    int bitsPerComponent;
    int columns;
    std::size_t rows;
};

TEST(PdfStreamFilters, UndoesEachPngPredictorAfterInflating) {
    const PredictorCase cases[] = {
        {1, 8, 17, 9}, {3, 8, 11, 7}, {4, 8, 5, 6}, {1, 1, 10, 5}, {3, 16, 4, 4}, {2, 4, 9, 3},
    };
    for (const auto& c : cases) {
        // Both sizes round up to whole bytes. One colour of 1 bit in 10 columns gives bpp 1 and
        // rows of 2 bytes; three colours of 16 bits in 4 columns give bpp 6 and rows of 24.
        std::size_t bpp = (c.colors * c.bitsPerComponent + 7) / 8;
        std::size_t bytesPerRow = (c.columns * c.colors * c.bitsPerComponent + 7) / 8;
        // The last row is cut short, as the data of a truncated image would be.
        std::string raw = Pattern(bytesPerRow * c.rows - bytesPerRow / 2, c.columns);
        for (int tag = 0; tag <= 4; ++tag) {
            std::string parms = "/DecodeParms << /Predictor " + std::to_string(10 + tag) +
                                " /Colors " + std::to_string(c.colors) + " /BitsPerComponent " +
                                std::to_string(c.bitsPerComponent) + " /Columns " +
                                std::to_string(c.columns) + " >>";
            PdfDirectObj stream = MakeStream("/Filter /FlateDecode " + parms,
                                             Deflate(PngEncode(raw, bytesPerRow, bpp, tag)));
            EXPECT_EQ(stream.GetStream(), raw) << "tag " << tag << " columns " << c.columns;
            // After decoding, /Length no longer counts the tag bytes or the compressed size.
            EXPECT_EQ(stream["/Length"].GetInteger(), static_cast<int>(raw.size()));
        }
    }
}

TEST(PdfStreamFilters, OneBitRowsAreTwoBytesAndATag) {
    // The explicit length 6 keeps the zero bytes in the string. The first row has tag 0 and stays
    // AA C0; the second has tag 2 and adds the row above: 55 + AA = FF and 00 + C0 = C0.
    std::string encoded = std::string("\x00\xAA\xC0\x02\x55\x00", 6);
    PdfDirectObj stream = MakeStream(
        "/Filter /FlateDecode /DecodeParms << /Predictor 15 /Colors 1 /BitsPerComponent 1 /Columns "
        "10 >>",
        Deflate(encoded));
    EXPECT_EQ(stream.GetStream(), std::string("\xAA\xC0\xFF\xC0", 4));
}

TEST(PdfStreamFilters, UndoesTheTiffPredictor) {
    // Six rows of 13 pixels with 3 bytes each. /BitsPerComponent is left out below, so its default
    // of 8 has to apply.
    std::string raw = Pattern(3 * 13 * 6, 5);
    PdfDirectObj stream =
        MakeStream("/Filter /FlateDecode /DecodeParms << /Predictor 2 /Colors 3 /Columns 13 >>",
                   Deflate(TiffEncode(raw, 39, 3)));
    EXPECT_EQ(stream.GetStream(), raw);
}

TEST(PdfStreamFilters, RefusesBadPredictorRowsAndParameters) {
    // PNG row tags end at 4, so a tag of 7 has to be refused.
    EXPECT_EQ(DecodeError("/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 2 >>",
                          Deflate(std::string("\x07\x01\x02", 3))),
              "PdfDirectObj::DecodeRowPNG()");
    EXPECT_EQ(DecodeError("/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 0 >>",
                          Deflate("abc")),
              "PdfDirectObj::ApplyPredictor()");
    // The product of these three values does not fit in 64 bits either, so the row size must be
    // refused and not wrapped into a small number.
    EXPECT_EQ(DecodeError("/Filter /FlateDecode /DecodeParms << /Predictor 12 /Colors 2147483647 "
                          "/BitsPerComponent 2147483647 /Columns 2147483647 >>",
                          Deflate("abc")),
              "PdfDirectObj::ApplyPredictor()");
    // A huge column count with little data decodes the one short row there is.
    PdfDirectObj wide =
        MakeStream("/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 2147483647 >>",
                   Deflate(std::string("\x02xyz", 4)));
    // Tag 2 adds the row above, which counts as zero for the first row, so xyz comes through
    // unchanged.
    EXPECT_EQ(wide.GetStream(), "xyz");
}

TEST(PdfStreamFilters, DecodesAscii85EdgeCases) {
    EXPECT_EQ(MakeStream("/Filter /ASCII85Decode", "z@:E_W~>").GetStream(),
              std::string("\0\0\0\0abcd", 8));
    // A last group of k digits yields k - 1 bytes: four digits give three bytes, two give one, and
    // a single digit gives none.
    EXPECT_EQ(MakeStream("/Filter /ASCII85Decode", "@:E^~>").GetStream(), "abc");
    EXPECT_EQ(MakeStream("/Filter /ASCII85Decode", "@:E_W @:\n~>").GetStream(), "abcda");
    EXPECT_EQ(MakeStream("/Filter /ASCII85Decode", "@~>").GetStream(), "");
    EXPECT_EQ(DecodeError("/Filter /ASCII85Decode", "!z~>"),
              "PdfDirectObj::Ascii85Decode() - z inside ASCII85 5-tuple");
    EXPECT_EQ(DecodeError("/Filter /ASCII85Decode", "@:E~x"),
              "PdfDirectObj::Ascii85Decode() - ~ without > in ASCII85 section");
    EXPECT_EQ(DecodeError("/Filter /ASCII85Decode", "@:E_W"),
              "PdfDirectObj::Ascii85Decode() - EOF inside ASCII85 section");
    // The letter v comes directly after u, the highest digit of the alphabet.
    EXPECT_EQ(DecodeError("/Filter /ASCII85Decode", "@:v~>"),
              "PdfDirectObj::Ascii85Decode() - Bad character in ASCII85");
    EXPECT_EQ(DecodeError("/Filter /ASCII85Decode", "~"),
              "PdfDirectObj::Ascii85Decode() - ~ without > in ASCII85 section");
    // In all 1009 bytes: the zeros from 1004 to 1007 form a whole group and become z, while the
    // last zero is a group of one and is written as !!.
    std::string raw = Pattern(1001, 9) + std::string(8, '\0');
    EXPECT_EQ(MakeStream("/Filter /ASCII85Decode", Ascii85Encode(raw)).GetStream(), raw);
}

TEST(PdfStreamFilters, DecodesAsciiHexEdgeCases) {
    // A missing last digit counts as zero, so the lone 6 is read as 60, the backquote.
    EXPECT_EQ(MakeStream("/Filter /ASCIIHexDecode", "41 42\n4a6>").GetStream(), "ABJ`");
    EXPECT_EQ(MakeStream("/Filter /ASCIIHexDecode", ">").GetStream(), "");
    // Unlike ASCII85, data without its end mark is accepted here.
    EXPECT_EQ(MakeStream("/Filter /ASCIIHexDecode", "414").GetStream(), "A@");
    EXPECT_EQ(MakeStream("/Filter /ASCIIHexDecode", "41>42").GetStream(), "A");
    EXPECT_EQ(DecodeError("/Filter /ASCIIHexDecode", "4G>"), "PdfDirectObj::AsciiHexDecode()");
}

TEST(PdfStreamFilters, DecodesRunLength) {
    // The byte 02 copies the next three bytes, FE (254) repeats its byte 257 - 254 = 3 times, and
    // 80 ends the data, so what follows is ignored.
    EXPECT_EQ(MakeStream("/Filter /RunLengthDecode", std::string("\x02"
                                                                 "abc"
                                                                 "\xFE"
                                                                 "x"
                                                                 "\x80"
                                                                 "zz",
                                                                 8))
                  .GetStream(),
              "abcxxx");
    // The byte 05 promises six bytes but two are there; the decoder keeps these and does not fail.
    // The run below, whose byte is missing, likewise gives nothing.
    EXPECT_EQ(MakeStream("/Filter /RunLengthDecode", std::string("\x05"
                                                                 "ab",
                                                                 3))
                  .GetStream(),
              "ab");
    EXPECT_EQ(MakeStream("/Filter /RunLengthDecode", std::string("\x81", 1)).GetStream(), "");
}

TEST(PdfStreamFilters, DecodesLzwInThePdfLayout) {
    // The example of the PDF standard: most significant bit first, early change.
    const std::string encoded("\x80\x0B\x60\x50\x22\x0C\x0C\x85\x01", 9);
    EXPECT_EQ(MakeStream("/Filter /LZWDecode", encoded).GetStream(), "-----A---B");
    // The default of /EarlyChange is 1, so naming it must not alter the result.
    EXPECT_EQ(
        MakeStream("/Filter /LZWDecode /DecodeParms << /EarlyChange 1 >>", encoded).GetStream(),
        "-----A---B");
}

TEST(PdfStreamFilters, AppliesAFilterChainInOrderWithItsParameters) {
    std::string raw = Pattern(4 * 20, 3);
    // The filter array lists the decoding order, so the encoders are applied the other way round.
    // The null in /DecodeParms holds the place of the first filter, which keeps the predictor with
    // the second.
    std::string data = Ascii85Encode(Deflate(PngEncode(raw, 4, 1, 2)));
    PdfDirectObj stream = MakeStream(
        "/Filter [/ASCII85Decode /FlateDecode] /DecodeParms [null << /Predictor 12 /Columns 4 >>]",
        data);
    EXPECT_EQ(stream.GetStream(), raw);
    // A parameter array shorter than the filter array gives the later filters none.
    PdfDirectObj shortParms = MakeStream(
        "/Filter [/ASCIIHexDecode /FlateDecode] /DecodeParms [null]", HexEncode(Deflate(raw)));
    EXPECT_EQ(shortParms.GetStream(), raw);
}

TEST(PdfStreamFilters, RefusesUnknownFiltersAndFilterKinds) {
    // An unsupported name, a number in place of a name and a number inside the array are all
    // reported by GetStream itself, not by one of the decoders.
    EXPECT_EQ(DecodeError("/Filter /JBIG2Decode", "x"), "PdfDirectObj::GetStream()");
    EXPECT_EQ(DecodeError("/Filter 5", "x"), "PdfDirectObj::GetStream()");
    EXPECT_EQ(DecodeError("/Filter [/FlateDecode 5]", "x"), "PdfDirectObj::GetStream()");
}

// The same encoded streams decoded by qpdf and by us must agree byte for byte.
TEST(PdfStreamFilters, AgreesWithQpdfOnEveryFilter) {
    // Whole rows only: tools differ on how they finish a cut-short last row.
    std::string raw = Pattern(3 * 7 * 12, 11) + std::string(21 * 15, 'Q');
    struct Encoded {
        std::string entries;
        std::string data;
    };
    // A predictor row is 7 columns of 3 bytes, 21 in all. The fifth stream names predictor 12
    // while its rows carry tag 4, so a decoder has to follow the tag of the row and not the number
    // in the dictionary.
    const Encoded streams[] = {
        {"/Filter /FlateDecode", Deflate(raw)},
        {"/Filter /ASCII85Decode", Ascii85Encode(raw)},
        {"/Filter /ASCIIHexDecode", HexEncode(raw)},
        {"/Filter /RunLengthDecode", RunLengthEncode(raw)},
        {"/Filter /FlateDecode /DecodeParms << /Predictor 12 /Colors 3 /Columns 7 >>",
         Deflate(PngEncode(raw, 21, 3, 4))},
        {"/Filter /FlateDecode /DecodeParms << /Predictor 2 /Colors 3 /Columns 7 >>",
         Deflate(TiffEncode(raw, 21, 3))},
        {"/Filter [/ASCIIHexDecode /FlateDecode] /DecodeParms [null << /Predictor 11 /Colors 3 "
         "/Columns 7 >>]",
         HexEncode(Deflate(PngEncode(raw, 21, 3, 1)))},
    };
    PdfFixture fixture;
    fixture.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    fixture.Add(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    // The catalog and the page tree take numbers 1 and 2, so stream n is described by streams[n -
    // 3]; the loops below rely on this order.
    int number = 3;
    for (const auto& s : streams) fixture.AddStream(number++, s.entries, s.data);
    fixture.SetTrailer("/Root 1 0 R");
    ScratchDir scratch;
    std::string file = fixture.Build();
    auto path = scratch.Write("filters.pdf", file);
    for (int n = 3; n < number; ++n) {
        std::string theirs = RunTool("qpdf --show-object=" + std::to_string(n) +
                                     " --filtered-stream-data " + ShellQuote(path.string()));
        std::istringstream in(file);
        in.seekg(fixture.OffsetOf(n));
        PdfDirectObj header;
        // The three reads step over the number, the generation and the word obj, so the next read
        // starts at the dictionary of the stream.
        for (int i = 0; i < 3; ++i) header.Read(in);
        PdfDirectObj stream;
        stream.Read(in);
        const std::string& ours = stream.GetStream();
        EXPECT_TRUE(ours == theirs)
            << streams[n - 3].entries << ": " << ours.size() << " bytes, qpdf " << theirs.size();
        // Comparing qpdf with raw as well tells a wrong encoder here from a wrong decoder.
        EXPECT_TRUE(theirs == raw) << streams[n - 3].entries;
    }
}

}  // namespace
