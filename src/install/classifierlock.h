#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace ravk
{

// A running copy of the program holds a lock file per classifier it has open, in the
// configuration folder, so that an installer can tell that a classifier is in use before it
// replaces the classifier's database. A lock left by a copy that died is taken over.
class ClassifierLock
{
  public:
    ClassifierLock();
    ~ClassifierLock();
    ClassifierLock(const ClassifierLock&) = delete;
    ClassifierLock& operator=(const ClassifierLock&) = delete;

    // Takes the lock of `tableName`, giving up any other lock held; false when another copy
    // holds it.
    bool hold(const QString& tableName);
    void release();
    QString heldTable() const { return m_table; }

  private:
    std::unique_ptr<QLockFile> m_file;
    QString m_table;
};

// The lock file of a classifier.
QString classifierLockPath(const QString& tableName);

// Whether another process (a running copy of the program) holds the lock of `tableName`. The
// lock this process holds does not count.
bool classifierOpenElsewhere(const QString& tableName);

} // namespace ravk
