#pragma once

#include "jobdialog.h"

class QCommandLinkButton;
class QLabel;

namespace ravk
{

class Prompter;

// The window of a first start, shown before the start-up when no classifier is installed: it
// offers the demonstration classifiers, a classifier imported from a folder of CSV files (the
// installer window), or leaving. It is accepted once something is installed; the start-up then
// goes on as usual.
class FirstStartDialog : public JobDialog
{
    Q_OBJECT

  public:
    explicit FirstStartDialog(Prompter& prompter, QWidget* parent = nullptr);
    ~FirstStartDialog() override;

  private:
    void BDemoClick();
    void BImportClick();
    void jobFinished() override;
    QList<QWidget*> controls() const override;

    Prompter& m_prompter;
    QCommandLinkButton* m_demo;
    QCommandLinkButton* m_import;
    QCommandLinkButton* m_exit;
};

} // namespace ravk
