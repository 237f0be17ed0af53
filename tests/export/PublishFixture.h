#pragma once
// A test that publishes the sample section with varolis-publish: its scratch folder with the
// section's PDF file, the templates, the stand-in converter and thumbnail tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/export/WebEditionFixtures.h"
#include "tests/testing/ScratchDir.h"

namespace varolis::testing::web {

class PublishTest : public ::testing::Test {
protected:
    PublishTest() {
        dir_.Write("book/s01.pdf", SectionPdf());
        WriteTemplates(dir_ / "Templates");
        UseConverter("");
        webshot_ = WebshotScript(dir_.path());
    }

    // A new converter script and an empty log of its calls.
    void UseConverter(const std::string& padding) {
        std::filesystem::remove(dir_ / "converter.log");
        converter_ = ConverterScript(dir_.path(), dir_ / "converter.log", padding);
    }

    Outcome Publish(int kind, bool preview, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> argv = launcher_;
        argv.insert(argv.end(), {VAROLIS_PUBLISH_PROGRAM,
                                         "--pdf", (dir_ / "book/s01.pdf").string(),
                                         "--out", (dir_ / "out").string(),
                                         "--kind", std::to_string(kind),
                                         "--templates", (dir_ / "Templates").string(),
                                         "--converter", converter_.string(),
                                         "--section-name", "Plumbers & <Roofers>",
                                         "--zoom", "0:800", "--zoom", "1:600",
                                         "--layout", "800,600,75,0,1024,768,160,120,1"});
        if (!webshot_.empty()) argv.insert(argv.end(), {"--webshot", webshot_.string()});
        if (preview) argv.push_back("--preview");
        argv.insert(argv.end(), extra.begin(), extra.end());
        return varolis::testing::web::Run(argv);
    }

    std::filesystem::path Html(bool preview) const {
        return dir_ / "out" / (preview ? "html preview pages" : "html");
    }

    // The JPEG quality of every converter call so far.
    std::vector<int> Qualities() const {
        std::vector<int> qualities;
        const std::regex quality("jpegquality=([0-9]+)");
        for (const std::string& line : Lines(ReadFile(dir_ / "converter.log"))) {
            std::smatch match;
            if (std::regex_search(line, match, quality)) qualities.push_back(std::stoi(match[1]));
        }
        return qualities;
    }

    ScratchDir dir_;
    std::filesystem::path converter_;
    // Empty: the program's own thumbnail tool.
    std::filesystem::path webshot_;
    // A program and its arguments that run varolis-publish (a tracer), or none.
    std::vector<std::string> launcher_;
};

}  // namespace varolis::testing::web
