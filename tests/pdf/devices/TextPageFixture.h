/*
 * Builds a PDF in memory from page descriptions, writes it to a scratch file and opens it for a
 * test. BuildTextDocument numbers the objects by a fixed plan: 1 to 5 are the catalog, the page
 * tree and the three fonts, and each page has a block of a hundred numbers. TextDocument runs the
 * whole chain in its constructor, so a test fills in its specs first and checks IsOpen before it
 * asks for pages.
 */
#pragma once
// Documents of text pages written by hand for the text device tests: each page has its own
// content stream over three standard fonts (/F1 Helvetica, /F2 Times-Roman, /F3 Courier,
// WinAnsi), optional article beads (each the only bead of its own thread, with a title) and
// optional production notes titled "** TEXT **". The document is opened with its page ring.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/content/page/PdfPage.h"
#include "pdf/document/PdfDocument.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace varolis::testing {

// The title is pasted into a PDF literal string as it stands, so a backslash or an unbalanced
// parenthesis in it must already be escaped.
struct FixtureBead {
    std::string title;
    // Page-space corners.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The corners become the annotation's /Rect in this order; the name needs the same escaping as a
// bead's title.
struct FixtureNote {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The name written under "** NAME **".
    std::string name;
};

struct TextPageSpec {
    TextPageSpec() = default;
    explicit TextPageSpec(std::string pageContent, double pageWidth = 612, double pageHeight = 792)
        : content(std::move(pageContent)), width(pageWidth), height(pageHeight) {}

    std::string content;
    double width = 612;
    double height = 792;
    // Copied to /Rotate, where PDF allows multiples of 90.
    int rotate = 0;
    std::vector<FixtureBead> beads;
    std::vector<FixtureNote> notes;
    // Extra entries of the page's /Font dictionary, e.g. "/F4 40 0 R".
    std::string extraFonts;
};

// Objects refer to one another by number, so the order of adding them is free. Numbers 6 to 99 are
// left for extraObjects, such as a font named in extraFonts.
inline std::string BuildTextDocument(const std::vector<TextPageSpec>& pages,
                                     const std::vector<std::pair<int, std::string>>& extraObjects = {}) {
    PdfFixture f;
    std::string kids;
    std::string threads;
    for (std::size_t k = 0; k < pages.size(); ++k) {
        const TextPageSpec& spec = pages[k];
        // The first page is object 100, its content 101, its beads start at 110, threads at 150
        // and notes at 180. A page thus has room for 40 beads before they reach the thread
        // numbers, 30 if it also has notes, and for 20 notes before the next page's block.
        const int base = 100 * static_cast<int>(k + 1);
        kids += std::to_string(base) + " 0 R ";
        std::string beads;
        for (std::size_t j = 0; j < spec.beads.size(); ++j) {
            const FixtureBead& bead = spec.beads[j];
            const int number = base + 10 + static_cast<int>(j);
            const int thread = base + 50 + static_cast<int>(j);
            beads += std::to_string(number) + " 0 R ";
            threads += std::to_string(thread) + " 0 R ";
            const std::string self = std::to_string(number) + " 0 R";
            // /N and /V both name the bead itself, which closes a ring of one. std::to_string
            // writes plain decimals such as 72.000000, never an exponent, which PDF numbers do not
            // allow.
            f.Add(number, "<< /Type /Bead /T " + std::to_string(thread) + " 0 R /P " + std::to_string(base) +
                              " 0 R /N " + self + " /V " + self + " /R [" + std::to_string(bead.x0) + " " +
                              std::to_string(bead.y0) + " " + std::to_string(bead.x1) + " " +
                              std::to_string(bead.y1) + "] >>");
            f.Add(thread, "<< /Type /Thread /F " + self + " /I << /Title (" + bead.title + ") >> >>");
        }
        std::string annots;
        for (std::size_t j = 0; j < spec.notes.size(); ++j) {
            const FixtureNote& note = spec.notes[j];
            const int number = base + 80 + static_cast<int>(j);
            annots += std::to_string(number) + " 0 R ";
            // The doubled backslash leaves the two characters \r in the file, which PDF string
            // syntax reads as a carriage return.
            f.Add(number, "<< /Type /Annot /Subtype /Text /T (** TEXT **) /Rect [" + std::to_string(note.x0) + " " +
                              std::to_string(note.y0) + " " + std::to_string(note.x1) + " " +
                              std::to_string(note.y1) + "] /Contents (** NAME **\\r" + note.name + "\\r) >>");
        }
        // /B and /Annots are left out altogether when the page has no beads or notes.
        f.Add(base, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(spec.width) + " " +
                        std::to_string(spec.height) + "] /Rotate " + std::to_string(spec.rotate) + " /Contents " +
                        std::to_string(base + 1) + " 0 R /Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R " +
                        spec.extraFonts + " >> >>" + (beads.empty() ? "" : " /B [" + beads + "]") +
                        (annots.empty() ? "" : " /Annots [" + annots + "]") + " >>");
        f.AddStream(base + 1, "", spec.content);
    }
    f.Add(1, "<< /Type /Catalog /Pages 2 0 R" + (threads.empty() ? std::string() : " /Threads [" + threads + "]") +
                 " >>");
    f.Add(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    f.Add(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    f.Add(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>");
    f.Add(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>");
    for (const auto& [number, body] : extraObjects) f.Add(number, body);
    f.SetTrailer("/Root 1 0 R");
    return f.Build();
}

class TextDocument {
public:
    explicit TextDocument(const std::vector<TextPageSpec>& pages,
                          const std::vector<std::pair<int, std::string>>& extraObjects = {}) {
        path_ = scratch_.Write("text.pdf", BuildTextDocument(pages, extraObjects)).string();
        // A nonzero result from Init counts as success.
        opened_ = document_.Init(path_, false, 4) != 0;
    }

    bool IsOpen() const { return opened_; }
    PdfPage* Page(int index) { return document_.GetPage(index); }
    PdfDocument& document() { return document_; }
    const std::string& path() const { return path_; }
    const ScratchDir& scratch() const { return scratch_; }

private:
    // Declared before the document, so it is destroyed after it.
    ScratchDir scratch_;
    PdfDocument document_;
    std::string path_;
    bool opened_ = false;
};

}  // namespace varolis::testing
