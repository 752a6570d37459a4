#include "engine/ArchiveBuilder.h"

#include "engine/ZipCrypto.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

namespace vantle::zip {
namespace {

constexpr std::size_t kOutputBuffer = 1 << 20;
constexpr std::size_t kCopyBlock = 1 << 20;
constexpr auto kWaitStep = std::chrono::milliseconds(20);
constexpr auto kEventInterval = std::chrono::milliseconds(40);
/// A file of up to this many chunks is a whole entry: read in one piece and deflated in one
/// call, several files at once. Its method is then known before its header, so one that does
/// not deflate is stored from memory instead of being written deflated and read a second time.
constexpr std::uint64_t kWholeChunks = 16;
/// Whole entries go to the workers in jobs of up to this many files or bytes.
constexpr std::size_t kBatchFiles = 64;
constexpr std::uint64_t kBatchBytes = 256 * 1024;

/// Buffers the archive's many small records; rewrites of bytes still in the buffer stay in it.
class ArchiveOutput {
public:
    explicit ArchiveOutput(IWriteStream& stream) : m_stream(stream), m_flushed(stream.position())
    {
        m_buffer.reserve(kOutputBuffer);
    }

    std::uint64_t position() const { return m_flushed + m_buffer.size(); }

    bool write(std::string_view data)
    {
        if (!m_ok)
            return false;
        if (m_buffer.size() + data.size() > kOutputBuffer) {
            if (!flush())
                return false;
            if (data.size() >= kOutputBuffer) {
                m_ok = m_stream.write(data.data(), data.size());
                if (m_ok)
                    m_flushed += data.size();
                return m_ok;
            }
        }
        m_buffer.append(data);
        return true;
    }

    bool writeAt(std::uint64_t offset, std::string_view data)
    {
        if (!m_ok || offset + data.size() > position())
            return m_ok = false;
        if (offset >= m_flushed) {
            m_buffer.replace(offset - m_flushed, data.size(), data);
            return true;
        }
        if (offset + data.size() > m_flushed && !flush())
            return false;
        m_ok = m_stream.writeAt(offset, data.data(), data.size());
        return m_ok;
    }

    bool flush()
    {
        if (m_ok && !m_buffer.empty()) {
            m_ok = m_stream.write(m_buffer.data(), m_buffer.size());
            if (m_ok) {
                m_flushed += m_buffer.size();
                m_buffer.clear();
            }
        }
        return m_ok;
    }

private:
    IWriteStream& m_stream;
    std::string m_buffer;
    std::uint64_t m_flushed;
    bool m_ok = true;
};

/// Reads until `size` bytes are in `data` or the file ends; -1 on a read error.
std::int64_t readFull(IReadStream& in, char* data, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const std::int64_t n = in.read(data + got, size - got);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(got);
}

std::uint32_t crcOf(std::uint32_t crc, std::string_view data)
{
    return libdeflate_crc32(crc, data.data(), data.size());
}

std::uint32_t crcJoin(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength)
{
    return static_cast<std::uint32_t>(crc32_combine(first, second, static_cast<z_off_t>(secondLength)));
}

/// A file whose deflated data might not fit the classic 4 GiB fields gets a Zip64 local header
/// (its size must be fixed before the data is written). The margin covers Deflate's worst case.
bool needsZip64(std::uint64_t size)
{
    return size + size / 256 + (1 << 20) >= kMax32;
}

/// One file on its way through reading, deflating and writing.
struct ActiveFile {
    std::size_t index = 0;  ///< in the file list
    std::unique_ptr<IReadStream> in;
    std::uint64_t limit = 0;  ///< bytes to pack: the size when the file was opened
    std::uint64_t readBytes = 0;
    bool readDone = false;
    std::string tail;  ///< the last 32 KiB read: the next chunk's dictionary
    std::deque<std::shared_ptr<DeflateChunk>> chunks;  ///< handed to the workers, not yet written
    std::uint64_t held = 0;  ///< the input bytes of `chunks`
    EntryRecord record;
    /// The entry's encryption header, drawn when the file is opened (in entry order, so that
    /// the archive does not depend on the threads), and the keys it leaves.
    std::string cryptHeader;
    ZipCrypto keysAfterHeader;

    /// A large file every chunk of which the workers would write as stored blocks: the entry
    /// is stored whatever happens, so it is copied once, without deflating.
    bool storeOnly = false;

