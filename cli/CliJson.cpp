/*
 * Turns the program's byte strings into JSON strings by decoding them with the local 8-bit code
 * page, maps empty or absent texts to null, and writes a whole object to a stream as indented
 * JSON.
 */
#include "cli/CliJson.h"

#include <QJsonDocument>
#include <QString>

#include <ostream>

namespace vantle {

QJsonValue jsonText(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

QJsonValue jsonTextOrNull(const std::string& text)
{
    return text.empty() ? QJsonValue(QJsonValue::Null) : jsonText(text);
}

QJsonValue jsonTextOrNull(const std::optional<std::string>& text)
{
    return text ? jsonText(*text) : QJsonValue(QJsonValue::Null);
}

void printJson(std::ostream& out, const QJsonObject& document)
{
    const QByteArray bytes = QJsonDocument(document).toJson(QJsonDocument::Indented);
    out.write(bytes.constData(), bytes.size());
}

}  // namespace vantle
