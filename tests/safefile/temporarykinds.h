// The two kinds of temporary file the tests of the safe write run with
// (testing.h), by name, and one set for the length of a test.
#pragma once

#include "safefile/testing.h"

#include <QMetaType>
#include <QString>
#include <QTest>

#include <cstring>

using SafeFile::Testing::TemporaryKind;
Q_DECLARE_METATYPE(TemporaryKind)

// Sets a kind until destroyed, then the programs' own again.
struct KindSetting {
    explicit KindSetting(TemporaryKind kind) { SafeFile::Testing::setTemporaryKind(kind); }
    ~KindSetting() { SafeFile::Testing::setTemporaryKind(TemporaryKind::Unnamed); }
    KindSetting(const KindSetting &) = delete;
    KindSetting &operator=(const KindSetting &) = delete;
};

// A kind's name in a row's name or a child's arguments, and back.
inline const char *kindName(TemporaryKind kind)
{
    return kind == TemporaryKind::Unnamed ? "unnamed" : "named";
}

inline TemporaryKind kindNamed(const char *name)
{
    return std::strcmp(name, "named") == 0 ? TemporaryKind::Named : TemporaryKind::Unnamed;
}

// The column "kind" with a row for each: the data of a test that runs
// with both and nothing else.
inline void addKindRows()
{
    QTest::addColumn<TemporaryKind>("kind");
    for (const TemporaryKind kind : {TemporaryKind::Unnamed, TemporaryKind::Named})
        QTest::newRow(kindName(kind)) << kind;
}
