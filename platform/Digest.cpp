/*
 * Computes the MD5 digest of a byte string through Qt's cryptographic hash and hands back its raw
 * bytes as a std::string.
 */
#include "platform/Digest.h"

#include <QCryptographicHash>

namespace vantle {

std::string md5(const std::string& data)
{
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(data.data(), static_cast<qsizetype>(data.size())), QCryptographicHash::Md5);
    return std::string(digest.constData(), static_cast<std::size_t>(digest.size()));
}

}  // namespace vantle
