// The listing queries of a page-description page: hit tests, navigation between lines and
// columns, listing texts and names, and the search for the listing that matches a name best.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <mutex>

#include "book/sections/kvf/KvPage.h"
#include "support/core/Ascii.h"

namespace KVF {

namespace {

// Scores of the search: the best possible common prefix and the weight of one character.
constexpr std::int32_t kMaxPrefix = 127;
// Two bytes differ by at most 255, so with this weight one more matching character outweighs
// whatever gap there is at the first mismatch.
constexpr std::int32_t kPrefixWeight = 256;

// Guards installedNormaliser, which is shared by all pages; Normaliser and InstallKeyNormaliser
// both take it.
std::mutex normaliserMutex;
std::shared_ptr<const KvPage::KeyNormaliser> installedNormaliser;

// Hands out a copy of the shared pointer, so a search keeps its normaliser alive even if another
// is installed meanwhile. Null until one is installed.
std::shared_ptr<const KvPage::KeyNormaliser> Normaliser() {
    const std::lock_guard<std::mutex> lock(normaliserMutex);
    return installedNormaliser;
}

// Accepts null, so the loops below can test the end of a chain and the item kind in one call.
bool IsText(const PageItem* item) { return item && item->kind == ItemKind::kListingText; }

// The item must hold a TextRun: Text() is null for other records and is dereferenced unchecked.
// Callers test IsText first or start from an item that passed it.
const std::string& TextOf(const PageItem& item) { return item.Text()->text; }

bool BeginsWithFF(const PageItem& item) {
    const std::string& text = TextOf(item);
    // The cast matters where char is signed: the byte would then compare as -1 and never equal
    // 0xFF.
    return !text.empty() && static_cast<unsigned char>(text.front()) == 0xFF;
}

bool SameFont(const PageItem& a, const PageItem& b) {
    return a.Text()->fontId == b.Text()->fontId && a.Text()->fontSize == b.Text()->fontSize;
}

std::string Upper(std::string text) {
    v5r::ToAsciiUpper(text);
    return text;
}

// The item after this one in its block; null at the block's end.
const PageItem* After(const PageItem& item) {
    const auto& items = item.block->items;
    // Items are matched by address, not by content, and the search starts at the block's front
    // each time, so a step costs time in proportion to the item's place in the block.
    auto it = std::find_if(items.begin(), items.end(),
                           [&item](const PageItem& each) { return &each == &item; });
    if (it == items.end() || ++it == items.end()) return nullptr;
    return &*it;
}

// The first text run of the block at or after the item; null when there is none.
const PageItem* TextFrom(const PageItem* item) {
    while (item && !IsText(item)) item = After(*item);
    return item;
}

const PageItem* FirstText(const ColumnBlock& block) {
    return block.items.empty() ? nullptr : TextFrom(&block.items.front());
}

// The first text run of the item's line, found through the previous-item links.
const PageItem& LineStartOf(const PageItem& item) {
    const PageItem* start = &item;
    // The block test keeps runs of equal y in two blocks from being joined into one line. An item
    // of another kind between two runs also ends the walk.
    while (IsText(start->previous) && start->previous->y == item.y &&
           start->previous->block == item.block) {
        start = start->previous;
    }
    return *start;
}

// The text runs of the item's line from the item on.
template <typename Visit>
void ForEachRunOfLine(const PageItem& item, Visit visit) {
    // The first item with another y ends the line, whatever its kind; an item of another kind at
    // the same y is only skipped.
    for (const PageItem* run = &item; run && run->y == item.y; run = After(*run)) {
        if (IsText(run) && !visit(*run)) return;
    }
}

// The text runs from the item on, line by line onto the following lines that start at or right
// of the line before (moving as NextItem does), until visit answers false.
template <typename Visit>
void ForEachRunOnward(const KvPage& page, const PageItem& item, Visit visit) {
    const PageItem* line = &item;
    for (;;) {
        bool stopped = false;
        ForEachRunOfLine(*line, [&](const PageItem& run) {
            stopped = !visit(run);
            return !stopped;
        });
        const PageItem* next = page.NextItem(*line);
        // NextItem answers the line itself when nothing follows. A line at x 110 continues one at
        // x 100, a line at x 90 does not; the first line of the next column is judged by the same
        // test.
        if (stopped || next == line || next->x < line->x) return;
        line = next;
    }
}

}  // namespace

void KvPage::InstallKeyNormaliser(KeyNormaliser normaliser) {
    // Built before the lock is taken, so the lock covers only the exchange of pointers. Installing
    // an empty normaliser still gives a non-null pointer, which is why FindText tests both the
    // pointer and what it points to.
    auto installed = std::make_shared<const KeyNormaliser>(std::move(normaliser));
    const std::lock_guard<std::mutex> lock(normaliserMutex);
    installedNormaliser = std::move(installed);
}

namespace {

// Block order, column lookup and indents of one page.
class PageBlocks {
public:
    explicit PageBlocks(const KvPage& page) : page_(page) {}

