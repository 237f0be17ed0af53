#pragma once
// Writes a new version of a file without ever exposing a half-written one: the bytes go to a
// temporary file created exclusively in the target's folder; Commit flushes and syncs it and
// renames it over the target, then syncs the folder. Until Commit succeeds the target is not
// touched, and a replacer destroyed without a successful Commit removes its temporary file.
// The temporary stays locked while the replacer lives; a new replacer removes the unlocked
// temporaries of the same target that saves killed part-way left behind.

#include <fstream>
#include <string>

class PdfFileReplacer {
public:
    // Throws the given failure text when the temporary file cannot be created.
    PdfFileReplacer(const std::string& target, const char* failure);
    ~PdfFileReplacer();
    PdfFileReplacer(const PdfFileReplacer&) = delete;
    PdfFileReplacer& operator=(const PdfFileReplacer&) = delete;

    std::ostream& Out() { return out_; }
    const std::string& TemporaryPath() const { return temporary_; }
    // Throws the failure text when any write, the sync or the rename failed.
    void Commit();

private:
    void Fail();

    std::string target_;
    std::string temporary_;
    const char* failure_;
    int descriptor_ = -1;
    std::ofstream out_;
    bool committed_ = false;
};
