#pragma once

// What vantle-cli prints with --json: one JSON document on standard output, made with Qt's
// JSON classes. Texts and paths are the system code page's bytes (UTF-8 on Linux).

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <iosfwd>
#include <optional>
#include <string>

namespace vantle {

/// A text of the program as a JSON string.
QJsonValue jsonText(const std::string& text);
/// A text, or null where there is none (an empty text).
QJsonValue jsonTextOrNull(const std::string& text);
QJsonValue jsonTextOrNull(const std::optional<std::string>& text);

/// Prints `document` on `out`, indented, with a line end after it.
void printJson(std::ostream& out, const QJsonObject& document);

}  // namespace vantle