    const ColumnBlock* ColumnUnder(std::int32_t x) const { return page_.ColumnUnder(x); }

    // The column block of an item: its own block, or for the full-width block the column under
    // the item's x.
    const ColumnBlock* ColumnOf(const PageItem& item) const {
        // The full-width block is the first of the page and is recognised by address. ColumnUnder
        // may find no column, so callers test the result for null.
        if (item.block != &page_.GetBlocks().front()) return item.block;
        return ColumnUnder(item.x);
    }

    const ColumnBlock* After(const ColumnBlock& block) const {
        const auto& blocks = page_.GetBlocks();
        auto it = Find(block);
        if (it == blocks.end() || ++it == blocks.end()) return nullptr;
        return &*it;
    }

    const ColumnBlock* Before(const ColumnBlock& block) const {
        const auto& blocks = page_.GetBlocks();
        auto it = Find(block);
        if (it == blocks.end() || it == blocks.begin()) return nullptr;
        return &*std::prev(it);
    }

    // True when the item lies right of its block's x + the indent.
    static bool Indented(const PageItem& item, std::int32_t indent) {
        // The sum is formed in 64 bits so that it cannot overflow. With block x 100 and indent 6,
        // an item at 106 is not indented and one at 107 is.
        return std::int64_t{item.x} > std::int64_t{item.block->x} + indent;
    }

    bool IsListingStart(const PageItem& item) const {
        return IsText(&item) && !Indented(item, page_.GetHeader().indent1);
    }

    bool IsLastColumn(const ColumnBlock& block) const {
        // With 4 columns this is the block of index 5. NextItem ends its search there, while
        // NextLineStart and ItemInNextColumn do not ask.
        return block.index == page_.GetHeader().columns + 1;
    }

private:
    std::list<ColumnBlock>::const_iterator Find(const ColumnBlock& block) const {
        const auto& blocks = page_.GetBlocks();
        // Compares addresses, so a block that is not one of this page's gives the end, which After
        // and Before turn into null.
        return std::find_if(blocks.begin(), blocks.end(),
                            [&block](const ColumnBlock& each) { return &each == &block; });
    }

