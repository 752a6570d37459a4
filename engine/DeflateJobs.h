#pragma once

#include "engine/ZipCrypto.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct libdeflate_compressor;

namespace vantle::zip {

/// One piece of a file to deflate on a worker thread.
///
/// A file larger than a whole entry is cut into chunks of a fixed size; each chunk is deflated
/// by zlib on its own with the 32 KiB before it as the dictionary and ends on a byte boundary
/// (a sync flush), so the chunks' outputs joined in order form one raw Deflate stream, whatever
/// thread made each of them.
///
/// A file of up to a whole entry's size is one chunk marked `whole`: libdeflate deflates it in
/// one call, and the worker also settles the entry (stored or deflated) and encrypts it, so the
/// thread that writes the archive only copies the bytes out.
struct DeflateChunk {
    std::string input;
    std::string dictionary;  ///< up to 32 KiB of the file just before `input`
    bool last = false;       ///< ends the stream (final block)

    bool whole = false;
    /// Whole entries: the bytes the entry holds besides its data (the encryption header), which
    /// count when deflated data are weighed against the file.
    std::uint64_t headerSize = 0;
    /// Whole entries of an encrypted archive: the keys after the entry's encryption header.
    std::optional<ZipCrypto> keys;

    // Set by the worker before `done` turns true.
    std::string output;
    std::uint32_t crc = 0;  ///< CRC-32 of `input`
    bool failed = false;
    /// Whole entries: the entry is stored (`input` holds its data, `output` is empty); an
    /// empty file, or one whose deflated data would be longer than the file.
    bool stored = false;

    std::atomic<bool> cancelled{false};  ///< the result is no longer wanted
    std::atomic<bool> done{false};
};

/// Deflate settings: normal strength (general purpose bits 1 and 2 stay clear).
///
/// Measured against `zip -6` on text: zlib's level 6 (128-link match chains) in 1 MiB chunks
/// gives 0.1% larger output; 160 links make it 0.1% smaller for about 10% more time (64
/// links would save a third of the time for 3% larger output). libdeflate's level 6 is 2.7
/// times as fast as zlib's but 3% larger on files of 24 KiB and more; its level 7 is 15-25%
/// faster than zlib's level 6 and 1.5% smaller at every size. Up to 8 KiB a file has few
/// matches to choose between: libdeflate's level 5 is as small as zlib's level 6 there and
/// 10-15% faster than its own level 7.
struct DeflateSettings {
    int level = 6;  ///< zlib's, for the chunks of large files
    int memLevel = 8;
    /// Match search limits (zlib's deflateTune); 0 keeps the level's own.
    int niceLength = 128;
    int maxChain = 160;
    int wholeLevel = 7;  ///< libdeflate's, for whole entries
    int shortLevel = 5;  ///< libdeflate's, for whole entries of up to `shortSize` bytes
    std::size_t shortSize = 8 * 1024;
};

/// Tells data that Deflate cannot shorten (random bytes, data compressed already) from data
/// that it can, from a sixteenth of the data at libdeflate's fastest level: about a hundredth
/// of the cost of deflating it. Such data take most of the time of a search for matches that
/// finds none, and end up stored anyway.
class DeflateProbe {
public:
    DeflateProbe() = default;
    ~DeflateProbe();
    DeflateProbe(const DeflateProbe&) = delete;
    DeflateProbe& operator=(const DeflateProbe&) = delete;

    /// True when not one byte is saved on the samples of `data`: the first 4 KiB of every
    /// 64 KiB. The chunks of a large file are judged one by one, with the same answer
    /// whoever asks.
    bool incompressible(const std::string& data);

private:
    libdeflate_compressor* m_compressor = nullptr;
    std::string m_sample;
    std::string m_out;
};

/// Chunks that one worker deflates one after the other: many small files go as one job, so
/// that handing them over costs less than deflating them.
using DeflateJob = std::vector<std::shared_ptr<DeflateChunk>>;

/// Worker threads that deflate jobs in the order they are handed in.
class DeflatePool {
public:
    DeflatePool(unsigned threads, DeflateSettings settings);
    ~DeflatePool();
    DeflatePool(const DeflatePool&) = delete;
    DeflatePool& operator=(const DeflatePool&) = delete;

    void submit(DeflateJob job);
    /// Jobs handed in whose chunks are not all done.
    std::size_t pending() const { return m_pending.load(std::memory_order_acquire); }
    /// Waits until `chunk` is done or `timeout` has passed; true when it is done.
    bool waitFor(const DeflateChunk& chunk, std::chrono::milliseconds timeout);

private:
    void work();

    DeflateSettings m_settings;
    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::condition_variable m_finished;
    std::deque<DeflateJob> m_queue;
    std::atomic<std::size_t> m_pending{0};
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

/// The dictionary size that Deflate can refer back to.
constexpr std::size_t kDeflateWindow = 32 * 1024;

}  // namespace vantle::zip
