/*
 * Builds the description-grid row that links an ОКПД2 product to its ОКВЭД2 activity, or an
 * activity to its products, and turns that row into the arguments of a second program copy. rowFor
 * calls prepare when a classifier is first asked for, or when the classifier changes. It caches
 * the outcome in m_ready together with the loaded ProductActivityMap, so later codes of the same
 * classifier reuse the map. prepare reads the other classifier's path from the registry, opens it,
 * and returns false rather than throwing; it logs an open failure or an edition mismatch.
 * pairedCopyArguments passes a single code directly, or writes a list of codes to a file in the
 * work folder.
 */
#include "pairedclassifier.h"

#include "classifier/classifiers.h"
#include "classifier/connection.h"
#include "platform/config/errorlog.h"
#include "platform/config/registry.h"
#include "platform/config/safefile.h"
#include "platform/db/database.h"
#include "platform/error.h"
#include "platform/utf8.h"

#include <QDir>

namespace ravk
{

namespace
{

// Any classifier other than OKPD maps to OKPD; callers reach this only after hasPair, so OKVED
// gives OKPD.
QString otherTable(int classifier)
{
    return classifier == OKPD ? QStringLiteral("OKVED") : QStringLiteral("OKPD");
}

} // namespace

QString groupCountText(int count)
{
    // The last two digits pick out 11–14, which always take the form for many; otherwise the last
    // digit decides. For example, 21 takes the form for one, 112 is a teen and takes the form for
    // many, and 23 takes the 2–4 form.
    const int tens = count % 100;
    const int units = count % 10;
    QString word;
    const bool teen = tens >= 11 && tens <= 14;
    if (!teen && units == 1)
        word = u("группировка");
    else if (!teen && units >= 2 && units <= 4)
        word = u("группировки");
    else
        word = u("группировок");
    return QString::number(count) + QLatin1Char(' ') + word;
}

bool PairedClassifier::hasPair(int classifier)
{
    return classifier == OKPD || classifier == OKVED;
}

bool PairedClassifier::prepare(const Database& own, int classifier)
{
    const Registry registry;
    const QString other = otherTable(classifier);
    const QString path = registry.readString(classifierKey(other), QStringLiteral("Path"));
    if (path.isEmpty())
        return false; // not installed: nothing to show, nothing to say
    try {
        Database db;
        openClassifier(db, registry, other, path);
        // load takes the OKPD connection first and the OKVED one second, so the two connections
        // swap with the classifier being shown.
        m_map = classifier == OKPD ? ProductActivityMap::load(own, db)
                                   : ProductActivityMap::load(db, own);
    } catch (const Error& e) {
        appendErrorLog(QStringLiteral("Products and activities are not shown: the classifier %1 "
                                      "cannot be opened: %2")
                           .arg(other, e.message()));
        return false;
    }
    // A map whose OKPD groups do not mostly belong to the installed OKVED is reset to empty, so no
    // links from it remain. The log gives the share with one decimal (0.423 → 42.3) and the
    // threshold as a whole percent.
    if (!m_map.editionsMatch()) {
        appendErrorLog(
            QStringLiteral("Products and activities are not shown: only %1% of the OKPD groups are "
                           "groups of the installed OKVED (at least %2% are needed), so the two "
                           "are not editions of one system")
                .arg(QString::number(m_map.groupShare() * 100, 'f', 1))
                .arg(qRound(ProductActivityMap::kMatchingShare * 100)));
        m_map = ProductActivityMap();
        return false;
    }
    return true;
}

std::optional<PairedRow> PairedClassifier::rowFor(const Database& own, int classifier,
                                                  const QString& code, int level)
{
    if (!hasPair(classifier))
        return std::nullopt;
    // Only one map is kept, so switching OKPD → OKVED → OKPD prepares again at each switch.
    if (m_classifier != classifier) {
        m_classifier = classifier;
        m_ready = prepare(own, classifier);
    }
    if (!m_ready)
        return std::nullopt;
    PairedRow row;
    row.table = otherTable(classifier);
    // A product row is returned even when no activity is found: its text stays empty and linked
    // stays false.
    if (classifier == OKPD) {
        row.title = u("Вид деятельности (ОКВЭД2)");
        if (const auto activity = m_map.activityOf(code, level)) {
            row.text = activity->code + QLatin1Char(' ') + activity->name;
            row.code = activity->code;
            row.linked = true;
        }
        return row;
    }
    row.title = u("Продукция (ОКПД2)");
    // Activities above the group level get only the title, with empty text and no link.
    if (level < ProductActivityMap::kActivityGroupLevel)
        return row;
    row.codes = m_map.productsOf(code, level);
    // For example, 3 codes give "3 группировки" and a link; none give plain text without a link.
    row.text = row.codes.isEmpty() ? u("нет группировок") : groupCountText(int(row.codes.size()));
    row.linked = !row.codes.isEmpty();
    return row;
}

QStringList pairedCopyArguments(const PairedRow& row, const QString& workFolder, QString* error)
{
    // Only the product side sets a single code, which the other copy opens at; otherwise the list
    // goes through a file.
    if (!row.code.isEmpty())
        return {QStringLiteral("-c"), row.table, QStringLiteral("--code"), row.code};
    // The file name depends only on the table, so every call for one table writes the same file.
    const QString path =
        QDir(workFolder)
            .absoluteFilePath(QStringLiteral("Codes.") + row.table + QStringLiteral(".txt"));
    WriteFailure failure;
    // Codes are written one per line in UTF-8, with a newline after the last one too.
    if (!writeFileWhole(path, (row.codes.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(), {},
                        &failure)) {
        if (error)
            *error = failure.error;
        return {};
    }
    return {QStringLiteral("-c"), row.table, QStringLiteral("--codes"), path};
}

} // namespace ravk
