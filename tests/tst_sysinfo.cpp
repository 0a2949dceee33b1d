/*
 * Checks how the operating-system description is built, and checks the bounded random integer
 * source. OSVersionText gets the os-release text, a kernel version text and a release string. By
 * the rows, the result is the PRETTY_NAME value, a space, the version text, then " (Version
 * a.b.c)" made from the release's first three numeric parts. The rows also fix how the key is
 * matched and stripped. realSystemDescription checks OSVersion against uname. The random tests
 * check RandomInt's range, and that SetRandomSource can replace the source and that an empty
 * function restores it.
 */
#include "platform/desktop/SysInfo.h"

#include <QtTest>

#include <sys/utsname.h>

// The operating-system description and the random source.
class TestSysInfo : public QObject {
    Q_OBJECT
private slots:
    void description_data()
    {
        QTest::addColumn<QString>("osRelease");
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("expected");

        const QString debian = QStringLiteral("NAME=\"Debian GNU/Linux\"\n"
                                              "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                                              "VERSION_ID=\"12\"\n");
        // "6.1.0-13-amd64" splits into 6, 1, 0, 13 and amd64; only the first three parts are kept,
        // giving 6.1.0.
        QTest::newRow("quoted name, distribution release")
            << debian << "6.1.0-13-amd64" << "Debian GNU/Linux 12 (bookworm) #1 SMP (Version 6.1.0)";
        // A two-part release gets its missing third part as 0, so "5.15" becomes 5.15.0.
        QTest::newRow("release of two parts")
            << debian << "5.15" << "Debian GNU/Linux 12 (bookworm) #1 SMP (Version 5.15.0)";
        // An empty os-release gives an empty name, so the description starts with the separating
        // space.
        QTest::newRow("no os-release") << QString() << "6.1.0-13-amd64" << " #1 SMP (Version 6.1.0)";
        QTest::newRow("no PRETTY_NAME line")
            << "NAME=Foo\nID=foo\n" << "6.1.0" << " #1 SMP (Version 6.1.0)";
        QTest::newRow("unquoted name") << "PRETTY_NAME=Foo Linux 3\n" << "6.1.0" << "Foo Linux 3 #1 SMP (Version 6.1.0)";
        QTest::newRow("key in any letter case, first line wins")
            << "pretty_name=\"First\"\nPRETTY_NAME=\"Second\"\n" << "6.1" << "First #1 SMP (Version 6.1.0)";
        QTest::newRow("text after the first equals sign")
            << "PRETTY_NAME=a=b\n" << "6" << "a=b #1 SMP (Version 6.0.0)";
        QTest::newRow("indented key does not count")
            << "  PRETTY_NAME=\"Indented\"\n" << "6.1.2" << " #1 SMP (Version 6.1.2)";
        QTest::newRow("one quote only is kept")
            << "PRETTY_NAME=\"Half\n" << "6.1.2" << "\"Half #1 SMP (Version 6.1.2)";
        QTest::newRow("line ends with CR LF")
            << "PRETTY_NAME=\"Crlf\"\r\n" << "6.1.2" << "Crlf #1 SMP (Version 6.1.2)";
        // "x" and "3rc" are not integers and count 0, so "6.x.3rc" gives 6.0.0.
        QTest::newRow("non-integer parts count 0")
            << "PRETTY_NAME=X\n" << "6.x.3rc" << "X #1 SMP (Version 6.0.0)";
        QTest::newRow("empty release") << "PRETTY_NAME=X\n" << "" << "X #1 SMP (Version 0.0.0)";
        QTest::newRow("dashes separate too")
            << "PRETTY_NAME=X\n" << "4-19-2.5" << "X #1 SMP (Version 4.19.2)";
        // The name must reach the output as literal text, so "%1" and "%2" are not replaced by
        // later arguments.
        QTest::newRow("percent signs in the name stay")
            << "PRETTY_NAME=\"100%1 %2\"\n" << "1.2.3" << "100%1 %2 #1 SMP (Version 1.2.3)";
    }

    void description()
    {
        QFETCH(QString, osRelease);
        QFETCH(QString, release);
        QFETCH(QString, expected);
        // "#1 SMP" is passed in place of the system's kernel version text, so the expected strings
        // stay fixed.
        QCOMPARE(OSVersionText(osRelease, QStringLiteral("#1 SMP"), release), expected);
    }

    void realSystemDescription()
    {
        utsname names{};
        // uname returns 0 on success, and names.version then holds the version text that OSVersion
        // must include.
        QCOMPARE(uname(&names), 0);
        const QString text = OSVersion();
        QVERIFY2(text.contains(QString::fromLocal8Bit(names.version)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral(" (Version ")), qPrintable(text));
        // A second call must give the same text.
        QCOMPARE(OSVersion(), text);
    }

    void randomStaysInRange()
    {
        for (int bound : {1, 2, 7}) {
            QSet<int> seen;
            // With 500 draws, the chance that any of 7 values never appears is at most
            // 7·(6/7)^500, about 1e-33.
            for (int n = 0; n < 500; ++n) {
                const int value = RandomInt(bound);
                QVERIFY(value >= 0 && value < bound);
                seen.insert(value);
            }
            QCOMPARE(seen.size(), bound);   // every value turns up in 500 draws
        }
        // A bound of 0 returns 0, although no value lies in [0, 0).
        QCOMPARE(RandomInt(0), 0);
    }

    void randomSourceCanBeScripted()
    {
        QList<int> bounds;
        // The scripted source records each bound and returns bound − 1, which shows that RandomInt
        // passes its bound through unchanged and returns the source's answer.
        SetRandomSource([&](int bound) { bounds << bound; return bound - 1; });
        QCOMPARE(RandomInt(5), 4);
        QCOMPARE(bounds, QList<int>{5});
        SetRandomSource({});
        QVERIFY(RandomInt(5) < 5);
        // The count stays at 1, which shows that the lambda is no longer called once the empty
        // function is set.
        QCOMPARE(bounds.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSysInfo)
#include "tst_sysinfo.moc"
