// The Sun's arithmetic against the independent Python model of it
// (tests/reference/model.py; sunreference.py prints the rows): the subsolar
// point's double bits, the light's float32 bits for a view, and the night
// side's weight and bytes. A slip in the order of an operation or in a
// rounding shows here even where it is far too small for the facts of the
// seasons to see.
#include "render/sunlight.h"
#include "render/sunposition.h"

#include "support/floatbits.h"

#include <QTest>

#include <bit>

// Each private slot is a QTest test function, and each one named with _data supplies its table of
// rows; every expected value is held as a raw IEEE 754 bit pattern, so a result passes only on an
// exact match, not within a tolerance.
class TestSunModel : public QObject
{
    Q_OBJECT

private slots:
    void subsolarPointAsTheModel_data();
    void subsolarPointAsTheModel();
    void lightAsTheModel_data();
    void lightAsTheModel();
    void nightWeightAsTheModel_data();
    void nightWeightAsTheModel();
    void nightBlendAsTheModel_data();
    void nightBlendAsTheModel();
};

// Instants are signed seconds from 1970-01-01T00:00Z, negative before it, running from the first
// second of 1900 to the last of 2100 and taking in solstices, equinoxes and the midday instants of
// the equation of time's extremes.
void TestSunModel::subsolarPointAsTheModel_data()
{
    QTest::addColumn<qint64>("utcSeconds");
    // The two expected columns are 64-bit patterns of doubles, not decimal literals, so no
    // rounding from decimal to binary can shift the expected value by an ulp.
    QTest::addColumn<quint64>("latitude");
    QTest::addColumn<quint64>("longitude");
    QTest::newRow("1900-01-01T00:00:00Z, the earliest") << Q_INT64_C(-2208988800) << 0xc03710281c2dd7c9ull << 0xc066648a039a88d8ull;
    QTest::newRow("1901-06-22T03:28Z, a solstice") << Q_INT64_C(-2162579520) << 0x40377352c8fafe9eull << 0x40600c2513949ba0ull;
    QTest::newRow("1950-09-23T14:44Z, an equinox") << Q_INT64_C(-608202960) << 0x3f45d541a3fbd0baull << 0xc045708320458f00ull;
    // These two rows are one second apart on either side of zero, so the path for negative seconds
    // and the one for non-negative seconds both meet the same exact expectation.
    QTest::newRow("1969-12-31T23:59:59Z") << Q_INT64_C(-1) << 0xc0370e8ebb614eb4ull << 0xc06665b040e27741ull;
    QTest::newRow("1970-01-01T00:00:00Z") << Q_INT64_C(0) << 0xc0370e8eac49a727ull << 0xc06665d2602201f0ull;
    QTest::newRow("1987-04-10T19:21:00Z") << Q_INT64_C(545080860) << 0x401fde2023a744c9ull << 0xc05b7a235494a524ull;
    QTest::newRow("1992-10-13T00:00:00Z") << Q_INT64_C(718934400) << 0xc01f23e9562c0050ull << 0x406612676132b7abull;
    QTest::newRow("2000-01-01T12:00:00Z") << Q_INT64_C(946728000) << 0xc0370852f6ea978bull << 0x3fea69171436f200ull;
    QTest::newRow("2000-03-20T07:35Z, an equinox") << Q_INT64_C(953537700) << 0x3f4d3c4f9ebcacb5ull << 0x40510711973a5020ull;
    QTest::newRow("2024-06-20T20:51Z, a solstice") << Q_INT64_C(1718916660) << 0x4037704916a32328ull << 0xc06089af046bb492ull;
    QTest::newRow("2026-02-11T12:00:00Z") << Q_INT64_C(1770811200) << 0xc02bd9b4bb60758eull << 0x400c65c695b5a600ull;
    QTest::newRow("2026-11-03T12:00:00Z") << Q_INT64_C(1793707200) << 0xc02e4d81728b1e8full << 0xc010717a53e6c0c0ull;
    QTest::newRow("2026-12-21T20:50Z, a solstice") << Q_INT64_C(1797886200) << 0xc0377016299c805cull << 0xc0609e010bdcae30ull;
    QTest::newRow("2050-06-21T03:33Z, a solstice") << Q_INT64_C(2539395180) << 0x40376e58ffb6fedeull << 0x405fcd967581af9aull;
    QTest::newRow("2099-12-21T14:03Z, a solstice") << Q_INT64_C(4101544980) << 0xc0376dc7560e3cabull << 0xc03f3a54970dbe60ull;
    QTest::newRow("2100-12-31T23:59:59Z, the latest") << Q_INT64_C(4133980799) << 0xc0370636dcc1de24ull << 0xc06667593e8398c0ull;
    QTest::newRow("2026-03-20T14:46Z, an equinox") << Q_INT64_C(1774017960) << 0x3f6293472a5c56e8ull << 0xc043d275920aa9d6ull;
    QTest::newRow("2031-08-02T06:00:00Z") << Q_INT64_C(1943416800) << 0x4031cb22326c403cull << 0x4056e563178b597aull;
}

