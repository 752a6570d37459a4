#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace vantle {

/// The 16 raw bytes of the MD5 digest (RFC 1321) of `data`.
std::string md5(const std::string& data);

/// A pseudo-random generator with results from 0 to 32767.
class Random {
public:
    explicit Random(std::uint32_t seed) : m_engine(seed) {}
    int next() { return static_cast<int>(m_engine() & 0x7FFF); }

private:
    std::mt19937 m_engine;
};

}  // namespace vantle
