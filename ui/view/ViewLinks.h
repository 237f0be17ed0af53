#pragma once
// The main view's links of every kind but "app:" links, which the view follows itself: web,
// mail and phone addresses handed to the desktop (web addresses wrapped by the catalogue's
// redirector when it asks for it), files of the book's folder opened once the user agreed,
// "WWW." and "SECTION:" short forms made whole; and the book an "app:" link names, found in the
// catalogue or its parent catalogue.

#include <functional>
#include <string>

class KvView;
class ViewHost;

class ViewLinks {
public:
    ViewLinks(KvView& view, ViewHost& app) : view_(view), app_(app) {}
    ViewLinks(const ViewLinks&) = delete;
    ViewLinks& operator=(const ViewLinks&) = delete;

    // Opens any link text; wrap lets the catalogue's redirector wrap web addresses. True when
    // something was started.
    bool Open(const std::string& link, bool wrap);
    // A file of the book's folder with a query (may be empty), opened once the user agreed;
    // refusals are told.
    bool OpenBookFile(const std::string& file, const std::string& query);
    // "WWW." and "SECTION:" short forms made whole.
    std::string Resolve(const std::string& link) const;
    // The value of the key in a link's query ("a & b" inside a value stays whole).
    static std::string GetLinkParam(const std::string& query, const std::string& key);
    // Asks before a file of the book is opened; answers whether the user agreed. A message
    // box asks while none is set.
    using FileQuestion = std::function<bool(const std::string& path)>;
    void SetFileQuestion(FileQuestion ask) { askOpenFile_ = std::move(ask); }
    // Where an app link's book was found: opened (or its upgrade started), in no catalogue, or
    // the parent catalogue's book list could not be loaded.
    enum class AppBook { kFound, kNotFound, kUnreachable };
    AppBook GoToAppBook(const std::string& code);

private:
    // A local address with a query: the browser gets the file's address with the query.
    bool OpenLocalLinkWithArgs(const std::string& link);

    KvView& view_;
    ViewHost& app_;
    FileQuestion askOpenFile_;
};
