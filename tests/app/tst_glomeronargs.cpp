// What glomeron makes of its command line.
#include "app/commandline.h"

#include <QTest>

using Request = App::CommandLine::Request;

// Table-driven checks of the two command-line readers: QtTest runs each slot once for every row
// its _data slot adds, fetching that row's columns by name.
class TestGlomeronArgs : public QObject
{
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void earlyRequest_data();
    void earlyRequest();
};

// Each row holds the words a user types, the request expected, the picture kept and the error
// text; a row expecting no picture or no error leaves those empty.
void TestGlomeronArgs::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("error");

    // Prepends the program's name so that rows list only the user's words. QString's comparison
    // treats null and empty as equal, so "" here matches a picture or error that the parser never
    // set.
    const auto row = [](const char *name, QStringList arguments, Request request, const char *picture,
                        const char *error) {
        arguments.prepend(QStringLiteral("glomeron"));
        QTest::newRow(name) << arguments << request << QString::fromUtf8(picture) << QString::fromUtf8(error);
    };
    row("nothing", {}, Request::Window, "", "");
    row("a picture", {"earth.bmp"}, Request::Window, "earth.bmp", "");
    row("a picture with a blank", {"/home/me/my earth.bmp"}, Request::Window, "/home/me/my earth.bmp", "");
    // After "--" every word is a picture, even one that starts with a dash.
    row("a picture after --", {"--", "-odd.bmp"}, Request::Window, "-odd.bmp", "");
    row("--help after --", {"--", "--help"}, Request::Window, "--help", "");
    row("--help", {"--help"}, Request::Help, "", "");
    row("-h", {"-h"}, Request::Help, "", "");
    // Help wins over a picture given before it, and the picture is then not kept.
    row("--help with a picture", {"earth.bmp", "--help"}, Request::Help, "", "");
    row("--version", {"--version"}, Request::Version, "", "");
    // The error counts the pictures given: two bare words give "not 2", three give "not 3".
    row("two pictures", {"a.bmp", "b.bmp"}, Request::UsageError, "", "one picture at most, not 2");
    row("three pictures", {"a.bmp", "b.bmp", "c.bmp"}, Request::UsageError, "", "one picture at most, not 3");
    row("an unknown long option", {"--bogus"}, Request::UsageError, "", "Unknown option 'bogus'.");
    // An unknown short option makes it a usage error, so the picture after it is not kept.
    row("an unknown short option", {"-x", "earth.bmp"}, Request::UsageError, "", "Unknown option 'x'.");
    // One dash before a word makes it an option named by the whole word: the error names 'bogus',
    // not a single letter.
    row("an unknown word option", {"-bogus"}, Request::UsageError, "", "Unknown option 'bogus'.");
    row("an option's value", {"--version=1"}, Request::UsageError, "", "Unexpected value after '--version'.");
    // Qt's own options, taken by Qt when the application opens
    row("Qt's options and a picture", {"-platform", "xcb", "-style", "fusion", "-display", ":0", "earth.bmp"},
        Request::Window, "earth.bmp", "");
    // Qt's options are also known with two dashes, and "--stylesheet" takes "a.qss" as its value,
    // so only "earth.bmp" is left as the picture.
    row("Qt's options with two dashes", {"--platform", "offscreen", "earth.bmp", "--stylesheet", "a.qss"},
        Request::Window, "earth.bmp", "");
    // A value joined by "=" stays in the same word, and "-reverse" takes no value at all.
    row("Qt's options whole in one", {"-style=fusion", "-reverse", "-qmljsdebugger=port:1234", "earth.bmp"},
        Request::Window, "earth.bmp", "");
    // "-qwindowtitle" takes the next word as its value even when it starts with a dash, so "-x" is
    // no unknown option.
    row("a value of Qt's that looks like an option", {"-qwindowtitle", "-x", "earth.bmp"}, Request::Window,
        "earth.bmp", "");
    row("a value of Qt's that looks like a picture", {"-title", "Globe", "earth.bmp"}, Request::Window, "earth.bmp",
        "");
    // A Qt option that takes a value, standing last, has nothing left to take.
    row("Qt's option without its value", {"earth.bmp", "-platform"}, Request::UsageError, "",
        "Missing value after '-platform'.");
    row("an unknown option after Qt's", {"-platform", "offscreen", "-bogus"}, Request::UsageError, "",
        "Unknown option 'bogus'.");
    // Values taken by Qt's options are not pictures, but the two bare words still count as 2.
    row("two pictures among Qt's options", {"a.bmp", "-style", "fusion", "b.bmp"}, Request::UsageError, "",
        "one picture at most, not 2");
    row("a picture named like Qt's option, after --", {"--", "-platform"}, Request::Window, "-platform", "");
}

void TestGlomeronArgs::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(Request, request);
    QFETCH(QString, picture);
    QFETCH(QString, error);

    const App::CommandLine line = App::parseCommandLine(arguments);
    QCOMPARE(line.request, request);
    QCOMPARE(line.picture, picture);
    QCOMPARE(line.error, error);
}

// earlyRequest looks only for help or the version and answers Window for everything else, errors
// included.
void TestGlomeronArgs::earlyRequest_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Request>("request");

    // Before Qt has taken its own options: anything else is left for later
    const auto row = [](const char *name, QStringList arguments, Request request) {
        arguments.prepend(QStringLiteral("glomeron"));
        QTest::newRow(name) << arguments << request;
    };
    row("nothing", {}, Request::Window);
    row("Qt's options", {"-platform", "xcb", "-style", "fusion", "earth.bmp"}, Request::Window);
    row("help among Qt's options", {"-platform", "xcb", "--help"}, Request::Help);
    row("version among Qt's options", {"-display", ":0", "--version"}, Request::Version);
    // An unknown option before "-h" does not stop the search for help.
    row("help after an unknown option", {"--bogus", "-h"}, Request::Help);
    // Of help and the version, whichever comes first decides.
    row("help first", {"--help", "--version"}, Request::Help);
    row("version first", {"--version", "--help"}, Request::Version);
    row("after --", {"--", "--version"}, Request::Window);
    // Here "--help" is the value of "-qwindowtitle", not a request.
    row("the value of Qt's option", {"-qwindowtitle", "--help"}, Request::Window);
    // Added without the row lambda, so nothing is prepended: the one word is taken as the
    // program's name and asks for nothing.
    QTest::newRow("only the program's name") << QStringList{QStringLiteral("--version")} << Request::Window;
}

void TestGlomeronArgs::earlyRequest()
{
    QFETCH(QStringList, arguments);
    QFETCH(Request, request);
    QCOMPARE(App::earlyRequest(arguments), request);
}

// Runs the slots without an application object.
QTEST_APPLESS_MAIN(TestGlomeronArgs)
#include "tst_glomeronargs.moc"
