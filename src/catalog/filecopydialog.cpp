#include "filecopydialog.h"

#include "platform/prompter.h"
#include "platform/ui/windowplacement.h"
#include "platform/utf8.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace ravk
{

FileCopyDialog::FileCopyDialog(Database& catalogue, Prompter& prompter, const CatalogueRow& row,
                               bool moveMode, QWidget* parent)
    : QDialog(parent), m_db(catalogue), m_prompter(prompter), m_entry(row), m_moveMode(moveMode),
      FC_Label1(new QLabel(this)), FC_Label2(new QLabel(this)), FC_Label3(new QLabel(u("в"), this)),
      FC_Label4(new QLabel(this)), m_folders(new QFileSystemModel(this)),
      DirectoryListBox1(new QTreeView(this)), FC_OK(new QPushButton(u("OK"), this)),
      FC_C(new QPushButton(u("Отмена"), this))
{
    setObjectName(QStringLiteral("CopyFileForm"));
    setWindowTitle(moveMode ? u("Перемещение файла") : u("Копирование файла"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    FC_Label1->setObjectName(QStringLiteral("FC_Label1"));
    FC_Label2->setObjectName(QStringLiteral("FC_Label2"));
    FC_Label3->setObjectName(QStringLiteral("FC_Label3"));
    FC_Label4->setObjectName(QStringLiteral("FC_Label4"));
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    FC_OK->setObjectName(QStringLiteral("FC_OK"));
    FC_C->setObjectName(QStringLiteral("FC_C"));

    FC_Label1->setText(moveMode ? u("Переместить файл ") : u("Копировать файл "));
    // A long path is shown whole, on as many lines as it needs (it breaks after its slashes).
    FC_Label2->setText(CatalogueFilePath(m_entry));
    FC_Label2->setWordWrap(true);
    FC_Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FC_Label4->setWordWrap(true);
    for (QLabel* l : {FC_Label2, FC_Label4}) {
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
    }

    // The folders of the whole file system in one tree, which replaces the drive selector and
    // the folder list; it starts at the process's current folder.
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folders->setReadOnly(true);
    m_folders->setRootPath(QDir::rootPath());
    DirectoryListBox1->setModel(m_folders);
    for (int c = 1; c < m_folders->columnCount(); ++c)
        DirectoryListBox1->hideColumn(c);
    DirectoryListBox1->setHeaderHidden(true);
    DirectoryListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    DirectoryListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DirectoryListBox1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    DirectoryListBox1->header()->setStretchLastSection(false);
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FileCopyDialog::folderChosen);
    // The model reads and sorts folders in the background: the chosen folder finds its place in
    // the tree only when the folders above it have been read and sorted, so it is scrolled to
    // again then, until the user picks a folder.
    connect(m_folders, &QFileSystemModel::directoryLoaded, this, &FileCopyDialog::followChosen);
    connect(m_folders, &QAbstractItemModel::layoutChanged, this, &FileCopyDialog::followChosen);
    chooseFolder(QDir::currentPath());

    FC_OK->setDefault(true);
    connect(FC_OK, &QPushButton::clicked, this, &FileCopyDialog::FC_OKClick);
    connect(FC_C, &QPushButton::clicked, this, &QDialog::reject);

    auto* to = new QHBoxLayout;
    to->addWidget(FC_Label3, 0, Qt::AlignTop);
    to->addWidget(FC_Label4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FC_OK);
    buttons->addWidget(FC_C);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    layout->addWidget(FC_Label1);
    layout->addWidget(FC_Label2);
    layout->addLayout(to);
    layout->addWidget(DirectoryListBox1, 1);
    layout->addLayout(buttons);
    setFixedSize(287, 220);
}

QString FileCopyDialog::chosenFolder() const
{
    const QModelIndex current = DirectoryListBox1->currentIndex();
    return current.isValid() ? m_folders->filePath(current) : QDir::currentPath();
}

void FileCopyDialog::chooseFolder(const QString& folder)
{
    const QModelIndex index = m_folders->index(folder);
    if (!index.isValid())
        return;
    m_choosing = true;
    DirectoryListBox1->setCurrentIndex(index);
    m_choosing = false;
    DirectoryListBox1->expand(index);
    m_following = true;
    showChosenFolder();
}

void FileCopyDialog::followChosen()
{
    if (m_following)
        showChosenFolder();
}

void FileCopyDialog::showChosenFolder()
{
    DirectoryListBox1->scrollTo(DirectoryListBox1->currentIndex(),
                                QAbstractItemView::PositionAtCenter);
    // The names start at the left edge, however long the widest name is.
    DirectoryListBox1->horizontalScrollBar()->setValue(0);
}

void FileCopyDialog::folderChosen()
{
    if (!m_choosing)
        m_following = false;
    FC_Label4->setText(QDir::toNativeSeparators(chosenFolder()));
}

void FileCopyDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Once the tree has its size, so that the folder can stand in its middle.
    QTimer::singleShot(0, this, &FileCopyDialog::showChosenFolder);
    DirectoryListBox1->setFocus(Qt::OtherFocusReason);
    centreOnScreen(*this);
}

void FileCopyDialog::FC_OKClick()
{
    if (CopyOrMove())
        accept();
}

bool FileCopyDialog::CopyOrMove()
{
    const QString folder = chosenFolder();
    // Another file under the same name is replaced only when the user says so; otherwise the
    // dialog stays for another folder or Cancel.
    const QString replaced = fileToReplace(m_entry, folder);
    if (!replaced.isEmpty() &&
        m_prompter.askYesNo(replaceFileQuestion(replaced)) != Prompter::Answer::Yes)
        return false;
    m_outcome = ravk::CopyOrMove(m_db, m_entry, folder, m_moveMode);
    if (!m_outcome->message.isEmpty())
        m_prompter.error(m_outcome->message);
    return true;
}

} // namespace ravk