    // Set once the local header is written.
    bool headerWritten = false;
    bool streaming = false;  ///< data written chunk by chunk; the header is patched at the end
    std::uint64_t dataOffset = 0;  ///< after the encryption header
    std::uint64_t dataWritten = 0;
    std::uint64_t inputWritten = 0;
    std::uint32_t crc = 0;
    ZipCrypto keys;  ///< the running keys of a streamed entry

    // Set when an entry held in memory has its final values.
    bool settled = false;
    bool stored = false;
};

enum class Step { Progress, Blocked, EntryDone, Failed, Retry };

class Builder {
public:
    Builder(IFileSystem& fs, const BuildSettings& settings, std::vector<PendingFile>& files, Random& random,
            IWriteStream& stream)
        : m_fs(fs), m_settings(settings), m_files(files), m_random(random), m_out(stream),
          m_encrypt(!settings.password.empty()),
          m_headerSize(m_encrypt ? kEncryptionHeaderSize : 0),
          m_maxInFlight(std::max<std::size_t>(4, 2 * std::size_t{settings.threads} + 2)),
          m_wholeLimit(kWholeChunks * std::uint64_t{settings.chunkSize}),
          m_maxHeld(std::max<std::uint64_t>(2, settings.threads) * m_wholeLimit)
    {
        for (const PendingFile& file : m_files) {
            if (!file.dropped) {
                m_archiveTotal += file.sizeHint;
                ++m_entriesTotal;
            }
        }
        if (settings.existingEntries)
            m_entriesKept = settings.existingEntries->size();
    }

    BuildOutcome run(BuiltArchive& built)
    {
        if (!writePrefix())
            return BuildOutcome::Failed;
        const BuildOutcome packed = pack();
        if (packed != BuildOutcome::Done)
            return packed;

        const std::uint64_t directoryOffset = m_out.position();
        std::uint64_t count = 0;
        if (m_settings.existingEntries) {
            for (const ExistingEntry& entry : *m_settings.existingEntries) {
                if (!m_out.write(entry.centralHeader))
                    return BuildOutcome::Failed;
                ++count;
            }
        }
        for (const ExistingEntry& entry : m_newEntries) {
            if (!m_out.write(entry.centralHeader))
                return BuildOutcome::Failed;
            ++count;
        }
        const std::uint64_t directorySize = m_out.position() - directoryOffset;
        if (!m_out.write(endRecords(count, directoryOffset, directorySize, m_settings.comment)) || !m_out.flush())
            return BuildOutcome::Failed;

        built.layout.fileSize = m_out.position();
        built.layout.directoryOffset = directoryOffset;
        built.layout.directorySize = directorySize;
        built.layout.entryCount = count;
        built.layout.endOffset = directoryOffset + directorySize;
        built.newEntries = std::move(m_newEntries);
        report(true);
        if (m_settings.progress)
            m_settings.progress->processEvents();
        return BuildOutcome::Done;
    }

private:
    /// The existing archive's bytes up to its central directory, or the marker of a new archive
    /// on a removable drive.
    bool writePrefix()
    {
        const ExistingArchive* existing = m_settings.existing;
        if (!existing || existing->fileSize == 0)
            return !m_settings.spanMarker || m_out.write("PK00");
        FileStat stat;
        auto in = m_fs.openRead(m_settings.archivePath);
        if (!in || !m_fs.stat(m_settings.archivePath, stat) || stat.size != existing->fileSize)
            return false;
        std::string block(kCopyBlock, '\0');
        for (std::uint64_t left = existing->directoryOffset; left > 0;) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
            if (readFull(*in, block.data(), want) != static_cast<std::int64_t>(want)
                || !m_out.write(std::string_view(block.data(), want)))
                return false;
            left -= want;
            tick(false);
        }
        return true;
    }

