#include "core/slotstate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvora;

// The slots' state survives a restart as it was; a file that can't be used costs nothing but itself.
class TestSlotState : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    QString path() const { return m_folder.filePath(QStringLiteral("slots.json")); }
    void put(const QByteArray &bytes) const
    {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    // The kept state is where the user comes back to, but never with a password in it.
    void aKeptAddressCarriesNoPassword_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("kept");
        QTest::newRow("plain, as it is") << "http://bbs.example.cn/forum.php?mod=viewthread&tid=7#pid3"
                                         << "http://bbs.example.cn/forum.php?mod=viewthread&tid=7#pid3";
        QTest::newRow("user info") << "http://ann:hunter2@bbs.example.cn/t/7"
                                   << "http://bbs.example.cn/t/7";
        QTest::newRow("login address")
            << "http://bbs.example.cn/member.php?mod=logging&action=login&username=ann&password=hunter2&tid=3"
            << "http://bbs.example.cn/member.php?mod=logging&action=login&username=ann&tid=3";
        QTest::newRow("short and odd names")
            << "https://bbs.example.cn/login?pwd=hunter2&PW=hunter2&Pass=hunter2"
            << "https://bbs.example.cn/login";
        QTest::newRow("encoded name") << "http://bbs.example.cn/l?user%5Fpassword=hunter2&a=1"
                                      << "http://bbs.example.cn/l?a=1";
        QTest::newRow("passport is no password") << "http://bbs.example.cn/passport.php?passport=1"
                                                 << "http://bbs.example.cn/passport.php?passport=1";
    }
    void aKeptAddressCarriesNoPassword()
    {
        QFETCH(QString, address);
        QFETCH(QString, kept);
        const SlotStateFile file(path());
        SavedState state;
        state.entries[2] = SavedSlot{address, 3, true};
        QVERIFY(file.write(state));
        QCOMPARE(file.read().state.entries[2]->address, kept);
        QFile written(path());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll().contains("hunter2"), kept.contains(QStringLiteral("hunter2")));
    }

    void cleanup()
    {
        for (const QString &name : QDir(m_folder.path()).entryList(QDir::Files))
            QFile::remove(m_folder.filePath(name));
    }

    void keepsWhatEachSlotWasDoing()
    {
        SavedState state;
        state.resumeOnStart = false;
        state.lateReloads = false;
        state.entries[0] =
            SavedSlot{QStringLiteral("http://bbs.example.cn/forum.php?mod=viewthread&tid=7"), 5, true};
        state.entries[7] = SavedSlot{QStringLiteral("https://论坛.example.cn/"), 30, false};
        const SlotStateFile file(path());
        QVERIFY(file.write(state));
        const StateRead read = file.read();
        QCOMPARE(read.problem, StateProblem::None);
        QVERIFY(read.state == state);
        // Human-readable, and versioned.
        QFile written(path());
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray text = written.readAll();
        QVERIFY(text.contains("\"version\": 1"));
        QVERIFY(text.contains("\"period\": 30"));
        // A file of a version that kept no such switch has it on.
        put("{\"version\": 1, \"slots\": []}");
        QVERIFY(file.read().state.lateReloads);
    }

    void aFileThatCantBeUsedGivesAFirstRun_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("problem");
        QTest::newRow("empty") << QByteArray("  \n") << int(StateProblem::Empty);
        QTest::newRow("not JSON") << QByteArray("\x89PNG garbage") << int(StateProblem::Damaged);
        QTest::newRow("cut short") << QByteArray("{\"version\": 1, \"slots\": [{\"slot\": 1,")
                                   << int(StateProblem::Damaged);
        QTest::newRow("no version") << QByteArray("{\"slots\": []}") << int(StateProblem::Damaged);
        QTest::newRow("newer") << QByteArray("{\"version\": 9, \"slots\": []}") << int(StateProblem::Newer);
        QTest::newRow("slot out of range")
            << QByteArray(
                   "{\"version\": 1, \"slots\": [{\"slot\": 9, \"address\": \"http://a/\", \"period\": 1}]}")
            << int(StateProblem::Damaged);
        QTest::newRow("no period")
            << QByteArray("{\"version\": 1, \"slots\": [{\"slot\": 1, \"address\": \"http://a/\"}]}")
            << int(StateProblem::Damaged);
    }
    void aFileThatCantBeUsedGivesAFirstRun()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, problem);
        put(bytes);
        const SlotStateFile file(path());
        const StateRead read = file.read();
        QCOMPARE(int(read.problem), problem);
        QVERIFY(read.state == SavedState());

        // Kept aside, never overwritten: a second bad file gets a name of its own.
        const QString aside = file.setAside();
        QCOMPARE(aside, path() + QStringLiteral(".bad"));
        QVERIFY(!QFile::exists(path()));
        put(bytes);
        QCOMPARE(file.setAside(), path() + QStringLiteral(".bad2"));
        QCOMPARE(file.read().problem, StateProblem::Missing);
    }

    void aWriteThatFailsSaysWhyAndKeepsTheLastGoodFile()
    {
        const SlotStateFile good(path());
        SavedState state;
        state.entries[2] = SavedSlot{QStringLiteral("http://a/"), 2, true};
        QVERIFY(good.write(state));
        const SlotStateFile nowhere(m_folder.filePath(QStringLiteral("missing-folder/slots.json")));
        QString error;
        QVERIFY(!nowhere.write(state, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(good.read().state == state);
    }
};

QTEST_GUILESS_MAIN(TestSlotState)
#include "tst_slotstate.moc"
