#pragma once

#include "platform/FileSystem.h"
#include "platform/fakes/ForwardingFileSystem.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vantle::test {

/// The host file system with faults put in by the test: files that cannot be opened, files
/// whose reading fails after some bytes, and archive writes that fail after some bytes (a full
/// disk). Everything else goes to the real file system, searches and copies by the plain paths.
class FaultyFileSystem final : public ForwardingFileSystem {
public:
    explicit FaultyFileSystem(IFileSystem& real) : ForwardingFileSystem(real, Forwarding::PlainOnly) {}

    std::set<std::string> unopenable;                   ///< openRead fails
    std::set<std::string> unsearchable;                 ///< folders whose searches fail
    std::map<std::string, std::uint64_t> failReadAfter;  ///< read fails once this many bytes are read
    std::uint64_t failWriteAfter = UINT64_MAX;           ///< createWhole streams fail past this size
    int openCount(const std::string& path) const
    {
        const auto it = m_opens.find(path);
        return it == m_opens.end() ? 0 : it->second;
    }

    bool findFiles(const std::string& pattern, std::vector<SearchRec>& out) const override
    {
        if (unsearchable.count(pattern.substr(0, pattern.rfind('\\')))) {
            out.clear();
            return false;
        }
        return ForwardingFileSystem::findFiles(pattern, out);
    }

    std::unique_ptr<IReadStream> openRead(const std::string& path) const override
    {
        ++m_opens[path];
        if (unopenable.count(path))
            return nullptr;
        auto real = ForwardingFileSystem::openRead(path);
        const auto it = failReadAfter.find(path);
        if (!real || it == failReadAfter.end())
            return real;
        return std::make_unique<FailingRead>(std::move(real), it->second);
    }

    std::unique_ptr<IWriteStream> createWhole(const std::string& path) override
    {
        auto real = ForwardingFileSystem::createWhole(path);
        if (!real)
            return real;
        return std::make_unique<FailingWrite>(std::move(real), failWriteAfter);
    }

private:
    class FailingRead final : public IReadStream {
    public:
        FailingRead(std::unique_ptr<IReadStream> real, std::uint64_t limit) : m_real(std::move(real)), m_left(limit) {}
        std::int64_t read(char* data, std::size_t size) override
        {
            if (m_left == 0)
                return -1;
            const std::int64_t n = m_real->read(data, std::min<std::uint64_t>(size, m_left));
            if (n > 0)
                m_left -= static_cast<std::uint64_t>(n);
            return n;
        }

    private:
        std::unique_ptr<IReadStream> m_real;
        std::uint64_t m_left;
    };

    class FailingWrite final : public IWriteStream {
    public:
        FailingWrite(std::unique_ptr<IWriteStream> real, std::uint64_t limit) : m_real(std::move(real)), m_limit(limit) {}
        bool write(const char* data, std::size_t size) override
        {
            if (m_real->position() + size > m_limit)
                return false;
            return m_real->write(data, size);
        }
        bool writeAt(std::uint64_t offset, const char* data, std::size_t size) override
        {
            return m_real->writeAt(offset, data, size);
        }
        std::uint64_t position() const override { return m_real->position(); }
        bool commit() override { return m_real->commit(); }

    private:
        std::unique_ptr<IWriteStream> m_real;
        std::uint64_t m_limit;
    };

    mutable std::map<std::string, int> m_opens;
};

}  // namespace vantle::test
