#pragma once

#include <QProgressDialog>

// The progress of a long balance run: it appears only when the run takes more than about a second.
// Cancel (or Escape) stops the run, which is all or nothing, so nothing is changed.
class RunProgress : public QProgressDialog
{
public:
    RunProgress(const QString& label, QWidget* parent);
    // False once the user has cancelled.
    bool show(qint64 done, qint64 total);

protected:
    void closeEvent(QCloseEvent* event) override;
};
