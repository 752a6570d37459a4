#include "engine/DeflateJobs.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <limits>

namespace vantle::zip {
namespace {

/// Samples of this size, one at the start of every stride, stand for a piece of data.
constexpr std::size_t kProbeSample = 4 * 1024;
constexpr std::size_t kProbeStride = 64 * 1024;

}  // namespace

DeflateProbe::~DeflateProbe()
{
    if (m_compressor)
        libdeflate_free_compressor(m_compressor);
}

bool DeflateProbe::incompressible(const std::string& data)
{
    if (data.empty())
        return false;
    if (!m_compressor && !(m_compressor = libdeflate_alloc_compressor(1)))
        return false;
    m_sample.clear();
    for (std::size_t at = 0; at < data.size(); at += kProbeStride)
        m_sample.append(data, at, std::min(kProbeSample, data.size() - at));
    // No room for a result as long as the samples: libdeflate then gives up (0).
    if (m_out.size() < m_sample.size())
        m_out.resize(m_sample.size());
    return libdeflate_deflate_compress(m_compressor, m_sample.data(), m_sample.size(), m_out.data(), m_sample.size() - 1)
           == 0;
}

namespace {

std::uint32_t crcOf(const std::string& data)
{
    return libdeflate_crc32(0, data.data(), data.size());
}

/// One raw Deflate stream per worker, reset for every chunk (an init per chunk would cost
/// more than a small file's compression). A chunk that the probe finds incompressible is
/// written as stored blocks (level 0): the stream stays one valid stream.
class Deflater {
public:
    Deflater(const DeflateSettings& settings, DeflateProbe& probe) : m_settings(settings), m_probe(probe)
    {
        m_ok = deflateInit2(&m_stream, settings.level, Z_DEFLATED, -15, settings.memLevel,
                            Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater()
    {
        if (m_ok)
            deflateEnd(&m_stream);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    bool run(DeflateChunk& chunk)
    {
        if (!m_ok || deflateReset(&m_stream) != Z_OK)
            return false;
        const bool store = m_probe.incompressible(chunk.input);
        if (deflateParams(&m_stream, store ? 0 : m_settings.level, Z_DEFAULT_STRATEGY) != Z_OK)
            return false;
        // A reset takes the level's limits again.
        if (!store && m_settings.niceLength > 0 && m_settings.maxChain > 0
            && deflateTune(&m_stream, 8, 16, m_settings.niceLength, m_settings.maxChain) != Z_OK)
            return false;
        if (!store && !chunk.dictionary.empty()
            && deflateSetDictionary(&m_stream, bytes(chunk.dictionary), size(chunk.dictionary)) != Z_OK)
            return false;

        // A bound for Z_FINISH plus room for the empty stored block of a sync flush; the loop
        // below grows the buffer should zlib ever need more.
        std::string& out = chunk.output;
        out.resize(deflateBound(&m_stream, size(chunk.input)) + 16);
        m_stream.next_in = bytes(chunk.input);
        m_stream.avail_in = size(chunk.input);
        std::size_t produced = 0;
        const int flush = chunk.last ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            if (produced == out.size())
                out.resize(out.size() * 2);
            m_stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
            const std::size_t room = std::min<std::size_t>(out.size() - produced, std::numeric_limits<uInt>::max());
            m_stream.avail_out = static_cast<uInt>(room);
            const int result = deflate(&m_stream, flush);
            produced += room - m_stream.avail_out;
            if (result == Z_STREAM_END)
                break;
            if (result != Z_OK && result != Z_BUF_ERROR)
                return false;
            // A sync flush is complete when zlib leaves room in the buffer and has taken all input.
            if (!chunk.last && m_stream.avail_in == 0 && m_stream.avail_out > 0)
                break;
        }
        out.resize(produced);
        out.shrink_to_fit();  // the output waits for its turn to be written
        chunk.crc = crcOf(chunk.input);
        return true;
    }

private:
    static Bytef* bytes(std::string& data) { return reinterpret_cast<Bytef*>(data.data()); }
    static uInt size(const std::string& data) { return static_cast<uInt>(data.size()); }

    DeflateSettings m_settings;
    DeflateProbe& m_probe;
    z_stream m_stream{};
    bool m_ok = false;
};

/// Whole entries: libdeflate deflates the file in one call, and the entry is settled and
/// encrypted here. A file that the probe finds incompressible is stored without a try: as
/// stored blocks it would be longer than the file.
class WholeDeflater {
public:
    WholeDeflater(const DeflateSettings& settings, DeflateProbe& probe) : m_settings(settings), m_probe(probe) {}
    ~WholeDeflater()
    {
        for (libdeflate_compressor* compressor : {m_short, m_long}) {
            if (compressor)
                libdeflate_free_compressor(compressor);
        }
    }
    WholeDeflater(const WholeDeflater&) = delete;
    WholeDeflater& operator=(const WholeDeflater&) = delete;

    bool run(DeflateChunk& chunk)
    {
        const std::string& in = chunk.input;
        chunk.crc = crcOf(in);
        // A file shorter than a stride costs little more to deflate than to probe.
        chunk.stored = in.empty() || (in.size() >= kProbeStride && m_probe.incompressible(in));
        if (!chunk.stored) {
            const bool isShort = in.size() <= m_settings.shortSize;
            libdeflate_compressor*& compressor = isShort ? m_short : m_long;
            if (!compressor
                && !(compressor = libdeflate_alloc_compressor(isShort ? m_settings.shortLevel : m_settings.wholeLevel)))
                return false;
            std::string& out = chunk.output;
            out.resize(libdeflate_deflate_compress_bound(compressor, in.size()));
            const std::size_t size = libdeflate_deflate_compress(compressor, in.data(), in.size(), out.data(), out.size());
            if (size == 0)  // the bound always suffices
                return false;
            // A result exactly as long as the file stays deflated.
            chunk.stored = size + chunk.headerSize > in.size();
            out.resize(chunk.stored ? 0 : size);
            out.shrink_to_fit();  // the output waits for its turn to be written
        }
        if (chunk.keys) {
            std::string& data = chunk.stored ? chunk.input : chunk.output;
            chunk.keys->encrypt(data.data(), data.size());
        }
        return true;
    }

private:
    DeflateSettings m_settings;
    DeflateProbe& m_probe;
    libdeflate_compressor* m_short = nullptr;
    libdeflate_compressor* m_long = nullptr;
};

}  // namespace

DeflatePool::DeflatePool(unsigned threads, DeflateSettings settings) : m_settings(settings)
{
    const unsigned count = std::max(1u, threads);
    m_threads.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        m_threads.emplace_back([this] { work(); });
}

DeflatePool::~DeflatePool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_queue.clear();
    }
    m_queued.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void DeflatePool::submit(DeflateJob job)
{
    if (job.empty())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(job));
        m_pending.fetch_add(1, std::memory_order_release);
    }
    m_queued.notify_one();
}

bool DeflatePool::waitFor(const DeflateChunk& chunk, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_finished.wait_for(lock, timeout, [&] { return chunk.done.load(std::memory_order_acquire); });
}

void DeflatePool::work()
{
    DeflateProbe probe;
    Deflater deflater(m_settings, probe);
    WholeDeflater whole(m_settings, probe);
    for (;;) {
        DeflateJob job;
        {
            std::unique_lock lock(m_mutex);
            m_queued.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        for (std::size_t i = 0; i < job.size(); ++i) {
            DeflateChunk& chunk = *job[i];
            if (!chunk.cancelled.load(std::memory_order_relaxed)) {
                try {
                    chunk.failed = !(chunk.whole ? whole.run(chunk) : deflater.run(chunk));
                } catch (...) {  // out of memory: the save fails instead of the program
                    chunk.failed = true;
                }
            }
            {
                std::lock_guard lock(m_mutex);
                chunk.done.store(true, std::memory_order_release);
                if (i + 1 == job.size())
                    m_pending.fetch_sub(1, std::memory_order_release);
            }
            m_finished.notify_all();
        }
    }
}

}  // namespace vantle::zip
