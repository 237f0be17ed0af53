/*
 * Serialises a TrueTypeSpec into the bytes of a font file, through static functions that share no
 * state. Build goes over the glyphs first, because the outlines yield the loca offsets, the
 * font-wide box and the maxima that the other tables record. Each table is made as a separate
 * string, and Assemble then lays them out behind a directory and fills in the checksums. Numbers
 * are narrowed to their field width by casts, so coordinates, advances and counts must fit in 16
 * bits.
 */
#pragma once
// Writes small TrueType programs for tests: glyphs made of straight on-curve contours, format
// 4 character maps for any platform and encoding, and a post table that names the glyphs
// (format 2) or not (format 3). Every table's offset, length and checksum is computed.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace truetype_testing {

// An absolute position in font units; Outline turns it into a delta.
struct Point {
    int x = 0;
    int y = 0;
};

// A contour closes by itself from its last point to its first, so the first point is not repeated.
// A glyph without contours, such as a space, has an advance and no outline.
struct Glyph {
    int advance = 0;
    std::vector<std::vector<Point>> contours;
};

// One format 4 subtable: codes to glyph ids.
struct CharacterMap {
    // The defaults, platform 3 and encoding 1, mean Windows with Unicode codes.
    std::uint16_t platform = 3;
    std::uint16_t encoding = 1;
    // The map keeps codes unique and ascending, as format 4 requires. Code 0xFFFF must stay out,
    // since Format4 adds it as the closing segment.
    std::map<std::uint16_t, std::uint16_t> glyphs;
};

struct TrueTypeSpec {
    int unitsPerEm = 1000;
    std::vector<Glyph> glyphs;  // glyph 0 first
    // Written in the order given; the format wants them ascending by platform, then by encoding.
    std::vector<CharacterMap> maps;
    std::vector<std::string> names;  // one per glyph, or none for a post table without names
};

class TrueTypeBuilder {
public:
    static std::string Build(const TrueTypeSpec& spec) {
        std::vector<std::pair<std::string, std::string>> tables;
        std::string glyf;
        std::string loca;
        // Starts as zeros rather than inverted, so the font's box always takes in the origin: a
        // lone glyph spanning x 100 to 500 gives 0 to 500.
        Box all{};
        std::size_t maxPoints = 0;
        std::size_t maxContours = 0;
        for (const Glyph& glyph : spec.glyphs) {
            // The offset is taken before the outline is added, so a glyph without contours gets
            // the same offset as its successor, which is how loca marks an empty glyph.
            U32(loca, static_cast<std::uint32_t>(glyf.size()));
            glyf += Outline(glyph, all);
            while (glyf.size() % 4) glyf += '\0';
            std::size_t points = 0;
            for (const auto& contour : glyph.contours) points += contour.size();
            maxPoints = std::max(maxPoints, points);
            maxContours = std::max(maxContours, glyph.contours.size());
        }
        // One offset more than there are glyphs: a glyph's length is the next offset minus its
        // own, so the last glyph needs an end.
        U32(loca, static_cast<std::uint32_t>(glyf.size()));
        const auto count = static_cast<std::uint16_t>(spec.glyphs.size());
        tables.emplace_back("cmap", Cmap(spec.maps));
        tables.emplace_back("glyf", glyf);
        tables.emplace_back("head", Head(spec, all));
        tables.emplace_back("hhea", Hhea(spec, all));
        // A full record per glyph, the advance and a zero side bearing, which matches the record
        // count that Hhea writes.
        std::string hmtx;
        for (const Glyph& glyph : spec.glyphs) {
            U16(hmtx, static_cast<std::uint16_t>(glyph.advance));
            U16(hmtx, 0);
        }
        tables.emplace_back("hmtx", hmtx);
        tables.emplace_back("loca", loca);
        std::string maxp;
        U32(maxp, 0x00010000);
        U16(maxp, count);
        U16(maxp, static_cast<std::uint16_t>(maxPoints));
        U16(maxp, static_cast<std::uint16_t>(maxContours));
        for (int k = 0; k < 2; ++k) U16(maxp, 0);
        // The count of zones; the zeros around it are limits for composite glyphs and
        // instructions, which these fonts do not have.
        U16(maxp, 2);
        for (int k = 0; k < 8; ++k) U16(maxp, 0);
        tables.emplace_back("maxp", maxp);
        tables.emplace_back("post", Post(spec.names));
        return Assemble(tables);
    }

private:
    struct Box {
        int xMin = 0;
        int yMin = 0;
        int xMax = 0;
        int yMax = 0;
    };

    // Font files are big-endian, so the high byte goes first whatever the host's order.
    static void U16(std::string& out, std::uint16_t value) {
        out += static_cast<char>(value >> 8);
        out += static_cast<char>(value & 0xFF);
    }
    // The cast keeps the two's complement bits: -2 is written as FF FE.
    static void I16(std::string& out, int value) { U16(out, static_cast<std::uint16_t>(value)); }
    static void U32(std::string& out, std::uint32_t value) {
        U16(out, static_cast<std::uint16_t>(value >> 16));
        U16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    }

