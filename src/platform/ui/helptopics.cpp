/*
 * Maps help context numbers to places in a help file. resolveHelp reads the named file through the
 * bounded user-file reader, decodes it and builds the target URL. For an HTML file it scans the
 * text with helpTopicsInHtml for topicN anchors and adds the matching anchor, built by
 * helpTopicAnchor, as the URL's fragment.
 */
#include "platform/ui/helptopics.h"

#include "platform/config/textfile.h"
#include "platform/config/userfile.h"
#include "platform/utf8.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace ravk
{

namespace
{

// 64 MiB, the largest help file that resolveHelp reads.
constexpr qint64 kHelpFileBytes = qint64(64) << 20;

} // namespace

QList<int> programHelpTopics()
{
    return {HelpKeyboard,      HelpCatalogue,          HelpMainWindow, HelpReportSettings,
            HelpOptionsPanels, HelpOptionsPerformance, HelpCodeSearch, HelpContextSearch,
            HelpCodeTree,      HelpSavingList,         HelpReportView, HelpClassifiers,
            HelpInstall};
}

QString helpTopicAnchor(int context)
{
    return QStringLiteral("topic") + QString::number(context);
}

QList<int> helpTopicsInHtml(const QString& html)
{
    // id="topic12", name='topic12', id=topic12: the number ends where the digits end, so that
    // topic1 is never taken for topic12.
    static const QRegularExpression anchor(
        QStringLiteral(R"((?:\bid|\bname)\s*=\s*["']?topic(\d+)(?=["'\s/>]))"),
        QRegularExpression::CaseInsensitiveOption);
    QList<int> topics;
    auto it = anchor.globalMatch(html);
    while (it.hasNext()) {
        bool ok = false;
        const int n = it.next().captured(1).toInt(&ok);
        // A number too large for int fails toInt and is skipped; a repeated anchor keeps only its
        // first place.
        if (ok && !topics.contains(n))
            topics << n;
    }
    return topics;
}

bool isHtmlHelpFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("html") || suffix == QLatin1String("htm") ||
           suffix == QLatin1String("xhtml");
}

HelpTarget resolveHelp(const QString& path, int context)
{
    HelpTarget target;
    if (path.trimmed().isEmpty()) {
        target.error = u("Файл справки не задан.");
        return target;
    }
    const QFileInfo info(path);
    // The registry names the file: only a regular file is read, within a bound far beyond any
    // help file.
    const UserFileRead read = UserFile::readAll(path, kHelpFileBytes);
    switch (read.error.problem) {
    case UserFileError::Problem::None:
        break;
    case UserFileError::Problem::Missing:
    case UserFileError::Problem::Directory:
    case UserFileError::Problem::NotRegular:
        target.error = u("Файл справки не найден:\n") + QDir::toNativeSeparators(path);
        return target;
    default:
        target.error = u("Файл справки не удается прочитать:\n") + QDir::toNativeSeparators(path);
        return target;
    }
    const QString text = decodeText(read.bytes);
    // The URL is set before the topic is checked, so a request for a missing topic still returns a
    // file to show, together with an error.
    target.url = QUrl::fromLocalFile(info.absoluteFilePath());
    target.isHtml = isHtmlHelpFile(path);
    if (!target.isHtml)
        target.plainText = text;
    if (context == HelpContents)
        return target;

    // A plain text file yields no topics, so it can only satisfy the contents or topic 1.
    const QList<int> topics = target.isHtml ? helpTopicsInHtml(text) : QList<int>();
    if (topics.contains(context)) {
        target.url.setFragment(helpTopicAnchor(context));
        return target;
    }
    // Topic 1 falls back to the beginning only when the file defines no numbered topic at all; an
    // HTML file with topics but no topic1 gives an error.
    if (topics.isEmpty() && context == 1)
        return target;
    target.error = u("В файле справки нет раздела ") + QString::number(context) + u(":\n") +
                   QDir::toNativeSeparators(path);
    return target;
}

} // namespace ravk
