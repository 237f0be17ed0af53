#pragma once
// A file specification of a link: a string or a file specification dictionary (/F), owned by
// the document's table. Paths from links name files beside the document; they are resolved
// against the document's folder and refused when they lead out of it.

#include <string>
#include <string_view>

class PdfDirectObj;

class PdfFileSpec {
public:
    PdfFileSpec() = default;
    explicit PdfFileSpec(PdfDirectObj* object) : object_(object) {}

    PdfDirectObj* GetObject() const { return object_; }
    // The path as the file gives it; false when there is none.
    bool GetPath(std::string& out) const;
    // The path with PDF escapes removed ('\' dropped, the character after it kept; a trailing
    // '\' ends the scan) and '/' kept as the separator; false for no or an empty path. Throws
    // "PdfFileSpec::GetPath_Win()" for an absolute path.
    bool GetPath_Win(std::string& out) const;
    // The local path or URL of the file in the folder of the document at documentPath; false
    // when there is no path, it is absolute, or it leaves that folder.
    bool GetFullPath(const std::string& documentPath, std::string& out) const;

    // Joins a relative path ('\' or '/' separated) to the folder of a document's path or URL,
    // canonicalised; false when the result lies outside that folder.
    static bool ResolveRelative(const std::string& documentPath, std::string_view relative,
                                std::string& out);

private:
    PdfDirectObj* object_ = nullptr;
};
