// The words of a failure: system errors in plain words, the C library's own
// words that glomeron-render says for standard output, and file names with
// their control characters escaped so that they stay on one line.
#include "safefile/reasons.h"

#include <QTest>

#include <cerrno>

// Each check is a _data slot that fills a table of rows and a slot of the same name that QTest
// runs once per row, fetching columns by the names given in addColumn.
class TestReasons : public QObject
{
    Q_OBJECT

private slots:
    void plainReasons_data();
    void plainReasons();
    void systemWords_data();
    void systemWords();
    void controlCharactersEscaped_data();
    void controlCharactersEscaped();
};

void TestReasons::plainReasons_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    // Each row pairs an errno value with the wording SafeFile::reasonFromErrno must return. Common
    // errors get plain phrases; the last row shows any other error falling back to the C library's
    // text.
    QTest::newRow("full disk") << ENOSPC << "no space left on the device";
    QTest::newRow("link loop") << ELOOP << "too many levels of symbolic links";
    QTest::newRow("read-only mount") << EROFS << "the file system is read-only";
    QTest::newRow("size limit") << EFBIG << "the file would be larger than this system allows";
    QTest::newRow("quota") << EDQUOT << "the disk quota is used up";
    QTest::newRow("pipe reader gone") << EPIPE << "the program reading from the pipe stopped reading";
    // Anything rarer in the C library's words, in lower case
    QTest::newRow("rare") << EXDEV << "invalid cross-device link";
}

void TestReasons::plainReasons()
{
    QFETCH(int, error);
    QFETCH(QString, reason);
    QCOMPARE(SafeFile::reasonFromErrno(error), reason);
}

void TestReasons::systemWords_data()
{
    // systemWords keeps the C library's own phrasing in lower case. So ENOSPC reads "no space left
    // on device" here, but "no space left on the device" from reasonFromErrno.
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("words");
    QTest::newRow("full disk") << ENOSPC << "no space left on device";
    QTest::newRow("closed descriptor") << EBADF << "bad file descriptor";
    QTest::newRow("pipe reader gone") << EPIPE << "broken pipe";
}

void TestReasons::systemWords()
{
    QFETCH(int, error);
    QFETCH(QString, words);
    QCOMPARE(SafeFile::systemWords(error), words);
}

void TestReasons::controlCharactersEscaped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain, umlauts and blanks stay") << "Bäume im Wind.bmp" << "Bäume im Wind.bmp";
    // Left raw, a newline would print a second line posing as the program's own message.
    QTest::newRow("a forged second line") << "a.bmp\nglomeron: saved" << "a.bmp\\nglomeron: saved";
    QTest::newRow("carriage return and tab") << "a\rb\tc" << "a\\rb\\tc";
    QTest::newRow("escape sequence") << "\x1b[2Jx.bmp" << "\\x1b[2Jx.bmp";
    QTest::newRow("delete and C1 controls") << QString::fromUtf16(u"a\u007fb\u009bc") << "a\\x7fb\\x9bc";
    QTest::newRow("Unicode line separator") << QString::fromUtf16(u"a\u2028b") << "a\\u2028b";
}

void TestReasons::controlCharactersEscaped()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(SafeFile::escapeControlCharacters(text), shown);
}

// QTEST_APPLESS_MAIN runs the slots without creating any application object.
QTEST_APPLESS_MAIN(TestReasons)
#include "tst_reasons.moc"
