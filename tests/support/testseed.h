// The seed of a test's random cases. A run takes a fresh seed each time, so
// the cases vary from run to run; GLOMERON_TEST_SEED=N gives the seed back to
// replay a failure exactly:
//   GLOMERON_TEST_SEED=1234 ctest --test-dir build -R tst_scene --output-on-failure
// Declare one at the top of a test function; when the function fails, its
// destructor names the seed and the line that replays it.
#pragma once

#include <QByteArray>
#include <QTest>

#include <random>

class TestSeed
{
public:
    static constexpr const char *Variable = "GLOMERON_TEST_SEED";

    TestSeed()
    {
        const QByteArray given = qgetenv(Variable);
        if (given.isEmpty()) {
            seed = std::random_device{}();
            return;
        }
        // A seed that cannot be read fails the test, which still runs on
        // seed 0, rather than quietly running other cases than asked for
        bool ok = false;
        seed = given.trimmed().toUInt(&ok);
        if (!ok) {
            const QByteArray message = QByteArray(Variable) + '=' + given
                + " is not a seed: give a whole number from 0 to 4294967295";
            QTest::qFail(message.constData(), __FILE__, __LINE__);
            seed = 0;
        }
    }

    ~TestSeed()
    {
        if (QTest::currentTestFailed())
            qWarning("the random cases came from seed %u: %s=%u replays them", seed, Variable, seed);
    }

    TestSeed(const TestSeed &) = delete;
    TestSeed &operator=(const TestSeed &) = delete;

    unsigned value() const { return seed; }

private:
    unsigned seed = 0;
};
