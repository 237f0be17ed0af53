// Every DCT and CCITT image stream of the shared real-world PDF corpus goes through the decoders:
// none may crash, and where the public tools decode a stream cleanly the decoders agree with
// them (djpeg for JPEG, poppler's pdfimages for fax images).

#include <gtest/gtest.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "pdf/document/CCITTFaxDecoder.h"
#include "pdf/document/JpegDecoder.h"
#include "support/core/Ascii.h"
#include "tests/testing/ImageFixtures.h"
#include "tests/testing/ScratchDir.h"

namespace {

namespace images = varolis::testing::images;

using boost::property_tree::ptree;
using images::Bytes;
using images::Quote;
using images::RunTool;

// Looks at direct children only and takes the key literally, not as a dotted path. The pointer
// points into the tree, so the tree must outlive it.
const ptree* Child(const ptree& tree, const std::string& key) {
    const auto found = tree.find(key);
    return found == tree.not_found() ? nullptr : &found->second;
}

// A null tree counts as one without the key, so callers can pass on the result of a failed Child
// lookup unchecked.
std::string Text(const ptree* tree, const std::string& key, const std::string& otherwise) {
    const ptree* child = tree ? Child(*tree, key) : nullptr;
    return child ? child->data() : otherwise;
}

int Number(const ptree* tree, const std::string& key, int otherwise) {
    const std::string text = Text(tree, key, "");
    return text.empty() ? otherwise : std::stoi(text);
}

// The property tree keeps JSON booleans as text, hence the comparison with "true".
bool Flag(const ptree* tree, const std::string& key, bool otherwise) {
    const std::string text = Text(tree, key, "");
    return text.empty() ? otherwise : text == "true";
}

// The single filter name of a stream, or the last one of an array.
std::string LastFilter(const ptree& dict) {
    const ptree* filter = Child(dict, "/Filter");
    if (!filter) return "";
    // A node without children is a plain name. In an array the filters apply in order, so the last
    // one names the image codec: ["/FlateDecode", "/DCTDecode"] gives "/DCTDecode".
    if (filter->empty()) return filter->data();
    return filter->back().second.data();
}

// Object number of each image pdfimages writes, in the order of its output files.
std::map<int, int> PdfImagesByObject(const std::string& listing) {
    std::map<int, int> files;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string page, num, type, w, h, color, comp, bpc, enc, interp, object;
        // The dashed rule under the header is a single word, so reading eleven fails there and the
        // line is dropped. The header itself has enough words and falls to the digit check on the
        // page column.
        if (!(words >> page >> num >> type >> w >> h >> color >> comp >> bpc >> enc >> interp >>
              object))
            continue;
        if (page.empty() || !v5r::IsAsciiDigit(page[0])) continue;
        // Inline images have no object number in this column and cannot be matched to a stream.
        if (!v5r::IsAsciiDigit(object[0])) continue;
        // emplace keeps the first entry, so an object listed as images 0 and 5 stays mapped to 0.
        files.emplace(std::stoi(object), std::stoi(num));
    }
    return files;
}

