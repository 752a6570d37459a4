#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace vantle::test {

/// A fresh host folder under $TMPDIR, removed with everything in it.
class TestFolder {
public:
    TestFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vantle-platform-XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TestFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    bool valid() const { return !m_path.empty(); }
    /// Host path of `name` inside the folder (the folder itself for an empty name).
    std::string host(const std::string& name = {}) const { return name.empty() ? m_path : m_path + "/" + name; }
    /// The same path in the Windows view, where C: is the root file system.
    std::string win(const std::string& name = {}) const
    {
        std::string path = "C:" + host(name);
        for (char& c : path) {
            if (c == '/')
                c = '\\';
        }
        return path;
    }

private:
    std::string m_path;
};

inline void writeHostFile(const std::string& path, const std::string& data)
{
    std::ofstream(path, std::ios::binary) << data;
}

inline std::string readHostFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline mode_t hostMode(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

}  // namespace vantle::test
