#pragma once

#include <QByteArray>
#include <QObject>
#include <QTest>
#include <source_location>

namespace ravk::test
{

// Thrown by child() once the missing widget is recorded as the test's failure, so that the test
// stops there instead of running on a null pointer. whenModal() catches it and closes its window;
// thrown in a test function, Qt Test reports it and the run ends.
struct MissingChild {
};

// The child object `name` of type T of `parent` (a widget, an action or a menu, found by object
// name). A missing one fails the test with its type and name at the caller's line.
template <typename T>
T* child(const QObject* parent, const char* name,
         const std::source_location where = std::source_location::current())
{
    T* found = parent ? parent->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!found) {
        const QByteArray what = QByteArray("no ") + T::staticMetaObject.className() + " named \"" +
                                name + "\" in " +
                                (parent ? parent->metaObject()->className() : "a null parent");
        QTest::qFail(what.constData(), where.file_name(), int(where.line()));
        throw MissingChild{};
    }
    return found;
}

} // namespace ravk::test
