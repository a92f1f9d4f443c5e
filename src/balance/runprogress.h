#pragma once

#include <QProgressDialog>

// The progress of a long balance run: it appears only when the run takes more than about a second
// and offers no cancel, since a run is all or nothing.
class RunProgress : public QProgressDialog
{
public:
    RunProgress(const QString& label, QWidget* parent);
    void show(qint64 done, qint64 total);

protected:
    void reject() override {}
    void closeEvent(QCloseEvent* event) override;
};
