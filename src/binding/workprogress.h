#pragma once

#include "data/longwork.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress of a long job over the window that waits for it: what is being done, how far it
// got, and Cancel (Escape and the close box cancel too). Modal to that window only: the other
// windows stay open to read. It stays up until the job has ended, showing "Cancelling..." once
// the user cancelled.
class WorkProgress : public QDialog
{
    Q_OBJECT
public:
    WorkProgress(LongWork& work, const QString& label, QWidget* window);

    // Shows the worker's last report.
    void follow();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    LongWork& work;
    QString firstLabel;
    QLabel* lblStep;
    QProgressBar* barDone;
    QPushButton* cmdCancel;
};

// Runs the job on a worker (LongWork), on a connection of its own to the file, and returns once it
// has ended; the window's events go on meanwhile, so every window stays painted. Within a quarter
// of a second the progress dialog comes over the window; until then what the user does in the
// window waits for the job (nothing reaches its controls). Closing the window meanwhile cancels
// the job and closes the window after it; the program quitting cancels it too.
WorkOutcome runWithProgress(QWidget* window, const QString& label, const QString& databasePath,
                            const LongWork::Job& job, Database::Access access = Database::Access::ReadWrite);
