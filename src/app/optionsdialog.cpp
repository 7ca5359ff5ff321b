/*
 * Builds the options dialog from three tab pages of radio buttons and check boxes, set from the
 * host's current display options. The constructor reads the session's classifier to choose the
 * description box's caption and which boxes are visible. OK runs confirm(), which sets the names
 * panel's mode and writes the options as a bit value under the classifier's table. Only if that
 * write succeeds does it apply them and close the dialog. Cancel rejects without touching the
 * host, and Help opens a topic chosen by the current tab.
 */
#include "optionsdialog.h"

#include "app/optionshost.h"
#include "classifier/classifiers.h"
#include "platform/config/errorlog.h"
#include "platform/config/registry.h"
#include "platform/ui/helpwindow.h"
#include "platform/ui/windowplacement.h"
#include "platform/utf8.h"
#include "worklist/session.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ravk
{

namespace
{

// page->layout() must exist: the callers only pass pages made by addPage, which gives each one a
// QVBoxLayout.
QCheckBox* addCheckBox(QWidget* page, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, page);
    box->setObjectName(QString::fromLatin1(name));
    page->layout()->addWidget(box);
    return box;
}

// The page comes back with its vertical layout, so callers add widgets, and a closing stretch,
// through page->layout().
QWidget* addPage(QTabWidget* pages, const char* name, const char* caption)
{
    auto* page = new QWidget(pages);
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    pages->addTab(page, u(caption));
    return page;
}

// The button is parented to the dialog but placed by the row, which the constructor later adds to
// the dialog's layout.
QPushButton* addButton(QHBoxLayout* row, QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    row->addWidget(button);
    return button;
}

} // namespace

OptionsDialog::OptionsDialog(OptionsHost& host, QWidget* parent) : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("Options"));
    setWindowTitle(u("Настройки"));
    // Both are read once. The session's classifier index decides the description caption and
    // whether the description and tree boxes are shown.
    const Session& s = m_host.session();
    const DisplayOptions shown = m_host.shownOptions();

    // Kept as a member because showHelp() picks its topic from the current tab index.
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // Every page's tab in view: the dialog is as wide as the three tabs.
    m_pages->setUsesScrollButtons(false);

    QWidget* names = addPage(m_pages, "TabNames", "Наименования группировок");
    m_quick = new QRadioButton(u("В панель 'Наименования группировок'\n"
                                 "помещается информация всего о\n"
                                 "нескольких кодах списка, начиная с\n"
                                 "текущего (по умолчанию)"),
                               names);
    m_quick->setObjectName(QStringLiteral("RBGrQuick"));
    m_full = new QRadioButton(u("В панель 'Наименования группировок'\n"
                                "помещается информация о всех кодах\n"
                                "текущего списка"),
                              names);
    m_full->setObjectName(QStringLiteral("RBGrSlow"));
    names->layout()->addWidget(m_quick);
    names->layout()->addWidget(m_full);
    // The cast relies on addPage's QVBoxLayout. The stretch keeps the controls at the top of a
    // taller page.
    static_cast<QVBoxLayout*>(names->layout())->addStretch(1);

    QWidget* panels = addPage(m_pages, "TabPanels", "Панели");
    m_hierarchy = addCheckBox(panels, "CBHierarchy", u("Иерархия"));
    m_names = addCheckBox(panels, "CBNames", u("Наименования группировок"));
    // The caption depends on the classifier.
    m_description = addCheckBox(panels, "CBDescription", descriptionCaption(s.classifier.index()));
    m_tree = addCheckBox(panels, "CBTree", u("Дерево иерархии кодов"));
    static_cast<QVBoxLayout*>(panels->layout())->addStretch(1);

    QWidget* speed = addPage(m_pages, "TabSpeed", "Быстродействие");
    m_undo = addCheckBox(speed, "CBUndo", u("Откат списка"));
    m_reportAll = addCheckBox(speed, "CBReportAll", u("Отчет по всем кодам списка"));
    static_cast<QVBoxLayout*>(speed->layout())->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* ok = addButton(buttons, this, "BOK", QStringLiteral("OK"));
    QPushButton* cancel = addButton(buttons, this, "BCancel", QStringLiteral("Cancel"));
    QPushButton* help = addButton(buttons, this, "BHelp", QStringLiteral("&Help"));
    // As the default button, OK is also what Enter presses, so that path goes through confirm() as
    // well.
    ok->setDefault(true);
    // OK does not accept directly. When confirm() cannot store the options, the dialog stays open
    // with the user's choices intact.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (confirm())
            accept();
    });
    // Cancel only rejects: the host is touched by nothing before OK.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &OptionsDialog::showHelp);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);

    // The state on opening: the window's options as they are now.
    (shown.quickNames ? m_quick : m_full)->setChecked(true);
    m_hierarchy->setChecked(shown.hierarchy);
    m_names->setChecked(shown.names);
    // A hidden box is still ticked as shown, so chosenOptions() always fills every field.
    m_description->setVisible(DisplayOptions::offersDescription(s.classifier.index()));
    m_description->setChecked(shown.description);
    m_tree->setVisible(DisplayOptions::offersTree(s.classifier.index()));
    m_tree->setChecked(shown.tree);
    m_undo->setChecked(shown.undo);
    m_reportAll->setChecked(shown.reportAllCodes);

    // Fixed to the hint taken after the boxes are hidden, so hidden boxes take no room and the
    // user cannot resize the dialog.
    setFixedSize(sizeHint());
}

// The dialog lives on the stack and is destroyed when exec() returns. Its result is not read,
// because confirm() has already applied everything.
void OptionsDialog::run(OptionsHost& host, QWidget* parent)
{
    OptionsDialog dialog(host, parent);
    centreOnScreen(dialog);
    dialog.exec();
}

// m_full needs no read: both radio buttons share the page as parent, so they are exclusive and
// quickNames false means full.
DisplayOptions OptionsDialog::chosenOptions() const
{
    DisplayOptions o;
    o.quickNames = m_quick->isChecked();
    o.hierarchy = m_hierarchy->isChecked();
    o.names = m_names->isChecked();
    o.description = m_description->isChecked();
    o.undo = m_undo->isChecked();
    o.reportAllCodes = m_reportAll->isChecked();
    o.tree = m_tree->isChecked();
    return o;
}

// The steps follow the order OptionsHost lists. ApplyOptions() reads the stored value back, so it
// runs only after a successful write.
bool OptionsDialog::confirm()
{
    Session& s = m_host.session();
    m_host.setQuickNames(m_quick->isChecked());
    m_host.RefreshNamesPanel();
    // The classifier's rules leave out what it cannot show (the description of OKDP, the tree of
    // OK_P and OK_D).
    const qint64 value = chosenOptions().toBits(s.classifier.index());
    // On failure the log names the classifier's table and the registry path, and returning false
    // keeps the dialog open.
    if (!writeDisplayOptions(s.classifier.table(), value)) {
        appendErrorLog(QStringLiteral("The options of %1 could not be written to %2")
                           .arg(s.classifier.table(), Registry::defaultPath()));
        return false;
    }
    m_host.ApplyOptions();
    m_host.ScrollNamesToCode(s.list.currentCode());
    return true;
}

void OptionsDialog::showHelp()
{
    // Index 2 is the third tab, "Быстродействие", added last in the constructor. The other two
    // tabs both open the panels topic.
    const bool performance = m_pages->currentIndex() == 2;
    HelpWindow::openHelp(this, m_host.session().HelpPath,
                         performance ? HelpOptionsPerformance : HelpOptionsPanels,
                         &m_host.prompter());
}

} // namespace ravk
