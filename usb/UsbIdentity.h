#pragma once

#include <string>

namespace vantle {

class IFileSystem;

/// The 8 bytes between the two digests of a bound identity; no zero byte, no line break.
inline const std::string kIdentitySeparator = "\xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7";

/// A bound identity's device digest starts at this byte offset (byte 25, counting from 1).
constexpr std::size_t kDevicePartOffset = 24;
/// The most bytes of the device part that are compared.
constexpr std::size_t kDevicePartSize = 17;

/// The byte a digest holds in place of a carriage return or a line feed, so that an identity
/// always stays one line of the task file.
constexpr char kDigestLineBreakStandIn = '\x7F';

/// "0;" followed by the first 14 bytes of the MD5 digest of `text`, cut just before the first
/// zero byte among them, with every CR and LF byte replaced by kDigestLineBreakStandIn. Raw
/// bytes, 2 to 16 of them.
std::string DigestText(const std::string& text);

/// The creation time of the file at `path` as a Windows file time (100 ns steps since
/// 1601-01-01 UTC): the low 32 bits as a signed decimal, then the high 32 bits as a signed
/// decimal, with no separator. Empty when the file cannot be looked at.
std::string CreationTimeText(const IFileSystem& fs, const std::string& path);

/// The same text for a time given in nanoseconds since 1970-01-01 UTC.
std::string FileTimeText(long long nanosecondsSince1970);

/// Bind-file digest, separator, device digest.
std::string BoundIdentity(const std::string& bindDigest, const std::string& deviceDigest);

/// The device part as a match reads it: up to 17 bytes from byte 25 on; empty when the
/// identity is shorter.
std::string DevicePartOf(const std::string& identity);

}  // namespace vantle