    BuildOutcome pack()
    {
        DeflatePool pool(m_settings.threads, m_settings.deflate);
        m_pool = &pool;
        for (;;) {
            bool moved = false;
            // Read ahead while the workers have room.
            while (roomToRead() && m_active.size() < (m_maxInFlight + 1) * kBatchFiles) {
                ActiveFile* reading = !m_active.empty() && !m_active.back()->readDone ? m_active.back().get() : nullptr;
                if (!reading) {
                    if (!openNext())
                        break;
                    moved = true;
                    continue;
                }
                moved = true;
                if (!readChunk(*reading)) {
                    if (reading->headerWritten) {
                        dropAndRetry(*reading);
                        return BuildOutcome::Retry;
                    }
                    discardChunks(*reading);
                    drop(m_files[reading->index]);
                    m_active.pop_back();
                }
            }
            submitBatch();
            // Write what is ready, in entry order.
            while (!m_active.empty()) {
                const Step step = writeHead(*m_active.front());
                if (step == Step::Failed)
                    return BuildOutcome::Failed;
                if (step == Step::Retry)
                    return BuildOutcome::Retry;
                if (step == Step::Blocked)
                    break;
                moved = true;
                if (step == Step::EntryDone)
                    m_active.pop_front();
            }
            if (m_active.empty() && m_next >= m_files.size())
                return BuildOutcome::Done;
            if (!moved) {
                if (const DeflateChunk* chunk = firstPending())
                    pool.waitFor(*chunk, kWaitStep);
                tick(true);
            } else {
                tick(false);
            }
        }
    }

    /// The workers have room for more: fewer jobs waiting for them than keep every worker
    /// busy, and the bytes read and not yet written within a bound that does not grow with
    /// the files' sizes: a whole entry for each worker, or while a large file is read, its
    /// chunks in flight. With nothing held there is always room.
    bool roomToRead() const
    {
        const bool streaming = !m_active.empty() && !m_active.back()->readDone && !packedWhole(*m_active.back());
        if (m_held >= (streaming ? m_maxInFlight * std::uint64_t{m_settings.chunkSize} : m_maxHeld))
            return false;
        return m_pool->pending() < m_maxInFlight;
    }

    bool packedWhole(const ActiveFile& file) const { return file.limit <= m_wholeLimit; }

    bool openNext()
    {
        while (m_next < m_files.size()) {
            const std::size_t index = m_next++;
            PendingFile& file = m_files[index];
            if (file.dropped)
                continue;
            auto active = std::make_unique<ActiveFile>();
            active->index = index;
            active->in = m_fs.openRead(file.path);
            FileStat stat;
            if (!active->in || !m_fs.stat(file.path, stat)) {
                drop(file);
                continue;
            }
            active->limit = stat.size;
            EntryRecord& record = active->record;
            record.name = file.name;
            record.versionMadeBy = hasHighBytes(file.path) ? kMadeByHighBytes : kMadeByPlain;
            record.flags = static_cast<std::uint16_t>((m_encrypt ? kFlagEncrypted | kFlagDataDescriptor : 0)
                                                      | (needsUtf8Flag(file.name) ? kFlagUtf8Name : 0));
            const DosDateTime when = dosDateTime(stat.writeTime);
            record.dosTime = when.time;
            record.dosDate = when.date;
            record.externalAttributes = stat.attr;
            record.zip64Local = needsZip64(stat.size);
            if (m_encrypt) {
                active->cryptHeader = drawHeader(record.dosTime, active->keysAfterHeader);
                active->keys = active->keysAfterHeader;
            }
            if (!packedWhole(*active) && incompressibleThroughout(file.path, active->limit)) {
                active->storeOnly = true;
                active->readDone = true;
                active->in.reset();
            }
            m_active.push_back(std::move(active));
            return true;
        }
        return false;
    }

    /// Whether the workers would find every chunk of a large file incompressible. Its stream of
    /// stored blocks would then be longer than the file, so the entry is stored; knowing it
    /// before the entry is written spares writing the stream and then the file over it. Reads
    /// the file once more, but stops at the first chunk that deflates (for most files the
    /// first one).
    bool incompressibleThroughout(const std::string& path, std::uint64_t limit)
    {
        auto in = m_fs.openRead(path);
        if (!in)
            return false;
        std::string data;
        for (std::uint64_t done = 0; done < limit;) {
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(m_settings.chunkSize, limit - done));
            data.resize(want);
            if (readFull(*in, data.data(), want) != static_cast<std::int64_t>(want) || !m_probe.incompressible(data))
                return false;
            done += want;
            tick(false);
        }
        return true;
    }

