/*
 * Reads INI text into a property tree and answers lookups by exact section and key. The
 * constructor reads the file once and Get works on that tree alone, so later changes to the file
 * are not seen. Parse and Child are static and need no IniFile object. Two free functions work out
 * the path of the program and of the settings file beside it.
 */
#include "platform/registry/IniFile.h"

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <sstream>
#include <system_error>

namespace platform::registry {

namespace pt = boost::property_tree;

IniFile::IniFile(const std::filesystem::path& path) {
    std::string text;
    found_ = shell::ReadRegularFile(path, kMaxFileBytes, text);
    if (found_ != shell::FileRead::kRead) return;
    auto tree = std::make_shared<pt::ptree>();
    // Malformed text still leaves a tree, an empty one, so Get finds nothing while found_ stays
    // kRead and loaded_ is false.
    loaded_ = Parse(text, *tree);
    tree_ = std::move(tree);
}

bool IniFile::Parse(const std::string& text, pt::ptree& tree) {
    // Files written on Windows end their lines with CR LF.
    std::string plain;
    plain.reserve(text.size());
    for (char c : text) {
        if (c != '\r') plain.push_back(c);
    }
    std::istringstream in(plain);
    try {
        pt::ini_parser::read_ini(in, tree);
        return true;
    } catch (const pt::ini_parser_error&) {
        tree.clear();
        return false;
    }
}

// The pointer leads into the given tree and is valid only while that tree lives and keeps the
// entry.
const pt::ptree* IniFile::Child(const pt::ptree& tree, const std::string& name) {
    auto found = tree.find(name);
    if (found == tree.not_found()) return nullptr;
    return &found->second;
}

std::optional<std::string> IniFile::Get(const std::string& section, const std::string& key) const {
    if (!tree_) return std::nullopt;
    const pt::ptree* group = Child(*tree_, section);
    if (!group) return std::nullopt;
    const pt::ptree* value = Child(*group, key);
    if (!value) return std::nullopt;
    return value->data();
}

std::filesystem::path ModulePath() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

std::filesystem::path ModuleIniPath(const std::filesystem::path& modulePath) {
    std::string name = modulePath.filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        name += ".ctl";
    } else {
        // Only the part after the last dot is replaced: "tool.1.bin" gives "tool.1.ctl".
        name = name.substr(0, dot + 1) + "ctl";
    }
    return modulePath.parent_path() / name;
}

}  // namespace platform::registry
