/*
 * Builds the installer window and runs one import at a time through the JobDialog base. The
 * constructor lays out the classifier box, the folder, the encoding, the edition and a hidden
 * problem list, then calls classifierChanged. classifierChanged in turn calls folderChanged, so
 * the labels, the guessed encoding and the default edition follow the chosen table and folder.
 * BInstallClick checks the folder, the main CSV file, any hold by another copy and, for an
 * installed classifier, the user's consent, then starts a background job that passes back the code
 * count through a shared pointer. jobFinished then fills the problem list or reports the
 * installation and may accept the window.
 */
#include "installclassifierdialog.h"

#include "classifier/classifiers.h"
#include "install/adminerror.h"
#include "install/backgroundjob.h"
#include "install/classifierlock.h"
#include "install/importer.h"
#include "install/installation.h"
#include "platform/config/registry.h"
#include "platform/db/database.h"
#include "platform/prompter.h"
#include "platform/ui/helpwindow.h"
#include "platform/ui/windowplacement.h"
#include "platform/utf8.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace ravk
{

namespace
{

// The classifier's short title, taken from its table name, as the messages and stage lines show
// it.
QString titleOf(const QString& table)
{
    return shortTitleOf(table);
}

} // namespace

// Every widget made here has the window as its Qt parent. m_progress and m_stage are not created
// here; they are only placed in the layout, between the form and the problem list.
InstallClassifierDialog::InstallClassifierDialog(Prompter& prompter, const QString& openTable,
                                                 QWidget* parent)
    : JobDialog(parent), m_prompter(prompter), m_openTable(openTable),
      m_classifier(new QComboBox(this)), m_installed(new QLabel(this)),
      m_folder(new QLineEdit(this)), m_browse(new QPushButton(u("Обзор..."), this)),
      m_files(new QLabel(this)), m_encoding(new QComboBox(this)), m_encodingNote(new QLabel(this)),
      m_edition(new QLineEdit(this)), m_problems(new QTreeWidget(this)),
      m_copy(new QPushButton(u("Копировать список"), this)),
      m_install(new QPushButton(u("Установить"), this)),
      m_close(new QPushButton(u("Закрыть"), this))
{
    setObjectName(QStringLiteral("TInstallClassifier"));
    setWindowTitle(u("Установка классификатора"));
    setModal(true);

    m_classifier->setObjectName(QStringLiteral("ClassifierBox"));
    // Each entry carries its table name as item data, so currentTable, findData and choose all
    // work by table name, not by position.
    for (int index = 0; index < kClassifierCount; ++index) {
        m_classifier->addItem(classifierAt(index).shortTitle, tableNameAt(index));
        m_classifier->setItemData(index, classifierAt(index).fullTitle, Qt::ToolTipRole);
    }
    const int open = m_classifier->findData(openTable);
    // An openTable that is empty or not in the box gives findData -1, and OKVED is selected
    // instead. No signal is connected yet, so classifierChanged must be called at the end.
    m_classifier->setCurrentIndex(open >= 0 ? open : OKVED);
    m_installed->setObjectName(QStringLiteral("InstalledLabel"));
    m_installed->setWordWrap(true);
    m_installed->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_folder->setObjectName(QStringLiteral("FolderEdit"));
    m_folder->setPlaceholderText(u("папка, в которой лежат файлы CSV классификатора"));
    m_browse->setObjectName(QStringLiteral("BrowseButton"));
    m_files->setObjectName(QStringLiteral("FilesLabel"));
    m_files->setWordWrap(true);

    m_encoding->setObjectName(QStringLiteral("EncodingBox"));
    m_encoding->addItem(csvEncodingName(admin::CsvEncoding::Utf8),
                        static_cast<int>(admin::CsvEncoding::Utf8));
    m_encoding->addItem(csvEncodingName(admin::CsvEncoding::Windows1251),
                        static_cast<int>(admin::CsvEncoding::Windows1251));
    m_encodingNote->setObjectName(QStringLiteral("EncodingNote"));
    m_edition->setObjectName(QStringLiteral("EditionEdit"));
    m_edition->setPlaceholderText(u("например, ОК 029-2014 с изменениями до 83/2025"));

    m_problems->setObjectName(QStringLiteral("ProblemList"));
    m_problems->setColumnCount(3);
    m_problems->setHeaderLabels({u("Файл"), u("Строка"), u("Причина")});
    m_problems->setRootIsDecorated(false);
    m_problems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_problems->setWordWrap(true);
    m_problems->header()->setStretchLastSection(true);
    // Ctrl+C on the focused list copies only the selected rows. WidgetShortcut keeps the shortcut
    // from firing elsewhere in the window, and the button below copies every row.
    auto* copySelected = new QAction(m_problems);
    copySelected->setShortcut(QKeySequence::Copy);
    copySelected->setShortcutContext(Qt::WidgetShortcut);
    m_problems->addAction(copySelected);
    connect(copySelected, &QAction::triggered, this, [this] { copyProblems(true); });
    m_copy->setObjectName(QStringLiteral("CopyButton"));
    connect(m_copy, &QPushButton::clicked, this, [this] { copyProblems(false); });
    auto* problemsBox = new QGroupBox(u("Ошибки в файлах"), this);
    problemsBox->setObjectName(QStringLiteral("ProblemsBox"));
    auto* problemsLayout = new QVBoxLayout(problemsBox);
    problemsLayout->addWidget(m_problems);
    auto* copyRow = new QHBoxLayout;
    copyRow->addStretch();
    copyRow->addWidget(m_copy);
    problemsLayout->addLayout(copyRow);
    // The group stays hidden until showProblems has rows. BInstallClick and showProblems reach it
    // again as m_problems->parentWidget(), because the layout reparented the list to it.
    problemsBox->hide();

    auto* form = new QFormLayout;
    form->addRow(u("Классификатор:"), m_classifier);
    form->addRow(QString(), m_installed);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_browse);
    form->addRow(u("Папка с файлами CSV:"), folderRow);
    form->addRow(QString(), m_files);
    auto* encodingRow = new QHBoxLayout;
    encodingRow->addWidget(m_encoding);
    encodingRow->addWidget(m_encodingNote, 1);
    form->addRow(u("Кодировка файлов:"), encodingRow);
    form->addRow(u("Редакция:"), m_edition);

    auto* buttons = new QDialogButtonBox(this);
    m_install->setObjectName(QStringLiteral("InstallButton"));
    // Enter in any field presses "Установить".
    m_install->setDefault(true);
    m_close->setObjectName(QStringLiteral("CloseButton"));
    buttons->addButton(m_install, QDialogButtonBox::ActionRole);
    buttons->addButton(m_close, QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
    help->setText(u("Справка"));
    help->setIcon(QIcon());
    help->setObjectName(QStringLiteral("HelpButton"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_progress);
    layout->addWidget(m_stage);
    layout->addWidget(problemsBox, 1);
    layout->addWidget(buttons);

    // folderChanged runs on every change of the text, including each keystroke and setText from
    // browse or choose, so the file list and the guesses follow the text as it is typed.
    connect(m_classifier, &QComboBox::currentIndexChanged, this,
            &InstallClassifierDialog::classifierChanged);
    connect(m_folder, &QLineEdit::textChanged, this, &InstallClassifierDialog::folderChanged);
    // textEdited fires only for the user's own typing, not for setText in folderChanged. A default
    // edition filled in by the code therefore never blocks later defaults.
    connect(m_edition, &QLineEdit::textEdited, this, [this] { m_editionTyped = true; });
    // activated fires only when the user picks an item, not for setCurrentIndex in folderChanged.
    // The note therefore says "выбрана вручную" only after a real choice, until the next guess
    // overwrites it.
    connect(m_encoding, &QComboBox::activated, this,
            [this] { m_encodingNote->setText(u("выбрана вручную")); });
    connect(m_browse, &QPushButton::clicked, this, &InstallClassifierDialog::browse);
    connect(m_install, &QPushButton::clicked, this, &InstallClassifierDialog::BInstallClick);
    connect(m_close, &QPushButton::clicked, this, &InstallClassifierDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] {
        HelpWindow::openHelp(this, Registry().readString(productKey(), QStringLiteral("Help")),
                             HelpInstall, &m_prompter);
    });

    // Fills the installed label, the file list, the encoding and the edition for the initial
    // entry, since setCurrentIndex above ran before the connection existed.
    classifierChanged();
    // The width is fixed at 720. The height is whatever the layout asks for with the problem list
    // hidden.
    resize(720, sizeHint().height());
    centreOnScreen(*this);
}

InstallClassifierDialog::~InstallClassifierDialog() = default;

QString InstallClassifierDialog::currentTable() const
{
    return m_classifier->currentData().toString();
}

// A table not in the box gives index -1, which leaves no entry current and currentTable empty.
// Changing the index runs classifierChanged with the old folder first; setText then runs
// folderChanged again if the text differs.
void InstallClassifierDialog::choose(const QString& table, const QString& folder)
{
    m_classifier->setCurrentIndex(m_classifier->findData(table));
    m_folder->setText(folder);
}

void InstallClassifierDialog::classifierChanged()
{
    const QString table = currentTable();
    // The list offers the classifiers by their table names only.
    const std::optional<Classifier> classifier = findClassifier(table);
    // A table that findClassifier does not know is shown by its bare table name on the first line.
    QString text = (classifier ? classifier->fullTitle() : table) + QLatin1Char('\n');
    if (const std::optional<admin::InstalledClassifier> now = admin::installedClassifier(table))
        text += u("Сейчас установлен: ") + admin::describeInstalled(*now) +
                (table == m_openTable ? u(" (открыт в программе)") : QString());
    else
        text += u("Сейчас не установлен.");
    m_installed->setText(text);
    // The file list, the encoding guess and the default edition all depend on the table as well as
    // the folder.
    folderChanged();
}

// The checks go in order: empty folder, then not a folder, then no main file, then the list of
// files. For table "t" the missing-file message names "t.csv".
void InstallClassifierDialog::folderChanged()
{
    const QString table = currentTable();
    const QString folder = m_folder->text().trimmed();
    const QString mainFile = table + QStringLiteral(".csv");
    // Computed before the checks so the encoding step below can reuse it; with an empty or missing
    // folder it is only used through isEmpty.
    const QStringList files = admin::classifierCsvFiles(table, folder);
    if (folder.isEmpty())
        m_files->setText(u("Укажите папку, в которой лежит файл %1.").arg(mainFile));
    else if (!QFileInfo(folder).isDir())
        m_files->setText(u("Такой папки нет."));
    else if (files.isEmpty())
        m_files->setText(u("В папке нет файла %1.").arg(mainFile));
    else
        m_files->setText(u("Файлы классификатора: ") + files.join(QStringLiteral(", ")));

    // Without files the box keeps its previous encoding and only the note is cleared, so a later
    // folder with files guesses again.
    if (!files.isEmpty()) {
        const admin::CsvEncoding guess = admin::guessFolderEncoding(table, folder);
        m_encoding->setCurrentIndex(m_encoding->findData(static_cast<int>(guess)));
        m_encodingNote->setText(u("определена по файлам"));
    } else {
        m_encodingNote->clear();
    }
    // Until the user types an edition, each folder change replaces it; an empty folder clears it.
    if (!m_editionTyped)
        m_edition->setText(folder.isEmpty() ? QString() : admin::defaultEdition(folder));
}

// Opens the folder chooser through the Prompter. Cancelling leaves the field unchanged; a choice
// is written with native separators, which runs folderChanged.
void InstallClassifierDialog::browse()
{
    const QString folder = m_folder->text().trimmed();
    FileChoice choice;
    choice.kind = FileChoice::Kind::Folder;
    choice.name = QStringLiteral("FolderDialog");
    choice.title = u("Папка с файлами CSV классификатора");
    // A field that is not an existing folder starts the chooser in the home folder.
    choice.folder = QFileInfo(folder).isDir() ? folder : QDir::homePath();
    if (const std::optional<QString> chosen = m_prompter.chooseFile(choice))
        m_folder->setText(QDir::toNativeSeparators(*chosen));
}

// This slot is public, so code can call it after choose, as the button does. Each refusal returns
// before anything is started.
void InstallClassifierDialog::BInstallClick()
{
    // A second press while a job runs is ignored, so only one import runs at a time.
    if (isWorking())
        return;
    const QString table = currentTable();
    const QString title = titleOf(table);
    const QString folder = m_folder->text().trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        m_prompter.message(folder.isEmpty() ? u("Укажите папку с файлами CSV классификатора.")
                                            : u("Папка «%1» не найдена.").arg(folder));
        return;
    }
    if (admin::classifierCsvFiles(table, folder).isEmpty()) {
        m_prompter.message(u("В папке «%1» нет файла %2.").arg(folder, table + u(".csv")));
        return;
    }
    // This is checked before the replace question, so the user is not asked to confirm something
    // that would then be refused.
    if (classifierOpenElsewhere(table)) {
        m_prompter.error(u("Классификатор %1 открыт в другой копии программы. Закройте ее и "
                           "повторите установку.")
                             .arg(title));
        return;
    }
    // Kept so that request.replace below matches what the user was asked: replace is true only
    // when a classifier was already installed and the user said Yes.
    const std::optional<admin::InstalledClassifier> now = admin::installedClassifier(table);
    if (now) {
        QString question = u("Классификатор %1 уже установлен: %2.\nЗаменить его?")
                               .arg(title, admin::describeInstalled(*now));
        // The restart line is added only when the table is the one this copy has open;
        // replacedOpenClassifier makes jobFinished accept the window in that case.
        if (table == m_openTable)
            question += u("\nПосле установки программа перезапустится с новой редакцией.");
        if (m_prompter.askYesNo(question) != Prompter::Answer::Yes)
            return;
    }

    admin::ImportRequest request;
    request.table = table;
    request.fromDir = folder;
    request.encoding = static_cast<admin::CsvEncoding>(m_encoding->currentData().toInt());
    request.edition = m_edition->text().trimmed();
    request.replace = now.has_value();
    // jobFinished reports on this saved table, not on whatever the box shows when the job ends.
    m_jobTable = table;
    m_problems->clear();
    m_problems->parentWidget()->hide();
    // Written by the job, read once it has finished.
    auto codes = std::make_shared<qsizetype>(0);
    // The window keeps its own reference to the counter, so jobFinished can still read it after
    // the job's lambda, which holds the other reference, has been released.
    m_importedCodes = codes;
    startJob(u("Импорт классификатора %1...").arg(title),
             [request, codes](const admin::Progress& progress) {
                 *codes = admin::importAndInstall(request, progress).codes;
             });
}

