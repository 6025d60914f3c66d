// The masked time field: what is typed stays as typed (blanks included) so
// that the visit rules can refuse it, blank detection, caret at start on click.

#include "platform/ui/MaskedTimeEdit.h"

#include <QTest>

using tlm::ui::MaskedTimeEdit;

class TestTimeEdit : public QObject
{
    Q_OBJECT
private slots:
    void typedTextAndBlank()
    {
        MaskedTimeEdit edit;
        QVERIFY(edit.isBlank());
        QCOMPARE(edit.timeText(), QStringLiteral("  :  "));
        QTest::keyClicks(&edit, "1075");
        QCOMPARE(edit.timeText(), QStringLiteral("10:75"));
        QVERIFY(!edit.isBlank());
        edit.setTimeText(QString());
        QVERIFY(edit.isBlank());
        // A digit missing from the hour stays a blank.
        QTest::keyClicks(&edit, "1");
        edit.setCursorPosition(3);
        QTest::keyClicks(&edit, "30");
        QCOMPARE(edit.timeText(), QStringLiteral("1 :30"));
    }

    void clickPutsCaretAtStart()
    {
        QWidget window;
        auto *edit = new MaskedTimeEdit(&window);
        edit->resize(80, 24);
        edit->setTimeText(QStringLiteral("10:20"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        edit->setCursorPosition(4);
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 5, edit->height() / 2));
        QCOMPARE(edit->cursorPosition(), 0);
        QTest::keyClicks(edit, "11");
        QCOMPARE(edit->timeText(), QStringLiteral("11:20"));
    }
};

QTEST_MAIN(TestTimeEdit)
#include "test_timeedit.moc"
