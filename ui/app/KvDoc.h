#pragma once
// The program's document: opening it chooses the catalogue and the book, section and heading
// to show, applies the settings that depend on them and opens the tear-pages catalogue. The
// view then opens the book.

#include <memory>
#include <string>

#include "ui/view/ViewDocument.h"

namespace Kv {
class Archive;
class Book;
}
class KvApp;

class KvDoc final : public ViewDocument {
public:
    explicit KvDoc(KvApp& app);
    ~KvDoc();
    KvDoc(const KvDoc&) = delete;
    KvDoc& operator=(const KvDoc&) = delete;

    // Opens the catalogue the preferences name.
    bool OnNewDocument();
    // The whole opening sequence; false (after a message) when it fails.
    bool OnOpenDocument(const std::string& path);

    Kv::Archive* GetCatalogue() override { return catalogue_.get(); }
    Kv::Archive* GetTearPages() override { return tearPages_.get(); }
    const std::shared_ptr<Kv::Archive>& GetHeldTearPages() const override { return tearPages_; }
    const std::string& GetRequestedBook() const override { return requestedBook_; }
    const std::string& GetRequestedSection() const override { return requestedSection_; }
    const std::string& GetRequestedHeading() const override { return requestedHeading_; }
    const std::string& GetVersionText() const { return versionText_; }
    const std::string& GetTitle() const { return title_; }
    void SetTitle(const std::string& title) override { title_ = title; }
    // The copy of the catalogue's icon file made for its shortcut; empty when none.
    const std::string& GetIconCopy() const { return iconCopy_; }

    // Copies an icon file (image types only) into the folder under the MD5 digest of its
    // location; the copy's path, or empty when refused or not copied.
    static std::string CopyIcon(const std::string& iconFile, const std::string& folder);

private:
    std::string CatalogueFailure(const std::string& path) const;
    // False when the open fails quietly: an upgrade was offered, or the welcome was cancelled.
    bool Open(const std::string& path);
    void TakeArgs(std::string& path);
    void ApplyShortcut(const std::string& location);
    void TellRefusedCatalogues();
    bool IsWelcomeWanted();
    bool ChooseBook();
    bool AsksForNewerProgram(Kv::Book& book);
    void OpenTearPages();

    KvApp& app_;
    std::unique_ptr<Kv::Archive> catalogue_;
    std::shared_ptr<Kv::Archive> tearPages_;
    std::string requestedBook_;
    std::string requestedSection_;
    std::string requestedHeading_;
    std::string versionText_;
    std::string title_;
    std::string iconCopy_;
};
