/*
 * Construction makes a uniquely named folder under the system's temporary directory and
 * destruction deletes the whole tree; if no folder could be made, the path stays empty and Ok() is
 * false.
 */
#pragma once
// A private folder for one test on any system, removed with everything in it.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

class ScratchFolder {
public:
    ScratchFolder() {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path base = fs::temp_directory_path(ec);
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            const fs::path candidate = base / ("vornel-test-" + std::to_string(stamp) + "-" + std::to_string(attempt));
            // create_directory returns false without an error when the name already exists, so a
            // folder made by somebody else is never adopted; the next attempt number is tried
            // instead.
            if (fs::create_directory(candidate, ec)) m_path = candidate.string();
        }
    }
    ~ScratchFolder() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    // A copy would hold the same path, and whichever object died first would delete the folder
    // under the other.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool Ok() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return (std::filesystem::path(m_path) / name).string(); }

    // Writes `text` to `name` below the folder, making the folders on the way.
    void Write(const std::string& name, const std::string& text) const {
        const std::filesystem::path file = std::filesystem::path(m_path) / name;
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(std::filesystem::path(m_path) / name, std::ios::binary);
        // A file that cannot be opened reads as an empty string, just like an empty file.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string m_path;
};