void TestSunModel::subsolarPointAsTheModel()
{
    QFETCH(qint64, utcSeconds);
    QFETCH(quint64, latitude);
    QFETCH(quint64, longitude);
    const Render::GlobePoint subsolar = Render::subsolarPoint(utcSeconds);
    // std::bit_cast reinterprets the 64 bits without any numeric conversion; its source and target
    // must be the same size, which is why the column is quint64.
    COMPARE_BITS(subsolar.latitude, std::bit_cast<double>(latitude));
    COMPARE_BITS(subsolar.longitude, std::bit_cast<double>(longitude));
}

// Same instants as the subsolar table, so when a row fails here while its subsolar row passes, the
// slip lies in the light's own arithmetic; the views reach both poles, both sides of 180 degrees,
// and places off the whole degrees.
void TestSunModel::lightAsTheModel_data()
{
    QTest::addColumn<qint64>("utcSeconds");
    QTest::addColumn<int>("viewLongitude"); // hundredths of a degree
    QTest::addColumn<int>("viewLatitude");
    // The light's components are float32, so their bit patterns take 32-bit columns.
    QTest::addColumn<quint32>("x");
    QTest::addColumn<quint32>("y");
    QTest::addColumn<quint32>("z");
    QTest::newRow("1900-01-01T00:00:00Z, the earliest, view 0/0") << Q_INT64_C(-2208988800) << 0 << 0 << 0xbc61c565u << 0x3ec892c8u << 0x3f6b8333u;
    QTest::newRow("1901-06-22T03:28Z, a solstice, view 180/90") << Q_INT64_C(-2162579520) << 18000 << 9000 << 0xbf381b5au << 0x3f11d070u << 0xbecbc0efu;
    QTest::newRow("1950-09-23T14:44Z, an equinox, view -180/-90") << Q_INT64_C(-608202960) << -18000 << -9000 << 0x3f2e3220u << 0x3f3b9847u << 0x37431a13u;
    QTest::newRow("1969-12-31T23:59:59Z, view 13/-47") << Q_INT64_C(-1) << 1300 << -4700 << 0x3e46c0b1u << 0x3f6cc58au << 0x3ea76832u;
    QTest::newRow("1970-01-01T00:00:00Z, view -13/47") << Q_INT64_C(0) << -1300 << 4700 << 0xbe6108deu << 0xbec5d041u << 0x3f655258u;
    QTest::newRow("1987-04-10T19:21:00Z, view 90/1") << Q_INT64_C(545080860) << 9000 << 100 << 0x3eaca988u << 0xbe1e8c16u << 0x3f6db8e5u;
    QTest::newRow("1992-10-13T00:00:00Z, view -90/-1") << Q_INT64_C(718934400) << -9000 << -100 << 0xbf7d2fffu << 0x3e0bbebbu << 0x3d68b811u;
    QTest::newRow("2000-01-01T12:00:00Z, view 1/23") << Q_INT64_C(946728000) << 100 << 2300 << 0xbb37dd94u << 0x3f38405fu << 0xbf31ba1du;
    QTest::newRow("2000-03-20T07:35Z, an equinox, view 45/0") << Q_INT64_C(953537700) << 4500 << 0 << 0x3ec8f665u << 0xb782a039u << 0xbf6b74bbu;
    QTest::newRow("2024-06-20T20:51Z, a solstice, view -160/23") << Q_INT64_C(1718916660) << -16000 << 2300 << 0x3eda5792u << 0xbd479c2au << 0xbf6737f7u;
    QTest::newRow("2026-02-11T12:00:00Z, view 3/0") << Q_INT64_C(1770811200) << 300 << 0 << 0x3c1890e3u << 0x3e766e49u << 0xbf787704u;
    QTest::newRow("2026-11-03T12:00:00Z, view -4/-15") << Q_INT64_C(1793707200) << -400 << -1500 << 0xbaf4b309u << 0x3b2d2e02u << 0xbf7fffa8u;
    QTest::newRow("2026-12-21T20:50Z, a solstice, view 123/-23") << Q_INT64_C(1797886200) << 12300 << -2300 << 0x3f63d6d0u << 0x3ee80f1bu << 0x3d4bf47du;
    QTest::newRow("2050-06-21T03:33Z, a solstice, view -57/66") << Q_INT64_C(2539395180) << -5700 << 6600 << 0xbd8a06a7u << 0xbf7f6861u << 0x3c122cfbu;
    QTest::newRow("2099-12-21T14:03Z, a solstice, view 179/-89") << Q_INT64_C(4101544980) << 17900 << -8900 << 0x3eec8296u << 0x3f4cb378u << 0xbec47600u;
    QTest::newRow("2100-12-31T23:59:59Z, the latest, view -179/89") << Q_INT64_C(4133980799) << -17900 << 8900 << 0xbb71befau << 0x3f6d5108u << 0x3ebffff0u;
    QTest::newRow("2026-03-20T14:46Z, an equinox, view 12.34/-45.67") << Q_INT64_C(1774017960) << 1234 << -4567 << 0xbf49aff4u << 0xbee193fdu << 0xbedc55b6u;
    QTest::newRow("2031-08-02T06:00:00Z, view -179.99/0.01") << Q_INT64_C(1943416800) << -17999 << 1 << 0xbf73a97au << 0xbe9c7551u << 0xbcd6b6f1u;
}

