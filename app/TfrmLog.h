#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace vantle {

/// The log viewer: a log file's whole text, with the file's path as caption. What is typed
/// into the text is never saved.
class TfrmLog : public QDialog {
    Q_OBJECT

public:
    /// `path` is the log file's full path, `text` its content.
    TfrmLog(const QString& path, const QString& text, QWidget* parent = nullptr);

    void btnOKClick();

private:
    QPlainTextEdit* m_memo;
    QPushButton* m_ok;
};

}  // namespace vantle
