#pragma once

#include <QDialog>

#include <cstddef>
#include <string>

class QPushButton;

namespace vantle {

/// The log viewer: a log file's whole text, with the file's path as caption. What is typed
/// into the text is never saved. A log bigger than kEditableLimit is shown in a line view that
/// opens it at once but takes no typing (a text editor would take seconds and many times the
/// log's size in memory).
class TfrmLog : public QDialog {
    Q_OBJECT

public:
    static constexpr std::size_t kEditableLimit = std::size_t{4} << 20;

    /// `path` is the log file's full path, `bytes` its content (the system code page).
    TfrmLog(const QString& path, std::string bytes, QWidget* parent = nullptr);

    void btnOKClick();

private:
    QWidget* m_memo;
    QPushButton* m_ok;
};

}  // namespace vantle
