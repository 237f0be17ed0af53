#pragma once
// The device that turns a rendered page into words. It receives every text run the interpreter
// shows, splits the runs into words with one point per character, maps the glyph codes of the
// publisher's special fonts to plain characters, files each word in a sorted word map under a
// key that orders words by article bead, line and position, adds the named regions that the
// page's production notes mark, and at the end of the page cleans the map (duplicates, stray
// accents, fragments of one word) and writes one line per word to the output file when it has
// a name.
//
// The page matrix is the identity, so points and boxes are in PDF user space, y upward. All
// page state (the map, the pending word, the line reference of the keys) belongs to the device
// and is reset at BeginPage; the device is used by one thread at a time.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pdf/devices/PdfDevice_Text.h"
#include "pdf/devices/PdfTextRun.h"
#include "support/core/Rect.h"

class PdfBead;

class PdfDevice_ExtractText : public PdfDevice_Text {
public:
    // Words by key; keys compare bytewise and equal keys keep their order of arrival.
    using WordMap = std::multimap<std::string, PdfTextRun>;

    PdfDevice_ExtractText() = default;
    ~PdfDevice_ExtractText() override;

    // Splits one run into words.
    void DrawText(PdfFont& font, const v5r::Rect& box, const std::vector<v5r::Point>& positions,
                  const std::vector<std::uint32_t>& codes) override;
    void BeginPage() override;
    // Flushes, adds the production-note regions, cleans the map and dumps it.
    void EndPage() override;

    // The words of the last page rendered; readable until the next BeginPage.
    const WordMap& GetWords() const { return words_; }

    // The plain character of a glyph code; the first glyph of a run maps code 209 of the
    // publisher's rule fonts differently from later ones.
    static std::uint16_t MapChar(const PdfFont& font, std::uint32_t code, bool firstGlyph);
    // True when run b continues run a's baseline (first and end points), within a tolerance.
    static bool IsSameBaseline(v5r::Point a0, v5r::Point a1, v5r::Point b0, v5r::Point b1,
                               double tolerance);
    // The font name without its subset prefix (up to the last '+', or else a leading '/').
    static std::string StripSubsetPrefix(const std::string& name);

protected:
    // The key a word is filed under.
    virtual std::string MakeWordKey(PdfTextRun& run);
    // Nonzero when the word enters the map.
    virtual std::int32_t AcceptWord(PdfTextRun&) { return 1; }
    // Writes one line per word to the output file.
    virtual void DumpWords();
    // Files one word: finds its bead, asks AcceptWord and MakeWordKey.
    virtual void AddWord(PdfFont* font, const std::string& text, const std::vector<v5r::Point>& points);

    // The tolerance of IsSameBaseline for this device's zoom.
    double BaselineTolerance() const { return 1.01 * GetZoom(); }

    WordMap words_;
    PdfFont* currentFont_ = nullptr;
    std::string pendingText_;
    std::vector<v5r::Point> pendingPoints_;
    std::int32_t sequence_ = 0;
    double lastLineY_ = -1.0;

private:
    // What a font's name says about its characters; worked out once a run, not once a glyph.
    struct FontNameKind {
        bool yp = false;
        bool rule = false;
        bool v0002 = false;
    };
    static FontNameKind KindOfFontName(const std::string& name);
    // MapChar for a code's WinAnsi character in a font of that kind.
    static std::uint16_t MapChar(std::uint16_t ch, FontNameKind kind, bool firstGlyph);
    // The x extent of the character spacing in device units.
    double CharSpacingAllowance();
    void AppendPending(std::uint16_t character, v5r::Point point);
    void FlushPending(PdfFont& font);
    PdfBead* BeadAtDevice(v5r::Point point);
    void AddNoteRegions();

    void RemoveDuplicateWords();
    void JoinAccents();
    // Decides whether a and b are joined by JoinAccents.
    static bool JoinsAccent(const PdfTextRun& a, const PdfTextRun& b);
    // Removes a word's inner accents and the blanks they leave, and turns '*' into blanks.
    static void CleanAccents(PdfTextRun& run);
    void MergeWords();
};
