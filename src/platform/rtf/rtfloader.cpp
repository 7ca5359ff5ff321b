#include "platform/rtf/rtfloader.h"

#include "platform/rtf/rtfdocumentbuilder.h"

#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace ravk
{

namespace
{

// How long one slice of writing may take, and how many paragraphs it may write at most: the
// document lays a slice out when it ends, at about 6 microseconds a paragraph.
constexpr int kSliceMs = 20;
constexpr qsizetype kSliceParagraphs = 1000;
// A slice begins this often while there is something to write.
constexpr int kTickMs = 5;

// One part of the document as the reader hands it over.
struct Item {
    enum Kind { Paragraph, Table, Image, Last };
    Kind kind = Paragraph;
    RtfParagraph paragraph;
    RtfTable table;
    QString name;
    QImage image;
    qint64 position = 0; // bytes of the file read when the item was complete
};

// What an item costs to write and lay out, in paragraphs; a long paragraph costs more.
qsizetype costOf(const Item& item)
{
    switch (item.kind) {
    case Item::Paragraph:
    case Item::Last:
        return 1 + item.paragraph.length / 200;
    case Item::Table:
        return rtfBlockCount(item.table);
    case Item::Image:
        return 1;
    }
    return 1;
}

} // namespace

struct RtfLoader::Shared {
    // Between the threads, under the mutex:
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Item> items; // read and not yet taken
    bool done = false;      // the reading has ended; `result` holds its outcome
    RtfResult result;
    // Read by both without the mutex:
    RtfReadControl control;
    std::atomic<qint64> size{0};
    // The document's thread alone: items taken and not yet written, and whether the reading had
    // ended when they were taken (then they are the last ones).
    std::deque<Item> taken;
    bool takenAreLast = false;
};

namespace
{

// The reader's side of the hand-over.
class QueueSink : public RtfSink
{
  public:
    QueueSink(std::mutex& mutex, std::condition_variable& changed, std::deque<Item>& items,
              const RtfReadControl& control)
        : m_mutex(mutex), m_changed(changed), m_items(items), m_control(control)
    {
    }

    void addParagraph(RtfParagraph&& paragraph) override
    {
        Item item;
        item.paragraph = std::move(paragraph);
        push(std::move(item));
    }
    void addTable(RtfTable&& table) override
    {
        Item item;
        item.kind = Item::Table;
        item.table = std::move(table);
        push(std::move(item));
    }
    void addImage(const QString& name, const QImage& image) override
    {
        Item item;
        item.kind = Item::Image;
        item.name = name;
        item.image = image;
        push(std::move(item));
    }
    void finish(RtfParagraph&& last) override
    {
        Item item;
        item.kind = Item::Last;
        item.paragraph = std::move(last);
        push(std::move(item));
    }

  private:
    void push(Item&& item)
    {
        item.position = m_control.position.load(std::memory_order_relaxed);
        {
            const std::lock_guard lock(m_mutex);
            m_items.push_back(std::move(item));
        }
        m_changed.notify_one();
    }

    std::mutex& m_mutex;
    std::condition_variable& m_changed;
    std::deque<Item>& m_items;
    const RtfReadControl& m_control;
};

} // namespace

RtfLoader::RtfLoader(QTextDocument& document, const RtfLimits& limits, QObject* parent)
    : QObject(parent), m_document(&document), m_limits(limits), m_shared(std::make_shared<Shared>())
{
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &RtfLoader::tick);
}

RtfLoader::~RtfLoader()
{
    cancel();
    if (m_thread)
        m_thread->wait();
}