// Unlike tst_sunlight's lightDirection, the view is passed straight through in hundredths, with no
// multiplication by 100, so rows such as 1234 (12.34 degrees) and -17999 (-179.99 degrees) reach
// sunLightpos as written.
void TestSunModel::lightAsTheModel()
{
    QFETCH(qint64, utcSeconds);
    QFETCH(int, viewLongitude);
    QFETCH(int, viewLatitude);
    QFETCH(quint32, x);
    QFETCH(quint32, y);
    QFETCH(quint32, z);
    const Graphics::Vector light =
        Render::sunLightpos(Render::subsolarPoint(utcSeconds), Render::GlobeView{viewLongitude, viewLatitude});
    COMPARE_BITS(light.x, std::bit_cast<float>(x));
    COMPARE_BITS(light.y, std::bit_cast<float>(y));
    COMPARE_BITS(light.z, std::bit_cast<float>(z));
    // w is compared by its bits too, so it must come out as zero with a positive sign for a
    // direction.
    COMPARE_BITS(light.w, 0.0f);
}

// The cosine goes in as a float32 bit pattern and the weight comes out as a double pattern; the
// rows crowd around zero, where the day side ends, and around -sin 6 degrees, where tst_sunlight's
// ramp reaches full night.
void TestSunModel::nightWeightAsTheModel_data()
{
    QTest::addColumn<quint32>("cosine");
    QTest::addColumn<quint64>("weight");
    QTest::newRow("1.0") << 0x3f800000u << 0x0000000000000000ull;
    QTest::newRow("0.5") << 0x3f000000u << 0x0000000000000000ull;
    QTest::newRow("1.1754943508222875e-38") << 0x00800000u << 0x0000000000000000ull;
    QTest::newRow("0.0") << 0x00000000u << 0x0000000000000000ull;
    QTest::newRow("-0.0") << 0x80000000u << 0x0000000000000000ull;
    // The smallest negative subnormal float, by its row name, and its expected pattern differs
    // from the zeros' rows: the ramp begins the moment the cosine falls below zero, while -0.0
    // counts as the terminator.
    QTest::newRow("-1.401298464324817e-45") << 0x80000001u << 0x36d3222ff85e6006ull;
    QTest::newRow("-0.001") << 0xba83126fu << 0x3f8397be7e951cedull;
    QTest::newRow("-0.01") << 0xbc23d70au << 0x3fb87dae01871c34ull;
    QTest::newRow("-0.0523") << 0xbd563886u << 0x3fe002cd980254ebull;
    QTest::newRow("-0.1") << 0xbdcccccdu << 0x3fee9d19950b133aull;
    // These two cosines sit just either side of -sin 6 degrees (about -0.1045285), bracketing the
    // point where the weight stops climbing.
    QTest::newRow("-0.10452846") << 0xbdd61304u << 0x3fefffffdf6e264full;
    QTest::newRow("-0.10452847") << 0xbdd61306u << 0x3ff0000000000000ull;
    QTest::newRow("-0.1046") << 0xbdd63886u << 0x3ff0000000000000ull;
    QTest::newRow("-0.5") << 0xbf000000u << 0x3ff0000000000000ull;
    QTest::newRow("-1.0") << 0xbf800000u << 0x3ff0000000000000ull;
}

