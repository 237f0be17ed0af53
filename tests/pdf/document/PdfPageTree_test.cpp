// The page-tree walk behind PdfDocument::GetPageObj: every page of flat, nested and damaged
// trees, asked for in any order, and a walk to the next page that does not go back over the
// kids before it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "pdf/document/PdfDocument.h"
#include "support/core/V5R_Exception.h"
#include "tests/testing/PdfFixture.h"
#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::PdfFixture;
using varolis::testing::ScratchDir;

// A tree written as text: "p" is a page, "(...)" a node of kids, "x" a kid of another type,
// "!" a node of one page without /Kids. A node's /Count is the pages under it unless a number follows its
// ")" ("(pp)1" declares one). Pages carry /Label (pN) in the order written.
class TreeFile {
public:
    explicit TreeFile(const std::string& shape) : shape_(shape) {
        fixture_.Add(1, "<< /Type /Catalog /Pages 2 0 R >>");
        std::size_t at = 0;
        int count = 0;
        std::string kids = Kids(at, 2, count);
        fixture_.Add(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) +
                            " /MediaBox [0 0 612 792] >>");
        fixture_.SetTrailer("/Root 1 0 R");
    }

    std::string Build() { return fixture_.Build(); }

private:
    // The kids up to the closing ")" of the node numbered parent; count receives their pages.
    std::string Kids(std::size_t& at, int parent, int& count) {
        std::string kids;
        while (at < shape_.size() && shape_[at] != ')') {
            int number = next_++;
            char c = shape_[at++];
            std::string self = " /Parent " + std::to_string(parent) + " 0 R";
            if (c == 'p') {
                fixture_.Add(number, "<< /Type /Page" + self + " /Label (p" +
                                         std::to_string(page_++) + ") >>");
                ++count;
            } else if (c == 'x') {
                fixture_.Add(number, "<< /Type /Font" + self + " >>");
            } else if (c == '!') {
                fixture_.Add(number, "<< /Type /Pages" + self + " /Count 1 >>");
                ++count;
            } else {
                int inner = 0;
                std::string nested = Kids(at, number, inner);
                ++at;  // ')'
                std::size_t digits = at;
                while (at < shape_.size() && std::isdigit(static_cast<unsigned char>(shape_[at])))
                    ++at;
                int declared = digits < at ? std::stoi(shape_.substr(digits, at - digits)) : inner;
                fixture_.Add(number, "<< /Type /Pages" + self + " /Kids [" + nested +
                                         "] /Count " + std::to_string(declared) +
                                         " /Rotate 90 >>");
                count += declared;
            }
            kids += std::to_string(number) + " 0 R ";
        }
        return kids;
    }

    std::string shape_;
    PdfFixture fixture_;
    int next_ = 3;
    int page_ = 0;
};

// The label of a page, or the text of the exception the walk threw.
std::string Answer(PdfDocument& document, std::int32_t index) {
    try {
        return (*document.GetPageObj(index))["/Label"].GetText();
    } catch (const V5R_EXCEPTION& e) {
        return e.what();
    }
}

struct TreeCase {
    std::string shape;
    std::vector<std::string> answers;  // per page index
};

std::vector<std::string> Labels(int count) {
    std::vector<std::string> labels;
    for (int i = 0; i < count; ++i) labels.push_back("p" + std::to_string(i));
    return labels;
}

std::string Flat(int pages) { return std::string(static_cast<std::size_t>(pages), 'p'); }

TEST(PdfPageTree, AnswersEveryPageInAnyOrder) {
    const std::string traverse = "PdfDocument::Traverse()";
    const std::vector<TreeCase> cases = {
        {"ppp", Labels(3)},
        {Flat(40), Labels(40)},
        {"(ppp)p((pp)()p)p", Labels(8)},
        {"((((p)))p)(p(p(p)))", Labels(5)},
        {"()0p()0pp", Labels(3)},
        // A node that claims fewer pages than it holds: the walk trusts the claim.
        {"(pp)1pp", {"p0", "p2", "p3", traverse}},
        // A kid of another type stops the walk where it is reached.
        {"ppxpp", {"p0", "p1", traverse, traverse}},
        {"p!pp", {"p0", traverse, "p1", "p2"}},
    };
    ScratchDir scratch;
    std::mt19937 random(7);
    for (const TreeCase& c : cases) {
        TreeFile tree(c.shape);
        auto path = scratch.Write("tree.pdf", tree.Build());
        auto count = static_cast<std::int32_t>(c.answers.size());
        std::vector<std::int32_t> forward(c.answers.size());
        for (std::int32_t i = 0; i < count; ++i) forward[static_cast<std::size_t>(i)] = i;
        std::vector<std::int32_t> backward(forward.rbegin(), forward.rend());
        std::vector<std::int32_t> shuffled = forward;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        for (const auto& order : {forward, backward, shuffled, forward}) {
            PdfDocument document;
            ASSERT_TRUE(document.Init(path.string(), false, 4)) << c.shape;
            for (std::int32_t i : order) {
                EXPECT_EQ(Answer(document, i), c.answers[static_cast<std::size_t>(i)])
                    << c.shape << " page " << i;
            }
        }
    }
}

TEST(PdfPageTree, PagesInheritFromEveryNodeOnTheirPath) {
    ScratchDir scratch;
    TreeFile tree("p((p))");
    auto path = scratch.Write("tree.pdf", tree.Build());
    PdfDocument document;
    ASSERT_TRUE(document.Init(path.string(), false, 4));
    for (int pass = 0; pass < 2; ++pass) {
        auto first = document.GetPageObj(0);
        EXPECT_EQ((*first)["/MediaBox"].GetElementCount(), 4u);
        EXPECT_EQ(first->Get("/Rotate"), nullptr);
        auto second = document.GetPageObj(1);
        EXPECT_EQ((*second)["/Rotate"].GetInteger(), 90);
        EXPECT_EQ((*second)["/MediaBox"].GetElementCount(), 4u);
        EXPECT_EQ(second->Get("/Kids"), nullptr);
        EXPECT_EQ(second->Get("/Count"), nullptr);
    }
}

// Fetching every page in order costs one step per page, not a scan of the kids before it.
TEST(PdfPageTree, TheWalkToTheNextPageDoesNotReadTheKidsBeforeIt) {
    ScratchDir scratch;
    TreeFile tree(Flat(20) + "(" + Flat(5) + ")");
    auto path = scratch.Write("flat.pdf", tree.Build());
    PdfDocument document;
    ASSERT_TRUE(document.Init(path.string(), false, 4));
    PdfXrefTable& table = document.GetXrefTable();
    for (std::int32_t i = 0; i < 22; ++i) {
        ASSERT_EQ(Answer(document, i), "p" + std::to_string(i));
        // Objects 3 to 22 are the first twenty pages: drop those already passed.
        for (std::int32_t n = 3; n < 3 + i; ++n) table.UnloadObject(n, false);
    }
    for (std::int32_t n = 3; n < 3 + 21; ++n) EXPECT_FALSE(table.IsObjectLoaded(n)) << n;
    EXPECT_EQ(Answer(document, 24), "p24");
    EXPECT_FALSE(table.IsObjectLoaded(5));
}

}  // namespace