    /// Reads the next chunk of `file`, or all of a whole entry, and hands it to the workers.
    /// False on a read error.
    bool readChunk(ActiveFile& file)
    {
        const bool whole = packedWhole(file);
        const auto want = static_cast<std::size_t>(
            std::min<std::uint64_t>(whole ? file.limit : m_settings.chunkSize, file.limit - file.readBytes));
        std::string data(want, '\0');
        // A whole entry is read a chunk at a time too, so that the caller's events keep running.
        std::size_t got = 0;
        while (got < want) {
            const std::size_t piece = std::min<std::size_t>(m_settings.chunkSize, want - got);
            const std::int64_t n = readFull(*file.in, data.data() + got, piece);
            if (n < 0)
                return false;
            got += static_cast<std::size_t>(n);
            if (static_cast<std::size_t>(n) < piece)
                break;
            if (got < want)
                tick(false);
        }
        data.resize(got);
        // A file that ends early (it shrank) ends its stream with what was read; one that
        // grows is packed with the size it had when it was opened.
        const bool last = data.size() < want || file.readBytes + data.size() == file.limit;
        if (data.empty() && file.readBytes == 0) {
            file.readDone = true;
            file.in.reset();
            return true;
        }
        auto chunk = std::make_shared<DeflateChunk>();
        chunk->last = last;
        if (whole) {
            chunk->whole = true;
            chunk->headerSize = m_headerSize;
            if (m_encrypt)
                chunk->keys = file.keysAfterHeader;
        } else {
            chunk->dictionary = file.tail;
            if (data.size() >= kDeflateWindow) {
                file.tail.assign(data, data.size() - kDeflateWindow, kDeflateWindow);
            } else {
                file.tail += data;
                if (file.tail.size() > kDeflateWindow)
                    file.tail.erase(0, file.tail.size() - kDeflateWindow);
            }
        }
        file.readBytes += data.size();
        file.held += data.size();
        m_held += data.size();
        chunk->input = std::move(data);
        file.chunks.push_back(chunk);
        if (whole) {
            m_batchBytes += chunk->input.size();
            m_batch.push_back(std::move(chunk));
            if (m_batch.size() >= kBatchFiles || m_batchBytes >= kBatchBytes)
                submitBatch();
        } else {
            submitBatch();  // the workers take jobs in file order
            m_pool->submit({std::move(chunk)});
        }
        if (last) {
            file.readDone = true;
            file.in.reset();
        }
        return true;
    }

    void submitBatch()
    {
        m_pool->submit(std::move(m_batch));
        m_batch.clear();
        m_batchBytes = 0;
    }

    Step writeHead(ActiveFile& file)
    {
        if (file.storeOnly) {
            file.record.method = kMethodStored;
            return writeLocalHeader(file) ? storeAgain(file) : Step::Failed;
        }
        if (!file.streaming) {
            const bool allDone = std::all_of(file.chunks.begin(), file.chunks.end(),
                                             [](const auto& chunk) { return chunk->done.load(); });
            if (file.readDone && allDone)
                return writeWhole(file);
            // A file larger than the chunks in flight: write it as its chunks come in.
            if (file.readDone || packedWhole(file) || file.chunks.empty() || !file.chunks.front()->done)
                return Step::Blocked;
            file.record.method = kMethodDeflated;
            if (!writeLocalHeader(file))
                return Step::Failed;
            file.streaming = true;
        }
        return writeStreamed(file);
    }

    /// Fixes the method, CRC and sizes of an entry whose data are all in memory. False when a
    /// chunk failed.
    bool settle(ActiveFile& file)
    {
        if (file.settled)
            return true;
        std::uint64_t deflated = 0;
        std::uint32_t crc = 0;
        for (const auto& chunk : file.chunks) {
            if (chunk->failed)
                return false;
            deflated += chunk->output.size();
            crc = crcJoin(crc, chunk->crc, chunk->input.size());
        }
        const std::uint64_t size = file.readBytes;
        // A whole entry was settled by its worker.
        const bool whole = file.chunks.size() == 1 && file.chunks.front()->whole;
        file.stored = whole ? file.chunks.front()->stored : size == 0 || deflated + m_headerSize > size;
        EntryRecord& record = file.record;
        record.method = file.stored ? kMethodStored : kMethodDeflated;
        record.crc = crc;
        record.uncompressedSize = size;
        record.compressedSize = (file.stored ? size : deflated) + m_headerSize;
        file.settled = true;
        return true;
    }

