/*
 * Checks that installFrench, called on the running application, reports success, makes French the
 * default locale and gives Qt's standard dialog buttons French labels.
 */
#include "platform/ui/French.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

class TestFrench : public QObject
{
    Q_OBJECT

private slots:
    void standardDialogsSpeakFrench()
    {
        QVERIFY(tlm::ui::installFrench(qApp));
        QCOMPARE(QLocale().language(), QLocale::French);
        // A button box with no explicit labels shows the translated standard texts.
        QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Oui"));
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annuler"));
    }
};

QTEST_MAIN(TestFrench)
#include "test_french.moc"
