/*
 * Assembles PDF files in memory from numbered object texts and offers shell helpers for running
 * outside tools on them. Add and AddStream fill a map sorted by number; Build or BuildUpdate then
 * writes the objects in that order, noting each offset as it goes, and derives the cross-reference
 * section and startxref from those notes. Both start the offsets afresh, so OffsetOf and
 * XrefOffset speak of the latest build. PagesDrawing and PageWithJpeg are ready-made documents put
 * together through the same calls.
 */
#include "tests/testing/PdfFixture.h"

#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace varolis::testing {

// Adding a number a second time replaces the earlier object. The generation is 0 throughout, which
// the cross-reference entries rely on.
void PdfFixture::Add(int number, std::string body) {
    objects_[number] = std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
}

void PdfFixture::AddStream(int number, std::string dictionaryEntries, std::string data) {
    // /Length counts the data alone; the line break put before endstream is not part of it.
    std::string body = "<< " + dictionaryEntries + " /Length " + std::to_string(data.size()) +
                       " >>\nstream\n" + data + "\nendstream";
    Add(number, std::move(body));
}

std::string PdfFixture::Build() {
    std::string file = header_;
    offsets_.clear();
    // /Size is the highest number plus one: objects 1 and 3 give 4, with entries 0 to 3. With no
    // objects it is 1, for entry 0 alone.
    int size = objects_.empty() ? 1 : objects_.rbegin()->first + 1;
    for (const auto& [number, text] : objects_) {
        offsets_[number] = static_cast<std::int64_t>(file.size());
        file += text;
    }
    xrefOffset_ = static_cast<std::int64_t>(file.size());
    file += "xref\n0 " + std::to_string(size) + "\n";
    char line[32];
    for (int n = 0; n < size; ++n) {
        auto found = offsets_.find(n);
        if (found == offsets_.end()) {
            // An entry must be exactly 20 bytes, hence the blank before the line break: 10 digits,
            // blank, 5 digits, blank, letter, blank, newline. Entry 0 heads the free list with
            // generation 65535; gaps get generation 0.
            std::snprintf(line, sizeof line, "%010d %05d f \n", 0, n == 0 ? 65535 : 0);
        } else {
            std::snprintf(line, sizeof line, "%010lld %05d n \n",
                          static_cast<long long>(found->second), 0);
        }
        file += line;
    }
    file += "trailer\n<< /Size " + std::to_string(size) + " " + trailer_ + " >>\nstartxref\n" +
            std::to_string(xrefOffset_) + "\n%%EOF\n";
    return file;
}

std::string PdfFixture::BuildUpdate(const std::string& base, std::int64_t prevXref, int size) {
    // The base is kept byte for byte in front, so the new offsets count from the start of the
    // whole file.
    std::string file = base;
    offsets_.clear();
    for (const auto& [number, text] : objects_) {
        offsets_[number] = static_cast<std::int64_t>(file.size());
        file += text;
    }
    xrefOffset_ = static_cast<std::int64_t>(file.size());
    file += "xref\n";
    char line[32];
    for (auto run = offsets_.begin(); run != offsets_.end();) {
        auto end = run;
        int count = 0;
        // Extends the run while numbers follow without a gap. Objects 3, 4 and 7 give the
        // subsection "3 2" and then, as 7 is not 3 + 2, a second one "7 1".
        while (end != offsets_.end() && end->first == run->first + count) {
            ++end;
            ++count;
        }
        file += std::to_string(run->first) + " " + std::to_string(count) + "\n";
        for (auto it = run; it != end; ++it) {
            std::snprintf(line, sizeof line, "%010lld %05d n \n",
                          static_cast<long long>(it->second), 0);
            file += line;
        }
        run = end;
    }
    // The size comes from the caller because this fixture holds just the changed objects and
    // cannot tell the highest number in the base.
    file += "trailer\n<< /Size " + std::to_string(size) + " /Prev " + std::to_string(prevXref) +
            " " + trailer_ + " >>\nstartxref\n" + std::to_string(xrefOffset_) + "\n%%EOF\n";
    return file;
}

std::string RunTool(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) throw std::runtime_error("RunTool: cannot start " + command);
    std::string output;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) output.append(buffer, got);
    // release() hands the pipe over so that it is closed once, here, where the exit status can be
    // read; the deleter covers the case of an exception while reading.
    int status = pclose(pipe.release());
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("RunTool: failed: " + command);
    }
    return output;
}

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            // A single quote cannot stand inside single quotes, so it closes them, adds an escaped
            // quote and opens them again: it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string PagesDrawing(const std::vector<std::string>& words) {
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Each word takes two numbers, page and contents: 10 and 11 for the first, 12 and 13 for
        // the second, clear of the fixed objects 1 to 3.
        const int page = 10 + 2 * static_cast<int>(i);
        kids += std::to_string(page) + " 0 R ";
        f.Add(page, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(page + 1) +
                        " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
        // The word goes into a PDF string as it stands, so its parentheses must balance and
        // backslashes act as escapes.
        f.AddStream(page + 1, "", "BT /F1 24 Tf 20 300 Td (" + words[i] + ") Tj ET");
    }
    f.Add(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(words.size()) +
                 " /MediaBox [0 0 300 400] >>");
    f.Add(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

std::string PageWithJpeg(const JpegOnPage& page) {
    // Indexed by the number of components; places 0 and 2 are fillers that the check below keeps
    // from being used.
    static const char* const kSpaces[] = {"/DeviceGray", "/DeviceGray", "/DeviceGray", "/DeviceRGB",
                                          "/DeviceCMYK"};
    if (page.components < 1 || page.components > 4 || page.components == 2)
        throw std::invalid_argument("a JPEG image has one, three or four components");
    std::ostringstream placed;
    // An image fills the unit square, so the matrix scales it to the box's width and height and
    // moves it to x, y: the default box gives "612 0 0 792 0 0 cm". q and Q confine that matrix to
    // the image.
    placed << page.content << "\nq " << page.box[2] << " 0 0 " << page.box[3] << ' ' << page.box[0]
           << ' ' << page.box[1] << " cm /Im0 Do Q";
    PdfFixture f;
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.Add(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] >>");
    f.Add(3,
          "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /XObject << /Im0 5 0 R >> "
          ">> >>");
    f.AddStream(4, "", placed.str());
    // For four components the /Decode array turns each channel round, since the samples are stored
    // inverted.
    f.AddStream(5,
                "/Type /XObject /Subtype /Image /Width " + std::to_string(page.width) +
                    " /Height " + std::to_string(page.height) + " /ColorSpace " +
                    kSpaces[page.components] + " /BitsPerComponent 8 /Filter /DCTDecode" +
                    (page.components == 4 ? " /Decode [1 0 1 0 1 0 1 0]" : ""),
                page.jpeg);
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

}  // namespace varolis::testing