// The widgets this window hands to JobDialog. The problem list, its copy button and the help
// button are not among them.
QList<QWidget*> InstallClassifierDialog::controls() const
{
    return {m_classifier, m_folder, m_browse, m_encoding, m_edition, m_install, m_close};
}

// Reads the outcome of the job BInstallClick started. Failure leaves m_installedTable as it was;
// success sets it and may accept the window.
void InstallClassifierDialog::jobFinished()
{
    const QString title = titleOf(m_jobTable);
    // Each failure becomes a list of Violation rows, so one display path serves every kind of
    // error.
    if (const std::exception_ptr failure = this->failure()) {
        std::vector<admin::Violation> problems;
        try {
            std::rethrow_exception(failure);
        } catch (const admin::AdminError& e) {
            problems = e.problems();
        } catch (const DatabaseError& e) {
            problems.push_back({QString(), 0, e.message()});
        } catch (const std::exception& e) {
            problems.push_back({QString(), 0, QString::fromLocal8Bit(e.what())});
        }
        // The bar is reset and hidden so a failed import does not look partly done; the count of
        // rows goes into the stage line.
        m_progress->setValue(0);
        m_progress->hide();
        showProblems(problems);
        m_stage->setText(u("Классификатор %1 не установлен: ошибок %2. Установленные "
                           "классификаторы остались как были.")
                             .arg(title)
                             .arg(problems.size()));
        return;
    }
    // The edition is read back from the installation itself. If installedClassifier returns
    // nothing, value_or yields a default record and the edition shows empty.
    m_installedTable = m_jobTable;
    m_progress->setValue(100);
    m_stage->setText(u("Классификатор %1 установлен: кодов %2, редакция «%3».")
                         .arg(title)
                         .arg(*m_importedCodes)
                         .arg(admin::installedClassifier(m_jobTable)
                                  .value_or(admin::InstalledClassifier{})
                                  .record.edition));
    // Refreshes "Сейчас установлен" for the table that was just installed, since that is the
    // current entry.
    classifierChanged();
    // When the window was opened for the first start, or the open classifier was replaced, the
    // caller takes over from accept.
    if (m_closeWhenInstalled || replacedOpenClassifier())
        accept();
}

