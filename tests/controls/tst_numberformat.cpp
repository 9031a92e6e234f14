#include "controls/numberformat.h"

#include <QLocale>
#include <QTest>

#include <cstdint>
#include <cstdio>

namespace {

// value / 10^decimals written with integer arithmetic: the digits a slider
// position stands for.
QString fixedFromInteger(long long scaled, int decimals)
{
    long long unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    return QStringLiteral("%1.%2").arg(scaled / unit).arg(scaled % unit, decimals, 10, QLatin1Char('0'));
}

} // namespace

class TestNumberFormat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void format2_data();
    void format2();
    void format5_data();
    void format5();
    void everySliderHundredth();
    void everyTwoDigitDecimal();
    void whole_data();
    void whole();
};

void TestNumberFormat::initTestCase()
{
    // A comma locale: the point must survive it
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_ALL, "de_DE.UTF-8");
}

void TestNumberFormat::format2_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0.0f << "0.00";
    QTest::newRow("a hundredth") << 0.01f << "0.01";
    QTest::newRow("one") << 1.0f << "1.00";
    QTest::newRow("ten") << 10.0f << "10.00";
    QTest::newRow("fifty") << 50.0f << "50.00";
    QTest::newRow("no grouping") << 12345.5f << "12345.50";
    QTest::newRow("rounds to two") << 2.346f << "2.35";
}

void TestNumberFormat::format2()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    QCOMPARE(Controls::format2(value), text);
}

void TestNumberFormat::format5_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("lens 0.0001, held below it") << 0.0001f << "0.00010";
    QTest::newRow("lens 0.00095") << 0.00095f << "0.00095";
    QTest::newRow("lens 1") << 1.0f << "1.00000";
    QTest::newRow("lens 60") << 60.0f << "60.00000";
}

void TestNumberFormat::format5()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    QCOMPARE(Controls::format5(value), text);
}

void TestNumberFormat::everySliderHundredth()
{
    // Every position of the power, gamma and Phong sliders, divided by 100
    // into a float32, formats back to its own digits
    for (int v = 0; v <= 5000; ++v) {
        const float quotient = static_cast<float>(double(static_cast<float>(v)) / 100.0);
        QCOMPARE(Controls::format2(quotient), fixedFromInteger(v, 2));
    }
}

void TestNumberFormat::everyTwoDigitDecimal()
{
    // The float32 nearest a decimal of two significant digits, from 0.00010
    // to 9900, formats to the exact decimal's five places, whether it is
    // held above or below it (the lens factors are such decimals)
    for (int decade = -4; decade <= 3; ++decade) {
        for (int mantissa = 10; mantissa <= 99; ++mantissa) {
            // mantissa * 10^(decade - 1), in units of 10^-5
            long long scaled = mantissa;
            for (int i = -4; i < decade; ++i)
                scaled *= 10;
            const float nearest = QByteArray::number(mantissa).append('e').append(QByteArray::number(decade - 1)).toFloat();
            QCOMPARE(Controls::format5(nearest), fixedFromInteger(scaled, 5));
        }
    }
}

void TestNumberFormat::whole_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0 << "0";
    QTest::newRow("degrees") << 180 << "180";
    QTest::newRow("no grouping") << 32767 << "32767";
}

void TestNumberFormat::whole()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(Controls::formatWhole(value), text);
}

QTEST_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