    /// A file whose chunks are all in memory: its header gets the final values at once. A whole
    /// entry's worker has encrypted it already; the chunks of a larger file are encrypted here.
    Step writeWhole(ActiveFile& file)
    {
        if (!settle(file))
            return Step::Failed;
        if (!writeLocalHeader(file))
            return Step::Failed;
        const bool stored = file.stored;
        const std::uint64_t size = file.readBytes;
        for (const auto& chunk : file.chunks) {
            std::string& data = stored ? chunk->input : chunk->output;
            if (m_encrypt && !chunk->whole)
                file.keys.encrypt(data.data(), data.size());
            if (!m_out.write(data))
                return Step::Failed;
        }
        discardChunks(file);
        m_archiveDone += size;
        return finishEntry(file, false);
    }

    Step writeStreamed(ActiveFile& file)
    {
        bool wrote = false;
        while (!file.chunks.empty() && file.chunks.front()->done) {
            const std::shared_ptr<DeflateChunk> chunk = file.chunks.front();
            if (chunk->failed)
                return Step::Failed;
            // Once the deflated data outgrow the file, the entry is stored: known as soon as
            // the part written so far is too long, so the rest need not be deflated.
            if (file.dataWritten + chunk->output.size() + m_headerSize > file.limit)
                return storeAgain(file);
            if (m_encrypt)
                file.keys.encrypt(chunk->output.data(), chunk->output.size());
            if (!m_out.write(chunk->output))
                return Step::Failed;
            file.dataWritten += chunk->output.size();
            file.inputWritten += chunk->input.size();
            m_archiveDone += chunk->input.size();
            file.crc = crcJoin(file.crc, chunk->crc, chunk->input.size());
            file.held -= chunk->input.size();
            m_held -= chunk->input.size();
            file.chunks.pop_front();
            wrote = true;
        }
        if (!file.chunks.empty() || !file.readDone)
            return wrote ? Step::Progress : Step::Blocked;
        if (file.dataWritten + m_headerSize > file.readBytes)  // the file came out shorter
            return storeAgain(file);
        EntryRecord& record = file.record;
        record.crc = file.crc;
        record.uncompressedSize = file.readBytes;
        record.compressedSize = file.dataWritten + m_headerSize;
        return finishEntry(file, true);
    }