    // Only a reference is kept, so a PageBlocks must not outlive its page; the methods here create
    // one for the length of a call.
    const KvPage& page_;
};

}  // namespace

// Looks first for a text run of another y later in the item's own block, then for the first text
// run of the following columns, passing over those without text. For an item of the full-width
// block, the columns after the one under its x are searched.
const PageItem* KvPage::NextItem(const PageItem& item) const {
    for (const PageItem* next = After(item); next; next = After(*next)) {
        if (IsText(next) && next->y != item.y) return next;
    }
    const PageBlocks blocks(*this);
    const ColumnBlock* column = blocks.ColumnOf(item);
    for (const ColumnBlock* next = column ? blocks.After(*column) : nullptr;
         next && !blocks.IsLastColumn(*next); next = blocks.After(*next)) {
        if (const PageItem* first = FirstText(*next)) return first;
    }
    // The item itself, not null, means that there is no further line. Loops over lines must
    // compare for this or they would never end.
    return &item;
}

// Follows the previous-item links from the start of the line, with no limit to the block, and
// answers a line's first run. On the first line it answers that line's start, so a caller that
// compares for the end must pass a line start, as GetListingName does.
const PageItem* KvPage::PrevItem(const PageItem& item) const {
    const PageItem* previous = LineStartOf(item).previous;
    while (previous && !IsText(previous)) previous = previous->previous;
    if (!previous) return &LineStartOf(item);
    return &LineStartOf(*previous);
}

// Unlike NextItem, this stops at items of every kind, goes on from the item's own block rather
// than the column under it, and also enters the last column.
const PageItem* KvPage::NextLineStart(const PageItem& item) const {
    for (const PageItem* next = After(item); next; next = After(*next)) {
        if (next->y != item.y) return next;
    }
    const PageBlocks blocks(*this);
    for (const ColumnBlock* next = blocks.After(*item.block); next; next = blocks.After(*next)) {
        if (!next->items.empty()) return &next->items.front();
    }
    return &item;
}

namespace {

// From the column's first line, moving line by line within blocks of its column index, the
// first line below y; else the column's last line. Null when the column has no text.
const PageItem* LineBelow(const KvPage& page, const ColumnBlock& column, std::int32_t y) {
    const PageItem* line = FirstText(column);
    const PageItem* last = nullptr;
    // NextItem runs on into the following blocks, so the index test is what ends the walk at the
    // column's end.
    while (line && line->block->index == column.index) {
        // Strictly below: with lines at 100, 120 and 140, y 120 gives the line at 140, and so does
        // y 150, through the fallback to the last line.
        if (line->y > y) return line;
        last = line;
        const PageItem* next = page.NextItem(*line);
        if (next == line) break;
        line = next;
    }
    return last;
}

}  // namespace

const PageItem* KvPage::ItemInNextColumn(const PageItem& item) const {
    const PageBlocks blocks(*this);
    const ColumnBlock* column = blocks.ColumnOf(item);
    const ColumnBlock* next = column ? blocks.After(*column) : nullptr;
    // The item itself is the answer when there is no column to move to; a next column without text
    // is not passed over for a later one.
    if (!next) return &item;
    const PageItem* line = LineBelow(*this, *next, item.y);
    return line ? line : &item;
}

const PageItem* KvPage::ItemInPrevColumn(const PageItem& item) const {
    const PageBlocks blocks(*this);
    const ColumnBlock* column = blocks.ColumnOf(item);
    if (!column || column->index <= 1) return &item;
    const ColumnBlock* before = blocks.Before(*column);
    // The block before a column can be the full-width one, which does not count as a column.
    if (!before || before == &blocks_.front()) return &item;
    const PageItem* line = LineBelow(*this, *before, item.y);
    return line ? line : &item;
}

const PageItem* KvPage::ItemAt(std::int32_t x, std::int32_t y) const {
    const ColumnBlock* column = PageBlocks(*this).ColumnUnder(x);
    if (!column) return nullptr;
    const PageItem* line = FirstText(*column);
    const PageItem* last = nullptr;
    while (line && line->block->index == column->index) {
        // A line at y itself counts here, unlike in LineBelow: with lines at 100 and 120, y 100
        // gives the first and y 101 the second. A y below them all gives the last line.
        if (line->y >= y) return line;
        last = line;
        const PageItem* next = NextItem(*line);
        if (next == line) break;
        line = next;
    }
    return last;
}

std::int32_t KvPage::LinkAt(std::int32_t x, std::int32_t y, std::string& target) const {
    target.clear();
    for (const PageLink& link : links_) {
        const auto& [left, top, right, bottom] = link.rect;
        if (left == -1 && top == -1 && right == -1 && bottom == -1) continue;
        // Left and top are inside, right and bottom outside, so links that share an edge do not
        // both answer. Where links overlap, the first in links_ wins.
        if (x >= left && x < right && y >= top && y < bottom) {
            target = link.target;
            return 1;
        }
    }
    return 0;
}

Kv::PageLocation KvPage::ItemLocation(const PageItem& item, std::int32_t firstOffset) const {
    const double scale = zoom_ * 0.01;
    // Takes the zoom out of the item's coordinates: at zoom 200 an x of 101 becomes (101 - 0.5) /
    // 2 = 50.25.
    return Kv::PageLocation(number_ - firstOffset, (item.x - 0.5) / scale, (item.y - 0.5) / scale);
}

const PageItem* KvPage::FirstListing() const {
    if (blocks_.size() >= 2) {
        const PageBlocks blocks(*this);
        // The walk starts in the second block, as the first is the full-width one, and takes the
        // first line that is not indented.
        const PageItem* line = FirstText(*std::next(blocks_.begin()));
        while (line) {
            if (blocks.IsListingStart(*line)) return line;
            const PageItem* next = NextItem(*line);
            if (next == line) break;
            line = next;
        }
    }
    // Without such a line, the first text run of the page will do, indented or not, so null means
    // a page without listing text.
    for (const ColumnBlock& block : blocks_) {
        if (const PageItem* first = FirstText(block)) return first;
    }
    return nullptr;
}

const PageItem* KvPage::NextListing(const PageItem& item) const {
    const PageBlocks blocks(*this);
    const PageItem* line = &item;
    for (;;) {
        const PageItem* next = NextItem(*line);
        // Turns NextItem's answer for the end into null, which ends the loop in FindText.
        if (next == line) return nullptr;
        if (blocks.IsListingStart(*next)) return next;
        line = next;
    }
}

void KvPage::GetListingText(const PageItem& item, std::string& lineText, std::string& keyText,
                            std::string& startText) const {
    // Walks back, from the item itself, to the nearest text run that is not indented; its first
    // word becomes startText.
    const PageItem* start = &item;
    while (start && !(IsText(start) && !PageBlocks::Indented(*start, header_.indent1))) {
        start = start->previous;
    }
    startText.clear();
    if (start) {
        const std::string& text = TextOf(*start);
        startText = Upper(text.substr(0, text.find(' ')));
    }
    // lineText and keyText are appended to, not cleared, while startText is replaced. For kind 5,
    // an indented line "Mary" under "Smith John" adds "SMITH Mary " to keyText.
    if (kind_ == 5) keyText += startText + " ";
    ForEachRunOfLine(item, [&](const PageItem& run) {
        lineText += TextOf(run) + " ";
        keyText += TextOf(run) + " ";
        return true;
    });
}

std::string KvPage::GetListingName(const PageItem& item) const {
    if (!IsText(&item)) return {};
    const std::int32_t indent = header_.indent1;
    const PageItem* start = &LineStartOf(item);
    // An indented line, or one beginning with the 0xFF byte, belongs to a listing further up, so
    // the search climbs line by line; if it runs out of lines the name is empty.
    while (start && (PageBlocks::Indented(*start, indent) || BeginsWithFF(*start))) {
        const PageItem* previous = start->previous;
        while (previous && !IsText(previous)) previous = previous->previous;
        start = previous ? &LineStartOf(*previous) : nullptr;
    }
    if (!start) return {};
    // Lines above whose runs are all in the start run's font continue the name upwards.
    for (;;) {
        const PageItem* above = PrevItem(*start);
        if (above == start || PageBlocks::Indented(*above, indent)) break;
        bool allSame = true;
        ForEachRunOfLine(*above, [&](const PageItem& run) {
            allSame = allSame && SameFont(run, *start);
            return allSame;
        });
        if (!allSame) break;
        start = above;
    }
    std::string name;
    ForEachRunOnward(*this, *start, [&](const PageItem& run) {
        // The name ends before a run in another font or one beginning with 0xFF. A run ending in a
        // hyphen is still added but is the last. Each run is followed by a blank, so the name ends
        // in one.
        if (!SameFont(run, *start) || BeginsWithFF(run)) return false;
        name += Upper(TextOf(run)) + " ";
        return !TextOf(run).ends_with('-');
    });
    return name;
}

std::string KvPage::ListingKey(const PageItem& listing) const {
    const TextRun& first = *listing.Text();
    std::string key;
    ForEachRunOnward(*this, listing, [&](const PageItem& run) {
        // Runs beginning with 0xFF are passed over here, whereas in GetListingName and
        // SurnameKeyLine they end the text.
        if (BeginsWithFF(run)) return true;
        if (!SameFont(run, listing) || run.Text()->alignment != first.alignment) return false;
        key += Upper(TextOf(run));
        // Runs "Smith" and "John" give "SMITH JOHN ", but "SMITHJOHN" with alignment 'X'.
        if (run.Text()->alignment != 'X') key += ' ';
        return !TextOf(run).ends_with('-');
    });
    return key;
}

std::string KvPage::SurnameKey(const PageItem& line) const {
    std::string text;
    ForEachRunOfLine(line, [&](const PageItem& run) {
        if (SameFont(run, line)) text += (text.empty() ? "" : " ") + TextOf(run);
        return true;
    });
    const std::size_t firstBlank = text.find(' ');
    std::size_t lower = std::string::npos;
    // Starting at the first blank skips the first word, whose own lower-case letters must not
    // count. A text of a single word skips the loop altogether.
    for (std::size_t i = firstBlank; i != std::string::npos && i < text.size(); ++i) {
        if (v5r::IsAsciiLower(text[i])) {
            lower = i;
            break;
        }
    }
    if (lower != std::string::npos) {
        // Cuts at the blank before the first later word with a lower-case letter: "VAN DYKE John"
        // gives "VAN DYKE". The first blank lies before that letter, so rfind cannot fail.
        text.erase(text.rfind(' ', lower));
    } else if (firstBlank != std::string::npos) {
        // Without lower-case letters, a first word of at most two characters keeps the second word
        // too: "DE WITT J" gives "DE WITT", while "LI WEI" gives "LI" and "SMITH J" gives "SMITH".
        // The min keeps the whole text when there is no second blank.
        const bool shortWord = firstBlank <= 2 && v5r::AsciiUpperCopy(text.substr(0, 2)) != "LI";
        const std::size_t second = text.find(' ', firstBlank + 1);
        text.erase(shortWord ? std::min(second, text.size()) : firstBlank);
    }
    const std::size_t dashes = text.find("--");
    if (dashes != std::string::npos) text.erase(dashes);
    return Upper(std::move(text));
}

// The surname carries over from call to call, so lines must be passed in page order. After "SMITH
// John", an indented "Mary" gives the key "SMITH MARY ". An empty surname is filled from the line
// itself, so that a first line that is indented has one as well.
std::string KvPage::SurnameKeyLine(const PageItem& listing, std::string& surname) const {
    if (surname.empty()) surname = SurnameKey(listing);
    const bool indented = PageBlocks::Indented(listing, header_.indent1);
    std::string collected;
    const PageItem* font = &listing;
    ForEachRunOnward(*this, listing, [&](const PageItem& run) {
        if (BeginsWithFF(run)) return false;
        if (!SameFont(run, *font)) {
            // Another font continues the key only after its first word.
            const std::size_t blank = collected.find(' ');
            // Each run is added with a blank after it, so a first blank at the very end means one
            // word so far. "SMITH " may go on in a new font, "SMITH JOHN " may not.
            if (indented || blank + 1 < collected.size()) return false;
            font = &run;
        }
        collected += Upper(TextOf(run)) + " ";
        return !TextOf(run).ends_with('-');
    });
    if (indented) return surname + " " + collected;
    // Reached only by lines that are not indented, so indented ones never replace the surname they
    // depend on.
    surname = SurnameKey(listing);
    return collected;
}

namespace {

// How well a key matches the searched text: 0 for a full match, else the smaller the closer,
// positive when the key sorts before the text.
struct Score {
    std::int32_t value = 0;
    std::int32_t prefix = 0;
};

// For key "SMART" and text "SMITH" two characters match, and the value is 126 * 256 - 2 * 256 + 8
// = 31752, positive because 'A' sorts before 'I'.
Score ScoreKey(const std::string& key, const std::string& text) {
    std::size_t i = 0;
    const std::size_t shorter = std::min(key.size(), text.size());
    while (i < shorter && v5r::AsciiUpper(key[i]) == v5r::AsciiUpper(text[i])) ++i;
    Score score;
    // The test for zero keeps the unsigned subtraction from wrapping round when either string is
    // empty.
    score.prefix = static_cast<std::int32_t>(std::min(i, shorter == 0 ? 0 : shorter - 1));
    // Past this line i is within the text and at most 126, so the weighted part of the distance
    // cannot fall below zero.
    if (i == text.size() || i >= static_cast<std::size_t>(kMaxPrefix)) return score;
    // A key that has run out counts as character 0, so a key that is a mere beginning of the text
    // sorts before it.
    const int keyChar = i < key.size() ? static_cast<unsigned char>(v5r::AsciiUpper(key[i])) : 0;
    const int textChar = static_cast<unsigned char>(v5r::AsciiUpper(text[i]));
    const std::int32_t distance = (kMaxPrefix - 1) * kPrefixWeight -
                                  kPrefixWeight * static_cast<std::int32_t>(i) +
                                  std::abs(textChar - keyChar);
    score.value = keyChar < textChar ? distance : -distance;
    return score;
}

}  // namespace

// Scores the page's listings in order, keeps the closest and makes it the selected item. It stops
// early only at a key that begins with the text.
const PageItem* KvPage::FindText(const std::string& text, const PageItem*& foundItem,
                                 std::int32_t& matchLength, bool normalise) {
    foundItem = nullptr;
    matchLength = -1;
    // Fetched once, so a single search uses the same normaliser throughout. Kind 5 keys do not
    // pass through it.
    const auto normaliser = normalise ? Normaliser() : nullptr;
    const bool surnames = kind_ == 5;
    std::string surname;
    const PageItem* best = nullptr;
    Score bestScore;
    for (const PageItem* listing = FirstListing(); listing;) {
        std::string key;
        if (surnames) {
            key = SurnameKeyLine(*listing, surname);
        } else {
            key = ListingKey(*listing);
            if (normaliser && *normaliser) (*normaliser)(key);
        }
        // An exact comparison, while ScoreKey ignores case. An empty text matches the first
        // listing at once, with a match length of 0.
        if (key.compare(0, text.size(), text) == 0 && key.size() >= text.size()) {
            best = listing;
            bestScore = {0, static_cast<std::int32_t>(text.size())};
            break;
        }
        const Score score = ScoreKey(key, text);
        // On equal scores a later key replaces the best only if it sorts before the text;
        // otherwise the earlier one stays.
        if (!best || std::abs(score.value) < std::abs(bestScore.value) ||
            (score.value > 0 && score.value == bestScore.value)) {
            best = listing;
            bestScore = score;
        }
        if (!surnames) {
            listing = NextListing(*listing);
            continue;
        }
        // Kind 5 visits every line that starts at most at its block's x + indent 2.
        const PageItem* line = listing;
        // Stays null if no further line qualifies, which ends the outer loop.
        listing = nullptr;
        for (const PageItem* next = NextItem(*line); next != line; next = NextItem(*line)) {
            line = next;
            if (!PageBlocks::Indented(*line, header_.indent2)) {
                listing = line;
                break;
            }
        }
    }
    // A page without listing text leaves the former selection in place, foundItem null and
    // matchLength -1.
    if (!best) return nullptr;
    selected_ = best;
    foundItem = best;
    matchLength = bestScore.prefix;
    return best;
}

}  // namespace KVF
