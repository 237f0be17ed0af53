#include "support/core/Paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/testing/ScratchDir.h"

namespace {

using varolis::testing::ScratchDir;

struct Edit {
    std::string before;
    std::string after;
};

TEST(Paths, NormalizeUrl) {
    const Edit cases[] = {
        {"HTTP://WWW.Example.COM\\Books\\Cat.KVA", "http://www.example.com/Books/Cat.KVA"},
        {"https://Host:8080/A\\B?Q=X", "https://host:8080/A/B?Q=X"},
        {"HTTP://User:PassWord@Host.COM/X@Y", "http://User:PassWord@host.com/X@Y"},
        {"http:", "http:"},
        {"FILE://C:\\Books\\Cat.kva", "C:/Books/Cat.kva"},
        {"file:///home/u/Books/x.kva", "/home/u/Books/x.kva"},
        {"books\\S01\\wp0001.kvf", "books/S01/wp0001.kvf"},
        {"/already/Fine.pdf", "/already/Fine.pdf"},
        {"", ""},
    };
    for (const Edit& c : cases) {
        std::string text = c.before;
        v5r::NormalizeUrl(text);
        EXPECT_EQ(text, c.after) << c.before;
    }
    EXPECT_TRUE(v5r::IsUrl("HTTPS://x"));
    EXPECT_FALSE(v5r::IsUrl("htt"));
}

TEST(Paths, ReplaceExtension) {
    struct Case {
        std::string path;
        std::string extension;
        std::string result;
    };
    const Case cases[] = {
        {"dir/book.kvb", "kvq", "dir/book.kvq"},
        {"dir/book.kvb", ".kvq", "dir/book.kvq"},
        {"dir/book", "cmt", "dir/book.cmt"},
        {"dir\\book", ".cmt", "dir/book.cmt"},
        {"book", "cmt", "book"},
        {"a.b/c", "x", "a.b/c.x"},
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        v5r::ReplaceExtension(path, c.extension);
        EXPECT_EQ(path, c.result) << c.path << " " << c.extension;
    }
}

TEST(Paths, StripFileNameAndDirectory) {
    const Edit stripName[] = {
        {"a/b/c.pdf", "a/b/"}, {"a\\b\\c.pdf", "a/b/"}, {"c:x.pdf", "c:"},
        {"x.pdf", "x.pdf"},    {"/x.pdf", "/x.pdf"},
    };
    for (const Edit& c : stripName) {
        std::string path = c.before;
        v5r::StripFileName(path);
        EXPECT_EQ(path, c.after) << c.before;
    }
    const Edit stripDir[] = {
        {"a/b/c.pdf", "c.pdf"}, {"a\\b\\c.pdf", "c.pdf"}, {"c:x.pdf", "x.pdf"}, {"x", "x"},
        {"a/b/", ""},
    };
    for (const Edit& c : stripDir) {
        std::string path = c.before;
        v5r::StripDirectory(path);
        EXPECT_EQ(path, c.after) << c.before;
    }
}

TEST(Paths, MakeTempNameWithANumberOnlyFormsTheName) {
    std::string name;
    ASSERT_TRUE(v5r::MakeTempName("out\\export", "G", 7, name));
    EXPECT_EQ(name, "out/export/G0007.tmp");
    ASSERT_TRUE(v5r::MakeTempName("out/", "v5rtool", 12345, name));
    EXPECT_EQ(name, "out/v5rtool12345.tmp");
    EXPECT_FALSE(v5r::MakeTempName(std::string(300, 'd'), "p", 1, name));
}

TEST(Paths, MakeTempNameReservesFreshNamesExclusively) {
    ScratchDir dir;
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        std::string name;
        ASSERT_TRUE(v5r::MakeTempName(dir.path().string(), "kv", 0, name));
        EXPECT_TRUE(names.insert(name).second) << name;
        struct stat st {};
        ASSERT_EQ(::stat(name.c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_size, 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        const std::string file = std::filesystem::path(name).filename().string();
        EXPECT_TRUE(file.starts_with("kv") && file.ends_with(".tmp")) << file;
    }
    std::string name;
    EXPECT_FALSE(v5r::MakeTempName((dir / "missing").string(), "kv", 0, name));
}

TEST(Paths, CreateTempFileSkipsNamesTakenByOthers) {
    ScratchDir dir;
    // Take every name the counter could hand out next: creation must still find a free one.
    std::string probe;
    int fd = v5r::CreateTempFile(dir.path().string(), "p", probe);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const std::string stem = probe.substr(probe.size() - 8, 4);
    const int next = std::stoi(stem) + 1;
    for (int n = next; n < next + 20; ++n) {
        char file[32];
        std::snprintf(file, sizeof file, "p%04d.tmp", n % 65536);
        dir.Write(file, "taken");
    }
    std::string name;
    fd = v5r::CreateTempFile(dir.path().string(), "p", name);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(ScratchDir::Read(name), "");
}

TEST(Paths, ResolvePathNoCase) {
    ScratchDir dir;
    dir.Write("Books/Sec01/Page.KVF", "x");
    const std::string base = dir.path().string();
    EXPECT_EQ(v5r::ResolvePathNoCase(base + "/books/SEC01/page.kvf"),
              base + "/Books/Sec01/Page.KVF");
    EXPECT_EQ(v5r::ResolvePathNoCase(base + "/Books/Sec01/Page.KVF"),
              base + "/Books/Sec01/Page.KVF");
    EXPECT_EQ(v5r::ResolvePathNoCase(base + "/books/none.kvf"), base + "/books/none.kvf");
}

}  // namespace
