#pragma once
// A fresh private folder under the system temp dir, removed with everything in it at the end.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class TempDir {
public:
    explicit TempDir(const std::string& tag = "test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("showcore-" + tag + "-XXXXXX")).string();
        if (char* made = ::mkdtemp(pattern.data()))
            path = made;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder as a prefix, ending in a separator (the way "paths" values are written).
    std::string prefix() const { return path.string() + "/"; }
    std::string file(const std::string& name) const { return (path / name).string(); }

    // Writes a file below the folder, creating its directories.
    void write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path target = path / name;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << bytes;
    }
    void writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
        write(name, std::string(bytes.begin(), bytes.end()));
    }

    std::filesystem::path path;
};
