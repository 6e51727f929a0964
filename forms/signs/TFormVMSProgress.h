#pragma once
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

class Meter;
class QLabel;

// "VMS Progress": a modeless box whose bar fills during the interval after a face SET; when the
// interval has run out it tells the main window (WM_VMS_PROGRESS_ELAPSED through the Signaller)
// once and closes. A box closed from outside (a manager's close) tells nothing, and the next
// showing starts a fresh interval. The mode managers reach it through the main window.
class TFormVMSProgress : public QDialog {
public:
    static constexpr int clientWidth = 269;
    static constexpr int clientHeight = 92;
    static constexpr int defaultIntervalMs = 10000;

    explicit TFormVMSProgress(QWidget *owner = nullptr);

    // The interval of the next showing, in ms; 0 (or less) ends the next showing at once.
    void SetInterval(int ms) { m_interval = ms; }
    int GetInterval() const { return m_interval; }

    // Handlers.
    void FormShow();
    void StepTimer();
    void ProgressTimer();

    bool isRunning() const { return m_running; }
    const QTimer &stepTrigger() const { return m_step; }
    const QTimer &endTrigger() const { return m_end; }

    QLabel *Label1;
    Meter *ProgressBar;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void stopTriggers();

    int m_interval = defaultIntervalMs;
    bool m_running = false;
    QTimer m_step;
    QTimer m_end;
    QElapsedTimer m_elapsed;
};
