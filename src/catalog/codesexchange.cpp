/*
 * Runs the main window's commands that bring codes in from the clipboard or a text file and send
 * the working list's codes out to the clipboard or a workbook. Text coming in goes through
 * openCodesWindow, which first needs the classifier's name index from nameIndex(). Codes going out
 * are first narrowed by chosenCodes, which may ask whether to take only the marked ones. The
 * folder of each chosen file is kept in m_lastFolder, and the next "Коды из файла..." dialog opens
 * there.
 */
#include "codesexchange.h"

#include "catalog/codesfromtext.h"
#include "catalog/codesfromtextdialog.h"
#include "catalog/codesout.h"
#include "catalog/commententry.h"
#include "catalog/savelist.h"
#include "catalog/userfolder.h"
#include "classifier/classifiers.h"
#include "classifier/nameindex.h"
#include "platform/config/errorlog.h"
#include "platform/db/database.h"
#include "platform/prompter.h"
#include "platform/utf8.h"
#include "platform/waitguard.h"
#include "platform/xlsx/workbook.h"
#include "worklist/session.h"
#include "worklist/windowhost.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

namespace ravk
{

namespace
{

// A text file of codes larger than this is no list a person pasted together.
constexpr qint64 kMostFileBytes = 256LL * 1024 * 1024;

} // namespace

CodesExchange::CodesExchange(WindowHost& host, QWidget* window, ReadyIndex readyIndex)
    : m_host(host), m_window(window), m_readyIndex(std::move(readyIndex))
{
}

std::shared_ptr<const NameIndex> CodesExchange::nameIndex()
{
    Session& s = m_host.session();
    // The search line's index is preferred, but only when it was built for the current classifier.
    // After the user switches classifiers, the stale index is passed over and the cached or
    // freshly read one is used.
    if (m_readyIndex) {
        if (std::shared_ptr<const NameIndex> ready = m_readyIndex();
            ready && ready->classifier() == s.classifier.index())
            return ready;
    }
    // The cached index is kept until the classifier changes, so repeated pastes read the database
    // only once.
    if (m_index && m_index->classifier() == s.classifier.index())
        return m_index;
    WaitGuard wait(m_host.statusSink(), u("Чтение кодов классификатора. Ждите..."));
    try {
        // A database error is logged and reported here, and null is returned. Each caller then
        // stops without showing anything.
        m_index = std::make_shared<const NameIndex>(
            loadNameIndex(s.classifierDb, s.classifier.index(), s.classifier.table()));
    } catch (const DatabaseError& e) {
        appendErrorLog(e.message());
        m_host.prompter().error(u("Не удалось прочитать коды классификатора."));
        return nullptr;
    }
    return m_index;
}

void CodesExchange::pasteCodes()
{
    const QString text = QGuiApplication::clipboard()->text();
    // A clipboard holding only blanks or line breaks counts as empty and gets the same notice.
    if (text.trimmed().isEmpty()) {
        m_host.prompter().message(emptyClipboardMessage());
        return;
    }
    openCodesWindow(text, u("Текст из буфера обмена"));
}

void CodesExchange::codesFromFile()
{
    FileChoice choice;
    choice.kind = FileChoice::Kind::Open;
    choice.name = QStringLiteral("CodesOpen");
    choice.title = u("Коды из файла");
    // Before any file has been chosen, the dialog starts in the home folder.
    choice.folder = m_lastFolder.isEmpty() ? QDir::homePath() : m_lastFolder;
    choice.filters = QStringList{u("Тексты и таблицы (*.txt *.csv *.tsv)"), u("Все файлы (*)")};
    const std::optional<QString> chosen = m_host.prompter().chooseFile(choice);
    if (!chosen)
        return;
    const QString& path = *chosen;
    m_lastFolder = QFileInfo(path).absolutePath();
    QFile file(path);
    // The size is checked before opening, so a file over kMostFileBytes (256 MiB) is never read.
    // It gets the same error box as a file that cannot be opened.
    if (file.size() > kMostFileBytes || !file.open(QIODevice::ReadOnly)) {
        m_host.prompter().error(codesFileUnreadableMessage(QDir::toNativeSeparators(path)));
        return;
    }
    const DecodedCodesFile decoded = decodeCodesFile(file.readAll());
    // readAll can stop early on a read error. Checking afterwards keeps a cut-off text from
    // reaching the codes window.
    if (file.error() != QFileDevice::NoError) {
        m_host.prompter().error(codesFileUnreadableMessage(QDir::toNativeSeparators(path)));
        return;
    }
    openCodesWindow(
        decoded.text,
        u("Файл %1, кодировка %2").arg(QDir::toNativeSeparators(path), decoded.encoding));
}

void CodesExchange::openCodesWindow(const QString& text, const QString& source)
{
    const std::shared_ptr<const NameIndex> index = nameIndex();
    if (!index)
        return;
    Session& s = m_host.session();
    CodesFromText found;
    {
        // The wait guard is scoped to the search alone, so its notice is gone before the modal
        // window appears.
        WaitGuard wait(m_host.statusSink());
        found = findCodesInText(*index, text);
    }
    // The window opens when at least one code was found or at least one code-like word was not. A
    // text with only not-found words still shows them.
    if (found.ids.empty() && found.notFound.isEmpty()) {
        m_host.prompter().message(noCodesFoundMessage(s.classifier.shortTitle()));
        return;
    }
    // The window works on the captured sets, as the catalogue does; the capture leaves undo
    // exactly as available as it was.
    const bool undoWas = s.list.undoAvailable();
    s.list.CaptureCodeSets();
    s.list.setUndoAvailable(undoWas);
    CodesFromTextDialog window(m_host, index, std::move(found), source, m_window);
    window.exec();
}

std::optional<std::vector<CodeOut>> CodesExchange::chosenCodes()
{
    const WorkingList& list = m_host.session().list;
    bool onlyMarked = false;
    // The question is asked only when some but not all codes are marked. With 3 of 10 marked it
    // asks; with 0 or 10 marked, every code is taken. Yes keeps just the marked codes, No takes
    // them all.
    if (list.markCount() > 0 && list.markCount() < list.count()) {
        const Prompter::Answer a =
            m_host.prompter().askYesNoCancel(copyMarkedQuestion(list.markCount(), list.count()));
        if (a == Prompter::Answer::Cancel)
            return std::nullopt;
        onlyMarked = a == Prompter::Answer::Yes;
    }
    return listCodesOut(list, onlyMarked);
}

void CodesExchange::copyCodes()
{
    const std::optional<std::vector<CodeOut>> codes = chosenCodes();
    if (!codes)
        return;
    WaitGuard wait(m_host.statusSink());
    QGuiApplication::clipboard()->setMimeData(codesMimeData(*codes));
    // The notice appears only when the host has a status sink; the copy itself happens either way.
    if (StatusSink* sink = m_host.statusSink())
        sink->showNotice(codesCopiedNote(static_cast<int>(codes->size())));
}

void CodesExchange::saveCodesTable()
{
    const std::optional<std::vector<CodeOut>> codes = chosenCodes();
    if (!codes)
        return;
    Session& s = m_host.session();
    FileChoice choice = listSaveChoice(listSaveFolder(), QStringLiteral("xlsx"),
                                       s.classifier.shortTitle() + QStringLiteral(".xlsx"));
    choice.name = QStringLiteral("CodesSave");
    choice.title = codesTableDialogTitle();
    const std::optional<QString> path = m_host.prompter().chooseFile(choice);
    if (!path)
        return;
    m_lastFolder = QFileInfo(*path).absolutePath();
    UserFolder::remember(*path);
    try {
        WaitGuard wait(m_host.statusSink());
        writeCodesWorkbook(*path, *codes, levelTitles(s.classifier.index()));
    } catch (const WorkbookError& e) {
        appendErrorLog(e.message());
        m_host.prompter().error(codesTableFailedMessage(*path));
        return;
    }
    if (StatusSink* sink = m_host.statusSink())
        sink->showNotice(codesTableWrittenNote(*path));
}

} // namespace ravk