void RtfLoader::start(const QString& path)
{
    if (m_thread || !m_document)
        return;
    m_document->clear();
    m_document->setUndoRedoEnabled(false);
    m_builder = std::make_unique<RtfDocumentBuilder>(*m_document);
    m_thread.reset(QThread::create([shared = m_shared, path, limits = m_limits] {
        QByteArray data;
        bool cut = false;
        RtfResult result;
        if (readRtfFileBytes(path, limits, data, cut, result.error)) {
            shared->size.store(data.size());
            QueueSink sink(shared->mutex, shared->changed, shared->items, shared->control);
            result = readRtf(data, sink, limits, cut, &shared->control);
        }
        {
            const std::lock_guard lock(shared->mutex);
            shared->result = std::move(result);
            shared->done = true;
        }
        shared->changed.notify_one();
    }));
    m_thread->start();
    m_timer.start();
}

bool RtfLoader::writeSlice(int ms)
{
    if (!m_document) {
        cancel();
        return false;
    }
    std::deque<Item>& taken = m_shared->taken;
    if (taken.empty()) {
        const std::lock_guard lock(m_shared->mutex);
        taken.swap(m_shared->items);
        m_shared->takenAreLast = m_shared->done;
    }
    if (taken.empty())
        return false;

    QElapsedTimer clock;
    clock.start();
    // One edit block: the document lays the slice out once, when it ends.
    QTextCursor edit(m_document.data());
    edit.beginEditBlock();
    qsizetype cost = 0;
    while (!taken.empty() && cost < kSliceParagraphs && clock.elapsed() < ms) {
        Item item = std::move(taken.front());
        taken.pop_front();
        cost += costOf(item);
        m_written = std::max(m_written, item.position);
        switch (item.kind) {
        case Item::Paragraph:
            m_builder->addParagraph(std::move(item.paragraph));
            break;
        case Item::Table:
            m_builder->addTable(std::move(item.table));
            break;
        case Item::Image:
            m_builder->addImage(item.name, item.image);
            break;
        case Item::Last:
            m_builder->finish(std::move(item.paragraph));
            break;
        }
    }
    edit.endEditBlock();
    return true;
}

bool RtfLoader::allWritten() const
{
    return m_shared->takenAreLast && m_shared->taken.empty();
}

void RtfLoader::tick()
{
    if (m_finished || m_cancelled)
        return;
    writeSlice(kSliceMs);
    if (m_cancelled)
        return;
    if (allWritten()) {
        complete();
        return;
    }
    const int percent = percentDone();
    if (percent != m_reported) {
        m_reported = percent;
        emit progressed(percent);
    }
}

bool RtfLoader::finishWithin(int ms)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (m_finished)
            return true;
        if (m_cancelled || !m_thread)
            return false;
        const qint64 left = ms - clock.elapsed();
        if (left <= 0)
            return false;
        const bool wrote = writeSlice(static_cast<int>(left));
        if (allWritten()) {
            complete();
            return true;
        }
        if (!wrote) {
            // Nothing to write yet: wait for the reader.
            std::unique_lock lock(m_shared->mutex);
            m_shared->changed.wait_for(lock, std::chrono::milliseconds(left), [this] {
                return !m_shared->items.empty() || m_shared->done;
            });
        }
    }
}

void RtfLoader::complete()
{
    m_timer.stop();
    {
        const std::lock_guard lock(m_shared->mutex);
        m_result = m_shared->result;
    }
    m_finished = true;
    m_written = m_shared->size.load();
    emit progressed(100);
    emit finished();
}

void RtfLoader::cancel()
{
    m_cancelled = true;
    m_timer.stop();
    m_shared->control.cancel.store(true);
}

void RtfLoader::cancelAndDeleteLater()
{
    cancel();
    if (!m_thread) {
        deleteLater();
        return;
    }
    connect(m_thread.get(), &QThread::finished, this, &QObject::deleteLater);
    if (m_thread->isFinished())
        deleteLater();
}

int RtfLoader::percentDone() const
{
    const qint64 size = m_shared->size.load();
    if (m_finished)
        return 100;
    if (size <= 0)
        return 0;
    return static_cast<int>(std::min<qint64>(99, m_written * 100 / size));
}

} // namespace ravk