// One row per Violation. The file column shows only the name, with the full path in the tooltip.
void InstallClassifierDialog::showProblems(const std::vector<admin::Violation>& problems)
{
    m_problems->clear();
    for (const admin::Violation& v : problems) {
        auto* item = new QTreeWidgetItem(m_problems);
        item->setText(0, v.file.isEmpty() ? QString() : QFileInfo(v.file).fileName());
        item->setToolTip(0, QDir::toNativeSeparators(v.file));
        item->setText(1, v.line > 0 ? QString::number(v.line) : QString());
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(2, v.reason);
        item->setToolTip(2, v.reason);
        // The whole problem as one text line is stored under UserRole; problemsText copies this,
        // not the visible cells.
        item->setData(0, Qt::UserRole, v.toString());
    }
    m_problems->resizeColumnToContents(0);
    m_problems->resizeColumnToContents(1);
    // An empty list hides the group again. The window grows to 520 pixels at most once and never
    // shrinks back.
    m_problems->parentWidget()->setVisible(!problems.empty());
    // Room for the list: the window grows when it first shows one.
    if (!problems.empty() && height() < 520) {
        resize(width(), 520);
        centreOnScreen(*this);
    }
}

// Joins the stored texts of all rows, or of the selected ones only, one per line with a final
// newline. For example, two selected rows "a" and "b" give "a\nb\n".
QString InstallClassifierDialog::problemsText(bool selectedOnly) const
{
    QStringList lines;
    for (int i = 0; i < m_problems->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_problems->topLevelItem(i);
        if (!selectedOnly || item->isSelected())
            lines << item->data(0, Qt::UserRole).toString();
    }
    // Returns an empty string when no rows qualify, so copyProblems leaves the clipboard
    // untouched.
    return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void InstallClassifierDialog::copyProblems(bool selectedOnly)
{
    const QString text = problemsText(selectedOnly);
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

} // namespace ravk
