/*
 * Runs one archive's life from set-up to close. setUp clears the previous state, checks the target
 * folder, reads any existing archive's directory into m_existing and m_existingEntries, and opens
 * the output stream kept in m_pending. add lists files by entry name, and m_names rejects any name
 * already held by an existing or listed entry. save passes everything to zip::buildArchive and,
 * after a commit, folds the new entries into the existing state so the next save extends the
 * archive. reset does not touch the password, comment, thread count, chunk size or deflate
 * settings.
 */
#include "engine/ZipWriter.h"

#include "engine/ZipReader.h"

#include <algorithm>
#include <exception>
#include <thread>

namespace vantle {
namespace {

/// The folder part of a Windows path: "C:\a\b.zip" gives "C:\a", "D:\b.zip" gives "D:\".
std::string parentFolder(const std::string& path)
{
    // A path without any backslash has no folder, so setUp fails for it. For "D:\b.zip" the split
    // is at index 2 after a colon, so the drive root keeps its backslash.
    const std::size_t split = path.rfind('\\');
    if (split == std::string::npos)
        return {};
    if (split == 2 && path[1] == ':')
        return path.substr(0, 3);
    return path.substr(0, split);
}

}  // namespace

// hardware_concurrency may report 0, so max keeps at least one worker thread.
ZipWriter::ZipWriter(IFileSystem& fs, std::uint32_t seed, unsigned threads)
    : m_fs(fs), m_random(seed), m_threads(threads > 0 ? threads : std::max(1u, std::thread::hardware_concurrency()))
{
}

ZipWriter::~ZipWriter() = default;

void ZipWriter::setChunkSize(std::size_t bytes)
{
    m_chunkSize = std::max<std::size_t>(bytes, 1);
}

void ZipWriter::setDeflateSettings(const zip::DeflateSettings& settings)
{
    m_deflate = settings;
    // Out-of-range levels are clamped, not rejected: a level of 2 becomes 4, and 12 becomes 7 here
    // or 9 for the whole and short levels.
    m_deflate.level = std::clamp(settings.level, 4, 7);
    m_deflate.wholeLevel = std::clamp(settings.wholeLevel, 4, 9);
    m_deflate.shortLevel = std::clamp(settings.shortLevel, 4, 9);
}

void ZipWriter::reset()
{
    m_ready = false;
    m_changed = false;
    m_archivePath.clear();
    m_spanMarker = false;
    m_pending.reset();
    m_existing = {};
    m_existingEntries.clear();
    m_files.clear();
    m_names.clear();
    m_leftOut.clear();
}

bool ZipWriter::setUp(const std::string& archivePath, const std::string& baseFolder)
{
    static_cast<void>(baseFolder);
    // Resetting first means a failed set-up leaves no state from an earlier archive.
    reset();
    const std::string folder = parentFolder(archivePath);
    if (folder.empty() || !m_fs.directoryExists(folder))
        return false;
    m_archivePath = archivePath;
    FileStat stat;
    const bool exists = m_fs.stat(archivePath, stat);
    // A folder of that name, or a non-empty file whose directory cannot be read, fails set-up; a
    // zero-byte file counts as a new archive.
    if (exists && ((stat.attr & faDirectory) != 0 || (stat.size > 0 && !readExistingSafely(stat.size)))) {
        reset();
        return false;
    }
    // Only a new archive (or an empty file left by an earlier failure) gets the marker.
    if ((!exists || stat.size == 0) && archivePath.size() >= 2 && archivePath[1] == ':')
        m_spanMarker = m_fs.driveType(archivePath.substr(0, 2) + "\\") == DriveType::Removable;
    // Creating the stream now proves the archive can be made; the first save writes to it.
    m_pending = m_fs.createWhole(archivePath);
    if (!m_pending) {
        reset();
        return false;
    }
    m_ready = true;
    return true;
}

bool ZipWriter::readExistingSafely(std::uint64_t fileSize)
{
    try {
        return readExisting(fileSize);
    } catch (const std::exception&) {  // a directory too large to hold
        return false;
    }
}

bool ZipWriter::readExisting(std::uint64_t fileSize)
{
    zip::ExistingArchive archive;
    std::vector<zip::ExistingEntry> entries;
    if (!zip::readArchiveDirectory(m_fs, m_archivePath, fileSize, archive, entries))
        return false;
    m_existing = archive;
    m_existingEntries = std::move(entries);
    // Seeding m_names with the existing names makes add skip files the archive already holds.
    for (const zip::ExistingEntry& entry : m_existingEntries)
        m_names.insert(entry.name);
    return true;
}

void ZipWriter::add(const std::string& path, std::uint32_t searchAttr)
{
    static_cast<void>(searchAttr);
    if (!m_ready || path.empty())
        return;
    FileStat stat;
    if (!m_fs.stat(path, stat) || (stat.attr & (faDirectory | faHidden | faSysFile)) != 0)
        return;
    std::string name = zip::entryName(path);
    // insert reports false for a duplicate name, so when two paths give the same entry name, only
    // the first is listed.
    if (!name.empty() && m_names.insert(name).second) {
        m_files.push_back({std::move(name), path, stat.size, false});
        m_changed = true;
    }
}

void ZipWriter::setPassword(std::string password)
{
    if (password != m_password) {
        m_password = std::move(password);
        m_changed = true;
    }
}

void ZipWriter::setComment(std::string comment)
{
    if (comment != m_comment) {
        m_comment = std::move(comment);
        m_changed = true;
    }
}

bool ZipWriter::save(IZipProgress* progress)
{
    if (!m_ready)
        return false;
    m_changed = false;
    zip::BuildSettings settings;
    settings.archivePath = m_archivePath;
    settings.existing = &m_existing;
    settings.existingEntries = &m_existingEntries;
    // The marker is written only when no existing archive content is kept ahead of the new
    // entries.
    settings.spanMarker = m_spanMarker && m_existing.fileSize == 0;
    settings.password = m_password;
    settings.comment = m_comment;
    settings.threads = m_threads;
    settings.chunkSize = m_chunkSize;
    settings.deflate = m_deflate;
    settings.progress = progress;

    // A file that fails after part of it was written is dropped and the archive built again
    // from the start, so every try drops one more file and the loop ends.
    for (;;) {
        // The first try uses the set-up stream; once it has been moved out, later tries and later
        // saves create a new one.
        std::unique_ptr<IWriteStream> out = std::move(m_pending);
        if (!out)
            out = m_fs.createWhole(m_archivePath);
        if (!out)
            return false;
        // Working on a copy means a retry or failure starts from the same generator state; only a
        // committed build advances m_random.
        Random random = m_random;
        zip::BuiltArchive built;
        zip::BuildOutcome outcome = zip::BuildOutcome::Failed;
        try {
            outcome = zip::buildArchive(m_fs, settings, m_files, random, *out, built);
        } catch (const std::exception&) {  // out of memory: a failed save, not a failed program
            return false;
        }
        if (outcome == zip::BuildOutcome::Retry)
            continue;
        // State is updated only after the build succeeds and the stream commits.
        if (outcome == zip::BuildOutcome::Failed || !out->commit())
            return false;
        // The archive now holds everything: a later save extends it as it stands.
        m_random = random;
        m_existing = built.layout;
        for (zip::ExistingEntry& entry : built.newEntries)
            m_existingEntries.push_back(std::move(entry));
        // Dropped files are reported and their names released, so a later add of the same path can
        // list it again.
        m_leftOut.clear();
        for (const zip::PendingFile& file : m_files) {
            if (file.dropped) {
                m_names.erase(file.name);
                m_leftOut.push_back(file.path);
            }
        }
        // The listed files are now existing entries, so they must not be written twice.
        m_files.clear();
        return true;
    }
}

bool ZipWriter::close(IZipProgress* progress)
{
    // When nothing is ready or nothing changed, the result is success without writing; reset runs
    // in every case.
    const bool saved = !m_ready || !m_changed || save(progress);
    reset();
    return saved;
}

std::vector<std::string> ZipWriter::entryNames() const
{
    std::vector<std::string> names;
    names.reserve(m_existingEntries.size() + m_files.size());
    for (const zip::ExistingEntry& entry : m_existingEntries)
        names.push_back(entry.name);
    // Existing entries come first, then listed files in the order added, leaving out those the
    // last build dropped.
    for (const zip::PendingFile& file : m_files) {
        if (!file.dropped)
            names.push_back(file.name);
    }
    return names;
}

}  // namespace vantle
