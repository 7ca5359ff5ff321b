#pragma once

#include "app/displayoptions.h"

#include <QDialog>

class QCheckBox;
class QRadioButton;
class QTabWidget;

namespace ravk
{

class OptionsHost;

// The options dialog "Настройки": the names panel's mode, the panels shown, undo and the reports'
// codes of the current classifier. OK stores them in the registry value "Options" of the
// classifier and applies them at once; Cancel changes nothing. Created for one use.
class OptionsDialog : public QDialog
{
    Q_OBJECT

  public:
    OptionsDialog(OptionsHost& host, QWidget* parent = nullptr);

    // Opens the dialog, modal, centred on the screen, and frees it when it closes.
    static void run(OptionsHost& host, QWidget* parent);

    // The options as the dialog's controls say.
    DisplayOptions chosenOptions() const;
    // OK: the names panel's mode and its refill, the value stored, the options applied and the
    // names panel scrolled to the current code. False when the value could not be written: the
    // failure is in the error log and the dialog stays open.
    bool confirm();

  private:
    void showHelp();

    OptionsHost& m_host;
    QTabWidget* m_pages;
    QRadioButton* m_quick;
    QRadioButton* m_full;
    QCheckBox* m_hierarchy;
    QCheckBox* m_names;
    QCheckBox* m_description;
    QCheckBox* m_tree;
    QCheckBox* m_undo;
    QCheckBox* m_reportAll;
};

} // namespace ravk
