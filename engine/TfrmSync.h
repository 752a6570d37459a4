#pragma once

#include "engine/TInteractiveEngine.h"

#include <QDialog>
#include <QElapsedTimer>

#include <memory>
#include <string>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace vantle {

class MessageList;
class MessageModel;

/// The run window of a run that the user starts. It owns the interactive engine and shows what
/// the engine does: the operation line, the message list and, in Zip Backup runs, two progress
/// meters. The run starts by itself about a second after the window is shown, once.
///
/// The runner drives it as: make the window, `engine().LoadTask(taskFile)`,
/// `engine().PrepareFolders(source, runTarget, true)`, `ArmRun()`, `exec()`, destroy it.
class TfrmSync : public QDialog, public IRunView {
    Q_OBJECT

public:
    explicit TfrmSync(EngineContext context, QWidget* parent = nullptr);
    ~TfrmSync() override;

    /// The window's engine, for loading the task and preparing its folders before the run.
    TInteractiveEngine& engine() { return *m_engine; }

    /// Lets the next tick of `Timer1` start the run.
    void ArmRun() { m_armed = true; }
    bool armed() const { return m_armed; }
    /// Whether the run is in progress (inside `Timer1Timer`).
    bool running() const { return m_running; }

    /// Starts the run when armed; the window's title shows the copy count afterwards.
    void Timer1Timer();
    void btnCloseClick();

    // What the engine shows.
    void setOperation(const std::string& text) override;
    void addLine(const std::string& text) override;
    void showZipMeters() override;
    void itemProgress(int percent) override;
    void archiveProgress(int percent) override;
    void processEvents() override;

public Q_SLOTS:
    /// Escape: closes the window, or after the run when the run is in progress.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void refreshWhileBusy();
    /// Puts the operation line and the rows added since the last time on the screen.
    void showPending();

    QLabel* m_label2;
    QLabel* m_label1;
    QFrame* m_bevel1;
    QProgressBar* m_abMeter1;
    QProgressBar* m_abMeter2;
    QLabel* m_tlItem;
    QLabel* m_tlArch;
    MessageList* m_memo1;
    MessageModel* m_lines;
    QPushButton* m_btnClose;
    QTimer* m_timer1;

    std::unique_ptr<TInteractiveEngine> m_engine;
    bool m_armed = false;
    bool m_running = false;
    bool m_finished = false;
    /// A close request that came while the run let events through; honoured after the run.
    bool m_closeRequested = false;
    QElapsedTimer m_lastRefresh;
    std::string m_operation;  ///< the operation line's text, shown or still to show
    bool m_operationShown = true;
};

}  // namespace vantle