    static std::string Outline(const Glyph& glyph, Box& all) {
        if (glyph.contours.empty()) return {};
        // Inverted limits, so that the first point sets all four sides.
        Box box{0x7FFF, 0x7FFF, -0x7FFF, -0x7FFF};
        for (const auto& contour : glyph.contours) {
            for (const Point& p : contour) {
                box = {std::min(box.xMin, p.x), std::min(box.yMin, p.y), std::max(box.xMax, p.x),
                       std::max(box.yMax, p.y)};
            }
        }
        all = {std::min(all.xMin, box.xMin), std::min(all.yMin, box.yMin),
               std::max(all.xMax, box.xMax), std::max(all.yMax, box.yMax)};
        std::string out;
        I16(out, static_cast<int>(glyph.contours.size()));
        for (const int value : {box.xMin, box.yMin, box.xMax, box.yMax}) I16(out, value);
        // Contours are stored as the index of their last point, hence the start at -1: contours of
        // 4 and 3 points give 3 and 6.
        int last = -1;
        for (const auto& contour : glyph.contours) {
            last += static_cast<int>(contour.size());
            U16(out, static_cast<std::uint16_t>(last));
        }
        U16(out, 0);  // no instructions
        // The format stores all flags, then all x deltas, then all y deltas, so the coordinates
        // are collected apart while the flags go straight out.
        std::string xs;
        std::string ys;
        // Not reset between contours: the first point of a contour is relative to the last point
        // of the one before.
        Point pen{};
        for (const auto& contour : glyph.contours) {
            for (const Point& p : contour) {
                out += '\x01';  // on the curve, both coordinates as 16-bit deltas
                I16(xs, p.x - pen.x);
                I16(ys, p.y - pen.y);
                pen = p;
            }
        }
        return out + xs + ys;
    }

    static std::string Format4(const CharacterMap& map) {
        std::vector<std::pair<std::uint16_t, std::uint16_t>> segments(map.glyphs.begin(),
                                                                      map.glyphs.end());
        segments.emplace_back(0xFFFF, 0);
        const auto count = static_cast<std::uint16_t>(segments.size());
        // Search hints for a binary search, from the largest power of two within the count. Five
        // segments give power 4 and selector 2, so the four fields hold 10, 8, 2 and 2.
        std::uint16_t power = 1;
        std::uint16_t selector = 0;
        while (power * 2 <= count) {
            power = static_cast<std::uint16_t>(power * 2);
            ++selector;
        }
        std::string body;
        U16(body, static_cast<std::uint16_t>(2 * count));
        U16(body, static_cast<std::uint16_t>(2 * power));
        U16(body, selector);
        U16(body, static_cast<std::uint16_t>(2 * (count - power)));
        for (const auto& [code, glyph] : segments) U16(body, code);
        U16(body, 0);
        for (const auto& [code, glyph] : segments) U16(body, code);
        // One segment per code, whose delta takes the code to its glyph (0xFFFF to glyph 0).
        for (const auto& [code, glyph] : segments)
            U16(body, static_cast<std::uint16_t>(code == 0xFFFF ? 1 : glyph - code));
        // A zero range offset tells the reader to use the delta, modulo 65536. Code 65 for glyph 3
        // has delta 65474, and 65 + 65474 = 65539 wraps to 3.
        for (std::uint16_t k = 0; k < count; ++k) U16(body, 0);
        std::string table;
        U16(table, 4);
        // The 6 bytes are format, length and language. The length comes to 16 + 8 per segment and
        // must fit in 16 bits, which limits a map to 8188 codes.
        U16(table, static_cast<std::uint16_t>(6 + body.size()));
        U16(table, 0);
        return table + body;
    }

    static std::string Cmap(const std::vector<CharacterMap>& maps) {
        std::string header;
        U16(header, 0);
        U16(header, static_cast<std::uint16_t>(maps.size()));
        std::string subtables;
        // Offsets count from the start of the cmap table, past its 4-byte header and 8 bytes per
        // map: with two maps the first subtable is at 20.
        const std::size_t start = 4 + 8 * maps.size();
        for (const CharacterMap& map : maps) {
            U16(header, map.platform);
            U16(header, map.encoding);
            U32(header, static_cast<std::uint32_t>(start + subtables.size()));
            subtables += Format4(map);
        }
        return header + subtables;
    }

    static std::string Head(const TrueTypeSpec& spec, const Box& all) {
        std::string head;
        U32(head, 0x00010000);
        U32(head, 0x00010000);
        U32(head, 0);  // checksum adjustment, set once the file is whole
        // The magic number the format prescribes for head.
        U32(head, 0x5F0F3CF5);
        U16(head, 0x000B);
        U16(head, static_cast<std::uint16_t>(spec.unitsPerEm));
        for (int k = 0; k < 4; ++k) U32(head, 0);  // created and modified
        for (const int value : {all.xMin, all.yMin, all.xMax, all.yMax}) I16(head, value);
        U16(head, 0);
        U16(head, 8);
        I16(head, 2);
        I16(head, 1);  // long loca offsets
        I16(head, 0);
        return head;
    }

