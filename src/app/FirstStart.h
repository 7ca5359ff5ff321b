#pragma once

#include <QDialog>

class QCommandLinkButton;
class QLabel;
class QProgressBar;

namespace ravk
{

class Prompter;

namespace admin
{
class BackgroundJob;
}

// The window of a first start, shown before the start-up when no classifier is installed: it
// offers the demonstration classifiers, a classifier imported from a folder of CSV files (the
// installer window), or leaving. It is accepted once something is installed; the start-up then
// goes on as usual.
class TFirstStart : public QDialog
{
    Q_OBJECT

  public:
    explicit TFirstStart(Prompter& prompter, QWidget* parent = nullptr);
    ~TFirstStart() override;

    bool isWorking() const;
    // Closes the window, except while it works: an installation is never left half done.
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BDemoClick();
    void BImportClick();
    void demoFinished();
    void setWorking(bool working);

    Prompter& m_prompter;
    QCommandLinkButton* m_demo;
    QCommandLinkButton* m_import;
    QCommandLinkButton* m_exit;
    QProgressBar* m_progress;
    QLabel* m_stage;
    admin::BackgroundJob* m_job;
};

} // namespace ravk
