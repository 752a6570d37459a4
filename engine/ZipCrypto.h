#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantle::zip {

/// The traditional PKWARE encryption of the zip format: three keys that every plain byte
/// moves on. The key update uses zlib's CRC-32 table.
class ZipCrypto {
public:
    ZipCrypto() = default;
    explicit ZipCrypto(std::string_view password) { init(password); }

    /// Sets the keys to their start values and moves them on with every byte of the password.
    void init(std::string_view password);
    std::uint8_t encrypt(std::uint8_t plain);
    std::uint8_t decrypt(std::uint8_t cipher);
    void encrypt(char* data, std::size_t size);

private:
    void update(std::uint8_t plain);
    std::uint8_t streamByte() const;

    std::array<std::uint32_t, 3> m_keys{};
};

/// The 12-byte header that begins an encrypted entry's data: the ten `random` bytes are
/// encrypted with keys from the password, the keys are made from the password again, the ten
/// encrypted bytes are encrypted once more, and the low and then the high byte of the entry's
/// MS-DOS time follow as the check bytes. `keys` is left as the data that follows needs it.
std::string encryptionHeader(std::string_view password, const std::array<std::uint8_t, 10>& random,
                             std::uint16_t dosTime, ZipCrypto& keys);

}  // namespace vantle::zip
