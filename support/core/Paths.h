#pragma once
// Path and URL helpers that work on path texts in place.
//
// Book data comes from Windows: paths accept '\' and '/' alike and these helpers hand back
// '/' paths. Temporary names are always reserved by creating the file exclusively, so two
// callers can never be handed the same name.

#include <string>
#include <string_view>

namespace v5r {

// Longest path or URL the streams and copy helpers take, terminator included.
inline constexpr std::size_t kMaxPath = 260;

// Brings a path or URL into the one form used as a key everywhere (streams, cache names):
// - "http:" / "https:" URLs: scheme and host lower-cased, backslashes become slashes; the
//   rest keeps its case because servers are case-sensitive;
// - "file://" URLs: the prefix is removed and backslashes become slashes;
// - local paths: backslashes become slashes, case is kept.
void NormalizeUrl(std::string& text);

// True when the text begins with "http:" or "https:" (any case).
bool IsUrl(std::string_view text);

// Makes the name folder/prefixNNNN.tmp. With number 0 the next free number of a process-wide
// counter is taken and the file is created empty and exclusively (mode 0600) so that the name
// is reserved for the caller; with another number the name is only formed. False when no name
// could be made (name too long, folder missing or not writable, every number taken).
bool MakeTempName(std::string_view folder, std::string_view prefix, unsigned number,
                  std::string& out);

// Like MakeTempName with number 0, but hands back the descriptor of the new file, opened
// write-only; -1 on failure. The caller closes it.
int CreateTempFile(std::string_view folder, std::string_view prefix, std::string& out);

// Replaces the extension of the file name (or appends one when it has none). An extension
// beginning with '.' replaces the old dot too. A bare name without dot or separator is left
// unchanged.
void ReplaceExtension(std::string& path, std::string_view extension);

// Cuts the path after its last separator ('/', '\' or ':'), keeping the separator.
void StripFileName(std::string& path);

// Leaves only the part after the last separator ('/', '\' or ':').
void StripDirectory(std::string& path);

// The path of an existing file whose name matches the given local path without regard to
// case, component by component; the path itself when it exists or nothing matches. Names in
// book data were written on a case-insensitive file system.
std::string ResolvePathNoCase(const std::string& path);

}  // namespace v5r