    /// Turns a streamed entry into a stored one: its data are read from the file again and
    /// written over the deflated bytes already written (never more of them than the file's
    /// length), then after them. An entry to store only has nothing written yet.
    Step storeAgain(ActiveFile& file)
    {
        discardChunks(file);
        file.in.reset();
        file.readDone = true;
        // The bytes read again were counted once already: progress never goes back.
        const std::uint64_t counted = file.inputWritten;
        auto in = m_fs.openRead(m_files[file.index].path);
        if (!in)
            return dropAndRetry(file);
        ZipCrypto keys = file.keysAfterHeader;
        std::uint32_t crc = crcOf(0, {});
        std::string block(kCopyBlock, '\0');
        std::uint64_t done = 0;
        while (done < file.limit) {
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), file.limit - done));
            const std::int64_t got = readFull(*in, block.data(), want);
            if (got < 0)
                return dropAndRetry(file);
            if (got == 0)
                break;
            const auto size = static_cast<std::size_t>(got);
            crc = crcOf(crc, std::string_view(block.data(), size));
            if (m_encrypt)
                keys.encrypt(block.data(), size);
            const std::size_t over = done < file.dataWritten
                                         ? static_cast<std::size_t>(std::min<std::uint64_t>(size, file.dataWritten - done))
                                         : 0;
            if (over > 0 && !m_out.writeAt(file.dataOffset + done, std::string_view(block.data(), over)))
                return Step::Failed;
            if (over < size && !m_out.write(std::string_view(block.data() + over, size - over)))
                return Step::Failed;
            if (done + size > counted)
                m_archiveDone += done + size - std::max(done, counted);
            done += size;
            file.inputWritten = done;
            tick(false);
        }
        // The file shrank below what was already written: no valid entry can be made of it.
        if (done < file.dataWritten)
            return dropAndRetry(file);
        EntryRecord& record = file.record;
        record.method = kMethodStored;
        record.crc = crc;
        record.uncompressedSize = done;
        record.compressedSize = done + m_headerSize;
        return finishEntry(file, true);
    }

    bool writeLocalHeader(ActiveFile& file)
    {
        file.record.localHeaderOffset = m_out.position();
        if (!m_out.write(localHeader(file.record)))
            return false;
        if (m_encrypt && !m_out.write(file.cryptHeader))
            return false;
        file.headerWritten = true;
        file.dataOffset = m_out.position();
        return true;
    }

    /// An entry's encryption header; sets the keys it leaves. Called once per entry, in entry
    /// order, so that the archive does not depend on the threads.
    std::string drawHeader(std::uint16_t dosTime, ZipCrypto& keys)
    {
        std::array<std::uint8_t, 10> random{};
        for (std::uint8_t& byte : random)
            byte = static_cast<std::uint8_t>(m_random.next() & 0xFF);
        return encryptionHeader(m_settings.password, random, dosTime, keys);
    }

    Step finishEntry(ActiveFile& file, bool patchHeader)
    {
        const EntryRecord& record = file.record;
        if (patchHeader && !m_out.writeAt(record.localHeaderOffset, localHeader(record)))
            return Step::Failed;
        if (m_encrypt && !m_out.write(dataDescriptor(record)))
            return Step::Failed;
        m_newEntries.push_back({record.name, centralHeader(record)});
        return Step::EntryDone;
    }

    Step dropAndRetry(ActiveFile& file)
    {
        drop(m_files[file.index]);
        return Step::Retry;
    }

    /// A file that cannot be read: it gets no entry.
    void drop(PendingFile& file)
    {
        if (!file.dropped && m_entriesTotal > 0)
            --m_entriesTotal;
        file.dropped = true;
    }

    void discardChunks(ActiveFile& file)
    {
        for (const auto& chunk : file.chunks)
            chunk->cancelled = true;
        file.chunks.clear();
        m_held -= file.held;
        file.held = 0;
    }

    const DeflateChunk* firstPending() const
    {
        for (const auto& file : m_active) {
            for (const auto& chunk : file->chunks) {
                if (!chunk->done)
                    return chunk.get();
            }
        }
        return nullptr;
    }

    /// Reports progress and lets the caller's events run: at once while waiting, otherwise at
    /// most every few tens of milliseconds.
    void tick(bool waiting)
    {
        if (!m_settings.progress)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (!waiting && now - m_lastEvents < kEventInterval)
            return;
        m_lastEvents = now;
        report(false);
        m_settings.progress->processEvents();
    }

    void report(bool finished)
    {
        IZipProgress* progress = m_settings.progress;
        if (!progress)
            return;
        if (!m_active.empty())
            progress->entryProgress(m_active.front()->inputWritten, m_active.front()->limit);
        const std::uint64_t total = std::max(m_archiveTotal, m_archiveDone);
        progress->archiveProgress(finished ? total : m_archiveDone, total);
        const std::uint64_t entries = m_entriesKept + m_entriesTotal;
        progress->entriesWritten(finished ? entries : m_entriesKept + m_newEntries.size(), entries);
    }

    IFileSystem& m_fs;
    const BuildSettings& m_settings;
    std::vector<PendingFile>& m_files;
    Random& m_random;
    ArchiveOutput m_out;
    const bool m_encrypt;
    const std::uint64_t m_headerSize;
    const std::size_t m_maxInFlight;  ///< jobs waiting for the workers or on them
    const std::uint64_t m_wholeLimit;  ///< the largest file that is a whole entry
    const std::uint64_t m_maxHeld;
    DeflatePool* m_pool = nullptr;
    DeflateProbe m_probe;
    std::deque<std::unique_ptr<ActiveFile>> m_active;
    std::size_t m_next = 0;
    std::uint64_t m_held = 0;  ///< bytes read and handed to the workers, not yet written
    DeflateJob m_batch;  ///< whole entries read and not yet handed to the workers
    std::uint64_t m_batchBytes = 0;
    std::vector<ExistingEntry> m_newEntries;
    std::uint64_t m_archiveDone = 0;
    std::uint64_t m_entriesKept = 0;   ///< entries of the earlier archive, written first
    std::uint64_t m_entriesTotal = 0;  ///< new entries to write: files not dropped
    std::uint64_t m_archiveTotal = 0;
    std::chrono::steady_clock::time_point m_lastEvents{};
};

}  // namespace

BuildOutcome buildArchive(IFileSystem& fs, const BuildSettings& settings, std::vector<PendingFile>& files,
                          Random& random, IWriteStream& out, BuiltArchive& built)
{
    Builder builder(fs, settings, files, random, out);
    return builder.run(built);
}

}  // namespace vantle::zip
