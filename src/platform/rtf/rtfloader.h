#pragma once

#include "platform/rtf/rtfreader.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>

class QTextDocument;
class QThread;

namespace ravk
{

class RtfDocumentBuilder;

// Reads a rich-text file on a thread of its own and writes what it reads into a document on the
// document's thread, a slice at a time, so that neither the reading nor the laying out of a
// document of any size holds that thread up for long: the first page shows at once, the rest
// follows while the user can still work (and stop it).
class RtfLoader : public QObject
{
    Q_OBJECT

  public:
    // Writes into `document`, which is emptied first; what the file holds goes in up to
    // `limits`. The loader stops writing when the document is deleted.
    RtfLoader(QTextDocument& document, const RtfLimits& limits = RtfLimits(),
              QObject* parent = nullptr);
    // Stops the reading and waits for its thread (it stops within a few thousand tokens, or once
    // the picture it decodes is done).
    ~RtfLoader() override;
    RtfLoader(const RtfLoader&) = delete;
    RtfLoader& operator=(const RtfLoader&) = delete;

    void start(const QString& path);
    // Writes what has been read, waiting for the reading when there is nothing to write yet,
    // until the document is complete or about `ms` milliseconds have passed; true when complete.
    // The document is then complete without the event loop.
    bool finishWithin(int ms);
    // Stops reading and writing; the document keeps what was written, finished() never comes.
    void cancel();
    // cancel(), then deletes the loader once its thread has ended, without waiting for it here.
    void cancelAndDeleteLater();

    bool isFinished() const { return m_finished; }
    // Of the file's bytes, the share written into the document so far.
    int percentDone() const;
    // The reader's outcome, once finished.
    const RtfResult& result() const { return m_result; }

  signals:
    void progressed(int percent);
    void finished();

  private:
    struct Shared;
    // Writes for about `ms` milliseconds; false when there was nothing to write.
    bool writeSlice(int ms);
    bool allWritten() const;
    void tick();
    void complete();

    QPointer<QTextDocument> m_document;
    RtfLimits m_limits;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<RtfDocumentBuilder> m_builder;
    QTimer m_timer;
    qint64 m_written = 0; // bytes of the file whose content is in the document
    int m_reported = -1;
    bool m_finished = false;
    bool m_cancelled = false;
    RtfResult m_result;
};

} // namespace ravk
