/*
 * Shows the first-run choice when no classifier is installed yet: install the demonstration
 * classifiers, import one from CSV files, or exit. Exit rejects the dialog, and the dialog is
 * accepted only after an installation succeeds. The demo installation runs as a job of the
 * JobDialog base, guarded by isWorking, and its end comes back through jobFinished. The CSV import
 * goes through InstallClassifierDialog.
 */
#include "firststartdialog.h"

#include "install/demogenerator.h"
#include "install/installation.h"
#include "installclassifierdialog.h"
#include "platform/config/registry.h"
#include "platform/prompter.h"
#include "platform/ui/helpwindow.h"
#include "platform/ui/icons.h"
#include "platform/ui/windowplacement.h"
#include "platform/utf8.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravk
{

FirstStartDialog::FirstStartDialog(Prompter& prompter, QWidget* parent)
    : JobDialog(parent), m_prompter(prompter),
      m_demo(new QCommandLinkButton(u("Установить демонстрационные классификаторы"), this)),
      m_import(new QCommandLinkButton(u("Импортировать классификатор из файлов CSV"), this)),
      m_exit(new QCommandLinkButton(u("Выход"), this))
{
    setObjectName(QStringLiteral("TFirstStart"));
    setWindowTitle(u("RAVK: первый запуск"));
    setWindowIcon(programIcon());
    setModal(true);

    auto* heading = new QLabel(u("Классификаторы еще не установлены"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    heading->setFont(bold);
    auto* text = new QLabel(u("Программа работает с общероссийскими классификаторами, но ни один "
                              "из них пока не установлен. Выберите, с чего начать:"),
                            this);
    text->setWordWrap(true);

    m_demo->setObjectName(QStringLiteral("DemoButton"));
    m_demo->setDescription(u("Все четырнадцать классификаторов с демонстрационными данными, чтобы "
                             "познакомиться с программой. Настоящие данные можно установить "
                             "позже: «Выполнить → Установить классификатор...»."));
    m_import->setObjectName(QStringLiteral("ImportButton"));
    m_import->setDescription(u("Настоящие данные классификатора из папки с файлами CSV (например, "
                               "OKVED.csv из открытых данных)."));
    m_exit->setObjectName(QStringLiteral("ExitButton"));
    m_exit->setDescription(u("Завершить работу программы, ничего не устанавливая."));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
    help->setText(u("Справка"));
    // Removes the standard icon the button box gives the Help button, keeping only the text.
    help->setIcon(QIcon());
    help->setObjectName(QStringLiteral("HelpButton"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addSpacing(6);
    layout->addWidget(m_demo);
    layout->addWidget(m_import);
    layout->addWidget(m_exit);
    layout->addWidget(m_progress);
    layout->addWidget(m_stage);
    layout->addStretch();
    layout->addWidget(buttons);

    connect(m_demo, &QCommandLinkButton::clicked, this, &FirstStartDialog::BDemoClick);
    connect(m_import, &QCommandLinkButton::clicked, this, &FirstStartDialog::BImportClick);
    connect(m_exit, &QCommandLinkButton::clicked, this, &FirstStartDialog::reject);
    // The help file path is read from the program's registry key at each click, and the help opens
    // on the HelpInstall topic.
    connect(help, &QPushButton::clicked, this, [this] {
        HelpWindow::openHelp(this, Registry().readString(productKey(), QStringLiteral("Help")),
                             HelpInstall, &m_prompter);
    });

    // The width is fixed at 560 and the height is taken from the filled layout's hint. Centring
    // comes after the resize, so it uses the final size.
    resize(560, sizeHint().height());
    centreOnScreen(*this);
}

FirstStartDialog::~FirstStartDialog() = default;

void FirstStartDialog::BDemoClick()
{
    // A click while a job is running is ignored, so a second installation cannot start on top of
    // the first.
    if (isWorking())
        return;
    // The installation runs as a job of the base dialog with the default demo codes and reports
    // through the progress object it is handed. Its outcome arrives in jobFinished.
    startJob(u("Установка демонстрационных классификаторов..."),
             [](const admin::Progress& progress) {
                 admin::installDemo(admin::kDefaultDemoCodes, false, progress);
             });
}

QList<QWidget*> FirstStartDialog::controls() const
{
    // The three choice buttons; the Help button is not among them.
    return {m_demo, m_import, m_exit};
}

void FirstStartDialog::jobFinished()
{
    if (const std::exception_ptr failure = this->failure()) {
        QString details;
        try {
            // The stored failure is rethrown only to find its kind. Installer errors give their
            // messages one per line, and other standard exceptions give their text.
            std::rethrow_exception(failure);
        } catch (const admin::AdminError& e) {
            details = e.messages().join(QLatin1Char('\n'));
        } catch (const std::exception& e) {
            details = QString::fromLocal8Bit(e.what());
        }
        // After the error the progress display is cleared and the dialog stays open, so the user
        // can choose again.
        m_progress->hide();
        m_stage->clear();
        m_prompter.error(u("Не удалось установить демонстрационные классификаторы."), details);
        return;
    }
    // Success accepts the dialog, which tells the caller that a classifier is now installed.
    accept();
}

void FirstStartDialog::BImportClick()
{
    if (isWorking())
        return;
    // The CSV installer runs modally over this dialog and closes itself once it has installed a
    // classifier.
    InstallClassifierDialog installer(m_prompter, QString(), this);
    installer.setCloseWhenInstalled(true);
    installer.exec();
    // Only a completed installation accepts the dialog; a cancelled import leaves the three
    // choices in place.
    if (installer.installedTable())
        accept();
}

} // namespace ravk
