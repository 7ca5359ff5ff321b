/*
 * Builds the name index and runs searches on a pool limited to one thread, and hands every result
 * back to this object's thread as a queued call. search() bumps the generation and resets the
 * answer. It then either starts a search, or starts a build and marks itself waiting, so that
 * built() starts the search once the index arrives. The worker compares its generation with
 * m_current before each stage, and apply() drops batches from an older generation. m_jobs rises
 * with each job started and falls only through the queued callbacks. waitForIdle() pumps those
 * callbacks, and stopWorker() must run before the worker's connection or opener is replaced.
 */
#include "searchlineengine.h"

#include "classifier/connection.h"
#include "platform/config/errorlog.h"
#include "platform/config/registry.h"
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QEvent>

namespace ravk
{

namespace
{

// The worker reads the table from start to end (the index, the descriptions): a small page
// cache serves that as well as a large one, and keeps the memory for the index.
const char* const kWorkerCache = "PRAGMA cache_size = -2048";

} // namespace

SearchLineEngine::SearchLineEngine(QObject* parent) : QObject(parent)
{
    // One worker: the searches run one after the other, and the worker's connection is never
    // used by two threads at once.
    m_pool.setMaxThreadCount(1);
}

SearchLineEngine::~SearchLineEngine()
{
    // Waits for the worker and discards its posted callbacks, so that no job or queued call
    // reaches the members after destruction.
    stopWorker();
}

void SearchLineEngine::stopWorker()
{
    // m_stopping makes the build's progress callback return false and the build end without
    // posting. Bumping m_current makes a running search stale at its next check.
    m_stopping.store(true);
    m_current.store(++m_generation);
    m_pool.waitForDone();
    // What the worker posted is not taken any more.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    // The posted callbacks that would have lowered m_jobs were just removed, so the count is reset
    // by hand. m_stopping is cleared only now, so that the next build is not cancelled at once.
    m_jobs = 0;
    m_stopping.store(false);
}

void SearchLineEngine::setClassifier(int classifier, const QString& table, Opener open)
{
    // The worker may still be using m_workerDb and m_open, so it is stopped before either is
    // replaced.
    stopWorker();
    // Dropping the old connection makes workerDb() open the new classifier's file with the new
    // opener on its next use.
    m_workerDb.reset();
    m_classifier = classifier;
    m_table = table;
    m_open = std::move(open);
    m_index.reset();
    m_percent = 0;
    m_failure.clear();
    m_waiting = false;
    m_answer = SearchAnswer();
    // Leaving Unset for Idle is what lets prepare() build and search() search.
    setState(State::Idle);
}

void SearchLineEngine::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

Database& SearchLineEngine::workerDb()
{
    if (!m_workerDb) {
        auto db = std::make_unique<Database>();
        // m_open may throw. m_workerDb is assigned only after a successful open, so a failed open
        // leaves it null and the next call tries again.
        m_open(*db);
        db->exec(QString::fromLatin1(kWorkerCache));
        m_workerDb = std::move(db);
    }
    return *m_workerDb;
}

void SearchLineEngine::prepare()
{
    // Only Idle starts a build. Building is already under way, Ready has the index, Failed stays
    // failed until setClassifier(), and Unset has no classifier.
    if (m_state != State::Idle)
        return;
    setState(State::Building);
    m_percent = 0;
    emit buildProgress(0);
    ++m_jobs;
    // The classifier and table are copied into the job, so the worker never reads m_classifier or
    // m_table.
    m_pool.start([this, classifier = m_classifier, table = m_table] {
        std::shared_ptr<const NameIndex> index;
        QString failure;
        try {
            Database& db = workerDb();
            int shown = -1;
            // Posts only when the whole percent changes, and scales to 95 at most. For example,
            // 500 of 1000 rows read gives 500*95/1000 = 47.
            const auto progress = [&](qsizetype done, qsizetype total) {
                // The last few percent are the index's own work after the reading.
                const int percent = total > 0 ? static_cast<int>(done * 95 / total) : 0;
                if (percent != shown) {
                    shown = percent;
                    QMetaObject::invokeMethod(
                        this,
                        [this, percent] {
                            // Drops a progress report that arrives after the build has ended or
                            // the engine was reset.
                            if (m_state != State::Building)
                                return;
                            m_percent = percent;
                            emit buildProgress(percent);
                        },
                        Qt::QueuedConnection);
                }
                return !m_stopping.load();
            };
            index =
                std::make_shared<const NameIndex>(loadNameIndex(db, classifier, table, progress));
        } catch (const Error& e) {
            failure = e.message();
        } catch (const std::exception& e) {
            failure = QString::fromLocal8Bit(e.what());
        }
        // A stopped build posts nothing; stopWorker() resets m_jobs instead.
        if (m_stopping.load())
            return;
        QMetaObject::invokeMethod(
            this, [this, index, failure] { built(index, failure); }, Qt::QueuedConnection);
    });
}

void SearchLineEngine::built(std::shared_ptr<const NameIndex> index, const QString& failure)
{
    --m_jobs;
    // Either a message or a missing index counts as a failure, and the engine stays Failed until
    // setClassifier().
    if (!failure.isEmpty() || !index) {
        m_failure = failure;
        appendErrorLog(failure);
        setState(State::Failed);
        // A search that was waiting for the index is finished with the build's error, so the line
        // stops waiting.
        if (m_waiting) {
            m_waiting = false;
            m_answer.complete = true;
            m_answer.error = m_failure;
            emit answerChanged();
        }
        return;
    }
    m_index = std::move(index);
    m_percent = 100;
    emit buildProgress(100);
    setState(State::Ready);
    if (m_waiting) {
        m_waiting = false;
        startSearch();
    }
}

void SearchLineEngine::search(const QString& typed, bool descriptions)
{
    // m_current is the copy the worker reads, and storing the new generation makes a running
    // search stale at its next stage check.
    m_current.store(++m_generation);
    m_answer = SearchAnswer();
    m_answer.generation = m_generation;
    m_answer.text = typed;
    m_answer.descriptions = descriptions;
    m_waiting = false;
    // Empty or whitespace-only text, or no classifier, gives a complete, empty answer without any
    // work on the worker.
    if (typed.trimmed().isEmpty() || m_state == State::Unset) {
        m_answer.complete = true;
    } else if (m_state == State::Failed) {
        m_answer.complete = true;
        m_answer.error = m_failure;
    } else {
        m_answer.complete = false;
        if (m_state == State::Ready) {
            startSearch();
        } else {
            m_waiting = true;
            prepare();
        }
    }
    // Emitted on every call, even when the search waits, so the old rows are replaced at once.
    emit answerChanged();
}

void SearchLineEngine::startSearch()
{
    ++m_jobs;
    // The job holds its own pointer to the index, which stays alive even if setClassifier() drops
    // m_index meanwhile.
    m_pool.start([this, generation = m_answer.generation, typed = m_answer.text,
                  descriptions = m_answer.descriptions, index = m_index,
                  table = m_table] { runSearch(generation, typed, descriptions, index, table); });
}

void SearchLineEngine::runSearch(quint64 generation, const QString& typed, bool descriptions,
                                 const std::shared_ptr<const NameIndex>& index,
                                 const QString& table)
{
    const auto stale = [this, generation] {
        return m_stopping.load() || m_current.load() != generation;
    };
    // How many of the growing match list were already sent, so each batch carries only the new
    // ones. For example, 90 sent and 150 now gives matches 90..149, but rows only for 90..99,
    // below kShownRows.
    size_t sent = 0;
    const auto send = [&](const RankedSearch* search, bool complete, const QString& error) {
        Batch b;
        b.generation = generation;
        b.complete = complete;
        b.error = error;
        if (search) {
            const std::vector<SearchMatch>& all = search->matches();
            b.matches.assign(all.begin() + static_cast<std::ptrdiff_t>(sent), all.end());
            for (size_t i = sent; i < all.size() && i < static_cast<size_t>(kShownRows); ++i)
                b.rows.push_back(search->row(i));
            sent = all.size();
        }
        QMetaObject::invokeMethod(
            this, [this, b = std::move(b)]() mutable { apply(std::move(b)); },
            Qt::QueuedConnection);
    };
    // The hook runs before the check, so a test can hold the worker there while newer typing bumps
    // m_current.
    const auto reached = [&](Stage stage) {
        if (m_stageHook)
            m_stageHook(typed, stage);
        return !stale();
    };
    std::optional<RankedSearch> search;
    try {
        if (!reached(CodesAndWordStarts))
            return finishJob();
        search.emplace(index, typed);
        search->findCodesAndWordStarts();
        send(&*search, false, QString());
        if (!reached(InsideWords))
            return finishJob();
        search->findInsideWords();
        send(&*search, !descriptions, QString());
        // Without descriptions, the batch just sent was already marked complete.
        if (!descriptions || !reached(Descriptions))
            return finishJob();
        if (search->findInDescriptions(workerDb(), table, stale))
            send(&*search, true, QString());
    } catch (const Error& e) {
        // The error batch still carries what was found before the failure, and is marked complete.
        send(search ? &*search : nullptr, true, e.message());
    } catch (const std::exception& e) {
        send(search ? &*search : nullptr, true, QString::fromLocal8Bit(e.what()));
    }
    // Every path of the job ends in exactly one finishJob(), whether by the early returns or here.
    finishJob();
}

void SearchLineEngine::finishJob()
{
    // m_jobs is not atomic, so it is lowered on the engine's thread. Being posted after the job's
    // batches, it lets waitForIdle() see them applied.
    QMetaObject::invokeMethod(
        this, [this] { --m_jobs; }, Qt::QueuedConnection);
}

void SearchLineEngine::apply(Batch batch)
{
    if (batch.generation != m_answer.generation)
        return; // a search that newer typing has overtaken
    m_answer.matches.insert(m_answer.matches.end(), batch.matches.begin(), batch.matches.end());
    for (SearchRow& r : batch.rows) {
        // Rows stop at kShownRows, while matches keep growing without a cap.
        if (m_answer.rows.size() >= static_cast<size_t>(kShownRows))
            break;
        m_answer.rows.push_back(std::move(r));
    }
    m_answer.complete = batch.complete;
    if (!batch.error.isEmpty()) {
        m_answer.error = batch.error;
        appendErrorLog(batch.error);
    }
    emit answerChanged();
}

void SearchLineEngine::waitForIdle()
{
    // Taking in a build's result can start the waiting search, which is a new job, so the loop
    // runs until none is left.
    while (m_jobs > 0) {
        m_pool.waitForDone();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

SearchLineEngine::Opener installedClassifierOpener(const Registry& registry, const QString& table,
                                                   const QString& path)
{
    const QByteArray key = databaseKey(registry);
    int pageSize = 0;
    try {
        pageSize = classifierPageSize(registry, table);
    } catch (const DatabaseError& e) {
        // A failed page-size lookup is not thrown here. The opener throws the same error when the
        // worker opens the file, so the build fails with it.
        return [message = e.message()](Database&) { throw DatabaseError(message); };
    }
    return [path, key, pageSize, table](Database& db) {
        openClassifierFile(db, path, key, pageSize, table);
    };
}

} // namespace ravk
