#include "platform/shell/OpenLink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/shell/UserFolders.h"

namespace {

TEST(OpenLink, OnlyWebAndMailAddressesGoOut) {
    for (const char* address :
         {"http://example.com/", "HTTPS://example.com/a?b=c", "mailto:a@b.c"}) {
        EXPECT_TRUE(platform::shell::IsOutsideLink(address)) << address;
    }
    for (const char* address :
         {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)",
          "http://example.com/\n--help", "ftp://example.com/", "", "https:"}) {
        EXPECT_FALSE(platform::shell::IsOutsideLink(address)) << address;
        EXPECT_FALSE(platform::shell::OpenOutsideLink(address)) << address;
    }
}

TEST(UserFolders, DocumentsFollowTheUserDirectorySetting) {
    const char* old = std::getenv("XDG_DOCUMENTS_DIR");
    const std::string saved = old ? old : "";
    setenv("XDG_DOCUMENTS_DIR", "/srv/papers", 1);
    EXPECT_EQ(platform::shell::DocumentsFolder(), "/srv/papers");
    setenv("XDG_DOCUMENTS_DIR", "relative/papers", 1);
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(platform::shell::DocumentsFolder(), std::filesystem::path(home) / "Documents");
    if (old)
        setenv("XDG_DOCUMENTS_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_DOCUMENTS_DIR");
}

TEST(OpenLink, AnInstalledLauncherGetsTheArgumentVectorAndRefusedAddressesNeverReachIt) {
    std::vector<std::vector<std::string>> started;
    platform::shell::SetLauncher([&started](const std::vector<std::string>& arguments) {
        started.push_back(arguments);
        return true;
    });
    EXPECT_TRUE(platform::shell::OpenOutsideLink("https://example.com/a b"));
    EXPECT_FALSE(platform::shell::OpenOutsideLink("file:///etc/passwd"));
    EXPECT_TRUE(platform::shell::OpenLocalFile("/srv/book/notes.txt"));
    EXPECT_FALSE(platform::shell::OpenLocalFile("notes.txt"));
    platform::shell::SetLauncher({});
    const std::vector<std::vector<std::string>> expected = {
        {"xdg-open", "https://example.com/a b"}, {"xdg-open", "/srv/book/notes.txt"}};
    EXPECT_EQ(started, expected);
}

// Mail programs attach files a mailto: address names; only the fields of a message go out.
TEST(OpenLink, AMailAddressGoesOutWithOnlyTheFieldsOfAMessage) {
    const struct {
        const char* address;
        const char* sent;
    } cases[] = {
        {"mailto:a@b.c", "mailto:a@b.c"},
        {"mailto:a@b.c?subject=Hi&body=Text", "mailto:a@b.c?subject=Hi&body=Text"},
        {"mailto:a@b.c?attach=/etc/passwd", "mailto:a@b.c"},
        {"MAILTO:a@b.c?Subject=Hi&ATTACHMENT=~/.ssh/id_rsa&cc=d@e.f",
         "MAILTO:a@b.c?Subject=Hi&cc=d@e.f"},
        {"mailto:a@b.c?%61ttach=/etc/passwd&to=x@y.z&bcc", "mailto:a@b.c?to=x@y.z&bcc"},
        {"mailto:?body=a&&attach=x&", "mailto:?body=a"},
    };
    std::vector<std::string> sent;
    platform::shell::SetLauncher([&sent](const std::vector<std::string>& arguments) {
        sent.push_back(arguments.back());
        return true;
    });
    for (const auto& c : cases) {
        sent.clear();
        EXPECT_TRUE(platform::shell::OpenOutsideLink(c.address)) << c.address;
        EXPECT_EQ(sent, std::vector<std::string>{c.sent}) << c.address;
    }
    platform::shell::SetLauncher({});
}

TEST(OpenLocalFile, RefusesAnythingButAnAbsolutePath) {
    for (const char* path : {"", "notes.txt", "-v", "./a.pdf", "file:///etc/passwd"}) {
        EXPECT_FALSE(platform::shell::OpenLocalFile(path)) << path;
    }
}

}  // namespace