void TestSunModel::nightWeightAsTheModel()
{
    QFETCH(quint32, cosine);
    QFETCH(quint64, weight);
    COMPARE_BITS(Render::nightWeight(std::bit_cast<float>(cosine)), std::bit_cast<double>(weight));
}

// nightBlend takes the cosine rather than a weight, so each row checks nightWeight and the
// rounded, clamped blend together; for example, at a cosine of -0.0523 the weight is a little over
// one half, so 200 adds about 100 and 17 becomes 117.
void TestSunModel::nightBlendAsTheModel_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("night");
    QTest::addColumn<quint32>("cosine");
    QTest::addColumn<int>("expected");
    QTest::newRow("0, 255, -0.03") << 0 << 255 << 0xbcf5c28fu << 73;
    QTest::newRow("17, 200, -0.0523") << 17 << 200 << 0xbd563886u << 117;
    QTest::newRow("100, 90, -0.07") << 100 << 90 << 0xbd8f5c29u << 160;
    // 200 plus roughly 0.86 of 100 would exceed 255, so the byte is clamped.
    QTest::newRow("200, 100, -0.09") << 200 << 100 << 0xbdb851ecu << 255;
    QTest::newRow("255, 255, -0.02") << 255 << 255 << 0xbca3d70au << 255;
    QTest::newRow("3, 254, -0.10452846") << 3 << 254 << 0xbdd61304u << 255;
    // The weight here lies within 1e-7 of 0.5, so a night of 1 adds about 0.5, and the rounding
    // leaves it at 0.
    QTest::newRow("0, 1, -0.0522642") << 0 << 1 << 0xbd5612fcu << 0;
    QTest::newRow("0, 3, -0.0261") << 0 << 3 << 0xbcd5cfabu << 1;
    // A cosine of zero is the terminator, where the weight is zero and the day byte comes through
    // alone.
    QTest::newRow("10, 255, 0.0") << 10 << 255 << 0x00000000u << 10;
}

void TestSunModel::nightBlendAsTheModel()
{
    QFETCH(int, day);
    QFETCH(int, night);
    QFETCH(quint32, cosine);
    QFETCH(int, expected);
    // Every day and night value in the table lies within 0 to 255, so the narrowing casts keep
    // each value unchanged.
    const std::uint8_t blended = Render::nightBlend(static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(night),
                                                    std::bit_cast<float>(cosine));
    // Widening to int makes QCOMPARE compare and print numbers rather than characters.
    QCOMPARE(int(blended), expected);
}

// No QApplication is created, because every slot here tests pure arithmetic; the .moc include that
// follows is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_APPLESS_MAIN(TestSunModel)
#include "tst_sunmodel.moc"
