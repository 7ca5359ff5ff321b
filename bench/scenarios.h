#pragma once

#include "benchdata.h"
#include "benchsupport.h"
#include "platform/db/database.h"

#include <QTextStream>
#include <memory>

struct sqlite3;

namespace ravk::bench
{

// A plain connection through the cipher library's C API, without our like(): the engine's own
// ASCII LIKE, the floor of the name search. An empty key opens an unencrypted file.
class PlainConnection
{
  public:
    PlainConnection(const QString& path, const QByteArray& key, int pageSize);
    ~PlainConnection();
    PlainConnection(const PlainConnection&) = delete;
    PlainConnection& operator=(const PlainConnection&) = delete;
    // Runs the statement and reads every column of every row; returns the number of rows.
    int run(const QString& sql) const;

  private:
    sqlite3* m_db = nullptr;
};

// Runs the scenarios on one installed classifier and writes one report line for each.
class Scenarios
{
  public:
    Scenarios(const BenchClassifier& classifier, int runs, Report& report, QTextStream& log);
    ~Scenarios();

    // Writes Ravk.ini and Exit.db for a working list of the list codes, half of them marked.
    void prepareExitState();
    void startUp();
    // Reading and writing a settings-layout file of 40,000 keys (with the start-up group, run
    // last so that its memory does not shape the other scenarios').
    void settingsFileOfManyKeys();
    // Opens the window that the remaining scenarios drive.
    void openWindow();
    void rebuildAndMarks();
    void browsing();
    void search();
    // The catalogue of saved lists (catalogbench.h).
    void catalogue();
    // The search line (searchlinebench.h); `tempPath` takes its copies of files.
    void searchLine(const QString& tempPath);
    void exchange();
    // The history of the list: recording a step, going back and forward, its size on disk, its
    // window (historybench.cpp).
    void history(const QString& tempPath);

  private:
    // Puts the 100,000-row list with its 50,000 marks back.
    void resetLargeList();
    struct Timing {
        double ms = 0;    // the program
        double floor = 0; // the engine on the same file
        double plain = 0; // the engine on the unencrypted copy, default settings
    };
    // Median of `runs` timings of `work` (each after `prepare`, untimed) and of the floor
    // statement on both files, run in turns so that a change of machine load touches all alike.
    Timing measureWithFloor(const std::function<void()>& prepare, const std::function<void()>& work,
                            const QStringList& floorLines, int* floorRows = nullptr);
    // Median of `runs` timings of `work`, each after `prepare` (untimed).
    double measure(const std::function<void()>& prepare, const std::function<void()>& work);
    void reportPrompts(const QString& scenario);
    int rowOfLevel(int level, const QString& prefix) const;

    const BenchClassifier& m_c;
    int m_runs;
    Report& m_report;
    QTextStream& m_log;
    Database m_floorDb;
    Database m_plainDb;
    std::unique_ptr<BenchForm> m_form;
    BenchPrompter* m_prompter = nullptr;

    QString m_allListed;
    QString m_markedSet;
    QString m_unmarkedSet;
    RecordSet m_largeRows;
    double m_rebuildFloor = 0.0;
};

} // namespace ravk::bench
