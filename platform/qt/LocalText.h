#pragma once

// Texts cross between the program's byte strings (the system code page) and Qt's strings here.

#include <QString>

#include <string>

namespace vantle {

inline QString fromLocal(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string toLocal(const QString& text) { return text.toLocal8Bit().toStdString(); }

}  // namespace vantle
