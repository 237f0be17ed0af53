#pragma once
// The download cache: downloaded files and byte ranges kept in one folder under names made from
// what was downloaded, trimmed least recently used first to stay under a size limit.
//
// Modes: 0 off; 1 whole files and URLs copied in, keyed by size and last-modified text; 2 the
// same keyed without either, so a URL cached once is found again with no request at all;
// 3 sources read in place with every announced byte range kept as a piece.
//
// A cache is shared by the user-interface thread and the background page readers, so every
// operation holds the manager's lock.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

class V5R_CacheMgr {
public:
    struct Entry {
        std::filesystem::path path;
        std::uintmax_t size;
        std::int64_t lastWrite;  // nanoseconds since 1970
    };

    V5R_CacheMgr();
    virtual ~V5R_CacheMgr() = default;
    V5R_CacheMgr(const V5R_CacheMgr&) = delete;
    V5R_CacheMgr& operator=(const V5R_CacheMgr&) = delete;

    // Sets the folder and makes it, with missing parents, private to the user. Throws
    // std::filesystem::filesystem_error when the path is a file, V5R_EXCEPTION when the folder
    // belongs to someone else or is a symbolic link (however the path ends).
    void SetDirectory(const std::string& folder);
    bool DirectoryExists() const;
    std::filesystem::path Directory() const;

    // Forms the cache name of (path, last-modified text, offset, length) and answers whether
    // that file exists. With no folder or in mode 0 it answers false and an empty name.
    bool Lookup(const std::string& path, const std::string& lastModified, std::int64_t offset,
                std::int64_t length, std::string& name) const;
    bool Contains(const std::string& path, const std::string& lastModified, std::int64_t offset,
                  std::int64_t length) const;
    // Looks up, opens read-only and touches a cached file in one step, so that no trim can
    // remove it in between: the descriptor of the hit (the caller closes it), or -1 on a
    // miss. The name is formed as by Lookup.
    int OpenHit(const std::string& path, const std::string& lastModified, std::int64_t offset,
                std::int64_t length, std::string& name);
    // Called once a file has been placed in the cache under its name: trims the cache, never
    // deleting that file nor any file whose name the cache does not make. True when the
    // cache ends below its target.
    bool Store(const std::string& name);
    // Deletes every file of the folder; 0 when no folder is set.
    int Clear();

    void SetSizeLimit(std::uint32_t limit);
    std::uint32_t SizeLimit() const;
    void SetNamePrefix(const std::string& prefix);
    void SetMode(int mode);
    int Mode() const;
    // Random text made when the manager is made, so different in every run of the program:
    // copies of URLs whose server names no version are keyed by it and never outlive the run.
    const std::string& RunToken() const { return runToken_; }

    // Sets the file's access and modification times to now; 0 when it cannot be opened.
    virtual int Touch(const std::string& name) = 0;
    // Appends every plain file of the folder; answers the sum of their sizes.
    virtual std::uintmax_t List(std::vector<Entry>& entries) = 0;

    // The key text of a cached item: offset and length as ten digits, last-modified text and
    // path, joined by underscores and padded with blanks to a multiple of four bytes.
    static std::string KeyText(const std::string& path, const std::string& lastModified,
                               std::int64_t offset, std::int64_t length);

protected:
    mutable std::recursive_mutex mutex_;

    // True for a file name of the cache's own making: the name prefix, when one is set, and
    // 32 lower-case hexadecimal digits.
    bool IsCacheName(const std::string& fileName) const;

private:
    std::string NameFor(const std::string& path, const std::string& lastModified,
                        std::int64_t offset, std::int64_t length) const;

    std::filesystem::path folder_;
    std::string folderText_;
    std::uint32_t sizeLimit_ = 0;
    std::string namePrefix_;
    int mode_ = 0;
    const std::string runToken_;
    // Sum of the folder's file sizes as last listed plus what was stored since; -1 when unknown.
    // Saves listing a folder of thousands of pieces at every store while it is below its limit.
    std::int64_t knownTotal_ = -1;
};

class V5R_CacheMgr_for_Windows : public V5R_CacheMgr {
public:
    int Touch(const std::string& name) override;
    std::uintmax_t List(std::vector<Entry>& entries) override;
};
