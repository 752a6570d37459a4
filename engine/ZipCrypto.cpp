/*
 * Implements the zip format's traditional encryption on top of zlib's CRC-32 table. Each byte is
 * masked with a stream byte taken from the third key, and then the plain byte moves all three keys
 * on. Encrypting and decrypting therefore stay in step only when both sides see the same plain
 * bytes in the same order. encryptionHeader builds an entry's 12-byte header and leaves the keys
 * where the entry's data continue.
 */
#include "engine/ZipCrypto.h"

#include <zlib.h>

namespace vantle::zip {
namespace {

std::uint32_t crcByte(std::uint32_t crc, std::uint8_t byte)
{
    // One CRC-32 step for a single byte. The static local fetches zlib's table pointer on the
    // first call and keeps it.
    static const z_crc_t* const table = get_crc_table();
    return static_cast<std::uint32_t>(table[(crc ^ byte) & 0xFF]) ^ (crc >> 8);
}

}  // namespace

void ZipCrypto::init(std::string_view password)
{
    // The format's fixed start values; init always restarts from them, so calling it again
    // discards any earlier key state.
    m_keys = {0x12345678u, 0x23456789u, 0x34567890u};
    for (char c : password)
        update(static_cast<std::uint8_t>(c));
}

void ZipCrypto::update(std::uint8_t plain)
{
    m_keys[0] = crcByte(m_keys[0], plain);
    m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFF)) * 134775813u + 1;
    m_keys[2] = crcByte(m_keys[2], static_cast<std::uint8_t>(m_keys[1] >> 24));
}

std::uint8_t ZipCrypto::streamByte() const
{
    // The stream byte depends only on the low 16 bits of the third key.
    const std::uint32_t temp = (m_keys[2] | 2) & 0xFFFF;
    return static_cast<std::uint8_t>((temp * (temp ^ 1)) >> 8);
}

std::uint8_t ZipCrypto::encrypt(std::uint8_t plain)
{
    // The mask comes from the keys as they stand before this byte; the plain byte, not the cipher
    // byte, then moves them on.
    const std::uint8_t cipher = plain ^ streamByte();
    update(plain);
    return cipher;
}

std::uint8_t ZipCrypto::decrypt(std::uint8_t cipher)
{
    const std::uint8_t plain = cipher ^ streamByte();
    // The recovered plain byte goes to update, the same value that encryption fed, so both sides'
    // keys match byte for byte.
    update(plain);
    return plain;
}

void ZipCrypto::encrypt(char* data, std::size_t size)
{
    // The same steps as encrypt(byte), with the keys and the table held in locals: every byte
    // waits for the key updates of the one before, so the loop must carry nothing else.
    const z_crc_t* const table = get_crc_table();
    std::uint32_t key0 = m_keys[0];
    std::uint32_t key1 = m_keys[1];
    std::uint32_t key2 = m_keys[2];
    for (std::size_t i = 0; i < size; ++i) {
        const auto plain = static_cast<std::uint8_t>(data[i]);
        const std::uint32_t temp = (key2 | 2) & 0xFFFF;
        data[i] = static_cast<char>(plain ^ static_cast<std::uint8_t>((temp * (temp ^ 1)) >> 8));
        key0 = static_cast<std::uint32_t>(table[(key0 ^ plain) & 0xFF]) ^ (key0 >> 8);
        key1 = (key1 + (key0 & 0xFF)) * 134775813u + 1;
        key2 = static_cast<std::uint32_t>(table[(key2 ^ (key1 >> 24)) & 0xFF]) ^ (key2 >> 8);
    }
    // The keys are written back once at the end, so a following call continues the same stream.
    m_keys = {key0, key1, key2};
}

std::string encryptionHeader(std::string_view password, const std::array<std::uint8_t, 10>& random,
                             std::uint16_t dosTime, ZipCrypto& keys)
{
    // First pass: keys fresh from the password encrypt the ten random bytes.
    std::array<std::uint8_t, 10> once{};
    keys.init(password);
    for (std::size_t i = 0; i < random.size(); ++i)
        once[i] = keys.encrypt(random[i]);
    // The keys start over, so that the second pass and then the entry's data run through a single
    // key stream.
    keys.init(password);
    std::string header;
    header.reserve(12);
    for (std::uint8_t byte : once)
        header.push_back(static_cast<char>(keys.encrypt(byte)));
    // These two check bytes end the header; a reader decrypts all 12 bytes and compares the last
    // one, the high byte of dosTime, to know whether the password is right.
    header.push_back(static_cast<char>(keys.encrypt(static_cast<std::uint8_t>(dosTime & 0xFF))));
    header.push_back(static_cast<char>(keys.encrypt(static_cast<std::uint8_t>(dosTime >> 8))));
    return header;
}

}  // namespace vantle::zip