// For each PDF, qpdf dumps the streams to files and describes them in JSON, and pdfimages lists
// which object gave which image. Each image stream is decoded in full before any check can skip
// it, so streams without a usable reference still test that the decoder survives them.
TEST(CodecCorpus, ImageStreamsDecodeLikeThePublicTools) {
    const auto corpus = varolis::testing::CorpusDir() / "pdf";
    // The empty case needs its own check: an empty path joined with "pdf" is a relative path,
    // which could name a directory that happens to exist.
    if (varolis::testing::CorpusDir().empty() || !std::filesystem::is_directory(corpus)) {
        GTEST_SKIP() << "no corpus at " << corpus;
    }
    int jpegChecked = 0;
    int faxChecked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (entry.path().extension() != ".pdf") continue;
        const Bytes raw = images::ReadFile(entry.path());
        const std::string text(raw.begin(), raw.end());
        // A cheap text search that spares the external tools for files without either filter.
        if (text.find("DCTDecode") == std::string::npos &&
            text.find("CCITTFaxDecode") == std::string::npos)
            continue;
        SCOPED_TRACE(entry.path().filename().string());

        varolis::testing::ScratchDir dir;
        const auto json = dir / "objects.json";
        // qpdf answers 3 for files it had to repair; the JSON is written all the same.
        RunTool("qpdf --json --json-stream-data=file --json-stream-prefix=" + Quote(dir / "s") +
                " --decode-level=generalized " + Quote(entry.path()) + " " + Quote(json) +
                " 2>/dev/null");
        if (!std::filesystem::exists(json)) continue;
        ptree root;
        boost::property_tree::read_json(json.string(), root);
        const ptree* qpdf = Child(root, "qpdf");
        if (!qpdf || qpdf->size() < 2) continue;
        // The "qpdf" array holds a header first and then the map of objects.
        const ptree& objects = std::next(qpdf->begin())->second;

        RunTool("pdfimages -list " + Quote(entry.path()) + " > " + Quote(dir / "list.txt") +
                " 2>/dev/null");
        const Bytes listing = images::ReadFile(dir / "list.txt");
        // This map has the same name as the namespace alias. Before :: only namespaces and types
        // are looked up, so images::ReadFile below still means the alias.
        const auto images = PdfImagesByObject(std::string(listing.begin(), listing.end()));
        bool imagesWritten = false;

        for (const auto& [key, object] : objects) {
            const ptree* stream = Child(object, "stream");
            const ptree* dict = stream ? Child(*stream, "dict") : nullptr;
            const std::string file = Text(stream, "datafile", "");
            // Objects that are not streams, and the trailer, leave here.
            if (!dict || file.empty() || !std::filesystem::exists(file)) continue;
            const std::string filter = LastFilter(*dict);
            const Bytes data = images::ReadFile(file);

            // A JPEG begins with FF D8; data still wrapped in another filter does not and is
            // passed over.
            if (filter == "/DCTDecode" && data.size() > 2 && data[0] == 0xFF && data[1] == 0xD8) {
                JpegDecoder decoder;
                decoder.Start(data.data(), data.size());
                Bytes ours;
                for (int b; (b = decoder.GetByte()) >= 0;)
                    ours.push_back(static_cast<std::uint8_t>(b));
                // Compare only where djpeg is silent (no repairs) and the frame is baseline.
                const auto pnm = dir / "djpeg.pnm";
                const auto log = dir / "djpeg.log";
                // The options fix the integer DCT and plain repetition of chroma samples, since
                // another method would give slightly different samples.
                const bool clean = RunTool("djpeg -verbose -dct int -nosmooth -pnm -outfile " +
                                           Quote(pnm) + " " + Quote(file) + " 2> " + Quote(log));
                const Bytes logBytes = images::ReadFile(log);
                const std::string report(logBytes.begin(), logBytes.end());
                const bool baseline = report.find("Start Of Frame 0xc0") != std::string::npos;
                const bool repaired = report.find("Corrupt") != std::string::npos ||
                                      report.find("Premature") != std::string::npos ||
                                      report.find("Warning") != std::string::npos;
                // Four-component images are left out, as PNM has only grey and RGB forms.
                const bool cmyk = report.find("components=4") != std::string::npos;
                if (!clean || !baseline || repaired || cmyk) continue;
                const images::Pnm reference = images::ReadPnm(pnm);
                ASSERT_EQ(ours.size(), reference.samples.size()) << key;
                int worst = 0;
                for (std::size_t i = 0; i < ours.size(); ++i) {
                    worst = std::max(worst, std::abs(ours[i] - reference.samples[i]));
                }
                // Grey allows a rounding difference of 1. In a YCbCr image blue is Y + 1.772 Cb,
                // so an error of 1 in both already gives 2.77, hence 3 for colour.
                EXPECT_LE(worst, reference.channels == 1 ? 1 : 3) << key;
                ++jpegChecked;
            }

            if (filter == "/CCITTFaxDecode") {
                const ptree* parms = Child(*dict, "/DecodeParms");
                // Without /DecodeParms the pointer is null and every parameter takes the default
                // given here.
                const int columns = Number(parms, "/Columns", 1728);
                const int rows = Number(parms, "/Rows", 0);
                CCITTFaxDecoder decoder;
                // Black as 1 bits, as PBM files hold them.
                decoder.Start(data.data(), data.size(), Number(parms, "/K", 0),
                              Flag(parms, "/EndOfLine", false),
                              Flag(parms, "/EncodedByteAlign", false), columns, rows,
                              Flag(parms, "/EndOfBlock", true), !Flag(parms, "/BlackIs1", false));
                Bytes ours;
                for (int b; (b = decoder.GetByte()) >= 0;)
                    ours.push_back(static_cast<std::uint8_t>(b));

                // Keys look like "obj:12 0 R"; dropping four characters leaves "12 0 R", and stoi
                // stops at the space with 12.
                const int number = std::stoi(key.substr(4));
                const auto image = images.find(number);
                if (image == images.end()) continue;
                // One run writes all images of the PDF, so it is done at most once, and only when
                // a fax stream needs it.
                if (!imagesWritten) {
                    RunTool("pdfimages " + Quote(entry.path()) + " " + Quote(dir / "im") +
                            " 2>/dev/null");
                    imagesWritten = true;
                }
                char name[32];
                // The number is padded to at least three digits: 7 gives im-007.pbm.
                std::snprintf(name, sizeof name, "im-%03d.pbm", image->second);
                if (!std::filesystem::exists(dir / name)) continue;
                const images::Pnm reference = images::ReadPnm(dir / name);
                // With another width the rows would have different lengths and the bytes would not
                // line up.
                if (reference.width != columns) continue;
                const std::size_t rowBytes = (columns + 7) / 8;
                ASSERT_EQ(ours.size(), reference.samples.size()) << key;
                // Keeps only the bits inside the image in a row's last byte. For 203 columns 3
                // bits are used, and 0xFF00 >> 3 cut to a byte is 0xE0; for a multiple of 8 the
                // shift by 8 gives 0xFF.
                const std::uint8_t lastMask =
                    static_cast<std::uint8_t>(0xFF00 >> (columns % 8 ? columns % 8 : 8));
                int differing = 0;
                for (std::size_t i = 0; i < ours.size(); ++i) {
                    // With 203 columns a row has 26 bytes, so the mask applies at 25, 51 and so
                    // on; padding bits may differ freely.
                    const std::uint8_t mask = i % rowBytes == rowBytes - 1 ? lastMask : 0xFF;
                    differing += ((ours[i] ^ reference.samples[i]) & mask) != 0;
                }
                EXPECT_EQ(differing, 0) << key;
                ++faxChecked;
            }
        }
    }
    // Without this the test would pass even if every stream had been skipped.
    EXPECT_GT(jpegChecked + faxChecked, 0);
    std::printf("checked %d JPEG and %d fax images against the tools\n", jpegChecked, faxChecked);
}

}  // namespace
