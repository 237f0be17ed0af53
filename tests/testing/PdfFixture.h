#pragma once
// Small PDF files written by hand for tests, with every offset computed: objects are given as
// text, streams as dictionary text plus raw data, and the helper fills in /Length, the
// cross-reference section and startxref.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace varolis::testing {

class PdfFixture {
public:
    // Adds object `number` (numbers may be given in any order; gaps become free entries).
    void Add(int number, std::string body);
    // Adds a stream object; /Length is appended to the dictionary text given without "<<" ">>".
    void AddStream(int number, std::string dictionaryEntries, std::string data);
    // Entries written into the trailer dictionary besides /Size.
    void SetTrailer(std::string entries) { trailer_ = std::move(entries); }
    void SetHeader(std::string header) { header_ = std::move(header); }

    // The whole file. Offsets of the objects are known after this call.
    std::string Build();
    // An incremental update of `base` (whose newest section starts at prevXref): the objects
    // added to this fixture, one subsection per run of numbers, and a trailer with /Prev.
    std::string BuildUpdate(const std::string& base, std::int64_t prevXref, int size);
    std::int64_t OffsetOf(int number) const { return offsets_.at(number); }
    std::int64_t XrefOffset() const { return xrefOffset_; }

private:
    std::string header_ = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    std::map<int, std::string> objects_;
    std::string trailer_;
    std::map<int, std::int64_t> offsets_;
    std::int64_t xrefOffset_ = 0;
};

// A file of 300 x 400 pages, each drawing one of the words in Helvetica.
std::string PagesDrawing(const std::vector<std::string>& words);

// A file of one 612 x 792 page that draws its content and then a DCTDecode image of the JPEG,
// whose frame is width x height with one (grey), three (RGB) or four (CMYK, inverted as
// Adobe's programs store it) components, over the box (x, y, width, height in points).
struct JpegOnPage {
    std::string jpeg;
    int width = 0;
    int height = 0;
    int components = 3;
    double box[4] = {0, 0, 612, 792};
    std::string content;
};
std::string PageWithJpeg(const JpegOnPage& page);

// Runs a command through the shell and answers what it wrote to standard output; throws
// when it exits with a non-zero status.
std::string RunTool(const std::string& command);
// Quotes a path or argument for the shell.
std::string ShellQuote(const std::string& text);

}  // namespace varolis::testing
