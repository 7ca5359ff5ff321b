#pragma once

#include "search/rankedsearch.h"

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ravk
{

class Database;
class Registry;

// What the search line shows for the text typed last: the matches found so far, in the order
// shown, and the first of them as rows.
struct SearchAnswer {
    quint64 generation = 0;
    QString text;
    bool descriptions = false;
    std::vector<SearchMatch> matches;
    std::vector<SearchRow> rows; // at most SearchLineEngine::kShownRows
    bool complete = true;
    QString error; // the search failed; the matches are what was found before
};

// Runs the search line's searches away from the interface thread, so that typing never waits.
// The name index is built there on first need, from a connection of its own to the classifier
// file; every search runs there in stages (codes and word beginnings, words inside words,
// descriptions on request), and each stage's matches come back as soon as they are found. A new
// search makes the one before it stale: it stops at its next check, and nothing it found is
// shown any more.
class SearchLineEngine : public QObject
{
    Q_OBJECT

  public:
    // Opens a connection of the worker's own to the classifier file (read-only); throws
    // DatabaseError.
    using Opener = std::function<void(Database&)>;
    enum class State { Unset, Idle, Building, Ready, Failed };
    enum Stage { CodesAndWordStarts = 0, InsideWords = 1, Descriptions = 2 };
    static constexpr int kShownRows = 100;

    explicit SearchLineEngine(QObject* parent = nullptr);
    ~SearchLineEngine() override;

    // The classifier to search: its position, main table and a way to open its file. Whatever
    // was built or found for another one is dropped.
    void setClassifier(int classifier, const QString& table, Opener open);
    // Starts building the name index when it is neither built nor being built.
    void prepare();
    // Searches `typed`; the description texts too with `descriptions`. An empty text clears the
    // answer. Before the index is built, the search waits for it.
    void search(const QString& typed, bool descriptions);

    State state() const { return m_state; }
    int buildPercent() const { return m_percent; }
    const QString& failure() const { return m_failure; }
    const SearchAnswer& answer() const { return m_answer; }
    std::shared_ptr<const NameIndex> index() const { return m_index; }
    int classifier() const { return m_classifier; }
    const QString& table() const { return m_table; }

    // Waits until the worker has nothing left to do and its results have been taken in; for
    // tests and the benchmark.
    void waitForIdle();
    // Called on the worker before each stage of a search, with its text; tests hold a search
    // there to overtake it.
    void setStageHook(std::function<void(const QString& text, Stage stage)> hook)
    {
        m_stageHook = std::move(hook);
    }

  signals:
    void stateChanged();
    void buildProgress(int percent);
    void answerChanged();

  private:
    struct Batch {
        quint64 generation = 0;
        std::vector<SearchMatch> matches;
        std::vector<SearchRow> rows;
        bool complete = false;
        QString error;
    };
    void startSearch();
    // On the worker.
    void runSearch(quint64 generation, const QString& typed, bool descriptions,
                   const std::shared_ptr<const NameIndex>& index, const QString& table);
    void finishJob();
    // Back on the interface thread.
    void built(std::shared_ptr<const NameIndex> index, const QString& failure);
    void apply(Batch batch);
    void setState(State state);
    // Stops the worker's work and waits for it; nothing it sends afterwards is taken.
    void stopWorker();
    // The worker's connection, opened on first use (on the worker).
    Database& workerDb();

    int m_classifier = -1;
    QString m_table;
    Opener m_open;
    State m_state = State::Unset;
    int m_percent = 0;
    QString m_failure;
    std::shared_ptr<const NameIndex> m_index;
    SearchAnswer m_answer;
    // A search typed before the index was built.
    bool m_waiting = false;

    // The generation of the newest search (or build): work of an older one is stale.
    std::atomic<quint64> m_current{0};
    quint64 m_generation = 0;
    // Set while the worker is being stopped: a build ends at its next check.
    std::atomic<bool> m_stopping{false};
    // Jobs started whose end has not been taken in yet.
    int m_jobs = 0;
    // Used on the worker only.
    std::unique_ptr<Database> m_workerDb;
    std::function<void(const QString&, Stage)> m_stageHook;
    QThreadPool m_pool;
};

// The opener of the installed classifier `table` whose file is `path`: the installation's key and
// the page size recorded for it, as the program's own connection opens it.
SearchLineEngine::Opener installedClassifierOpener(const Registry& registry, const QString& table,
                                                   const QString& path);

} // namespace ravk