    static std::string Hhea(const TrueTypeSpec& spec, const Box& all) {
        int widest = 0;
        for (const Glyph& glyph : spec.glyphs) widest = std::max(widest, glyph.advance);
        std::string hhea;
        U32(hhea, 0x00010000);
        // The box includes the origin, so the ascent is never below zero and the descent never
        // above it.
        I16(hhea, all.yMax);
        I16(hhea, all.yMin);
        I16(hhea, 0);
        U16(hhea, static_cast<std::uint16_t>(widest));
        I16(hhea, 0);
        I16(hhea, 0);
        I16(hhea, all.xMax);
        // A rise of 1 with the zero run that follows describes an upright caret.
        I16(hhea, 1);
        for (int k = 0; k < 7; ++k) I16(hhea, 0);  // slope run, offset, reserved, format
        U16(hhea, static_cast<std::uint16_t>(spec.glyphs.size()));
        return hhea;
    }

    // Names must be absent or match the glyphs one for one, since the table is indexed by glyph
    // id.
    static std::string Post(const std::vector<std::string>& names) {
        std::string post;
        U32(post, names.empty() ? 0x00030000 : 0x00020000);
        for (int k = 0; k < 7; ++k) U32(post, 0);
        if (names.empty()) return post;
        U16(post, static_cast<std::uint16_t>(names.size()));
        // Every name but .notdef is written out, after the 258 standard Macintosh names.
        std::string strings;
        std::uint16_t next = 258;
        for (const std::string& name : names) {
            if (name == ".notdef") {
                // Index 0 in the standard Macintosh set is .notdef itself, so no string is stored.
                U16(post, 0);
                continue;
            }
            // Indices follow the order of the stored strings: .notdef, a, b become 0, 258, 259,
            // even though a and b are standard names too.
            U16(post, next++);
            // A single length byte comes before the text, so a name can have at most 255 bytes.
            strings += static_cast<char>(name.size());
            strings += name;
        }
        return post + strings;
    }

    // Sums big-endian 32-bit words modulo 2^32. Bytes past the end count as zero, so a table gives
    // the same sum with or without its padding.
    static std::uint32_t Checksum(const std::string& data) {
        std::uint32_t sum = 0;
        for (std::size_t k = 0; k < data.size(); k += 4) {
            std::uint32_t word = 0;
            for (std::size_t b = 0; b < 4; ++b) {
                const auto byte = k + b < data.size() ? static_cast<std::uint8_t>(data[k + b]) : 0;
                word = word << 8 | byte;
            }
            sum += word;
        }
        return sum;
    }

    static std::string Assemble(std::vector<std::pair<std::string, std::string>> tables) {
        // The directory must ascend by tag, because readers may search it by halves.
        std::sort(tables.begin(), tables.end());
        const auto count = static_cast<std::uint16_t>(tables.size());
        std::uint16_t power = 1;
        std::uint16_t selector = 0;
        while (power * 2 <= count) {
            power = static_cast<std::uint16_t>(power * 2);
            ++selector;
        }
        std::string file;
        U32(file, 0x00010000);
        U16(file, count);
        U16(file, static_cast<std::uint16_t>(16 * power));
        U16(file, selector);
        U16(file, static_cast<std::uint16_t>(16 * (count - power)));
        std::string data;
        std::size_t headAt = 0;
        // Table offsets count from the start of the file, after 12 bytes of header and 16 per
        // table: 140 for eight tables. This is a multiple of 4, so padding the data alone keeps
        // the tables aligned.
        const std::size_t start = 12 + 16 * tables.size();
        for (const auto& [tag, table] : tables) {
            if (tag == "head") headAt = start + data.size();
            file += tag;
            // The head table is summed here while its adjustment field is still zero, as the
            // format asks. The length written below leaves out the padding.
            U32(file, Checksum(table));
            U32(file, static_cast<std::uint32_t>(start + data.size()));
            U32(file, static_cast<std::uint32_t>(table.size()));
            data += table;
            while (data.size() % 4) data += '\0';
        }
        file += data;
        // Must come after the directory and data are joined, with the field still zero. The field
        // lies on a 4-byte boundary, 8 bytes into head, so storing the difference there brings the
        // sum of the whole file to 0xB1B0AFBA.
        const std::uint32_t adjustment = 0xB1B0AFBAu - Checksum(file);
        for (int b = 0; b < 4; ++b)
            file[headAt + 8 + static_cast<std::size_t>(b)] =
                static_cast<char>(adjustment >> (24 - 8 * b));
        return file;
    }
};

}  // namespace truetype_testing
